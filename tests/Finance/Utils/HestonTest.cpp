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

// psi(u) = E[exp(i u ln(S_T / F))] in the form that stays on the principal
// branch of the logarithm: e^{-dT} with g = (beta - d) / (beta + d).
Cx psi(const Market& m, Cx u) {
    const Cx i(0.0, 1.0);
    const Cx beta = m.kappa - m.rho * m.sigma * i * u;
    const Cx d = std::sqrt(beta * beta + m.sigma * m.sigma * (i * u + u * u));
    const Cx g = (beta - d) / (beta + d), e = std::exp(-d * m.T);
    const Cx C = m.kappa * m.theta / (m.sigma * m.sigma) * ((beta - d) * m.T - 2.0 * std::log((1.0 - g * e) / (1.0 - g)));
    const Cx D = (beta - d) / (m.sigma * m.sigma) * (1.0 - e) / (1.0 - g * e);
    return std::exp(C + D * m.v0);
}

// Tanh-sinh integration of f over [a, b], halving the step until two levels agree.
template <class F>
double tanhSinh(const F& f, double a, double b) {
    const double centre = 0.5 * (a + b), half = 0.5 * (b - a);
    const auto node = [](double t, double& weight) {
        const double s = 0.5 * M_PI * std::sinh(t), c = std::cosh(s);
        weight = 0.5 * M_PI * std::cosh(t) / (c * c);
        return std::tanh(s);
    };
    double weight, h = 1.0;
    node(0.0, weight);
    double sum = weight * f(centre);
    const auto addNodes = [&](int first, int step) {
        for (int j = first; j * h <= 4.0; j += step) {
            const double x = node(j * h, weight);
            if (x == 1.0) break;
            sum += weight * (f(centre + half * x) + f(centre - half * x));
        }
    };
    addNodes(1, 1);
    double previous = sum * h * half;
    for (int level = 1; level < 10; ++level) {
        h *= 0.5;
        addNodes(1, 2);
        const double current = sum * h * half;
        if (level > 3 && std::fabs(current - previous) < 1e-16 + 1e-14 * std::fabs(current)) return current;
        previous = current;
    }
    return previous;
}

// Lewis' formula C = DF (F - sqrt(F K)/pi int_0^inf Re[e^{iuk} psi(u - i/2)]/(u^2 + 1/4) du),
// k = ln(F/K), integrated by tanh-sinh over short consecutive panels (shorter
// than half a period of e^{iuk}) up to where |psi| / u, a bound on what
// remains, is below 1e-15.
double lewisCall(const Market& m, double k) {
    const double F = m.forward(), x = std::log(F / k);
    const auto f = [&](double u) { return std::real(std::exp(Cx(0.0, u * x)) * psi(m, Cx(u, -0.5))) / (u * u + 0.25); };
    double a = 0.0, integral = 0.0;
    while (a < 1e6) {
        const double h = std::min(std::max(0.5, 0.05 * a), M_PI / (std::fabs(x) + 1.0));
        integral += tanhSinh(f, a, a + h);
        a += h;
        if (std::abs(psi(m, Cx(a, -0.5))) / a < 1e-15) break;
    }
    EXPECT_LT(a, 1e6) << "the reference did not reach its cut";
    return m.DF * (F - std::sqrt(F * k) / M_PI * integral);
}

// Prices within 1e-8 of spot of the reference, inside the no-arbitrage bounds
// (so never negative), the put by parity.
void expectAccurate(const Market& m, double k) {
    const double call = m.call(k), reference = lewisCall(m, k);
    EXPECT_NEAR(call, reference, 1e-8 * m.S) << "reference " << reference;
    EXPECT_GE(call, m.DF * std::max(m.forward() - k, 0.0));
    EXPECT_LE(call, m.S * m.Q);
    EXPECT_GE(m.put(k), 0.0);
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
            SCOPED_TRACE(testing::Message() << m.T << " " << moneyness);
            expectAccurate(m, moneyness * m.forward());
        }
}

// Where 2 kappa theta < sigma^2 the variance touches zero and the integrand
// of the exercise probabilities decays slowly; the fixed 120-node
// Gauss-Laguerre rule then erred by up to 4e-2 of spot. Each case with what
// the rule gave.
TEST(Heston, WhereTheFellerConditionFails) {
    const struct {
        Market m;
        double moneyness;  // strike / forward
    } cases[] = {
        // A negative price, -5.2e-5 against 8.1e-6.
        {{0.02, std::exp(-0.02 * 0.02), 1.0, 1.0, 0.0149, 1.32, 0.0523, 1.9422, -0.8332}, 1.0333},
        // 1.0e-4 against 2.7e-10: 370000 times too high.
        {{0.02, std::exp(-0.02 * 0.02), 1.0, 1.0, 0.0149, 1.32, 0.0523, 1.9422, -0.8332}, 1.0847},
        // -1.4e-5 against 8.7e-8.
        {{0.1, std::exp(-0.02 * 0.1), 1.0, 1.0, 0.0479, 0.4973, 0.0298, 1.8907, -0.919}, 1.1912},
        // At the money over ten years: 0.163 against 0.202.
        {{10.0, std::exp(-0.2), 1.0, 1.0, 0.0384, 0.6227, 0.0534, 1.8549, 0.8209}, 1.2214},
        // 0.1936 against 0.2239 with a spot of 100.
        {{1.601, 0.95, 0.985, 100.0, 0.004151, 0.235, 0.00366, 1.68, 0.172}, 1.211},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "T " << c.m.T << " sigma " << c.m.sigma << " K/F " << c.moneyness);
        expectAccurate(c.m, c.moneyness * c.m.forward());
    }
}

// Maturities from a week to ten years, volatility of variance up to 2 and
// correlation up to 0.95 in size, strikes from two standard deviations in the
// money to three out of it.
TEST(Heston, AcrossMaturitiesVolOfVarAndCorrelation) {
    for (double T : {0.02, 0.5, 10.0})
        for (double sigma : {0.3, 1.35, 2.0})
            for (double rho : {-0.95, 0.0, 0.95}) {
                const Market m{T, std::exp(-0.03 * T), std::exp(-0.01 * T), 100.0, 0.03, 1.2, 0.05, sigma, rho};
                const double sd = std::sqrt(0.05 * T);
                for (double z : {-2.0, 0.0, 1.0, 3.0}) {
                    SCOPED_TRACE(testing::Message() << "T " << T << " sigma " << sigma << " rho " << rho << " z " << z);
                    expectAccurate(m, m.forward() * std::exp(z * sd));
                }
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
    // Also where kappa < rho sigma, at which b + d vanishes at z = -i.
    const Cx atMinusIStrongRho =
        H::characteristicFunction(Cx(0, -1), std::log(S), T, DF, Q, v0, 0.2, theta, 1.5, 0.6);
    EXPECT_NEAR(std::abs(atMinusIStrongRho - Cx(S * Q / DF, 0)), 0.0, 1e-11);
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
