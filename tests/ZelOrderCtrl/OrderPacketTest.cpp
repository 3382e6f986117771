// The order road up to the hand-over: the body's bytes by the order definitions, the descriptor,
// the TR code, the confirmation, the refusals that send nothing, and one order per content.
#include "OrderRoadFixture.h"

namespace {

// Layouts of the tests: every field rule the order body has, and one TR of several lines.
const char* const kDefinitions = R"(<?xml version="1.0" encoding="UTF-8"?>
<MAIN>
	<REQUEST CODE='40001' NAME='One line' TYPE='0'>
		<IN>
			<RECORD TYPE='0'>
				<ITEM TYPE='4' LEN='9'>PRICE_IN</ITEM>
				<ITEM TYPE='4' LEN='8'>PWD_IN</ITEM>
				<ITEM TYPE='4' LEN='5'>QUANTITY_IN</ITEM>
				<ITEM TYPE='4' LEN='6'>CODE_IN</ITEM>
				<ITEM TYPE='5' LEN='3'>FILLER</ITEM>
				<ITEM TYPE='4' LEN='32'>ORDKEY_AUTO</ITEM>
			</RECORD>
		</IN>
	</REQUEST>
	<REQUEST CODE='40005' NAME='Options' TYPE='0'>
		<IN>
			<RECORD TYPE='0'>
				<ITEM TYPE='4' LEN='12'>PRICE_IN</ITEM>
			</RECORD>
		</IN>
	</REQUEST>
	<REQUEST CODE='40002' NAME='Lines' TYPE='0'>
		<IN>
			<RECORD TYPE='1'>
				<ITEM TYPE='4' LEN='15'>ACCOUNT_IN</ITEM>
				<ITEM TYPE='4' LEN='6'>CODE_IN</ITEM>
			</RECORD>
		</IN>
	</REQUEST>
	<REQUEST CODE='40006' NAME='Bound text field of its own length' TYPE='0'>
		<IN>
			<RECORD TYPE='0'>
				<ITEM TYPE='8' LEN='4'>QUANTITY_IN</ITEM>
			</RECORD>
		</IN>
	</REQUEST>
</MAIN>
)";

const std::vector<std::string> kOneLine = {"ACCOUNT_IN", "PWD_IN", "CODE_IN", "PRICE_IN", "QUANTITY_IN"};

std::string Be32(uint32_t value) {
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

class OrderPacketTest : public OrderRoadTest {
protected:
    void SetUp() override {
        OrderRoadTest::SetUp();
        PackFgx("Request/ZelOrder.fgx", kDefinitions);
    }
    // The one-line order of these tests, ready to go.
    CZelOrderBtn& OneLine(const std::string& price, const std::string& market = "S") {
        CZelOrderBtn& button = Button(kOneLine, market);
        Set("ACCOUNT_IN", {"S9A95   0012345"});
        Set("PWD_IN", {"typed secret"});
        Set("CODE_IN", {"1234"});
        Set("PRICE_IN", {price});
        Set("QUANTITY_IN", {"25"});
        return button;
    }
    // The body without its key (the last 32 bytes of these layouts' records).
    std::string WithoutKey(const std::string& body) const { return body.substr(0, body.size() - 32); }
};

TEST_F(OrderPacketTest, TheBodyFollowsTheFieldRulesAndEndsWithTheDescriptorsHandle) {
    CZelOrderBtn& button = OneLine("12.5");
    EXPECT_EQ(button.OrderNow(), 1);
    ASSERT_EQ(m_main->sent.size(), 1u) << ::testing::PrintToString(PromptTexts());
    const CSentOrder& order = m_main->sent[0];
    // Price without its point, zeros for the password, a number right-aligned in zeros, the
    // order's code as it is, an unbound type 5 field: its length, then blanks.
    EXPECT_EQ(WithoutKey(order.body), "000125000" "00000000" "00025" "1234  " + Be32(3) + "   ");
    EXPECT_EQ(order.body.size(), 9u + 8 + 5 + 6 + 7 + 32);
    EXPECT_EQ(order.body.substr(order.body.size() - 32), button.GetOrderKey());
    EXPECT_EQ(button.GetOrderKey().find_first_not_of("0123456789abcdef"), std::string::npos);
    // The descriptor the handle names.
    EXPECT_EQ(order.info.m_nID, 0);
    EXPECT_EQ(order.info.m_strTrCode, "40001_10000");
    EXPECT_EQ(order.info.m_nSequence, 10000);
    EXPECT_EQ(order.info.m_hReplyWnd, button.GetReplyWindow());
    EXPECT_EQ(order.info.m_strEncrypt, "1");
    EXPECT_EQ(order.info.m_strCertUse, "1");
    // The handle lived for the hand-over only.
    EXPECT_EQ(CHandleRegistry::Instance().Find<CRequestInfo>(order.handle), nullptr);
    EXPECT_EQ(Events("ORDSENDBEFORE"), std::vector<std::string>{"ORDSENDBEFORE(0,0)"});
    // A speed order shows no confirmation.
    EXPECT_TRUE(Events("ORDCOMFIRMEVENT").empty());
}

TEST_F(OrderPacketTest, FuturesAndOptionsPricesCarrySixDecimals) {
    OneLine("12.5", "O");
    Set("CODE_IN", {"TXO"});
    ASSERT_TRUE(m_button->OrderNow());
    ASSERT_EQ(m_main->sent.size(), 1u);
    EXPECT_EQ(m_main->sent[0].info.m_strTrCode, "40005_10000");
    EXPECT_EQ(m_main->sent[0].body, "000012500000");
}

TEST_F(OrderPacketTest, TheSelectedLinesArePackedBackToBackUnderTheLinesTr) {
    CZelOrderBtn& button = Button({"ACCOUNT_IN", "PWD_IN", "CODE_IN", "CHECKFORORDER"});
    Set("ACCOUNT_IN", {"S9A95   0012345"});
    Set("CODE_IN", {"2330", "2317", "2454"});
    Set("CHECKFORORDER", {"1", "0", "1"});
    ASSERT_EQ(button.OrderNow(), 1);
    ASSERT_EQ(m_main->sent.size(), 1u);
    EXPECT_EQ(m_main->sent[0].info.m_strTrCode, "40002_10000");
    EXPECT_EQ(m_main->sent[0].body, "S9A95   0012345" "2330  " "S9A95   0012345" "2454  ");
    EXPECT_EQ(button.GetSendList(), (std::vector<std::string>{"0", "2"}));

    // A later, shorter order packs only its own lines.
    Set("CODE_IN", {"1101"});
    Set("CHECKFORORDER", {"1"});
    ASSERT_EQ(button.OrderNow(), 1);
    EXPECT_EQ(m_main->sent[1].body, "S9A95   0012345" "1101  ");
}

// Each refusal shows its box and hands nothing over.
TEST_F(OrderPacketTest, AnOrderThatCannotBePackedWholeIsNotSent) {
    const struct {
        const char* price;
        const char* market;
        const char* box;
    } cases[] = {
        // "%010.4f" of a billion is fourteen digits: cut to nine it would be a tenth of the price.
        {"1000000000", "S", "ORDER.PRICE_IN has data wider than its field."},
        {"100000", "S", "ORDER.PRICE_IN has data wider than its field."},
        {"-1", "S", "ORDER.PRICE_IN has a negative price."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        m_prompts.prompts.clear();
        OneLine(c.price, c.market);
        EXPECT_EQ(m_button->OrderNow(), 0);
        EXPECT_EQ(PromptTexts(), std::vector<std::string>{c.box});
    }
    // A bound field of a type the body has no rule for.
    m_prompts.prompts.clear();
    OneLine("12", "F");
    Set("CODE_IN", {"A", "B"}); // several codes: the lines' TR 40006
    EXPECT_EQ(m_button->OrderNow(), 0);
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{"ORDER.QUANTITY_IN has no matching data type."});
    // A market whose TR has no definition.
    m_prompts.prompts.clear();
    OneLine("12", "E");
    EXPECT_EQ(m_button->OrderNow(), 0);
    ASSERT_EQ(m_prompts.prompts.size(), 1u);
    EXPECT_NE(CUtilLib::ANSItoUTF8(m_prompts.prompts[0].text).find("40013"), std::string::npos);
    EXPECT_TRUE(m_main->sent.empty());
}

TEST_F(OrderPacketTest, WithoutUserInformationNothingRunsAndNothingIsSent) {
    OneLine("12.5");
    m_frame->SetZelUserInfo(nullptr);
    EXPECT_EQ(m_button->OrderNow(), 0);
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{CUtilLib::UTF8toANSI("無法取得使用者資訊")});
    EXPECT_TRUE(m_script.calls.empty());
    EXPECT_TRUE(m_main->sent.empty());
}

TEST_F(OrderPacketTest, WhoMayOrderIsCheckedBeforeTheInputCheck) {
    const struct {
        const char* userId;
        int kind;
        const char* code;
        const char* box;
    } cases[] = {
        {"OTHER", 1, "999", "不可用客戶身分下單"},
        {"DEMO01", 2, "870", "不可用營業員身分下單"},
        {"DEMO01", 1, "011", "權限限制，無法刪改單"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        m_prompts.prompts.clear();
        m_script.calls.clear();
        OneLine("12.5");
        m_user.m_strUserID = c.userId;
        m_user.m_nLoginKind = c.kind;
        m_user.m_strUserCode = c.code;
        EXPECT_EQ(m_button->OrderNow(), 0);
        EXPECT_EQ(PromptTexts(), std::vector<std::string>{CUtilLib::UTF8toANSI(c.box)});
        EXPECT_TRUE(m_script.calls.empty());
    }
    m_user.m_strUserID = "DEMO01";
    m_user.m_nLoginKind = 1;
    m_user.m_strUserCode = "999";
    // A customer orders for his own accounts only; staff order for any.
    m_prompts.prompts.clear();
    OneLine("12.5");
    Set("ACCOUNT_IN", {"S9A95   0099999"});
    EXPECT_EQ(m_button->OrderNow(), 0);
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{CUtilLib::UTF8toANSI("不可用客戶身分下單")});
    EXPECT_TRUE(m_script.calls.empty());
    m_user.m_nLoginKind = 2;
    EXPECT_EQ(m_button->OrderNow(), 1);
    m_user.m_nLoginKind = 1;
    m_main->sent.clear();
    m_user.m_arrAccInfo[0][ZelAccInfo::FlagB] = "N";
    m_prompts.prompts.clear();
    OneLine("12.5");
    EXPECT_EQ(m_button->OrderNow(), 0);
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{CUtilLib::UTF8toANSI("虛擬電子戶不可下單")});
    EXPECT_TRUE(m_main->sent.empty());
}

TEST_F(OrderPacketTest, AFailedInputCheckStillFiresItsEventWithTheErrorText) {
    CZelOrderBtn& button = Button({"ACCOUNT_IN", "PWD_IN", "CODE_IN", "CHECKFORORDER"});
    Set("ACCOUNT_IN", {"S9A95   0012345"});
    Set("CODE_IN", {"2330", ""});
    EXPECT_EQ(button.OrderNow(), 0);
    Set("CODE_IN", {"2330", "2317"});
    Set("CHECKFORORDER", {"0", "0"});
    EXPECT_EQ(button.OrderNow(), 0);
    Set("CHECKFORORDER", {"1", "x"});
    EXPECT_EQ(button.OrderNow(), 0);
    EXPECT_EQ(Events("ORDSENDBEFORE"),
              (std::vector<std::string>{"ORDSENDBEFORE(6,1)", "ORDSENDBEFORE(3,0)", "ORDSENDBEFORE(3,1)"}));
    EXPECT_TRUE(m_main->sent.empty());
}

// The same content again before any real answer is the same order under its key; other
// content, or the same content after an answer, is a new order.
TEST_F(OrderPacketTest, AnOrderWithoutARealAnswerGoesAgainUnderItsKey) {
    CZelOrderBtn& button = OneLine("12.5");
    ASSERT_EQ(button.OrderNow(), 1);
    const std::string first = button.GetOrderKey();
    ASSERT_EQ(button.OrderNow(), 1); // a double click
    EXPECT_EQ(m_main->sent[1].body, m_main->sent[0].body);

    // A local time-out is no answer: the order may have been placed.
    CRequestResult result;
    result.m_hTargetWnd = button.GetReplyWindow();
    result.m_strRequestKey = "40001_10000";
    result.m_nSequence = 10000;
    result.m_nMsgCode = CRequestResult::kTimeOut;
    m_frame->ReceiveResult(result);
    ASSERT_EQ(button.OrderNow(), 1);
    EXPECT_EQ(button.GetOrderKey(), first);

    // Another quantity is another order, with a key of its own.
    Set("QUANTITY_IN", {"26"});
    ASSERT_EQ(button.OrderNow(), 1);
    const std::string second = button.GetOrderKey();
    EXPECT_NE(second, first);
    // Back to the first content: the unanswered order is now the second one.
    Set("QUANTITY_IN", {"25"});
    ASSERT_EQ(button.OrderNow(), 1);
    EXPECT_NE(button.GetOrderKey(), first);
    EXPECT_NE(button.GetOrderKey(), second);

    // A real answer ends the order: the same content afterwards is a new order.
    const std::string answered = button.GetOrderKey();
    result.m_nMsgCode = 0;
    m_frame->ReceiveResult(result);
    ASSERT_EQ(button.OrderNow(), 1);
    EXPECT_NE(button.GetOrderKey(), answered);
}

// Without the speed-order flag the confirmation decides: a single blank skips it; any other
// name runs it (an empty one too), and only a result of 1 sends.
TEST_F(OrderPacketTest, TheConfirmationRunsUnlessItsNameIsASingleBlank) {
    CZelOrderBtn& button = OneLine("12.5");
    button.SetPropA("SPEEDORD", "0");
    button.SetPropA("POPUPDLG", "");
    EXPECT_EQ(button.OrderNow(), 0);
    EXPECT_EQ(Events("ORDCOMFIRMEVENT"), std::vector<std::string>{"ORDCOMFIRMEVENT(-1)"});
    EXPECT_TRUE(m_main->sent.empty());
    button.SetPropA("POPUPDLG", " ");
    EXPECT_EQ(button.OrderNow(), 1);
    EXPECT_EQ(Events("ORDCOMFIRMEVENT").size(), 1u);
    EXPECT_EQ(m_main->sent.size(), 1u);
}

// An ORDERNOW from inside a running one (here from the input check's event) adds nothing.
TEST_F(OrderPacketTest, AnOrderFromInsideARunningOrderIsRefused) {
    class CReentrantScript : public CScriptCalls {
    public:
        int RunFunction(const std::string& function, const std::string& arguments) override {
            CScriptCalls::RunFunction(function, arguments);
            if (function == "ORDSENDBEFORE" && button) nested.push_back(button->ExecProp("ORDERNOW", ""));
            return 0;
        }
        CZelOrderBtn* button = nullptr;
        std::vector<bool> nested;
    } script;
    CZelOrderBtn& button = OneLine("12.5");
    button.SetScript(&script);
    script.button = &button;
    ASSERT_EQ(button.OrderNow(), 1);
    EXPECT_EQ(script.nested, std::vector<bool>{true});
    EXPECT_EQ(m_main->sent.size(), 1u);
}

} // namespace
