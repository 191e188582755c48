"""Reference prices of annual-coupon callable bonds under one-factor
Hull-White with constant mean reversion a and volatility sigma, by exact
transitions between the coupon dates: what the callable-bond PDE tests
compare with. Needs numpy and scipy only; does not use the library.

The state x (r = x + phi(t), x(0) = 0, dx = -a x dt + sigma dW) is carried
back date by date: V(t, x) = P(t, s | x) E^{Q_s}[V(s, X_s) | x] with, under
the s-forward measure, X_s ~ N(x e^{-aD} - sigma^2 B(D)^2 / 2,
sigma^2 (1 - e^{-2aD}) / (2a)), D = s - t, B(D) = (1 - e^{-aD}) / a, and
P(t, s | x) = A exp(-B x), A fitted so that P(0, s) = P(0, t) E^{Q_t}[P(t, s | X_t)].
The expectation is the exact Gaussian integral of the piecewise-linear
interpolant of V(s, .) on n states over the forward-measure mean -/+ 10
deviations at s; the result is Richardson-extrapolated over n and 2n - 1.
Checked against the zero-bond option's closed form to 2e-7 per unit.

Curves: log-linear discount factors with the instantaneous forward constant
between the node years (Act365Fixed from 2024-01-15). Coupons accrue
Act365Fixed from the previous date; calls are compared with the value ex
coupon.

    python3 bench/python/hull_white_callable_reference.py
"""
import datetime as dt
import math

import numpy as np
from scipy.special import ndtr

VALUATION = dt.date(2024, 1, 15)
CURVES = {
    "inverted": [(2, 0.05), (5, 0.042), (10, 0.036), (20, 0.030), (40, 0.026)],
    "negative": [(2, -0.006), (5, -0.004), (10, 0.0), (20, 0.004), (40, 0.007)],
    "upward": [(2, 0.01), (5, 0.02), (10, 0.03), (20, 0.035), (40, 0.038)],
}
# curve, years, coupon, first and last call year, call price, a, sigma
CASES = [
    ("inverted", 30, 0.04, 5, 29, 1.0, 0.001, 0.02),
    ("negative", 30, 0.04, 5, 29, 1.0, 0.001, 0.02),
    ("inverted", 30, 0.0, 5, 5, 0.48, 1e-8, 0.02),
    ("upward", 25, 0.035, 3, 24, 1.0, 0.03, 0.015),
    ("negative", 40, 0.03, 3, 39, 1.0, 0.0, 0.015),
]


def year_fraction(d):
    return (d - VALUATION).days / 365.0


def anniversary(years):
    return dt.date(2024 + years, 1, 15)


def discount(curve, t):
    integral, previous = 0.0, 0.0
    for years, forward in CURVES[curve]:
        end = year_fraction(anniversary(years))
        if t > previous:
            integral += forward * (min(t, end) - previous)
        previous = end
    return math.exp(-integral)


def b_factor(a, d):
    return d if a == 0.0 else -math.expm1(-a * d) / a


def variance(a, sigma, d):
    return sigma * sigma * d if a == 0.0 else sigma * sigma * -math.expm1(-2.0 * a * d) / (2.0 * a)


def expectation(grid, values, means, deviation):
    """E[f(m + deviation Z)] for the piecewise-linear f on the grid, flat beyond it."""
    m = means[:, None]
    u = (grid[None, :] - m) / deviation
    cdf = ndtr(u)
    pdf = np.exp(-0.5 * u * u) / math.sqrt(2.0 * math.pi)
    slope = np.diff(values) / np.diff(grid)
    inner = ((values[None, :-1] + slope[None, :] * (m - grid[None, :-1])) * np.diff(cdf, axis=1)
             - slope[None, :] * deviation * np.diff(pdf, axis=1)).sum(axis=1)
    return inner + values[0] * cdf[:, 0] + values[-1] * (1.0 - cdf[:, -1])


def price(times, factors, flows, calls, a, sigma, n, width=10.0, chunk=200):
    t = [0.0] + list(times)
    p = [1.0] + list(factors)

    def forward_state(s):  # mean and deviation of x_s under the s-forward measure
        b = b_factor(a, s)
        return -0.5 * sigma * sigma * b * b, math.sqrt(variance(a, sigma, s))

    def grid(i):
        mean, deviation = forward_state(t[i])
        return np.linspace(mean - width * deviation, mean + width * deviation, n)

    last = len(t) - 1
    states, values = grid(last), np.full(n, flows[-1])
    for i in range(last - 1, -1, -1):
        d = t[i + 1] - t[i]
        b = b_factor(a, d)
        mean0, deviation0 = forward_state(t[i])
        scale = p[i + 1] / p[i] * math.exp(b * mean0 - 0.5 * b * b * deviation0 * deviation0)
        here = np.array([0.0]) if i == 0 else grid(i)
        means = here * math.exp(-a * d) - 0.5 * sigma * sigma * b * b
        e = np.concatenate([expectation(states, values, means[j:j + chunk], math.sqrt(variance(a, sigma, d)))
                            for j in range(0, len(here), chunk)])
        now = scale * np.exp(-b * here) * e
        if i > 0:
            if calls[i - 1] is not None:
                now = np.minimum(now, calls[i - 1])
            now = now + flows[i - 1]
        states, values = here, now
    return values[0]


def callable_bond(curve, years, coupon, call_from, call_to, call_price, a, sigma, n=1601):
    times, flows, calls = [], [], []
    previous = VALUATION
    for y in range(1, years + 1):
        d = anniversary(y)
        times.append(year_fraction(d))
        flows.append(coupon * (d - previous).days / 365.0 + (1.0 if y == years else 0.0))
        calls.append(call_price if call_from <= y <= call_to and y < years else None)
        previous = d
    factors = [discount(curve, s) for s in times]
    coarse = price(times, factors, flows, calls, a, sigma, n)
    fine = price(times, factors, flows, calls, a, sigma, 2 * n - 1)
    return 100.0 * coarse, 100.0 * fine, 100.0 * (fine + (fine - coarse) / 3.0)


if __name__ == "__main__":
    for case in CASES:
        print(case, "%.6f %.6f -> %.6f" % callable_bond(*case))
