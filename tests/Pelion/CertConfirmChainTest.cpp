// The certificate confirmation in the whole chain: the demo user who logs in by person id has a
// certificate to confirm (its certificate list marks it, its account is listed under it), so the
// main client asks for the certificate's folder and password before its main window opens, signs
// with the real signing component and lets the demo broker check the signature. The same user
// signs every order: until its certificate password is stored on 3303 the order screen stops and
// opens 3303; then its order goes out signed and the broker's log names the signing certificate
// (common name and serial number).
// The user then revokes the certificate through the certificate gateway: the next order is
// refused as revoked, the certificate manager's apply workflow gets a new certificate and saves it
// where it saves one by default, 3303 takes that folder with the new password, and the order is
// signed with the new certificate and placed. Revoked again, the certificate gives way to one saved
// over the same file with the same password: the next order is signed with it, 3303 untouched.
// Apart from that, a re-login of the communications program while the confirmation waits for its
// user: the confirmation made afterwards goes in the new session and passes.
#include "SignedOrderChain.h"

#include "../Vantor/ScopedEnv.h"
#include "TempDir.h"
#include "TestPfx.h"
#include "certs/CertFields.h"
#include "dialogs/VantorDialogs.h"
#include "gateway/GatewaySettings.h"
#include "gateway/HalgateApi.h"
#include "gateway/HalgateState.h"
#include "usersecret/UserSecret.h"

namespace {

constexpr const char* kUser = "E123456784";

// The broker's line for an order of the user signed with the certificate of that PFX file: its
// common name and serial number (the name stays the same across a renewal, the serial does not).
std::string SignedBy(const std::string& pfx, const std::string& password) {
    const testpfx::Cert cert = testpfx::OpenPfx(pfx, password);
    EXPECT_TRUE(cert) << pfx;
    const std::string serial = cert ? Vantor::SerialText(testpfx::Der(cert.get())) : std::string();
    EXPECT_FALSE(serial.empty());
    return std::string("of ") + kUser + " signed by " + kUser + "-00-20240005 (serial " + serial + "), answered 0";
}

// The manager's save box answered as its user does: the path it shows is kept, a new password is
// typed twice and OK checks it against the box's rules.
class CTypedSaveBox : public Vantor::IVantorDialogs {
public:
    explicit CTypedSaveBox(std::string password) : m_password(std::move(password)) {
        Vantor::SetVantorDialogs(this);
    }
    ~CTypedSaveBox() override { Vantor::SetVantorDialogs(nullptr); }
    CTypedSaveBox(const CTypedSaveBox&) = delete;
    CTypedSaveBox& operator=(const CTypedSaveBox&) = delete;

    bool SavePfx(Vantor::SavePfxForm& form) override {
        shownPath = form.path;
        const std::string refusal = Vantor::CheckSavePfxFields(form.path, m_password, m_password, form.rules);
        EXPECT_EQ(refusal, "") << form.prompt;
        form.password = m_password;
        return refusal.empty();
    }
    bool LoadPfx(Vantor::LoadPfxForm&) override { return false; }
    bool ChangePfxPwd(Vantor::ChgPfxPwdForm&) override { return false; }
    bool DepCert(Vantor::DepCertForm&) override { return false; }
    bool DepCertNoPwd(Vantor::DepCertForm&) override { return false; }

    std::string shownPath;

private:
    std::string m_password;
};

} // namespace

class CertConfirmChainTest : public CSignedOrderChainTest {
protected:
    void BeforeStart() override {
        LogInAs(kUser);
        // The confirmation's diagnostic log is written only where its folder exists.
        std::filesystem::create_directories(m_root + "/diag");
    }

    // The confirmation shows before the main window: a wrong password is refused with the
    // component's message and the dialog stays; the note's password and the PFX's folder pass.
    void BeforeStartScreen() override {
        OpenTheBox();
        ASSERT_FALSE(HasFatalFailure());
        m_driver({"set", "modal", "1008", "wrong-pass"});
        m_driver({"click", "modal", "1011"});
        m_bRefused = WaitFor([&] { return LoggedBox("(5208)"); }, 60000);
        m_driver.Picture("modal", "ca_confirm");
        m_driver({"set", "modal", "1008", QString::fromStdString(m_password)});
        m_driver({"click", "modal", "1011"});
    }

    // The certificate manager's part, in this process against the demo gateway: logged in as the
    // user, with a home folder of its own, where it saves a new certificate by default.
    class CManager {
    public:
        explicit CManager(const std::string& root)
            : m_home("HOME", m_dir.str()), m_data("XDG_DATA_HOME", m_dir.str() + "/data"),
              m_config("XDG_CONFIG_HOME", m_dir.str() + "/config") {
            CEnvMgr::Reset(root + "/Bin/Vantor");
            CUserSecret::Reset();
            Vantor::ResetHalgate();
            Vantor::ResetSettings();
        }
        ~CManager() {
            Vantor::ResetHalgate();
            Vantor::ResetSettings();
            CUserSecret::Reset();
            CEnvMgr::Reset();
        }
        CManager(const CManager&) = delete;
        CManager& operator=(const CManager&) = delete;

        // The user's cn once logged in; the mobile number the one-time passwords go to.
        std::string LogIn(const std::string& password, std::string& mobile) {
            std::string birthday, email, text;
            EXPECT_EQ(Vantor::CHalgateApi::Instance().DoLogin(kUser, password, birthday, mobile, email, text),
                      0)
                << text;
            mobile = mobile.substr(0, mobile.find(','));
            return Vantor::CHalgateApi::Instance().GetCn(kUser);
        }

    private:
        TempDir m_dir;
        ScopedEnv m_home, m_data, m_config;
    };

    // The code the gateway "sent" last (its stand-in for the text message).
    std::string LastOtp() {
        const std::string log = Read(m_system.Broker().State() + "/certgateway/otp.log");
        const size_t end = log.find_last_not_of('\n');
        const size_t start = log.find_last_of(' ', end);
        return end == std::string::npos || start == std::string::npos ? std::string()
                                                                      : log.substr(start + 1, end - start);
    }

    // The box before the main window, its input rows shown with the PFX's folder typed in.
    void OpenTheBox() {
        std::string caption;
        ASSERT_TRUE(m_driver.Until({"caption", "modal"}, [](const std::string& c) { return c == "憑證認證"; }, // UTF-8
                                   120000, &caption))
            << caption << "\n"
            << Log();
        m_bShown = true;
        m_userShown = m_driver({"prop", "modal", "1007.text"});
        m_driver({"click", "modal", "1012"}); // the input rows
        m_driver({"set", "modal", "1009", QString::fromStdString(std::filesystem::path(m_pfx).parent_path().string())});
    }

    std::string ConfirmLog() const {
        for (const auto& entry : std::filesystem::directory_iterator(m_root + "/diag"))
            if (entry.path().filename().string().starts_with("ca2confirm.")) return Read(entry.path());
        return {};
    }

    std::string m_userShown;
    bool m_bShown = false, m_bRefused = false;
};

TEST_F(CertConfirmChainTest, UserConfirmsItsCertificateSignsAndAfterItsRevocationSignsWithANewOne) {
    // SetUp got to the start screen: the confirmation passed the broker's check.
    EXPECT_TRUE(m_bShown);
    EXPECT_EQ(m_userShown, kUser);
    EXPECT_TRUE(m_bRefused) << Log();
    const std::string log = ConfirmLog();
    EXPECT_NE(log.find("BRDurododideATL loaded OK"), std::string::npos) << log;
    EXPECT_NE(log.find("User Confirmed CA Path/Pass"), std::string::npos) << log;
    // Nothing was stored: the save box was left as it was.
    EXPECT_EQ(log.find("User Updated CA Settings"), std::string::npos) << log;
    EXPECT_EQ(log.find("User Cancel"), std::string::npos) << log;

    CScreenDriver& d = m_driver;
    FillOrder();
    ASSERT_FALSE(HasFatalFailure());
    d({"click", "2101", "Send"});
    std::string status;
    EXPECT_TRUE(d.Until(
        {"prop", "2101", "Status.TEXT"}, [](const std::string& s) { return s.starts_with("委託簽章失敗"); },
        20000, &status))
        << status;
    EXPECT_TRUE(d.Until(
        {"prop", "3303", "Status.TEXT"},
        [](const std::string& s) { return s.find("尚未儲存憑證密碼") != std::string::npos; }, 30000))
        << Log();
    m_system.Broker().StandardError(); // what the broker said so far

    StoreCertificatePassword(kUser);
    ASSERT_FALSE(HasFatalFailure());
    const std::string number = PlaceSignedOrder("9A95-0045678", "certificate_user_order");
    ASSERT_FALSE(number.empty());
    const std::string broker = m_system.Broker().StandardError().toStdString();
    const std::string signedBy = SignedBy(m_pfx, m_password);
    EXPECT_NE(broker.find(signedBy), std::string::npos) << broker;

    // --- The certificate revoked through the gateway: the next order is refused as revoked. ---
    ASSERT_TRUE(m_system.StartCertGateway()) << m_system.Output();
    const std::string newPassword = "Renew2Cert"; // 10 characters, the most the certificate box takes
    // The manager keeps its home folder, with the new file, to the end of the test.
    CManager manager(m_root);
    std::string mobile;
    const std::string cn = manager.LogIn(m_system.Broker().Password(kUser), mobile);
    ASSERT_EQ(cn, std::string(kUser) + "-00-20240005");
    ASSERT_EQ(Vantor::CHalgateApi::Instance().RevokeCert(cn), 0);

    FillOrder();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(SendAndConfirm("9A95-0045678", "revoked_certificate"));
    EXPECT_TRUE(d.Until(
        {"prop", "2101", "Status.TEXT"},
        [](const std::string& s) { return s == "委託失敗 (80016)憑證已註銷，請至憑證管理程式申請"; }, 30000,
        &status))
        << status;
    d.Picture("2101", "2101_revoked_certificate_refused");

    // --- A new certificate from the manager's apply workflow, saved where it saves one. ---
    std::string text;
    ASSERT_EQ(Vantor::CHalgateApi::Instance().SendOtp(kUser, "sms", mobile, text), 0) << text;
    ASSERT_EQ(Vantor::CHalgateApi::Instance().ValidateOtp(kUser, LastOtp(), text), 0) << text;
    CTypedSaveBox saveBox(newPassword);
    ASSERT_EQ(Vantor::CHalgateApi::Instance().ApplyCertToPfx(cn, text), 0) << text;
    const std::string savedPath = saveBox.shownPath;
    EXPECT_EQ(savedPath, Vantor::GetUserHome() + "/Certs/Brelmont.pfx");
    ASSERT_TRUE(std::filesystem::exists(savedPath));

    // --- 3303 takes the folder the manager saved into, as it is: no file renamed by hand. ---
    StoreCertificatePassword(kUser, std::filesystem::path(savedPath).parent_path().string(), newPassword);
    ASSERT_FALSE(HasFatalFailure());
    d.Picture("3303", "3303_new_certificate");
    m_system.Broker().StandardError(); // what the broker said so far
    FillOrder();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(PlaceSignedOrder("9A95-0045678", "new_certificate_order").empty());
    const std::string renewed = m_system.Broker().StandardError().toStdString();
    const std::string signedByNew = SignedBy(savedPath, newPassword);
    EXPECT_NE(signedByNew, signedBy);
    EXPECT_NE(renewed.find(signedByNew), std::string::npos) << renewed;

    // --- Once more, saved over the file 3303 names, with the same password: 3303 untouched, the
    //     next order is signed with the new key, not with the revoked one selected before. ---
    ASSERT_EQ(Vantor::CHalgateApi::Instance().RevokeCert(cn), 0);
    ASSERT_EQ(Vantor::CHalgateApi::Instance().SendOtp(kUser, "sms", mobile, text), 0) << text;
    ASSERT_EQ(Vantor::CHalgateApi::Instance().ValidateOtp(kUser, LastOtp(), text), 0) << text;
    {
        CTypedSaveBox sameBox(newPassword);
        ASSERT_EQ(Vantor::CHalgateApi::Instance().ApplyCertToPfx(cn, text), 0) << text;
        EXPECT_EQ(sameBox.shownPath, savedPath);
    }
    FillOrder();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(PlaceSignedOrder("9A95-0045678", "same_file_certificate_order").empty())
        << m_system.Broker().StandardError().toStdString();
    const std::string sameFile = m_system.Broker().StandardError().toStdString();
    const std::string signedBySameFile = SignedBy(savedPath, newPassword);
    EXPECT_NE(signedBySameFile, signedByNew);
    EXPECT_NE(sameFile.find(signedBySameFile), std::string::npos) << sameFile;
}

// The broker restarts on its ports while the confirmation waits for its user: the communications
// program logs in again, in a session with another tag, and the confirmation made afterwards is
// signed for that session and passes; the main window then opens on the login it registers for.
class CertConfirmAfterReloginChainTest : public CertConfirmChainTest {
protected:
    // The communications program keeps its log, which tells when the re-login has ended.
    void BeforeStart() override {
        CertConfirmChainTest::BeforeStart();
        std::ofstream(m_root + "/Data/UserDef/PelionConf.xml") << "<PELIONCONF><LOG>YES</LOG></PELIONCONF>";
    }
    void BeforeStartScreen() override {
        OpenTheBox();
        ASSERT_FALSE(HasFatalFailure());
        m_system.Broker().Kill();
        ASSERT_TRUE(m_system.Broker().Start({"--bus-port", QString::number(m_system.Bus().Port())}))
            << m_system.Broker().Output();
        // The re-login ends when the communications program tells the main window it is back.
        const std::string pelionLog = m_root + "/Log/PelionDlg.log";
        ASSERT_TRUE(WaitFor([&] { return Read(pelionLog).find("> ReCall-Main") != std::string::npos; }, 120000))
            << Read(pelionLog);
        m_driver({"set", "modal", "1008", QString::fromStdString(m_password)});
        m_driver({"click", "modal", "1011"});
    }
};

TEST_F(CertConfirmAfterReloginChainTest, ConfirmationAfterAReloginPassesAndTheMainWindowOpens) {
    // SetUp got to the start screen: the confirmation passed the broker's check.
    EXPECT_TRUE(m_bShown);
    const std::string log = ConfirmLog();
    EXPECT_NE(log.find("User Confirmed CA Path/Pass"), std::string::npos) << log;
    EXPECT_FALSE(LoggedBox("伺服器檢驗失敗")) << Log();
}
