#include "CodeTableFixture.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using Parts = std::vector<std::string>;

class CodeComboTest : public CodeTableFixture {
protected:
    // A futures and an options market with the given lines (Code 10, Market 3, StockCode or
    // SpotCode 6, Name to the end of the line).
    void LoadMarkets(const std::string& futures, const std::string& options) {
        WriteData("C.xml",
                  "<R><CODE FILENAME='f.txt' TYPE='FIXED'><KEY START='0' SIZE='10'>future</KEY>"
                  "<FIELD START='10' SIZE='3'>Market</FIELD><FIELD START='13' SIZE='6'>StockCode</FIELD>"
                  "<FIELD START='19' SIZE='20'>Name</FIELD></CODE>"
                  "<CODE FILENAME='o.txt'><KEY START='0' SIZE='10'>option</KEY>"
                  "<FIELD START='10' SIZE='3'>Market</FIELD><FIELD START='13' SIZE='6'>SpotCode</FIELD>"
                  "<FIELD START='19' SIZE='30'>Name</FIELD></CODE></R>");
        WriteData("f.txt", futures);
        WriteData("o.txt", options);
        CCodeTable::LoadCodeTable("C.xml");
        ASSERT_TRUE(m_prompts.prompts.empty());
    }
    static Parts Lines(const std::string& crlfText) {
        Parts lines;
        for (size_t start = 0; start < crlfText.size();) {
            size_t end = crlfText.find("\r\n", start);
            lines.push_back(crlfText.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }
    static Parts B5Lines(std::initializer_list<const char*> utf8) {
        Parts lines;
        for (const char* line : utf8)
            lines.push_back(B5(line));
        return lines;
    }
};

TEST_F(CodeComboTest, FuturesItemsPutTheSortListFirst) {
    LoadMarkets("TXFL6     TXF      臺股期貨 202612\n"
                "TXFA7     TXF      臺股期貨 202701\n"
                "DHFL6     DHF2317  鴻海期貨 202612\n"
                "CDFL6     CDF2330  台積電期貨 202612\n"
                "CDFA7     CDF2331  台積電期貨 202701\n"  // a second contract: no second line
                "XXFL6     XXF1101  無空白\n"             // no blank in the name: an empty name
                "TXOL6     TXO      not a future\n",      // the third character is not F
                "");
    // The last line has no line end; MXF names no product; TXF stands twice.
    WriteData("cmb/future_code_sort.txt", "TXF\r\nMXF\r\ntxf\r\nDHF");
    CSortStringArray items, codes;
    EXPECT_EQ(CCodeTable::MakeFuMktArray(items, codes), 1);
    EXPECT_EQ(items, B5Lines({"臺股期貨|TXF", "臺股期貨|TXF", "鴻海期貨|DHF", "|XXF", "台積電期貨|CDF"}));
    EXPECT_EQ(codes, (Parts{"CDF2330  ", "XXF1101  "}));
    // The unlisted products alone, sorted.
    EXPECT_EQ(Lines(ReadData("cmb/sfuture.txt")), B5Lines({"|XXF", "台積電期貨|CDF"}));
    EXPECT_FALSE(fs::exists(m_root.path() / "Temp/sfuture.txt"));

    EXPECT_EQ(CCodeTable::MakeFuCmbFile(), 1);
    EXPECT_EQ(ReadData("cmb/future.txt"), B5("臺股期貨|TXF\r\n臺股期貨|TXF\r\n鴻海期貨|DHF\r\n|XXF\r\n台積電期貨|CDF\r\n"));
    EXPECT_EQ(ReadData("FutureToStock.txt"), "CDF2330  \r\nXXF1101  \r\n");
    EXPECT_TRUE(fs::is_empty(m_root.path() / "Temp"));
}

TEST_F(CodeComboTest, OptionsItemsLeaveOutTheWeeklySeries) {
    LoadMarkets("",
                "TXO23000L6TXO      臺指選擇權 202612 23000 買權\n"
                "TX423000L6TX4      臺指選擇權W4 202612\n"
                "TXO23000X6TXO      臺指選擇權 202612 23000 賣權\n"
                "CDO01450L6CDO2330  台積電選擇權 202612\n"
                "GXO01000L6GXO1101  台泥選擇權 202612\n");
    WriteData("cmb/option_code_sort.txt", "TXO\r\n");
    EXPECT_EQ(CCodeTable::MakeOptCmbFile(), 1);
    EXPECT_EQ(Lines(ReadData("cmb/option.txt")), B5Lines({"臺指選TXO|TXO", "台泥選GXO|GXO", "台積電CDO|CDO"}));
    EXPECT_EQ(Lines(ReadData("cmb/soption.txt")), B5Lines({"台泥選GXO|GXO", "台積電CDO|CDO"}));
    EXPECT_EQ(ReadData("OptionToStock.txt"), "CDO2330  \r\nGXO1101  \r\n");
}

TEST_F(CodeComboTest, AFailedWriteLeavesTheDataFilesAlone) {
    LoadMarkets("CDFL6     CDF2330  台積電期貨 202612\n", "");
    WriteData("cmb/future.txt", "old");
    fs::remove_all(m_root.path() / "Temp");
    CSortStringArray items, codes;
    EXPECT_EQ(CCodeTable::MakeFuMktArray(items, codes), 0);
    EXPECT_EQ(CCodeTable::MakeFuCmbFile(), 0);
    EXPECT_EQ(ReadData("cmb/future.txt"), "old");

    // A copy that fails keeps the temporary file.
    fs::create_directories(m_root.path() / "Temp");
    fs::remove_all(m_root.path() / "Data/cmb");
    EXPECT_EQ(CCodeTable::MakeFuCmbFile(), 0);
    EXPECT_TRUE(fs::exists(m_root.path() / "Temp/future.txt"));
    EXPECT_FALSE(fs::exists(m_root.path() / "Data/FutureToStock.txt"));
}

TEST_F(CodeComboTest, SortListsAreReadWithinTheirLimits) {
    EXPECT_TRUE(CCodeTable::ReadDataTextLines("/cmb/none.txt").empty());
    WriteData("cmb/list.txt", "TXF\r\nMXF\n\nEXF");
    EXPECT_EQ(CCodeTable::ReadDataTextLines("/cmb/list.txt"), (Parts{"TXF", "MXF", "", "EXF"}));
    EXPECT_EQ(CCodeTable::ReadDataTextLines("\\cmb\\list.txt", 2), (Parts{"TXF", "MXF"}));
    // Each line takes one byte more than its text; the one that does not fit is cut and ends the list.
    EXPECT_EQ(CCodeTable::ReadDataTextLines("/cmb/list.txt", 1024, 7), (Parts{"TXF", "MX"}));
}

}  // namespace
