#include "certstore/CertMessage.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <memory>

namespace certmsg {
namespace {

struct P7Free {
    void operator()(PKCS7* p7) const { PKCS7_free(p7); }
};
using P7 = std::unique_ptr<PKCS7, P7Free>;

} // namespace

std::string CertificateDer(const X509* cert) {
    unsigned char* der = nullptr;
    const int length = cert ? i2d_X509(cert, &der) : -1;
    std::string bytes(length > 0 ? reinterpret_cast<const char*>(der) : "", static_cast<size_t>(length > 0 ? length : 0));
    OPENSSL_free(der);
    return bytes;
}

std::string SignData(const std::string& certDer, EVP_PKEY* key, const std::string& data) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(certDer.data());
    std::unique_ptr<X509, decltype(&X509_free)> cert(d2i_X509(nullptr, &bytes, static_cast<long>(certDer.size())),
                                                     X509_free);
    if (!cert || !key)
        return {};
    const int options = PKCS7_BINARY | PKCS7_NOATTR | PKCS7_NOSMIMECAP | PKCS7_PARTIAL;
    P7 p7(PKCS7_sign(nullptr, nullptr, nullptr, nullptr, options));
    std::unique_ptr<BIO, decltype(&BIO_free)> in(BIO_new_mem_buf(data.data(), static_cast<int>(data.size())),
                                                 BIO_free);
    if (!p7 || !in || !PKCS7_sign_add_signer(p7.get(), cert.get(), key, EVP_sha1(), options) ||
        PKCS7_final(p7.get(), in.get(), options) != 1)
        return {};
    unsigned char* der = nullptr;
    const int length = i2d_PKCS7(p7.get(), &der);
    std::string message(length > 0 ? reinterpret_cast<const char*>(der) : "", static_cast<size_t>(length > 0 ? length : 0));
    OPENSSL_free(der);
    return message;
}

DecodeResult DecodeCertificates(const std::string& der, std::vector<std::string>& certs) {
    certs.clear();
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
    P7 p7(der.empty() ? nullptr : d2i_PKCS7(nullptr, &bytes, static_cast<long>(der.size())));
    if (!p7)
        return DecodeResult::NotPkcs7;
    if (!PKCS7_type_is_signed(p7.get()) || !p7->d.sign)
        return DecodeResult::NotSignedData;
    const STACK_OF(X509)* held = p7->d.sign->cert;
    for (int i = 0; i < sk_X509_num(held); ++i) {
        std::string one = CertificateDer(sk_X509_value(held, i));
        if (!one.empty())
            certs.push_back(std::move(one));
    }
    return DecodeResult::Ok;
}

} // namespace certmsg
