// "ZelOptionSpreadCtrl" through the registry: pairs TERM rows apart, bull and bear legs
// trading places, the integer outcomes of one pair, and TERM past or before the table.
#include "OptionControlFixture.h"

namespace {

const char* const kOutputs[] = {"OUT_BUYCODE",    "OUT_BUYPRICE",  "OUT_BUYSPOTPRC",  "OUT_BUYAMT",
                                "OUT_SELLCODE",   "OUT_SELLPRICE", "OUT_SELLSPOTPRC", "OUT_SELLAMT",
                                "OUT_MINVALUE",   "OUT_MAXVALUE",  "OUT_BREAKEVEN",   "OUT_SPREAD",
                                "OUT_CLEARVALUE", "OUT_PROFITRATE"};

} // namespace

class SpreadCtrl : public OptionControlTest {
protected:
    void SetUp() override {
        OptionControlTest::SetUp();
        control = Make("ZelOptionSpreadCtrl");
        ASSERT_NE(control, nullptr);
        // Five strikes; the last row's buy and sell prices are equal.
        Texts("IN_CODE", {"C168", "C169", "C170", "C171", "C172"});
        Longs("IN_SPOTPRICE", {16800, 16900, 17000, 17100, 17200});
        Longs("IN_BUYPRICE", {300, 240, 190, 140, 95});
        Longs("IN_SELLPRICE", {290, 230, 180, 130, 95});
        Longs("IN_BUYAMT", {1, 2, 3, 4, 5});
        Longs("IN_SELLAMT", {11, 12, 13, 14, 15});
        Var("OUT_BUYCODE", 4);
        Var("OUT_SELLCODE", 4);
        for (const char* name : kOutputs)
            if (!m_form.vars.count(std::string("OPT.") + name)) Var(name, 1);
        BindAll(control,
                {"IN_CODE", "IN_SPOTPRICE", "IN_BUYPRICE", "IN_SELLPRICE", "IN_BUYAMT", "IN_SELLAMT"});
        for (const char* name : kOutputs)
            BindAll(control, {name});
    }
    IZelFormVar* Out(const std::string& name) { return m_form.vars.at("OPT." + name); }
    void Set(const char* property, int value) {
        ASSERT_TRUE(control->SetPropA(property, std::to_string(value)));
    }

    IZelControl* control = nullptr;
};

TEST_F(SpreadCtrl, BullCallPairBuysTheSecondRow) {
    ASSERT_TRUE(control->ExecProp("CALCSPREAD", ""));
    EXPECT_TRUE(m_prompts.prompts.empty());
    for (const char* name : kOutputs)
        EXPECT_EQ(Out(name)->GetSize(), 4) << name; // TERM 1 on five rows
    // Rows 0 and 1: bought row 1 at 240, sold row 0 at 290; spread -50, closing 300 - 230.
    EXPECT_EQ(Out("OUT_BUYCODE")->GetStr(0), "C169");
    EXPECT_EQ(Out("OUT_BUYPRICE")->GetLong(0), 240);
    EXPECT_EQ(Out("OUT_BUYAMT")->GetLong(0), 2);
    EXPECT_EQ(Out("OUT_BUYSPOTPRC")->GetLong(0), 16900);
    EXPECT_EQ(Out("OUT_SELLCODE")->GetStr(0), "C168");
    EXPECT_EQ(Out("OUT_SELLPRICE")->GetLong(0), 290);
    EXPECT_EQ(Out("OUT_SELLAMT")->GetLong(0), 11);
    EXPECT_EQ(Out("OUT_SELLSPOTPRC")->GetLong(0), 16800);
    EXPECT_EQ(Out("OUT_SPREAD")->GetLong(0), -50);
    EXPECT_EQ(Out("OUT_CLEARVALUE")->GetLong(0), 70);
    // M = -5000 and W = 100000 (levels in thousandths): low M, high M + W.
    EXPECT_EQ(Out("OUT_MINVALUE")->GetLong(0), 50 * -5000);
    EXPECT_EQ(Out("OUT_MAXVALUE")->GetLong(0), 50 * 95000);
    EXPECT_EQ(Out("OUT_BREAKEVEN")->GetLong(0), 16900000 + 5000 - 100000);
    EXPECT_EQ(Out("OUT_PROFITRATE")->GetLong(0), 95000 / 5000 * 10000);
}

TEST_F(SpreadCtrl, BearAndBullTradePlaces) {
    for (int callPut : {0, 1}) {
        SCOPED_TRACE(callPut ? "put" : "call");
        Set("CALLPUT", callPut);
        Set("TYPE", 0);
        control->ExecProp("CALCSPREAD", "");
        std::vector<int32_t> bullSpread, bullClear;
        for (int i = 0; i < 4; ++i) {
            bullSpread.push_back(Out("OUT_SPREAD")->GetLong(i));
            bullClear.push_back(Out("OUT_CLEARVALUE")->GetLong(i));
        }
        const std::string bullBought = Out("OUT_BUYCODE")->GetStr(2);
        Set("TYPE", 1);
        control->ExecProp("CALCSPREAD", "");
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Out("OUT_SPREAD")->GetLong(i), bullClear[static_cast<size_t>(i)]) << i;
            EXPECT_EQ(Out("OUT_CLEARVALUE")->GetLong(i), bullSpread[static_cast<size_t>(i)]) << i;
        }
        EXPECT_EQ(Out("OUT_SELLCODE")->GetStr(2), bullBought);
        EXPECT_EQ(Out("OUT_BUYCODE")->GetStr(2), "C170");
    }
    // Bear put, rows 0 and 1: bought row 0 at 300, sold row 1 at 230; M = 7000, W = 100000.
    EXPECT_EQ(Out("OUT_MINVALUE")->GetLong(0), 50 * 7000);
    EXPECT_EQ(Out("OUT_MAXVALUE")->GetLong(0), 50 * 107000);
    EXPECT_EQ(Out("OUT_BREAKEVEN")->GetLong(0), 16900000 + 7000);
    EXPECT_EQ(Out("OUT_PROFITRATE")->GetLong(0), static_cast<int>(107000.0 / -7000 * 10000));
}

TEST_F(SpreadCtrl, PropertiesActOnlyAtTheNextCalculation) {
    control->ExecProp("CALCSPREAD", "");
    const std::string before = Out("OUT_BUYCODE")->GetStr(0);
    const int32_t maxBefore = Out("OUT_MAXVALUE")->GetLong(0);
    Set("TYPE", 1);
    Set("CALLPUT", 1);
    EXPECT_EQ(Out("OUT_BUYCODE")->GetStr(0), before);
    EXPECT_EQ(Out("OUT_MAXVALUE")->GetLong(0), maxBefore);
    std::string text;
    control->GetPropA("TYPE", text);
    EXPECT_EQ(text, "1");
    control->ExecProp("CALCSPREAD", "");
    EXPECT_NE(Out("OUT_BUYCODE")->GetStr(0), before);
}

TEST_F(SpreadCtrl, TermAgainstTheTable) {
    // TERM 0: each row with itself, no width; the last row's equal prices make a worst outcome
    // of 0, which has no profit rate.
    Set("TERM", 0);
    control->ExecProp("CALCSPREAD", "");
    EXPECT_EQ(Out("OUT_SPREAD")->GetSize(), 5);
    EXPECT_EQ(Out("OUT_BUYCODE")->GetStr(2), "C170");
    EXPECT_EQ(Out("OUT_SELLCODE")->GetStr(2), "C170");
    EXPECT_EQ(Out("OUT_MINVALUE")->GetLong(2), Out("OUT_MAXVALUE")->GetLong(2));
    EXPECT_EQ(Out("OUT_MINVALUE")->GetLong(4), 0);
    EXPECT_EQ(Out("OUT_PROFITRATE")->GetLong(4), 0);
    EXPECT_EQ(Out("OUT_PROFITRATE")->GetLong(2), -10000);

    // TERM as large as the table, or negative: every output emptied, nothing read before row 0.
    for (int term : {5, 9, -1}) {
        Set("TERM", term);
        control->ExecProp("CALCSPREAD", "");
        for (const char* name : kOutputs)
            EXPECT_EQ(Out(name)->GetSize(), 0) << name << " TERM " << term;
    }
    EXPECT_TRUE(m_prompts.prompts.empty());
}

TEST_F(SpreadCtrl, MissingBinding) {
    control->SetPropA("OUT_BREAKEVEN", "");
    control->ExecProp("CALCSPREAD", "");
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{"[OUT_BREAKEVEN] formvar not exist!"});
    EXPECT_EQ(Out("OUT_SPREAD")->GetSize(), 0);
}
