#pragma once
// What the payoff screens read off a profit curve sampled on a descending price grid: its
// extremes, the prices where it crosses zero, and its expectation and probability of profit under
// the lognormal distribution of the underlying.

#include <span>

struct SExtremes {
    double dMax = 0;
    int nMaxIndex = -1; // grid index; -1 for an empty curve
    double dMin = 0;
    int nMinIndex = -1;
};

// On ties the later index (the lower price) wins, except inside a flat run: a point whose two
// neighbours equal it, and the last point, never take the position. So a flat stretch reports its
// low-price end, not its middle.
SExtremes FindExtremes(std::span<const double> X, std::span<const double> P);

struct SBreakEvens {
    int nCount = 0;
    double dPrice[2] = {0, 0};
};

// Up to maxCount (at most 2) zero crossings, from the high prices down: a point of exactly zero
// is its own price, a sign change between neighbours is interpolated linearly.
SBreakEvens FindBreakEvens(std::span<const double> X, std::span<const double> P, int maxCount);

struct SProfitIntegral {
    double dExpected = 0;    // expected profit at expiry
    double dProbability = 0; // probability of a profit, a fraction
};

// The trapezoid rule over the grid with the lognormal density of the given mean and standard
// deviation; the distribution outside the axis is not counted.
SProfitIntegral IntegrateProfit(std::span<const double> X, std::span<const double> P, double mean, double sd);
