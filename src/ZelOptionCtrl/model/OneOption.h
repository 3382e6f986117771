#pragma once
// One leg of an option position: an option or futures contract on the index, bought or sold in
// some quantity, that values itself with the Black-Scholes core and knows its profit at expiry.

#include <string>

// The kinds of leg, as the screens number them.
enum EOptionKind { OPTION_FUTURES = 1, OPTION_CALL = 2, OPTION_PUT = 3, OPTION_FUTURES2 = 4 };

// The model block of one leg: its inputs and, after Evaluate, its results.
struct OptionParam {
    int m_nKind = 0;
    double m_dS = 0;     // the underlying; the curve builders set it to each axis price
    double m_dK = 0;     // strike
    double m_dR = 0;     // rate, a fraction per year
    double m_dQ = 0;     // yield, read by the futures value only
    double m_dSigma = 0; // volatility per year
    double m_dT = 0;     // years to expiry
    double m_dPrice = 0; // market premium, or the traded price of a futures leg
    int m_nDayBase = 0;  // days per year of theta
    std::string m_strCode;

    // Results: theta per day, vega and rho per 1 %.
    double m_dTheo = 0;
    double m_dDelta = 0, m_dGamma = 0, m_dTheta = 0, m_dVega = 0, m_dRho = 0;
    double m_dImpliedVol = 0;
};

class COneOption {
public:
    virtual ~COneOption() = default;

    // Stores the model inputs; kind, side and quantity are set on the fields directly.
    void Set(double S, double K, double r, double q, double sigma, double T, double price,
             const std::string& code);
    void SetDayBase(int days);

    // Fills the value, the five sensitivities and the implied volatility from the inputs.
    void Evaluate();
    // The profit of the whole leg, side and quantity included, should the underlying stand at x
    // at expiry.
    double ProfitAt(double x) const;

    OptionParam m_param;
    std::string m_strCode; // the code as read from the screen
    int m_nBuySell = 0;    // 1 buy, anything else sell
    int m_nQuantity = 0;
};
