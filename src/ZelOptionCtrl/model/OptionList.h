#pragma once
// An option position: the legs a screen ticked, a price axis chosen from the lognormal
// distribution of the underlying, and the legs sampled over that axis into value, sensitivity and
// profit curves. The grid runs from the highest price at index 0 down to the axis minimum.

#include <vector>

class COneOption;

class COptionList {
public:
    virtual ~COptionList() = default;

    // Appends a leg; the list does not own its legs.
    void AddLeg(COneOption* leg);
    // The axis becomes the 95 % range of the underlying at T (step unchanged); lower, upper,
    // mean and sd keep the distribution.
    void CalcRange();
    void SetAxis(double min, double max, double step);
    // Points of the grid: (max - min) / step + 2, truncated. Zero or less is an empty grid.
    int PointCount() const;

    // Value, sensitivity and theoretical-profit curves of the whole position; every leg ends with
    // its underlying at the highest grid price.
    void BuildGreekCurves();
    // The profit curve at expiry.
    void BuildProfitCurve();

    std::vector<COneOption*> m_legs;
    double m_dAxisMin = 0, m_dAxisMax = 0, m_dAxisStep = 5.0;
    // Inputs of CalcRange: the underlying, its volatility, its yearly growth and the years ahead.
    double m_dS = 0, m_dSigma = 0, m_dMu = 0, m_dT = 0;
    double m_dLower = 0, m_dUpper = 0, m_dMean = 0, m_dSd = 0;

    std::vector<double> X;
    std::vector<double> PROFIT;
    std::vector<double> THEOPROFIT;
    std::vector<double> THEO, DELTA, GAMMA, THETA, VEGA, RHO;

private:
    // Sizes X to the point count and fills it with the grid prices.
    void BuildGrid();
};
