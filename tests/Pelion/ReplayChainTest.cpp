// A relay between the communications program and the broker that holds no key records the sealed
// answer to an order and sends it back as the answer to the next order, under that order's
// sequence, request key and window (only the clear header changes), withholding the order from
// the broker. The order screen must not report the second order placed: the forged answer fails
// its tag, the communications program drops the connection and logs in again, and the order,
// answered by nobody, ends in the screen's own time-out.
#include "MainServerTap.h"
#include "ScreenChain.h"

#include "ZelCommon/files/FileBytes.h"

#include <fstream>
#include <memory>

class ReplayChainTest : public CScreenChainTest {
protected:
    // The installation's main server is the relay.
    void BeforeStart() override {
        std::string privateKey;
        ASSERT_TRUE(CFileBytes::Read(m_system.Broker().State() + "/server-key.der", privateKey));
        m_tap = std::make_unique<CMainServerTap>(m_system.Broker().MainPort(), privateKey);
        const std::string file = m_root + "/Data/PelionData.xml";
        std::string servers = Read(file);
        const std::string port = "<MAIN>" + std::to_string(m_system.Broker().MainPort()) + "</MAIN>";
        ASSERT_NE(servers.find(port), std::string::npos) << servers;
        servers.replace(servers.find(port), port.size(), "<MAIN>" + std::to_string(m_tap->Port()) + "</MAIN>");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << servers;
    }
    void TearDown() override {
        CScreenChainTest::TearDown();
        m_tap.reset();
    }

    // 2101 sends a board lot of the given lots of 2330, confirmed in 2109; the status it ends with
    // once the order is answered (or has timed out).
    std::string PlaceOrder(int lots) {
        CScreenDriver& d = m_driver;
        d({"set", "2101", "Qty", QString::number(lots * 1000)});
        d({"click", "2101", "Send"});
        std::string caption;
        EXPECT_TRUE(d.Until({"caption", "dialog"}, [](const std::string& c) { return !c.empty(); }, 30000, &caption))
            << d({"prop", "2101", "Status.TEXT"}) << Log();
        EXPECT_EQ(caption, "下單");
        d({"click", "dialog", "OK"});
        std::string status;
        // The screen's own time-out is 30 s; a login again may come first.
        d.Until(
            {"prop", "2101", "Status.TEXT"},
            [](const std::string& s) { return s.starts_with("委託成功") || s.starts_with("委託失敗"); }, 120000,
            &status);
        return status;
    }

    std::unique_ptr<CMainServerTap> m_tap;
};

TEST_F(ReplayChainTest, AnOldOrderAnswerUnderTheNextOrdersHeaderIsNotASuccess) {
    CScreenDriver& d = m_driver;
    d({"open", "2101"});
    ASSERT_TRUE(d.ChooseCode("2101", "2330")) << Log();
    ASSERT_TRUE(d.QuoteAnswered("2101")) << Log();

    m_tap->Arm(CMainServerTap::Forgery::Replayed, 40001);
    const std::string first = PlaceOrder(1);
    ASSERT_TRUE(first.starts_with("委託成功")) << first;
    EXPECT_EQ(m_tap->Forged(), 0);
    const int connections = m_tap->Connections();

    // The next order: the relay answers it with the first one's answer.
    const std::string second = PlaceOrder(3);
    EXPECT_EQ(m_tap->Forged(), 1);
    EXPECT_FALSE(second.starts_with("委託成功")) << second;
    EXPECT_TRUE(second.starts_with("委託失敗") && second.find("TimeOut") != std::string::npos) << second;
    d.Picture("2101", "2101_replayed_answer");
    // The connection that carried the forged answer is gone; the login runs again on a new one
    // (a few seconds after the drop on a quiet machine; the bound is for a very busy one).
    EXPECT_TRUE(WaitFor([&] { return m_tap->Connections() > connections; }, 180000)) << Log();
}
