#include "ConfirmCheck.h"
#include "CertSerial.h"

#include "ZelCommon/files/FileBytes.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <sys/stat.h>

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

// The signer as the broker's log names it: the common name stays the same across a renewal, the
// serial tells the certificates apart.
std::string SignerText(X509* cert) {
    return CommonName(cert) + " (serial " + CertSerialText(X509_get0_serialNumber(cert)) + ")";
}

// The list as the issuing CA's and current: its name, its signature, and a next update to come.
bool CurrentOf(X509_CRL* list, X509* issuing) {
    const ASN1_TIME* next = X509_CRL_get0_nextUpdate(list);
    return X509_NAME_cmp(X509_CRL_get_issuer(list), X509_get_subject_name(issuing)) == 0 &&
           X509_CRL_verify(list, X509_get0_pubkey(issuing)) == 1 && next && X509_cmp_time(next, nullptr) > 0;
}

// The certificate's chain to the demo CA with the revocation list in force; smime checks it as
// PKCS#7 verification would (the message's certificates as helpers, the signing purpose).
CConfirmCheck::Result CheckChain(X509_STORE* store, X509_CRL* list, X509* cert, STACK_OF(X509) * untrusted,
                                 bool smime) {
    // The stack only lends the list: freeing it leaves the list alone.
    const auto freeStack = [](STACK_OF(X509_CRL) * stack) { sk_X509_CRL_free(stack); };
    std::unique_ptr<STACK_OF(X509_CRL), decltype(freeStack)> lists(sk_X509_CRL_new_null(), freeStack);
    std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> chain(X509_STORE_CTX_new(),
                                                                          X509_STORE_CTX_free);
    if (!chain || !lists || sk_X509_CRL_push(lists.get(), list) <= 0 ||
        X509_STORE_CTX_init(chain.get(), store, cert, untrusted) != 1 ||
        (smime && X509_STORE_CTX_set_default(chain.get(), "smime_sign") != 1))
        return CConfirmCheck::Result::NotVerified;
    X509_STORE_CTX_set0_crls(chain.get(), lists.get());
    X509_STORE_CTX_set_flags(chain.get(), X509_V_FLAG_CRL_CHECK);
    if (X509_verify_cert(chain.get()) == 1) return CConfirmCheck::Result::Verified;
    switch (X509_STORE_CTX_get_error(chain.get())) {
    case X509_V_ERR_CERT_REVOKED:
        return CConfirmCheck::Result::Revoked;
    case X509_V_ERR_UNABLE_TO_GET_CRL:
    case X509_V_ERR_CRL_HAS_EXPIRED:
    case X509_V_ERR_CRL_NOT_YET_VALID:
        return CConfirmCheck::Result::NoCurrentList;
    default:
        return CConfirmCheck::Result::NotVerified;
    }
}

} // namespace

const char* CConfirmCheck::Why(Result result) {
    switch (result) {
    case Result::Verified:
        return "";
    case Result::Revoked:
        return "the signer's certificate is revoked";
    case Result::NoCurrentList:
        return "no current revocation list of the demo CA";
    case Result::NotVerified:
        break;
    }
    return "the signature does not verify";
}

bool CConfirmCheck::Load(const std::string& stateDir) {
    m_store.reset();
    std::string root, issuing;
    return CFileBytes::Read(stateDir + "/certgateway/root.pem", root) &&
           CFileBytes::Read(stateDir + "/certgateway/issuing.pem", issuing) &&
           LoadPem(root, issuing, CrlFile(stateDir));
}

bool CConfirmCheck::LoadPem(const std::string& rootPem, const std::string& issuingPem,
                            const std::string& crlFile) {
    m_store.reset();
    m_issuing.reset();
    std::shared_ptr<X509_STORE> store(X509_STORE_new(), X509_STORE_free);
    std::shared_ptr<X509> issuing;
    for (const std::string* pem : {&rootPem, &issuingPem}) {
        if (!store)
            return false;
        std::unique_ptr<BIO, decltype(&BIO_free)> in(BIO_new_mem_buf(pem->data(), static_cast<int>(pem->size())), BIO_free);
        std::shared_ptr<X509> cert(PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr), X509_free);
        if (!cert || X509_STORE_add_cert(store.get(), cert.get()) != 1)
            return false;
        issuing = std::move(cert);
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_store = std::move(store);
    m_issuing = std::move(issuing);
    m_crlFile = crlFile;
    m_list = {};
    return true;
}

std::shared_ptr<X509_CRL> CConfirmCheck::CurrentList() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    struct stat info {};
    if (!m_issuing || ::stat(m_crlFile.c_str(), &info) != 0) {
        m_list = {};
        return nullptr;
    }
    const long long modified =
        static_cast<long long>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    if (info.st_ino != m_list.inode || static_cast<unsigned long long>(info.st_size) != m_list.size ||
        modified != m_list.modified) {
        // The gateway replaces the file whole: a changed file is a new list.
        std::string der;
        std::shared_ptr<X509_CRL> list;
        if (CFileBytes::Read(m_crlFile, der)) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
            list.reset(d2i_X509_CRL(nullptr, &bytes, static_cast<long>(der.size())), X509_CRL_free);
        }
        m_list = {static_cast<unsigned long long>(info.st_ino), static_cast<unsigned long long>(info.st_size),
                  modified, std::move(list)};
    }
    // Checked on every use: a list that was current may have passed its next update since.
    return m_list.list && CurrentOf(m_list.list.get(), m_issuing.get()) ? m_list.list : nullptr;
}

bool CConfirmCheck::HasCurrentList() const {
    return CurrentList() != nullptr;
}

CConfirmCheck::Result CConfirmCheck::VerifyContent(const std::string& escapedSignature,
                                                   const std::string& personId, std::string& content,
                                                   std::string* signer) const {
    content.clear();
    if (!m_store || personId.empty()) return Result::NotVerified;
    const std::shared_ptr<X509_CRL> list = CurrentList();
    if (!list) return Result::NoCurrentList;
    const std::string der = Decode64(Unescape(escapedSignature));
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
    std::unique_ptr<PKCS7, decltype(&PKCS7_free)> p7(d2i_PKCS7(nullptr, &bytes, static_cast<long>(der.size())),
                                                     PKCS7_free);
    if (!p7 || !PKCS7_type_is_signed(p7.get())) return Result::NotVerified;
    // The signer's chain is checked below, with the revocation list.
    std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), BIO_free);
    if (PKCS7_verify(p7.get(), nullptr, m_store.get(), nullptr, out.get(), PKCS7_BINARY | PKCS7_NOVERIFY) !=
        1)
        return Result::NotVerified;
    STACK_OF(X509)* signers = PKCS7_get0_signers(p7.get(), nullptr, 0);
    X509* signerCert = sk_X509_num(signers) == 1 ? sk_X509_value(signers, 0) : nullptr;
    const std::string name = signerCert ? CommonName(signerCert) : std::string();
    const bool own = signerCert && name.rfind(personId + "-", 0) == 0;
    const Result result =
        own ? CheckChain(m_store.get(), list.get(), signerCert, p7->d.sign->cert, true) : Result::NotVerified;
    if (signer && result == Result::Verified) *signer = SignerText(signerCert);
    sk_X509_free(signers);
    char* data = nullptr;
    const long length = BIO_get_mem_data(out.get(), &data);
    content = FromUtf16Le(std::string(data ? data : "", length > 0 ? static_cast<size_t>(length) : 0));
    return result;
}

CConfirmCheck::Result CConfirmCheck::VerifyPkcs1(const std::string& text, const std::string& signature,
                                                 const std::string& certificate, const std::string& personId,
                                                 std::string* signer) const {
    if (!m_store || personId.empty()) return Result::NotVerified;
    const std::shared_ptr<X509_CRL> list = CurrentList();
    if (!list) return Result::NoCurrentList;
    const std::string der = Decode64(certificate), raw = Decode64(signature);
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
    std::unique_ptr<X509, decltype(&X509_free)> cert(d2i_X509(nullptr, &bytes, static_cast<long>(der.size())), X509_free);
    if (!cert || raw.empty() || CommonName(cert.get()).rfind(personId + "-", 0) != 0)
        return Result::NotVerified;
    const Result chain = CheckChain(m_store.get(), list.get(), cert.get(), nullptr, false);
    if (chain != Result::Verified) return chain;
    const std::string signedBytes = ToUtf16Le(text);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    const bool verified =
        ctx &&
        EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, X509_get0_pubkey(cert.get())) == 1 &&
        EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size(),
                         reinterpret_cast<const unsigned char*>(signedBytes.data()), signedBytes.size()) == 1;
    if (signer && verified) *signer = SignerText(cert.get());
    return verified ? Result::Verified : Result::NotVerified;
}
