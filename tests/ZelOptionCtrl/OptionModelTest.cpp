// The Black-Scholes core: the distribution's cut-offs and accuracy, values, implied volatility
// with its two special results, sensitivities that are the derivatives of the value functions
// (finite differences, and scipy's exact distribution), the carry value and the lognormal range.
#include "ZelOptionCtrl/model/OptionModel.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <cmath>
#include <vector>

namespace {

// The screens' usual example: at the money, half a year.
constexpr double S0 = 100, K0 = 100, R0 = 0.01, SIGMA0 = 0.2, T0 = 0.5;

struct SInputs {
    double S, K, r, sigma, T;
};
std::ostream& operator<<(std::ostream& out, const SInputs& in) {
    return out << "S " << in.S << " K " << in.K << " r " << in.r << " sigma " << in.sigma << " T " << in.T;
}

// In, at and out of the money, short and long expiries, high and low volatility, and an index
// option as the screens price it.
const SInputs kCases[] = {
    {100, 100, 0.01, 0.2, 0.5},  {120, 100, 0.02, 0.25, 1.0},
    {90, 100, 0.015, 0.3, 0.25}, {100, 102, 0.01, 0.2, 0.02},
    {100, 95, 0.03, 0.15, 3.0},  {100, 110, 0.01, 0.8, 0.5},
    {100, 99, 0.01, 0.05, 0.5},  {17000, 17200, 0.015, 0.18, 30.0 / 360},
};

struct SGreeks {
    double delta, gamma, theta, vega, rho;
};

SGreeks Greeks(bool call, const SInputs& in) {
    SGreeks g;
    (call ? CallGreeks : PutGreeks)(in.S, in.K, in.r, 0, in.sigma, in.T, &g.delta, &g.gamma, &g.theta,
                                    &g.vega, &g.rho);
    return g;
}

double Value(bool call, double S, double K, double r, double sigma, double T) {
    return (call ? BlackScholesCall : BlackScholesPut)(S, K, r, 0, sigma, T);
}

void ExpectRelative(double got, double want, double relative, const char* what) {
    EXPECT_LE(std::fabs(got - want), relative * std::fabs(want))
        << what << ": " << got << " against " << want;
}

} // namespace

TEST(NormalDistribution, CutOffsAndTheShortenedConstant) {
    EXPECT_LT(NormalCdf(6), 1.0);
    EXPECT_GT(NormalCdf(6), 1.0 - 1e-8);
    EXPECT_EQ(NormalCdf(6.000001), 1.0);
    EXPECT_EQ(NormalCdf(-6.000001), 0.0);
    EXPECT_GT(NormalCdf(-6), 0.0);
    // The density constant 0.3989423 is a little short of 1/sqrt(2 pi).
    EXPECT_NEAR(0.5 - NormalCdf(0), 2.4e-8, 0.2e-8);
    EXPECT_NEAR(NormalCdf(1), 0.841, 5e-4);
    EXPECT_NEAR(NormalCdf(-1), 0.159, 5e-4);
    EXPECT_DOUBLE_EQ(NormalPdf(0), 1 / std::sqrt(2 * M_PI));
    EXPECT_DOUBLE_EQ(NormalPdf(-1.5), std::exp(-1.125) / std::sqrt(2 * M_PI));
}

TEST(NormalDistribution, AgreesWithErfcAcrossItsRange) {
    double worst = 0;
    for (int k = -6000; k <= 6000; ++k) {
        const double x = k / 1000.0;
        worst = std::max(worst, std::fabs(NormalCdf(x) - 0.5 * std::erfc(-x / std::sqrt(2.0))));
    }
    EXPECT_LT(worst, 1e-7);
}

TEST(OptionValues, CallAndPutDoNotReadTheYield) {
    EXPECT_NEAR(BlackScholesCall(S0, K0, R0, 0, SIGMA0, T0), 5.876, 5e-4);
    EXPECT_NEAR(BlackScholesPut(S0, K0, R0, 0, SIGMA0, T0), 5.377, 5e-4);
    for (double q : {0.03, -0.5}) {
        EXPECT_EQ(BlackScholesCall(S0, K0, R0, q, SIGMA0, T0), BlackScholesCall(S0, K0, R0, 0, SIGMA0, T0));
        EXPECT_EQ(BlackScholesPut(S0, K0, R0, q, SIGMA0, T0), BlackScholesPut(S0, K0, R0, 0, SIGMA0, T0));
    }
    for (const SInputs& in : kCases) // put-call parity
        EXPECT_NEAR(Value(true, in.S, in.K, in.r, in.sigma, in.T) -
                        Value(false, in.S, in.K, in.r, in.sigma, in.T),
                    in.S - in.K * std::exp(-in.r * in.T), 1e-9 * in.S)
            << in;
}

TEST(ImpliedVolatility, FindsTheVolatilityOfAPrice) {
    for (const SInputs& in : kCases)
        for (bool call : {true, false}) {
            const double price = Value(call, in.S, in.K, in.r, in.sigma, in.T);
            const double sigma =
                (call ? ImpliedVolatilityCall : ImpliedVolatilityPut)(in.S, in.K, in.r, 0, in.T, price);
            // The bisection stops within 0.00001 of the price, so the volatility is as close as
            // vega allows.
            const double vega = Greeks(call, in).vega;
            EXPECT_NEAR(sigma, in.sigma, 2e-5 / vega + 1e-12) << in << (call ? " call" : " put");
        }
    EXPECT_NEAR(ImpliedVolatilityCall(S0, K0, R0, 0, T0, BlackScholesCall(S0, K0, R0, 0, SIGMA0, T0)), 0.2,
                1e-4);
    EXPECT_NEAR(ImpliedVolatilityPut(S0, K0, R0, 0, T0, BlackScholesPut(S0, K0, R0, 0, SIGMA0, T0)), 0.2,
                1e-4);
}

TEST(ImpliedVolatility, PricesNoVolatilityExplains) {
    // Below the value at sigma = 0.0001 (the discounted intrinsic value): exactly 0.
    const double floorCall = BlackScholesCall(S0, K0, R0, 0, 0.0001, T0);
    EXPECT_EQ(ImpliedVolatilityCall(S0, K0, R0, 0, T0, floorCall * 0.9), 0.0);
    EXPECT_EQ(ImpliedVolatilityPut(90, K0, R0, 0, T0, BlackScholesPut(90, K0, R0, 0, 0.0001, T0) - 0.01),
              0.0);
    // Above the value at sigma = 1e10 (the underlying for a call, the discounted strike for a
    // put): the doubling gives up.
    EXPECT_EQ(ImpliedVolatilityCall(S0, K0, R0, 0, T0, BlackScholesCall(S0, K0, R0, 0, 1e10, T0) + 0.5),
              kNoImpliedVolatility);
    EXPECT_EQ(ImpliedVolatilityPut(S0, K0, R0, 0, T0, BlackScholesPut(S0, K0, R0, 0, 1e10, T0) + 0.5),
              kNoImpliedVolatility);
    EXPECT_EQ(kNoImpliedVolatility, -1e40);
}

TEST(OptionGreeks, AtTheMoneyExample) {
    const SGreeks call = Greeks(true, {S0, K0, R0, SIGMA0, T0});
    EXPECT_NEAR(call.delta, 0.5422, 5e-5);
    EXPECT_NEAR(call.gamma, 0.02805, 5e-6);
    EXPECT_NEAR(call.theta, -6.094, 5e-4);
    EXPECT_NEAR(call.vega, 28.05, 5e-3);
    EXPECT_NEAR(call.rho, 24.17, 5e-3);
    const SGreeks put = Greeks(false, {S0, K0, R0, SIGMA0, T0});
    EXPECT_NEAR(put.delta, -0.4578, 5e-5);
    EXPECT_EQ(put.gamma, call.gamma);
    EXPECT_NEAR(put.theta, -5.099, 5e-4);
    EXPECT_EQ(put.vega, call.vega);
    EXPECT_NEAR(put.rho, -25.58, 5e-3);
}

// Each sensitivity is the derivative of the implemented value function: central differences.
TEST(OptionGreeks, AreTheDerivativesOfTheValues) {
    for (const SInputs& in : kCases)
        for (bool call : {true, false}) {
            SCOPED_TRACE(::testing::Message() << in << (call ? " call" : " put"));
            const SGreeks g = Greeks(call, in);
            const double hS = in.S * 1e-4, hSigma = 1e-5, hT = in.T * 1e-4, hR = 1e-5;
            auto at = [&](double S, double r, double sigma, double T) {
                return Value(call, S, in.K, r, sigma, T);
            };
            const double mid = at(in.S, in.r, in.sigma, in.T);
            ExpectRelative(g.delta,
                           (at(in.S + hS, in.r, in.sigma, in.T) - at(in.S - hS, in.r, in.sigma, in.T)) /
                               (2 * hS),
                           1e-4, "delta");
            const double hGamma = in.S * 1e-3;
            ExpectRelative(g.gamma,
                           (at(in.S + hGamma, in.r, in.sigma, in.T) - 2 * mid +
                            at(in.S - hGamma, in.r, in.sigma, in.T)) /
                               (hGamma * hGamma),
                           1e-3, "gamma");
            ExpectRelative(
                g.vega,
                (at(in.S, in.r, in.sigma + hSigma, in.T) - at(in.S, in.r, in.sigma - hSigma, in.T)) /
                    (2 * hSigma),
                1e-4, "vega");
            // Theta is the change as calendar time passes: minus the derivative by T.
            ExpectRelative(g.theta,
                           -(at(in.S, in.r, in.sigma, in.T + hT) - at(in.S, in.r, in.sigma, in.T - hT)) /
                               (2 * hT),
                           1e-4, "theta");
            ExpectRelative(
                g.rho, (at(in.S, in.r + hR, in.sigma, in.T) - at(in.S, in.r - hR, in.sigma, in.T)) / (2 * hR),
                1e-4, "rho");
        }
}

// The same table through scipy.stats.norm (Debian's python3-scipy).
TEST(OptionGreeks, AgreeWithScipy) {
    QStringList args{QString(ZEL_TEST_DATA_DIR) + "/bs_reference.py"};
    for (const SInputs& in : kCases)
        for (double v : {in.S, in.K, in.r, in.sigma, in.T})
            args << QString::number(v, 'g', 17);
    QProcess python;
    python.start("/usr/bin/python3", args);
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList lines =
        QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(std::size(kCases)));
    for (size_t c = 0; c < std::size(kCases); ++c) {
        const SInputs& in = kCases[c];
        SCOPED_TRACE(::testing::Message() << in);
        const QStringList fields = lines[static_cast<qsizetype>(c)].split(' ');
        ASSERT_EQ(fields.size(), 12);
        std::vector<double> want;
        for (const QString& field : fields)
            want.push_back(field.toDouble());
        ExpectRelative(Value(true, in.S, in.K, in.r, in.sigma, in.T), want[0], 1e-4, "call");
        ExpectRelative(Value(false, in.S, in.K, in.r, in.sigma, in.T), want[1], 1e-4, "put");
        for (bool call : {true, false}) {
            const SGreeks g = Greeks(call, in);
            const double* w = &want[call ? 2 : 7];
            ExpectRelative(g.delta, w[0], 1e-4, call ? "call delta" : "put delta");
            ExpectRelative(g.gamma, w[1], 1e-4, "gamma");
            ExpectRelative(g.theta, w[2], 1e-4, call ? "call theta" : "put theta");
            ExpectRelative(g.vega, w[3], 1e-4, "vega");
            ExpectRelative(g.rho, w[4], 1e-4, call ? "call rho" : "put rho");
        }
    }
}

TEST(CarryAndRange, CarryValue) {
    EXPECT_DOUBLE_EQ(CarryValue(100, 0.015, 0.25, 0), 100.375);
    EXPECT_DOUBLE_EQ(CarryValue(100, 0.015, 0.25, 0.01), 99.375);
}

// The range holds 95 % of the density fitted to its own mean and deviation, which are the
// lognormal moments of the price at T.
TEST(CarryAndRange, RangeHoldsNinetyFivePercentOfTheDensity) {
    const struct {
        double S, sigma, mu, T;
    } cases[] = {{17000, 0.18, 0.0, 30.4 / 360}, {100, 0.2, 0.05, 1.0}, {100, 0.6, -0.1, 0.5}};
    for (const auto& c : cases) {
        double lower, upper, mean, sd;
        LogNormalRange95(c.S, c.sigma, c.mu, c.T, &lower, &upper, &mean, &sd);
        EXPECT_DOUBLE_EQ(mean, c.S * std::exp(c.mu * c.T));
        EXPECT_NEAR(sd, mean * std::sqrt(std::exp(c.sigma * c.sigma * c.T) - 1), 1e-9 * mean);
        EXPECT_LT(lower, mean);
        EXPECT_GT(upper, mean);
        const int steps = 20000;
        const double width = (upper - lower) / steps;
        double mass = 0;
        for (int k = 0; k < steps; ++k)
            mass += (LogNormalDensity(lower + k * width, mean, sd) +
                     LogNormalDensity(lower + (k + 1) * width, mean, sd)) *
                    width / 2;
        EXPECT_NEAR(mass, 0.95, 1e-5) << c.S << " " << c.sigma;
    }
}
