#pragma once
// The building blocks that the messages and files share: names, certificate identifiers, hash
// lists, key and serial pairs, subjects, and the two extension values the certificate parser reads.

#include "Asn1Types.h"

namespace ulmar::der {

// A subject or issuer name as four printable texts.
struct DirName {
    Str countryName = NewStr(Kind::Printable);
    Str organizationName = NewStr(Kind::Printable);
    Str organizationalUnitName = NewStr(Kind::Printable);
    Str commonName = NewStr(Kind::Printable);
    template <class V> void Fields(V& v) {
        v(countryName, Optional(Explicit(0, Of(Kind::Printable))));
        v(organizationName, Optional(Explicit(1, Of(Kind::Printable))));
        v(organizationalUnitName, Optional(Explicit(2, Of(Kind::Printable))));
        v(commonName, Optional(Explicit(3, Of(Kind::Printable))));
    }
};

// The same name in the local script.
struct DirNameBmp {
    Str organizationName;
    Str organizationalUnitName;
    Str commonName;
    template <class V> void Fields(V& v) {
        v(organizationName, Optional(Explicit(0, Of(Kind::Bmp))));
        v(organizationalUnitName, Optional(Explicit(1, Of(Kind::Bmp))));
        v(commonName, Optional(Explicit(2, Of(Kind::Bmp))));
    }
};

struct SubjectNames {
    std::unique_ptr<DirName> name = Make<DirName>();
    std::unique_ptr<DirNameBmp> nameBmp = Make<DirNameBmp>();
    template <class V> void Fields(V& v) {
        v(name, Field{});
        v(nameBmp, Field{});
    }
};

// One certificate: its issuer (a directoryName) and serial number.
struct IssuerSerial {
    Own<GENERAL_NAME> issuer = NewDirectoryName();
    Str serialNumber = NewStr(Kind::Integer);
    template <class V> void Fields(V& v) {
        v(issuer, Field{});
        v(serialNumber, Of(Kind::Integer));
    }
};

struct HashList {
    Own<X509_ALGOR> hashAlgorithm = NewAlgorithm();
    List<Str> certHashes;
    List<Str> crlHashes;
    template <class V> void Fields(V& v) {
        v(hashAlgorithm, Field{});
        v(certHashes, Optional(SkipEmpty(Explicit(0, Of(Kind::Octet)))));
        v(crlHashes, Optional(SkipEmpty(Explicit(1, Of(Kind::Octet)))));
    }
};

// PKCS#1's DigestInfo shape; the user-id file also keeps an encrypted value in it.
struct DigestInfo {
    Own<X509_ALGOR> algorithm = NewAlgorithm();
    Str value = NewStr(Kind::Octet);
    template <class V> void Fields(V& v) {
        v(algorithm, Field{});
        v(value, Of(Kind::Octet));
    }
};

struct TimedName {
    Str time = NewStr(Kind::GenTime);
    std::unique_ptr<DirName> name = Make<DirName>();
    template <class V> void Fields(V& v) {
        v(time, Of(Kind::GenTime));
        v(name, Field{});
    }
};

struct PublicKeyPair {
    Own<X509_PUBKEY> signatureKey = NewPublicKey();
    Own<X509_PUBKEY> encryptionKey;
    template <class V> void Fields(V& v) {
        v(signatureKey, Field{});
        v(encryptionKey, Optional(Field{}));
    }
};

struct SerialPair {
    Str signatureCertSerial = NewStr(Kind::Integer);
    Str encryptionCertSerial;
    template <class V> void Fields(V& v) {
        v(signatureCertSerial, Of(Kind::Integer));
        v(encryptionCertSerial, Optional(Of(Kind::Integer)));
    }
};

// The subject of a new certificate.
struct SubjectInfo {
    Str certType = NewStr(Kind::Enumerated);
    std::unique_ptr<DirName> name = Make<DirName>();
    std::unique_ptr<DirNameBmp> nameBmp = Make<DirNameBmp>();
    std::unique_ptr<PublicKeyPair> publicKeys;
    template <class V> void Fields(V& v) {
        v(certType, Of(Kind::Enumerated));
        v(name, Field{});
        v(nameBmp, Field{});
        v(publicKeys, Optional(Field{}));
    }
};

// The subject of an existing certificate pair. Renewal creates and requires the serials;
// revocation leaves them absent and reads them only when present.
struct SubjectSerials {
    explicit SubjectSerials(bool withSerials = true)
        : serials(withSerials ? Make<SerialPair>() : nullptr), m_serialsOptional(!withSerials) {}
    Str certType = NewStr(Kind::Enumerated);
    std::unique_ptr<DirName> name = Make<DirName>();
    std::unique_ptr<DirNameBmp> nameBmp = Make<DirNameBmp>();
    std::unique_ptr<SerialPair> serials;
    template <class V> void Fields(V& v) {
        v(certType, Of(Kind::Enumerated));
        v(name, Field{});
        v(nameBmp, Field{});
        v(serials, m_serialsOptional ? Optional(Field{}) : Field{});
    }

private:
    bool m_serialsOptional;
};

// A signature by the second key of a pair over the first key's signed request.
struct SecondSignature {
    Str serialNumber = NewStr(Kind::Integer);
    Own<X509_ALGOR> signatureAlgorithm = NewAlgorithm();
    Str signature = NewStr(Kind::Bit);
    template <class V> void Fields(V& v) {
        v(serialNumber, Of(Kind::Integer));
        v(signatureAlgorithm, Field{});
        v(signature, Of(Kind::Bit));
    }
};

// The value of the otherName that is the first subjectAltName entry of the user certificates.
struct OtherNameInfo {
    std::unique_ptr<DirNameBmp> names = Make<DirNameBmp>();
    Str kindFlags = NewStr(Kind::Bit);
    List<Str> ids;
    template <class V> void Fields(V& v) {
        v(names, Field{});
        v(kindFlags, Of(Kind::Bit));
        v(ids, Optional(Of(Kind::Printable)));
    }
};

// PKCS#7 DigestedData: the first element of the hashed-root-key extension value.
struct DigestedData {
    Str version;
    Own<X509_ALGOR> digestAlgorithm;
    Own<ASN1_TYPE> contentInfo;
    Str digest;
    template <class V> void Fields(V& v) {
        v(version, Of(Kind::Integer));
        v(digestAlgorithm, Field{});
        v(contentInfo, Field{});
        v(digest, Of(Kind::Octet));
    }
};

// An RSA private key as six integers; modulusLength is the modulus size in bytes.
struct RsaKeyNumbers {
    Str modulusLength = NewStr(Kind::Integer);
    Str privateExponent = NewStr(Kind::Integer);
    Str prime1 = NewStr(Kind::Integer);
    Str prime2 = NewStr(Kind::Integer);
    Str modulus = NewStr(Kind::Integer);
    Str publicExponent = NewStr(Kind::Integer);
    template <class V> void Fields(V& v) {
        v(modulusLength, Of(Kind::Integer));
        v(privateExponent, Of(Kind::Integer));
        v(prime1, Of(Kind::Integer));
        v(prime2, Of(Kind::Integer));
        v(modulus, Of(Kind::Integer));
        v(publicExponent, Of(Kind::Integer));
    }
};

} // namespace ulmar::der
