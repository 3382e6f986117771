#include "OptionList.h"

#include "OneOption.h"
#include "OptionModel.h"

#include <algorithm>

void COptionList::AddLeg(COneOption* leg) {
    m_legs.push_back(leg);
}

void COptionList::CalcRange() {
    LogNormalRange95(m_dS, m_dSigma, m_dMu, m_dT, &m_dLower, &m_dUpper, &m_dMean, &m_dSd);
    m_dAxisMin = m_dLower;
    m_dAxisMax = m_dUpper;
}

void COptionList::SetAxis(double min, double max, double step) {
    m_dAxisMin = min;
    m_dAxisMax = max;
    m_dAxisStep = step;
}

int COptionList::PointCount() const {
    return static_cast<int>((m_dAxisMax - m_dAxisMin) / m_dAxisStep + 2.0);
}

// From the minimum up by whole steps, the last clipped to the maximum: when the range is a whole
// number of steps the maximum comes twice (indices 0 and 1), which the screens' charts expect.
void COptionList::BuildGrid() {
    const int count = std::max(PointCount(), 0);
    X.assign(static_cast<size_t>(count), 0.0);
    if (count == 0 || m_dAxisMax + m_dAxisStep < m_dAxisMin) return;
    double x = std::min(m_dAxisMax, m_dAxisMin);
    for (int i = count - 1;;) {
        X[static_cast<size_t>(i)] = x;
        if (--i < 0) break;
        const double previous = x;
        x = std::min(m_dAxisMax, x + m_dAxisStep);
        if (!(m_dAxisMax + m_dAxisStep >= previous + m_dAxisStep)) break;
    }
}

void COptionList::BuildGreekCurves() {
    BuildGrid();
    const size_t count = X.size();
    for (std::vector<double>* curve : {&THEOPROFIT, &THEO, &DELTA, &GAMMA, &THETA, &VEGA, &RHO})
        curve->assign(count, 0.0);
    for (size_t leg = 0; leg < m_legs.size(); ++leg) {
        COneOption& option = *m_legs[leg];
        const OptionParam& p = option.m_param;
        const double quantity = option.m_nQuantity;
        const bool buy = option.m_nBuySell == 1;
        for (size_t i = count; i-- > 0;) {
            option.m_param.m_dS = X[i];
            option.Evaluate();
            const double values[] = {(p.m_dTheo - p.m_dPrice) * quantity,
                                     quantity * p.m_dTheo,
                                     quantity * p.m_dDelta,
                                     quantity * p.m_dGamma,
                                     quantity * p.m_dTheta,
                                     quantity * p.m_dVega,
                                     quantity * p.m_dRho};
            std::vector<double>* curves[] = {&THEOPROFIT, &THEO, &DELTA, &GAMMA, &THETA, &VEGA, &RHO};
            for (size_t c = 0; c < std::size(curves); ++c) {
                double& at = (*curves[c])[i];
                // The first leg writes its own (negated when sold), later legs add or take away.
                if (leg == 0)
                    at = buy ? values[c] : -values[c];
                else if (buy)
                    at += values[c];
                else
                    at -= values[c];
            }
        }
    }
}

void COptionList::BuildProfitCurve() {
    BuildGrid();
    const size_t count = X.size();
    PROFIT.assign(count, 0.0);
    for (size_t leg = 0; leg < m_legs.size(); ++leg) {
        const COneOption& option = *m_legs[leg];
        for (size_t i = count; i-- > 0;) {
            if (leg == 0)
                PROFIT[i] = option.ProfitAt(X[i]);
            else
                PROFIT[i] += option.ProfitAt(X[i]);
        }
    }
}
