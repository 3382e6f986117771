/*
 * Describes the requests as structs whose Fields methods hand the members to a visitor in encoding
 * order, so the same description serves the writing and the reading side. Required members are
 * mostly created with the object, the tag and version with their values, so a caller only fills in
 * the rest. Optional members start null and are left out unless set, with RaRegistration's text as
 * the exception. Signed requests nest: an information record sits in a SignedInfo, and outer
 * structs add hashes and further protection around it.
 */
#pragma once
// The request bodies of the CA and RA operations (query, fetch, new, renewal, revocation, RA
// registration), with the RA registration records that requests and replies share.

#include "Blocks.h"

namespace ulmar::der {

struct QueryCertRequest {
    Str tag = NewText(Kind::Printable, "UqDaCn3q");
    Str version = NewInteger(1);
    std::unique_ptr<DirName> requester = Make<DirName>();
    Str queryType = NewStr(Kind::Enumerated);
    Str searchNameBmp;
    Str searchId;
    Str searchText;
    template <class V> void Fields(V& v) {
        v(tag, Of(Kind::Printable));
        v(version, Of(Kind::Integer));
        v(requester, Field{});
        v(queryType, Of(Kind::Enumerated));
        // The two texts after this one are both PrintableStrings, so only their tags [1] and [2]
        // tell a reader which was sent. Nothing here demands that any search term be set.
        v(searchNameBmp, Optional(Explicit(0, Of(Kind::Bmp))));
        v(searchId, Optional(Explicit(1, Of(Kind::Printable))));
        v(searchText, Optional(Explicit(2, Of(Kind::Printable))));
    }
};

// Also the layout of the reply's GetCertResponseInfo.
struct GetCertRequestInfo {
    Str tag = NewText(Kind::Printable, "UqDaGeTq");
    Str version = NewInteger(1);
    std::unique_ptr<DirName> requester = Make<DirName>();
    // Subject and serialNumber are independent options: either, both or neither may be set, and no
    // check is made here.
    std::unique_ptr<SubjectNames> subject;
    Str serialNumber;
    template <class V> void Fields(V& v) {
        v(tag, Of(Kind::Printable));
        v(version, Of(Kind::Integer));
        v(requester, Field{});
        v(subject, Optional(Explicit(0)));
        v(serialNumber, Optional(Explicit(1, Of(Kind::Integer))));
    }
};

struct GetCertRequest {
    std::unique_ptr<GetCertRequestInfo> info = Make<GetCertRequestInfo>();
    // Null leaves the element out.
    std::unique_ptr<HashList> knownHashes;
    template <class V> void Fields(V& v) {
        v(info, Field{});
        v(knownHashes, Optional(Explicit(0)));
    }
};

struct NewCertRequestInfo {
    Str tag = NewText(Kind::Printable, "UqCaNeWq");
    Str version = NewInteger(1);
    std::unique_ptr<DirName> requester = Make<DirName>();
    std::unique_ptr<SubjectInfo> subject = Make<SubjectInfo>();
    // Both texts are the requester's choice and start null. As they belong to the information
    // record, they have to be set before it is signed.
    Str optionalIa5Text;
    Str optionalText;
    template <class V> void Fields(V& v) {
        v(tag, Of(Kind::Printable));
        v(version, Of(Kind::Integer));
        v(requester, Field{});
        v(subject, Field{});
        v(optionalIa5Text, Optional(Explicit(0, Of(Kind::Ia5))));
        v(optionalText, Optional(Explicit(1, Of(Kind::Printable))));
    }
};

// A request information record with the signature of the key it is about.
template <class Info> struct SignedInfo {
    // Info can be any record that Make can create and that has a codec. The signature is not
    // updated when info changes, so finish info first and sign last. RaRegRequest is this template
    // itself, with no outer struct around it.
    std::unique_ptr<Info> info = Make<Info>();
    Own<X509_ALGOR> signatureAlgorithm = NewAlgorithm();
    Str signature = NewStr(Kind::Bit);
    template <class V> void Fields(V& v) {
        v(info, Field{});
        v(signatureAlgorithm, Field{});
        v(signature, Of(Kind::Bit));
    }
};
using SignedNewCertRequestInfo = SignedInfo<NewCertRequestInfo>;

// The protection's type follows its algorithm: an OCTET STRING MAC under des-ede3-cbc, a BIT
// STRING signature under sha1WithRSAEncryption, nothing (Kind::None) under any other.
Kind ProtectionKind(const X509_ALGOR* algorithm);

// Wraps the signed record in a second layer of protection. The inner signature belongs to
// signedInfo alone; the outer fields name an algorithm and hold its result.
struct NewCertRequest {
    std::unique_ptr<SignedNewCertRequestInfo> signedInfo = Make<SignedNewCertRequestInfo>();
    std::unique_ptr<HashList> knownHashes;
    // Set this and authCertType together or leave both null; each has its own tag and nothing here
    // links them.
    Str authCertSerial;
    Str authCertType;
    Own<X509_ALGOR> protectionAlgorithm = NewAlgorithm();
    // Starts null because its ASN.1 type is unknown until protectionAlgorithm is set. The string
    // put here must be of the kind that ProtectionKind returns for that algorithm.
    Str protection;
    template <class V> void Fields(V& v) {
        v(signedInfo, Field{});
        v(knownHashes, Optional(Explicit(0)));
        v(authCertSerial, Optional(Explicit(1, Of(Kind::Integer))));
        v(authCertType, Optional(Explicit(2, Of(Kind::Enumerated))));
        v(protectionAlgorithm, Field{});
        // The kind is worked out at the moment of this call, so protectionAlgorithm must be
        // visited first. When reading, it then holds the algorithm just decoded; with the two
        // lines swapped, the type would be picked from the algorithm the object started with.
        v(protection, Of(ProtectionKind(protectionAlgorithm.get())));
    }
};

struct ExtendCertRequestInfo {
    Str tag = NewText(Kind::Printable, "UqCaExTq");
    Str version = NewInteger(1);
    std::unique_ptr<DirName> requester = Make<DirName>();
    // The argument true makes the serials required, as a renewal has to say which certificates it
    // is about; revocation passes false. The reply inherits this member and with it the same rule.
    std::unique_ptr<SubjectSerials> subject = std::make_unique<SubjectSerials>(true);
    template <class V> void Fields(V& v) {
        v(tag, Of(Kind::Printable));
        v(version, Of(Kind::Integer));
        v(requester, Field{});
        v(subject, Field{});
    }
};
using SignedExtendCertRequestInfo = SignedInfo<ExtendCertRequestInfo>;

struct ExtendCertRequest {
    std::unique_ptr<SignedExtendCertRequestInfo> signedInfo = Make<SignedExtendCertRequestInfo>();
    std::unique_ptr<HashList> knownHashes;
    // Null when there is no second signature; its tag [1] keeps it apart from knownHashes, which
    // may be missing too.
    std::unique_ptr<SecondSignature> secondSignature;
    template <class V> void Fields(V& v) {
        v(signedInfo, Field{});
        v(knownHashes, Optional(Explicit(0)));
        v(secondSignature, Optional(Explicit(1)));
    }
};

struct RevokeCertRequestInfo {
    Str tag = NewText(Kind::Printable, "UqCaReVq");
    Str version = NewInteger(1);
    std::unique_ptr<DirName> requester = Make<DirName>();
    std::unique_ptr<SubjectSerials> subject = std::make_unique<SubjectSerials>(false);
    // An element of its own beside the serials that subject can carry. Unlike version it is
    // created without a number, so it has to be set before encoding.
    Str targetSerial = NewStr(Kind::Integer);
    template <class V> void Fields(V& v) {
        v(tag, Of(Kind::Printable));
        v(version, Of(Kind::Integer));
        v(requester, Field{});
        v(subject, Field{});
        v(targetSerial, Of(Kind::Integer));
    }
};
using SignedRevokeCertRequestInfo = SignedInfo<RevokeCertRequestInfo>;

struct RevokeCertRequest {
    std::unique_ptr<SignedRevokeCertRequestInfo> signedInfo = Make<SignedRevokeCertRequestInfo>();
    std::unique_ptr<HashList> knownHashes;
    template <class V> void Fields(V& v) {
        v(signedInfo, Field{});
        v(knownHashes, Optional(Explicit(0)));
    }
};

// One user registered by an RA operator.
struct RaUserEntry {
    std::unique_ptr<DirNameBmp> nameBmp = Make<DirNameBmp>();
    // Optional without a context tag: the element after it is a SEQUENCE, so a PrintableString
    // here cannot be confused with it. UserCode works the same way, as an ENUMERATED before the
    // tag [0].
    Str userText;
    Own<X509_ALGOR> keyAlgorithm = NewAlgorithm();
    // Belongs with keyAlgorithm, which is filled separately; a new key under another algorithm
    // means changing both.
    Str encryptedAuthKey = NewStr(Kind::Octet);
    Str userCode;
    Str ia5Text;
    template <class V> void Fields(V& v) {
        v(nameBmp, Field{});
        v(userText, Optional(Of(Kind::Printable)));
        v(keyAlgorithm, Field{});
        v(encryptedAuthKey, Of(Kind::Octet));
        v(userCode, Optional(Of(Kind::Enumerated)));
        v(ia5Text, Optional(Explicit(0, Of(Kind::Ia5))));
    }
};

struct RaRegistration {
    Str operation = NewStr(Kind::Enumerated);
    Str mode = NewStr(Kind::Enumerated);
    std::unique_ptr<DirName> organization = Make<DirName>();
    List<std::unique_ptr<RaUserEntry>> users = EmptyList<std::unique_ptr<RaUserEntry>>();
    Str text = NewStr(Kind::Printable);
    template <class V> void Fields(V& v) {
        // Text is the one optional member in these requests that starts as an empty string instead
        // of null. The flag asks for it to be cleared when the element is missing, so that the
        // preset does not pass for a text that was read.
        Field last = Optional(Of(Kind::Printable));
        last.clearIfMissing = true;
        v(operation, Of(Kind::Enumerated));
        v(mode, Of(Kind::Enumerated));
        v(organization, Field{});
        v(users, Field{});
        v(text, last);
    }
};

struct RaRegRequestInfo {
    Str tag = NewText(Kind::Printable, "UqRaReGq");
    Str version = NewInteger(1);
    std::unique_ptr<RaRegistration> registration = Make<RaRegistration>();
    std::unique_ptr<DirName> operatorName = Make<DirName>(); // the field `operator`
    // Required and untagged here, so it has to be filled in for every registration, while the
    // reply makes it optional under [0].
    std::unique_ptr<IssuerSerial> operatorCert = Make<IssuerSerial>();
    std::unique_ptr<HashList> knownHashes;
    template <class V> void Fields(V& v) {
        v(tag, Of(Kind::Printable));
        v(version, Of(Kind::Integer));
        v(registration, Field{});
        v(operatorName, Field{});
        v(operatorCert, Field{});
        v(knownHashes, Optional(Explicit(0)));
    }
};
using RaRegRequest = SignedInfo<RaRegRequestInfo>;

} // namespace ulmar::der
