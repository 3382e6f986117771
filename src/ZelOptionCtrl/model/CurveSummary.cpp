#include "CurveSummary.h"

#include "OptionModel.h"

#include <algorithm>

SExtremes FindExtremes(std::span<const double> X, std::span<const double> P) {
    SExtremes found;
    const size_t n = std::min(X.size(), P.size());
    if (n == 0) return found;
    found.dMax = found.dMin = P[0];
    found.nMaxIndex = found.nMinIndex = 0;
    for (size_t k = 1; k < n; ++k) {
        const bool insideRun = k + 1 < n && P[k - 1] == P[k] && P[k + 1] == P[k];
        const bool mayTie = k + 1 < n && !insideRun;
        if (P[k] < found.dMin) {
            found.dMin = P[k];
            found.nMinIndex = static_cast<int>(k);
        } else if (P[k] == found.dMin && mayTie) {
            found.nMinIndex = static_cast<int>(k);
        }
        if (P[k] > found.dMax) {
            found.dMax = P[k];
            found.nMaxIndex = static_cast<int>(k);
        } else if (P[k] == found.dMax && mayTie) {
            found.nMaxIndex = static_cast<int>(k);
        }
    }
    return found;
}

SBreakEvens FindBreakEvens(std::span<const double> X, std::span<const double> P, int maxCount) {
    SBreakEvens found;
    maxCount = std::clamp(maxCount, 0, 2);
    const size_t n = std::min(X.size(), P.size());
    for (size_t k = 1; k < n && found.nCount < maxCount; ++k) {
        double price;
        if (P[k] == 0) {
            price = X[k];
        } else if (P[k] * P[k - 1] < 0) {
            const double slope = (P[k - 1] - P[k]) / (X[k - 1] - X[k]);
            price = (slope * X[k] - P[k]) / slope;
        } else {
            continue;
        }
        found.dPrice[found.nCount++] = price;
    }
    return found;
}

SProfitIntegral IntegrateProfit(std::span<const double> X, std::span<const double> P, double mean,
                                double sd) {
    SProfitIntegral sum;
    const size_t n = std::min(X.size(), P.size());
    for (size_t i = n; i-- > 1;) {
        const double above = LogNormalDensity(X[i - 1], mean, sd);
        const double here = LogNormalDensity(X[i], mean, sd);
        const double halfWidth = (X[i - 1] - X[i]) * 0.5;
        sum.dExpected += (here * P[i] + above * P[i - 1]) * halfWidth;
        if (P[i - 1] > 0) sum.dProbability += (above + here) * halfWidth;
    }
    return sum;
}
