#include "IZelCrypto.h"
#include "TempDir.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/system/ModuleLoader.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
const std::string kBin = std::string(ZEL_BINARY_DIR) + "/Bin";

std::string Hex(const Bytes& bytes, const char* separator = "") {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            text += separator;
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

Bytes Sha256(const Bytes& data) {
    Bytes digest(32);
    unsigned int size = 0;
    EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_sha256(), nullptr);
    return digest;
}

// Results of the module as the callers use them: copied out, the buffer given back.
class CryptoTest : public ::testing::Test {
protected:
    struct Pair {
        Bytes publicKey, privateKey;
    };

    static void SetUpTestSuite() {
        CModuleObject<IZelCrypto> crypto;
        ASSERT_TRUE(crypto.Create("ZelCrypto", kBin));
        for (Pair* pair : {&s_server, &s_other}) {
            uint8_t *pub = nullptr, *priv = nullptr;
            int pubLength = 0, privLength = 0;
            ASSERT_NE(crypto->GenerateKeyPair(&pub, &pubLength, &priv, &privLength), 0);
            pair->publicKey.assign(pub, pub + pubLength);
            pair->privateKey.assign(priv, priv + privLength);
            crypto->FreeBuffer(pub);
            crypto->FreeBuffer(priv);
        }
    }

    void SetUp() override {
        CEnvMgr::Reset((m_root.path() / "Bin" / "Pelion").string());
        ASSERT_TRUE(m_crypto.Create("ZelCrypto", kBin)) << m_crypto.Loader().GetError();
        m_key = SessionKey();
    }
    void TearDown() override { CEnvMgr::Reset(); }

    void Trust(const std::string& fingerprint) {
        m_root.Write("Config/ZelCrypto.ini", "[ServerKey]\nFingerprint=" + fingerprint + "\n");
    }

    Bytes SessionKey() {
        uint8_t *key = nullptr, *companion = nullptr;
        int keyLength = -1, companionLength = -1;
        const std::string seed = "A123456789secret";
        EXPECT_NE(m_crypto->DeriveSessionKey(reinterpret_cast<const uint8_t*>(seed.data()), int(seed.size()), &key,
                                             &keyLength, &companion, &companionLength),
                  0);
        EXPECT_NE(key, nullptr);
        EXPECT_NE(companion, nullptr);
        EXPECT_EQ(companionLength, 0);
        Bytes result(key, key + keyLength);
        m_crypto->FreeBuffer(key);
        m_crypto->FreeBuffer(companion);
        return result;
    }

    // The operation's result and its output, copied.
    std::pair<int, Bytes> Run(int (IZelCrypto::*operation)(const uint8_t*, int, uint8_t**, int*, const uint8_t*),
                              const Bytes& data, const Bytes& key) {
        uint8_t* out = reinterpret_cast<uint8_t*>(1);
        int outLength = -1;
        int result = (m_crypto.Get()->*operation)(data.data(), int(data.size()), &out, &outLength, key.data());
        Bytes copy;
        if (result == -1) {
            // A failure hands out nothing, not even the sentinel the pointer held.
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(outLength, 0);
            return {result, copy};
        }
        copy.assign(out, out + outLength);
        m_crypto->FreeBuffer(out);
        return {result, copy};
    }
    std::pair<int, Bytes> Encrypt(const Bytes& data, const Bytes& key) { return Run(&IZelCrypto::Encrypt, data, key); }
    std::pair<int, Bytes> Decrypt(const Bytes& data, const Bytes& key) { return Run(&IZelCrypto::Decrypt, data, key); }

    std::pair<int, Bytes> EncryptKey(const Bytes& key, const Bytes& publicKey) {
        uint8_t* out = nullptr;
        int outLength = 0;
        int result = m_crypto->EncryptKey(key.data(), int(key.size()), publicKey.data(), int(publicKey.size()), &out,
                                          &outLength);
        Bytes copy = out ? Bytes(out, out + outLength) : Bytes();
        m_crypto->FreeBuffer(out);
        return {result, copy};
    }
    std::pair<int, Bytes> DecryptKey(const Bytes& block, const Bytes& privateKey) {
        uint8_t* out = nullptr;
        int outLength = 0;
        int result = m_crypto->DecryptKey(block.data(), int(block.size()), privateKey.data(), int(privateKey.size()),
                                          &out, &outLength);
        Bytes copy = out ? Bytes(out, out + outLength) : Bytes();
        m_crypto->FreeBuffer(out);
        return {result, copy};
    }

    static Pair s_server, s_other;
    TempDir m_root;
    CModuleObject<IZelCrypto> m_crypto;
    Bytes m_key;
};

CryptoTest::Pair CryptoTest::s_server, CryptoTest::s_other;

TEST_F(CryptoTest, SessionKeysAreFreshRandomBytes) {
    EXPECT_EQ(m_key.size(), size_t(IZelCrypto::kSessionKeySize));
    // The same user id and password give another key every time.
    EXPECT_NE(SessionKey(), m_key);
    EXPECT_NE(SessionKey(), SessionKey());

    uint8_t* key = nullptr;
    int keyLength = 0;
    EXPECT_EQ(m_crypto->DeriveSessionKey(nullptr, 0, &key, &keyLength, nullptr, nullptr), 0);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(m_crypto->GetErrorCode(), ZELCRYPTO_BAD_ARGUMENT);
}

TEST_F(CryptoTest, BodiesRoundTrip) {
    for (size_t size : {0, 1, 15, 16, 17, 1024, 65536}) {
        SCOPED_TRACE(size);
        Bytes body(size);
        for (size_t i = 0; i < size; ++i)
            body[i] = uint8_t(i * 7 + 3);
        auto [sealed, cipher] = Encrypt(body, m_key);
        ASSERT_EQ(sealed, 1);
        ASSERT_EQ(cipher.size(), size + IZelCrypto::kBodyOverhead);
        auto [opened, plain] = Decrypt(cipher, m_key);
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(plain, body);
    }
}

TEST_F(CryptoTest, NoncesNeverRepeatUnderAKey) {
    auto nonce = [](const Bytes& sealed) { return Bytes(sealed.begin(), sealed.begin() + IZelCrypto::kNonceSize); };
    Bytes body(64, 'a');
    std::set<Bytes> seen;
    for (int i = 0; i < 1000; ++i)
        seen.insert(nonce(Encrypt(body, m_key).second));
    EXPECT_EQ(seen.size(), 1000u);

    // The other side of the session seals with the same key from its own object: it starts
    // somewhere else.
    CModuleObject<IZelCrypto> server;
    ASSERT_TRUE(server.Create("ZelCrypto", kBin));
    uint8_t* sealed = nullptr;
    int sealedLength = 0;
    ASSERT_EQ(server->Encrypt(body.data(), int(body.size()), &sealed, &sealedLength, m_key.data()), 1);
    Bytes reply(sealed, sealed + sealedLength);
    server->FreeBuffer(sealed);
    EXPECT_EQ(seen.count(nonce(reply)), 0u);
    EXPECT_EQ(Decrypt(reply, m_key).second, body);
}

TEST_F(CryptoTest, AlteredBodiesFail) {
    Bytes body(1024, 'z');
    Bytes cipher = Encrypt(body, m_key).second;
    ASSERT_EQ(cipher.size(), 1024u + 28);
    // Nonce, first and last cipher byte, middle, tag.
    for (size_t at : {size_t(0), size_t(11), size_t(12), size_t(500), size_t(12 + 1023), size_t(12 + 1024),
                      cipher.size() - 1}) {
        SCOPED_TRACE(at);
        Bytes altered = cipher;
        altered[at] ^= 0x01;
        EXPECT_EQ(Decrypt(altered, m_key).first, -1);
        EXPECT_EQ(m_crypto->GetErrorCode(), ZELCRYPTO_AUTHENTICATION);
    }
    Bytes cut(cipher.begin(), cipher.end() - 1);
    EXPECT_EQ(Decrypt(cut, m_key).first, -1);
    EXPECT_EQ(Decrypt(Bytes(27, 0), m_key).first, -1);
    EXPECT_EQ(Decrypt(Bytes(), m_key).first, -1);
    EXPECT_EQ(Decrypt(cipher, SessionKey()).first, -1);
    EXPECT_EQ(m_crypto->GetErrorCode(), ZELCRYPTO_AUTHENTICATION);
    // The original still opens.
    EXPECT_EQ(Decrypt(cipher, m_key).second, body);
}

// Bodies bound to a frame's header, sealed by the other side's own object: they open only with
// the same header, each once, in the order sealed and none left out; a new key starts the order
// anew.
TEST_F(CryptoTest, BoundBodiesOpenWithTheirDataOnceAndInOrder) {
    CModuleObject<IZelCrypto> peer;
    ASSERT_TRUE(peer.Create("ZelCrypto", kBin));
    auto seal = [&](const Bytes& body, const Bytes& data, const Bytes& key) {
        uint8_t* out = nullptr;
        int length = 0;
        EXPECT_EQ(peer->SealWithData(body.data(), int(body.size()), data.data(), int(data.size()), &out, &length,
                                     key.data()),
                  1);
        Bytes sealed(out, out + length);
        peer->FreeBuffer(out);
        return sealed;
    };
    auto open = [&](const Bytes& sealed, const Bytes& data, const Bytes& key) {
        uint8_t* out = reinterpret_cast<uint8_t*>(1);
        int length = -1;
        const int result = m_crypto->OpenWithData(sealed.data(), int(sealed.size()), data.data(), int(data.size()),
                                                  &out, &length, key.data());
        Bytes plain = out ? Bytes(out, out + length) : Bytes();
        if (result == -1) EXPECT_EQ(out, nullptr);
        m_crypto->FreeBuffer(out);
        return std::pair{result == 1 ? ZELCRYPTO_OK : m_crypto->GetErrorCode(), plain};
    };
    const Bytes header(26, 'h'), otherHeader = [&] {
        Bytes other = header;
        other[7] ^= 1;
        return other;
    }();
    const Bytes first = seal(Bytes(100, '1'), header, m_key), second = seal(Bytes(100, '2'), header, m_key),
                third = seal(Bytes(100, '3'), header, m_key), fourth = seal(Bytes(100, '4'), header, m_key),
                fifth = seal(Bytes(100, '5'), header, m_key);
    // The count starts in the lower half of the nonces: it never wraps.
    EXPECT_LT(first[0], 0x80);

    EXPECT_EQ(open(second, otherHeader, m_key).first, ZELCRYPTO_AUTHENTICATION);
    EXPECT_EQ(open(second, Bytes(), m_key).first, ZELCRYPTO_AUTHENTICATION);
    EXPECT_EQ(Decrypt(second, m_key).first, -1);
    EXPECT_EQ(open(second, header, m_key), std::pair(int(ZELCRYPTO_OK), Bytes(100, '2')));
    // Again, or the older one: refused.
    EXPECT_EQ(open(second, header, m_key).first, ZELCRYPTO_REPLAYED);
    EXPECT_EQ(open(first, header, m_key).first, ZELCRYPTO_REPLAYED);
    // A forged body with a greater nonce fails its tag and moves nothing.
    Bytes forged = third;
    forged.back() ^= 1;
    EXPECT_EQ(open(forged, header, m_key).first, ZELCRYPTO_AUTHENTICATION);
    EXPECT_EQ(open(third, header, m_key), std::pair(int(ZELCRYPTO_OK), Bytes(100, '3')));
    // One left out on the way: the body after it is refused, and so is every later one until the
    // missing one came.
    EXPECT_EQ(open(fifth, header, m_key).first, ZELCRYPTO_REPLAYED);
    EXPECT_EQ(open(fourth, header, m_key), std::pair(int(ZELCRYPTO_OK), Bytes(100, '4')));
    EXPECT_EQ(open(fifth, header, m_key), std::pair(int(ZELCRYPTO_OK), Bytes(100, '5')));

    // A new session's key: its first body is taken wherever its count started.
    const Bytes next = SessionKey();
    EXPECT_EQ(open(seal(Bytes(5, 'n'), header, next), header, next).second, Bytes(5, 'n'));
}

TEST_F(CryptoTest, KeyExchangeWithTheTrustedServer) {
    Trust(Hex(Sha256(s_server.publicKey)));
    auto [wrapped, block] = EncryptKey(m_key, s_server.publicKey);
    ASSERT_NE(wrapped, 0) << m_crypto->GetErrorCode();
    // 3072-bit RSA: fits the three-digit length field of the key packet.
    EXPECT_EQ(block.size(), 384u);
    EXPECT_NE(EncryptKey(m_key, s_server.publicKey).second, block);

    // The server opens the block and both sides share the key.
    auto [unwrapped, serverKey] = DecryptKey(block, s_server.privateKey);
    ASSERT_NE(unwrapped, 0);
    EXPECT_EQ(serverKey, m_key);
    Bytes login(50, ' ');
    EXPECT_EQ(Decrypt(Encrypt(login, m_key).second, serverKey).second, login);

    // Another private key, or an altered block, opens nothing.
    EXPECT_EQ(DecryptKey(block, s_other.privateKey).first, 0);
    EXPECT_EQ(m_crypto->GetErrorCode(), ZELCRYPTO_BAD_KEY_BLOCK);
    Bytes altered = block;
    altered[100] ^= 0x80;
    EXPECT_EQ(DecryptKey(altered, s_server.privateKey).first, 0);
    EXPECT_EQ(DecryptKey(block, Bytes(100, 1)).first, 0);
    EXPECT_EQ(m_crypto->GetErrorCode(), ZELCRYPTO_BAD_PRIVATE_KEY);

    // The fingerprint may also be written as colon-separated pairs, in either case.
    std::string colons = Hex(Sha256(s_server.publicKey), ":");
    for (char& c : colons)
        c = char(toupper(c));
    Trust(colons);
    EXPECT_NE(EncryptKey(m_key, s_server.publicKey).first, 0);
}

TEST_F(CryptoTest, KeyExchangeWithAnyOtherKeyFails) {
    Trust(Hex(Sha256(s_server.publicKey)));
    auto [result, block] = EncryptKey(m_key, s_other.publicKey);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(block.empty());
    EXPECT_EQ(m_crypto->GetErrorCode(), ZELCRYPTO_UNTRUSTED_KEY);
    EXPECT_EQ(EncryptKey(m_key, Bytes()).first, 0);

    // Without a valid fingerprint in the installation no key is trusted.
    std::string good = Hex(Sha256(s_server.publicKey));
    for (const std::string& setting : {std::string(), good.substr(2), good + "00", "zz" + good.substr(2),
                                       good.substr(0, 2) + "::" + good.substr(2)}) {
        SCOPED_TRACE(setting);
        Trust(setting);
        EXPECT_EQ(EncryptKey(m_key, s_server.publicKey).first, 0);
        EXPECT_EQ(m_crypto->GetErrorCode(), ZELCRYPTO_UNTRUSTED_KEY);
    }
    std::filesystem::remove(m_root.path() / "Config" / "ZelCrypto.ini");
    EXPECT_EQ(EncryptKey(m_key, s_server.publicKey).first, 0);
    EXPECT_EQ(m_crypto->GetErrorCode(), ZELCRYPTO_UNTRUSTED_KEY);
}

TEST_F(CryptoTest, TrustedBytesMustStillBeAStrongRsaKey) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> weak(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(1024)),
                                                             EVP_PKEY_free);
    ASSERT_TRUE(weak);
    Bytes weakKey(size_t(i2d_PUBKEY(weak.get(), nullptr)));
    uint8_t* cursor = weakKey.data();
    i2d_PUBKEY(weak.get(), &cursor);
    Bytes trailing = s_server.publicKey;
    trailing.push_back(0);
    for (const Bytes& key : {weakKey, Bytes(300, 0x30), trailing}) {
        Trust(Hex(Sha256(key)));
        EXPECT_EQ(EncryptKey(m_key, key).first, 0);
        EXPECT_EQ(m_crypto->GetErrorCode(), ZELCRYPTO_BAD_PUBLIC_KEY);
    }
    // Only whole session keys travel.
    Trust(Hex(Sha256(s_server.publicKey)));
    EXPECT_EQ(EncryptKey(Bytes(16, 1), s_server.publicKey).first, 0);
    EXPECT_EQ(m_crypto->GetErrorCode(), ZELCRYPTO_BAD_ARGUMENT);
}

}  // namespace
