// The certificate confirmation in the whole chain: the demo user who logs in by person id has a
// certificate to confirm (its certificate list marks it, its account is listed under it), so the
// main client asks for the certificate's folder and password before its main window opens, signs
// with the real signing component and lets the demo broker check the signature. The same user
// signs every order: until its certificate password is stored on 3303 the order screen stops and
// opens 3303; then its order goes out signed and the broker's log names the signing certificate.
#include "SignedOrderChain.h"

namespace {

constexpr const char* kUser = "E123456784";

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

    std::string ConfirmLog() const {
        for (const auto& entry : std::filesystem::directory_iterator(m_root + "/diag"))
            if (entry.path().filename().string().starts_with("ca2confirm.")) return Read(entry.path());
        return {};
    }

    std::string m_userShown;
    bool m_bShown = false, m_bRefused = false;
};

TEST_F(CertConfirmChainTest, UserConfirmsItsCertificateThenSignsItsOrders) {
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
    EXPECT_NE(broker.find(std::string("of ") + kUser + " signed by " + kUser + "-00-20240005, answered 0"),
              std::string::npos)
        << broker;
}
