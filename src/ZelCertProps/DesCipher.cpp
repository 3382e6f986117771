#include "ZelCertProps/DesCipher.h"

#include "ZelCertProps/LegacyProvider.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>
#include <vector>

namespace {

constexpr int kBlock = 8;

struct CipherFree {
    void operator()(EVP_CIPHER* cipher) const { EVP_CIPHER_free(cipher); }
};
struct CtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

const char* CipherName(int algorithm) {
    switch (algorithm) {
    case CDesCipher::kTdea3:
        return "DES-EDE3-CBC";
    case CDesCipher::kTdea2:
        return "DES-EDE-CBC";
    default:
        return "DES-CBC";
    }
}

int KeyLength(int algorithm) {
    switch (algorithm) {
    case CDesCipher::kTdea3:
        return 24;
    case CDesCipher::kTdea2:
        return 16;
    default:
        return 8;
    }
}

} // namespace

int CDesCipher::SetAlgorithm(int algorithm) {
    const bool known = algorithm == kDes || algorithm == kTdea3 || algorithm == kTdea2;
    m_algorithm = known ? algorithm : kDes;
    return known ? 0 : 1;
}

void CDesCipher::SetKey(const void* bytes, int32_t count) {
    m_key.Reset();
    if (bytes && count >= 1)
        m_key.Assign(bytes, count);
}

bool CDesCipher::Run(const unsigned char* in, size_t length, bool encrypt) {
    // The design read the key without checking its length; a short key is refused instead.
    if (m_key.Length() < KeyLength(m_algorithm))
        return false;
    if (m_algorithm == kDes)
        LoadLegacyProvider();
    std::unique_ptr<EVP_CIPHER, CipherFree> cipher(EVP_CIPHER_fetch(nullptr, CipherName(m_algorithm), nullptr));
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    const unsigned char iv[kBlock] = {};
    if (!cipher || !ctx || EVP_CipherInit_ex(ctx.get(), cipher.get(), nullptr, m_key.Data(), iv, encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1)
        return false;
    std::vector<unsigned char> out(length + kBlock);
    int written = 0, last = 0;
    bool ok = EVP_CipherUpdate(ctx.get(), out.data(), &written, in, static_cast<int>(length)) == 1 &&
              EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) == 1;
    if (ok)
        m_output.Assign(out.data(), written + last);
    OPENSSL_cleanse(out.data(), out.size());
    return ok;
}

bool CDesCipher::Encrypt(const void* bytes, int32_t count) {
    m_output.Reset();
    if (!bytes || count < 1)
        return false;
    // PKCS#5: 1 to 8 bytes of the pad length, a whole block when the input fills its last one.
    const size_t pad = kBlock - count % kBlock;
    std::vector<unsigned char> padded(static_cast<const unsigned char*>(bytes),
                                      static_cast<const unsigned char*>(bytes) + count);
    padded.insert(padded.end(), pad, static_cast<unsigned char>(pad));
    bool ok = Run(padded.data(), padded.size(), true);
    OPENSSL_cleanse(padded.data(), padded.size());
    return ok;
}

bool CDesCipher::Decrypt(const void* bytes, int32_t count) {
    m_output.Reset();
    if (!bytes || count < 1)
        return false;
    // A short last block is completed with zero bytes before it is deciphered.
    std::vector<unsigned char> blocks(static_cast<const unsigned char*>(bytes),
                                      static_cast<const unsigned char*>(bytes) + count);
    blocks.resize((blocks.size() + kBlock - 1) / kBlock * kBlock, 0);
    if (!Run(blocks.data(), blocks.size(), false))
        return false;
    // The last byte v of the last block: 8 drops the block, 1 to 7 drop v bytes, anything else
    // keeps it whole.
    const int v = m_output.Data()[m_output.Length() - 1];
    if (v >= 1 && v <= kBlock) {
        CByteBuffer kept;
        if (m_output.Length() > v)
            kept.Assign(m_output.Data(), m_output.Length() - v);
        m_output = std::move(kept);
    }
    return true;
}
