#pragma once
// Message digests in three steps (initialise, update any number of times, finish into a
// buffer), over OpenSSL's implementations. CMD5 lives here because the password cipher derives
// its key with it; the signing component adds the SHA family on the same base.

#include "ZelCertProps/ByteBuffer.h"

#include <memory>

struct evp_md_ctx_st;
struct evp_md_st;

class CEvpDigest {
public:
    virtual ~CEvpDigest();
    CEvpDigest(const CEvpDigest&) = delete;
    CEvpDigest& operator=(const CEvpDigest&) = delete;

    void Init();
    void Update(const void* bytes, size_t count);
    // Appends the digest to the buffer.
    void Final(CByteBuffer& out);
    // Empties the buffer and puts the digest of the bytes in it.
    bool Digest(const void* bytes, size_t count, CByteBuffer& out);

protected:
    explicit CEvpDigest(const evp_md_st* md);

private:
    struct CtxFree {
        void operator()(evp_md_ctx_st* ctx) const;
    };
    const evp_md_st* m_md;
    std::unique_ptr<evp_md_ctx_st, CtxFree> m_ctx;
};

class CMD5 : public CEvpDigest {
public:
    static constexpr int kLength = 16;
    CMD5();
};
