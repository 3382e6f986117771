// A relay between the communications program and the broker that holds no key records the sealed
// answer to an order and sends it back as the answer to the next order, under that order's
// sequence, request key and window (only the clear header changes), withholding the order from
// the broker. The order screen must not report the second order placed: the forged answer fails
// its tag, the communications program drops the connection and logs in again, and the order,
// answered by nobody, ends in the screen's own time-out, its outcome unknown.
// The same relay writes reports of its own before the key on a new connection: no window takes
// them, and the client logs in and trades on. And it writes a report that fails its tag with a
// burst of frames behind it: the client drops the connection, logs in again and trades on.
#include "RelayChain.h"

#include "market/Order.h"
#include "trs/OrderReports.h"

#include <fstream>

using ReplayChainTest = CRelayChainTest;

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
    // Nobody answered it: the screen cannot know whether the broker has it, and says where to look.
    EXPECT_EQ(second, "委託結果未明，請至委託回報查詢 (-9992)");
    d.Picture("2101", "2101_replayed_answer");
    // The connection that carried the forged answer is gone; the login runs again on a new one
    // (a few seconds after the drop on a quiet machine; the bound is for a very busy one).
    EXPECT_TRUE(WaitFor([&] { return m_tap->Connections() > connections; }, 180000)) << Log();
}

TEST_F(ReplayChainTest, ReportsWrittenBeforeTheKeyReachNoWindowAndTheClientTradesOn) {
    CScreenDriver& d = m_driver;
    d({"open", "2102"});
    ASSERT_TRUE(d.Until(
        {"prop", "2102", "Status.TEXT"}, [](const std::string& s) { return s.find("筆") != std::string::npos; },
        20000))
        << Log();
    d({"open", "2101"});
    ASSERT_TRUE(d.ChooseCode("2101", "2330")) << Log();
    ASSERT_TRUE(d.QuoteAnswered("2101")) << Log();

    // An order report and its fill in the broker's layout, for the user's account: 66,000 shares
    // of 2330 bought at 1350, an order the broker never had.
    SOrderEvent event;
    event.number = 99999;
    event.account = "9A950012345";
    event.code = "2330";
    event.side = EOrderSide::Buy;
    event.price = 135000;
    event.quantity = 66000;
    event.time = QDateTime::currentDateTime();
    const qint64 units = CReportPriceScale(m_root + "/Data/Code/CellFmt.txt").Units("S", "2330");
    std::string wire;
    for (const EOrderEventKind kind : {EOrderEventKind::Accepted, EOrderEventKind::Filled}) {
        event.kind = kind;
        const SOrderReport report = MakeOrderReport(event, false, units);
        wire += OnWire(MakeFrame(report.tr, report.body));
    }
    const int connections = m_tap->Connections();
    const int logins = m_tap->Logins();
    m_tap->CutAndWriteFirst(wire);
    // The connection written to ends at once; the login runs on the next one (a few seconds on a
    // quiet machine; the bound is for a very busy one).
    ASSERT_TRUE(WaitFor([&] { return m_tap->Forged() == 1 && m_tap->Logins() > logins; }, 180000)) << Log();
    EXPECT_GE(m_tap->Connections(), connections + 2);
    // The ticker shows the newest fill: none came since.
    const std::string ticker = d({"ticker"});
    EXPECT_EQ(ticker.find("66,000"), std::string::npos) << ticker;

    const std::string placed = PlaceOrder(1);
    ASSERT_TRUE(placed.starts_with("委託成功")) << placed;
    // The order's own report reaches 2102 (one lot); the forged ones did not.
    std::string quantities;
    EXPECT_TRUE(d.Until(
        {"var", "2102", "190005_1.QTY"},
        [](const std::string& q) { return q.find("1000") != std::string::npos; }, 30000, &quantities))
        << quantities;
    EXPECT_EQ(quantities.find("66000"), std::string::npos) << quantities;
    d.Picture("2102", "2102_after_reports_before_the_key");
}

// The communications program keeps its log, which tells when each login again has ended.
class ReplayChainLoggedTest : public ReplayChainTest {
protected:
    void BeforeStart() override {
        ReplayChainTest::BeforeStart();
        std::ofstream(m_root + "/Data/UserDef/PelionConf.xml") << "<PELIONCONF><LOG>YES</LOG></PELIONCONF>";
    }
    int LoginsAgain() const {
        const std::string log = Read(m_root + "/Log/PelionDlg.log");
        int count = 0;
        for (size_t at = 0; (at = log.find("> ReCall-Main", at)) != std::string::npos; ++at)
            ++count;
        return count;
    }
};

// The connection is dropped while the frames behind the one that failed are still being read:
// each time it ends, the login runs again on a new one, and an order placed afterwards goes
// through.
TEST_F(ReplayChainLoggedTest, ATagFailureWithABurstBehindItEndsInALoginAgainEveryTime) {
    CScreenDriver& d = m_driver;
    d({"open", "2101"});
    ASSERT_TRUE(d.ChooseCode("2101", "2330")) << Log();
    ASSERT_TRUE(d.QuoteAnswered("2101")) << Log();
    std::string placed;
    for (int round = 1; round <= 20; ++round) {
        SCOPED_TRACE(round);
        const int connections = m_tap->Connections();
        const int again = LoginsAgain();
        m_tap->FailTagThenBurst(20000);
        // A few seconds of countdown and a login on a quiet machine; the bound is for a very busy one.
        ASSERT_TRUE(WaitFor([&] { return LoginsAgain() > again; }, 180000))
            << Read(m_root + "/Log/PelionDlg.log");
        EXPECT_EQ(m_tap->Forged(), round);
        EXPECT_GT(m_tap->Connections(), connections);
        const std::string previous = placed;
        placed = PlaceOrder(1);
        ASSERT_TRUE(placed.starts_with("委託成功")) << placed;
        // Its own order number: not the answer of the round before.
        EXPECT_NE(placed, previous);
    }
}
