#include "OneOption.h"

#include "OptionModel.h"

#include <string_view>

namespace {

bool StartsWith(const std::string& code, std::string_view head) {
    return std::string_view(code).starts_with(head);
}

// Index points per futures contract as Evaluate reports them in delta. The second futures kind
// has no entry for the small "TMF" contract.
double FuturesDelta(const std::string& code, bool withSmall) {
    if (StartsWith(code, "TXF")) return 4;
    if (StartsWith(code, "MX")) return 1;
    if (withSmall && StartsWith(code, "TMF")) return 0.2;
    return 0;
}

// The profit multiplier of a futures leg. A "TMF" leg falls to the default 4 here, unlike its
// delta of 0.2: the payoff screens have always shown it so.
double FuturesProfitMultiplier(const std::string& code) {
    if (StartsWith(code, "TXF")) return 4;
    if (StartsWith(code, "MX")) return 1;
    return 4;
}

} // namespace

void COneOption::Set(double S, double K, double r, double q, double sigma, double T, double price,
                     const std::string& code) {
    m_param.m_dS = S;
    m_param.m_dK = K;
    m_param.m_dR = r;
    m_param.m_dQ = q;
    m_param.m_dSigma = sigma;
    m_param.m_dT = T;
    m_param.m_dPrice = price;
    m_param.m_strCode = code;
}

void COneOption::SetDayBase(int days) {
    m_param.m_nDayBase = days;
}

void COneOption::Evaluate() {
    OptionParam& p = m_param;
    // Without volatility or underlying the model has nothing to say: the market price stands.
    if (p.m_dSigma == 0 || p.m_dS == 0) {
        p.m_dTheo = p.m_dPrice;
        p.m_dDelta = p.m_dGamma = p.m_dTheta = p.m_dVega = p.m_dRho = p.m_dImpliedVol = 0;
        return;
    }
    switch (p.m_nKind) {
    case OPTION_FUTURES:
    case OPTION_FUTURES2:
        p.m_dTheo = CarryValue(p.m_dS, p.m_dR, p.m_dT, p.m_dQ);
        p.m_dDelta = FuturesDelta(p.m_strCode, p.m_nKind == OPTION_FUTURES);
        p.m_dGamma = p.m_dTheta = p.m_dVega = p.m_dRho = p.m_dImpliedVol = 0;
        break;
    case OPTION_CALL:
    case OPTION_PUT: {
        const bool call = p.m_nKind == OPTION_CALL;
        p.m_dTheo =
            (call ? BlackScholesCall : BlackScholesPut)(p.m_dS, p.m_dK, p.m_dR, p.m_dQ, p.m_dSigma, p.m_dT);
        (call ? CallGreeks : PutGreeks)(p.m_dS, p.m_dK, p.m_dR, p.m_dQ, p.m_dSigma, p.m_dT, &p.m_dDelta,
                                        &p.m_dGamma, &p.m_dTheta, &p.m_dVega, &p.m_dRho);
        p.m_dTheta = p.m_dTheta / static_cast<double>(p.m_nDayBase);
        p.m_dVega = p.m_dVega / 100;
        p.m_dRho = p.m_dRho / 100;
        p.m_dImpliedVol = (call ? ImpliedVolatilityCall : ImpliedVolatilityPut)(p.m_dS, p.m_dK, p.m_dR,
                                                                                p.m_dQ, p.m_dT, p.m_dPrice);
        break;
    }
    default:
        break; // an unknown kind keeps its results
    }
}

double COneOption::ProfitAt(double x) const {
    const OptionParam& p = m_param;
    const double quantity = m_nQuantity;
    const bool buy = m_nBuySell == 1;
    switch (p.m_nKind) {
    case OPTION_FUTURES: {
        const double multiplier = FuturesProfitMultiplier(p.m_strCode);
        return buy ? (x - p.m_dPrice) * quantity * multiplier : (p.m_dPrice - x) * quantity * multiplier;
    }
    // A call is in the money only above its strike, a put already at it.
    case OPTION_CALL:
        if (buy) return x > p.m_dK ? (x - p.m_dK - p.m_dPrice) * quantity : -p.m_dPrice * quantity;
        return x > p.m_dK ? (p.m_dK - x + p.m_dPrice) * quantity : p.m_dPrice * quantity;
    case OPTION_PUT:
        if (buy) return p.m_dK >= x ? (p.m_dK - x - p.m_dPrice) * quantity : -p.m_dPrice * quantity;
        return p.m_dK >= x ? (x - p.m_dK + p.m_dPrice) * quantity : p.m_dPrice * quantity;
    default:
        return 0; // the second futures kind is valued but carries no payoff
    }
}
