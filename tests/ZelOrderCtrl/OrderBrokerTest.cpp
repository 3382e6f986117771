// Orders signed by the real certificate library and taken by the demo broker's order TRs, run in
// this process behind the main window: the broker checks each block against the test's CA (as
// the demo CA), answers an order key once per content, and the button shows its answer.
#include "OrderRoadFixture.h"

#include "ConfirmCheck.h"
#include "IZelCA.h"
#include "OrderTrs.h"
#include "TestPfx.h"
#include "ZelCommon/UtilLib.h"
#include "market/DemoMarket.h"
#include "market/ReferenceFile.h"
#include "DemoBroker/DemoUsers.h"

#include <chrono>
#include <thread>

namespace {

constexpr const char* kPassword = "Pass1234";

const std::vector<std::string> kBound = {"USERID_AUTO", "ACCOUNT_IN", "PWD_IN", "CODE_IN", "ORDSEC_IN",
                                         "BUYSELL_IN", "ORDTYPE_IN", "ORDCOND_IN", "PRICE_IN", "QUANTITY_IN",
                                         "PRICETYPE_IN", "ORDNO_OUT", "MESSAGE_OUT", "ERRORCODE_OUT"};

// The length of the signature block that begins a body: PKCS#1 blocks begin with their signed
// text and have five fields, the others four.
size_t BlockLength(const std::string& body) {
    const int fields = body.compare(0, 4, "0000") != 0 ? 5 : 4;
    size_t at = 0;
    for (int field = 0; field < fields; ++field)
        at += 4 + std::stoul(body.substr(at, 4));
    return at;
}

class OrderBrokerTest : public OrderRoadTest {
protected:
    OrderBrokerTest()
        : m_market(CReferenceFile::Shipped(), [] { return QDateTime::currentDateTime(); }, CDemoUsers::TradingAccounts) {}

    void SetUp() override {
        OrderRoadTest::SetUp();
        ASSERT_TRUE(m_check.LoadPem(testpfx::Pem(m_rootCa.cert.get()), testpfx::Pem(m_issuing.cert.get())));
        m_market.Step();
        m_orders.Register(m_registry);
        m_main->answer = [this](const CSentOrder& order) {
            CTrRequest request;
            request.header.trNumber = std::stoul(order.info.m_strTrCode.substr(0, order.info.m_strTrCode.find('_')));
            request.body = order.body;
            const CTrReply reply = m_registry.Handle(m_session, request);
            const int code = static_cast<int>(reply.errorCode);
            // The error's text, which the client would take from its error table, is the broker's.
            return CMainWindowDouble::CAnswer{code, code ? reply.body : "", code ? "" : reply.body};
        };
    }

    // The user of the broker and of the client, with its certificate flag; a signing id gets
    // its certificate file and stored password.
    void LogIn(const std::string& user, const std::string& owner, const std::string& account, const std::string& caFlag,
               int kind = 1) {
        m_session.userId = user;
        m_session.loginKind = kind;
        m_user.m_strUserID = m_user.m_strLoginUserID = user;
        m_user.m_nLoginKind = kind;
        m_user.m_strCAFlag = caFlag;
        m_user.m_arrAccInfo.clear();
        AddAccount(owner, account);
        m_account = "S9A95   " + account;
        m_user.m_mapCAInfo[owner] = {"", "Y", kPassword, CertFolder(owner)};
    }
    std::string CertFolder(const std::string& id) {
        const std::filesystem::path folder = m_root.path() / "certs" / id;
        if (!std::filesystem::exists(folder)) {
            std::filesystem::create_directories(folder);
            const testpfx::Identity identity = m_issuing.IssueIdentity(testpfx::UserSpec(id));
            testpfx::WriteBytes((folder / "brelmont.pfx").string(), testpfx::PfxBytes(kPassword, {&identity}));
        }
        return folder.string();
    }
    // The CA library of the frame, once its signer for the id is ready.
    void SignerReady(const std::string& id) {
        IZelCA* ca = m_frame->GetZelCA();
        ASSERT_NE(ca, nullptr);
        int status = -1;
        for (int i = 0; i < 400 && status == -1; ++i) {
            status = ca->SignOrder(id, "probe");
            ca->FreeSignature();
            if (status == -1) {
                QCoreApplication::processEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
        }
        ASSERT_GT(status, 0);
    }
    // A board-lot buy of the lots given.
    CZelOrderBtn& Order(const std::string& quantity = "1") {
        CZelOrderBtn& button = Button(kBound);
        Set("USERID_AUTO", {m_session.userId});
        Set("ACCOUNT_IN", {m_account});
        Set("CODE_IN", {"2330  "});
        Set("ORDSEC_IN", {"01"});
        Set("BUYSELL_IN", {"B"});
        Set("ORDTYPE_IN", {"0"});
        Set("ORDCOND_IN", {"0"});
        Set("PRICE_IN", {"1450"});
        Set("QUANTITY_IN", {quantity});
        Set("PRICETYPE_IN", {"L"});
        return button;
    }
    // Sends the order and lets the answer come.
    void Send(CZelOrderBtn& button) {
        EXPECT_EQ(button.OrderNow(), 1) << ::testing::PrintToString(PromptTexts());
        Settle();
    }
    std::string Number() { return Values("ORDNO_OUT").empty() ? "" : Values("ORDNO_OUT")[0]; }
    size_t BookSize() { return m_market.Orders(QString::fromStdString(m_session.userId)).size(); }

    testpfx::Authority m_rootCa{testpfx::KeyType::Rsa, "Demo Root CA"};
    testpfx::Authority m_issuing = m_rootCa.Intermediate("Demo Issuing CA");
    CDemoMarket m_market;
    CConfirmCheck m_check;
    COrderTrs m_orders{m_market, m_check, std::string(ZEL_REQUEST_DIR) + "/ZelOrder.fgx"};
    CTrRegistry m_registry;
    CMainSession m_session;
    std::string m_account;
};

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

} // namespace
