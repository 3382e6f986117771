// Soft key containers: sealed under the user's secret, one key pair per plain name.

#include "SigningEnv.h"
#include "certstore/KeyStore.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <sys/stat.h>

namespace {

TEST(KeyStoreTest, SoftContainersAreSealedAndMatchTheirPublicKey) {
    SigningEnv env;
    EXPECT_EQ(CKeyStore::Providers(), std::vector<std::string>{"soft"});
    // An unknown provider name gives no store at all, with no fallback to the soft one.
    EXPECT_EQ(CKeyStore::Open("Microsoft Base Cryptographic Provider v1.0"), nullptr);
    std::unique_ptr<CKeyStore> store = CKeyStore::Open("soft");
    ASSERT_TRUE(store);
    const std::string name = "0F0E0D0C-0B0A-4908-8706-050403020100";
    ASSERT_TRUE(store->Create(name, 2048));
    EXPECT_FALSE(store->Create(name, 2048));  // taken
    // The name becomes part of a file name, as the path below shows, so separators, spaces and an
    // empty name are refused.
    for (const char* bad : {"../escape", "a/b", "", "with space"})
        EXPECT_FALSE(store->Create(bad, 2048)) << bad;
    EXPECT_EQ(store->Containers(), std::vector<std::string>{name});

    CKeyStore::PKey key = store->PrivateKey(name);
    ASSERT_TRUE(key);
    EXPECT_EQ(EVP_PKEY_get_bits(key.get()), 2048);
    unsigned char* der = nullptr;
    const int length = i2d_PUBKEY(key.get(), &der);
    // The public key is given as SubjectPublicKeyInfo in DER, the same form i2d_PUBKEY writes.
    EXPECT_EQ(store->PublicKey(name), std::string(reinterpret_cast<char*>(der), static_cast<size_t>(length)));
    OPENSSL_free(der);
    EXPECT_EQ(store->PublicKey("missing"), "");

    const std::string file = env.StoreRoot() + "/keys/" + name + ".key";
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Under another user's secret the container does not open.
    const std::string config = env.Dir().str() + "/config";
    // Both steps are needed: the folder holds the saved secret, and the reset drops the one
    // already loaded. The key file lies under the store root and stays, so only the secret has
    // changed.
    std::filesystem::remove_all(config);
    CUserSecret::Reset();
    EXPECT_EQ(store->PrivateKey(name), nullptr);

    // Deleting takes the container away; plain names only.
    EXPECT_FALSE(store->Delete("../keys/" + name));
    // Deleting works although the key can no longer be opened, so it does not depend on the
    // secret.
    EXPECT_TRUE(store->Delete(name));
    EXPECT_TRUE(store->Containers().empty());
    EXPECT_FALSE(store->Delete(name));
}

} // namespace
