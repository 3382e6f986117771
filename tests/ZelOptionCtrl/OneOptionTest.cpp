// One leg: its valuation by kind (scaling of the sensitivities, the futures multipliers by code,
// the market price standing when the model has no volatility) and its profit at expiry.
#include "ZelOptionCtrl/model/OneOption.h"
#include "ZelOptionCtrl/model/OptionModel.h"

#include <gtest/gtest.h>

namespace {

COneOption Leg(int kind, const std::string& code, int buySell, int quantity, double K, double price,
               double sigma = 0.2, double S = 100) {
    COneOption leg;
    leg.m_param.m_nKind = kind;
    leg.m_nBuySell = buySell;
    leg.m_nQuantity = quantity;
    leg.m_strCode = code;
    leg.SetDayBase(365);
    leg.Set(S, K, 0.01, 0.02, sigma, 0.5, price, code);
    return leg;
}

} // namespace

TEST(OneOption, OptionsScaleTheirSensitivitiesPerDayAndPerPercent) {
    for (int kind : {OPTION_CALL, OPTION_PUT}) {
        const bool call = kind == OPTION_CALL;
        const double price = call ? 4.0 : 7.0; // above the value at no volatility
        COneOption leg = Leg(kind, "TXO17000L4", 1, 1, 105, price);
        leg.Evaluate();
        double delta, gamma, theta, vega, rho;
        (call ? CallGreeks : PutGreeks)(100, 105, 0.01, 0.02, 0.2, 0.5, &delta, &gamma, &theta, &vega, &rho);
        const OptionParam& p = leg.m_param;
        EXPECT_EQ(p.m_dTheo, (call ? BlackScholesCall : BlackScholesPut)(100, 105, 0.01, 0.02, 0.2, 0.5));
        EXPECT_EQ(p.m_dDelta, delta);
        EXPECT_EQ(p.m_dGamma, gamma);
        EXPECT_DOUBLE_EQ(p.m_dTheta, theta / 365);
        EXPECT_DOUBLE_EQ(p.m_dVega, vega / 100);
        EXPECT_DOUBLE_EQ(p.m_dRho, rho / 100);
        EXPECT_EQ(p.m_dImpliedVol,
                  (call ? ImpliedVolatilityCall : ImpliedVolatilityPut)(100, 105, 0.01, 0.02, 0.5, price));
        EXPECT_GT(p.m_dImpliedVol, 0.0);
        EXPECT_EQ(p.m_strCode, "TXO17000L4");
    }
}

TEST(OneOption, WithoutVolatilityOrUnderlyingTheMarketPriceStands) {
    for (int kind : {OPTION_FUTURES, OPTION_CALL, OPTION_PUT, OPTION_FUTURES2})
        for (bool noSigma : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "kind " << kind << (noSigma ? " sigma 0" : " S 0"));
            COneOption leg = Leg(kind, "TXF", 1, 1, 100, 7.5);
            leg.Evaluate(); // results from a valuation first, which the empty model must clear
            leg.m_param.m_dSigma = noSigma ? 0 : 0.2;
            leg.m_param.m_dS = noSigma ? 100 : 0;
            leg.Evaluate();
            const OptionParam& p = leg.m_param;
            EXPECT_EQ(p.m_dTheo, 7.5);
            for (double result : {p.m_dDelta, p.m_dGamma, p.m_dTheta, p.m_dVega, p.m_dRho, p.m_dImpliedVol})
                EXPECT_EQ(result, 0.0);
        }
}

TEST(OneOption, FuturesDeltaAndProfitMultiplierByCode) {
    const struct {
        int kind;
        const char* code;
        double delta, profitOfOneBoughtAt110;
    } cases[] = {
        {OPTION_FUTURES, "TXFL4", 4, 40},
        {OPTION_FUTURES, "MXFL4", 1, 10},
        {OPTION_FUTURES, "TMFL4", 0.2, 40},
        {OPTION_FUTURES, "XYZL4", 0, 40},
        {OPTION_FUTURES, "txfL4", 0, 40}, // the heads are case-sensitive
        // The second futures kind has no small contract and no payoff.
        {OPTION_FUTURES2, "TXFL4", 4, 0},
        {OPTION_FUTURES2, "MXFL4", 1, 0},
        {OPTION_FUTURES2, "TMFL4", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " " << c.code);
        COneOption leg = Leg(c.kind, c.code, 1, 1, 0, 100);
        leg.Evaluate();
        EXPECT_EQ(leg.m_param.m_dTheo, CarryValue(100, 0.01, 0.5, 0.02));
        EXPECT_EQ(leg.m_param.m_dDelta, c.delta);
        EXPECT_EQ(leg.m_param.m_dGamma + leg.m_param.m_dTheta + leg.m_param.m_dVega + leg.m_param.m_dRho,
                  0.0);
        EXPECT_EQ(leg.ProfitAt(110), c.profitOfOneBoughtAt110);
        leg.m_nBuySell = 2;
        leg.m_nQuantity = 3;
        EXPECT_EQ(leg.ProfitAt(110), -3 * c.profitOfOneBoughtAt110);
    }
}

TEST(OneOption, ProfitAtExpiry) {
    // Strike 100, premium 5, quantity 2. A call pays only above the strike, a put at it already.
    const struct {
        int kind, buySell;
        double x, profit;
    } cases[] = {
        {OPTION_CALL, 1, 100, -10},
        {OPTION_CALL, 1, 110, 10},
        {OPTION_CALL, 1, 50, -10},
        {OPTION_CALL, 2, 100, 10},
        {OPTION_CALL, 0, 110, -10}, // any side but 1 sells
        {OPTION_PUT, 1, 100, -10},
        {OPTION_PUT, 1, 101, -10},
        {OPTION_PUT, 1, 90, 10},
        {OPTION_PUT, 1, 99, -8},
        {OPTION_PUT, 2, 90, -10},
        {OPTION_PUT, 2, 101, 10},
        {7, 1, 110, 0},
    };
    for (const auto& c : cases) {
        const COneOption leg = Leg(c.kind, "TXO", c.buySell, 2, 100, 5);
        EXPECT_EQ(leg.ProfitAt(c.x), c.profit) << "kind " << c.kind << " side " << c.buySell << " at " << c.x;
    }
}

TEST(OneOption, UnknownKindKeepsItsResults) {
    COneOption leg = Leg(OPTION_CALL, "TXO", 1, 1, 100, 5);
    leg.Evaluate();
    const OptionParam before = leg.m_param;
    leg.m_param.m_nKind = 9;
    leg.m_param.m_dS = 120;
    leg.Evaluate();
    EXPECT_EQ(leg.m_param.m_dTheo, before.m_dTheo);
    EXPECT_EQ(leg.m_param.m_dDelta, before.m_dDelta);
    EXPECT_EQ(leg.m_param.m_dImpliedVol, before.m_dImpliedVol);
}
