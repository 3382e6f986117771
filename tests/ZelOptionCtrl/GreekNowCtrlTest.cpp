// "ZelOptionGreekNowCtrl" through the registry: one row per leg at the current price, the kinds
// in other units, side and quantity on the sensitivities and the premium only, optional outputs,
// and the range of CALCMINMAX.
#include "OptionControlFixture.h"

#include "ZelOptionCtrl/model/OneOption.h"
#include "ZelOptionCtrl/model/OptionModel.h"

#include <cmath>

class GreekNowCtrl : public OptionControlTest {
protected:
    void SetUp() override {
        OptionControlTest::SetUp();
        control = Make("ZelOptionGreekNowCtrl");
        ASSERT_NE(control, nullptr);
        Longs("IN_BASESPOT", {1700000});
        Doubles("IN_CDRATE", {15000});
        Doubles("IN_HIST_IMP", {1800}); // times 100 for the kinds in other units
        Doubles("IN_MU", {0});
        Doubles("IN_YIELDRATE", {0});
        // Two puts in other units (premium 80 as 800000, strike 16800 as 16800000), then a call
        // bought once and the same call sold three times.
        Texts("OLI_CODE", {"TXO16800X4", "TXO16800X4", "TXO17000L4", "TXO17000L4"});
        Longs("OLI_CODETYPE", {5, 5, OPTION_CALL, OPTION_CALL});
        Longs("OLI_BUYSELL", {1, 1, 1, 2});
        Longs("OLI_QTY", {1, 1, 1, 3});
        Doubles("OLI_CUR_PRICE", {800000, 800000, 120000, 120000});
        Doubles("OLI_STRIKE_PRICE", {16800000, 16800000, 17000, 17000});
        Doubles("OLI_REMAIN", {29.6, 29.6, 29.6, 29.6});
        for (const char* name : {"OUT_THEO_PRICE", "OUT_DELTA", "OUT_GAMMA", "OUT_THETA", "OUT_VEGA",
                                 "OUT_RHO", "OUT_IMP", "OUT_PROFIT", "OUT_PREMIUM", "OUT_MIN", "OUT_MAX"})
            Var(name, 3);
        BindAll(control, {"IN_BASESPOT",      "IN_CDRATE",    "IN_HIST_IMP",    "IN_MU",     "IN_YIELDRATE",
                          "OLI_CODE",         "OLI_CODETYPE", "OLI_BUYSELL",    "OLI_QTY",   "OLI_CUR_PRICE",
                          "OLI_STRIKE_PRICE", "OLI_REMAIN",   "OUT_THEO_PRICE", "OUT_DELTA", "OUT_GAMMA",
                          "OUT_THETA",        "OUT_VEGA",     "OUT_RHO",        "OUT_IMP",   "OUT_PROFIT",
                          "OUT_PREMIUM",      "OUT_MIN",      "OUT_MAX"});
    }
    std::vector<double> Out(const std::string& name) { return Values(m_form.vars.at("OPT." + name)); }

    IZelControl* control = nullptr;
};

TEST_F(GreekNowCtrl, OneRowPerLeg) {
    ASSERT_TRUE(control->ExecProp("CALCGREEK", ""));
    EXPECT_TRUE(m_prompts.prompts.empty());
    const double T = 30.0 / 360;
    // Both puts in other units use IN_HIST_IMP times 100, the second as the first.
    const std::vector<double> theo = Out("OUT_THEO_PRICE");
    ASSERT_EQ(theo.size(), 4u);
    EXPECT_NEAR(theo[0], BlackScholesPut(17000, 16800, 0.015, 0, 0.18, T), 1e-9);
    EXPECT_EQ(theo[1], theo[0]);
    EXPECT_NEAR(Out("OUT_IMP")[0], ImpliedVolatilityPut(17000, 16800, 0.015, 0, T, 80), 1e-12);
    EXPECT_EQ(Out("OUT_PREMIUM")[0], -80);

    // The call: the same volatility for the bought one and the sold three, whose sensitivities
    // are -3 times and whose premium comes in.
    EXPECT_NEAR(theo[2], BlackScholesCall(17000, 17000, 0.015, 0, 0.0018, T), 1e-9);
    EXPECT_EQ(theo[3], theo[2]);
    EXPECT_EQ(Out("OUT_IMP")[3], Out("OUT_IMP")[2]);
    EXPECT_GT(Out("OUT_IMP")[2], 0.01);
    for (const char* name : {"OUT_DELTA", "OUT_GAMMA", "OUT_THETA", "OUT_VEGA", "OUT_RHO"}) {
        const std::vector<double> values = Out(name);
        EXPECT_NE(values[2], 0) << name;
        EXPECT_DOUBLE_EQ(values[3], -3 * values[2]) << name;
    }
    EXPECT_EQ(Out("OUT_PREMIUM")[2], -120);
    EXPECT_EQ(Out("OUT_PREMIUM")[3], 360);
    // The expiry profit at today's price: the call at its strike expires worthless.
    EXPECT_EQ(Out("OUT_PROFIT")[2], -120);
    EXPECT_EQ(Out("OUT_PROFIT")[3], 360);
}

TEST_F(GreekNowCtrl, OptionalInputsAndOutputs) {
    // Side and quantity unbound: every leg is one bought contract. An unbound output is not
    // written and not missed.
    for (const char* name : {"OLI_BUYSELL", "OLI_QTY", "OUT_RHO"})
        control->SetPropA(name, "");
    m_form.vars.at("OPT.OUT_RHO")->SetDouble(5, 0);
    control->ExecProp("CALCGREEK", "");
    EXPECT_TRUE(m_prompts.prompts.empty());
    EXPECT_EQ(Out("OUT_RHO"), std::vector<double>{5});
    EXPECT_EQ(Out("OUT_DELTA")[3], Out("OUT_DELTA")[2]);
    EXPECT_EQ(Out("OUT_PREMIUM")[3], -120);

    control->SetPropA("OLI_STRIKE_PRICE", "");
    control->ExecProp("CALCGREEK", "");
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{"[OLI_STRIKE_PRICE] formvar not exist!"});
}

TEST_F(GreekNowCtrl, OneSpotPerLeg) {
    // With a spot per leg the ordinary kinds read rate, volatility and yield per leg too.
    m_form.vars.at("OPT.IN_BASESPOT")->SetLong(1700000, 3);
    m_form.vars.at("OPT.IN_BASESPOT")->SetLong(1800000, 2);
    m_form.vars.at("OPT.IN_HIST_IMP")->SetDouble(200000, 2);
    control->ExecProp("CALCGREEK", "");
    const double T = 30.0 / 360;
    EXPECT_NEAR(Out("OUT_THEO_PRICE")[2], BlackScholesCall(18000, 17000, 0, 0, 0.2, T), 1e-9);
    // The kinds in other units keep the first row's rate and volatility: the spot at row 1 is
    // missing and reads 0, so the model stands back and the market price stays.
    EXPECT_EQ(Out("OUT_THEO_PRICE")[1], 80);
}

TEST_F(GreekNowCtrl, MinMaxOverWholeDays) {
    ASSERT_TRUE(control->ExecProp("CALCMINMAX", "10.9"));
    double lower, upper, mean, sd;
    LogNormalRange95(17000, 0.0018, 0, 10.4 / 360, &lower, &upper, &mean, &sd);
    EXPECT_EQ(m_form.vars.at("OPT.OUT_MAX")->GetLong(0), static_cast<int>(upper));
    EXPECT_EQ(m_form.vars.at("OPT.OUT_MIN")->GetLong(0), static_cast<int>(lower));
    EXPECT_EQ(Out("OUT_MAX")[0], std::trunc(Out("OUT_MAX")[0]));
    EXPECT_LT(m_form.vars.at("OPT.OUT_MIN")->GetLong(0), 17000);
    EXPECT_GT(m_form.vars.at("OPT.OUT_MAX")->GetLong(0), 17000);

    control->SetPropA("OUT_MIN", "");
    control->ExecProp("CALCMINMAX", "10");
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{"[OUT_MIN] formvar not exist!"});
}
