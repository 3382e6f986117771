#pragma once
// Certificates and CRLs with the extensions the toolkit reads, made at test time: raw extension
// values are built as DER and attached under their identifiers, then the certificate is signed.

#include "DerSupport.h"
#include "TestPfx.h"

#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <string>
#include <vector>

namespace certfixture {

struct Extension {
    std::string oid; // dotted
    Octets value;    // the extension value's DER
    bool critical = false;
};

inline void AddRaw(X509* cert, const Extension& extension) {
    ASN1_OBJECT* object = OBJ_txt2obj(extension.oid.c_str(), 1);
    ASN1_OCTET_STRING* value = ASN1_OCTET_STRING_new();
    ASN1_OCTET_STRING_set(value, extension.value.data(), static_cast<int>(extension.value.size()));
    X509_EXTENSION* made = X509_EXTENSION_create_by_OBJ(nullptr, object, extension.critical ? 1 : 0, value);
    X509_add_ext(cert, made, -1);
    X509_EXTENSION_free(made);
    ASN1_OCTET_STRING_free(value);
    ASN1_OBJECT_free(object);
}

inline Octets Bmp(const std::string& ascii) {
    Octets out;
    for (char c : ascii)
        out.insert(out.end(), {0, static_cast<unsigned char>(c)});
    return out;
}

// A BIT STRING whose named bits are the mask's (bit 0 the first).
inline Octets NamedBits(unsigned int mask) {
    ASN1_BIT_STRING* bits = ASN1_BIT_STRING_new();
    for (int bit = 0; bit < 32; ++bit)
        if (mask & (1u << bit))
            ASN1_BIT_STRING_set_bit(bits, bit, 1);
    unsigned char* der = nullptr;
    const int length = i2d_ASN1_BIT_STRING(bits, &der);
    Octets out(der, der + length);
    OPENSSL_free(der);
    ASN1_BIT_STRING_free(bits);
    return out;
}

// The toolkit's other name as the first subject alternative name: names (only a common name),
// kind flags, ids (a SEQUENCE OF texts, or nothing).
inline Extension OtherName(const Octets& ids, const Octets& kindFlags = X("03 02 06 C0"),
                           const std::string& commonName = "User") {
    const Octets info = Tlv(0x30, {Tlv(0x30, {Tlv(0xA2, {Tlv(0x1E, {Bmp(commonName)})})}), kindFlags, ids});
    return {"2.5.29.17", Tlv(0x30, {Tlv(0xA0, {X("06 02 69 01"), Tlv(0xA0, {info})})})};
}

// A certificate from testpfx's spec, with extra extensions, signed by the issuer (or itself).
inline testpfx::Cert Make(EVP_PKEY* key, const testpfx::CertSpec& spec, const std::vector<Extension>& extensions,
                          X509* issuer = nullptr, EVP_PKEY* issuerKey = nullptr) {
    testpfx::Cert cert = testpfx::MakeCert(key, spec, issuer, issuerKey);
    for (const Extension& extension : extensions)
        AddRaw(cert.get(), extension);
    X509_sign(cert.get(), issuer ? issuerKey : key, EVP_sha256());
    return cert;
}

inline Octets Der(X509* cert) {
    const std::string bytes = testpfx::Der(cert);
    return Octets(bytes.begin(), bytes.end());
}

inline Octets SpkiDer(X509* cert) {
    unsigned char* der = nullptr;
    const int length = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(cert), &der);
    Octets out(der, der + length);
    OPENSSL_free(der);
    return out;
}

using Crl = std::unique_ptr<X509_CRL, decltype(&X509_CRL_free)>;

// A CRL of `issuer` listing the serials (small numbers), issued at `thisUpdate`.
inline Crl MakeCrl(X509* issuer, EVP_PKEY* issuerKey, const std::vector<long>& serials, std::time_t thisUpdate) {
    Crl crl(X509_CRL_new(), X509_CRL_free);
    X509_CRL_set_version(crl.get(), 1);
    X509_CRL_set_issuer_name(crl.get(), X509_get_subject_name(issuer));
    ASN1_TIME* last = ASN1_TIME_set(nullptr, thisUpdate);
    ASN1_TIME* next = ASN1_TIME_set(nullptr, thisUpdate + 7 * 86400);
    X509_CRL_set1_lastUpdate(crl.get(), last);
    X509_CRL_set1_nextUpdate(crl.get(), next);
    for (long serial : serials) {
        X509_REVOKED* entry = X509_REVOKED_new();
        ASN1_INTEGER* number = ASN1_INTEGER_new();
        ASN1_INTEGER_set(number, serial);
        X509_REVOKED_set_serialNumber(entry, number);
        X509_REVOKED_set_revocationDate(entry, last);
        X509_CRL_add0_revoked(crl.get(), entry);
        ASN1_INTEGER_free(number);
    }
    X509_CRL_sort(crl.get());
    X509_CRL_sign(crl.get(), issuerKey, EVP_sha256());
    ASN1_TIME_free(last);
    ASN1_TIME_free(next);
    return crl;
}

inline Octets Der(X509_CRL* crl) {
    unsigned char* der = nullptr;
    const int length = i2d_X509_CRL(crl, &der);
    Octets out(der, der + length);
    OPENSSL_free(der);
    return out;
}

// An RSA key as DER RSAPrivateKey.
inline Octets KeyDer(EVP_PKEY* key) {
    unsigned char* der = nullptr;
    const int length = i2d_PrivateKey(key, &der);
    Octets out(der, der + length);
    OPENSSL_free(der);
    return out;
}

// Items as a DER SEQUENCE OF.
inline Octets SequenceOf(std::initializer_list<Octets> items) { return Tlv(0x30, items); }

} // namespace certfixture
