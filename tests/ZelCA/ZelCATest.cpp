// The CA interface as the form main frame and the order buttons use it: loaded by name, Init with
// the user's records, signers prepared in the background, a block signed at each call.
#include "CaSettings/CaSettings.h"
#include "Gallery.h"
#include "IZelCA.h"
#include "TempDir.h"
#include "TestPfx.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/system/ModuleLoader.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelUserInfo.h"
#include "usersecret/UserSecret.h"

#include <gtest/gtest.h>

#include <openssl/pkcs7.h>

#include <QThread>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace fs = std::filesystem;

namespace {

const char* const kUser = "E123456784";
const char* const kRightPassword = "Twenty-Characters-Pw"; // longer than the 10-byte field of old
const char* const kEmpty = "0000000000000000";

const testpfx::Authority& Ca() {
    static const testpfx::Authority authority(testpfx::KeyType::Rsa);
    return authority;
}

// The fields of a signature block; empty when the block is out of form.
std::vector<std::string> Fields(const std::string& block) {
    std::vector<std::string> fields;
    for (size_t at = 0; at < block.size();) {
        if (block.size() - at < 4) return {};
        const size_t length = std::stoul(block.substr(at, 4));
        if (block.size() - at - 4 < length) return {};
        fields.push_back(block.substr(at + 4, length));
        at += 4 + length;
    }
    return fields;
}

// The digest of the single signer of an escaped Base64 PKCS#7 signature.
int DigestOf(const std::string& escaped) {
    std::string base64;
    for (size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] == '%') {
            base64 += static_cast<char>(std::stoi(escaped.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            base64 += escaped[i];
        }
    }
    std::string der(base64.size(), '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(der.data()),
                                       reinterpret_cast<const unsigned char*>(base64.data()), int(base64.size()));
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
    PKCS7* p7 = length > 0 ? d2i_PKCS7(nullptr, &bytes, length) : nullptr;
    if (!p7) return NID_undef;
    STACK_OF(PKCS7_SIGNER_INFO)* signers = PKCS7_get_signer_info(p7);
    X509_ALGOR* digest = nullptr;
    if (sk_PKCS7_SIGNER_INFO_num(signers) == 1)
        PKCS7_SIGNER_INFO_get0_algs(sk_PKCS7_SIGNER_INFO_value(signers, 0), nullptr, &digest, nullptr);
    const int nid = digest ? OBJ_obj2nid(digest->algorithm) : NID_undef;
    PKCS7_free(p7);
    return nid;
}

class ZelCATest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureWidgetApp();
        for (const char* folder : {"Bin", "Data/UserDef", "Log", "config", "a", "b", "empty", "p12"})
            fs::create_directories(m_root.path() / folder);
        m_root.Write("Data/UserDef/PelionConf.xml", "<?xml version=\"1.0\"?><PELION><LOG>YES</LOG></PELION>");
        CEnvMgr::Reset((m_root.path() / "Bin/Main").string());
        ::setenv("XDG_CONFIG_HOME", (m_root.path() / "config").c_str(), 1);
        CUserSecret::Reset();
        m_previousPrompt = CPrompt::SetHandler([](const std::string&, const std::string&, uint32_t) { return 1; });
        ASSERT_TRUE(m_module.Load("ZelCA", std::string(ZEL_BINARY_DIR) + "/Bin")) << m_module.GetError();
        m_create = m_module.Function<IZelCA* (*)()>("CreateZelCA");
        m_destroy = m_module.Function<void (*)(IZelCA*)>("DestroyZelCA");
        ASSERT_TRUE(m_create && m_destroy);
        for (const char* id : {"A123456789", "B223456781"}) {
            testpfx::Identity identity = Ca().IssueIdentity(testpfx::UserSpec(id));
            ASSERT_TRUE(testpfx::WriteBytes(Folder(id[0] == 'A' ? "a" : "b") + "/Brelmont.pfx",
                                            testpfx::PfxBytes(kRightPassword, {&identity})));
        }
        testpfx::Identity p12 = Ca().IssueIdentity(testpfx::UserSpec("C123456782"));
        ASSERT_TRUE(testpfx::WriteBytes(Folder("p12") + "/CERTSIG.P12", testpfx::PfxBytes(kRightPassword, {&p12})));
        m_user.m_strUserID = kUser;
        m_user.m_strCAFlag = "Y";
    }
    void TearDown() override {
        Close();
        CPrompt::SetHandler(m_previousPrompt);
        ::unsetenv("XDG_CONFIG_HOME");
        CUserSecret::Reset();
        CEnvMgr::Reset();
    }

    std::string Folder(const char* name) const { return (m_root.path() / name).string(); }
    IZelCA& Open() {
        Close();
        m_ca = m_create();
        m_ca->Init(0, nullptr, &m_user);
        return *m_ca;
    }
    void Close() {
        if (m_ca) m_destroy(m_ca);
        m_ca = nullptr;
    }
    // Sign until the ID's signer is no longer being prepared; the last result and block.
    int SignWhenPrepared(const std::string& id, std::string& block) {
        int result = -1;
        for (int i = 0; i < 400 && result == -1; ++i) {
            m_ca->FreeSignature();
            result = m_ca->Sign(id, "");
            if (result == -1) std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        block = m_ca->GetSignature();
        m_ca->FreeSignature();
        return result;
    }

    TempDir m_root;
    CModuleLoader m_module;
    IZelCA* (*m_create)() = nullptr;
    void (*m_destroy)(IZelCA*) = nullptr;
    IZelCA* m_ca = nullptr;
    ZelUserInfo m_user;
    CPrompt::Handler m_previousPrompt;
};

TEST_F(ZelCATest, PreparedSignersAnswerByTheirState) {
    m_user.m_mapCAInfo = {{"A123456789", {"", "Y", kRightPassword, Folder("a")}},
                          {"B223456781", {"", "Y", "wrong-password", Folder("b")}},
                          {"C123456782", {"", "Y", "", Folder("p12")}},
                          {"D223456783", {"", "Y", kRightPassword, Folder("empty")}},
                          {"F100000001", {"", "N", "", ""}}};
    IZelCA& ca = Open();
    struct Case {
        const char* id;
        int result;
    };
    for (const Case& c : {Case{"A123456789", 3}, Case{" B223456781 ", -2}, Case{"C123456782", -7},
                          Case{"D223456783", -7}, Case{"F100000001", 3}, Case{"X999999999", -7}}) {
        SCOPED_TRACE(c.id);
        std::string block;
        EXPECT_EQ(SignWhenPrepared(c.id, block), c.result);
        if (c.result != 3 || c.id[0] == 'F') {
            EXPECT_EQ(block, kEmpty);
        }
    }
    // Mode 3: only IDs whose own flag asks for it sign; an ID without a record signs nothing.
    m_user.m_strCAFlag = "I";
    EXPECT_TRUE(ca.NeedSignByID("A123456789"));
    EXPECT_FALSE(ca.NeedSignByID("F100000001"));
    EXPECT_FALSE(ca.NeedSignByID("X999999999"));
    // Mode 2 signs nothing.
    m_user.m_strCAFlag = "N";
    EXPECT_EQ(ca.Sign("A123456789", ""), 2);
    EXPECT_EQ(ca.GetSignature(), kEmpty);
    EXPECT_FALSE(ca.NeedSignByID("A123456789"));

    // The log (LOG=YES) tells the preparations, is the user's alone and holds no password.
    const fs::path log = m_root.path() / "Log/ZelCA.log";
    const std::string text = m_root.Read("Log/ZelCA.log");
    EXPECT_NE(text.find("Select User[5208]"), std::string::npos) << text;
    EXPECT_EQ(fs::status(log).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    for (const char* secret : {kRightPassword, "wrong-password"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

TEST_F(ZelCATest, EachCallSignsAFreshBlockThatVerifies) {
    m_user.m_mapCAInfo = {{"A123456789", {"", "Y", kRightPassword, Folder("a")}},
                          {"B223456781", {"", "Y", kRightPassword, ""}}};
    IZelCA& ca = Open();
    std::string first, second;
    ASSERT_EQ(SignWhenPrepared("A123456789", first), 3);
    std::vector<std::string> fields = Fields(first);
    ASSERT_EQ(fields.size(), 4u) << first;
    EXPECT_EQ(fields[0], "");
    EXPECT_EQ(fields[2], "");
    EXPECT_EQ(fields[3], "A123456789");
    std::string signer;
    // The component signs the text's UTF-16LE bytes: the user id, then the time.
    const std::string content = Ca().VerifiedContent(fields[1], &signer);
    std::string user16;
    for (const char c : std::string(kUser))
        user16 += std::string{c, '\0'};
    EXPECT_TRUE(content.starts_with(user16)) << content.size();
    EXPECT_EQ(signer, "A123456789-00-TEST");
    EXPECT_EQ(DigestOf(fields[1]), NID_sha1);
    // The signed text carries the time: a call a second later signs anew.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ASSERT_EQ(SignWhenPrepared("A123456789", second), 3);
    EXPECT_NE(Fields(second).at(1), fields[1]);

    // An order signs its own text with SHA-256; an ID without a stored folder gives -5.
    EXPECT_EQ(ca.SignOrder("A123456789", "order 2330 buy 1"), 3);
    fields = Fields(ca.GetSignature());
    ca.FreeSignature();
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(DigestOf(fields[1]), NID_sha256);
    EXPECT_NE(Ca().VerifiedContent(fields[1]).size(), 0u);
    EXPECT_EQ(ca.SignOrder("B223456781", "order"), -5);
    EXPECT_EQ(ca.GetSignature(), kEmpty);
    ca.FreeSignature();

    // Mode 4: the signed text, the PKCS#1 signature, the certificate, its serial and the ID.
    m_user.m_strCAFlag = "S";
    EXPECT_EQ(ca.Sign("A123456789", ""), 3);
    fields = Fields(ca.GetSignature());
    ca.FreeSignature();
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_TRUE(fields[0].starts_with(kUser));
    EXPECT_FALSE(fields[1].empty());
    EXPECT_FALSE(fields[2].empty());
    EXPECT_FALSE(fields[3].empty());
    EXPECT_EQ(fields[4], "A123456789");
}

TEST_F(ZelCATest, RecordsSaveAndPrepareTheSignersAgain) {
    m_user.m_mapCAInfo = {{"A123456789", {"", "Y", "", ""}}, {"B223456781", {"", "Y", "", ""}}};
    IZelCA& ca = Open();
    std::string block;
    EXPECT_EQ(SignWhenPrepared("A123456789", block), -7);
    EXPECT_FALSE(ca.ProcessCAInfo(1, {{"A123456789", {"", "Y", kRightPassword, Folder("a")}}}));
    EXPECT_EQ(SignWhenPrepared("A123456789", block), -7);

    // Mode 3 keeps the other records; the ID becomes ready in a bounded wait.
    ASSERT_TRUE(ca.ProcessCAInfo(3, {{"A123456789", {"", "Y", kRightPassword, Folder("a")}}}));
    EXPECT_EQ(SignWhenPrepared("A123456789", block), 3);
    EXPECT_EQ(m_user.m_mapCAInfo.count("B223456781"), 1u);

    // The password and folder come back from edca.dat at the next start, whole.
    std::vector<CaSettingsEntry> stored;
    ASSERT_TRUE(CCaSettings::ReadAll(kUser, stored));
    EXPECT_EQ(stored.size(), 2u);
    m_user.m_mapCAInfo = {{"A123456789", {"", "Y", "", ""}}};
    IZelCA& again = Open();
    IZelCA::CARecord record;
    ASSERT_TRUE(again.GetUserCAInfo("A123456789", record));
    EXPECT_EQ(record[2], kRightPassword);
    EXPECT_EQ(record[3], Folder("a"));
    EXPECT_EQ(SignWhenPrepared("A123456789", block), 3);

    // Mode 4 drops the records it is not given; without records the file goes.
    ASSERT_TRUE(again.ProcessCAInfo(4, {{"B223456781", {"", "N", "", ""}}}));
    EXPECT_EQ(m_user.m_mapCAInfo.count("A123456789"), 0u);
    EXPECT_EQ(SignWhenPrepared("A123456789", block), -7);
    again.RemoveUserCAInfo("B223456781");
    ASSERT_TRUE(again.ProcessCAInfo(2, {}));
    EXPECT_FALSE(fs::exists(CCaSettings::FilePath(kUser)));
}

// A certificate file renewed in place after its selection (the certificate manager saves the new
// one over the old) is selected again at the next signature, with the record's password: the new
// key signs at once, and a file the record's password no longer opens signs nothing.
TEST_F(ZelCATest, ARenewedCertificateFileIsSelectedAgainWithTheRecordsPassword) {
    m_user.m_mapCAInfo = {{"A123456789", {"", "Y", kRightPassword, Folder("a")}}};
    IZelCA& ca = Open();
    const auto signerOf = [&](int expected) {
        EXPECT_EQ(ca.Sign("A123456789", ""), expected);
        const std::vector<std::string> fields = Fields(ca.GetSignature());
        ca.FreeSignature();
        std::string signer;
        if (fields.size() == 4) Ca().VerifiedContent(fields[1], &signer);
        return signer;
    };
    const auto renew = [&](const char* commonName, const char* password) {
        testpfx::CertSpec spec = testpfx::UserSpec("A123456789");
        spec.commonName = commonName;
        testpfx::Identity identity = Ca().IssueIdentity(spec);
        ASSERT_TRUE(testpfx::WriteBytes(Folder("a") + "/Brelmont.pfx", testpfx::PfxBytes(password, {&identity})));
    };
    std::string block;
    ASSERT_EQ(SignWhenPrepared("A123456789", block), 3);

    renew("A123456789-01-TEST", kRightPassword);
    EXPECT_EQ(signerOf(3), "A123456789-01-TEST");
    EXPECT_EQ(signerOf(3), "A123456789-01-TEST");

    const auto refused = [&] {
        for (int call = 0; call < 2; ++call) { // the selection again, and the call after it
            EXPECT_EQ(ca.Sign("A123456789", ""), -2);
            EXPECT_EQ(ca.GetSignature(), kEmpty);
            ca.FreeSignature();
        }
    };
    renew("A123456789-02-TEST", "Another-Password");
    refused();
    // A file that failed its selection is tried again once it changes.
    renew("A123456789-03-TEST", kRightPassword);
    EXPECT_EQ(signerOf(3), "A123456789-03-TEST");
    renew("A123456789-02-TEST", "Another-Password");
    refused();
    // The new password stored (3303) prepares the signer again.
    ASSERT_TRUE(ca.ProcessCAInfo(3, {{"A123456789", {"", "Y", "Another-Password", Folder("a")}}}));
    ASSERT_EQ(SignWhenPrepared("A123456789", block), 3);
    std::string signer;
    Ca().VerifiedContent(Fields(block).at(1), &signer);
    EXPECT_EQ(signer, "A123456789-02-TEST");
}

// A certificate on a removable disk pulled after login: the key selected from it goes on signing,
// and the disk put back with a renewed file selects that one.
TEST_F(ZelCATest, ACertificateFileGoneAfterItsSelectionStillSigns) {
    m_user.m_mapCAInfo = {{"A123456789", {"", "Y", kRightPassword, Folder("a")}}};
    IZelCA& ca = Open();
    std::string block;
    ASSERT_EQ(SignWhenPrepared("A123456789", block), 3);
    fs::remove_all(Folder("a"));
    for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(ca.SignOrder("A123456789", "order 2330 buy 1"), 3);
        const std::vector<std::string> fields = Fields(ca.GetSignature());
        ca.FreeSignature();
        ASSERT_EQ(fields.size(), 4u);
        std::string signer;
        EXPECT_NE(Ca().VerifiedContent(fields[1], &signer).size(), 0u);
        EXPECT_EQ(signer, "A123456789-00-TEST");
    }

    testpfx::CertSpec spec = testpfx::UserSpec("A123456789");
    spec.commonName = "A123456789-01-TEST";
    testpfx::Identity renewed = Ca().IssueIdentity(spec);
    fs::create_directories(Folder("a"));
    ASSERT_TRUE(testpfx::WriteBytes(Folder("a") + "/Brelmont.pfx", testpfx::PfxBytes(kRightPassword, {&renewed})));
    EXPECT_EQ(ca.Sign("A123456789", ""), 3);
    std::string signer;
    Ca().VerifiedContent(Fields(ca.GetSignature()).at(1), &signer);
    ca.FreeSignature();
    EXPECT_EQ(signer, "A123456789-01-TEST");
}

TEST_F(ZelCATest, CertificatePasswordCheck) {
    IZelCA& ca = Open();
    EXPECT_EQ(ca.CheckCAPasswd("A123456789", "", kRightPassword), -5);
    EXPECT_EQ(ca.CheckCAPasswd("A123456789", Folder("empty"), kRightPassword), -7);
    EXPECT_EQ(ca.CheckCAPasswd("A123456789", Folder("a"), "wrong-password"), 5208);
    EXPECT_EQ(ca.CheckCAPasswd("A123456789", Folder("a"), kRightPassword), 0);
    // A folder with only "certsig.p12" (any letter case) selects that file.
    EXPECT_EQ(ca.CheckCAPasswd("C123456782", Folder("p12"), kRightPassword), 0);
}

TEST_F(ZelCATest, DestroyedWhilePreparingWaitsForItsWorker) {
    for (int i = 0; i < 6; ++i)
        m_user.m_mapCAInfo["A12345678" + std::to_string(i)] = {"", "Y", kRightPassword, Folder("a")};
    Open();
    Close(); // joins the worker mid-way; a sanitiser run reports any thread left behind
    m_user.m_mapCAInfo.clear();
    EXPECT_EQ(Open().Sign("A123456780", ""), -7);
}

} // namespace
