/*
 * Describes the DER layout of three kinds of file, with one struct per record. The template method
 * Fields hands the members to a visitor in the order in which they are encoded, so a single
 * description serves reading and writing, and reordering the v calls changes the file format.
 * Members are created with the object, so a fresh record can be filled in place; the two optional
 * members of UserKeyEntry start null instead.
 */
#pragma once
// The contents of the toolkit's certificate, CRL and user-id files.

#include "Blocks.h"

namespace ulmar::der {

// The id, key usage and validity stand beside the certificate as separate elements. Nothing here
// derives them from it, so code that replaces the certificate has to refresh the other three as
// well.
struct CertEntry {
    std::unique_ptr<IssuerSerial> certId = Make<IssuerSerial>();
    Str keyUsage = NewStr(Kind::Bit);
    Own<X509_VAL> validity = NewValidity();
    Own<X509> certificate = NewCertificate();
    template <class V> void Fields(V& v) {
        v(certId, Field{});
        v(keyUsage, Of(Kind::Bit));
        v(validity, Field{});
        v(certificate, Field{});
    }
};

struct CertFileContent {
    // A new object carries this text from the start. Fields visits it like any other string and
    // does not compare it, so checking that a file is of the expected kind is left to the calling
    // code.
    Str tag = NewText(Kind::Printable, "UqCeRfIl");
    Str fileType = NewStr(Kind::Enumerated);
    std::unique_ptr<DirName> subject = Make<DirName>();
    std::unique_ptr<DirNameBmp> subjectBmp = Make<DirNameBmp>();
    List<std::unique_ptr<CertEntry>> entries = EmptyList<std::unique_ptr<CertEntry>>();
    template <class V> void Fields(V& v) {
        v(tag, Of(Kind::Printable));
        v(fileType, Of(Kind::Enumerated));
        v(subject, Field{});
        v(subjectBmp, Field{});
        v(entries, Field{});
    }
};

struct CrlEntry {
    // The kind chosen here also steers SetTimeFromText, which looks at the string's type: these
    // two become UTCTime, while UserKeyEntry's time becomes GeneralizedTime.
    Str thisUpdate = NewStr(Kind::UtcTime);
    Str nextUpdate = NewStr(Kind::UtcTime);
    Own<X509_CRL> crl = NewCrl();
    template <class V> void Fields(V& v) {
        v(thisUpdate, Of(Kind::UtcTime));
        v(nextUpdate, Of(Kind::UtcTime));
        v(crl, Field{});
    }
};

struct CrlFileContent {
    Str tag = NewText(Kind::Printable, "UqCrLfIl");
    Str fileType = NewStr(Kind::Enumerated);
    std::unique_ptr<DirName> issuer = Make<DirName>();
    std::unique_ptr<DirNameBmp> issuerBmp = Make<DirNameBmp>();
    // A single record, not a list as in CertFileContent: one file holds one CRL.
    std::unique_ptr<CrlEntry> entry = Make<CrlEntry>();
    template <class V> void Fields(V& v) {
        v(tag, Of(Kind::Printable));
        v(fileType, Of(Kind::Enumerated));
        v(issuer, Field{});
        v(issuerBmp, Field{});
        v(entry, Field{});
    }
};

// One key of the user-id file; the key itself is an RsaKeyNumbers encrypted with des-ede3-cbc.
struct UserKeyEntry {
    Str label = NewStr(Kind::Printable);
    Str time = NewStr(Kind::GenTime);
    Str keyAttr1 = NewStr(Kind::Enumerated);
    Str keyUsage = NewStr(Kind::Bit);
    Str keyAttr2 = NewStr(Kind::Enumerated);
    // Null means absent, for this member and for certId. The explicit tags [0] and [1] tell a
    // reader which of the two is there when only one was written.
    std::unique_ptr<DigestInfo> encryptedKey;
    std::unique_ptr<IssuerSerial> certId;
    template <class V> void Fields(V& v) {
        v(label, Of(Kind::Printable));
        v(time, Of(Kind::GenTime));
        v(keyAttr1, Of(Kind::Enumerated));
        v(keyUsage, Of(Kind::Bit));
        v(keyAttr2, Of(Kind::Enumerated));
        v(encryptedKey, Optional(Explicit(0)));
        v(certId, Optional(Explicit(1)));
    }
};

struct UserIdInfo {
    Str tag = NewText(Kind::Printable, "UqUiDfIl");
    Str version = NewInteger(1);
    Own<X509_ALGOR> protectionAlgorithm = NewAlgorithm();
    std::unique_ptr<DirName> subject = Make<DirName>();
    std::unique_ptr<DirNameBmp> subjectBmp = Make<DirNameBmp>();
    Str certType = NewStr(Kind::Enumerated);
    Str userId = NewStr(Kind::Printable);
    std::unique_ptr<TimedName> stamp = Make<TimedName>();
    Str encryptedAuthKey = NewStr(Kind::Octet); // the request-authentication key under the PIN
    List<std::unique_ptr<UserKeyEntry>> keys = EmptyList<std::unique_ptr<UserKeyEntry>>();
    template <class V> void Fields(V& v) {
        v(tag, Of(Kind::Printable));
        v(version, Of(Kind::Integer));
        v(protectionAlgorithm, Field{});
        v(subject, Field{});
        v(subjectBmp, Field{});
        v(certType, Of(Kind::Enumerated));
        v(userId, Of(Kind::Printable));
        v(stamp, Field{});
        v(encryptedAuthKey, Of(Kind::Octet));
        v(keys, Field{});
    }
};

// Nothing here computes the MAC or ties it to info, so a change to info after mac has been set
// leaves the two out of step.
struct SignedUserIdInfo {
    std::unique_ptr<UserIdInfo> info = Make<UserIdInfo>();
    Own<X509_ALGOR> macAlgorithm = NewAlgorithm();
    Str mac = NewStr(Kind::Octet);
    template <class V> void Fields(V& v) {
        v(info, Field{});
        v(macAlgorithm, Field{});
        v(mac, Of(Kind::Octet));
    }
};

} // namespace ulmar::der
