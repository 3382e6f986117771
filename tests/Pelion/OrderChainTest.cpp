// A user who signs every order, in the whole chain: the certificate password stored through
// screen 3303, an order from 2101 confirmed in 2109, signed by the real signing component over
// the order's content and checked by the demo broker against the demo CA; the order number comes
// back into the screen.
#include "ScreenChain.h"

#include "ZelCommon/Profile.h"

#include <QThread>

#include <filesystem>
#include <fstream>

namespace {

constexpr const char* kUser = "DEMO00023";
constexpr const char* kPersonId = "B223456781";

} // namespace

class OrderChainTest : public CScreenChainTest {
protected:
    void BeforeSystemStart() override { ASSERT_TRUE(m_system.InitCertificates()) << m_system.Output(); }

    void BeforeStart() override {
        const std::string note = m_system.Broker().State() + "/demo-credentials.ini";
        std::string text = Read(note);
        const std::string head = "[Login]\nUser=";
        const size_t at = text.find(head);
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at + head.size(), text.find('\n', at + head.size()) - at - head.size(), kUser);
        std::ofstream(note, std::ios::binary | std::ios::trunc) << text;
        m_pfx = CProfile::GetString(note, kUser, "PfxFile");
        m_password = CProfile::GetString(note, kUser, "PfxPassword");
        ASSERT_FALSE(m_pfx.empty());
        ASSERT_FALSE(m_password.empty());
    }

    std::string m_pfx, m_password;
};

TEST_F(OrderChainTest, ASignedOrderFromTheOrderScreenIsConfirmedAndFilled) {
    CScreenDriver& d = m_driver;
    auto nonEmpty = [](const std::string& v) { return !v.empty(); };

    // --- 3303: the certificate's folder and password are stored for the user's id. ---
    d({"open", "3303"});
    ASSERT_TRUE(d.Until(
        {"prop", "3303", "Status.TEXT"}, [](const std::string& s) { return s.find("尚未儲存憑證密碼") != std::string::npos; },
        30000))
        << Log();
    d({"set", "3303", "Folder", QString::fromStdString(std::filesystem::path(m_pfx).parent_path().string())});
    d({"set", "3303", "Password", QString::fromStdString(m_password)});
    d({"click", "3303", "Save"});
    ASSERT_TRUE(d.Until(
        {"prop", "3303", "Status.TEXT"}, [](const std::string& s) { return s == std::string(kPersonId) + " 憑證密碼已儲存"; },
        30000))
        << Log();

    // --- 2101: 2330 at the reference price, a board lot. ---
    d({"open", "2101"});
    ASSERT_TRUE(d.ChooseCode("2101", "2330")) << Log();
    d({"set", "2101", "Price", "1450"});
    d({"set", "2101", "Qty", "1000"});
    d.Picture("2101", "2101_signed_order_filled_in");
    // The signer is prepared in the background after the save: until it is ready the order is
    // refused before anything is sent, and the user tries again.
    std::string caption;
    bool confirmed = false;
    for (int attempt = 0; attempt < 20 && !confirmed; ++attempt) {
        d({"click", "2101", "Send"});
        std::string status;
        d.Until(
            {"prop", "2101", "Status.TEXT"},
            [](const std::string& s) { return s == "委託確認中…" || s.starts_with("委託簽章失敗"); }, 20000, &status);
        confirmed = d.Until({"caption", "dialog"}, nonEmpty, 5000, &caption);
        if (!confirmed) QThread::msleep(1000);
    }
    ASSERT_TRUE(confirmed) << Log();
    EXPECT_EQ(caption, "下單");
    EXPECT_EQ(d({"prop", "dialog", "Account.TEXT"}), "9A95-0023456");
    EXPECT_EQ(d({"prop", "dialog", "Qty.TEXT"}), "1,000");
    d.Picture("dialog", "2109_signed_order");
    d({"click", "dialog", "OK"});

    std::string number;
    ASSERT_TRUE(d.Until({"var", "2101", "ORDER.ORDNO_OUT"}, nonEmpty, 30000, &number))
        << d({"prop", "2101", "Status.TEXT"}) << "\n" << m_system.Broker().StandardError().toStdString();
    std::string status;
    EXPECT_TRUE(d.Until(
        {"prop", "2101", "Status.TEXT"}, [&](const std::string& s) { return s.starts_with("委託成功"); }, 20000, &status))
        << status;
    EXPECT_NE(status.find(number.substr(0, number.find(' '))), std::string::npos) << status;
    d.Picture("2101", "2101_signed_order_number");
}
