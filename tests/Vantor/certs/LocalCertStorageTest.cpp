// The user's certificate on this machine with its dialogs answered from a script and its boxes
// recorded: the PFX check and its retry loop, the import into the stores, the password change,
// the repack for another browser and the signature from the places of the read order.

#include "certs/LocalCertStorage.h"

#include "gateway/GatewaySettings.h"
#include "gateway/HalgateState.h"
#include "../PfxRuleSettings.h"
#include "certs/PfxSettings.h"
#include "../ScriptedDialogs.h"
#include "SigningEnv.h"
#include "TestPfx.h"

#include "PromptRecorder.h"
#include "ZelCommon/UtilLib.h"
#include "certstore/CertStore.h"
#include "certstore/KeyStore.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <openssl/pkcs12.h>
#include <openssl/pkcs7.h>

#include <sys/stat.h>

using namespace Vantor;

namespace {

constexpr const char* kLogin = "A123456789";
constexpr const char* kPassword = "UserPass1";

class LocalCertStorageTest : public ::testing::Test {
protected:
    LocalCertStorageTest() {
        testpfx::CertSpec spec = testpfx::UserSpec(kLogin);
        spec.serial = {0x0A, 0xBC};
        user = issuing.IssueIdentity(spec);
    }
    void SetUp() override {
        ResetSettings();
        ResetHalgate();
        SetGatewayPfxRules();
        SetSetting("env.userHome", env.Home());
        path = env.Home() + "/Certs/S.pfx";
        SetSetting("env.userPfxFilePath", path);
        Halgate().LoginId = kLogin;
        std::filesystem::create_directories(env.Home() + "/Certs");
        WritePfx(path, kPassword);
    }
    void TearDown() override {
        ResetSettings();
        ResetHalgate();
    }

    // The user's file with the issuing authority and the root.
    void WritePfx(const std::string& file, const std::string& password) {
        ASSERT_TRUE(testpfx::WriteBytes(
            file, testpfx::PfxBytes(password, {&user}, {issuing.cert.get(), root.cert.get()}, testpfx::PfxForm::Legacy)));
    }
    std::string Issuer() const { return "CN=Issuing CA, O=Org, C=TW"; }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const PromptRecorder::Entry& entry : prompts.prompts)
            texts.push_back(CUtilLib::ANSItoUTF8(entry.text));
        return texts;
    }
    static LoadPfxForm Typed(const std::string& file, const std::string& password) { return {file, password}; }
    static size_t StoreSize(const char* name) {
        CCertStore store;
        return store.Open(name) ? store.Entries().size() : 0;
    }
    // The store holds the user's certificate linked to a key container holding its key.
    void PutInStore() {
        std::unique_ptr<CKeyStore> soft = CKeyStore::Open(CKeyStore::kSoft);
        ASSERT_TRUE(soft && soft->Import("STOREKEY", user.key.get()));
        CCertStore my;
        ASSERT_TRUE(my.Open(CCertStore::kMy));
        ASSERT_TRUE(my.Add(testpfx::Der(user.cert.get()), CCertStore::AddMode::Newer, {CKeyStore::kSoft, "STOREKEY", 1}));
    }

    SigningEnv env;
    testpfx::Authority root{testpfx::KeyType::Rsa, "Root CA", "Org"};
    testpfx::Authority issuing = root.Intermediate("Issuing CA", "Org");
    testpfx::Identity user;
    ScriptedDialogs dialogs;
    PromptRecorder prompts{zel::IDYES};
    std::string path;
};

} // namespace

TEST(IssuerMatchTest, CnAlwaysAndTheOtherComponentsTheExpectedTextNames) {
    const std::string actual = "CN=Issuing CA, OU=Unit, O=Org, C=TW";
    const struct {
        const char* expected;
        bool passes;
    } cases[] = {
        {"CN=Issuing CA, O=Org", true},
        {"CN=Issuing CA, OU=Unit, O=Org, C=TW", true},
        {"CN=Issuing CA", true},
        {"O=Org, C=TW", false},
        {"OU=Unit", false},
        {"CN=Other CA, O=Org", false},
        {"CN=Issuing CA, O=Other", false},
        {"CN=Issuing CA, C=US", false},
        {"CN=Issuing CA, L=Taipei", false}, // the certificate has no L: its whole text is compared
    };
    for (const auto& c : cases)
        EXPECT_EQ(IssuerMatches(c.expected, actual), c.passes) << c.expected;
}

TEST_F(LocalCertStorageTest, CheckAcceptsTheStoredFileWithoutAskingAndRemembersIt) {
    std::string file = path, password = kPassword;
    Pkcs12Ptr p12;
    ASSERT_EQ(LoadAndCheckPfx(file, password, p12, Issuer(), "ABC", 1), 0);
    EXPECT_TRUE(p12);
    EXPECT_TRUE(dialogs.loadShown.empty());
    EXPECT_TRUE(prompts.prompts.empty());
    EXPECT_EQ(GetSetting("env.userPfxFilePath"), path);
    EXPECT_EQ(GetSetting("env.userPfxFilePwd"), kPassword);
    std::string storedPath, storedPassword;
    LoadPfxSettings(kLogin, storedPath, storedPassword);
    EXPECT_EQ(storedPath, path);
    EXPECT_EQ(storedPassword, kPassword);

    // firstTry 0 asks even with good values, with the path filled in.
    dialogs.loadAnswers.push_back(Typed(path, kPassword));
    EXPECT_EQ(LoadAndCheckPfx(file, password, p12, "", "", 0), 0);
    ASSERT_EQ(dialogs.loadShown.size(), 1u);
    EXPECT_EQ(dialogs.loadShown[0].path, path);
    EXPECT_EQ(dialogs.loadShown[0].password, "");
}

TEST_F(LocalCertStorageTest, UserPfxPathIsThePropertiesEntryOnlyWithItsPassword) {
    SetSetting("env.userPfxFilePath", "/elsewhere/U.pfx");
    EXPECT_EQ(GetUserPfxPath(), "/elsewhere/U.pfx");
    SavePfxSettings(kLogin, path, kPassword);
    EXPECT_EQ(GetUserPfxPath(), path);
    SavePfxSettings("B123456789", "/other/B.pfx", kPassword);
    Halgate().LoginId = "B123456789";
    EXPECT_EQ(GetUserPfxPath(), "/other/B.pfx");
}

TEST_F(LocalCertStorageTest, CheckReportsEachFaultAndAsksAgainUntilCancelled) {
    env.Dir().Write("empty.pfx", "");
    env.Dir().Write("text.pfx", "not a PKCS#12 file");
    const std::string dir = env.Dir().str();
    const struct {
        std::string file, password, issuer, serial, box;
    } cases[] = {
        {dir + "/missing.pfx", kPassword, "", "", "憑證檔載入失敗, 請重新選擇憑證檔"},
        {dir + "/empty.pfx", kPassword, "", "", "憑證檔載入失敗, 請重新選擇憑證檔"},
        {dir + "/text.pfx", kPassword, "", "", "讀取 PKCS12 格式憑證檔失敗, 請重新選擇憑證檔"},
        {path, "Wrong0Pw", "", "", "憑證檔密碼錯誤, 請重新輸入憑證檔密碼"},
        {path, kPassword, "CN=Other CA, O=Org", "ABC", "憑證內容資訊(憑證簽發者)錯誤, 請重新選擇憑證檔"},
        {path, kPassword, "O=Org, C=TW", "ABC", "憑證內容資訊(憑證簽發者)錯誤, 請重新選擇憑證檔"},
        {path, kPassword, Issuer(), "abc", "憑證內容資訊(憑證序號)錯誤, 請重新選擇憑證檔"},
    };
    for (const auto& c : cases) {
        prompts.prompts.clear();
        dialogs.loadShown.clear();
        std::string file = c.file, password = c.password;
        Pkcs12Ptr p12;
        // The stored values fail first without a dialog, then the dialog comes and is cancelled.
        EXPECT_EQ(LoadAndCheckPfx(file, password, p12, c.issuer, c.serial, 1), 53401) << c.file;
        EXPECT_EQ(password, "");
        EXPECT_EQ(dialogs.loadShown.size(), 1u) << c.file;
        ASSERT_FALSE(Boxes().empty()) << c.file;
        EXPECT_EQ(Boxes().back(), c.box) << c.file;
    }
    // Nothing was accepted, so nothing was stored.
    std::string storedPath, storedPassword;
    LoadPfxSettings(kLogin, storedPath, storedPassword);
    EXPECT_EQ(storedPath, "");

    // A wrong password typed, the box, the dialog again, the right one.
    prompts.prompts.clear();
    dialogs.loadShown.clear();
    dialogs.loadAnswers = {Typed(path, "Wrong0Pw"), Typed(path, kPassword)};
    std::string file, password;
    Pkcs12Ptr p12;
    EXPECT_EQ(LoadAndCheckPfx(file, password, p12, Issuer(), "ABC", 1), 0);
    EXPECT_EQ(dialogs.loadShown.size(), 2u);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"憑證檔密碼錯誤, 請重新輸入憑證檔密碼"});
    EXPECT_EQ(password, kPassword);
}

TEST_F(LocalCertStorageTest, ImportPutsEachCertificateInItsStoreOnce) {
    std::string message;
    ASSERT_EQ(ImportPfxToStores(path, kPassword, message), 0) << message;
    EXPECT_EQ(message, "");
    EXPECT_TRUE(dialogs.loadShown.empty());
    CCertStore my;
    ASSERT_TRUE(my.Open(CCertStore::kMy));
    ASSERT_EQ(my.Entries().size(), 1u);
    EXPECT_EQ(my.Entries()[0].der, testpfx::Der(user.cert.get()));
    EXPECT_FALSE(my.Entries()[0].keyProv.Empty());
    EXPECT_EQ(StoreSize(CCertStore::kCa), 1u);
    EXPECT_EQ(StoreSize(CCertStore::kRoot), 1u);
    // Adding the root asked the user.
    EXPECT_EQ(prompts.prompts.size(), 1u);
    std::unique_ptr<CKeyStore> soft = CKeyStore::Open(CKeyStore::kSoft);
    ASSERT_TRUE(soft);
    const size_t containers = soft->Containers().size();

    // Again: nothing new, and no key container left behind for the copy not added.
    ASSERT_EQ(ImportPfxToStores("", kPassword, message), 0);
    EXPECT_EQ(StoreSize(CCertStore::kMy), 1u);
    EXPECT_EQ(StoreSize(CCertStore::kCa), 1u);
    EXPECT_EQ(StoreSize(CCertStore::kRoot), 1u);
    EXPECT_EQ(soft->Containers().size(), containers);

    // A wrong password brings the dialog; cancelling it ends the import.
    EXPECT_EQ(ImportPfxToStores(path, "Wrong0Pw", message), 53401);
    EXPECT_EQ(message, "<53401>使用者按下「取消」鍵或關閉視窗");
    ASSERT_EQ(dialogs.loadShown.size(), 1u);
    EXPECT_EQ(dialogs.loadShown[0].path, path);
}

TEST_F(LocalCertStorageTest, PasswordChangeRewritesTheFileAndItsEntry) {
    ChgPfxPwdForm wrong{path, "", {}, "Wrong0Pw", "NewPass12"};
    ChgPfxPwdForm right{path, "", {}, kPassword, "NewPass12"};
    dialogs.changeAnswers = {wrong, right};
    std::string message;
    ASSERT_EQ(ChangePfxPassword(kLogin, message), 0);
    EXPECT_EQ(message, "");
    ASSERT_EQ(dialogs.changeShown.size(), 2u);
    EXPECT_EQ(dialogs.changeShown[0].path, path);
    EXPECT_EQ(dialogs.changeShown[0].label, "憑證檔密碼長度 8 至 10 碼, 須含數字及大寫英文字母");
    EXPECT_EQ(dialogs.changeShown[0].rules.minLength, 8);
    // The box of the failed read, then the dialog again with both passwords cleared.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].rfind("讀取憑證失敗", 0), 0u) << Boxes()[0];
    EXPECT_EQ(dialogs.changeShown[1].currentPassword, "");
    EXPECT_EQ(dialogs.changeShown[1].newPassword, "");

    std::string file = path, password = "NewPass12";
    Pkcs12Ptr p12;
    EXPECT_EQ(LoadAndCheckPfx(file, password, p12, Issuer(), "ABC", 1), 0);
    password = kPassword;
    dialogs.loadAnswers.clear();
    EXPECT_EQ(LoadAndCheckPfx(file, password, p12, "", "", 1), 53401);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The authorities came along.
    ASSERT_EQ(ImportPfxToStores(path, "NewPass12", message), 0);
    EXPECT_EQ(StoreSize(CCertStore::kCa), 1u);
    std::string storedPath, storedPassword;
    LoadPfxSettings(kLogin, storedPath, storedPassword);
    EXPECT_EQ(storedPath, path);
    EXPECT_EQ(storedPassword, "NewPass12");

    EXPECT_EQ(ChangePfxPassword(kLogin, message), 54801);
    EXPECT_EQ(message, "<54801>使用者按下「取消」鍵或關閉視窗");
}

TEST_F(LocalCertStorageTest, RepackKeepsTheFilesOwnPassword) {
    SavePfxSettings(kLogin, path, kPassword);
    std::string p12Text, certText;
    CertFields fields;
    ASSERT_EQ(RepackPfxForDeploy(Issuer(), "ABC", p12Text, certText, fields), 0);
    EXPECT_TRUE(dialogs.loadShown.empty());
    EXPECT_EQ(fields["cn"], "A123456789-00-TEST");
    EXPECT_EQ(certText, testpfx::Base64(testpfx::Der(user.cert.get())));

    QByteArray der = QByteArray::fromBase64(QByteArray::fromStdString(p12Text));
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    Pkcs12Ptr p12(d2i_PKCS12(nullptr, &p, der.size()));
    ASSERT_TRUE(p12);
    EXPECT_NE(PKCS12_verify_mac(p12.get(), kLogin, -1), 1);
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509)* others = nullptr;
    ASSERT_EQ(PKCS12_parse(p12.get(), kPassword, &key, &cert, &others), 1);
    EXPECT_EQ(EVP_PKEY_eq(key, user.key.get()), 1);
    EXPECT_EQ(testpfx::Der(cert), testpfx::Der(user.cert.get()));
    EXPECT_LE(sk_X509_num(others), 0); // no authorities (no list at all)
    int length = 0;
    const unsigned char* alias = X509_alias_get0(cert, &length);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(alias), static_cast<size_t>(length)), "A123456789-00-TEST");
    EVP_PKEY_free(key);
    X509_free(cert);
    sk_X509_pop_free(others, X509_free);
}

TEST_F(LocalCertStorageTest, SignatureFallsBackToThePfxAndStopsAtACancelledDialog) {
    SetSetting("cert.readOrder", "ieCertStore,pfx");
    std::string signature, file, password = kPassword;
    ASSERT_EQ(SignWithUserCertificate("renew me", "ABC", Issuer(), signature, file, password), 0);
    EXPECT_EQ(file, path);
    EXPECT_TRUE(dialogs.loadShown.empty());
    const QByteArray der = QByteArray::fromBase64(QByteArray::fromStdString(signature));
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    PKCS7* p7 = d2i_PKCS7(nullptr, &p, der.size());
    ASSERT_NE(p7, nullptr);
    STACK_OF(X509)* signers = PKCS7_get0_signers(p7, nullptr, 0);
    ASSERT_EQ(sk_X509_num(signers), 1);
    EXPECT_EQ(testpfx::Der(sk_X509_value(signers, 0)), testpfx::Der(user.cert.get()));
    sk_X509_free(signers);
    PKCS7_free(p7);

    // A PFX that is not accepted ends the search, though the store would sign.
    PutInStore();
    SetSetting("cert.readOrder", "pfx,ieCertStore");
    std::string missing = env.Dir().str() + "/missing.pfx", none;
    signature.clear();
    EXPECT_EQ(SignWithUserCertificate("renew me", "ABC", Issuer(), signature, missing, none), 53401);
    EXPECT_EQ(signature, "");
    EXPECT_EQ(dialogs.loadShown.size(), 1u);
    // The store alone signs; an order of no known place tries nothing.
    SetSetting("cert.readOrder", "ieCertStore");
    EXPECT_EQ(SignWithUserCertificate("renew me", "ABC", Issuer(), signature, missing, none), 0);
    EXPECT_FALSE(signature.empty());
    SetSetting("cert.readOrder", "card");
    EXPECT_EQ(SignWithUserCertificate("renew me", "ABC", Issuer(), signature, missing, none), 1);
}
