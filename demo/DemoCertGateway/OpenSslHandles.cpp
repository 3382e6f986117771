#include "OpenSslHandles.h"

#include <openssl/pem.h>

namespace {

std::string Drain(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return size > 0 ? std::string(data, size_t(size)) : std::string();
}

CBioHandle MemoryOf(std::string_view bytes) {
    return CBioHandle(BIO_new_mem_buf(bytes.data(), int(bytes.size())));
}

} // namespace

std::string OpenSslText::PrivateKeyPem(EVP_PKEY* key) {
    CBioHandle bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return {};
    return Drain(bio.get());
}

std::string OpenSslText::PublicKeyPem(EVP_PKEY* key) {
    CBioHandle bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PUBKEY(bio.get(), key) != 1) return {};
    return Drain(bio.get());
}

std::string OpenSslText::CertPem(X509* cert) {
    CBioHandle bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_X509(bio.get(), cert) != 1) return {};
    return Drain(bio.get());
}

std::string OpenSslText::CertDer(X509* cert) {
    return Der<X509>(cert, i2d_X509);
}

CKeyHandle OpenSslText::ReadPrivateKey(std::string_view pem) {
    CBioHandle bio = MemoryOf(pem);
    return CKeyHandle(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

CCertHandle OpenSslText::ReadCert(std::string_view pem) {
    CBioHandle bio = MemoryOf(pem);
    return CCertHandle(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

CCertHandle OpenSslText::ReadCertDer(std::string_view der) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
    return CCertHandle(d2i_X509(nullptr, &bytes, long(der.size())));
}
