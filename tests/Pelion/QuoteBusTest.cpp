// The moving demo market reaches a client window of the communications dialog as records: the
// demo bus publishes the quote families in the client's payload layouts, the dialog's converters
// turn them into trade, book and batch records and relay them to every registered window.
#include "PelionRoot.h"
#include "QuoteTestSupport.h"
#include "SolRecorder.h"

#include "DemoSystemFixture.h"
#include "Pelion/PelionApp.h"
#include "Pelion/PelionDlg.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A stand-in for the main client's window: the newest record of each id.
struct QuoteWindow {
    std::map<uint32_t, std::string> latest;
    CMsgWindow window{[this](const CMsg& msg) {
        if (msg.message == zel::WM_COPYDATA && msg.copyId != PT_LOGIN_BLOCK && msg.copyId != PT_BUS_SWITCH)
            latest[msg.copyId] = std::string(msg.data);
        return int64_t(0);
    }};
    bool Has(std::initializer_list<uint32_t> ids) const {
        for (uint32_t id : ids)
            if (!latest.count(id)) return false;
        return true;
    }
};

TEST(PelionQuoteBus, TheMovingDemoMarketArrivesAsRecords) {
    CDemoSystemFixture demo;
    ASSERT_TRUE(demo.Start()) << demo.Output();
    CPelionRoot root;
    CPelionApp app;
    CPelionDlg dlg(app);
    ASSERT_TRUE(dlg.Create());
    QuoteWindow main;
    CWinMsg::SendMessage(dlg.GetHwnd(), UM_REGISTER_CLIENT, main.window.GetHwnd());
    BusSettings& bus = dlg.Bus();
    bus.strHost = demo.Bus().HostPort();
    bus.strVpn = "demo";
    bus.strUser = "DEMO01";
    bus.strPassword = demo.BusPassword("DEMO01");
    bus.strConnectTimeout = "5000";
    bus.strCompression = "0";
    bus.strClientName = "HT.test/" + demo.Bus().HostPort() + "/DEMO01";
    bus.strCacheName = "demo_lvc";
    dlg.StartBus();
    CSolClient* client = dlg.BusClient();
    ASSERT_NE(client, nullptr);

    // The topics a registration of 2330 for trades subscribes, and the futures book and ticks.
    ASSERT_EQ(client->Subscribe("QUO/v2/STK/*/*/2330", 2), 0);
    ASSERT_EQ(client->Subscribe("QUO/v1/*/TFE/TXFA7", 2), 0);
    ASSERT_EQ(client->Subscribe("TIC/v1/*/TFE/TXFA7", 2), 0);
    ASSERT_TRUE(PumpUntil([&] { return main.Has({50, 51, 52, 70, 71, 72, 75}); }, 30000));

    const std::string& trade = main.latest[50];
    ASSERT_EQ(trade.size(), 116u);
    EXPECT_EQ(trade.substr(0, 12), std::string("0101"
                                               "2330  \0\0",
                                               12));
    EXPECT_GT(BigEndianAt(trade, 20), 0); // close, x 10000
    EXPECT_EQ(BigEndianAt(trade, 20) % 100, 0);
    EXPECT_GT(BigEndianAt(trade, 60), 0);
    EXPECT_EQ(TextAt(trade, 64, 20), TextAt(trade, 96, 20));
    const std::string& depth = main.latest[51];
    ASSERT_EQ(depth.size(), 152u);
    EXPECT_GT(BigEndianAt(depth, 16), 0);     // level-1 bid
    EXPECT_GT(BigEndianAt(depth, 16 + 4), 0); // and its volume
    const std::string& best = main.latest[52];
    ASSERT_EQ(best.size(), 32u);
    EXPECT_EQ(best.substr(0, 12), std::string("2101"
                                              "2330  \0\0",
                                              12));
    EXPECT_GT(BigEndianAt(best, 12), 0); // time
    const std::string& futures = main.latest[72];
    ASSERT_EQ(futures.size(), 36u);
    EXPECT_EQ(futures.substr(0, 16), std::string("2201"
                                                 "TXFA7     \0\0",
                                                 16));
    EXPECT_GT(BigEndianAt(futures, 20), 0); // bid price, x 1000
    EXPECT_EQ(BigEndianAt(futures, 20) % 10, 0);
    EXPECT_EQ(main.latest[70].substr(0, 4), "0501");

    // A code on the session's list comes in the batch topic as 41 (and 40 after a trade).
    std::string reply;
    ASSERT_EQ(client->Request("SUB/M/" + dlg.TopicSuffix(), "+2330+TXFA7", reply), 0);
    EXPECT_EQ(reply, "OK");
    main.latest.erase(41);
    ASSERT_TRUE(PumpUntil([&] { return main.Has({41}); }, 15000));
    const std::string& listed = main.latest[41];
    ASSERT_EQ(listed.size(), 70u);
    const std::string code = TextAt(listed, 4, 42);
    EXPECT_TRUE(code == "2330  " || code == "TXFA7     ") << code;
    EXPECT_GT(BigEndianAt(listed, 50), 0);
    dlg.DestroyWindow();
}

} // namespace
