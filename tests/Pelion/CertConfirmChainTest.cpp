// The certificate confirmation in the whole chain: the demo user who logs in by person id has a
// certificate to confirm (its certificate list marks it, its account is listed under it), so the
// main client asks for the certificate's folder and password before its main window opens, signs
// with the real signing component and lets the demo broker check the signature.
#include "ScreenChain.h"

#include "ZelCommon/Profile.h"

#include <filesystem>
#include <fstream>

namespace {

constexpr const char* kUser = "E123456784";

} // namespace

class CertConfirmChainTest : public CScreenChainTest {
protected:
    void BeforeSystemStart() override { ASSERT_TRUE(m_system.InitCertificates()) << m_system.Output(); }

    void BeforeStart() override {
        // The note's [Login] names the user the login window logs in.
        const std::string note = Note();
        std::string text = Read(note);
        const std::string head = "[Login]\nUser=";
        const size_t at = text.find(head);
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at + head.size(), text.find('\n', at + head.size()) - at - head.size(), kUser);
        std::ofstream(note, std::ios::binary | std::ios::trunc) << text;
        // The confirmation's diagnostic log is written only where its folder exists.
        std::filesystem::create_directories(m_root + "/diag");
        m_pfx = CProfile::GetString(note, kUser, "PfxFile");
        m_password = CProfile::GetString(note, kUser, "PfxPassword");
        ASSERT_FALSE(m_pfx.empty());
        ASSERT_FALSE(m_password.empty());
    }

    // The confirmation shows before the main window: a wrong password is refused with the
    // component's message and the dialog stays; the note's password and the PFX's folder pass.
    void BeforeStartScreen() override {
        std::string caption;
        ASSERT_TRUE(m_driver.Until({"caption", "modal"}, [](const std::string& c) { return c == "憑證認證"; }, // UTF-8
                                   120000, &caption))
            << caption << "\n"
            << Log();
        m_bShown = true;
        m_userShown = m_driver({"prop", "modal", "1007.text"});
        m_driver({"click", "modal", "1012"}); // the input rows
        m_driver({"set", "modal", "1009", QString::fromStdString(std::filesystem::path(m_pfx).parent_path().string())});
        m_driver({"set", "modal", "1008", "wrong-pass"});
        m_driver({"click", "modal", "1011"});
        m_bRefused = WaitFor([&] { return LoggedBox("(5208)"); }, 60000);
        m_driver.Picture("modal", "ca_confirm");
        m_driver({"set", "modal", "1008", QString::fromStdString(m_password)});
        m_driver({"click", "modal", "1011"});
    }

    std::string Note() { return m_system.Broker().State() + "/demo-credentials.ini"; }
    std::string ConfirmLog() const {
        for (const auto& entry : std::filesystem::directory_iterator(m_root + "/diag"))
            if (entry.path().filename().string().starts_with("ca2confirm.")) return Read(entry.path());
        return {};
    }

    std::string m_pfx, m_password, m_userShown;
    bool m_bShown = false, m_bRefused = false;
};

TEST_F(CertConfirmChainTest, UserConfirmsItsCertificateBeforeTheMainWindowOpens) {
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
}
