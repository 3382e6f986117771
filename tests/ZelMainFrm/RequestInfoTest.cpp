// Request definitions: reading request files, writing them back, and the shared map's use counts.
#include "FrameFixture.h"
#include "IZelCmpr.h"

#include <fstream>
#include <sstream>

namespace {

const char* const kRequestXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<MAIN>
  <REQUEST code='40001' NAME='Quote &amp; depth' DESTINATION='Q' TYPE='2' ENCRYPT='1' CERTUSE='x'
           USENEXTPREV='1' KEYLEN='16' MIDHDR='7' OTHER='9'>
    <IN>
      <RECORD TYPE='0'>
        <ITEM LEN='10' TYPE='1'>LenFirst</ITEM>
        <ITEM type='1' len='10'>TypeFirst</ITEM>
        <ITEM TYPE='3'>Price</ITEM>
        <ITEM TYPE='4' LEN='6'>Code</ITEM>
        <CONST TYPE='4' LEN='3' VALUE='ABC'>X</CONST>
        <CONST LEN='2' VALUE='7'>Plain</CONST>
        <SKIP LEN='5' TYPE='4'>ignored</SKIP>
      </RECORD>
    </IN>
    <OUT>
      <RECORD TYPE='1' LENTYPE='11' LEN='CNT'>
        <ITEM TYPE='4' LEN='8'>Name</ITEM>
        <RTDATA TYPE='40'><RTITEM>Name</RTITEM></RTDATA>
        <ITEM TYPE='2'>Volume</ITEM>
      </RECORD>
      <RECORD TYPE='1'>
        <ITEM TYPE='1'>Rest</ITEM>
      </RECORD>
    </OUT>
    <EXTRA><RECORD TYPE='0'><ITEM TYPE='1'>Lost</ITEM></RECORD></EXTRA>
  </REQUEST>
  <OTHER><REQUEST CODE='99999'/></OTHER>
</MAIN>)";

// The items' fields that a file carries, one line each, for whole-record comparisons.
std::vector<std::string> Items(const ZelRecord& record) {
    std::vector<std::string> lines;
    for (const ZelItem& item : record.m_arrItem)
        lines.push_back(std::to_string(item.m_nType) + " " + std::to_string(item.m_nLen) + " " +
                        item.m_strName + " [" + item.m_strValue + "]");
    return lines;
}

void ExpectSameRecords(const std::vector<ZelRecord>& a, const std::vector<ZelRecord>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].m_nType, b[i].m_nType) << i;
        EXPECT_EQ(a[i].m_nLenType, b[i].m_nLenType) << i;
        EXPECT_EQ(a[i].m_strLen, b[i].m_strLen) << i;
        EXPECT_EQ(Items(a[i]), Items(b[i])) << i;
    }
}

class RequestInfo : public FrameTree {
protected:
    void SetUp() override {
        FrameTree::SetUp();
        AddLibrary(std::string(ZEL_BINARY_DIR) + "/Bin/libZelCmpr.so", "libZelCmpr.so");
        std::filesystem::create_directories(m_root.path() / "Request");
        m_frame = MakeFrame();
        m_prompts.prompts.clear(); // the empty Data folder's registry message
    }

    // A request file packed as Request/<name>.fgx, as the installation ships them.
    void PackRequest(const std::string& name, const std::string& code) {
        const auto xml = m_root.path() / (name + ".xml");
        std::ofstream(xml)
            << "<MAIN><REQUEST CODE='" << code << "' NAME='" << name
            << "'><IN><RECORD TYPE='0'><ITEM TYPE='1'>A</ITEM></RECORD></IN><OUT/></REQUEST></MAIN>";
        IZelCmpr* codec = m_frame->GetZelCmpr();
        ASSERT_NE(codec, nullptr);
        const auto fgx = m_root.path() / "Request" / (name + ".fgx");
        codec->EncodeFile(fgx.c_str(), xml.c_str(), kZelCmprLocalVersion, 0);
    }

    FrameTree::Frame m_frame{nullptr, DestroyZelMainFrame};
};

TEST_F(RequestInfo, ReadsRequestRecordsAndItemsByTheFileRules) {
    m_frame->ReadRequestInfoFromString(kRequestXml);
    CZelRequestMap& map = m_frame->GetRequestList();
    ASSERT_EQ(map.size(), 1u) << "elements outside MAIN/REQUEST are skipped";
    const ZelRequest& request = *map.at("40001");
    EXPECT_EQ(request.m_strCode, "40001");
    EXPECT_EQ(request.m_strName, "Quote & depth");
    EXPECT_EQ(request.m_strDestination, "Q");
    EXPECT_EQ(request.m_nType, 2);
    EXPECT_EQ(request.m_nEncrypt, 1);
    EXPECT_EQ(request.m_nCertUse, 0) << "not a number";
    EXPECT_EQ(request.m_nUseNextPrev, 1);
    EXPECT_EQ(request.m_nKeyLen, 16);
    EXPECT_EQ(request.m_nMidHdr, 7);
    EXPECT_EQ(request.m_nSequence, 0);
    EXPECT_EQ(request.m_nUseCount, 1);

    ASSERT_EQ(request.m_arrInRecord.size(), 1u);
    EXPECT_EQ(request.m_arrInRecord[0].m_nType, 0);
    EXPECT_EQ(request.m_arrInRecord[0].m_nLenType, -1);
    EXPECT_EQ(Items(request.m_arrInRecord[0]), (std::vector<std::string>{
                                                   "1 4 LenFirst []",   // TYPE after LEN implies 4
                                                   "1 10 TypeFirst []", // LEN after TYPE wins
                                                   "3 8 Price []",
                                                   "4 6 Code []",
                                                   "14 3 X [ABC]",
                                                   "10 2 Plain [7]",
                                                   "1000 5 SKIP []",
                                               }));
    ASSERT_EQ(request.m_arrOutRecord.size(), 2u);
    EXPECT_EQ(request.m_arrOutRecord[0].m_nType, 1);
    EXPECT_EQ(request.m_arrOutRecord[0].m_nLenType, 11);
    EXPECT_EQ(request.m_arrOutRecord[0].m_strLen, "CNT");
    EXPECT_EQ(Items(request.m_arrOutRecord[0]), (std::vector<std::string>{"4 8 Name []", "2 4 Volume []"}))
        << "the RTDATA reads as absent";
    EXPECT_EQ(request.m_arrOutRecord[1].m_nLenType, -1);
    EXPECT_TRUE(m_prompts.prompts.empty());
}

TEST_F(RequestInfo, DuplicateCodeKeepsTheFirstDefinition) {
    m_frame->ReadRequestInfoFromString(kRequestXml);
    m_frame->ReadRequestInfoFromString("<MAIN><REQUEST CODE='40001' NAME='second'><IN><RECORD><ITEM "
                                       "TYPE='1'>B</ITEM></RECORD></IN></REQUEST>"
                                       "<REQUEST CODE='40002' NAME='third'><IN><RECORD><ITEM "
                                       "TYPE='1'>C</ITEM></RECORD></IN></REQUEST></MAIN>");
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{"duplicate request code = 40001"});
    CZelRequestMap& map = m_frame->GetRequestList();
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at("40001")->m_strName, "Quote & depth");
    EXPECT_EQ(map.at("40001")->m_arrInRecord.size(), 1u) << "the duplicate's records went with it";
    ASSERT_EQ(map.at("40002")->m_arrInRecord.size(), 1u);
    EXPECT_EQ(Items(map.at("40002")->m_arrInRecord[0]), std::vector<std::string>{"1 4 C []"});

    m_frame->ReadRequestInfoFromString("<MAIN><REQUEST CODE='1'>"); // does not parse
    EXPECT_EQ(map.size(), 2u);
}

TEST_F(RequestInfo, WritesTheRequestFileAndReadsItBack) {
    m_frame->ReadRequestInfoFromString(kRequestXml);
    ZelRequest& request = *m_frame->GetRequestList().at("40001");
    request.m_arrInRecord[0].m_arrItem[3].m_strName = "a<b>'c'";
    std::ostringstream out;
    m_frame->WriteRequestInfo(out, &request);
    const std::string golden =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<?xml-stylesheet href='tableio.xsl' type='text/xsl'?>\r\n"
        "<MAIN>\r\n"
        "\t<REQUEST CODE='40001' NAME='Quote &amp; depth' DESTINATION='Q' TYPE='2' ENCRYPT='1' CERTUSE='0' "
        "USENEXTPREV='1' KEYLEN='16'>\r\n"
        "\t\t<IN>\r\n"
        "\t\t\t<RECORD TYPE='0'>\r\n"
        "\t\t\t\t<ITEM TYPE='1' LEN='4'>LenFirst</ITEM>\r\n"
        "\t\t\t\t<ITEM TYPE='1' LEN='10'>TypeFirst</ITEM>\r\n"
        "\t\t\t\t<ITEM TYPE='3' LEN='8'>Price</ITEM>\r\n"
        "\t\t\t\t<ITEM TYPE='4' LEN='6'>a&lt;b&gt;&apos;c&apos;</ITEM>\r\n"
        "\t\t\t\t<CONST TYPE='4' LEN='3' VALUE='ABC'>X</CONST>\r\n"
        "\t\t\t\t<CONST TYPE='0' LEN='2' VALUE='7'>Plain</CONST>\r\n"
        "\t\t\t\t<SKIP LEN='5'></SKIP>\r\n"
        "\t\t\t</RECORD>\r\n"
        "\t\t</IN>\r\n"
        "\t\t<OUT>\r\n"
        "\t\t\t<RECORD TYPE='1' LENTYPE='11' LEN='CNT'>\r\n"
        "\t\t\t\t<ITEM TYPE='4' LEN='8'>Name</ITEM>\r\n"
        "\t\t\t\t<ITEM TYPE='2' LEN='4'>Volume</ITEM>\r\n"
        "\t\t\t</RECORD>\r\n"
        "\t\t\t<RECORD TYPE='1' LENTYPE='-1' LEN=''>\r\n"
        "\t\t\t\t<ITEM TYPE='1' LEN='4'>Rest</ITEM>\r\n"
        "\t\t\t</RECORD>\r\n"
        "\t\t</OUT>\r\n"
        "\t</REQUEST>\r\n"
        "\r\n"
        "</MAIN>";
    EXPECT_EQ(out.str(), golden);

    // Read back under another code: every field the file carries returns, MIDHDR as 0.
    std::string text = out.str();
    text.replace(text.find("CODE='40001'"), 12, "CODE='40009'");
    m_frame->ReadRequestInfoFromString(text);
    ASSERT_TRUE(m_frame->GetRequestList().count("40009"));
    const ZelRequest& back = *m_frame->GetRequestList().at("40009");
    EXPECT_EQ(back.m_strName, request.m_strName);
    EXPECT_EQ(back.m_strDestination, request.m_strDestination);
    EXPECT_EQ(back.m_nType, request.m_nType);
    EXPECT_EQ(back.m_nEncrypt, request.m_nEncrypt);
    EXPECT_EQ(back.m_nCertUse, request.m_nCertUse);
    EXPECT_EQ(back.m_nUseNextPrev, request.m_nUseNextPrev);
    EXPECT_EQ(back.m_nKeyLen, request.m_nKeyLen);
    EXPECT_EQ(back.m_nMidHdr, 0);
    ExpectSameRecords(back.m_arrInRecord, request.m_arrInRecord);
    ExpectSameRecords(back.m_arrOutRecord, request.m_arrOutRecord);
}

TEST_F(RequestInfo, DefinitionsLoadOnDemandAndUnloadWithTheirLastHolder) {
    PackRequest("40001", "40001");
    PackRequest("13180312", "13180312");
    CZelRequestMap& map = m_frame->GetRequestList();

    ZelRequest* byKey = m_frame->GetRequest("40001_12");
    ASSERT_NE(byKey, nullptr);
    EXPECT_EQ(m_frame->GetRequest("40001"), byKey);
    EXPECT_EQ(byKey->m_nUseCount, 2);
    // A form takes the TR code's first eight characters and gives it back by its full key.
    ZelRequest* longCode = m_frame->GetRequest("131803120_2");
    ASSERT_NE(longCode, nullptr);
    EXPECT_EQ(longCode->m_strCode, "13180312");
    EXPECT_EQ(m_frame->GetRequest("77777"), nullptr);
    EXPECT_TRUE(m_prompts.prompts.empty()) << "a missing request file is the caller's to report";

    m_frame->ReleaseRequest("40001_12");
    EXPECT_EQ(byKey->m_nUseCount, 1);
    m_frame->ReleaseRequest("40001");
    m_frame->ReleaseRequest("131803120_2");
    m_frame->ReleaseRequest("77777");
    EXPECT_TRUE(map.empty());

    // "_" as the first character is part of the code.
    m_frame->ReadRequestInfoFromString("<MAIN><REQUEST CODE='_40001'/></MAIN>");
    ZelRequest* underscore = m_frame->GetRequest("_40001");
    ASSERT_NE(underscore, nullptr);
    EXPECT_EQ(underscore->m_strCode, "_40001");
    EXPECT_EQ(underscore->m_nUseCount, 2);
}

TEST_F(RequestInfo, ReadingAllRequestFilesKeepsThemLoaded) {
    PackRequest("40001", "40001");
    PackRequest("b", "40002");
    std::ofstream(m_root.path() / "Request" / "40003.xml") << "<MAIN><REQUEST CODE='40003'/></MAIN>";
    m_frame->RealAllRequest();
    CZelRequestMap& map = m_frame->GetRequestList();
    ASSERT_EQ(map.size(), 2u) << "only the packed files";
    EXPECT_EQ(map.at("40002")->m_strName, "b");
    ASSERT_EQ(map.at("40001")->m_arrInRecord.size(), 1u);
    EXPECT_EQ(Items(map.at("40001")->m_arrInRecord[0]), std::vector<std::string>{"1 4 A []"});

    ZelRequest* request = m_frame->GetRequest("40001");
    m_frame->ReleaseRequest("40001");
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at("40001").get(), request);
}

} // namespace
