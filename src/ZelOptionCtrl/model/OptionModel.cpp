#include "OptionModel.h"

#include <cmath>

// The formulas keep their operation order (the division in d1 before the half-variance term,
// the shortened density constant of the distribution, the operand order of the products), so that
// the values agree to the last bit with what the screens have always shown.

namespace {

constexpr double kTwoPi = 6.283185307179586;

// d1, d2, sqrt(T) and the discount factor, computed the same way by every option function.
struct SShared {
    double sqrtT, discount, d1, d2;
};

SShared Shared(double S, double K, double r, double sigma, double T) {
    SShared s;
    s.sqrtT = std::sqrt(T);
    s.discount = std::exp(-r * T);
    s.d1 = (std::log(S / K) + r * T) / (sigma * s.sqrtT) + 0.5 * sigma * s.sqrtT;
    s.d2 = s.d1 - sigma * s.sqrtT;
    return s;
}

// The bisection of both implied-volatility functions on the model value `value`.
template <double (*value)(double, double, double, double, double, double)>
double ImpliedVolatility(double S, double K, double r, double q, double T, double price) {
    if (value(S, K, r, q, 0.0001, T) > price) return 0;
    double hi = 0.3;
    if (price > value(S, K, r, q, hi, T)) {
        double atHi;
        do {
            hi = hi + hi;
            atHi = value(S, K, r, q, hi, T);
            if (hi > 1e10) return kNoImpliedVolatility;
        } while (price > atHi);
    }
    double lo = 0.0001;
    for (int step = 0; step < 100; ++step) {
        const double mid = (hi + lo) * 0.5;
        const double difference = value(S, K, r, q, mid, T) - price;
        if (std::fabs(difference) < 0.00001) return mid;
        if (difference < 0)
            lo = mid;
        else
            hi = mid;
    }
    return kNoImpliedVolatility;
}

} // namespace

double NormalPdf(double x) {
    return std::exp(std::pow(x, 2) * -0.5) * (1 / std::sqrt(kTwoPi));
}

double NormalCdf(double x) {
    if (x > 6) return 1;
    if (x < -6) return 0;
    const double t = 1 / (1 + 0.2316419 * std::fabs(x));
    const double z = std::exp(-x * x / 2) * 0.3989423;
    const double p =
        z * t * (0.31938153 + t * (-0.356563782 + t * (1.781477937 + t * (-1.821255978 + t * 1.330274429))));
    const double upper = 1 - p;
    return x >= 0 ? upper : 1 - upper;
}

double BlackScholesCall(double S, double K, double r, double /*q*/, double sigma, double T) {
    const SShared s = Shared(S, K, r, sigma, T);
    return S * NormalCdf(s.d1) - s.discount * K * NormalCdf(s.d2);
}

double BlackScholesPut(double S, double K, double r, double /*q*/, double sigma, double T) {
    const SShared s = Shared(S, K, r, sigma, T);
    return s.discount * K * NormalCdf(-s.d2) - S * NormalCdf(-s.d1);
}

// The derivatives of the two value functions above: theta is the change as calendar time passes
// (minus the derivative by T).
void CallGreeks(double S, double K, double r, double /*q*/, double sigma, double T, double* delta,
                double* gamma, double* theta, double* vega, double* rho) {
    const SShared s = Shared(S, K, r, sigma, T);
    const double density = NormalPdf(s.d1);
    *delta = NormalCdf(s.d1);
    *gamma = density / (S * sigma * s.sqrtT);
    *theta = -S * density * sigma / (2 * s.sqrtT) - r * K * s.discount * NormalCdf(s.d2);
    *vega = S * density * s.sqrtT;
    *rho = K * T * s.discount * NormalCdf(s.d2);
}

void PutGreeks(double S, double K, double r, double /*q*/, double sigma, double T, double* delta,
               double* gamma, double* theta, double* vega, double* rho) {
    const SShared s = Shared(S, K, r, sigma, T);
    const double density = NormalPdf(s.d1);
    *delta = NormalCdf(s.d1) - 1;
    *gamma = density / (S * sigma * s.sqrtT);
    *theta = -S * density * sigma / (2 * s.sqrtT) + r * K * s.discount * NormalCdf(-s.d2);
    *vega = S * density * s.sqrtT;
    *rho = -K * T * s.discount * NormalCdf(-s.d2);
}

double ImpliedVolatilityCall(double S, double K, double r, double q, double T, double price) {
    return ImpliedVolatility<BlackScholesCall>(S, K, r, q, T, price);
}

double ImpliedVolatilityPut(double S, double K, double r, double q, double T, double price) {
    return ImpliedVolatility<BlackScholesPut>(S, K, r, q, T, price);
}

double CarryValue(double S, double r, double T, double q) {
    return (r * T + 1 - q) * S;
}

// The lognormal distribution fitted by its first two moments.
double LogNormalDensity(double x, double mean, double sd) {
    const double mean2 = std::pow(mean, 2);
    const double variance = std::pow(mean, 2) + std::pow(sd, 2);
    const double root = std::sqrt(variance);
    if (root == 0 && mean2 != 0) return 0;
    const double muL = std::log(mean2 / root);
    const double varL = std::pow(std::sqrt(std::log(variance / mean2)), 2);
    return std::exp(-std::pow(std::log(x) - muL, 2) / (2 * varL)) * 1 / (x * std::sqrt(kTwoPi * varL));
}

void LogNormalRange95(double S, double sigma, double mu, double T, double* lower, double* upper, double* mean,
                      double* sd) {
    const double a = std::log(S) + (mu - sigma * 0.5 * sigma) * T;
    const double g = std::sqrt(T) * sigma * 1.95996108232066;
    *lower = std::exp(a - g);
    *upper = std::exp(g + a);
    *mean = std::exp(T * mu) * S;
    *sd = std::sqrt(std::exp(mu * 2 * T) * std::pow(S, 2) * (std::exp(T * std::pow(sigma, 2)) - 1));
}
