// The price methods of VM as screen scripts call them: formats and divisors, the tick at a
// price, order prices on the tick grid, price ladders, change and rate, and the window opacity.

#include "CodeScreenFixture.h"

#include <cmath>

class PriceApiTest : public CodeScreenTest {
protected:
    void SetUp() override {
        CodeScreenTest::SetUp();
        AddCode("stock", "2330  ", {{"Name", "台積電"}});
        AddCode("future", "TXFL6     ", {{"Market", "TXF"}, {"SpotCode", ""}});
        AddCode("option", "TXO23000L6", {{"Market", "TXO"}, {"SpotCode", ""}});
        AddCode("option", "CDO01450L6", {{"Market", "CDO"}, {"SpotCode", "2330  "}});
        AddCode("cellfmt", Padded("SALL", 15), {{"FVAL", " FVAL(%.2f) "}, {"DIV", "DIV(100)"}});
        AddCode("cellfmt", Padded("FTXF", 15), {{"FVAL", "FVAL"}, {"DIV", "DIV(1)"}});
        AddCode("cellfmt", Padded("OTXO", 15), {{"FVAL", "FVAL(%.0f)"}, {"DIV", "DIV(10)"}});
        AddCode("atmcellfmt", "OTXO", {{"FVAL", "FVAL(%.1f)"}, {"DIV", "DIV(10)"}});
        AddCode("atmcellfmt", "OSTK", {{"FVAL", "FVAL(%.3f)"}});
        WriteTickFile("SALL,0,10,0.01\r\nSALL,10,50,0.05\r\n");
    }
    // A screen with the code variable C holding the stock and the given text and long variables.
    Screen OpenPrices(const std::vector<std::string>& texts, const std::vector<std::string>& longs = {}) {
        std::vector<std::string> names = texts;
        names.insert(names.begin(), "C");
        Screen screen = OpenVars(names, longs);
        Fill(screen, "C", {"2330  "});
        return screen;
    }
    static std::vector<long> Longs(const Screen& screen, const char* name) {
        std::vector<long> values;
        IZelFormVar& variable = Var(screen, name);
        for (int i = 0; i < variable.GetSize(); ++i)
            values.push_back(variable.GetLong(i));
        return values;
    }
    static void SetLongs(const Screen& screen, const char* name, const std::vector<long>& values) {
        IZelFormVar& variable = Var(screen, name);
        variable.RemoveAll();
        for (size_t i = 0; i < values.size(); ++i)
            variable.SetLong(static_cast<int32_t>(values[i]), static_cast<int>(i));
    }
};

TEST_F(PriceApiTest, FormatsAndDivisors) {
    Screen screen = OpenPrices({});
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"GetPriceFormat('2330  ')", "'%.2f'"},
        {"GetPriceFormat('2330  ', 1)", "'2'"},
        {"GetPriceDivide('2330  ')", "'100'"},
        {"GetPriceFormat('TXO23000L6', 1)", "'0'"},
        {"GetPriceDivide('TXO23000L6')", "'10'"},
        // An entry without "(" gives the defaults, in both modes.
        {"GetPriceFormat('TXFL6     ')", "'%.3f'"},
        {"GetPriceFormat('TXFL6     ', 1)", "'%.3f'"},
        {"GetPriceDivide('TXFL6     ')", "'1'"},
        {"GetPriceDivide('unknown')", "'1000'"},
        {"GetATMPriceFormat('TXO23000L6')", "'%.1f'"},
        {"GetATMPriceDivide('TXO23000L6')", "'10'"},
        {"GetATMPriceFormat('CDO01450L6', 1)", "'3'"},
        {"GetATMPriceDivide('CDO01450L6')", "''"},
        {"GetATMPriceFormat('2330  ')", "''"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Probe(screen, c.expression), c.expected) << c.expression;
}

TEST_F(PriceApiTest, TickAtAPriceChoosesTheBandByDirection) {
    Screen screen = OpenPrices({"P"});
    const struct {
        const char* price;
        int direction;
        const char* expected;
    } cases[] = {
        {"10", -1, "'0.01'"},  {"10", 1, "'0.05'"},   {"10", 0, "'1'"},       {"9.99", -1, "'0.01'"},
        {"9.99", 1, "'0.01'"}, {"9.99", 0, "'0.01'"}, {"10.05", 0, "'0.05'"}, {"60", -1, "'1'"},
    };
    for (const auto& c : cases) {
        Fill(screen, "P", {c.price});
        EXPECT_EQ(Probe(screen, "GetPriceUnit('C', 'P', " + std::to_string(c.direction) + ")"), c.expected)
            << c.price << " " << c.direction;
    }
    EXPECT_EQ(Probe(screen, "GetPriceUnit('C', 'Missing')"), "RuntimeError: [Missing] Formvar not found");

    // A line that is not one group is reported once with its number and leaves the others whole.
    WriteTickFile("SALL,0,10,0.01\nSALL,10,50\nSALL,10,50,0.05\n");
    Fill(screen, "P", {"10"});
    EXPECT_EQ(Probe(screen, "[GetPriceUnit('C', 'P', 1), GetPriceUnit('C', 'P', 1)]"), "['0.05', '0.05']");
    ASSERT_EQ(PromptTexts().size(), 1u);
    EXPECT_NE(PromptTexts()[0].find("line 2"), std::string::npos) << PromptTexts()[0];

    std::filesystem::remove(Root() / "Data" / "PriceUnit.txt");
    EXPECT_EQ(Probe(screen, "GetPriceUnit('C', 'P')"), "0");
    EXPECT_EQ(PromptTexts().back(), Big5("無法開啟PriceUnit.txt檔案"));
}

TEST_F(PriceApiTest, OrderPricesSnapToTheTickGridWithinLimits) {
    Screen screen = OpenPrices({"K"}, {"B", "U", "L", "O", "FB"});
    SetLongs(screen, "B", {1000});
    SetLongs(screen, "U", {2000});
    SetLongs(screen, "L", {0});
    EXPECT_EQ(Probe(screen, "GetOrdPrice('C', 'B', 'U', 'L', 'O', '10')"), "1");
    EXPECT_EQ(Longs(screen, "O"), std::vector<long>{1100});
    SetLongs(screen, "U", {1050});
    Probe(screen, "GetOrdPrice('C', 'B', 'U', 'L', 'O', '10')");
    EXPECT_EQ(Longs(screen, "O"), std::vector<long>{1050});

    // Off the grid: an order kind "4" rounds up, another kind down; the limits still hold.
    Fill(screen, "C", {"2330  ", "2330  ", "2330  "});
    SetLongs(screen, "B", {1003, 1003, 1003});
    SetLongs(screen, "U", {2000, 2000, 1001});
    SetLongs(screen, "L", {0, 0, 0});
    Fill(screen, "K", {"4", "1", "4"});
    Probe(screen, "GetOrdPrice('C', 'B', 'U', 'L', 'O', '0', '', '', 1, 'K')");
    EXPECT_EQ(Longs(screen, "O"), (std::vector<long>{1005, 1000, 1001}));

    // A floor from another base price wins over a lower result.
    Fill(screen, "C", {"2330  "});
    SetLongs(screen, "B", {1000});
    SetLongs(screen, "U", {2000});
    SetLongs(screen, "FB", {1000});
    Probe(screen, "GetOrdPrice('C', 'B', 'U', 'L', 'O', '-50', 'FB', '-10')");
    EXPECT_EQ(Longs(screen, "O"), std::vector<long>{900});
    EXPECT_EQ(Probe(screen, "GetOrdPrice('C', 'B', 'U', 'L', 'O', '0', 'Gone', '5')"),
              "RuntimeError: [Gone] Formvar not found");
    EXPECT_EQ(Probe(screen, "GetOrdPrice('C', 'B', 'U', 'L', 'O', '0', 'Gone', '0')"), "1");
}

TEST_F(PriceApiTest, LaddersOneTickApart) {
    const LiftedDeadline lifted;
    Screen screen = OpenPrices({"P"}, {"U", "L", "O", "R"});
    Fill(screen, "P", {"10"});
    SetLongs(screen, "U", {1010});
    SetLongs(screen, "L", {995});
    EXPECT_EQ(Probe(screen, "GetOpmPrice('C', 'P', 'U', 'L', 'O', 2)"), "1");
    EXPECT_EQ(Longs(screen, "O"), (std::vector<long>{998, 999, 1000, 1005, 1010}));
    // Past a limit a slot holds 0, and the steps after it start from that 0.
    SetLongs(screen, "U", {1005});
    Probe(screen, "GetOpmPrice('C', 'P', 'U', 'L', 'O', 3)");
    EXPECT_EQ(Longs(screen, "O"), (std::vector<long>{997, 998, 999, 1000, 1005, 0, 0}));
    // Down across a band boundary the new price's band gives the tick.
    Fill(screen, "P", {"10.05"});
    SetLongs(screen, "U", {2000});
    Probe(screen, "GetOpmPrice('C', 'P', 'U', 'L', 'O', 2)");
    EXPECT_EQ(Longs(screen, "O"), (std::vector<long>{999, 1000, 1005, 1010, 1015}));
    EXPECT_EQ(Var(screen, "O").GetSize(), 5);

    // From the lower to the upper limit; a stock without limits stops at twice its reference.
    SetLongs(screen, "U", {0});
    SetLongs(screen, "L", {0});
    EXPECT_EQ(Probe(screen, "GetUpDownOpmPrice('C', 'U', 'L', 'O')"), "1");
    EXPECT_EQ(Var(screen, "O").GetSize(), 0);
    SetLongs(screen, "U", {999999});
    SetLongs(screen, "L", {1});
    SetLongs(screen, "R", {50});
    Probe(screen, "GetUpDownOpmPrice('C', 'U', 'L', 'O', 'R')");
    std::vector<long> ladder = Longs(screen, "O");
    ASSERT_EQ(ladder.size(), 100u);
    EXPECT_EQ(ladder.front(), 1);
    EXPECT_EQ(ladder.back(), 100);
    // The walk ends where no group holds the next price.
    WriteTickFile("SALL,0,10,0.01\r\n");
    SetLongs(screen, "U", {2000});
    SetLongs(screen, "L", {995});
    Probe(screen, "GetUpDownOpmPrice('C', 'U', 'L', 'O')");
    EXPECT_EQ(Longs(screen, "O"), (std::vector<long>{995, 996, 997, 998, 999, 1000}));
    // A missing reference variable is an error after the output was emptied.
    EXPECT_EQ(Probe(screen, "GetUpDownOpmPrice('C', 'U', 'L', 'O', 'Gone')"),
              "RuntimeError: [Gone] Formvar not found");
    EXPECT_EQ(Var(screen, "O").GetSize(), 0);
    // Ladders longer than a variable may hold are refused, the output as it was.
    SetLongs(screen, "O", {995, 996, 997, 998, 999, 1000});
    EXPECT_EQ(Probe(screen, "GetOpmPrice('C', 'P', 'U', 'L', 'O', 500000)"),
              "IndexError: O : Size[1000001] > 1000000");
    WriteTickFile("SALL,0,100000,0.01\r\n");
    SetLongs(screen, "U", {2000000});
    SetLongs(screen, "L", {1});
    EXPECT_EQ(Probe(screen, "GetUpDownOpmPrice('C', 'U', 'L', 'O')"), "IndexError: O : Size[1000001] > 1000000");
    EXPECT_EQ(Longs(screen, "O"), (std::vector<long>{995, 996, 997, 998, 999, 1000}));
}

TEST_F(PriceApiTest, ChangeRateSqrtAndOpacity) {
    Screen screen = OpenPrices({"P", "B", "D", "R"});
    Fill(screen, "P", {"110", "90"});
    Fill(screen, "B", {"100"});
    EXPECT_EQ(Probe(screen, "CalcDaebi('P', 'B', 'D', 'R')"), "None");
    EXPECT_EQ(Var(screen, "D").GetDouble(1), -10);
    EXPECT_EQ(Var(screen, "R").GetDouble(0), 1000);
    EXPECT_EQ(Var(screen, "R").GetDouble(1), -1000);
    Fill(screen, "B", {"0", "0"});
    Probe(screen, "CalcDaebi('P', 'B', 'D', 'R')");
    EXPECT_EQ(Var(screen, "D").GetDouble(0), 110);

    EXPECT_EQ(Probe(screen, "[sqrt('16'), sqrt('2')]"), "['4.000000', '1.414214']");
    EXPECT_EQ(Probe(screen, "sqrt('-1')"), "'-nan'");

    // The engine steps its opacity from 255 and the screen frame shows it.
    EXPECT_EQ(Probe(screen, "gamma()"), "None");
    EXPECT_DOUBLE_EQ(m_host->windowOpacity(), 1.0);
    Probe(screen, "[alpha(1) for i in range(10)]");
    EXPECT_NEAR(m_host->windowOpacity(), 155 / 255.0, 0.005);
    Probe(screen, "[alpha() for i in range(30)]");
    EXPECT_DOUBLE_EQ(m_host->windowOpacity(), 0.0);
}
