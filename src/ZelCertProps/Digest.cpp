#include "ZelCertProps/Digest.h"

#include <openssl/evp.h>

void CEvpDigest::CtxFree::operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }

CEvpDigest::CEvpDigest(const EVP_MD* md) : m_md(md), m_ctx(EVP_MD_CTX_new()) { Init(); }

CEvpDigest::~CEvpDigest() = default;

void CEvpDigest::Init() { EVP_DigestInit_ex(m_ctx.get(), m_md, nullptr); }

void CEvpDigest::Update(const void* bytes, size_t count) {
    if (bytes && count)
        EVP_DigestUpdate(m_ctx.get(), bytes, count);
}

void CEvpDigest::Final(CByteBuffer& out) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_ctx.get(), digest, &length);
    out.Append(digest, static_cast<int32_t>(length));
}

bool CEvpDigest::Digest(const void* bytes, size_t count, CByteBuffer& out) {
    out.Reset();
    Init();
    Update(bytes, count);
    Final(out);
    return true;
}

CMD5::CMD5() : CEvpDigest(EVP_md5()) {}
