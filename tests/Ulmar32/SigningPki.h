#pragma once
// A CA with three users and a CRL, made once: the toolkit's DER forms, and PEM files for the
// openssl command's cross-checks.

#include "CertFixture.h"
#include "TempDir.h"

#include <openssl/pem.h>

#include <string>

namespace signingpki {

struct User {
    testpfx::Identity id;
    Octets cert;
    Octets key;
    std::string certPem; // paths in the fixture's folder
    std::string keyPem;
};

inline std::string WriteKeyPem(const TempDir& dir, const std::string& name, EVP_PKEY* key) {
    BIO* out = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long size = BIO_get_mem_data(out, &data);
    const std::string path = dir.Write(name, std::string(data, static_cast<size_t>(size))).string();
    BIO_free(out);
    return path;
}

struct Pki {
    TempDir dir;
    testpfx::Authority root{testpfx::KeyType::Rsa, "Signing CA", "Test Org"};
    Octets rootCert = certfixture::Der(root.cert.get());
    Octets rootKey = certfixture::KeyDer(root.key.get());
    std::string rootPem = dir.Write("root.pem", testpfx::Pem(root.cert.get())).string();
    certfixture::Crl crl = certfixture::MakeCrl(root.cert.get(), root.key.get(), {7}, std::time(nullptr));
    Octets crlDer = certfixture::Der(crl.get());
    User alice = MakeUser("A123456789");
    User bob = MakeUser("B123456789");
    User carol = MakeUser("C123456789");

    User MakeUser(const std::string& id) {
        User user;
        user.id = root.IssueIdentity(testpfx::UserSpec(id));
        user.cert = certfixture::Der(user.id.cert.get());
        user.key = certfixture::KeyDer(user.id.key.get());
        user.certPem = dir.Write(id + ".pem", testpfx::Pem(user.id.cert.get())).string();
        user.keyPem = WriteKeyPem(dir, id + ".key", user.id.key.get());
        return user;
    }
};

inline const Pki& TestPki() {
    static const Pki pki;
    return pki;
}

inline const unsigned char* Data(const Octets& bytes) { return bytes.empty() ? nullptr : bytes.data(); }
inline int Length(const Octets& bytes) { return static_cast<int>(bytes.size()); }
inline Octets Text(const std::string& text) { return Octets(text.begin(), text.end()); }

} // namespace signingpki
