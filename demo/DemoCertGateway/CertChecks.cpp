#include "CertChecks.h"

#include <QByteArray>

#include <openssl/x509.h>

namespace CertChecks {
namespace {

bool Base64Bytes(const std::string& text, std::string& bytes) {
    QByteArray compact = QByteArray::fromStdString(text);
    compact.replace("\r", "").replace("\n", "").replace(" ", "");
    const auto result = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!result || result.decoded.isEmpty()) return false;
    bytes = result.decoded.toStdString();
    return true;
}

// The first CN of the name as UTF-8, whatever string type carries it (a BMP string too).
std::string CommonName(const X509_NAME* name) {
    const int index = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
    if (index < 0) return {};
    unsigned char* utf8 = nullptr;
    const int size = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index)));
    if (size < 0) return {};
    std::string text(reinterpret_cast<char*>(utf8), size_t(size));
    OPENSSL_free(utf8);
    return text;
}

} // namespace

CKeyHandle RequestKey(const std::string& csr, const std::string& cn, std::string& why) {
    std::string der;
    if (!Base64Bytes(csr, der)) {
        why = "憑證請求不是 Base64 格式";
        return nullptr;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
    CRequestHandle request(d2i_X509_REQ(nullptr, &bytes, long(der.size())));
    if (!request) {
        why = "憑證請求格式錯誤";
        return nullptr;
    }
    CKeyHandle key(X509_REQ_get_pubkey(request.get()));
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA || EVP_PKEY_get_bits(key.get()) < 2048) {
        why = "憑證請求的金鑰須為 2048 位元以上的 RSA 金鑰";
        return nullptr;
    }
    if (X509_REQ_verify(request.get(), key.get()) != 1) {
        why = "憑證請求的簽章不正確";
        return nullptr;
    }
    if (CommonName(X509_REQ_get_subject_name(request.get())) != cn) {
        why = "憑證請求的 CN 與憑證用戶不符";
        return nullptr;
    }
    return key;
}

bool SignedBy(const std::string& sign, const std::string& content, const std::string& certDer) {
    std::string der;
    CCertHandle cert = OpenSslText::ReadCertDer(certDer);
    if (!cert || !Base64Bytes(sign, der)) return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
    CPkcs7Handle message(d2i_PKCS7(nullptr, &bytes, long(der.size())));
    if (!message || !PKCS7_type_is_signed(message.get()) || PKCS7_get_detached(message.get())) return false;
    STACK_OF(X509)* signers = sk_X509_new_null();
    CBioHandle out(BIO_new(BIO_s_mem()));
    // The signer must be the given certificate: the ones the message carries are not looked at,
    // and the chain is not the question here (the gateway issued the certificate itself).
    const bool verified = signers && out && sk_X509_push(signers, cert.get()) > 0 &&
                          PKCS7_verify(message.get(), signers, nullptr, nullptr, out.get(),
                                       PKCS7_NOVERIFY | PKCS7_NOINTERN) == 1;
    sk_X509_free(signers);
    if (!verified) return false;
    char* data = nullptr;
    const long size = BIO_get_mem_data(out.get(), &data);
    return size >= 0 && std::string(data, size_t(size)) == content;
}

CKeyHandle CertKey(const std::string& certDer) {
    CCertHandle cert = OpenSslText::ReadCertDer(certDer);
    return CKeyHandle(cert ? X509_get_pubkey(cert.get()) : nullptr);
}

} // namespace CertChecks
