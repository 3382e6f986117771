// The code-table methods of VM as screen scripts call them: code lists, option series and
// expiries, field lists, names with the exchange's marks, kind letters and lookups, rolling to
// the next contract month, order web ids, the history, and the shipped tables.

#include "CodeScreenFixture.h"
#include "ZelCode/ZelCodeHistory.h"

class CodeTableApiTest : public CodeScreenTest {
protected:
    void SetUp() override {
        CodeScreenTest::SetUp();
        AddCode("stock", "2330  ",
                {{"Name", "台　積電   "}, {"TseOtc", "0"}, {"StockType", "10"}, {"Idx", "IX0001"}});
        AddCode("stock", "1     ", {{"Name", "*甲#"}, {"TseOtc", "1"}, {"StockType", "13"}});
        AddCode("stock", "030512", {{"Name", "#"}, {"StockType", "33"}, {"warranty", "2330"}});
        AddCode("stock", "030537", {{"Name", "乙"}, {"StockType", "23"}});
        AddCode("stock", "0050  ", {{"Name", "丙"}, {"StockType", "12"}});
        AddCode("estock", "6690  ", {{"Name", "安碁資訊"}, {"TseOtc", "2"}});
        AddCode("future", "TXFL6     ",
                {{"Name", "臺股期貨 202612"}, {"Market", "TXF"}, {"ExpDay", "20261216"}});
        AddCode("future", "TXFA7     ",
                {{"Name", "臺股期貨 202701"}, {"Market", "TXF"}, {"ExpDay", "20270120"}});
        const struct {
            const char* code;
            const char* series;
            const char* flag;
            const char* strike;
            const char* expiry;
            const char* atm;
        } options[] = {
            {"TXO23100L6", "TXO", "C", "23100  ", "20261216", "0"},
            {"TXO23000X6", "TXO", "P", "23000  ", "20261216", "1"},
            {"TXO23000L6", "TXO", "C", "23000  ", "20261216", "1"},
            {"TX123000A7", "TX1", "C", "23000  ", "20270106", "1"},
            {"TX122900A7", "TX1", "C", "22900  ", "20270106", "0"},
            {"TX423000L6", "TX4", "C", "23000  ", "20261223", "1"},
        };
        for (const auto& o : options)
            AddCode("option", o.code,
                    {{"Name", "臺指選擇權"},
                     {"Market", o.series},
                     {"CPFlag", o.flag},
                     {"Strikeprice", o.strike},
                     {"ExpDay", o.expiry},
                     {"ATM", o.atm},
                     {"SpotCode", ""}});
        AddCode("option", "CDO01450L6",
                {{"Name", "台積電選擇權"},
                 {"Market", "CDO"},
                 {"CPFlag", "C"},
                 {"Strikeprice", "1450"},
                 {"ExpDay", "20261216"},
                 {"ATM", "1"},
                 {"SpotCode", "2330  "}});
        AddCode("ffuture", "CME|ES|202703", {{"Name", "小S&P500"}});
    }
    void TearDown() override {
        s_frame->GetStopCode().clear();
        s_frame->GetOverCode().clear();
        CodeScreenTest::TearDown();
    }
};

TEST_F(CodeTableApiTest, CodeListsAndOptionSeries) {
    Screen screen = OpenVars({"N"});
    EXPECT_EQ(Probe(screen, "LoadCodeTable('estock', 'N')"), "1");
    EXPECT_EQ(Items(screen, "N"), std::vector<std::string>{"6690  |安碁資訊"});
    EXPECT_EQ(Probe(screen, "LoadCodeTable('stock', 'Missing')"), "RuntimeError: Formvar not found");

    // Calls first by strike, then expiry; the weekly series come with the monthly one.
    EXPECT_EQ(Probe(screen, "LoadOptCode('TXO', 'N')"), "None");
    EXPECT_EQ(Items(screen, "N"), (std::vector<std::string>{"TX122900A7", "TXO23000L6", "TX423000L6",
                                                            "TX123000A7", "TXO23100L6", "TXO23000X6"}));
    Probe(screen, "LoadOptCode('TX1', 'N')");
    EXPECT_EQ(Items(screen, "N"), (std::vector<std::string>{"TX122900A7", "TX123000A7"}));
    EXPECT_EQ(Probe(screen, "LoadOptCode('TXO', 'Missing')"), "RuntimeError: [Missing] Formvar not found");

    // Expiries of the weekly series, the last met first; only the first two letters count.
    for (const char* series : {"TXO", "TX1"}) {
        Probe(screen, std::string("LoadOptShortCode('") + series + "', 'N')");
        EXPECT_EQ(Items(screen, "N"), (std::vector<std::string>{"20261223W4", "20270106W1"})) << series;
    }
    Probe(screen, "LoadFuShortCode('TX', 'N')");
    EXPECT_TRUE(Items(screen, "N").empty());
}

TEST_F(CodeTableApiTest, FieldListsWithConditions) {
    Screen screen = OpenVars({"N"});
    // The option series list leaves the weekly series out.
    EXPECT_EQ(Probe(screen, "LoadFieldData('option', 'Market', 'N')"), "2");
    EXPECT_EQ(Items(screen, "N"), (std::vector<std::string>{"CDO", "TXO"}));
    EXPECT_EQ(Probe(screen, "LoadFieldData('stock,estock', 'TseOtc', 'N')"), "3");
    EXPECT_EQ(Items(screen, "N"), (std::vector<std::string>{"0", "1", "2"}));

    // The codes of the TXO series include its weekly series.
    EXPECT_EQ(Probe(screen, "LoadFieldDataAtCond('option', 'Market', 'TXO', 'Code', 'N', 1)"), "6");
    EXPECT_EQ(Items(screen, "N"), (std::vector<std::string>{"TX122900A7", "TX123000A7", "TX423000L6",
                                                            "TXO23000L6", "TXO23000X6", "TXO23100L6"}));
    EXPECT_EQ(Probe(screen, "LoadFieldDataAtCond('option', 'CPFlag', 'C', 'Market', 'N', 1, 1)"), "4");
    EXPECT_EQ(Items(screen, "N"), (std::vector<std::string>{"CDO", "TX1", "TX4", "TXO"}));
    EXPECT_EQ(Probe(screen, "LoadFieldDataAtCond('option', 'CPFlag', 'C', 'Market', 'N')"), "6");
    EXPECT_EQ(Items(screen, "N").front(), "TXO");

    EXPECT_EQ(Probe(screen, "LoadFieldDataAtCond('option', 'CPFlag', 'C', 'Market', 'N', 2)")
                  .rfind("SystemError", 0),
              0u);
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{"LoadFieldDataAtCond(): Bad argument value"});
}

TEST_F(CodeTableApiTest, CodeToNameWritesNamesAndContractNames) {
    Screen screen = OpenVars({"C", "N"});
    Fill(screen, "C", {"2330  ", "TXFA4", "ZZZ99", "XXXXXX", "TXFL6     ", "TXO23000A7", "1     ", "030512"});
    EXPECT_EQ(Probe(screen, "CodeToName('stock,future,option', 'Name', 'C', 'N')"), "8");
    EXPECT_EQ(Items(screen, "N"), (std::vector<std::string>{"台積電", "臺股期貨01", "ZZZ99", "股票小計",
                                                            "臺股期貨 202612", "臺指選23000C01", "甲", "#"}));
    // Repeated from the cache; one row alone; other fields.
    Probe(screen, "CodeToName('stock,future,option', 'Name', 'C', 'N')");
    EXPECT_EQ(Items(screen, "N")[1], "臺股期貨01");
    Fill(screen, "C", {"2330  ", "6690  "});
    Fill(screen, "N", {"x", "y"});
    EXPECT_EQ(Probe(screen, "CodeToName('stock,estock', 'Name', 'C', 'N', 1)"), "2");
    EXPECT_EQ(Items(screen, "N"), (std::vector<std::string>{"x", "安碁資訊"}));
    Probe(screen, "CodeToName('stock,estock', 'Name', 'C', 'N', -3)");
    EXPECT_EQ(Items(screen, "N"), (std::vector<std::string>{"2330  台積電", "6690  安碁資訊(興)"}));
    Probe(screen, "CodeToName('stock,estock', 'TseOtc', 'C', 'N')");
    EXPECT_EQ(Items(screen, "N"), (std::vector<std::string>{"0", "2"}));

    // Names follow a reload of the code tables.
    CCodeTable::AddNewMarket("estock");
    AddCode("estock", "6690  ", {{"Name", "新名"}});
    Probe(screen, "CodeToName('stock,estock', 'Name', 'C', 'N')");
    EXPECT_EQ(Items(screen, "N"), (std::vector<std::string>{"台積電", "新名"}));

    // A market the tables lack stops the walk; the rows of earlier markets stay.
    EXPECT_EQ(Probe(screen, "CodeToName('estock,nomarket', 'Name', 'C', 'N')"),
              "RuntimeError: Table Not Found");
    EXPECT_EQ(Items(screen, "N"), (std::vector<std::string>{"2330  ", "新名"}));
    EXPECT_EQ(Probe(screen, "CodeToName('stock', 'Name', 'C', 'Missing')"),
              "RuntimeError: [Missing] Formvar not found");
}

TEST_F(CodeTableApiTest, CodeToNameMarksStoppedAndOverTimeStocks) {
    Screen screen = OpenVars({"C", "N", "Stop", "Over"});
    Fill(screen, "C", {"1     ", "2330  ", "0050  "});
    s_frame->GetStopCode() = {{Big5("1     "), "1"}, {Big5("2330  "), "1"}};
    s_frame->GetOverCode() = {{Big5("2330  "), "1"}};
    // The marks are the frame's at each call, also when the names come from the cache.
    for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(Probe(screen, "CodeToName('stock', 'Name', 'C', 'N', -1, 'Stop', 'Over')"), "3");
        EXPECT_EQ(Items(screen, "N"), (std::vector<std::string>{"甲(停)", "台積電(延)(停)", "丙"}));
        EXPECT_EQ(Items(screen, "Stop"), (std::vector<std::string>{"1", "1", "0"}));
        EXPECT_EQ(Items(screen, "Over"), (std::vector<std::string>{"0", "1", "0"}));
    }
    EXPECT_EQ(Probe(screen, "CodeToName('stock', 'Name', 'C', 'N', -1, 'Gone')"),
              "RuntimeError: [Gone] Formvar not found");
}

TEST_F(CodeTableApiTest, KindLettersAndLookups) {
    Screen screen = OpenVars({"N", "S"}, {});
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"GetCodeType('TXFL6     ')", "'F'"},
        {"GetCodeType('6690  ')", "'E'"},
        {"GetCodeType('CME|ES|202703')", "'F'"},
        {"GetCodeType('TXFL6')", "''"},
        {"GetWantedData('stock', '2330  ', 'Idx')", "'001'"},
        {"GetWantedData('stock', '2330  ', 'NoField')", "''"},
        {"GetOTCPref('2330')", "'S'"},
        {"GetOTCPref('1')", "'O'"},
        {"GetOTCPref('6690')", "'R'"},
        {"GetOTCPref('9999')", "''"},
        {"GetOptionAtm('TXO')", "'23000  '"},
        {"GetOptionAtm('TXO', 'unused')", "'23000  '"},
        {"GetOptionAtm('ZZZ')", "None"},
        {"GetRecentFuture('TXF')", "'TXFL6     '"},
        {"GetRecentFuture('ZZZ')", "''"},
        {"LoadWarrantyStock(0x13, 'N')", "0"},
        {"GetStockOpCode('2330  ', 'Missing')", "None"},
        {"GetCodeType(1)", "TypeError: bad argument type for built-in operation"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Probe(screen, c.expression), c.expected) << c.expression;
    // Types whose low four bits are 3 and that share a higher bit with the mask.
    EXPECT_EQ(Items(screen, "N"), (std::vector<std::string>{"030512", "1     "}));
    Probe(screen, "GetStockOpCode('2330  ', 'N')");
    EXPECT_EQ(Items(screen, "N"), std::vector<std::string>{"CDO01450L6"});

    AddCode("sopt", "A", {{"StockCode", "2330  "}, {"OptionCode", "CDO"}});
    AddCode("sopt", "B", {{"StockCode", "2330  "}, {"OptionCode", "LATER"}});
    Fill(screen, "S", {"2330  ", "9999  "});
    EXPECT_EQ(Probe(screen, "LoadOptionAtStock('sopt', 'S', 'N')"), "2");
    EXPECT_EQ(Items(screen, "N"), (std::vector<std::string>{"CDO", ""}));
}

TEST_F(CodeTableApiTest, ChangeFOCodeRollsToTheNextListedMonth) {
    for (const char* code : {"TXFL6", "TXFA7", "TXFL9", "TXFA0", "MXFL6"})
        AddCode("forder", Padded(code, 10), {{"Market", std::string(code).substr(0, 3)}});
    for (const char* code : {"TXO23000A7", "TXO23000M7"})
        AddCode("option", code);
    Screen screen = OpenVars({"C", "K"});
    Fill(screen, "C",
         {"TXFL6     ", "MXFL6     ", "TXFL9     ", "TXFA0     ", "TXO23000L6", "TXO23000X6", "TXO23100L6",
          "TXFL6     "});
    Fill(screen, "K", {"F", "F", "F", "F", "O", "O", "O", "S"});
    EXPECT_EQ(Probe(screen, "ChangeFOCode('C', 'K')"), "None");
    // The last listed month stays; the month after a year digit 9 is the next decade's.
    EXPECT_EQ(Items(screen, "C"),
              (std::vector<std::string>{"TXFA7     ", "MXFL6     ", "TXFA0     ", "TXFA0     ", "TXO23000A7",
                                        "TXO23000M7", "TXO23100L6", "TXFL6     "}));
    EXPECT_EQ(Probe(screen, "ChangeFOCode('C', 'Missing')"), "RuntimeError: Formvar not found");
}

TEST_F(CodeTableApiTest, MissingMarketsGiveEmptyResults) {
    CCodeTable::Reset();
    Screen screen = OpenVars({"C", "N"});
    Fill(screen, "C", {"TXFL6     "});
    Fill(screen, "N", {"kept"});
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"LoadCodeTable('stock', 'N')", "0"},
        {"LoadOptCode('TXO', 'N')", "None"},
        {"LoadOptShortCode('TXO', 'N')", "None"},
        {"LoadFieldData('option', 'Market', 'N')", "0"},
        {"LoadFieldDataAtCond('option', 'Market', 'TXO', 'Code', 'N')", "0"},
        {"LoadWarrantyStock(0x13, 'N')", "0"},
        {"ChangeFOCode('C', 'C')", "None"},
        {"GetCodeType('TXFL6     ')", "''"},
        {"GetOptionAtm('TXO')", "None"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Probe(screen, c.expression), c.expected) << c.expression;
    EXPECT_TRUE(Items(screen, "N").empty());
    EXPECT_EQ(Items(screen, "C"), std::vector<std::string>{"TXFL6     "});
}

TEST_F(CodeTableApiTest, OrderWebIdsAndHistory) {
    const std::filesystem::path data = Root() / "Data";
    const std::filesystem::path codec = Root() / "Bin" / "libZelCmpr.so";
    if (!std::filesystem::exists(codec))
        std::filesystem::create_symlink(std::string(ZEL_BINARY_DIR) + "/Bin/libZelCmpr.so", codec);
    std::filesystem::copy_file(std::string(ZEL_BINARY_DIR) + "/installation/Data/orderinfo.fgx",
                               data / "orderinfo.fgx", std::filesystem::copy_options::overwrite_existing);
    Screen screen = OpenVars({});
    EXPECT_EQ(Probe(screen, "[GetSCode('S'), GetSCode('f'), GetSCode('X')]"), "['150', 'P', '']");
    // A plain orderinfo.xml beside the packed file hides it.
    std::ofstream(data / "orderinfo.xml") << "<Source><WID>999</WID></Source>";
    EXPECT_EQ(Probe(screen, "GetSCode('S')"), "''");
    std::filesystem::remove(data / "orderinfo.xml");
    std::filesystem::remove(data / "orderinfo.fgx");
    EXPECT_EQ(Probe(screen, "GetSCode('S')"), "''");

    CZelCodeHistory::Reset();
    EXPECT_EQ(Probe(screen, "[AddHistory('2330  ', 'stock'), AddHistory('9999  ', 'stock')]"),
              "[None, None]");
    EXPECT_EQ(CZelCodeHistory::Codes(), std::vector<std::string>{"2330  "});
    EXPECT_EQ(CZelCodeHistory::Names(), std::vector<std::string>{Big5("台　積電   ")});
    CZelCodeHistory::Reset();
    EXPECT_TRUE(PromptTexts().empty());
}

// The shipped code tables and tick file load without a message and give the demo market's
// ladder, formats and contract months.
TEST_F(CodeScreenTest, ShippedTablesServeTheMethods) {
    const std::filesystem::path shipped = std::filesystem::path(ZEL_SOURCE_DIR) / "installation" / "Data";
    const std::filesystem::path data = Root() / "Data";
    for (const char* file :
         {"ZelCode.xml", "ZelCodeData.xml", "PriceUnit.txt", "FutureToStock.txt", "OptionToStock.txt"})
        std::filesystem::copy_file(shipped / file, data / file,
                                   std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy(shipped / "Code", data / "Code",
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    CCodeTable::LoadCodeTable("ZelCode.xml");
    CCodeTable::LoadCodeTable("ZelCodeData.xml");
    for (const char* market : {"forder", "ffuture2", "atmcellfmt", "cellfmt"})
        EXPECT_NE(CCodeTable::GetMarketData(market), nullptr) << market;

    Screen screen = OpenVars({"C", "K", "P"});
    const struct {
        const char* code;
        const char* price;
        int direction;
        const char* tick;
    } ticks[] = {
        {"2330  ", "1450", 1, "'5'"},     {"2330  ", "10", -1, "'0.01'"},  {"0050  ", "50", 1, "'0.05'"},
        {"030512", "10", 1, "'0.05'"},    {"6690  ", "88", 1, "'0.1'"},    {"TXFL6     ", "23000", 1, "'1'"},
        {"CDFL6     ", "1450", 1, "'5'"}, {"TXO23000L6", "500", 1, "'5'"}, {"CDO01450L6", "49", 1, "'0.05'"},
    };
    for (const auto& t : ticks) {
        Fill(screen, "C", {t.code});
        Fill(screen, "P", {t.price});
        EXPECT_EQ(Probe(screen, "GetPriceUnit('C', 'P', " + std::to_string(t.direction) + ")"), t.tick)
            << t.code;
    }
    EXPECT_EQ(Probe(screen, "[GetPriceDivide('TXO23000L6'), GetATMPriceFormat('TXO23000L6'), "
                            "GetATMPriceDivide('CDO01450L6')]"),
              "['10', '%.1f', '100']");
    Fill(screen, "C", {"TXFL6     "});
    Fill(screen, "K", {"F"});
    Probe(screen, "ChangeFOCode('C', 'K')");
    EXPECT_EQ(Items(screen, "C"), std::vector<std::string>{"TXFA7     "});
    EXPECT_TRUE(PromptTexts().empty()) << PromptTexts().front();
    std::filesystem::remove_all(data / "Code");
    for (const char* file : {"ZelCode.xml", "ZelCodeData.xml", "FutureToStock.txt", "OptionToStock.txt"})
        std::filesystem::remove(data / file);
}
