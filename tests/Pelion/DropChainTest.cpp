// A relay between the communications program and the broker that holds no key and changes what
// passes without breaking a seal: it leaves out a sealed fill report, gives a report a TR the
// client does not know or the more-segments flag, gives an order's answer another request key,
// holds a query's answer back past the screen's time-out, or ends the connection inside the
// segments of a reply. Each change but the late answer ends the connection, at once or at the next
// sealed body, and the client logs in again; each query on its way then is answered by its
// screen's time-out (-9992) and can be asked again. The time from the change to the new login is
// printed for each.
#include "RelayChain.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>

namespace {

using DropChainTest = CRelayChainTest;
using Forgery = CMainServerTap::Forgery;
using Clock = std::chrono::steady_clock;

// A screen's status that shows the text.
auto Shows(const char* text) {
    return [text](const std::string& s) { return s.find(text) != std::string::npos; };
}

void PrintTime(const char* what, double seconds) {
    std::printf("[ relay ] %s: logged in again %.1f s after it\n", what, seconds);
    ::testing::Test::RecordProperty(what, std::to_string(seconds));
}

// The fill of an order at the up limit is left out: no window learns of it. The next sealed body,
// the answer to 2102's query, does not follow the last one taken, and ends the connection; the
// query ends in its time-out, and asked again on the new session it shows the order filled.
TEST_F(DropChainTest, AFillReportLeftOutEndsTheConnectionAtTheNextSealedBody) {
    CScreenDriver& d = m_driver;
    d({"open", "2102"});
    ASSERT_TRUE(d.Until({"prop", "2102", "Status.TEXT"}, Shows("今日委託 0 筆"), 30000)) << Log();
    d({"open", "2101"});
    ASSERT_TRUE(d.ChooseCode("2101", "2330")) << Log();
    ASSERT_TRUE(d.QuoteAnswered("2101")) << Log();
    PriceAtUpLimit();
    ASSERT_FALSE(HasFatalFailure());

    m_tap->Arm(Forgery::LeftOut, 190084);
    const std::string placed = PlaceOrder(1);
    ASSERT_TRUE(placed.starts_with("委託成功")) << placed;
    ASSERT_TRUE(WaitFor([&] { return m_tap->Forged() == 1; }, 60000)) << Log();
    // The order's own report came (the row is there), its fill did not.
    ASSERT_TRUE(d.Until({"var", "2102", "190005_1.STATE"}, [](const std::string& v) { return !v.empty(); }, 30000));
    EXPECT_EQ(d({"var", "2102", "190005_1.STATE"}), "R");
    const std::string ticker = d({"ticker"});
    EXPECT_EQ(ticker.find("成交"), std::string::npos) << ticker;
    const int connections = m_tap->Connections(), logins = m_tap->Logins();
    const Clock::time_point asked = Clock::now();
    d({"click", "2102", "Query"});
    ASSERT_TRUE(WaitFor([&] { return m_tap->Logins() > logins; }, 180000)) << Log();
    EXPECT_GT(m_tap->Connections(), connections);
    PrintTime("fill report left out, from the leaving out", m_tap->SecondsToLogin());
    PrintTime("fill report left out, from the query after it",
              std::chrono::duration<double>(Clock::now() - asked).count());

    std::string status;
    EXPECT_TRUE(d.Until({"prop", "2102", "Status.TEXT"}, Shows("查詢失敗（-9992）"), 120000, &status)) << status;
    d({"click", "2102", "Query"});
    EXPECT_TRUE(d.Until({"prop", "2102", "Status.TEXT"}, Shows("今日委託 1 筆，成交 1 筆"), 60000, &status)) << status;
    EXPECT_EQ(d({"var", "2102", "190005_1.STATE"}), "F");
    d.Picture("2102", "2102_after_a_fill_left_out");
}

// A frame the keyed connection cannot place ends it when it comes: a report of a TR the table does
// not know, a report flagged as the first of several segments with another frame behind it, and
// an order's answer under another request key (the order stays unknown to its screen, which says
// where to look).
TEST_F(DropChainTest, AFrameChangedOnTheWayEndsTheConnectionAtOnce) {
    CScreenDriver& d = m_driver;
    d({"open", "2101"});
    ASSERT_TRUE(d.ChooseCode("2101", "2330")) << Log();
    ASSERT_TRUE(d.QuoteAnswered("2101")) << Log();
    PriceAtUpLimit();
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        const char* name;
        Forgery forgery;
        uint32_t tr;
        const char* status; // how the order ends in 2101, when that is certain
    } cases[] = {
        {"a report of a TR the table does not know", Forgery::UnknownTr, 190085, ""},
        {"a report with the more-segments flag", Forgery::MoreSegments, 190085, ""},
        {"an order answer under another request key", Forgery::OtherRequestKey, 40001, "委託結果未明"},
    };
    int forged = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int connections = m_tap->Connections(), logins = m_tap->Logins();
        m_tap->Arm(c.forgery, c.tr);
        const std::string status = PlaceOrder(1);
        EXPECT_TRUE(status.starts_with(c.status)) << status;
        ASSERT_EQ(m_tap->Forged(), ++forged);
        ASSERT_TRUE(WaitFor([&] { return m_tap->Logins() > logins; }, 180000)) << Log();
        EXPECT_GT(m_tap->Connections(), connections);
        PrintTime(c.name, m_tap->SecondsToLogin());
    }
    // The session after them trades.
    const std::string placed = PlaceOrder(1);
    EXPECT_TRUE(placed.starts_with("委託成功")) << placed;
}

// The answer to 2102's query held back past the screen's time-out, everything behind it with it,
// as a slow network would: it is the answer to a request the connection sent, in its turn, and
// the connection goes on; the screen, told of the time-out, asks again and is answered.
TEST_F(DropChainTest, ALateAnswerToAQueryThatTimedOutKeepsTheConnection) {
    CScreenDriver& d = m_driver;
    d({"open", "2102"});
    ASSERT_TRUE(d.Until({"prop", "2102", "Status.TEXT"}, Shows("今日委託"), 30000)) << Log();
    const int connections = m_tap->Connections(), logins = m_tap->Logins();
    m_tap->Arm(Forgery::HeldBack, 190005);
    d({"click", "2102", "Query"});
    std::string status;
    ASSERT_TRUE(d.Until({"prop", "2102", "Status.TEXT"}, Shows("查詢失敗（-9992）"), 120000, &status)) << status;
    EXPECT_EQ(m_tap->Forged(), 1);
    m_tap->Release();
    d({"click", "2102", "Query"});
    EXPECT_TRUE(d.Until({"prop", "2102", "Status.TEXT"}, Shows("今日委託 0 筆"), 60000, &status)) << status;
    EXPECT_EQ(m_tap->Connections(), connections);
    EXPECT_EQ(m_tap->Logins(), logins);
}

// The communications program keeps its logs, which tell what became of each frame.
class DropChainLoggedTest : public CRelayChainTest {
protected:
    void BeforeStart() override {
        CRelayChainTest::BeforeStart();
        std::ofstream(m_root + "/Data/UserDef/PelionConf.xml") << "<PELIONCONF><LOG>YES</LOG></PELIONCONF>";
    }
    std::string Logs() const {
        return Read(m_root + "/Log/PelionDlg.log") + "\n----\n" + Read(m_root + "/Log/PelionMainServer.log");
    }
};

// After a restart of the broker, now sending its replies in segments of 1 KB, the connection ends
// inside the segments of 1201's history twice: each time the chart's requests end in their
// time-outs, which free them, and the chart asked again on the new session is drawn. (Choosing the
// code may ask twice: a query while the other is on its way is refused, until its time-out.)
TEST_F(DropChainLoggedTest, AQueryCutInsideItsSegmentsEndsInItsTimeOutAndIsAskedAgain) {
    CScreenDriver& d = m_driver;
    const int before = m_tap->Logins();
    m_system.Broker().Kill();
    ASSERT_TRUE(m_system.Broker().Start(
        {"--bus-port", QString::number(m_system.Bus().Port()), "--segment-size", "1024"}))
        << m_system.Broker().Output();
    ASSERT_TRUE(WaitFor([&] { return m_tap->Logins() > before; }, 180000)) << Log();
    d({"open", "1201"});
    ASSERT_TRUE(d.ChooseCode("1201", "2330")) << Log();
    // Asks again until the query goes out (the screen takes it) and the condition is met.
    const auto askUntil = [&](const std::function<bool()>& met) {
        return WaitFor(
            [&] {
                d({"click", "1201", "Query"});
                return WaitFor(met, 40000);
            },
            240000);
    };
    for (int cut = 1; cut <= 2; ++cut) {
        SCOPED_TRACE(cut);
        const int logins = m_tap->Logins();
        m_tap->Arm(Forgery::CutInside, 190010);
        ASSERT_TRUE(askUntil([&] { return m_tap->Forged() == cut; }))
            << d({"prop", "1201", "Status.TEXT"}) << " / " << d({"caption", "1201"}) << "\n" << Logs();
        ASSERT_TRUE(WaitFor([&] { return m_tap->Logins() > logins; }, 180000)) << Logs();
        PrintTime("a reply cut inside its segments", m_tap->SecondsToLogin());
        std::string status;
        EXPECT_TRUE(d.Until({"prop", "1201", "Status.TEXT"}, Shows("(-9992)"), 120000, &status)) << status;
    }
    std::string status;
    EXPECT_TRUE(askUntil([&] {
        status = d({"prop", "1201", "Status.TEXT"});
        return status.find("即時更新中") != std::string::npos;
    })) << status;
    EXPECT_EQ(status.substr(0, 4), "2330");
}

} // namespace
