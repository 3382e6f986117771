// "ZelOptionStrategyCtrl" through the registry on a small strategy file: month codes around
// the year's end, strikes from the at-the-money price, replacing and appending, the box for an
// unknown number, the file's inherited attributes and repeated numbers; then the shipped file.
#include "OptionControlFixture.h"

#include <fstream>
#include <sstream>

namespace {

// Strategy 1's fourth leg takes PRICE, BUYSELL and CNT from the leg before it; the second
// strategy's NAME comes from the first; the second VALUE 2 is never used; names of any case.
constexpr const char* kFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<STRATEGIES>
  <STRATEGY NAME="mixed" VALUE="1">
    <LIST CP="2" TIME="0" PRICE="0" BUYSELL="1" CNT="1"/>
    <LIST CP="3" TIME="1" PRICE="-1" BUYSELL="2" CNT="2"/>
    <LIST CP="1" TIME="-12" PRICE="0" BUYSELL="1" CNT="1"/>
    <LIST CP="2" TIME="12"/>
    <NOTE/>
  </STRATEGY>
  <OTHER VALUE="9"/>
  <STRATEGY VALUE="2">
    <LIST CP="3" TIME="0" PRICE="2" BUYSELL="2" CNT="1"/>
    <LIST CP="2" TIME="0" PRICE="-2" BUYSELL="2" CNT="1"/>
  </STRATEGY>
  <STRATEGY NAME="repeated" VALUE="2">
    <LIST CP="1" TIME="0" PRICE="0" BUYSELL="1" CNT="9"/>
  </STRATEGY>
  <strategy name="lower case" value="3">
    <list cp="2" time="0" price="0" buysell="1" cnt="5"/>
  </strategy>
</STRATEGIES>
)";

const std::vector<std::string> kOne = {"TXO17000L4", "TXO16900M5", "TXFL3     ", "TXO17000L5"};
const std::vector<std::string> kTwo = {"TXO17200X4", "TXO16800L4"};

} // namespace

class StrategyCtrl : public OptionControlTest {
protected:
    std::string StrategyFile() const override { return kFile; }

    void SetUp() override {
        OptionControlTest::SetUp();
        control = Make("ZelOptionStrategyCtrl");
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->SetPropA("OPTIONHEAD", "TXO"));
        ASSERT_TRUE(control->SetPropA("FUTUREHEAD", "TXF"));
        Longs("IN_BASEMONTH", {202412});
        Longs("IN_ATMPRICE", {17000});
        Longs("IN_PRICEGAP", {100});
        Var("OUT_CODE", 4);
        Var("OUT_MARKET", 4);
        for (const char* name : {"OUT_FCP", "OUT_BUYSELL", "OUT_CNT"})
            Var(name, 1);
        BindAll(control, {"IN_BASEMONTH", "IN_ATMPRICE", "IN_PRICEGAP", "OUT_CODE", "OUT_FCP", "OUT_MARKET",
                          "OUT_BUYSELL", "OUT_CNT"});
    }
    std::vector<std::string> Texts(const char* name) {
        IZelFormVar* var = m_form.vars.at(std::string("OPT.") + name);
        std::vector<std::string> texts;
        for (int i = 0; i < var->GetSize(); ++i)
            texts.push_back(var->GetStr(i));
        return texts;
    }
    std::vector<std::string> Codes() { return Texts("OUT_CODE"); }
    std::vector<int32_t> Longs(const char* name) {
        IZelFormVar* var = m_form.vars.at(std::string("OPT.") + name);
        std::vector<int32_t> values;
        for (int i = 0; i < var->GetSize(); ++i)
            values.push_back(var->GetLong(i));
        return values;
    }
    using OptionControlTest::Longs;

    static std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    IZelControl* control = nullptr;
};

TEST_F(StrategyCtrl, LegsOfOneStrategy) {
    ASSERT_TRUE(control->ExecProp("CALCSTRATEGY", "1"));
    EXPECT_TRUE(m_prompts.prompts.empty());
    // Base month 2024/12: this month's call L4, next month's put M5, a year back L3, a year on L5;
    // PRICE -1 is one step of 100 below 17000. A futures code is ten characters.
    EXPECT_EQ(Codes(), kOne);
    EXPECT_EQ(Texts("OUT_MARKET"), (std::vector<std::string>{"O", "O", "F", "O"}));
    EXPECT_EQ(Longs("OUT_FCP"), (std::vector<int32_t>{2, 3, 1, 2}));
    EXPECT_EQ(Longs("OUT_BUYSELL"), (std::vector<int32_t>{1, 2, 1, 1}));
    EXPECT_EQ(Longs("OUT_CNT"), (std::vector<int32_t>{1, 2, 1, 1}));
    // The first of two strategies numbered 2; element and attribute names of any case.
    control->ExecProp("CALCSTRATEGY", "2");
    EXPECT_EQ(Codes(), kTwo);
    control->ExecProp("CALCSTRATEGY", "3");
    EXPECT_EQ(Codes(), std::vector<std::string>{"TXO17000L4"});
    EXPECT_EQ(Longs("OUT_CNT"), std::vector<int32_t>{5});
}

TEST_F(StrategyCtrl, ReplacingAndAppending) {
    const struct {
        const char* argument;
        std::vector<std::string> codes;
    } cases[] = {
        {"1,2", Join(kOne, kTwo)},
        {"2,1", Join(kTwo, kOne)},
        {",1", kOne}, // empty parts are dropped
        {"2,,1,", Join(kTwo, kOne)},
    };
    for (const auto& c : cases) {
        control->ExecProp("CALCSTRATEGY", c.argument);
        EXPECT_EQ(Codes(), c.codes) << c.argument;
        EXPECT_EQ(Longs("OUT_CNT").size(), c.codes.size()) << c.argument;
        EXPECT_EQ(Texts("OUT_MARKET").size(), c.codes.size()) << c.argument;
    }
    EXPECT_TRUE(m_prompts.prompts.empty());
    // A two-leg strategy after a four-leg one leaves two entries.
    control->ExecProp("CALCSTRATEGY", "1");
    control->ExecProp("CALCSTRATEGY", "2");
    EXPECT_EQ(Codes(), kTwo);
    EXPECT_EQ(Longs("OUT_FCP").size(), 2u);
}

TEST_F(StrategyCtrl, UnknownNumberWritesNothing) {
    control->ExecProp("CALCSTRATEGY", "1");
    control->ExecProp("CALCSTRATEGY", "7");
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{"No Strategy for 7"});
    EXPECT_EQ(Codes(), kOne);
    // A later number of the same call still runs and appends to what the outputs hold.
    control->ExecProp("CALCSTRATEGY", "7,2");
    EXPECT_EQ(Codes(), Join(kOne, kTwo));
}

TEST_F(StrategyCtrl, MissingBinding) {
    control->SetPropA("IN_PRICEGAP", "");
    control->ExecProp("CALCSTRATEGY", "1");
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{"[IN_PRICEGAP] formvar not exist!"});
    EXPECT_TRUE(Codes().empty());
}

// The shipped strategies: each number once, each with legs that resolve to codes.
class ShippedStrategies : public StrategyCtrl {
protected:
    std::string StrategyFile() const override {
        std::ifstream file(std::string(ZEL_SOURCE_DIR) + "/installation/Data/OptionStrategy.xml",
                           std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }
};

TEST_F(ShippedStrategies, StraddleAndButterfly) {
    control->ExecProp("CALCSTRATEGY", "3,21");
    EXPECT_TRUE(m_prompts.prompts.empty());
    EXPECT_EQ(Codes(), (std::vector<std::string>{"TXO17000L4", "TXO17000X4", "TXO16900L4", "TXO17000L4",
                                                 "TXO17100L4"}));
    EXPECT_EQ(Longs("OUT_CNT"), (std::vector<int32_t>{1, 1, 1, 2, 1}));
    for (int number = 1; number <= 50; ++number) {
        m_prompts.prompts.clear();
        control->ExecProp("CALCSTRATEGY", std::to_string(number));
        if (m_prompts.prompts.empty()) {
            EXPECT_FALSE(Codes().empty()) << number;
        }
    }
}
