// The user's certificate stores: order, copies, key information, privacy of the files and the
// confirmation that guards the root store.

#include "PromptRecorder.h"
#include "SigningEnv.h"
#include "TestPfx.h"
#include "certstore/CertStore.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

unsigned Mode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

class CertStoreTest : public ::testing::Test {
protected:
    SigningEnv env;
    testpfx::Authority root;
    testpfx::Identity a = root.IssueIdentity(testpfx::UserSpec("A123456789"));
    testpfx::Identity b = root.IssueIdentity(testpfx::UserSpec("B123456789"));
    std::string derA = testpfx::Der(a.cert.get());
    std::string derB = testpfx::Der(b.cert.get());
};

TEST_F(CertStoreTest, OnlyTheThreeStoresOpen) {
    CCertStore store;
    for (const char* name : {"OTHER", "", "../MY", "MY/..", "ROOT/x"})
        EXPECT_FALSE(store.Open(name)) << name;
    EXPECT_TRUE(store.Open("my"));
    EXPECT_TRUE(store.Open("Ca"));
    EXPECT_TRUE(store.Open("ROOT"));
}

TEST_F(CertStoreTest, EntriesKeepInsertionOrderCopiesAndKeyInformation) {
    CCertStore store;
    ASSERT_TRUE(store.Open(CCertStore::kMy));
    const CKeyProvInfo soft{"soft", "11111111-2222-4333-8444-555555555555", 1};
    ASSERT_TRUE(store.Add(derB, CCertStore::AddMode::Always, soft));
    ASSERT_TRUE(store.Add(derA, CCertStore::AddMode::Always));
    ASSERT_TRUE(store.Add(derB, CCertStore::AddMode::Always));
    EXPECT_FALSE(store.Add("not a certificate", CCertStore::AddMode::Always));
    // Names that could break the index or name a path are refused.
    EXPECT_FALSE(store.Add(derA, CCertStore::AddMode::Always, {"soft", "../x", 1}));
    EXPECT_FALSE(store.Add(derA, CCertStore::AddMode::Always, {"soft\tx", "NAME", 1}));

    CCertStore reopened;
    ASSERT_TRUE(reopened.Open("MY"));
    auto entries = reopened.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].der, derB);
    EXPECT_EQ(entries[0].keyProv.container, soft.container);
    EXPECT_EQ(entries[0].keyProv.keySpec, 1);
    EXPECT_EQ(entries[1].der, derA);
    EXPECT_TRUE(entries[1].keyProv.Empty());
    EXPECT_EQ(entries[2].thumbprint, CCertStore::Thumbprint(derB));

    // Replacing keeps the place and, without new information, the key information.
    ASSERT_TRUE(reopened.Add(derB, CCertStore::AddMode::ReplaceExisting));
    entries = reopened.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].keyProv.container, soft.container);

    // Removing takes every entry of the certificate and its file; the others keep their order.
    CCertStore removing;
    ASSERT_TRUE(removing.Open(CCertStore::kMy));
    const testpfx::Identity c = root.IssueIdentity(testpfx::UserSpec("C123456789"));
    const std::string spare = testpfx::Der(c.cert.get());
    ASSERT_TRUE(removing.Add(spare, CCertStore::AddMode::Always));
    ASSERT_TRUE(removing.Add(spare, CCertStore::AddMode::Always));
    EXPECT_TRUE(removing.Remove(CCertStore::Thumbprint(spare)));
    EXPECT_FALSE(removing.Remove(CCertStore::Thumbprint(spare)));
    EXPECT_FALSE(removing.Remove("../index"));
    EXPECT_FALSE(std::filesystem::exists(env.StoreRoot() + "/MY/" + CCertStore::Thumbprint(spare) + ".der"));
    EXPECT_EQ(removing.Entries().size(), 3u);

    // Private folders and files.
    const std::string folder = env.StoreRoot() + "/MY";
    EXPECT_EQ(Mode(env.StoreRoot()), 0700u);
    EXPECT_EQ(Mode(folder), 0700u);
    EXPECT_EQ(Mode(folder + "/index"), 0600u);
    EXPECT_EQ(Mode(folder + "/" + CCertStore::Thumbprint(derA) + ".der"), 0600u);

    // A certificate file changed behind the store's back no longer counts.
    env.Dir().Write("data/zelta/certstore/MY/" + CCertStore::Thumbprint(derA) + ".der", derB);
    EXPECT_EQ(reopened.Entries().size(), 2u);
}

TEST_F(CertStoreTest, MemoryStoresLeaveNoFiles) {
    CCertStore store;
    store.OpenMemory();
    ASSERT_TRUE(store.Add(derA, CCertStore::AddMode::Always));
    ASSERT_TRUE(store.Add(derA, CCertStore::AddMode::ReplaceExisting));
    EXPECT_EQ(store.Entries().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(env.StoreRoot() + "/MY"));
}

TEST_F(CertStoreTest, ARootIsTrustedOnlyWhenTheUserSaysYes) {
    const std::string rootDer = testpfx::Der(root.cert.get());
    CCertStore store;
    ASSERT_TRUE(store.Open(CCertStore::kRoot));
    // Nobody to ask: refused, not taken as a yes.
    EXPECT_FALSE(store.Add(rootDer, CCertStore::AddMode::ReplaceExisting));
    {
        PromptRecorder no(zel::IDNO);
        EXPECT_FALSE(store.Add(rootDer, CCertStore::AddMode::ReplaceExisting));
        EXPECT_EQ(no.prompts.size(), 1u);
    }
    EXPECT_TRUE(store.Entries().empty());
    {
        PromptRecorder yes(zel::IDYES);
        ASSERT_TRUE(store.Add(rootDer, CCertStore::AddMode::ReplaceExisting));
        ASSERT_EQ(yes.prompts.size(), 1u);
        EXPECT_NE(yes.prompts[0].text.find("CN=Test CA"), std::string::npos);
        EXPECT_NE(yes.prompts[0].text.find(CCertStore::Thumbprint(rootDer)), std::string::npos);
    }
    // Already trusted: replaced without a question.
    EXPECT_TRUE(store.Add(rootDer, CCertStore::AddMode::ReplaceExisting));
    EXPECT_EQ(store.Entries().size(), 1u);
}

} // namespace

TEST_F(CertStoreTest, FriendlyNamesNewerCopiesAndIssuerSerialSearch) {
    // One certificate issued three times under the same serial, each starting a day later.
    std::vector<std::string> issued;
    for (long from : {-2L, -1L, 0L}) {
        testpfx::CertSpec spec = testpfx::UserSpec("C123456789");
        spec.serial = {0x00, 0x9A, 0x01};
        spec.validFromDays = from;
        issued.push_back(testpfx::Der(root.Issue(a.key.get(), spec).get()));
    }
    const std::string name("A\0\x31\0\0\0", 6); // "A1" in UTF-16LE with its terminator
    CCertStore store;
    ASSERT_TRUE(store.Open(CCertStore::kMy));
    ASSERT_TRUE(store.Add(derA, CCertStore::AddMode::Always));
    ASSERT_TRUE(store.Add(issued[1], CCertStore::AddMode::Newer, {"soft", "CONTAINER-1", 1}, name));
    // An equal or older copy is kept and nothing is added.
    EXPECT_FALSE(store.Add(issued[1], CCertStore::AddMode::Newer));
    EXPECT_FALSE(store.Add(issued[0], CCertStore::AddMode::Newer));
    // A newer one takes the same place and, given nothing else, the same properties.
    ASSERT_TRUE(store.Add(issued[2], CCertStore::AddMode::Newer));
    ASSERT_TRUE(store.Add(derB, CCertStore::AddMode::Newer));

    CCertStore reopened;
    ASSERT_TRUE(reopened.Open(CCertStore::kMy));
    const auto entries = reopened.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].der, derA);
    EXPECT_EQ(entries[1].der, issued[2]);
    EXPECT_EQ(entries[1].keyProv.container, "CONTAINER-1");
    EXPECT_EQ(entries[1].friendlyName, name);
    EXPECT_EQ(entries[2].der, derB);
    EXPECT_TRUE(entries[2].friendlyName.empty());

    auto issuerDer = [](const std::string& der) {
        testpfx::Cert cert = testpfx::FromDer(der);
        unsigned char* bytes = nullptr;
        const int length = i2d_X509_NAME(X509_get_issuer_name(cert.get()), &bytes);
        std::string out(reinterpret_cast<char*>(bytes), static_cast<size_t>(length));
        OPENSSL_free(bytes);
        return out;
    };
    CCertStore::Entry found;
    ASSERT_TRUE(reopened.FindByIssuerSerial(issuerDer(derA), std::string("\x9A\x01", 2), found));
    EXPECT_EQ(found.der, issued[2]);
    // The number's bytes exactly: a leading zero byte makes it another text.
    EXPECT_FALSE(reopened.FindByIssuerSerial(issuerDer(derA), std::string("\x00\x9A\x01", 3), found));
    testpfx::Authority other(testpfx::KeyType::Ec, "Other CA");
    EXPECT_FALSE(reopened.FindByIssuerSerial(issuerDer(testpfx::Der(other.cert.get())), std::string("\x9A\x01", 2),
                                             found));
}
