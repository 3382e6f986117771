// The domestic orders against the demo broker: signed for their session, checked, placed,
// answered once.
#include "OrderBrokerFixture.h"
#include "StoredBroker.h"
#include "trs/CertSerial.h"

#include <algorithm>
#include <fstream>
#include <functional>

TEST_F(OrderBrokerTest, ASignedOrderIsCheckedAndPlacedAndItsNumberShows) {
    LogIn("DEMO00023", "B223456781", "0023456", "Y");
    SignerReady("B223456781");
    Send(Order());
    ASSERT_EQ(m_main->sent.size(), 1u);
    const std::string& body = m_main->sent[0].body;
    EXPECT_GT(BlockLength(body), 16u) << "a PKCS#7 block, not the empty one";
    EXPECT_EQ(Events("ORDRECEIVEAFTER"), std::vector<std::string>{"ORDRECEIVEAFTER(40001,0,0)"});
    ASSERT_EQ(BookSize(), 1u);
    const qint64 placed = m_market.Orders("DEMO00023")[0].number;
    EXPECT_EQ(Number(), QString::number(placed).rightJustified(6, '0').toStdString());
    // The password never travels: its field is zeros.
    EXPECT_EQ(body.find(kPassword), std::string::npos);
}

TEST_F(OrderBrokerTest, PkcsOneBlocksEmptyBlocksAndStaffOrdersPass) {
    const struct {
        const char* user;
        const char* owner;
        const char* account;
        const char* caFlag;
        int kind;
        size_t block;
    } cases[] = {
        {"DEMO00023", "B223456781", "0023456", "S", 1, 0},  // PKCS#1: five fields
        {"DEMO01", "A123456789", "0012345", "N", 1, 16},    // the empty block
        {"DEMO000052", "C123456782", "0034567", "N", 2, 0}, // staff: no block at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        m_main->sent.clear();
        m_script.calls.clear();
        LogIn(c.user, c.owner, c.account, c.caFlag, c.kind);
        if (std::string(c.caFlag) == "S") SignerReady(c.owner);
        Send(Order());
        ASSERT_EQ(m_main->sent.size(), 1u);
        const std::string& body = m_main->sent[0].body;
        if (std::string(c.caFlag) == "S") {
            // The signed text leads the block: it names the session the order goes in.
            EXPECT_EQ(body.substr(4, 6), "ZORD2|");
            EXPECT_NE(body.find("|DEMO00023|" + m_user.m_strSessionTag + "|*|"), std::string::npos) << body;
        } else if (c.kind == 2) {
            EXPECT_EQ(body.substr(0, 10), "DEMO000052");
        } else {
            EXPECT_EQ(body.substr(0, c.block), std::string(c.block, '0'));
        }
        EXPECT_EQ(Events("ORDRECEIVEAFTER"), std::vector<std::string>{"ORDRECEIVEAFTER(40001,0,0)"});
        EXPECT_EQ(BookSize(), 1u);
        EXPECT_FALSE(Number().empty());
        m_frame->UnloadZelCA(); // the next user's certificate mode
    }
}

TEST_F(OrderBrokerTest, ABodyChangedAfterSigningOrABlockOfAnotherOrderIsRefused) {
    LogIn("DEMO00023", "B223456781", "0023456", "Y");
    SignerReady("B223456781");
    // A record byte changed on the way.
    m_main->tamper = [](std::string& body) { body.back() = body.back() == 'C' ? 'D' : 'C'; };
    Send(Order());
    EXPECT_EQ(Events("ORDRECEIVEAFTER"), std::vector<std::string>{"ORDRECEIVEAFTER(40001,80013,0)"});
    EXPECT_EQ(BookSize(), 0u);

    // A good order, then another whose block is the first one's.
    m_main->tamper = nullptr;
    Send(Order("1"));
    ASSERT_EQ(BookSize(), 1u);
    const std::string first = m_main->sent.back().body;
    const std::string firstBlock = first.substr(0, BlockLength(first));
    m_main->tamper = [&](std::string& body) { body.replace(0, BlockLength(body), firstBlock); };
    m_script.calls.clear();
    Send(Order("2"));
    EXPECT_EQ(Events("ORDRECEIVEAFTER"), std::vector<std::string>{"ORDRECEIVEAFTER(40001,80013,0)"});
    EXPECT_EQ(BookSize(), 1u);
}

// The demo CA's revocation list decides: a signer whose certificate it lists is refused with the
// code of its own, and while there is no current list no signed order is placed.
TEST_F(OrderBrokerTest, ARevokedCertificateOrNoCurrentRevocationListRefusesTheSignedOrder) {
    LogIn("DEMO00023", "B223456781", "0023456", "Y");
    SignerReady("B223456781");
    const testpfx::Authority stranger{testpfx::KeyType::Rsa, "Demo Issuing CA"};
    const struct {
        const char* what;
        std::string list;
        const char* event;
        const char* text;
    } cases[] = {
        {"the signer's certificate listed", m_issuing.RevocationList({m_signers.at("B223456781").cert.get()}),
         "ORDRECEIVEAFTER(40001,80016,0)", "the signer's certificate is revoked"},
        {"no list", "", "ORDRECEIVEAFTER(40001,80015,0)", "no current revocation list of the demo CA"},
        {"not a list", "not a list", "ORDRECEIVEAFTER(40001,80015,0)",
         "no current revocation list of the demo CA"},
        {"past its next update", m_issuing.RevocationList({}, -60), "ORDRECEIVEAFTER(40001,80015,0)",
         "no current revocation list of the demo CA"},
        {"another CA's of the same name", stranger.RevocationList({}), "ORDRECEIVEAFTER(40001,80015,0)",
         "no current revocation list of the demo CA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteRevocationList(c.list));
        m_script.calls.clear();
        Send(Order());
        EXPECT_EQ(Events("ORDRECEIVEAFTER"), std::vector<std::string>{c.event});
        EXPECT_EQ(m_refusal, c.text);
        EXPECT_EQ(BookSize(), 0u);
    }
    // A current list without the signer: placed.
    ASSERT_TRUE(WriteRevocationList(m_issuing.RevocationList({})));
    m_script.calls.clear();
    Send(Order());
    EXPECT_EQ(Events("ORDRECEIVEAFTER"), std::vector<std::string>{"ORDRECEIVEAFTER(40001,0,0)"});
    EXPECT_EQ(BookSize(), 1u);
}

// E123456784 signs every order, whatever its client was told: an empty block is refused, a
// signed order is placed, and the broker's log names the certificate that signed it by its common
// name and serial number.
TEST_F(OrderBrokerTest, TheCertificateUserSignsEveryOrderAndTheLogNamesTheSigner) {
    LogIn("E123456784", "E123456784", "0045678", "N");
    Send(Order());
    EXPECT_EQ(BlockLength(m_main->sent.back().body), 16u) << "the empty block";
    EXPECT_EQ(Events("ORDRECEIVEAFTER"), std::vector<std::string>{"ORDRECEIVEAFTER(40001,80013,0)"});
    EXPECT_EQ(BookSize(), 0u);
    m_frame->UnloadZelCA(); // the next certificate mode

    m_script.calls.clear();
    LogIn("E123456784", "E123456784", "0045678", "Y");
    SignerReady("E123456784");
    ::testing::internal::CaptureStderr();
    Send(Order());
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Events("ORDRECEIVEAFTER"), std::vector<std::string>{"ORDRECEIVEAFTER(40001,0,0)"});
    ASSERT_EQ(BookSize(), 1u);
    const std::string serial = CertSerialText(X509_get0_serialNumber(m_signers.at("E123456784").cert.get()));
    ASSERT_FALSE(serial.empty());
    EXPECT_NE(log.find("of E123456784 signed by E123456784-00-TEST (serial " + serial + "), answered 0"),
              std::string::npos)
        << log;
}

// A signed body captured on the way is good only in its own session: sent again in it, it is
// answered again and not placed twice; after a re-login, or to the broker started again on the
// next day, it is refused as a stale signature and places nothing.
TEST_F(OrderBrokerTest, ASignedBodyIsAnsweredAgainInItsSessionAndRefusedInAnyOther) {
    const std::string store = (m_root.path() / "orders.db").string();
    const QDateTime now = QDateTime::currentDateTime();
    CStoredBroker today(store, now, m_check);
    today.Market().Step();
    m_main->answer = AnswerFrom(today.Registry());
    LogIn("DEMO00023", "B223456781", "0023456", "Y");
    SignerReady("B223456781");
    Send(Order());
    ASSERT_EQ(today.Market().Orders("DEMO00023").size(), 1u);
    const std::string captured = m_main->sent.back().body;
    const std::string number = Number();

    const CTrReply again = today.Handle(m_session, 40001, captured);
    EXPECT_EQ(again.errorCode, 0u);
    EXPECT_EQ(again.body.substr(0, 6), number);
    EXPECT_EQ(today.Market().Orders("DEMO00023").size(), 1u);

    const std::string stale = CUtilLib::UTF8toANSI("過期的委託簽章");
    NewSession(); // logged in again
    const CTrReply relogin = today.Handle(m_session, 40001, captured);
    EXPECT_EQ(relogin.errorCode, 80013u);
    EXPECT_EQ(relogin.body, stale);
    EXPECT_EQ(today.Market().Orders("DEMO00023").size(), 1u);

    CStoredBroker tomorrow(store, now.addDays(1), m_check);
    tomorrow.Market().Step();
    NewSession();
    const CTrReply nextDay = tomorrow.Handle(m_session, 40001, captured);
    EXPECT_EQ(nextDay.errorCode, 80013u);
    EXPECT_EQ(nextDay.body, stale);
    EXPECT_TRUE(tomorrow.Market().Orders("DEMO00023").empty());
}

// The broker took the order but its answer never came: the time-out is no answer, so the same
// order goes again under its key, signed again for the session it goes in, and the broker answers
// it with the first order's number: after a re-login from the answers it keeps, after its own
// restart from the day's record.
TEST_F(OrderBrokerTest, AnOrderWhoseAnswerWasLostIsSignedAgainAndAnsweredNotPlacedAgain) {
    const std::string store = (m_root.path() / "orders.db").string();
    const QDateTime now = QDateTime::currentDateTime();
    auto first = std::make_unique<CStoredBroker>(store, now, m_check);
    first->Market().Step();
    LogIn("E123456784", "E123456784", "0045678", "Y");
    SignerReady("E123456784");
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "restarted broker" : "re-login");
        m_main->sent.clear();
        m_script.calls.clear();
        CZelOrderBtn& button = Order(restart ? "2" : "1");
        // The broker takes the order; its answer is lost on the way.
        m_main->answer = nullptr;
        ASSERT_EQ(button.OrderNow(), 1);
        ASSERT_EQ(first->Handle(m_session, 40001, m_main->sent.back().body).errorCode, 0u);
        const std::vector<SOrder> placed = first->Market().Orders("E123456784");
        ASSERT_FALSE(placed.empty());
        for (int tick = 0; tick < 1000 && Events("ORDRECEIVEAFTER").empty(); ++tick)
            m_frame->OnTimer(400);
        EXPECT_EQ(Events("ORDRECEIVEAFTER"), std::vector<std::string>{"ORDRECEIVEAFTER(40001,-9992,0)"});

        if (restart) first = std::make_unique<CStoredBroker>(store, now, m_check);
        NewSession();
        m_main->answer = AnswerFrom(first->Registry());
        Send(button);
        ASSERT_EQ(m_main->sent.size(), 2u);
        const std::string& lost = m_main->sent[0].body;
        const std::string& retry = m_main->sent[1].body;
        EXPECT_NE(retry.substr(0, BlockLength(retry)), lost.substr(0, BlockLength(lost))) << "signed again";
        EXPECT_EQ(retry.substr(BlockLength(retry)), lost.substr(BlockLength(lost)))
            << "the same records and key";
        EXPECT_EQ(first->Market().Orders("E123456784").size(), placed.size());
        EXPECT_EQ(Number(), QString::number(placed.back().number).rightJustified(6, '0').toStdString());
    }
}

// The link drops and the client logs in again while the confirmation (2109) is open: OK sends
// the records confirmed, signed again for the new session, and the broker places the order once.
// A signature that fails then is shown as one failing before the confirmation, and nothing goes.
TEST_F(OrderBrokerTest, AnOrderConfirmedAcrossAReLoginIsSignedForTheNewSession) {
    // The new login lands as the confirmation closes, before the body goes.
    class CReLoginScript : public CScriptCalls {
    public:
        int RunFunction(const std::string& function, const std::string& arguments) override {
            CScriptCalls::RunFunction(function, arguments);
            if (function == "ORDCOMFIRMEVENT" && reLogin) reLogin();
            return 0;
        }
        std::function<void()> reLogin;
    } script;
    LogIn("E123456784", "E123456784", "0045678", "Y");
    SignerReady("E123456784");
    std::ofstream(m_root.path() / "Form" / "2109.xml") << 1;
    CZelOrderBtn& button = Order();
    button.SetPropA("SPEEDORD", "0");
    button.SetPropA("POPUPDLG", "2109.xml");
    button.SetScript(&script);
    std::string signedTag;
    script.reLogin = [&] {
        signedTag = m_user.m_strSessionTag;
        NewSession();
    };
    Send(button);
    EXPECT_EQ(Dialogs(), std::vector<std::string>{"2109.xml|" + CUtilLib::UTF8toANSI("下單")});
    ASSERT_FALSE(signedTag.empty());
    EXPECT_NE(m_user.m_strSessionTag, signedTag);
    ASSERT_EQ(m_main->sent.size(), 1u);
    EXPECT_EQ(script.calls.back(), "ORDRECEIVEAFTER(40001,0,0)") << m_refusal;
    EXPECT_EQ(BookSize(), 1u);
    EXPECT_FALSE(Number().empty());

    // Logged in again once more, and the certificate's folder is gone meanwhile.
    script.calls.clear();
    script.reLogin = [&] {
        NewSession();
        m_user.m_mapCAInfo["E123456784"][3].clear();
    };
    Set("QUANTITY_IN", {"2"});
    EXPECT_EQ(button.OrderNow(), 0);
    EXPECT_EQ(std::count(script.calls.begin(), script.calls.end(), "ORDCAFAILEVENT()"), 1);
    EXPECT_EQ(m_main->opened, std::vector<std::string>{"3303/1"});
    EXPECT_EQ(m_main->sent.size(), 1u);
    EXPECT_EQ(BookSize(), 1u);
}

TEST_F(OrderBrokerTest, AnIdWithoutItsCertificateFolderTakesTheUserTo3303) {
    LogIn("DEMO00023", "B223456781", "0023456", "Y");
    m_user.m_mapCAInfo["B223456781"] = {"", "Y", "", ""};
    EXPECT_EQ(Order().OrderNow(), 0);
    EXPECT_EQ(Events("ORDCAFAILEVENT"), std::vector<std::string>{"ORDCAFAILEVENT()"});
    EXPECT_EQ(m_main->opened, std::vector<std::string>{"3303/1"});
    EXPECT_TRUE(PromptTexts().empty()) << ::testing::PrintToString(PromptTexts());
    EXPECT_TRUE(m_main->sent.empty());
}

TEST_F(OrderBrokerTest, ASecondAccountWithoutAStoredPasswordStopsTheOrderNamingIt) {
    LogIn("DEMO00023", "B223456781", "0023456", "Y");
    AddAccount("Z123456780", "0099999");
    m_user.m_mapCAInfo["Z123456780"] = {"", "Y", "", ""};
    CZelOrderBtn& button = Order();
    button.SetPropA("CHECKFORORDER", "ORDER.CHECKFORORDER");
    Set("ACCOUNT_IN", {m_account, "S9A95   0099999"});
    Set("CODE_IN", {"2330  ", "2330  "});
    for (const char* name : {"ORDSEC_IN", "BUYSELL_IN", "ORDTYPE_IN", "ORDCOND_IN", "PRICE_IN", "QUANTITY_IN", "PRICETYPE_IN"})
        Set(name, std::vector<std::string>(2, Values(name)[0]));
    Set("CHECKFORORDER", {"1", "1"});
    EXPECT_EQ(button.OrderNow(), 0);
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{CUtilLib::UTF8toANSI("請至3303儲存憑證密碼 (") + "S9A95   0099999)"});
    EXPECT_EQ(Events("ORDCAFAILEVENT"), std::vector<std::string>{"ORDCAFAILEVENT()"});
    EXPECT_TRUE(m_main->sent.empty());
}
