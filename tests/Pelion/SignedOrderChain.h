#pragma once
// A demo user who owns a certificate, in the whole chain: the login note names the user, the
// certificate's folder and password come from the note, screen 3303 stores the password for the
// certificate's id, and an order from 2101, confirmed in 2109, goes out signed by the real signing
// component and is checked by the demo broker against the demo CA.

#include "ScreenChain.h"

#include "ZelCommon/files/Profile.h"

#include <QThread>

#include <filesystem>
#include <fstream>

class CSignedOrderChainTest : public CScreenChainTest {
protected:
    void BeforeSystemStart() override { ASSERT_TRUE(m_system.InitCertificates()) << m_system.Output(); }

    // The note's [Login] names the user the login window logs in; the user's PFX and its password.
    void LogInAs(const std::string& user) {
        const std::string note = m_system.Broker().State() + "/demo-credentials.ini";
        std::string text = Read(note);
        const std::string head = "[Login]\nUser=";
        const size_t at = text.find(head);
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at + head.size(), text.find('\n', at + head.size()) - at - head.size(), user);
        std::ofstream(note, std::ios::binary | std::ios::trunc) << text;
        m_pfx = CProfile::GetString(note, user, "PfxFile");
        m_password = CProfile::GetString(note, user, "PfxPassword");
        ASSERT_FALSE(m_pfx.empty());
        ASSERT_FALSE(m_password.empty());
    }

    // 3303 (opened unless it is open already): the certificate's folder and password are stored
    // for the certificate's id.
    void StoreCertificatePassword(const std::string& personId) {
        StoreCertificatePassword(personId, std::filesystem::path(m_pfx).parent_path().string(), m_password);
    }
    // The same with a folder and password of a certificate the user got later. The id is chosen
    // first, as a user coming back to the screen does: its stored state shows, so that the save's
    // own answer is told from an earlier one.
    void StoreCertificatePassword(const std::string& personId, const std::string& folder,
                                  const std::string& password) {
        CScreenDriver& d = m_driver;
        std::string shown;
        if (!d.Ask({"prop", "3303", "Status.TEXT"}, shown)) d({"open", "3303"});
        const std::string id = personId + " ";
        ASSERT_TRUE(d.Until(
            {"prop", "3303", "Status.TEXT"}, [&](const std::string& s) { return s.starts_with(id); }, 30000))
            << Log();
        d({"set", "3303", "IdNo", QString::fromStdString(personId)});
        const std::string chosen = d({"prop", "3303", "Status.TEXT"});
        ASSERT_TRUE(chosen == id + "尚未儲存憑證密碼" || chosen == id + "已儲存憑證密碼，重新輸入可變更")
            << chosen;
        d({"set", "3303", "Folder", QString::fromStdString(folder)});
        d({"set", "3303", "Password", QString::fromStdString(password)});
        d({"click", "3303", "Save"});
        // The save's answer: stored, or a refusal, which names no id.
        std::string status;
        d.Until(
            {"prop", "3303", "Status.TEXT"},
            [&](const std::string& s) { return s == id + "憑證密碼已儲存" || !s.starts_with(id); }, 30000,
            &status);
        ASSERT_EQ(status, id + "憑證密碼已儲存") << Log();
    }

    // 2101 opened on 2330 at the reference price, a board lot.
    void FillOrder() {
        CScreenDriver& d = m_driver;
        d({"open", "2101"});
        ASSERT_TRUE(d.ChooseCode("2101", "2330")) << Log();
        // The screen sets its price from the stock's quote: typed before that answer, it would go.
        ASSERT_TRUE(d.QuoteAnswered("2101")) << Log();
        d({"set", "2101", "Price", "1450"});
        d({"set", "2101", "Qty", "1000"});
    }

    // The filled-in order of 2101 sent and confirmed in 2109 for the account shown there
    // ("9A95-<number>"); false when 2109 never came. The pictures are named 2101_<name>_filled_in
    // and 2109_<name>.
    bool SendAndConfirm(const std::string& account, const std::string& name) {
        CScreenDriver& d = m_driver;
        auto nonEmpty = [](const std::string& v) { return !v.empty(); };
        d.Picture("2101", QString::fromStdString("2101_" + name + "_filled_in"));
        // The signer is prepared in the background after the save: until it is ready the order is
        // refused before anything is sent, and the user tries again.
        std::string caption;
        bool confirmed = false;
        for (int attempt = 0; attempt < 20 && !confirmed; ++attempt) {
            d({"click", "2101", "Send"});
            std::string status;
            d.Until(
                {"prop", "2101", "Status.TEXT"},
                [](const std::string& s) { return s == "委託確認中…" || s.starts_with("委託簽章失敗"); },
                20000, &status);
            confirmed = d.Until({"caption", "dialog"}, nonEmpty, 5000, &caption);
            if (!confirmed) QThread::msleep(1000);
        }
        EXPECT_TRUE(confirmed) << Log();
        if (!confirmed) return false;
        EXPECT_EQ(caption, "下單");
        EXPECT_EQ(d({"prop", "dialog", "Account.TEXT"}), account);
        EXPECT_EQ(d({"prop", "dialog", "Qty.TEXT"}), "1,000");
        d.Picture("dialog", QString::fromStdString("2109_" + name));
        d({"click", "dialog", "OK"});
        return true;
    }

    // The order sent, confirmed and placed: the order number the screen shows. The last picture
    // is named 2101_<name>_number.
    std::string PlaceSignedOrder(const std::string& account, const std::string& name) {
        CScreenDriver& d = m_driver;
        if (!SendAndConfirm(account, name)) return {};
        auto nonEmpty = [](const std::string& v) { return !v.empty(); };
        std::string number;
        EXPECT_TRUE(d.Until({"var", "2101", "ORDER.ORDNO_OUT"}, nonEmpty, 30000, &number))
            << d({"prop", "2101", "Status.TEXT"}) << "\n"
            << m_system.Broker().StandardError().toStdString();
        std::string status;
        EXPECT_TRUE(d.Until(
            {"prop", "2101", "Status.TEXT"}, [&](const std::string& s) { return s.starts_with("委託成功"); },
            20000, &status))
            << status;
        number = number.substr(0, number.find(' '));
        EXPECT_NE(status.find(number), std::string::npos) << status;
        d.Picture("2101", QString::fromStdString("2101_" + name + "_number"));
        return number;
    }

    std::string m_pfx, m_password;
};
