#include "TempDir.h"
#include "usersecret/UserSecret.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace {

class UserSecretTest : public ::testing::Test {
protected:
    void SetUp() override { UseConfig(m_config); }
    void TearDown() override { CUserSecret::Reset(); }
    static void UseConfig(const TempDir& dir) {
        ::setenv("XDG_CONFIG_HOME", dir.str().c_str(), 1);
        CUserSecret::Reset();
    }
    TempDir m_config;
};

TEST_F(UserSecretTest, RoundTripsAndKeepsTheKeyPrivate) {
    for (std::string plain : {std::string(), std::string("A123456789"), std::string("\xB1\x4B\xBD\x58 \xA4\xA4", 6),
                              std::string("\0with\0nuls\0", 11), std::string(5000, 'x')}) {
        std::string blob, back = "stale";
        ASSERT_TRUE(CUserSecret::Protect(plain, blob));
        if (plain.size() > 3) {
            EXPECT_EQ(blob.find(plain), std::string::npos);
        }
        ASSERT_TRUE(CUserSecret::Unprotect(blob, back));
        EXPECT_EQ(back, plain);
    }
    std::string first, second;
    ASSERT_TRUE(CUserSecret::Protect("same", first));
    ASSERT_TRUE(CUserSecret::Protect("same", second));
    EXPECT_NE(first, second);  // a fresh nonce each time

    struct stat st {};
    ASSERT_EQ(::stat(CUserSecret::KeyPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    EXPECT_EQ(CUserSecret::KeyPath().rfind(m_config.str(), 0), 0u);

    // The key outlives the process: a fresh load reads the same file.
    CUserSecret::Reset();
    std::string back;
    ASSERT_TRUE(CUserSecret::Unprotect(first, back));
    EXPECT_EQ(back, "same");
}

TEST_F(UserSecretTest, ChangedOrForeignBlobsFailUnlikeAnEmptySecret) {
    std::string blob, plain;
    ASSERT_TRUE(CUserSecret::Protect("proxy-pass", blob));
    // Magic, nonce, cipher text and tag: every part is checked.
    for (size_t at : {size_t{0}, size_t{4}, size_t{10}, size_t{16}, size_t{20}, blob.size() - 1}) {
        std::string changed = blob;
        changed[at] = static_cast<char>(changed[at] ^ 0x01);
        plain = "stale";
        EXPECT_FALSE(CUserSecret::Unprotect(changed, plain)) << "byte " << at;
        EXPECT_TRUE(plain.empty());
    }
    EXPECT_FALSE(CUserSecret::Unprotect(blob.substr(0, blob.size() - 1), plain));
    EXPECT_FALSE(CUserSecret::Unprotect("plain text from an older file", plain));
    EXPECT_FALSE(CUserSecret::Unprotect("", plain));

    std::string empty;
    ASSERT_TRUE(CUserSecret::Protect("", empty));
    EXPECT_TRUE(CUserSecret::Unprotect(empty, plain));
    EXPECT_EQ(plain, "");

    TempDir otherUser;
    UseConfig(otherUser);
    EXPECT_FALSE(CUserSecret::Unprotect(blob, plain));
}

TEST_F(UserSecretTest, AKeyFileOthersCanReadIsNotUsed) {
    std::string blob;
    ASSERT_TRUE(CUserSecret::Protect("x", blob));
    ASSERT_EQ(::chmod(CUserSecret::KeyPath().c_str(), 0644), 0);
    CUserSecret::Reset();
    std::string plain;
    EXPECT_FALSE(CUserSecret::Unprotect(blob, plain));
    EXPECT_FALSE(CUserSecret::Protect("y", blob));
}

}  // namespace
