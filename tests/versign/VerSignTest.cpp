#include "versign/VerSign.h"
#include "TempDir.h"
#include "ZelCommon/EnvMgr.h"

#include <gtest/gtest.h>

namespace {

class VerSignTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CVerSign::GenerateKey(m_key));
        ASSERT_TRUE(CVerSign::GenerateKey(m_otherKey));
        m_pin = CVerSign::FingerprintOf(CVerSign::PublicKeyOf(m_key));
        CEnvMgr::Reset((m_root.path() / "Bin" / "VersionKeeper").string());
    }
    void TearDown() override { CEnvMgr::Reset(); }
    void Pin(const std::string& text) {
        m_root.Write("Config/ZelCrypto.ini", "[VersionKey]\nFingerprint=" + text + "\n");
    }

    TempDir m_root;
    std::string m_key, m_otherKey;
    CVerSign::Fingerprint m_pin{};
    const std::string m_table = "<ZELVERTBL><MAINVER>2026121412</MAINVER></ZELVERTBL>";
};

TEST_F(VerSignTest, TableVerifiesAndAnyChangeFails) {
    const std::string signature = CVerSign::Sign(m_key, m_table);
    ASSERT_EQ(signature.size(), CVerSign::kFileSize);
    EXPECT_EQ(signature.substr(0, 4), "ZSG1");
    EXPECT_TRUE(CVerSign::Verify(m_table, signature, m_pin));

    std::string table = m_table;
    table[10] ^= 1;
    EXPECT_FALSE(CVerSign::Verify(table, signature, m_pin));
    EXPECT_FALSE(CVerSign::Verify(m_table + " ", signature, m_pin));
    // A flipped byte anywhere in the signature file: magic, key or signature.
    for (size_t at : {size_t(0), size_t(4), size_t(35), size_t(36), size_t(99)}) {
        std::string flipped = signature;
        flipped[at] ^= 1;
        EXPECT_FALSE(CVerSign::Verify(m_table, flipped, m_pin)) << at;
    }
    EXPECT_FALSE(CVerSign::Verify(m_table, signature.substr(0, 99), m_pin));
    // A good signature by another key is not the broker's.
    EXPECT_FALSE(CVerSign::Verify(m_table, CVerSign::Sign(m_otherKey, m_table), m_pin));
}

TEST_F(VerSignTest, PinnedFingerprintFromTheInstallationFailsClosed) {
    const std::string signature = CVerSign::Sign(m_key, m_table);
    EXPECT_FALSE(CVerSign::VerifyPinned(m_table, signature)); // no setting file
    Pin("");
    EXPECT_FALSE(CVerSign::VerifyPinned(m_table, signature));
    Pin("zz");
    EXPECT_FALSE(CVerSign::VerifyPinned(m_table, signature));
    Pin(CVerSign::FingerprintText(CVerSign::FingerprintOf(CVerSign::PublicKeyOf(m_otherKey))));
    EXPECT_FALSE(CVerSign::VerifyPinned(m_table, signature));

    std::string text = CVerSign::FingerprintText(m_pin);
    Pin(text);
    EXPECT_TRUE(CVerSign::VerifyPinned(m_table, signature));
    std::string pairs; // "AB:CD:..." is the same pin
    for (size_t i = 0; i < text.size(); i += 2)
        pairs += (i ? ":" : "") + text.substr(i, 2);
    Pin(pairs);
    EXPECT_TRUE(CVerSign::VerifyPinned(m_table, signature));

    m_root.Write("ZelVerTbl.fgx", m_table);
    m_root.Write("ZelVerTbl.fgx.sig", signature);
    EXPECT_TRUE(CVerSign::VerifyFile(m_root.str() + "/ZelVerTbl.fgx"));
    EXPECT_FALSE(CVerSign::VerifyFile(m_root.str() + "/ZelVerTbl.fgx", m_root.str() + "/missing.sig"));
}

TEST_F(VerSignTest, OnlyEd25519KeysSign) {
    EXPECT_TRUE(CVerSign::Sign("not a key", m_table).empty());
    EXPECT_TRUE(CVerSign::PublicKeyOf("not a key").empty());
}

} // namespace
