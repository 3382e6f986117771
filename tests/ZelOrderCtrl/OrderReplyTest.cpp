// The answer to an order, as the frame hands it to the button's reply window: errors go to the
// message variables of the lines sent, a good answer is unpacked by the output records.
#include "OrderRoadFixture.h"

#include <cstring>

namespace {

const char* const kDefinitions = R"(<?xml version="1.0" encoding="UTF-8"?>
<MAIN>
	<REQUEST CODE='40001' NAME='One line' TYPE='0'>
		<IN><RECORD TYPE='0'><ITEM TYPE='4' LEN='6'>CODE_IN</ITEM></RECORD></IN>
		<OUT>
			<RECORD TYPE='0'>
				<ITEM TYPE='4' LEN='10'>SKIPPED</ITEM>
				<ITEM TYPE='4' LEN='6'>ORDNO_OUT</ITEM>
				<ITEM TYPE='3'>ORDDATE_OUT</ITEM>
				<ITEM TYPE='3'>UNBOUND</ITEM>
				<ITEM TYPE='5'>UNBOUND</ITEM>
				<ITEM TYPE='1'>ORDCNT_OUT</ITEM>
			</RECORD>
		</OUT>
	</REQUEST>
	<REQUEST CODE='40002' NAME='Lines' TYPE='0'>
		<IN><RECORD TYPE='1'><ITEM TYPE='4' LEN='6'>CODE_IN</ITEM></RECORD></IN>
		<OUT>
			<RECORD TYPE='0'><ITEM TYPE='1'>ORDCNT_OUT</ITEM></RECORD>
			<RECORD TYPE='1' LEN='ORDCNT_OUT'>
				<ITEM TYPE='4' LEN='6'>ORDNO_OUT</ITEM>
				<ITEM TYPE='1'>ERRORCODE_OUT</ITEM>
			</RECORD>
		</OUT>
	</REQUEST>
</MAIN>
)";

std::string Be32(uint32_t value) {
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

std::string Be64(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return Be32(uint32_t(bits >> 32)) + Be32(uint32_t(bits));
}

class OrderReplyTest : public OrderRoadTest {
protected:
    void SetUp() override {
        OrderRoadTest::SetUp();
        PackFgx("Request/ZelOrder.fgx", kDefinitions);
    }
    // An order of the codes with the lines selected, sent and left unanswered.
    CZelOrderBtn& Sent(const std::vector<std::string>& codes, const std::vector<std::string>& checks) {
        CZelOrderBtn& button = Button({"ACCOUNT_IN", "PWD_IN", "CODE_IN", "ORDNO_OUT", "ORDDATE_OUT", "ORDCNT_OUT",
                                       "MESSAGE_OUT", "ERRORCODE_OUT"});
        if (!checks.empty()) button.SetPropA("CHECKFORORDER", "ORDER.CHECKFORORDER");
        Set("ACCOUNT_IN", {"S9A95   0012345"});
        Set("CODE_IN", codes);
        Set("CHECKFORORDER", checks);
        EXPECT_EQ(button.OrderNow(), 1);
        m_script.calls.clear();
        return button;
    }
    void Answer(const std::string& key, int code, const std::string& body, const std::string& message = {}) {
        CRequestResult result;
        result.m_hTargetWnd = m_button->GetReplyWindow();
        result.m_strRequestKey = key;
        result.m_nSequence = 10000;
        result.m_nMsgCode = code;
        result.m_strMsg = message;
        result.m_pData = reinterpret_cast<const uint8_t*>(body.data());
        result.m_nDataLen = static_cast<int>(body.size());
        m_frame->ReceiveResult(result);
    }
};

TEST_F(OrderReplyTest, AGoodAnswerIsUnpackedByTheOutputRecords) {
    Sent({"2330"}, {});
    Set("ORDNO_OUT", {"old"});
    // Ten bytes of an unbound text, the number, a double into a text variable, an unbound
    // double, an unbound type 5 of its own length, the count.
    const std::string body = "XXXXXXXXXX" "012345" + Be64(20261216.5) + Be64(1) + Be32(2) + "ab" + Be32(7);
    Answer("40001_10000", 0, body);
    EXPECT_EQ(Values("ORDNO_OUT"), std::vector<std::string>{"012345"});
    EXPECT_EQ(Values("ORDDATE_OUT"), std::vector<std::string>{"20261216.500000"});
    EXPECT_EQ(Values("ORDCNT_OUT"), std::vector<std::string>{"7"});
    EXPECT_EQ(m_script.calls, std::vector<std::string>{"ORDRECEIVEAFTER(40001,0,0)"});
    EXPECT_TRUE(PromptTexts().empty()) << ::testing::PrintToString(PromptTexts());
}

TEST_F(OrderReplyTest, AnErrorGoesToEveryLineSentAndClearsTheNumber) {
    Sent({"2330", "2317", "2454"}, {"1", "0", "1"});
    Set("ORDNO_OUT", {"000001"});
    Set("MESSAGE_OUT", {"", "", ""});
    Set("ERRORCODE_OUT", {"", "", ""});
    Answer("40002_10000", CRequestResult::kTimeOut, "", "Local : Request TimeOut...");
    EXPECT_EQ(Values("MESSAGE_OUT"),
              (std::vector<std::string>{"Local : Request TimeOut...", "", "Local : Request TimeOut..."}));
    // ERRORCODE_OUT is a number: the line not sent keeps its 0.
    EXPECT_EQ(Values("ERRORCODE_OUT"), (std::vector<std::string>{"-9992", "0", "-9992"}));
    EXPECT_EQ(Values("ORDNO_OUT"), std::vector<std::string>{""});
    EXPECT_EQ(m_script.calls, std::vector<std::string>{"ORDRECEIVEAFTER(40002,-9992,0)"});
}

TEST_F(OrderReplyTest, RowsGoToTheLinesSentAndStopAtTheirCount) {
    Sent({"2330", "2317", "2454"}, {"1", "0", "1"});
    Set("ORDNO_OUT", {"", "", ""});
    // Three rows for two lines: the third has no line.
    Answer("40002_10000", 0, Be32(3) + "000011" + Be32(0) + "000012" + Be32(80009) + "000013" + Be32(0));
    EXPECT_EQ(Values("ORDNO_OUT"), (std::vector<std::string>{"000011", "", "000012"}));
    EXPECT_EQ(Values("ERRORCODE_OUT"), (std::vector<std::string>{"0", "0", "80009"}));
    // A count of 0 reads no row.
    Set("ORDNO_OUT", {"", "", ""});
    Answer("40002_10000", 0, Be32(0) + "000099" + Be32(0));
    EXPECT_EQ(Values("ORDNO_OUT"), (std::vector<std::string>{"", "", ""}));
}

TEST_F(OrderReplyTest, AnAnswerCutShortChangesNothingAndReportsTheError) {
    Sent({"2330", "2317"}, {"1", "1"});
    Set("ORDNO_OUT", {"keep0", "keep1"});
    Set("ORDCNT_OUT", {"5"});
    Set("MESSAGE_OUT", {"", ""});
    Set("ERRORCODE_OUT", {"", ""});
    // Two rows promised, the second cut.
    Answer("40002_10000", 0, Be32(2) + "000011" + Be32(0) + "0000");
    EXPECT_EQ(Values("ORDCNT_OUT"), std::vector<std::string>{"5"});
    EXPECT_EQ(Values("ORDNO_OUT"), (std::vector<std::string>{"", "keep1"}));
    EXPECT_EQ(Values("ERRORCODE_OUT"), (std::vector<std::string>{"-9993", "-9993"}));
    EXPECT_EQ(m_script.calls, std::vector<std::string>{"ORDRECEIVEAFTER(40002,-9993,0)"});
}

} // namespace
