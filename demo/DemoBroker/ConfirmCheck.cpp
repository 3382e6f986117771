#include "ConfirmCheck.h"

#include "ZelCommon/FileBytes.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <cctype>

namespace {

// The client's escape undone: "%XX" is a byte, "+" a blank, anything else itself.
std::string Unescape(const std::string& text) {
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            bytes += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            bytes += text[i] == '+' ? ' ' : text[i];
        }
    }
    return bytes;
}

std::string Decode64(const std::string& text) {
    std::string bytes(text.size(), '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                       reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (length < 0 || text.size() % 4 != 0)
        return {};
    // EVP_DecodeBlock counts the "=" fill as zero bytes.
    size_t fill = 0;
    for (size_t i = text.size(); i > 0 && text[i - 1] == '=' && fill < 2; --i)
        ++fill;
    bytes.resize(static_cast<size_t>(length) - fill);
    return bytes;
}

// The signed texts are ASCII: each character is two bytes, the high one 0.
std::string ToUtf16Le(const std::string& text) {
    std::string bytes;
    for (char c : text) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// The ASCII text of UTF-16LE bytes; empty when they hold anything else.
std::string FromUtf16Le(const std::string& bytes) {
    std::string text;
    if (bytes.size() % 2 != 0)
        return {};
    for (size_t i = 0; i < bytes.size(); i += 2) {
        if (bytes[i + 1] != '\0' || static_cast<unsigned char>(bytes[i]) >= 0x80)
            return {};
        text += bytes[i];
    }
    return text;
}

std::string CommonName(X509* cert) {
    char name[256] = {};
    const int length = X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, name, sizeof name);
    return length > 0 ? std::string(name, static_cast<size_t>(length)) : std::string();
}

} // namespace

bool CConfirmCheck::Load(const std::string& stateDir) {
    m_store.reset();
    std::string root, issuing;
    return CFileBytes::Read(stateDir + "/certgateway/root.pem", root) &&
           CFileBytes::Read(stateDir + "/certgateway/issuing.pem", issuing) && LoadPem(root, issuing);
}

bool CConfirmCheck::LoadPem(const std::string& rootPem, const std::string& issuingPem) {
    m_store.reset();
    std::shared_ptr<X509_STORE> store(X509_STORE_new(), X509_STORE_free);
    for (const std::string* pem : {&rootPem, &issuingPem}) {
        if (!store)
            return false;
        std::unique_ptr<BIO, decltype(&BIO_free)> in(BIO_new_mem_buf(pem->data(), static_cast<int>(pem->size())), BIO_free);
        std::unique_ptr<X509, decltype(&X509_free)> cert(PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr), X509_free);
        if (!cert || X509_STORE_add_cert(store.get(), cert.get()) != 1)
            return false;
    }
    m_store = std::move(store);
    return true;
}

bool CConfirmCheck::Verify(const std::string& escapedSignature, const std::string& personId) const {
    std::string content;
    return VerifyContent(escapedSignature, personId, content);
}

bool CConfirmCheck::VerifyContent(const std::string& escapedSignature, const std::string& personId,
                                  std::string& content, std::string* signer) const {
    content.clear();
    if (!m_store || personId.empty())
        return false;
    const std::string der = Decode64(Unescape(escapedSignature));
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
    std::unique_ptr<PKCS7, decltype(&PKCS7_free)> p7(d2i_PKCS7(nullptr, &bytes, static_cast<long>(der.size())),
                                                     PKCS7_free);
    if (!p7 || !PKCS7_type_is_signed(p7.get()))
        return false;
    std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), BIO_free);
    if (PKCS7_verify(p7.get(), nullptr, m_store.get(), nullptr, out.get(), PKCS7_BINARY) != 1)
        return false;
    STACK_OF(X509)* signers = PKCS7_get0_signers(p7.get(), nullptr, 0);
    const std::string name =
        sk_X509_num(signers) == 1 ? CommonName(sk_X509_value(signers, 0)) : std::string();
    sk_X509_free(signers);
    const bool own = name.rfind(personId + "-", 0) == 0;
    if (signer && own) *signer = name;
    char* data = nullptr;
    const long length = BIO_get_mem_data(out.get(), &data);
    content = FromUtf16Le(std::string(data ? data : "", length > 0 ? static_cast<size_t>(length) : 0));
    return own;
}

bool CConfirmCheck::VerifyPkcs1(const std::string& text, const std::string& signature,
                                const std::string& certificate, const std::string& personId,
                                std::string* signer) const {
    if (!m_store || personId.empty())
        return false;
    const std::string der = Decode64(certificate), raw = Decode64(signature);
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
    std::unique_ptr<X509, decltype(&X509_free)> cert(d2i_X509(nullptr, &bytes, static_cast<long>(der.size())), X509_free);
    if (!cert || raw.empty() || CommonName(cert.get()).rfind(personId + "-", 0) != 0)
        return false;
    std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> chain(X509_STORE_CTX_new(), X509_STORE_CTX_free);
    if (!chain || X509_STORE_CTX_init(chain.get(), m_store.get(), cert.get(), nullptr) != 1 ||
        X509_verify_cert(chain.get()) != 1)
        return false;
    const std::string signedBytes = ToUtf16Le(text);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    const bool verified =
        ctx &&
        EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, X509_get0_pubkey(cert.get())) == 1 &&
        EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size(),
                         reinterpret_cast<const unsigned char*>(signedBytes.data()), signedBytes.size()) == 1;
    if (signer && verified) *signer = CommonName(cert.get());
    return verified;
}
