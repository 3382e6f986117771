// The whole chain riding through outages of the message bus, headless: nats-server stopped for
// 20 s and 60 s (longer than the bus library tries to reconnect by itself, so the communications
// program makes a new session) and for 3 s (the library reconnects), then the bus services
// (DemoBus) alone. The screens say "連線中斷" while the bus is gone, with no box, and real time
// moves them again within 10 s of the bus being back, in the same processes.

#include "LiveScreens.h"

#include <QElapsedTimer>

namespace {

using BusOutageChain = CLiveScreensChainTest;

constexpr int kBackWithinMs = 10000;

TEST_F(BusOutageChain, QuotesComeBackAfterEachOutageOfTheBus) {
    CScreenDriver& d = m_driver;
    OpenLiveScreens();
    NatsServer& bus = m_system.Bus();
    const std::string state = m_system.Broker().State();
    for (const int seconds : {20, 60, 3}) {
        const std::string what = "after " + std::to_string(seconds) + " s without the bus";
        SCOPED_TRACE(what);
        QElapsedTimer down;
        down.start();
        bus.Stop();
        // Both screens say so while it is down, the prices drawn as not live.
        const int showLimit = std::min(seconds, 10) * 1000;
        EXPECT_TRUE(d.Until({"prop", "1101", "Status.TEXT"}, Is("連線中斷"), showLimit)) << Log();
        EXPECT_TRUE(d.Until({"prop", "1001", "Status.TEXT"}, Is("連線中斷"), showLimit));
        EXPECT_EQ(d({"prop", "1101", "Last.FORECOLOR"}), "0,100,100,100"); // 1101's not-live grey
        if (seconds == 20) d.Picture("1101", "1101_bus_down");
        WaitFor([&] { return down.elapsed() >= seconds * 1000; }, seconds * 1000);
        // Still down: nothing claims the quotes are live while no bus runs.
        EXPECT_EQ(d({"prop", "1101", "Status.TEXT"}), "連線中斷");
        // The configuration names the port --init chose: the restarted server listens there again.
        ASSERT_TRUE(bus.StartConfig(state + "/nats-server.conf", state + "/nats-server.log"));
        ExpectRealTimeFlows(what.c_str(), kBackWithinMs);
    }
    d.Picture("1101", "1101_after_bus_outages");

    // The bus services alone: the client's own connection stays up, the services keep the code
    // lists of the sessions, and the quotes move again once they are back.
    m_system.StopService();
    ASSERT_TRUE(m_system.StartService()) << m_system.Output();
    ExpectRealTimeFlows("after the bus services restart", kBackWithinMs);
    EXPECT_FALSE(LoggedBox("連線中斷, 請重新連線")) << Log();
}

} // namespace
