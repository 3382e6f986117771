// Key containers: providers and settings, requests checked with the openssl command, and the
// installation of issued certificates into the user's stores (soft keys and a SoftHSM token).

#include "PromptRecorder.h"
#include "ShellRun.h"
#include "SigningEnv.h"
#include "SoftHsmToken.h"
#include "BRDurododideATL/CertSearch.h"
#include "TestPfx.h"
#include "BRDurododideATL/CertInfo.h"
#include "BRDurododideATL/KeyContainer.h"
#include "certstore/CertStore.h"

#include <gtest/gtest.h>

namespace {

using testpfx::Authority;

std::string Decode64(const std::string& text) {
    CByteBuffer bytes;
    bytes.FromBase64(text);
    return bytes.Str();
}

std::vector<CCertStore::Entry> StoreEntries(const char* name) {
    CCertStore store;
    EXPECT_TRUE(store.Open(name));
    return store.Entries();
}

class KeyContainerTest : public ::testing::Test {
protected:
    // A request for the ID's common name made by a soft container, and the certificate the
    // test CA issues for it.
    std::string IssueForNewContainer(CKeyContainer& keys, const std::string& id, std::string* requestDer = nullptr) {
        const std::string request = keys.CreateRequest(u"requested");
        EXPECT_EQ(keys.GetErrorCode(), 0);
        if (requestDer)
            *requestDer = Decode64(request);
        testpfx::Cert cert = sub.IssueForRequest(Decode64(request), testpfx::UserSpec(id));
        return cert ? testpfx::Der(cert.get()) : std::string();
    }

    SigningEnv env;
    Authority root{testpfx::KeyType::Rsa, "Test Root", "ACME Inc."};
    Authority sub = root.Intermediate("Test Issuing CA", "ACME Inc.");
};

TEST_F(KeyContainerTest, ProvidersAndSettings) {
    CKeyContainer keys;
    EXPECT_EQ(keys.GetProviderName(0), "soft");
    EXPECT_EQ(keys.GetProviderName(-4), "soft");
    EXPECT_EQ(keys.GetProviderName(1), "");  // no token module configured
    EXPECT_EQ(keys.SelectProvider(""), 5005);
    EXPECT_EQ(keys.SelectProvider("Microsoft Enhanced Cryptographic Provider v1.0"), 5046);
    EXPECT_EQ(keys.SelectProvider("Soft"), 5046);  // byte for byte
    EXPECT_EQ(keys.SelectProvider("soft"), 0);
    // Weak and unsupported sizes alike.
    for (int bits : {512, 1024, 4096, 0, -1})
        EXPECT_EQ(keys.SetKeyBits(bits), 5301) << bits;
    EXPECT_EQ(keys.SetKeyBits(2048), 0);
    EXPECT_EQ(keys.SetKeyFlags(7), 0);
    EXPECT_EQ(keys.SetKeySpec(2), 0);
    EXPECT_EQ(keys.SetProviderType(24), 0);
}

TEST_F(KeyContainerTest, RequestVerifiesAndCarriesItsNameAsBmpString) {
    CKeyContainer keys;
    EXPECT_EQ(keys.CreateRequest(u"A123456789"), "");
    EXPECT_EQ(keys.GetErrorCode(), 5046);
    ASSERT_EQ(keys.SelectProvider("soft"), 0);
    EXPECT_EQ(keys.CreateRequest(u""), "");
    EXPECT_EQ(keys.GetErrorCode(), 5005);

    const std::string request = keys.CreateRequest(u"A123456789王");
    ASSERT_EQ(keys.GetErrorCode(), 0);
    EXPECT_EQ(request.find_first_of("\r\n"), std::string::npos);
    const std::string file = env.Dir().Write("req.der", Decode64(request)).string();
    const ShellResult verify = ShellRun("openssl req -inform DER -in " + file + " -verify -noout -text");
    EXPECT_EQ(verify.status, 0);
    EXPECT_NE(verify.output.find("sha256WithRSAEncryption"), std::string::npos);
    EXPECT_NE(verify.output.find("2048 bit"), std::string::npos);
    const ShellResult parse = ShellRun("openssl asn1parse -inform DER -in " + file);
    EXPECT_NE(parse.output.find("commonName"), std::string::npos);
    EXPECT_NE(parse.output.find("BMPSTRING"), std::string::npos);

    // The container's name is an upper-case UUID; its key lies sealed, never as plain PKCS#8.
    const std::string name = keys.GetContainerName();
    ASSERT_EQ(name.size(), 36u);
    EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF-"), std::string::npos);
    const std::string sealed = env.Dir().Read("data/zelta/certstore/keys/" + name + ".key");
    EXPECT_EQ(sealed.substr(0, 4), "ZUS1");
    const std::string keyFile = env.Dir().Write("sealed.key", sealed).string();
    EXPECT_NE(ShellRun("openssl pkey -inform DER -in " + keyFile + " -noout").status, 0);
}

TEST_F(KeyContainerTest, InstallBindsTheCertificateAndStoresTheAuthorities) {
    CKeyContainer keys;
    ASSERT_EQ(keys.SelectProvider("soft"), 0);
    const std::string user = IssueForNewContainer(keys, "A123456789");
    ASSERT_FALSE(user.empty());
    testpfx::Cert userCert = testpfx::FromDer(user);
    const std::string bundle = testpfx::Bundle({root.cert.get(), sub.cert.get(), userCert.get()});

    PromptRecorder trust(zel::IDYES);
    ASSERT_EQ(keys.InstallCertificate(testpfx::Base64(bundle), "A123456789"), 0);
    CCertInfo info(user.data(), static_cast<int32_t>(user.size()));
    EXPECT_EQ(keys.GetInstalledFilter(), info.GetSubject() + ", SN=" + info.GetSerial());

    const auto my = StoreEntries(CCertStore::kMy);
    ASSERT_EQ(my.size(), 1u);
    EXPECT_EQ(my[0].der, user);
    EXPECT_EQ(my[0].keyProv.provider, "soft");
    EXPECT_EQ(my[0].keyProv.container, keys.GetContainerName());
    const auto ca = StoreEntries(CCertStore::kCa);
    ASSERT_EQ(ca.size(), 1u);
    EXPECT_EQ(ca[0].der, testpfx::Der(sub.cert.get()));
    const auto roots = StoreEntries(CCertStore::kRoot);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0].der, testpfx::Der(root.cert.get()));
    // The one question asked named the root's thumbprint.
    ASSERT_EQ(trust.prompts.size(), 1u);
    EXPECT_NE(trust.prompts[0].text.find(CCertStore::Thumbprint(roots[0].der)), std::string::npos);

    // A plain certificate in armour, installed again: a second copy, nothing asked.
    const std::string pem = "-----BEGIN CERTIFICATE-----\r\n" + testpfx::Base64(user) + "\r\n-----END CERTIFICATE-----\r\n";
    ASSERT_EQ(keys.InstallCertificate(pem, ""), 0);
    EXPECT_EQ(StoreEntries(CCertStore::kMy).size(), 2u);
    EXPECT_EQ(trust.prompts.size(), 1u);
}

TEST_F(KeyContainerTest, InstallFailures) {
    CKeyContainer keys;
    ASSERT_EQ(keys.SelectProvider("soft"), 0);
    const std::string user = IssueForNewContainer(keys, "A123456789");
    // Issued for a key that no container holds.
    const testpfx::Identity stranger = sub.IssueIdentity(testpfx::UserSpec("A123456789"));
    PromptRecorder refuse(zel::IDNO);

    struct Case {
        std::string text;
        std::string id;
        int error;
    } cases[] = {
        {"", "A123456789", 5005},
        {"----", "A123456789", 5008},
        {testpfx::Base64("not a certificate"), "A123456789", 5040},
        {testpfx::Base64(testpfx::Bundle({root.cert.get(), sub.cert.get()})), "A123456789", 5060},
        {testpfx::Base64(user), "B987654321", 5014},
        {testpfx::Base64(testpfx::Der(stranger.cert.get())), "A123456789", 5204},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keys.InstallCertificate(c.text, c.id), c.error) << c.error;
        EXPECT_EQ(keys.GetErrorCode(), c.error);
        EXPECT_EQ(keys.GetInstalledFilter(), "");
    }
    EXPECT_TRUE(StoreEntries(CCertStore::kMy).empty());
    // The CA-only bundle stored its intermediate; the root was refused by the user.
    EXPECT_EQ(StoreEntries(CCertStore::kCa).size(), 1u);
    EXPECT_TRUE(StoreEntries(CCertStore::kRoot).empty());
    EXPECT_FALSE(refuse.prompts.empty());
}

TEST_F(KeyContainerTest, KeyPairOnATokenBindsItsCertificate) {
    SoftHsmToken token;
    ASSERT_TRUE(token.Ready());
    env.WriteVantorIni(std::string("[Pkcs11]\nModule=") + SoftHsmToken::kModule + "\n");
    CKeyContainer keys;
    ASSERT_EQ(keys.GetProviderName(1), "pkcs11");
    ASSERT_EQ(keys.SelectProvider("pkcs11"), 0);

    // A refused PIN makes no key.
    keys.SetPinCallback([](std::string&) { return false; });
    EXPECT_EQ(keys.CreateRequest(u"A123456789"), "");
    EXPECT_NE(keys.GetErrorCode(), 0);

    int asked = 0;
    keys.SetPinCallback([&](std::string& pin) { ++asked; pin = SoftHsmToken::kPin; return true; });
    std::string request;
    const std::string user = IssueForNewContainer(keys, "A123456789", &request);
    ASSERT_FALSE(user.empty());
    EXPECT_GE(asked, 1);
    const std::string file = env.Dir().Write("req.der", request).string();
    EXPECT_EQ(ShellRun("openssl req -inform DER -in " + file + " -verify -noout").status, 0);

    std::unique_ptr<CKeyStore> store = CKeyStore::Open("pkcs11");
    ASSERT_TRUE(store);
    const std::vector<std::string> containers = store->Containers();
    EXPECT_NE(std::find(containers.begin(), containers.end(), keys.GetContainerName()), containers.end());
    // No key file of the token's key on disk.
    EXPECT_FALSE(std::filesystem::exists(env.StoreRoot() + "/keys/" + keys.GetContainerName() + ".key"));

    ASSERT_EQ(keys.InstallCertificate(testpfx::Base64(user), "A123456789"), 0);
    const auto my = StoreEntries(CCertStore::kMy);
    ASSERT_EQ(my.size(), 1u);
    EXPECT_EQ(my[0].keyProv.provider, "pkcs11");
    EXPECT_EQ(my[0].keyProv.container, keys.GetContainerName());

    // The token's key never goes into a PFX file; deleting the container takes both halves.
    CCertStore personal;
    ASSERT_TRUE(personal.Open(CCertStore::kMy));
    CCertStore::Entry found;
    EXPECT_EQ(FindInstalledCert(personal, keys.GetInstalledFilter(), found), 5205);
    std::unique_ptr<CKeyStore> owner =
        CKeyStore::Open("pkcs11", [](std::string& pin) { pin = SoftHsmToken::kPin; return true; });
    ASSERT_TRUE(owner);
    EXPECT_TRUE(owner->Delete(keys.GetContainerName()));
    EXPECT_EQ(owner->PublicKey(keys.GetContainerName()), "");
    EXPECT_FALSE(owner->Delete(keys.GetContainerName()));
}

} // namespace
