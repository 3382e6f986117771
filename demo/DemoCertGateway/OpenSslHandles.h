#pragma once
// Owners of the OpenSSL objects the gateway handles, so that every path frees them.

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <memory>
#include <string>
#include <string_view>

template <typename T, void (*Free)(T*)> struct COpenSslFree {
    void operator()(T* object) const { Free(object); }
};

using CKeyHandle = std::unique_ptr<EVP_PKEY, COpenSslFree<EVP_PKEY, EVP_PKEY_free>>;
using CKeyContextHandle = std::unique_ptr<EVP_PKEY_CTX, COpenSslFree<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using CCertHandle = std::unique_ptr<X509, COpenSslFree<X509, X509_free>>;
using CRequestHandle = std::unique_ptr<X509_REQ, COpenSslFree<X509_REQ, X509_REQ_free>>;
using CPkcs7Handle = std::unique_ptr<PKCS7, COpenSslFree<PKCS7, PKCS7_free>>;
using CBioHandle = std::unique_ptr<BIO, COpenSslFree<BIO, BIO_free_all>>;

// PEM and DER in and out of std::string; empty or null on failure.
namespace OpenSslText {
// The DER of an object through its i2d function.
template <typename T> std::string Der(const T* object, int (*encode)(const T*, unsigned char**)) {
    unsigned char* der = nullptr;
    const int size = object ? encode(object, &der) : 0;
    if (size <= 0) return {};
    std::string bytes(reinterpret_cast<char*>(der), size_t(size));
    OPENSSL_free(der);
    return bytes;
}

std::string PrivateKeyPem(EVP_PKEY* key);
std::string PublicKeyPem(EVP_PKEY* key);
std::string CertPem(X509* cert);
std::string CertDer(X509* cert);
CKeyHandle ReadPrivateKey(std::string_view pem);
CCertHandle ReadCert(std::string_view pem);
CCertHandle ReadCertDer(std::string_view der);
} // namespace OpenSslText
