#pragma once
// The whole chain with a relay (CMainServerTap) between the communications program and the demo
// broker's main server, as an attacker on the way or a failing network would sit.

#include "MainServerTap.h"
#include "ScreenChain.h"

#include "ZelCommon/files/FileBytes.h"

#include <fstream>
#include <memory>

class CRelayChainTest : public CScreenChainTest {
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

    // 2101 sends a board lot of the given lots of its code, confirmed in 2109; the status it ends
    // with once the order is answered (or has timed out).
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
            [](const std::string& s) {
                return s.starts_with("委託成功") || s.starts_with("委託失敗") || s.starts_with("委託結果未明");
            },
            120000,
            &status);
        return status;
    }
    // Prices 2101's order at the day's up limit of its code, which a buy fills at at once: a
    // price out of the limits sends nothing, but its check asks for the limits.
    void PriceAtUpLimit() {
        CScreenDriver& d = m_driver;
        d({"set", "2101", "Price", "1"});
        d({"click", "2101", "Send"});
        ASSERT_TRUE(d.Until(
            {"prop", "2101", "Status.TEXT"}, [](const std::string& s) { return s.starts_with("委託價格超過漲跌停價"); },
            30000))
            << Log();
        const long long price = std::stoll(d({"var", "2101", "190001_1.UPLMT"}));
        d({"set", "2101", "Price", QString::number(price / 10000.0, 'f', 2)});
    }

    std::unique_ptr<CMainServerTap> m_tap;
};
