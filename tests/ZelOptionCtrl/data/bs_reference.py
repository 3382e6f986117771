# Black-Scholes values and sensitivities by scipy's exact normal distribution, one line per case.
# Arguments: groups of S K r sigma T. Output per case: call put, then delta gamma theta vega rho of
# the call and of the put (theta per year, as calendar time passes).
import sys
from math import exp, log, sqrt

from scipy.stats import norm

v = [float(t) for t in sys.argv[1:]]
for i in range(0, len(v), 5):
    S, K, r, sigma, T = v[i:i + 5]
    d1 = (log(S / K) + (r + sigma * sigma / 2) * T) / (sigma * sqrt(T))
    d2 = d1 - sigma * sqrt(T)
    e = exp(-r * T)
    n1 = norm.pdf(d1)
    call = S * norm.cdf(d1) - K * e * norm.cdf(d2)
    put = K * e * norm.cdf(-d2) - S * norm.cdf(-d1)
    gamma = n1 / (S * sigma * sqrt(T))
    vega = S * n1 * sqrt(T)
    decay = -S * n1 * sigma / (2 * sqrt(T))
    out = [call, put,
           norm.cdf(d1), gamma, decay - r * K * e * norm.cdf(d2), vega, K * T * e * norm.cdf(d2),
           norm.cdf(d1) - 1, gamma, decay + r * K * e * norm.cdf(-d2), vega, -K * T * e * norm.cdf(-d2)]
    print(" ".join(repr(x) for x in out))
