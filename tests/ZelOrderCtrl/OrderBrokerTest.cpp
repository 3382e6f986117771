// The domestic orders against the demo broker: signed, checked, placed, answered once.
#include "OrderBrokerFixture.h"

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
        {"E123456784", "E123456784", "0045678", "N", 1, 16}, // the empty block
        {"DEMO000052", "C123456782", "0034567", "N", 2, 0},  // staff: no block at all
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
            EXPECT_EQ(body.substr(4, 6), "ZORD1|");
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

// The demo CA's revocation list decides: a signer whose certificate it lists is refused as
// revoked, and while there is no current list no signed order is placed.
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
         "ORDRECEIVEAFTER(40001,80013,0)", "the signer's certificate is revoked"},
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

// The broker took the order but its answer never came: the time-out is no answer, so the same
// order goes again under its key and the broker answers it as the first time.
TEST_F(OrderBrokerTest, AnOrderWhoseAnswerWasLostIsAnsweredAgainNotPlacedAgain) {
    LogIn("E123456784", "E123456784", "0045678", "N");
    const CMainWindowDouble::Answer broker = m_main->answer;
    CZelOrderBtn& button = Order();
    // The broker takes the order; its answer is lost on the way.
    m_main->answer = nullptr;
    ASSERT_EQ(button.OrderNow(), 1);
    CTrRequest lost;
    lost.header.trNumber = 40001;
    lost.body = m_main->sent.back().body;
    ASSERT_EQ(m_registry.Handle(m_session, lost).errorCode, 0u);
    ASSERT_EQ(BookSize(), 1u);
    for (int tick = 0; tick < 1000 && Events("ORDRECEIVEAFTER").empty(); ++tick)
        m_frame->OnTimer(400);
    EXPECT_EQ(Events("ORDRECEIVEAFTER"), std::vector<std::string>{"ORDRECEIVEAFTER(40001,-9992,0)"});
    EXPECT_EQ(Number(), "");

    // Again: the same order, answered with the first one's number.
    m_main->answer = broker;
    Send(button);
    ASSERT_EQ(m_main->sent.size(), 2u);
    EXPECT_EQ(m_main->sent[1].body, m_main->sent[0].body);
    EXPECT_EQ(BookSize(), 1u);
    EXPECT_EQ(Number(), QString::number(m_market.Orders("E123456784")[0].number).rightJustified(6, '0').toStdString());

    // Another quantity is a second order.
    Set("QUANTITY_IN", {"2"});
    Send(button);
    EXPECT_EQ(BookSize(), 2u);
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
