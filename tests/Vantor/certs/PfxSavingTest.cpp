// The operations that write PFX data, with their dialogs answered from a script: a store saved
// to a file in new folders, the new certificate's file built from the key folder, the export for
// deployment. Every file is opened with the openssl command and the password typed.

#include "certs/PfxSaving.h"

#include "gateway/GatewaySettings.h"
#include "../ScopedEnv.h"
#include "../ScriptedDialogs.h"
#include "ShellRun.h"
#include "SigningEnv.h"
#include "system/SystemHelpers.h"
#include "TestPfx.h"

#include "../PfxRuleSettings.h"
#include "PromptRecorder.h"
#include "ZelCommon/UtilLib.h"
#include "certstore/CertStore.h"
#include "certstore/KeyStore.h"
#include "usersecret/UserSecret.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <openssl/pem.h>
#include <openssl/pkcs12.h>

#include <filesystem>
#include <sys/stat.h>

using namespace Vantor;

namespace {

constexpr const char* kIssuer = "CN=Issuing CA, C=TW";

class PfxSavingTest : public ::testing::Test {
protected:
    PfxSavingTest() {
        testpfx::CertSpec spec = testpfx::UserSpec("A123456789");
        spec.serial = {0x0A};
        user = ca.IssueIdentity(spec);
        testpfx::CertSpec otherSpec = testpfx::UserSpec("B123456789");
        otherSpec.serial = {0x0B};
        other = ca.IssueIdentity(otherSpec);
    }
    void SetUp() override {
        ResetSettings();
        SetGatewayPfxRules();
        SetSetting("env.userPfxFilePath", Dir() + "/missing/folders/S.pfx");
        SetSetting("env.userPrivateKeyFolder", Dir() + "/Nortika");
    }
    void TearDown() override { ResetSettings(); }

    std::string Dir() const { return env.Dir().str(); }
    // The user's certificate linked to a soft container holding its key.
    CKeyProvInfo StoreKey(const testpfx::Identity& identity, const std::string& container) {
        std::unique_ptr<CKeyStore> soft = CKeyStore::Open(CKeyStore::kSoft);
        EXPECT_TRUE(soft && soft->Import(container, identity.key.get()));
        return {CKeyStore::kSoft, container, 1};
    }
    // A key file as the key folder holds them.
    void KeyFile(const std::string& name, const testpfx::Identity& identity) {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PrivateKey(bio, identity.key.get(), nullptr, nullptr, 0, nullptr, nullptr);
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        std::string sealed;
        EXPECT_TRUE(CUserSecret::Protect(std::string(data, static_cast<size_t>(size)), sealed));
        BIO_free(bio);
        env.Dir().Write("Nortika/" + name, sealed);
    }
    // The openssl command opens the file with the password and finds a key and the certificate;
    // the key is the identity's.
    void ExpectOpens(const std::string& path, const std::string& password, const testpfx::Identity& identity) {
        ScopedEnv pass("PFX_PASS", password);
        const ShellResult info = ShellRun("openssl pkcs12 -in '" + path + "' -passin env:PFX_PASS -nodes 2>&1");
        EXPECT_EQ(info.status, 0) << info.output;
        EXPECT_NE(info.output.find("BEGIN PRIVATE KEY"), std::string::npos) << info.output;
        EXPECT_NE(info.output.find("subject=C = TW, CN = A123456789-00-TEST"), std::string::npos) << info.output;
        // The key openssl read is the identity's.
        BIO* bio = BIO_new_mem_buf(info.output.data(), static_cast<int>(info.output.size()));
        testpfx::Key key(PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr), EVP_PKEY_free);
        BIO_free(bio);
        ASSERT_TRUE(key);
        EXPECT_EQ(EVP_PKEY_eq(key.get(), identity.key.get()), 1);
        const ShellResult wrong = ShellRun("openssl pkcs12 -in '" + path + "' -passin pass:Wrong0Pw -nodes 2>&1");
        EXPECT_NE(wrong.status, 0);
    }
    static unsigned Mode(const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
    }
    static SavePfxForm Typed(const std::string& path, const std::string& password) {
        SavePfxForm form;
        form.path = path;
        form.password = password;
        return form;
    }

    SigningEnv env;
    testpfx::Authority ca{testpfx::KeyType::Rsa, "Issuing CA"};
    testpfx::Identity user;
    testpfx::Identity other;
    ScriptedDialogs dialogs;
};

} // namespace

TEST_F(PfxSavingTest, StoreSavedIntoNewFolders) {
    CCertStore memory;
    memory.OpenMemory();
    ASSERT_TRUE(memory.Add(testpfx::Der(user.cert.get()), CCertStore::AddMode::Newer, StoreKey(user, "C1")));
    ASSERT_TRUE(memory.Add(testpfx::Der(ca.cert.get()), CCertStore::AddMode::Newer));
    dialogs.saveAnswers.push_back(std::nullopt);
    std::string path, password = "old";
    EXPECT_EQ(SavePfxWithDialog(memory, path, password), 53401);
    EXPECT_EQ(password, "");
    // The dialog came with the setting's path, the gateway's prompt and its rules.
    ASSERT_EQ(dialogs.saveShown.size(), 1u);
    EXPECT_EQ(dialogs.saveShown[0].path, Dir() + "/missing/folders/S.pfx");
    EXPECT_EQ(dialogs.saveShown[0].password, "");
    EXPECT_EQ(dialogs.saveShown[0].prompt, "憑證檔密碼長度 8 至 10 碼, 須含數字及大寫英文字母");
    EXPECT_EQ(dialogs.saveShown[0].rules.minLength, 8);
    EXPECT_TRUE(dialogs.saveShown[0].rules.upper);
    EXPECT_FALSE(std::filesystem::exists(Dir() + "/missing"));

    path.clear();
    const std::string target = Dir() + "/new/folders/user.pfx";
    dialogs.saveAnswers.push_back(Typed(target, "Abcdefg1"));
    ASSERT_EQ(SavePfxWithDialog(memory, path, password), 0);
    EXPECT_EQ(path, target);
    EXPECT_EQ(password, "Abcdefg1");
    EXPECT_EQ(GetSetting("env.userPfxFilePath"), target);
    EXPECT_EQ(GetSetting("env.userPfxFilePwd"), "Abcdefg1");
    EXPECT_EQ(Mode(target), 0600u);
    ExpectOpens(target, "Abcdefg1", user);
    const ShellResult certs = ShellRun("openssl pkcs12 -in '" + target + "' -passin pass:Abcdefg1 -nokeys 2>&1");
    EXPECT_NE(certs.output.find("subject=C = TW, CN = Issuing CA"), std::string::npos) << certs.output;
}

TEST_F(PfxSavingTest, AFailedWriteShowsItsBoxAndTheDialogAgain) {
    CCertStore memory;
    memory.OpenMemory();
    ASSERT_TRUE(memory.Add(testpfx::Der(user.cert.get()), CCertStore::AddMode::Newer, StoreKey(user, "C1")));
    env.Dir().Write("plain", "a file, not a folder");
    const std::string blocked = Dir() + "/plain/user.pfx";
    const std::string target = Dir() + "/user.pfx";
    dialogs.saveAnswers = {Typed(blocked, "Abcdefg1"), Typed(target, "Abcdefg2")};
    PromptRecorder boxes;
    std::string path = Dir() + "/given.pfx", password;
    ASSERT_EQ(SavePfxWithDialog(memory, path, password), 0);
    ASSERT_EQ(boxes.prompts.size(), 1u);
    EXPECT_EQ(CUtilLib::ANSItoUTF8(boxes.prompts[0].text), "開啟資料夾失敗, 請重新指定檔案儲存資料夾");
    // The given path came first; the second dialog held what was typed.
    ASSERT_EQ(dialogs.saveShown.size(), 2u);
    EXPECT_EQ(dialogs.saveShown[0].path, Dir() + "/given.pfx");
    EXPECT_EQ(dialogs.saveShown[1].path, blocked);
    EXPECT_EQ(dialogs.saveShown[1].password, "Abcdefg1");
    ExpectOpens(target, "Abcdefg2", user);

    // A store whose key cannot be read gives no file: the box, and cancel ends it.
    CCertStore keyless;
    keyless.OpenMemory();
    ASSERT_TRUE(keyless.Add(testpfx::Der(user.cert.get()), CCertStore::AddMode::Newer,
                            {CKeyStore::kSoft, "NOSUCHCONTAINER", 1}));
    dialogs.saveAnswers = {Typed(Dir() + "/none.pfx", "Abcdefg1"), std::nullopt};
    EXPECT_EQ(SavePfxWithDialog(keyless, path, password), 53401);
    EXPECT_EQ(password, "");
    EXPECT_EQ(CUtilLib::ANSItoUTF8(boxes.prompts.back().text), "存檔失敗, 請重新指定檔案儲存位置");
    EXPECT_FALSE(std::filesystem::exists(Dir() + "/none.pfx"));
}

TEST_F(PfxSavingTest, KeyFolderFileThatHoldsTheKeyBuildsThePfx) {
    const std::string certText = EncodeBase64Text(testpfx::Der(user.cert.get()));
    std::string path, password;
    // No key file yet.
    EXPECT_EQ(SavePfxFromKeyFolder(certText, path, password), 52603);
    EXPECT_TRUE(dialogs.saveShown.empty());

    // The first key file the listing gives holds another key, the second the certificate's.
    KeyFile("20260101000000001.p8", other);
    KeyFile("20260101000000002.p8", other);
    std::vector<std::string> listed;
    for (const auto& entry : std::filesystem::directory_iterator(Dir() + "/Nortika"))
        listed.push_back(entry.path().filename().string());
    KeyFile(listed[1], user);
    env.Dir().Write("Nortika/notes.txt", "not a key file");
    // Without a password, dialog 138 asks; cancelled, nothing is written.
    path.clear();
    EXPECT_EQ(SavePfxFromKeyFolder(certText, path, password), 53401);
    ASSERT_EQ(dialogs.saveShown.size(), 1u);
    EXPECT_EQ(dialogs.saveShown[0].path, Dir() + "/missing/folders/S.pfx");
    EXPECT_EQ(dialogs.saveShown[0].password, "");
    EXPECT_FALSE(std::filesystem::exists(Dir() + "/missing"));

    path.clear();
    password.clear();
    dialogs.saveAnswers.push_back(Typed(Dir() + "/missing/folders/S.pfx", "Abcdefg1"));
    ASSERT_EQ(SavePfxFromKeyFolder(certText, path, password), 0);
    EXPECT_EQ(password, "Abcdefg1");
    EXPECT_EQ(GetSetting("env.userPfxFilePwd"), "Abcdefg1");
    EXPECT_EQ(GetSetting("env.userPfxFilePath"), path);
    EXPECT_EQ(Mode(path), 0600u);
    ExpectOpens(path, "Abcdefg1", user);

    // A password given is used as it is, without a dialog.
    path = Dir() + "/given.pfx";
    password = "Given0Pw";
    ASSERT_EQ(SavePfxFromKeyFolder(certText, path, password), 0);
    EXPECT_EQ(dialogs.saveShown.size(), 2u);
    ExpectOpens(path, "Given0Pw", user);
}

TEST_F(PfxSavingTest, KeyFolderFailures) {
    const std::string certText = EncodeBase64Text(testpfx::Der(user.cert.get()));
    KeyFile("20260101000000001.p8", other);
    std::string path = Dir() + "/user.pfx", password = "Abcdefg1";
    EXPECT_EQ(SavePfxFromKeyFolder(certText, path, password), 52603); // no file holds its key
    EXPECT_FALSE(std::filesystem::exists(path));

    PromptRecorder boxes;
    SetSetting("env.userPfxFilePath", "");
    path.clear();
    EXPECT_EQ(SavePfxFromKeyFolder(certText, path, password), 52105);
    ASSERT_EQ(boxes.prompts.size(), 1u);
    EXPECT_EQ(CUtilLib::ANSItoUTF8(boxes.prompts[0].text), "憑證儲存路徑未指定");
}

TEST_F(PfxSavingTest, ExportForDeployment) {
    const std::string der = testpfx::Der(user.cert.get());
    {
        CCertStore my;
        ASSERT_TRUE(my.Open(CCertStore::kMy));
        ASSERT_TRUE(my.Add(testpfx::Der(other.cert.get()), CCertStore::AddMode::Always));
        // The friendly name as the platform keeps it: UTF-16LE with its terminator.
        const QString name = QString::fromUtf8("憑證 A123456789");
        const std::string friendly(reinterpret_cast<const char*>(name.utf16()), (name.size() + 1) * 2);
        ASSERT_TRUE(my.Add(der, CCertStore::AddMode::Always, StoreKey(user, "C2"), friendly));
    }
    CertFields fields;
    std::string pfx, cert, kind, program;
    EXPECT_EQ(ExportPfxForDeploy("C", kIssuer, fields, pfx, cert, kind, program), 54615);
    EXPECT_TRUE(dialogs.depShown.empty());
    EXPECT_EQ(ExportPfxForDeploy("A", kIssuer, fields, pfx, cert, kind, program), 55701);
    EXPECT_EQ(dialogs.depShown.size(), 1u);
    EXPECT_TRUE(pfx.empty());

    for (const char* password : {"pw", ""}) {
        DepCertForm chosen;
        chosen.password = password;
        chosen.browserKind = "2";
        chosen.browserPath = "/usr/bin/chromium";
        dialogs.depAnswers.push_back(chosen);
        fields.clear();
        ASSERT_EQ(ExportPfxForDeploy("A", kIssuer, fields, pfx, cert, kind, program), 0);
        EXPECT_EQ(kind, "2");
        EXPECT_EQ(program, "/usr/bin/chromium");
        EXPECT_EQ(fields["serial"], "A");
        EXPECT_EQ(fields["cn"], "A123456789-00-TEST");
        EXPECT_EQ(cert, EncodeBase64Text(der));
        EXPECT_EQ(pfx.find('\n'), std::string::npos);
        const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(pfx));
        const std::string file =
            env.Dir().Write(std::string("deploy-") + password + ".pfx", bytes.toStdString()).string();
        ExpectOpens(file, password, user);
        // The friendly name went along (the command prints it as bytes, so it is read here).
        const auto* der = reinterpret_cast<const unsigned char*>(bytes.constData());
        PKCS12* p12 = d2i_PKCS12(nullptr, &der, bytes.size());
        EVP_PKEY* key = nullptr;
        X509* read = nullptr;
        ASSERT_EQ(PKCS12_parse(p12, password, &key, &read, nullptr), 1);
        int length = 0;
        const unsigned char* alias = X509_alias_get0(read, &length);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(alias), static_cast<size_t>(length)), "憑證 A123456789");
        X509_free(read);
        EVP_PKEY_free(key);
        PKCS12_free(p12);
    }
}
