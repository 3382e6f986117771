#pragma once
// The test PKI of every signing test, made at test time: authorities (EC or RSA, root and
// intermediate), user certificates with the variations the certificate searches care about,
// PKCS#12 files in their different forms, a PKCS#7 bundle, revocation lists, and the check of a
// confirmation text's signature against an authority.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/pkcs7.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace testpfx {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

enum class KeyType { Ec, Rsa };

inline Key NewKey(KeyType type = KeyType::Ec) {
    return Key(type == KeyType::Rsa ? EVP_RSA_gen(2048) : EVP_EC_gen("P-256"), EVP_PKEY_free);
}

inline void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

inline void AddName(X509_NAME* name, const char* field, const std::string& value) {
    if (!value.empty())
        X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(value.c_str()),
                                   -1, -1, 0);
}

// What a certificate is made of. Subject attributes in the order C, O, CN (empty ones left
// out); an empty key usage leaves the extension out.
struct CertSpec {
    std::string country = "TW";
    std::string organization;
    std::string commonName;
    std::string keyUsage = "critical,digitalSignature,nonRepudiation";
    bool authority = false;
    long validFromDays = 0;  // the validity starts an hour before this many days from now
    long validDays = 30;     // and lasts this many days
    std::vector<unsigned char> serial;  // the DER integer's content octets; empty: a counter
};

// The user certificate of an ID as the broker's authority issues it: CN <ID>-00-TEST.
inline CertSpec UserSpec(const std::string& id) {
    CertSpec spec;
    spec.commonName = id + "-00-TEST";
    return spec;
}

inline void SetSerial(X509* cert, const std::vector<unsigned char>& octets) {
    static long counter = 1;
    if (octets.empty()) {
        ASN1_INTEGER_set(X509_get_serialNumber(cert), counter++);
        return;
    }
    // Decoded from DER so that a leading 00 octet is kept as written.
    std::vector<unsigned char> der{0x02, static_cast<unsigned char>(octets.size())};
    der.insert(der.end(), octets.begin(), octets.end());
    const unsigned char* p = der.data();
    ASN1_INTEGER* serial = d2i_ASN1_INTEGER(nullptr, &p, static_cast<long>(der.size()));
    X509_set_serialNumber(cert, serial);
    ASN1_INTEGER_free(serial);
}

// The moment every certificate's dates count from, one for the whole test program: certificates
// made one after another then nest as their specs say, whichever second each was made in (a
// CA made a second before its user would otherwise end a second before it).
inline std::time_t CertEpoch() {
    static const std::time_t epoch = std::time(nullptr);
    return epoch;
}

// A certificate for the key, signed by the issuer (itself when null).
inline Cert MakeCert(EVP_PKEY* key, const CertSpec& spec, X509* issuer, EVP_PKEY* issuerKey) {
    Cert cert(X509_new(), X509_free);
    X509_set_version(cert.get(), 2);
    SetSerial(cert.get(), spec.serial);
    std::time_t epoch = CertEpoch();
    X509_time_adj(X509_getm_notBefore(cert.get()), spec.validFromDays * 86400L - 3600, &epoch);
    X509_time_adj(X509_getm_notAfter(cert.get()), (spec.validFromDays + spec.validDays) * 86400L, &epoch);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    AddName(name, "C", spec.country);
    AddName(name, "O", spec.organization);
    AddName(name, "CN", spec.commonName);
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : cert.get();
    if (spec.authority)
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    if (!spec.keyUsage.empty())
        AddExtension(cert.get(), signer, NID_key_usage, spec.keyUsage.c_str());
    X509_sign(cert.get(), issuer ? issuerKey : key, EVP_sha256());
    return cert;
}

// The older form: subject C and CN, a user's key usage or an authority's when self-signed.
inline Cert MakeCert(EVP_PKEY* key, const std::string& country, const std::string& commonName, X509* issuer,
                     EVP_PKEY* issuerKey) {
    CertSpec spec;
    spec.country = country;
    spec.commonName = commonName;
    if (!issuer) {
        spec.authority = true;
        spec.keyUsage = "critical,keyCertSign,cRLSign";
    }
    return MakeCert(key, spec, issuer, issuerKey);
}

inline std::string Der(X509* cert) {
    unsigned char* der = nullptr;
    const int length = i2d_X509(cert, &der);
    std::string bytes(reinterpret_cast<char*>(der), static_cast<size_t>(length > 0 ? length : 0));
    OPENSSL_free(der);
    return bytes;
}

// The certificate in PEM, as the openssl command's -CAfile takes it.
inline std::string Pem(X509* cert) {
    BIO* out = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(out, cert);
    char* data = nullptr;
    const long size = BIO_get_mem_data(out, &data);
    std::string pem(data, static_cast<size_t>(size));
    BIO_free(out);
    return pem;
}

inline Cert FromDer(const std::string& der) {
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    return Cert(d2i_X509(nullptr, &p, static_cast<long>(der.size())), X509_free);
}

inline std::string Base64(const std::string& bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                       reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<int>(bytes.size()));
    text.resize(static_cast<size_t>(length));
    return text;
}

inline bool WriteBytes(const std::string& path, const std::string& bytes) {
    FILE* out = std::fopen(path.c_str(), "wb");
    const bool written = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (out)
        std::fclose(out);
    return written;
}

// The certificate of a PFX file when the password opens it and it holds a key; null otherwise.
inline Cert OpenPfx(const std::string& path, const std::string& password) {
    std::string bytes;
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (size_t read = 0; (read = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
            bytes.append(buffer, read);
        std::fclose(in);
    }
    const auto* cursor = reinterpret_cast<const unsigned char*>(bytes.data());
    PKCS12* p12 = d2i_PKCS12(nullptr, &cursor, static_cast<long>(bytes.size()));
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    const bool ok = p12 && PKCS12_parse(p12, password.c_str(), &key, &cert, nullptr) == 1 && key;
    PKCS12_free(p12);
    EVP_PKEY_free(key);
    if (!ok) X509_free(cert);
    return Cert(ok ? cert : nullptr, X509_free);
}

// A key pair and its certificate.
struct Identity {
    Key key{nullptr, EVP_PKEY_free};
    Cert cert{nullptr, X509_free};
};

// The forms of a PKCS#12 file: modern (AES-256 and PBKDF2, OpenSSL 3's default), legacy (RC2
// for certificates, triple DES for keys, SHA-1 MAC); a file without keys holds the
// certificates only.
enum class PfxForm { Modern, Legacy };

inline void LoadLegacyProvider() {
    static std::once_flag once;
    static OSSL_PROVIDER* providers[2] = {};
    std::call_once(once, [] {
        providers[0] = OSSL_PROVIDER_load(nullptr, "default");
        providers[1] = OSSL_PROVIDER_load(nullptr, "legacy");
        std::atexit([] {
            OSSL_PROVIDER_unload(providers[1]);
            OSSL_PROVIDER_unload(providers[0]);
        });
    });
}

// A PKCS#12 file's bytes with the identities in order (their keys unless withKeys is false)
// and the extra certificates after them; "" when it cannot be made.
inline std::string PfxBytes(const std::string& password, const std::vector<const Identity*>& identities,
                            const std::vector<X509*>& extra = {}, PfxForm form = PfxForm::Modern,
                            bool withKeys = true) {
    if (form == PfxForm::Legacy)
        LoadLegacyProvider();
    const int certPbe = form == PfxForm::Legacy ? NID_pbe_WithSHA1And40BitRC2_CBC : NID_aes_256_cbc;
    const int keyPbe = form == PfxForm::Legacy ? NID_pbe_WithSHA1And3_Key_TripleDES_CBC : NID_aes_256_cbc;
    const char* pass = password.c_str();
    STACK_OF(PKCS12_SAFEBAG)* certBags = nullptr;
    STACK_OF(PKCS12_SAFEBAG)* keyBags = nullptr;
    int index = 0;
    for (const Identity* identity : identities) {
        unsigned char keyId[EVP_MAX_MD_SIZE];
        unsigned int keyIdLength = 0;
        X509_digest(identity->cert.get(), EVP_sha1(), keyId, &keyIdLength);
        const std::string name = "user" + std::to_string(index++);
        PKCS12_SAFEBAG* bag = PKCS12_add_cert(&certBags, identity->cert.get());
        PKCS12_add_friendlyname(bag, name.c_str(), -1);
        PKCS12_add_localkeyid(bag, keyId, static_cast<int>(keyIdLength));
        if (withKeys) {
            PKCS12_SAFEBAG* keyBag = PKCS12_add_key(&keyBags, identity->key.get(), 0, PKCS12_DEFAULT_ITER, keyPbe, pass);
            PKCS12_add_friendlyname(keyBag, name.c_str(), -1);
            PKCS12_add_localkeyid(keyBag, keyId, static_cast<int>(keyIdLength));
        }
    }
    for (X509* cert : extra)
        PKCS12_add_cert(&certBags, cert);
    STACK_OF(PKCS7)* safes = nullptr;
    PKCS12_add_safe(&safes, certBags, certPbe, PKCS12_DEFAULT_ITER, pass);
    if (keyBags)
        PKCS12_add_safe(&safes, keyBags, -1, 0, nullptr);
    sk_PKCS12_SAFEBAG_pop_free(certBags, PKCS12_SAFEBAG_free);
    sk_PKCS12_SAFEBAG_pop_free(keyBags, PKCS12_SAFEBAG_free);
    PKCS12* p12 = PKCS12_add_safes(safes, 0);
    sk_PKCS7_pop_free(safes, PKCS7_free);
    std::string bytes;
    if (p12 && PKCS12_set_mac(p12, pass, -1, nullptr, 0, PKCS12_DEFAULT_ITER,
                              form == PfxForm::Legacy ? EVP_sha1() : EVP_sha256()) == 1) {
        unsigned char* der = nullptr;
        const int length = i2d_PKCS12(p12, &der);
        if (length > 0)
            bytes.assign(reinterpret_cast<char*>(der), static_cast<size_t>(length));
        OPENSSL_free(der);
    }
    PKCS12_free(p12);
    return bytes;
}

// A certificate-only PKCS#7 bundle (SignedData without signers), DER.
inline std::string Bundle(const std::vector<X509*>& certs) {
    PKCS7* p7 = PKCS7_new();
    PKCS7_set_type(p7, NID_pkcs7_signed);
    PKCS7_content_new(p7, NID_pkcs7_data);
    for (X509* cert : certs)
        PKCS7_add_certificate(p7, cert);
    unsigned char* der = nullptr;
    const int length = i2d_PKCS7(p7, &der);
    std::string bytes(reinterpret_cast<char*>(der), static_cast<size_t>(length > 0 ? length : 0));
    OPENSSL_free(der);
    PKCS7_free(p7);
    return bytes;
}

struct Authority {
    Key key;
    Cert cert;

    // A root authority (self-signed, keyCertSign).
    explicit Authority(KeyType type = KeyType::Ec, const std::string& name = "Test CA",
                       const std::string& organization = "")
        : key(NewKey(type)), cert(MakeCert(key.get(), AuthoritySpec(name, organization), nullptr, nullptr)) {}

    // An intermediate authority signed by this one.
    Authority Intermediate(const std::string& name, const std::string& organization = "") const {
        Authority sub(KeyType::Rsa, name, organization);
        sub.cert = MakeCert(sub.key.get(), AuthoritySpec(name, organization), cert.get(), key.get());
        return sub;
    }

    // A certificate for the key (a new RSA key when null is given to IssueIdentity).
    Cert Issue(EVP_PKEY* subjectKey, const CertSpec& spec) const {
        return MakeCert(subjectKey, spec, cert.get(), key.get());
    }
    Identity IssueIdentity(const CertSpec& spec) const {
        Identity identity;
        identity.key = NewKey(KeyType::Rsa);
        identity.cert = Issue(identity.key.get(), spec);
        return identity;
    }
    // A certificate for the public key of a PKCS#10 request (DER); null when it is not one.
    Cert IssueForRequest(const std::string& requestDer, const CertSpec& spec) const {
        const auto* p = reinterpret_cast<const unsigned char*>(requestDer.data());
        X509_REQ* req = d2i_X509_REQ(nullptr, &p, static_cast<long>(requestDer.size()));
        EVP_PKEY* requestKey = req ? X509_REQ_get0_pubkey(req) : nullptr;
        Cert issued = requestKey ? Issue(requestKey, spec) : Cert(nullptr, X509_free);
        X509_REQ_free(req);
        return issued;
    }

    // Writes a PKCS#12 file for a user with a new key; false when it cannot be written.
    bool WritePfx(const std::string& path, const std::string& password, const std::string& userId,
                  const std::string& country = "TW") const {
        Identity identity;
        identity.key = NewKey();
        identity.cert = MakeCert(identity.key.get(), country, userId, cert.get(), key.get());
        const std::string bytes = PfxBytes(password, {&identity});
        return !bytes.empty() && WriteBytes(path, bytes);
    }

    // This authority's revocation list (DER) of the certificates given, issued an hour ago with its
    // next update that many seconds from now (a past time for a list out of date).
    std::string RevocationList(const std::vector<X509*>& revoked, long nextUpdateSeconds = 86400) const {
        X509_CRL* crl = X509_CRL_new();
        const std::time_t now = std::time(nullptr);
        ASN1_TIME* last = ASN1_TIME_set(nullptr, now - 3600);
        ASN1_TIME* next = ASN1_TIME_set(nullptr, now + nextUpdateSeconds);
        X509_CRL_set_version(crl, 1);
        X509_CRL_set_issuer_name(crl, X509_get_subject_name(cert.get()));
        X509_CRL_set1_lastUpdate(crl, last);
        X509_CRL_set1_nextUpdate(crl, next);
        for (X509* revokedCert : revoked) {
            X509_REVOKED* entry = X509_REVOKED_new();
            X509_REVOKED_set_serialNumber(entry,
                                          const_cast<ASN1_INTEGER*>(X509_get0_serialNumber(revokedCert)));
            X509_REVOKED_set_revocationDate(entry, last);
            X509_CRL_add0_revoked(crl, entry);
        }
        std::string der;
        if (X509_CRL_sort(crl) == 1 && X509_CRL_sign(crl, key.get(), EVP_sha256()) > 0) {
            unsigned char* bytes = nullptr;
            const int length = i2d_X509_CRL(crl, &bytes);
            if (length > 0) der.assign(reinterpret_cast<char*>(bytes), static_cast<size_t>(length));
            OPENSSL_free(bytes);
        }
        ASN1_TIME_free(last);
        ASN1_TIME_free(next);
        X509_CRL_free(crl);
        return der;
    }

    // The signed text inside an escaped Base64 PKCS#7 signature, when the signature verifies
    // under this authority; "" otherwise. signer gets the signer's common name.
    std::string VerifiedContent(const std::string& escaped, std::string* signer = nullptr) const {
        std::string base64;
        for (size_t i = 0; i < escaped.size(); ++i) {
            if (escaped[i] == '%' && i + 2 < escaped.size()) {
                base64 += static_cast<char>(std::stoi(escaped.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                base64 += escaped[i] == '+' ? ' ' : escaped[i];
            }
        }
        std::string der(base64.size(), '\0');
        const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(der.data()),
                                           reinterpret_cast<const unsigned char*>(base64.data()),
                                           static_cast<int>(base64.size()));
        if (length <= 0) return {};
        const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
        PKCS7* p7 = d2i_PKCS7(nullptr, &bytes, length);
        if (!p7) return {};
        X509_STORE* store = X509_STORE_new();
        X509_STORE_add_cert(store, cert.get());
        BIO* out = BIO_new(BIO_s_mem());
        std::string content;
        if (PKCS7_verify(p7, nullptr, store, nullptr, out, PKCS7_BINARY) == 1) {
            char* data = nullptr;
            const long size = BIO_get_mem_data(out, &data);
            content.assign(data, static_cast<size_t>(size));
            if (STACK_OF(X509)* signers = PKCS7_get0_signers(p7, nullptr, 0)) {
                char name[64] = {};
                X509_NAME_get_text_by_NID(X509_get_subject_name(sk_X509_value(signers, 0)), NID_commonName,
                                          name, sizeof name);
                if (signer) *signer = name;
                sk_X509_free(signers);
            }
        }
        BIO_free(out);
        X509_STORE_free(store);
        PKCS7_free(p7);
        return content;
    }

private:
    static CertSpec AuthoritySpec(const std::string& name, const std::string& organization) {
        CertSpec spec;
        spec.organization = organization;
        spec.commonName = name;
        spec.authority = true;
        spec.keyUsage = "critical,keyCertSign,cRLSign";
        spec.validDays = 3650;
        return spec;
    }
};

} // namespace testpfx
