#include "CodeTableFixture.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using Parts = std::vector<std::string>;

class ZelCodeHistoryTest : public CodeTableFixture {
protected:
    void SetUp() override {
        CodeTableFixture::SetUp();
        WriteData("H.xml",
                  "<R><CODE FILENAME='stock.txt' TYPE='FIXED'><KEY START='0' SIZE='6'>stock</KEY>"
                  "<FIELD START='6' SIZE='8'>Name</FIELD></CODE>"
                  "<CODE FILENAME='future.txt'><KEY START='0' SIZE='10'>future</KEY>"
                  "<FIELD START='0' SIZE='10'>Code</FIELD><FIELD START='10' SIZE='3'>Market</FIELD>"
                  "<FIELD START='13' SIZE='8'>ExpDay</FIELD></CODE>"
                  "<CODE FILENAME='option.txt'><KEY START='0' SIZE='10'>option</KEY>"
                  "<FIELD START='0' SIZE='10'>Code</FIELD><FIELD START='10' SIZE='3'>Market</FIELD>"
                  "<FIELD START='13' SIZE='8'>ExpDay</FIELD><FIELD START='21' SIZE='1'>CPFlag</FIELD>"
                  "<FIELD START='22' SIZE='1'>ATM</FIELD></CODE></R>");
        WriteData("stock.txt", "2330  台積電\n2317  鴻海\n1101  台泥\n");
        WriteData("future.txt", "TXFA7     TXF20270120\nTXFL6     TXF20261216\n");
        WriteData("option.txt", "TXO23000L6TXO20261216C1\n");
    }
    std::string HistoryFile() const { return ReadData("UserDef/ZelCodeComboHistoy.xml"); }
    // The file is UTF-8, as the history writes it.
    void WriteHistoryFile(const std::string& utf8) { m_root.Write("Data/UserDef/ZelCodeComboHistoy.xml", utf8); }
    static Parts Loaded(const std::string& m1, const std::string& m2 = {}, const std::string& m3 = {}) {
        Parts codes;
        CZelCodeHistory::LoadHistory(&codes, nullptr, m1, m2, m3);
        return codes;
    }
};

TEST_F(ZelCodeHistoryTest, ReenteringACodeMovesItToTheFront) {
    CZelCodeHistory::AddHistory("stock", "2330  ", "A");
    CZelCodeHistory::AddHistory("future", "TXFL6     ", "F");
    CZelCodeHistory::AddHistory("stock", "2317  ", "B");
    CZelCodeHistory::AddHistory("stock", "2330  ", "A2");
    EXPECT_EQ(CZelCodeHistory::Codes(), (Parts{"2330  ", "2317  ", "TXFL6     "}));
    EXPECT_EQ(CZelCodeHistory::Names(), (Parts{"A2", "B", "F"}));
    EXPECT_EQ(CZelCodeHistory::Markets(), (Parts{"stock", "stock", "future"}));
    // The same code in another market is another entry.
    CZelCodeHistory::AddHistory("estock", "2330  ", "E");
    EXPECT_EQ(CZelCodeHistory::Codes().size(), 4u);
}

TEST_F(ZelCodeHistoryTest, TheTwentySecondCodeEvictsTheOldestOfItsMarket) {
    CZelCodeHistory::AddHistory("stock", "S00", "");
    CZelCodeHistory::AddHistory("future", "F-old", "");
    for (int i = 1; i <= 20; ++i)
        CZelCodeHistory::AddHistory("stock", "S" + std::to_string(i), "");
    EXPECT_EQ(Loaded("stock").size(), 21u);
    CZelCodeHistory::AddHistory("stock", "S21", "");
    Parts stock = Loaded("stock");
    ASSERT_EQ(stock.size(), 21u);
    EXPECT_EQ(stock.front(), "S21");
    EXPECT_EQ(stock.back(), "S1");  // S00 is gone
    EXPECT_EQ(Loaded("future"), Parts{"F-old"});
}

TEST_F(ZelCodeHistoryTest, ListingAndTheStartingCode) {
    CZelCodeHistory::AddHistory("stock", "2330  ", "A");
    CZelCodeHistory::AddHistory("future", "TXFL6     ", "F");
    CZelCodeHistory::AddHistory("option", "TXO23000L6", "O");
    Parts codes{"kept"}, names;
    CZelCodeHistory::LoadHistory(&codes, &names, "stock", "", "option");
    EXPECT_EQ(codes, (Parts{"kept", "TXO23000L6", "2330  "}));
    EXPECT_EQ(names, (Parts{"O", "A"}));
    EXPECT_EQ(CZelCodeHistory::GetLastCode("stock", "future", ""), "TXFL6     ");
    // An empty name stands for no market, even for an entry without one.
    CZelCodeHistory::AddHistory("", "nomarket", "");
    EXPECT_EQ(CZelCodeHistory::GetLastCode("stock", "", ""), "2330  ");
    EXPECT_EQ(Loaded("stock", "", ""), Parts{"2330  "});
}

TEST_F(ZelCodeHistoryTest, StartingCodeDefaults) {
    struct Case {
        const char *m1, *m2, *m3;
        const char* withTable;
        const char* withoutTable;
    };
    const Case cases[] = {
        {"future", "stock", "", "1357  ", "1357  "},  // the stock rule comes first
        {"future", "", "", "TXFL6     ", ""},
        {"option", "", "", "TXO23000L6", ""},
        {"", "", "stockonly", "1357  ", "1357  "},
        {"estock", "", "", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CZelCodeHistory::GetLastCode(c.m1, c.m2, c.m3), c.withoutTable) << c.m1 << c.m3;
    CCodeTable::LoadCodeTable("H.xml");
    for (const Case& c : cases)
        EXPECT_EQ(CZelCodeHistory::GetLastCode(c.m1, c.m2, c.m3), c.withTable) << c.m1 << c.m3;
}

TEST_F(ZelCodeHistoryTest, WriteAndReadBack) {
    CCodeTable::LoadCodeTable("H.xml");
    CZelCodeHistory::AddHistory("gbhkp", "00700", B5("騰訊"));
    CZelCodeHistory::AddHistory("stock", "1101  ", B5("台泥"));
    CZelCodeHistory::AddHistory("stock", "2330  ", B5("台積電 & <\"'>"));
    CZelCodeHistory::WriteHistory();
    EXPECT_EQ(HistoryFile(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<HISTORY>\r\n"
              "\t<DATA MARKET='stock' CODE='2330  ' CODELEN='6' NAME='台積電 &amp; &lt;\"&apos;&gt;'>\r\n\t</DATA>\r\n"
              "\t<DATA MARKET='stock' CODE='1101  ' CODELEN='6' NAME='台泥'>\r\n\t</DATA>\r\n"
              "\t<DATA MARKET='gbhkp' CODE='00700' CODELEN='5' NAME='騰訊'>\r\n\t</DATA>\r\n"
              "</HISTORY>\r\n");

    // A reload without 1101 drops it; the overseas entry stays without loading its market.
    WriteData("stock.txt", "2330  台積電\n");
    CCodeTable::UnLoadCodeTable();
    CCodeTable::LoadCodeTable("H.xml");
    CZelCodeHistory::ReadHistory();
    EXPECT_EQ(CZelCodeHistory::Codes(), (Parts{"2330  ", "00700"}));
    EXPECT_EQ(CZelCodeHistory::Names(), (Parts{B5("台積電 & <\"'>"), B5("騰訊")}));
    EXPECT_EQ(CCodeTable::GetCodeList("gbhkp", "00700"), nullptr);
    EXPECT_TRUE(m_prompts.prompts.empty());
}

TEST_F(ZelCodeHistoryTest, ReadingFillsCodesToTheirLength) {
    // An attribute a DATA element lacks keeps the one before it; CODELEN pads but never cuts.
    WriteHistoryFile("<?xml version='1.0' encoding='UTF-8'?><HISTORY>"
                     "<DATA MARKET='stock' CODE='2330' CODELEN='6' NAME='台積電'/>"
                     "<data code='2317'/>"
                     "<DATA CODE='TXFL6' CODELEN='2' MARKET='other'/>"
                     "<DATA CODE='X' CODELEN='6x'/>"
                     "<DATA CODE='Y' CODELEN='99999999'/>"
                     "<NOTE CODE='ignored'/></HISTORY>");
    CZelCodeHistory::ReadHistory();
    EXPECT_EQ(CZelCodeHistory::Codes(), (Parts{"2330  ", "2317  ", "TXFL6", "X", "Y"}));
    EXPECT_EQ(CZelCodeHistory::Names(), (Parts{B5("台積電"), B5("台積電"), B5("台積電"), B5("台積電"), B5("台積電")}));
    EXPECT_EQ(CZelCodeHistory::Markets()[1], "stock");
    EXPECT_TRUE(m_prompts.prompts.empty());

    // A missing file: an empty history, no message.
    fs::remove(m_root.path() / "Data/UserDef/ZelCodeComboHistoy.xml");
    CZelCodeHistory::ReadHistory();
    EXPECT_TRUE(CZelCodeHistory::Codes().empty());
    EXPECT_TRUE(m_prompts.prompts.empty());
}

TEST_F(ZelCodeHistoryTest, AnUnreadableFileIsKept) {
    const std::string broken = "<HISTORY><DATA CODE='2330'";
    WriteHistoryFile(broken);
    CZelCodeHistory::ReadHistory();
    EXPECT_EQ(m_prompts.prompts.size(), 1u);  // the XML reader's report
    EXPECT_TRUE(CZelCodeHistory::Codes().empty());
    CZelCodeHistory::WriteHistory();
    EXPECT_EQ(HistoryFile(), broken);

    // Once there is something to save, the unreadable file is set aside, not lost.
    CZelCodeHistory::AddHistory("stock", "2330  ", "A");
    CZelCodeHistory::WriteHistory();
    EXPECT_EQ(m_root.Read("Data/UserDef/ZelCodeComboHistoy.xml.bad"), broken);
    CZelCodeHistory::ReadHistory();
    EXPECT_EQ(CZelCodeHistory::Codes(), Parts{"2330  "});
}

TEST_F(ZelCodeHistoryTest, AFileThatCannotBeCreatedSavesNothing) {
    fs::remove_all(m_root.path() / "Data/UserDef");
    CZelCodeHistory::AddHistory("stock", "2330  ", "A");
    CZelCodeHistory::WriteHistory();
    EXPECT_FALSE(fs::exists(m_root.path() / "Data/UserDef"));
    EXPECT_TRUE(m_prompts.prompts.empty());
}

}  // namespace
