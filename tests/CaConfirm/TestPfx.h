/*
 * Issues certificates from a throwaway P-256 authority, packs them with their keys into PKCS#12
 * files, and later checks signatures made with those files. An Authority signs itself when
 * constructed; WritePfx then issues a user certificate under it, and VerifiedContent undoes the
 * text escaping and Base64 and accepts a signature just when its chain ends at the same Authority
 * object. A test must therefore write and verify with one and the same authority.
 */
#pragma once
// A certificate authority and users' PKCS#12 files made at test time, and the check of a
// confirmation text's signature against that authority.

#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <string>

namespace testpfx {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

inline Key NewKey() {
    return Key(EVP_EC_gen("P-256"), EVP_PKEY_free);
}

inline void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    // No configuration database is attached, so the value has to be complete in itself and cannot
    // refer to a section.
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    // The certificate takes a copy, appended at the end (-1), so the local extension still has to
    // be freed.
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

// A certificate for the key with subject C and CN, signed by the issuer (itself when null).
inline Cert MakeCert(EVP_PKEY* key, const std::string& country, const std::string& commonName, X509* issuer,
                     EVP_PKEY* issuerKey) {
    Cert cert(X509_new(), X509_free);
    // The field counts from zero: 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    // One counter serves the whole program. A PKCS#7 signature names its signer by issuer and
    // serial number, so two certificates of one issuer must not share a number.
    static long serial = 1;
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
    // Starting an hour back makes the certificate valid from the moment it is made.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400L * 30);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "C", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(country.c_str()), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    // The issuer name is copied, so for a self-signed certificate the subject entries have to be
    // filled in before this.
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    if (!issuer) {
        AddExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExtension(cert.get(), issuer, NID_key_usage, "critical,digitalSignature,nonRepudiation");
    }
    // Signing comes last because the signature covers all the fields and extensions set above; a
    // later change would break it.
    X509_sign(cert.get(), issuer ? issuerKey : key, EVP_sha256());
    return cert;
}

struct Authority {
    Key key = NewKey();
    // Members are initialised in the order of declaration, so the key has to stay above the
    // certificate that uses it.
    Cert cert = MakeCert(key.get(), "TW", "Test CA", nullptr, nullptr);

    // Writes a PKCS#12 file for a user with a new key; false when it cannot be written.
    bool WritePfx(const std::string& path, const std::string& password, const std::string& userId,
                  const std::string& country = "TW") const {
        Key userKey = NewKey();
        Cert userCert = MakeCert(userKey.get(), country, userId, cert.get(), key.get());
        // No further certificates go into the file, and the zeros leave algorithms and iteration
        // counts at OpenSSL's defaults.
        PKCS12* p12 =
            PKCS12_create(password.c_str(), "user", userKey.get(), userCert.get(), nullptr, 0, 0, 0, 0, 0);
        if (!p12) return false;
        FILE* out = std::fopen(path.c_str(), "wb");
        const bool written = out && i2d_PKCS12_fp(out, p12) == 1;
        if (out) std::fclose(out);
        PKCS12_free(p12);
        return written;
    }

    // The signed text inside an escaped Base64 PKCS#7 signature, when the signature verifies
    // under this authority; "" otherwise. signer gets the signer's common name.
    std::string VerifiedContent(const std::string& escaped, std::string* signer = nullptr) const {
        std::string base64;
        for (size_t i = 0; i < escaped.size(); ++i) {
            // "%2B" becomes "+": two digits are read here and skipped, and the loop steps over the
            // third character. An escape cut short at the end is kept as plain text.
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
        // The decoded length counts "=" padding as zero bytes. They do no harm, since the DER
        // header states where the structure ends.
        if (length <= 0) return {};
        // d2i_PKCS7 moves the pointer it is given, so it gets a separate one.
        const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
        PKCS7* p7 = d2i_PKCS7(nullptr, &bytes, length);
        if (!p7) return {};
        X509_STORE* store = X509_STORE_new();
        X509_STORE_add_cert(store, cert.get());
        BIO* out = BIO_new(BIO_s_mem());
        std::string content;
        // The signer's certificate is taken from the message itself, while the store trusts
        // nothing but this authority. The embedded content is written to out.
        if (PKCS7_verify(p7, nullptr, store, nullptr, out, PKCS7_BINARY) == 1) {
            char* data = nullptr;
            const long size = BIO_get_mem_data(out, &data);
            // The data still belongs to the BIO, so it is copied before the BIO is freed.
            content.assign(data, static_cast<size_t>(size));
            if (STACK_OF(X509)* signers = PKCS7_get0_signers(p7, nullptr, 0)) {
                char name[64] = {};
                X509_NAME_get_text_by_NID(X509_get_subject_name(sk_X509_value(signers, 0)), NID_commonName,
                                          name, sizeof name);
                if (signer) *signer = name;
                // The certificates in the stack belong to p7; just the stack itself is freed.
                sk_X509_free(signers);
            }
        }
        BIO_free(out);
        X509_STORE_free(store);
        PKCS7_free(p7);
        return content;
    }
};

} // namespace testpfx
