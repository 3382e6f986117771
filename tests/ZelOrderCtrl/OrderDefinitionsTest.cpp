// The order definitions file: what the reader makes of requests, records and items, and the
// shipped file's six order TR codes.
#include "OrderFixture.h"

namespace {

const char* const kDefinitions = R"(<?xml version="1.0" encoding="UTF-8"?>
<MAIN>
	<REQUEST code="40001" NAME="Stock order" TYPE="3" ENCRYPT="1" CERTUSE="1" MIDHDR="7" USENEXTPREV="2" OTHER="9">
		<IN>
			<RECORD TYPE="2">
				<ITEM TYPE="3">PRICE_IN</ITEM>
				<ITEM LEN="10" TYPE="1">QUANTITY_IN</ITEM>
				<ITEM TYPE="1" LEN="10">ORDNO</ITEM>
				<ITEM TYPE="4" LEN="6" use="y">CODE_IN</ITEM>
				<ITEM TYPE="4" LEN="6" USE="N">DROPPED</ITEM>
				<ITEM TYPE="4" LEN="6" USE="">EMPTYUSE</ITEM>
				<const TYPE="4" LEN="2" VALUE="AB">KIND</const>
				<SKIP LEN="3"/>
				<NOTE>ignored</NOTE>
			</RECORD>
			<RECORD>
				<ITEM TYPE="2">N</ITEM>
			</RECORD>
		</IN>
		<OUT>
			<RECORD TYPE="1" LEN="ORDCNT_OUT" LENTYPE="11">
				<ITEM TYPE="4" LEN="5">ORDNO_OUT</ITEM>
				<RTDATA KEY="x"><ITEM TYPE="4" LEN="5">RT</ITEM></RTDATA>
			</RECORD>
		</OUT>
	</REQUEST>
	<REQUEST CODE="40001" NAME="Second of the code">
		<IN><RECORD TYPE="0"><ITEM TYPE="4" LEN="1">X</ITEM></RECORD></IN>
	</REQUEST>
	<request CODE="40002"/>
</MAIN>
)";

struct ItemCase {
    const char* name;
    int type;
    int len;
    const char* value;
};

TEST_F(OrderTest, TheReaderFillsRequestsRecordsAndItemsAsTheFileSays) {
    std::filesystem::remove(m_root.path() / "Request/ZelOrder.fgx");
    m_root.Write("Request/ZelOrder.xml", kDefinitions);
    CZelOrderBtn button;
    const CZelRequestMap& definitions = CZelOrderBase::GetOrderDefinitions();
    // The element paths are matched as written: a lower-case "request" is no request.
    ASSERT_EQ(definitions.size(), 1u);
    const ZelRequest& request = *definitions.at("40001");
    EXPECT_EQ(request.m_strCode, "40001"); // attribute names in any case
    EXPECT_EQ(request.m_strName, "Stock order"); // the first of a code stays
    EXPECT_EQ(request.m_nType, 3);
    EXPECT_EQ(request.m_nEncrypt, 1);
    EXPECT_EQ(request.m_nCertUse, 1);
    EXPECT_EQ(request.m_nMidHdr, 7);
    EXPECT_EQ(request.m_nUseNextPrev, 2);

    ASSERT_EQ(request.m_arrInRecord.size(), 2u);
    const ZelRecord& signedRecord = request.m_arrInRecord[0];
    EXPECT_EQ(signedRecord.m_nType, 2);
    EXPECT_EQ(signedRecord.m_nLenType, -1);
    EXPECT_EQ(signedRecord.m_strLen, "");
    const ItemCase expected[] = {
        {"PRICE_IN", 3, 8, ""},     // a double without LEN is 8 wide
        {"QUANTITY_IN", 1, 4, ""},  // LEN before TYPE 1 gives way to the type's 4
        {"ORDNO", 1, 10, ""},       // LEN after TYPE wins
        {"CODE_IN", 4, 6, ""},      // USE "y" keeps the item; "N" and "" drop theirs
        {"KIND", 14, 2, "AB"},      // a constant's type is 10 above the given one
        {"SKIP", 1000, 3, ""},
    };
    ASSERT_EQ(signedRecord.m_arrItem.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const ZelItem& item = signedRecord.m_arrItem[i];
        EXPECT_EQ(item.m_strName, expected[i].name) << i;
        EXPECT_EQ(item.m_nType, expected[i].type) << i;
        EXPECT_EQ(item.m_nLen, expected[i].len) << i;
        EXPECT_EQ(item.m_strValue, expected[i].value) << i;
        EXPECT_EQ(item.m_pFormVar, nullptr) << i;
    }
    EXPECT_EQ(request.m_arrInRecord[1].m_nType, 0); // no TYPE: a single record
    EXPECT_EQ(request.m_arrInRecord[1].m_arrItem.at(0).m_nLen, 4);

    ASSERT_EQ(request.m_arrOutRecord.size(), 1u);
    const ZelRecord& rows = request.m_arrOutRecord[0];
    EXPECT_EQ(rows.m_nType, 1);
    EXPECT_EQ(rows.m_strLen, "ORDCNT_OUT");
    EXPECT_EQ(rows.m_nLenType, 11);
    ASSERT_EQ(rows.m_arrItem.size(), 1u); // RTDATA adds nothing
    EXPECT_EQ(rows.m_arrItem[0].m_strName, "ORDNO_OUT");
}

TEST_F(OrderTest, WithoutTheFileThereAreNoDefinitionsAndTheReaderSaysWhatItMissed) {
    std::filesystem::remove(m_root.path() / "Request/ZelOrder.fgx");
    CZelOrderBtn button;
    EXPECT_TRUE(CZelOrderBase::GetOrderDefinitions().empty());
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{"file not found : " + CEnvMgr::GetRequestDir() + "/ZelOrder.xml"});
}

TEST_F(OrderTest, TheShippedDefinitionsHoldEveryOrderCodeWithItsOrderKey) {
    CZelOrderBtn button;
    const CZelRequestMap& definitions = CZelOrderBase::GetOrderDefinitions();
    for (const char* code : {"40001", "40002", "40005", "40006", "40013", "40014"}) {
        auto found = definitions.find(code);
        ASSERT_NE(found, definitions.end()) << code;
        const ZelRequest& request = *found->second;
        int keys = 0, signedRecords = 0;
        for (const ZelRecord& record : request.m_arrInRecord) {
            signedRecords += record.m_nType == 2 || record.m_nType == 3;
            for (const ZelItem& item : record.m_arrItem)
                if (item.m_strName == "ORDKEY_AUTO") {
                    ++keys;
                    EXPECT_EQ(item.m_nType, 4) << code;
                    EXPECT_EQ(item.m_nLen, 32) << code;
                }
        }
        EXPECT_EQ(keys, 1) << code;
        EXPECT_EQ(signedRecords, 1) << code;
        EXPECT_FALSE(request.m_arrOutRecord.empty()) << code;
    }
    // Multi-line replies count their rows in a variable of the reply.
    const ZelRecord& rows = definitions.at("40002")->m_arrOutRecord.back();
    EXPECT_EQ(rows.m_nType, 1);
    EXPECT_EQ(rows.m_strLen, "ORDCNT_OUT");
}

} // namespace
