#pragma once
// AES-256-GCM for packet bodies: a sealed body is its 12-byte nonce, the cipher text and the
// 16-byte tag, the tag also over the additional data given (none for Encrypt and Decrypt). Nonces
// never repeat under a key: each sealing context starts from a random 95-bit value whenever its
// key changes and counts up by one per body (as TLS does with its sequence), so the two sides of
// a session, each starting at random, do not meet either, and the count never wraps. The
// opening side in order takes, after the first body under a key (wherever its count starts),
// only the body whose nonce is the last one taken plus one: each body once, in the order sealed,
// none left out (the mark of the last nonce taken goes with the key). The cipher and one
// context per direction are made once per module object and keep their key schedule while the
// session key stays the same, so a body costs a nonce set-up and one pass.

#include <array>
#include <cstdint>

struct evp_cipher_st;
struct evp_cipher_ctx_st;

class CBodyCipher {
public:
    CBodyCipher();
    ~CBodyCipher();
    CBodyCipher(const CBodyCipher&) = delete;
    CBodyCipher& operator=(const CBodyCipher&) = delete;

    // False when the cipher library cannot give AES-256-GCM.
    bool IsReady() const;

    // Additional data bound to a body; none is empty.
    struct Additional {
        const uint8_t* data = nullptr;
        int length = 0;
    };
    // Each answers a ZelCryptoError. Seal writes length + kBodyOverhead bytes; Open writes
    // length - kBodyOverhead bytes, which are not to be used unless it answered ZELCRYPTO_OK.
    // Open in order refuses (ZELCRYPTO_REPLAYED), after the first body under a key, a nonce
    // other than the last one it took plus one.
    int Seal(const uint8_t* key, const uint8_t* data, int length, Additional additional, uint8_t* out);
    int Open(const uint8_t* key, const uint8_t* data, int length, Additional additional, bool inOrder,
             uint8_t* out);

private:
    // A context and the key it was last set up with.
    struct Direction {
        evp_cipher_ctx_st* context = nullptr;
        std::array<uint8_t, 32> key{};
        bool keyed = false;
        // Opening: the nonce of the last body taken in order under the key, if any.
        std::array<uint8_t, 12> taken{};
        bool anyTaken = false;
    };
    // Sets the key when it is not the one the context holds; answers a ZelCryptoError.
    int SetKey(Direction& direction, bool encrypt, const uint8_t* key);
    // Counts a big-endian nonce up by one.
    static void Increment(std::array<uint8_t, 12>& nonce);
    // The next nonce of the sealing context.
    void NextNonce(uint8_t* nonce);

    evp_cipher_st* m_pCipher = nullptr;
    Direction m_seal;
    Direction m_open;
    std::array<uint8_t, 12> m_nonce{};
};
