// Heston prices against Black's formula in the vanishing vol-of-vol limit and
// against Lewis' single-integral formula evaluated independently; put-call parity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <string>

#include "Finance/Utils/HestonZureduzad.h"
#include "Finance/Utils/OptionZureduzad.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace HestonTestUnit {

namespace H = Zureduzad::Finance::Heston;
namespace P = Zureduzad::Finance::PutCallParity;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
typedef std::complex<double> Cx;

double N(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
double blackCall(double k, double t, double df, double f, double v) {
    const double s = v * std::sqrt(t), d1 = std::log(f / k) / s + 0.5 * s;
    return df * (f * N(d1) - k * N(d1 - s));
}

struct Market {
    double T, DF, Q, S, v0, kappa, theta, sigma, rho;
    double forward() const { return S * Q / DF; }
    double call(double k) const { return H::calcEuropeanCall(k, T, DF, Q, S, v0, kappa, theta, sigma, rho); }
    double put(double k) const { return H::calcEuropeanPut(k, T, DF, Q, S, v0, kappa, theta, sigma, rho); }
};

// Lewis' formula C = DF (F - sqrt(F K)/pi int_0^inf Re[e^{iuk} psi(u - i/2)]/(u^2 + 1/4) du),
// k = ln(F/K), psi the characteristic function of ln(S_T/F), integrated by
// composite Simpson on [0, 200].
double lewisCall(const Market& m, double k) {
    const Cx i(0.0, 1.0);
    const auto psi = [&](Cx u) {
        const Cx beta = m.kappa - m.rho * m.sigma * i * u;
        const Cx d = std::sqrt(beta * beta + m.sigma * m.sigma * (i * u + u * u));
        const Cx g = (beta - d) / (beta + d), e = std::exp(-d * m.T);
        const Cx C = m.kappa * m.theta / (m.sigma * m.sigma) * ((beta - d) * m.T - 2.0 * std::log((1.0 - g * e) / (1.0 - g)));
        const Cx D = (beta - d) / (m.sigma * m.sigma) * (1.0 - e) / (1.0 - g * e);
        return std::exp(C + D * m.v0);
    };
    const double F = m.forward(), x = std::log(F / k);
    const auto f = [&](double u) { return std::real(std::exp(i * u * x) * psi(Cx(u, -0.5))) / (u * u + 0.25); };
    const int n = 40000;
    const double h = 200.0 / n;
    double sum = f(0.0) + f(200.0);
    for (int j = 1; j < n; ++j) sum += (j % 2 ? 4.0 : 2.0) * f(j * h);
    return m.DF * (F - std::sqrt(F * k) / M_PI * sum * h / 3.0);
}

}  // namespace

TEST(PutCallParity, Examples) {
    EXPECT_NEAR(P::putCallParity(10.0, true, 105.0, 100.0, 0.9), 5.5, 1e-13);
    EXPECT_NEAR(P::putCallParity(5.5, false, 105.0, 100.0, 0.9), 10.0, 1e-13);
    EXPECT_NEAR(P::putCallParity(20.0, true, 100.0, 90.0, 0.9, 0.98), 3.0, 1e-13);
    EXPECT_NEAR(P::putCallParity(3.0, false, 100.0, 90.0, 0.9, 0.98), 20.0, 1e-13);
    EXPECT_RAISES_STARTING(P::putCallParity(kNaN, true, 105.0, 100.0, 0.9), "Exception putCallParity(): price");
    EXPECT_RAISES_STARTING(P::putCallParity(1.0, true, 100.0, 90.0, 0.9, kNaN), "Exception putCallParity(): price");
}

// With a vanishing volatility of variance and theta = v0 the variance stays at
// v0, and the Heston price tends to Black's with volatility sqrt(v0). Without
// correlation the gap is of second order in sigma; with it, of first order.
TEST(Heston, BlackLimit) {
    for (double T : {0.25, 1.0, 3.0})
        for (double rho : {-0.7, 0.0, 0.5})
            for (double k : {70.0, 90.0, 100.0, 110.0, 140.0}) {
                const auto gap = [&](double sigma) {
                    const Market m{T, std::exp(-0.03 * T), std::exp(-0.01 * T), 100.0, 0.04, 1.5, 0.04, sigma, rho};
                    return m.call(k) - blackCall(k, T, m.DF, m.forward(), 0.2);
                };
                if (rho == 0.0) {
                    EXPECT_NEAR(gap(1e-4), 0.0, 1e-6) << T << " " << k;
                } else {
                    EXPECT_NEAR(gap(1e-5), 0.1 * gap(1e-4), 2e-5) << T << " " << rho << " " << k;
                    EXPECT_LT(std::fabs(gap(1e-5)), 1e-4) << T << " " << rho << " " << k;
                }
            }
}

TEST(Heston, AgreesWithLewisFormula) {
    const Market markets[] = {
        {1.0, std::exp(-0.03), std::exp(-0.01), 100.0, 0.04, 1.5, 0.06, 0.5, -0.7},
        {0.5, 0.99, 1.0, 50.0, 0.09, 3.0, 0.05, 0.8, -0.3},
        {5.0, 0.85, 0.95, 100.0, 0.02, 0.5, 0.04, 0.3, 0.2},
    };
    for (const Market& m : markets)
        for (double moneyness : {0.7, 0.9, 1.0, 1.1, 1.4}) {
            const double k = moneyness * m.forward();
            EXPECT_NEAR(m.call(k), lewisCall(m, k), 1e-6 * m.S) << m.T << " " << moneyness;
        }
}

TEST(Heston, PutsByParityAndOptionSwitch) {
    const Market m{1.0, 0.97, 0.99, 100.0, 0.04, 1.5, 0.06, 0.5, -0.7};
    for (double k : {60.0, 100.0, 150.0}) {
        const double call = m.call(k), put = m.put(k);
        EXPECT_DOUBLE_EQ(put, call - (m.Q * m.S / m.DF - k) * m.DF);
        EXPECT_EQ(H::calcEuropeanOption(true, k, m.T, m.DF, m.Q, m.S, m.v0, m.kappa, m.theta, m.sigma, m.rho), call);
        EXPECT_EQ(H::calcEuropeanOption(false, k, m.T, m.DF, m.Q, m.S, m.v0, m.kappa, m.theta, m.sigma, m.rho), put);
        // Prices lie inside the no-arbitrage bounds.
        EXPECT_GT(call, m.DF * std::max(m.forward() - k, 0.0));
        EXPECT_GT(put, m.DF * std::max(k - m.forward(), 0.0));
    }
}

TEST(Heston, CharacteristicFunction) {
    const double T = 1.0, DF = 0.97, Q = 0.99, S = 100.0, v0 = 0.04, kappa = 1.5, theta = 0.06, sigma = 0.5, rho = -0.7;
    // phi(0) = 1 and phi(-i) = E[S_T] = F: the martingale condition.
    const Cx at0 = H::characteristicFunction(Cx(0, 0), std::log(S), T, DF, Q, v0, kappa, theta, sigma, rho);
    EXPECT_NEAR(std::abs(at0 - Cx(1, 0)), 0.0, 1e-14);
    const Cx atMinusI = H::characteristicFunction(Cx(0, -1), std::log(S), T, DF, Q, v0, kappa, theta, sigma, rho);
    EXPECT_NEAR(std::abs(atMinusI - Cx(S * Q / DF, 0)), 0.0, 1e-11);
    // phi = exp(i z ln S + A + v0 L).
    const Cx z(1.3, -0.4);
    const Cx parts = std::exp(Cx(0, 1) * z * std::log(S) +
                              H::characteristicFunctionAffine(z, T, DF, Q, kappa, theta, sigma, rho) +
                              v0 * H::characteristicFunctionLinear(z, T, kappa, sigma, rho));
    EXPECT_NEAR(std::abs(H::characteristicFunction(z, std::log(S), T, DF, Q, v0, kappa, theta, sigma, rho) - parts),
                0.0, 1e-14);
}

TEST(Heston, ZeroMaturityIsIntrinsic) {
    EXPECT_DOUBLE_EQ(H::calcEuropeanCall(90.0, 0.0, 1.0, 1.0, 100.0, 0.04, 1.5, 0.04, 0.5, -0.7), 10.0);
    EXPECT_DOUBLE_EQ(H::calcEuropeanPut(90.0, 0.0, 1.0, 1.0, 100.0, 0.04, 1.5, 0.04, 0.5, -0.7), 0.0);
}

// Inputs the formula cannot price raise instead of returning a price that is not a number.
TEST(Heston, InputsItCannotPriceRaise) {
    const double ok[10] = {100.0, 1.0, 0.97, 0.99, 100.0, 0.04, 1.5, 0.06, 0.5, -0.7};
    const struct {
        int position;
        double value;
        const char* message;
    } cases[] = {
        {0, 0.0, "strike must be > 0"},          {0, kNaN, "strike must be > 0"},
        {1, -1.0, "maturity must be >= 0"},      {1, kNaN, "maturity must be >= 0"},
        {2, 0.0, "discount factor must be > 0"}, {3, -0.5, "dividend discount factor must be > 0"},
        {4, kInf, "spot must be > 0"},           {5, -0.01, "short variance must be >= 0"},
        {6, kNaN, "speed of mean reversion must be finite"},
        {7, kNaN, "long variance must be >= 0"}, {8, 0.0, "volatility of variance must be > 0"},
        {9, 1.5, "correlation must lie in [-1, 1]"}, {9, kNaN, "correlation must lie in [-1, 1]"},
    };
    for (const auto& c : cases) {
        double a[10];
        std::copy(ok, ok + 10, a);
        a[c.position] = c.value;
        for (bool isCall : {true, false})
            EXPECT_RAISES_STARTING(H::calcEuropeanOption(isCall, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]),
                                   std::string("Assertion failed Heston price: ") + c.message)
                << c.position;
    }
}

}  // namespace HestonTestUnit
}  // namespace
