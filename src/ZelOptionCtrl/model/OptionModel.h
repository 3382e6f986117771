#pragma once
// The Black-Scholes core of the option calculator: the normal density and distribution, values
// and sensitivities of European calls and puts, implied volatility, the carry value of a futures
// contract and the lognormal price distribution that chooses and weights the curves' price axis.
// Every function is pure, keeps no state and allocates nothing.
//
// Units: S and K in index points, r and q as fractions per year, sigma per year, T in years.
// The option functions take q in fourth place so that all share one argument list; the option
// formulas do not read it (the model pays no dividends), only CarryValue does.

// exp(-x^2/2) / sqrt(2 pi).
double NormalPdf(double x);
// The cumulative standard normal distribution, by the polynomial of Abramowitz and Stegun
// 26.2.17: exactly 0 below -6 and 1 above 6.
double NormalCdf(double x);

double BlackScholesCall(double S, double K, double r, double q, double sigma, double T);
double BlackScholesPut(double S, double K, double r, double q, double sigma, double T);

// Sensitivities per year and per unit change (the leg rescales theta, vega and rho for the
// screens), written through the five pointers.
void CallGreeks(double S, double K, double r, double q, double sigma, double T, double* delta, double* gamma,
                double* theta, double* vega, double* rho);
void PutGreeks(double S, double K, double r, double q, double sigma, double T, double* delta, double* gamma,
               double* theta, double* vega, double* rho);

// The volatility at which the model value meets the market price, by bisection to within
// 0.00001 of the price. Two special results, which callers pass on as they are: 0 when even
// sigma = 0.0001 values the option above the price, and kNoImpliedVolatility when no volatility
// up to 1e10 reaches the price or 100 halvings do not close in on it. T comes before the price.
inline constexpr double kNoImpliedVolatility = -1e40;
double ImpliedVolatilityCall(double S, double K, double r, double q, double T, double price);
double ImpliedVolatilityPut(double S, double K, double r, double q, double T, double price);

// The theoretical futures value S * (1 + r T - q).
double CarryValue(double S, double r, double T, double q);

// The density at x of the lognormal distribution with the given mean and standard deviation.
double LogNormalDensity(double x, double mean, double sd);

// The 95 % range of the price at T of an underlying at S with volatility sigma and yearly
// growth mu, with the mean and standard deviation of that price.
void LogNormalRange95(double S, double sigma, double mu, double T, double* lower, double* upper, double* mean,
                      double* sd);
