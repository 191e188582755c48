#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/Model/HullWhiteParametersConstCoeff.h"
#include "Finance/Model/HullWhiteParametersPwConstCoeff.h"
#include "Utilities/DataTable.h"
#include "support/ArchiveRoundTrip.h"
#include "support/EditedJson.h"
#include "support/ErrorText.h"

namespace {
namespace HullWhiteParametersTestUnit {

using namespace Zureduzad::Finance;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::Matrix;
using Zureduzad::Numerics::FiniteDifference::BoundaryConditionType;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;
using PW = HullWhiteParametersPwConstCoeff;

ptime at(const std::string& d) { return time_from_string(d + " 00:00:00"); }
const ptime kRef = at("2024-01-15");

// A curve with rising forward rates: zero rates 1 % to 4 %.
std::shared_ptr<const DiscountCurve> slopedCurve() {
    const std::vector<ptime> dates = {kRef,          at("2025-01-15"), at("2027-01-15"),
                                      at("2034-01-15"), at("2054-01-15"), at("2084-01-15")};
    const std::vector<double> zeros = {0.01, 0.01, 0.02, 0.03, 0.04, 0.04};
    std::vector<double> dfs;
    for (std::size_t i = 0; i < dates.size(); ++i)
        dfs.push_back(std::exp(-zeros[i] * DayCounter::yf_Act365Fixed(kRef, dates[i])));
    return std::make_shared<DiscountCurve>("SLOPED", kRef, dates, dfs, DayCounter::Act365Fixed);
}
std::shared_ptr<const DiscountCurve> flatCurve(double r) {
    const std::vector<ptime> dates = {kRef, at("2084-01-15")};
    return std::make_shared<DiscountCurve>(
        "FLAT", kRef, dates, std::vector<double>{1.0, std::exp(-r * DayCounter::yf_Act365Fixed(kRef, dates[1]))},
        DayCounter::Act365Fixed);
}

// Composite Simpson rule with 2n intervals.
double simpson(const std::function<double(double)>& f, double a, double b, int n = 400) {
    const double h = (b - a) / (2 * n);
    double sum = f(a) + f(b);
    for (int i = 1; i < 2 * n; ++i) sum += f(a + i * h) * (i % 2 ? 4.0 : 2.0);
    return sum * h / 3.0;
}

// The defining integrals of the functions, for any kappa and sigma given as
// functions of time with K their integral; checked against the classes.
struct Definitions {
    std::function<double(double, double)> K;
    std::function<double(double)> sigma;
    double B(double t, double T) const {
        return simpson([&](double u) { return std::exp(-K(t, u)); }, t, T);
    }
    double v(double t, double T) const {
        return simpson([&](double u) { return sigma(u) * sigma(u) * std::exp(-2.0 * K(u, T)); }, t, T);
    }
    double C(double t, double T) const {
        return simpson([&](double u) { return sigma(u) * sigma(u) * std::exp(-K(u, T)) * B(u, T); }, t, T, 100);
    }
    double V(double t, double T) const {
        return simpson([&](double u) { return sigma(u) * sigma(u) * B(u, T) * B(u, T); }, t, T, 100);
    }
};

void expectAgreesWithDefinitions(const HullWhiteParameters& p, const Definitions& d, double t, double T) {
    SCOPED_TRACE(std::to_string(t) + " " + std::to_string(T));
    EXPECT_NEAR(p.B(t, T), d.B(t, T), 1e-10);
    EXPECT_NEAR(p.v(t, T), d.v(t, T), 1e-12);
    EXPECT_NEAR(p.C(t, T), d.C(t, T), 1e-11);
    EXPECT_NEAR(p.V(t, T), d.V(t, T), 1e-11);
    // m and mu from their definitions, on the set's own v and m from time 0.
    EXPECT_NEAR(p.m(t, T), simpson([&](double u) { return p.v(0.0, u) * std::exp(-p.K(u, T)); }, t, T), 1e-12);
    EXPECT_NEAR(p.mu(t, T),
                simpson([&](double u) { return p.m(0.0, u); }, t, T) - p.B(t, T) * p.m(0.0, t), 1e-12);
}

TEST(HullWhiteParametersConstCoeff, ClosedFormsAgreeWithTheirDefinitions) {
    const double a = 0.08, s = 0.012;
    auto p = HullWhiteParametersConstCoeff::createFromMarketData(a, s, slopedCurve(),
                                                                 Zureduzad::Numerics::Interpolation::LINEAR, 0.0);
    Definitions d{[=](double t, double T) { return a * (T - t); }, [=](double) { return s; }};
    for (const auto& tT : std::vector<std::pair<double, double>>{{0.0, 1.0}, {0.5, 3.0}, {2.0, 10.0}})
        expectAgreesWithDefinitions(*p, d, tT.first, tT.second);
    EXPECT_NEAR(p->var(0.5, 3.0), p->v(0.5, 3.0), 1e-17);
    for (double x : {0.0, 0.5}) {
        EXPECT_EQ(p->K(x, x), 0.0);
        EXPECT_EQ(p->B(x, x), 0.0);
        EXPECT_EQ(p->v(x, x), 0.0);
        EXPECT_EQ(p->C(x, x), 0.0);
        EXPECT_EQ(p->V(x, x), 0.0);
        EXPECT_EQ(p->var(x, x), 0.0);
    }
    EXPECT_EQ(p->meanRev(7.0), a);
    EXPECT_EQ(p->sigma(7.0), s);
    EXPECT_EQ(p->getKappa(), a);
    EXPECT_EQ(p->getSigma(), s);
    // A(t, t) = 1; mean and range
    EXPECT_NEAR(p->A(1.0, 1.0), 1.0, 1e-15);
    const double M = p->mean(0.02, 1.0, 2.0);
    EXPECT_NEAR(M, 0.02 * std::exp(-a) + p->alpha(2.0) - std::exp(-a) * p->alpha(1.0), 1e-15);
    const auto range = p->boundaryRangeRecom(0.02, 1.0, 2.0, 3.0);
    EXPECT_NEAR(range.first, M - 3.0 * std::sqrt(p->var(1.0, 2.0)), 1e-15);
    EXPECT_NEAR(range.second, M + 3.0 * std::sqrt(p->var(1.0, 2.0)), 1e-15);
    EXPECT_EQ(p->boundaryRangeRecom(0.02, 1.0, 2.0, 0.0), std::make_pair(M, M));
}

// The defining integrals for constant a and s in long double by composite
// Gauss-Legendre quadrature (analytic integrands: exact to far below double
// rounding), a reference for any a >= 0 that shares no formula with the class.
struct QuadratureReference {
    typedef long double Real;
    Real a, s;
    std::vector<Real> nodes, weights;  // on [-1, 1]
    QuadratureReference(Real a_, Real s_) : a(a_), s(s_) {
        const int n = 12;
        const Real pi = 3.141592653589793238462643383279502884L;
        for (int i = 1; i <= n; ++i) {
            Real z = std::cos(pi * (i - 0.25L) / (n + 0.5L)), dp = 0;
            for (int it = 0; it < 100; ++it) {
                Real p0 = 1, p1 = z;
                for (int j = 2; j <= n; ++j) {
                    const Real p2 = ((2 * j - 1) * z * p1 - (j - 1) * p0) / j;
                    p0 = p1;
                    p1 = p2;
                }
                dp = n * (z * p1 - p0) / (z * z - 1);
                const Real step = p1 / dp;
                z -= step;
                if (std::fabs(step) < 1e-21L) break;
            }
            nodes.push_back(z);
            weights.push_back(2 / ((1 - z * z) * dp * dp));
        }
    }
    // over [lo, hi] in four pieces
    Real integral(const std::function<Real(Real)>& f, Real lo, Real hi) const {
        Real sum = 0;
        const Real piece = (hi - lo) / 4;
        for (int k = 0; k < 4; ++k) {
            const Real mid = lo + (k + 0.5L) * piece;
            for (std::size_t i = 0; i < nodes.size(); ++i) sum += weights[i] * f(mid + nodes[i] * piece / 2);
        }
        return sum * piece / 2;
    }
    Real B(Real t, Real T) const { return integral([&](Real u) { return std::exp(-a * (u - t)); }, t, T); }
    Real v(Real t, Real T) const { return integral([&](Real u) { return s * s * std::exp(-2 * a * (T - u)); }, t, T); }
    Real C(Real t, Real T) const {
        return integral([&](Real u) { return s * s * std::exp(-a * (T - u)) * B(u, T); }, t, T);
    }
    Real V(Real t, Real T) const {
        return integral([&](Real u) { return s * s * B(u, T) * B(u, T); }, t, T);
    }
    Real m(Real t, Real T) const {
        return integral([&](Real u) { return v(0, u) * std::exp(-a * (T - u)); }, t, T);
    }
    Real mu(Real t, Real T) const { return integral([&](Real u) { return m(0, u); }, t, T) - B(t, T) * m(0, t); }
};

// Every a >= 0 to rounding, Ho-Lee's a = 0 included, where the textbook
// forms divide by a, a^2 or a^3 and cancel (before, a = 0 did not build).
TEST(HullWhiteParametersConstCoeff, ClosedFormsAreExactForEveryMeanReversion) {
    const double s = 0.012;
    for (double a : {0.0, 1e-9, 1e-6, 1e-4, 0.02, 0.3}) {
        const auto p = HullWhiteParametersConstCoeff::createFromMarketData(
            a, s, slopedCurve(), Zureduzad::Numerics::Interpolation::LINEAR, 0.0);
        const QuadratureReference ref(a, s);
        for (const auto& tT : std::vector<std::pair<double, double>>{{0.0, 0.01}, {0.0, 1.0}, {0.5, 3.0}, {2.0, 30.0}}) {
            const double t = tT.first, T = tT.second;
            SCOPED_TRACE(std::to_string(a) + " " + std::to_string(t) + " " + std::to_string(T));
            const auto close = [](double value, long double exact) {
                return std::fabs(value - static_cast<double>(exact)) <= 1e-13 * std::fabs(static_cast<double>(exact));
            };
            EXPECT_TRUE(close(p->B(t, T), ref.B(t, T))) << p->B(t, T);
            EXPECT_TRUE(close(p->v(t, T), ref.v(t, T))) << p->v(t, T);
            EXPECT_TRUE(close(p->var(t, T), ref.v(t, T))) << p->var(t, T);
            EXPECT_TRUE(close(p->C(t, T), ref.C(t, T))) << p->C(t, T);
            EXPECT_TRUE(close(p->V(t, T), ref.V(t, T))) << p->V(t, T);
            EXPECT_TRUE(close(p->m(t, T), ref.m(t, T))) << p->m(t, T);
            EXPECT_TRUE(close(p->mu(t, T), ref.mu(t, T))) << p->mu(t, T);
            EXPECT_TRUE(close(HullWhiteParametersConstCoeff::thetaLeft(a, s, T), ref.v(0, T)));
        }
        EXPECT_TRUE(std::isfinite(p->alpha(10.0)));
    }
    // Ho-Lee in closed form
    const auto hoLee = HullWhiteParametersConstCoeff::createFromMarketData(
        0.0, s, slopedCurve(), Zureduzad::Numerics::Interpolation::LINEAR, 0.0);
    EXPECT_DOUBLE_EQ(hoLee->B(1.0, 4.0), 3.0);
    EXPECT_DOUBLE_EQ(hoLee->V(1.0, 4.0), s * s * 27.0 / 3.0);
    EXPECT_DOUBLE_EQ(hoLee->mu(1.0, 4.0), s * s * 9.0 * (0.5 + 0.5));
    EXPECT_DOUBLE_EQ(hoLee->m(1.0, 4.0), s * s * (16.0 - 1.0) / 2.0);
}

TEST(HullWhiteParametersConstCoeff, AlphaIsTheFittedForwardPlusConvexity) {
    const auto curve = slopedCurve();
    const double a = 0.05, s = 0.01;
    auto p = HullWhiteParametersConstCoeff::createFromMarketData(a, s, curve, Zureduzad::Numerics::Interpolation::LINEAR,
                                                                 0.25);
    auto zeroVol = HullWhiteParametersConstCoeff::createFromMarketData(a, 0.0, curve,
                                                                       Zureduzad::Numerics::Interpolation::LINEAR, 0.0);
    const auto& grid = zeroVol->df()->getGrid();
    EXPECT_EQ(grid[0], 0.0);
    // up to the later of 50 years and the last node, which the fit reaches
    // although the curve does not extrapolate
    EXPECT_NEAR(grid[grid.size() - 1], DayCounter::yf_Act365Fixed(kRef, curve->getNodeDates().back()), 1e-12);
    for (std::size_t i = 0; i < grid.size(); i += 97) {
        // s = 0: the six-hour forward rates of the curve
        EXPECT_NEAR(zeroVol->alpha(grid[i]), HullWhiteParameters::sixHourForward(*curve, grid[i]), 1e-12);
        const double e = 1.0 - std::exp(-a * grid[i]);
        EXPECT_NEAR(p->alpha(grid[i]) - zeroVol->alpha(grid[i]), e * e * s * s / (2.0 * a * a), 1e-12);
        EXPECT_NEAR(p->df()->compute(grid[i]), curve->value(kRef, curve->getDayCounter(), grid[i]), 1e-14);
    }
    EXPECT_NEAR(p->r0_, curve->forwardShortRate(kRef, kRef), 1e-15);
    EXPECT_RAISES_STARTING(p->alpha(61.0), "Exception Error: Extrapolation::NONE");  // no extrapolation of alpha

    Zureduzad::Utilities::DataTable table("T");
    table.addColumn("Old", Zureduzad::Utilities::DataTable::DOUBLE);
    p->getParameters(table);
    ASSERT_EQ(table.nColumns(), 2u);
    ASSERT_EQ(table.nRows(), 3u);
    EXPECT_EQ(table.getCellInformation(0, 0), "r0");
    EXPECT_EQ(table.getCellInformation(1, 0), "Volatility");
    EXPECT_EQ(table.getCellInformation(2, 0), "Mean Reversion Speed");
    EXPECT_EQ(table["Value"].dV.at(0), p->alpha(0.0));
}

TEST(HullWhiteParametersConstCoeff, PdeCoefficientsAndBoundaries) {
    const auto curve = flatCurve(0.03);
    const double a = 0.1, s = 0.02;
    auto p = HullWhiteParametersConstCoeff::createFromMarketData(a, s, curve, Zureduzad::Numerics::Interpolation::LINEAR,
                                                                 0.0);
    std::vector<double> fine;
    for (int i = 0; i <= 200; ++i) fine.push_back(0.01 * i);
    const Grid1D times(fine);
    const Grid1D rates(std::vector<double>{-0.05, 0.0, 0.03, 0.06, 0.1});
    Matrix reaction, convection, diffusion;
    p->getPdeCoefficients(curve, reaction, convection, diffusion, kRef, rates, times);
    ASSERT_EQ(reaction.size1(), 201u);
    ASSERT_EQ(reaction.size2(), 5u);
    for (std::size_t i = 2; i < 199; i += 49)
        for (std::size_t j = 0; j < 5; ++j) {
            EXPECT_EQ(reaction(i, j), -rates[j]);
            EXPECT_EQ(diffusion(i, j), s * s / 2.0);
            // flat forward f: theta = a f + s^2 (1 - exp(-2 a t)) / (2 a)
            EXPECT_NEAR(convection(i, j),
                        a * 0.03 + s * s * (1.0 - std::exp(-2.0 * a * times[i])) / (2.0 * a) - a * rates[j], 1e-7);
        }
    BoundaryConditionType::Type lo = BoundaryConditionType::None, up = BoundaryConditionType::None;
    std::vector<double> lv = {7.0}, uv;
    p->getPdeBoundaryConditions(curve, lo, lv, up, uv, kRef, rates, times);
    EXPECT_EQ(lo, BoundaryConditionType::SecondDerivative);
    EXPECT_EQ(up, BoundaryConditionType::SecondDerivative);
    EXPECT_EQ(lv, std::vector<double>(201, 0.0));
    EXPECT_EQ(uv, std::vector<double>(201, 0.0));
}

TEST(HullWhiteParametersPwConstCoeff, PdeCoefficientsMatchTheConstantSet) {
    const auto curve = flatCurve(0.03);
    const double a = 0.1, s = 0.02;
    auto c = HullWhiteParametersConstCoeff::createFromMarketData(a, s, curve, Zureduzad::Numerics::Interpolation::LINEAR,
                                                                 0.0);
    PW p(curve, Grid1D(std::vector<double>{0.0, 0.4, 1.1}), {a, a, a}, {s, s, s});
    std::vector<double> fine;
    for (int i = 0; i <= 200; ++i) fine.push_back(0.01 * i);
    const Grid1D times(fine);
    const Grid1D rates(std::vector<double>{-0.05, 0.03, 0.1});
    Matrix r1, c1, d1, r2, c2, d2;
    c->getPdeCoefficients(curve, r1, c1, d1, kRef, rates, times);
    p.getPdeCoefficients(curve, r2, c2, d2, kRef, rates, times);
    ASSERT_EQ(c2.size1(), 201u);
    ASSERT_EQ(c2.size2(), 3u);
    // (the constant set's second difference quotient is one-sided next to the ends)
    for (std::size_t i = 2; i < 199; i += 14)
        for (std::size_t j = 0; j < 3; ++j) {
            EXPECT_EQ(r2(i, j), r1(i, j));
            EXPECT_NEAR(d2(i, j), d1(i, j), 1e-18);
            EXPECT_NEAR(c2(i, j), c1(i, j), 1e-7) << i << " " << j;
        }
    BoundaryConditionType::Type lo = BoundaryConditionType::None, up = BoundaryConditionType::None;
    std::vector<double> lv, uv;
    p.getPdeBoundaryConditions(curve, lo, lv, up, uv, kRef, rates, times);
    EXPECT_EQ(lo, BoundaryConditionType::SecondDerivative);
    EXPECT_EQ(up, BoundaryConditionType::SecondDerivative);
    EXPECT_EQ(uv, std::vector<double>(201, 0.0));
}

TEST(HullWhiteParametersConstCoeff, FittedSetSavesAndLoads) {
    auto p = HullWhiteParametersConstCoeff::createFromMarketData(0.05, 0.01, slopedCurve(),
                                                                 Zureduzad::Numerics::Interpolation::LINEAR, 0.0);
    const std::shared_ptr<HullWhiteParameters> base = p;
    const std::string text = TessrinTest::jsonText(base);
    EXPECT_NE(text.find("Finance::HullWhiteParametersConstCoeff"), std::string::npos);
    EXPECT_NE(text.find("Interpolation::InterpolationLinearLog1D"), std::string::npos);
    for (const auto& back : {TessrinTest::fromJsonText<std::shared_ptr<HullWhiteParameters>>(text),
                             TessrinTest::binaryRoundTrip(base)}) {
        for (double t : {0.0, 0.3, 4.0, 25.0}) {
            EXPECT_DOUBLE_EQ(back->alpha(t), p->alpha(t));
            EXPECT_DOUBLE_EQ(back->A(t, t + 2.0), p->A(t, t + 2.0));
        }
        auto c = std::dynamic_pointer_cast<HullWhiteParametersConstCoeff>(back);
        ASSERT_TRUE(c);
        EXPECT_NEAR(c->df()->compute(12.5), p->df()->compute(12.5), 1e-15);
    }
    EXPECT_EQ(TessrinTest::jsonText(TessrinTest::fromJsonText<std::shared_ptr<HullWhiteParameters>>(text)), text);
}

TEST(HullWhiteParametersPwConstCoeff, ElementaryIntegralsAndTheirSeries) {
    const double x = 1.7;
    EXPECT_EQ(PW::expMKappa1(0.0, x), x);
    EXPECT_DOUBLE_EQ(PW::expMKappa2(0.0, x), x * x / 2.0);
    EXPECT_DOUBLE_EQ(PW::expMKappa3(0.0, x), x * x * x / 3.0);
    EXPECT_DOUBLE_EQ(PW::expMKappa4(0.0, x), 2.0 * x * x * x / 3.0);
    EXPECT_DOUBLE_EQ(PW::expMKappa5(0.0, x), -x * x / 2.0);
    // Just below each threshold the series must match the closed form.
    struct Case {
        double (*f)(double, double);
        double threshold;
        std::function<double(double, double)> closed;
    };
    const std::vector<Case> cases = {
        {PW::expMKappa1, 1e-4, [](double k, double y) { return (1.0 - std::exp(-k * y)) / k; }},
        {PW::expMKappa2, 1e-3,
         [](double k, double y) { return (0.5 * std::exp(-2 * k * y) + 0.5 - std::exp(-k * y)) / (k * k); }},
        {PW::expMKappa3, 5e-3,
         [](double k, double y) {
             return (2 * std::exp(-k * y) - 1.5 - 0.5 * std::exp(-2 * k * y) + k * y) / (k * k * k);
         }},
        {PW::expMKappa4, 5e-3,
         [](double k, double y) {
             return (std::exp(k * y) - 1.5 + std::exp(-k * y) - 0.5 * std::exp(-2 * k * y) - k * y) / (k * k * k);
         }},
        {PW::expMKappa5, 1e-3, [](double k, double y) { return (1.0 - std::cosh(k * y)) / (k * k); }},
    };
    for (const auto& c : cases)
        for (double sign : {1.0, -1.0}) {
            const double k = sign * c.threshold;
            const double series = c.f(k, x);
            EXPECT_NEAR(series, c.closed(k, x), 1e-7 * std::fabs(series));
            const double above = c.f(k * (1 + 1e-12), x);  // the closed form just above
            EXPECT_NEAR(above, c.closed(k * (1 + 1e-12), x), 1e-9 * std::fabs(above));
            // and the series agrees with the closed form at a moderate kappa too
            EXPECT_NEAR(c.f(0.5 * k, 30.0 * x), c.closed(0.5 * k, 30.0 * x), 1e-6 * std::fabs(c.f(0.5 * k, 30.0 * x)));
        }
}

TEST(HullWhiteParametersPwConstCoeff, EqualCoefficientsGiveTheConstantForms) {
    const auto curve = slopedCurve();
    const double a = 0.07, s = 0.011;
    auto c = HullWhiteParametersConstCoeff::createFromMarketData(a, s, curve, Zureduzad::Numerics::Interpolation::LINEAR,
                                                                 0.0);
    PW p(curve, Grid1D(std::vector<double>{0.0, 0.7, 1.5, 4.0}), {a, a, a, a}, {s, s, s, s});
    for (const auto& tT :
         std::vector<std::pair<double, double>>{{0.0, 0.3}, {0.2, 1.0}, {0.7, 0.7}, {0.5, 5.0}, {1.5, 4.0}, {5.0, 9.0}}) {
        const double t = tT.first, T = tT.second;
        SCOPED_TRACE(std::to_string(t) + " " + std::to_string(T));
        EXPECT_NEAR(p.K(t, T), c->K(t, T), 1e-15);
        EXPECT_NEAR(p.B(t, T), c->B(t, T), 1e-14);
        EXPECT_NEAR(p.v(t, T), c->v(t, T), 1e-16);
        EXPECT_NEAR(p.C(t, T), c->C(t, T), 1e-15);
        EXPECT_NEAR(p.V(t, T), c->V(t, T), 1e-15);
        EXPECT_NEAR(p.m(t, T), c->m(t, T), 1e-15);
        EXPECT_NEAR(p.mu(t, T), c->mu(t, T), 1e-15);
        EXPECT_NEAR(p.A(t, T), c->A(t, T), 1e-14);
        EXPECT_NEAR(p.K(T, t), -p.K(t, T), 1e-16);
    }
    EXPECT_NEAR(p.r0_, c->r0_, 0.0);
    // The fix: alpha follows the curve it is fitted to, as the constant set does.
    // (away from the node dates, where the forward rates jump)
    for (double t : {0.0, 0.5, 2.0, 5.5, 20.0, 45.0}) EXPECT_NEAR(p.alpha(t), c->alpha(t), 2e-5) << t;
    EXPECT_GT(std::fabs(p.alpha(12.0) - (p.r0_ + p.m(0.0, 12.0))), 0.02);
}

TEST(HullWhiteParametersPwConstCoeff, TimeDependentCoefficientsAgreeWithDefinitions) {
    const std::vector<double> g = {0.0, 0.5, 2.0, 3.0};
    const std::vector<double> kappa = {0.2, 0.0, -0.05, 0.1};
    const std::vector<double> sig = {0.01, 0.015, 0.02, 0.008};
    PW p(flatCurve(0.02), Grid1D(g), kappa, sig);
    auto interval = [&](double u) {
        std::size_t k = 0;
        while (k + 1 < g.size() && u >= g[k + 1]) ++k;
        return k;
    };
    auto kIntegral = [&](double t, double T) {  // integral of kappa over [t, T], t <= T
        double sum = 0.0;
        for (std::size_t k = 0; k < g.size(); ++k) {
            const double lo = std::max(t, g[k]), hi = std::min(T, k + 1 < g.size() ? g[k + 1] : 1e9);
            if (hi > lo) sum += (hi - lo) * kappa[k];
        }
        return sum;
    };
    Definitions d{kIntegral, [&](double u) { return sig[interval(u)]; }};
    for (const auto& tT : std::vector<std::pair<double, double>>{{0.0, 0.4}, {0.25, 2.5}, {0.5, 3.0}, {1.0, 6.0}}) {
        // The defining integrals have kinks at the grid times: split there.
        const double t = tT.first, T = tT.second;
        SCOPED_TRACE(std::to_string(t) + " " + std::to_string(T));
        EXPECT_NEAR(p.K(t, T), kIntegral(t, T), 1e-15);
        double B = 0.0, v = 0.0;
        double lo = t;
        for (std::size_t k = 0; k <= g.size(); ++k) {
            const double hi = k < g.size() ? std::min(std::max(g[k], t), T) : T;
            if (hi > lo) {
                B += simpson([&](double u) { return std::exp(-kIntegral(t, u)); }, lo, hi);
                const double s2 = std::pow(sig[interval(0.5 * (lo + hi))], 2);
                v += simpson([&](double u) { return s2 * std::exp(-2.0 * kIntegral(u, T)); }, lo, hi);
                lo = hi;
            }
        }
        EXPECT_NEAR(p.B(t, T), B, 1e-12);
        EXPECT_NEAR(p.v(t, T), v, 1e-13);
        EXPECT_EQ(p.meanRev(g[1]), kappa[1]);  // a grid time takes the interval starting there
        EXPECT_EQ(p.sigma(100.0), sig[3]);
    }
    // The zero bond reproduces the curve: A(0, T) exp(-B r0) = P(0, T), which
    // needs mu(0, T) = V(0, T) / 2 whatever the coefficients.
    for (double T : {0.3, 1.0, 2.7, 8.0}) EXPECT_NEAR(p.mu(0.0, T), 0.5 * p.V(0.0, T), 1e-15) << T;
}

TEST(HullWhiteParametersPwConstCoeff, ConstructionChecksAndPersistence) {
    const auto curve = flatCurve(0.02);
    EXPECT_RAISES(PW(curve, Grid1D(std::vector<double>{0.0, 1.0, 2.0}), {0.1, 0.1, 0.1}, {0.01, 0.01}),
                  "Exception sizes of grid, kappa, sigma do not match");
    EXPECT_RAISES(PW(curve, Grid1D(), {}, {}),
                  "Exception HullWhiteParametersPwConstCoeff: the grid must hold at least one time");
    PW one(curve, Grid1D(std::vector<double>{0.0}), {0.1}, {0.01});
    EXPECT_NEAR(one.B(1.0, 3.0), (1.0 - std::exp(-0.2)) / 0.1, 1e-14);
    EXPECT_RAISES_STARTING(one.B(-1.0, 3.0), "Exception HullWhiteParametersPwConstCoeff: time -1 lies before");
    EXPECT_EQ(one.boundaryRangeRecom(0.0, 0.0, 1.0, 3.0), std::make_pair(-1.0, 1.0));

    auto p = std::make_shared<PW>(curve, Grid1D(std::vector<double>{0.0, 1.0, 2.5}), std::vector<double>{0.1, 0.0, 0.3},
                                  std::vector<double>{0.01, 0.02, 0.015});
    const std::shared_ptr<HullWhiteParameters> base = p;
    const std::string text = TessrinTest::jsonText(base);
    for (const auto& back : {TessrinTest::fromJsonText<std::shared_ptr<HullWhiteParameters>>(text),
                             TessrinTest::binaryRoundTrip(base)}) {
        for (double t : {0.0, 1.2, 3.0}) {
            EXPECT_DOUBLE_EQ(back->B(t, 4.0), p->B(t, 4.0));
            EXPECT_DOUBLE_EQ(back->V(t, 4.0), p->V(t, 4.0));
            EXPECT_DOUBLE_EQ(back->alpha(t), p->alpha(t));
        }
    }
    std::string bad = text;
    const auto pos = bad.find("\"sigma_\"");
    ASSERT_NE(pos, std::string::npos);
    const auto open = bad.find('[', pos);
    bad.replace(open, bad.find(']', open) - open + 1, "[0.01]");
    EXPECT_RAISES(TessrinTest::fromJsonText<std::shared_ptr<HullWhiteParameters>>(bad),
                  "Exception sizes of grid, kappa, sigma do not match");
}

// Saved parameters edited by hand: a coefficient that is not a finite number
// (NaN was read and used) is refused on reading, naming the member.
TEST(HullWhiteParameters, ReadingRefusesCoefficientsThatCannotBeUsed) {
    const std::shared_ptr<HullWhiteParameters> constant = HullWhiteParametersConstCoeff::createFromMarketData(
        0.05, 0.01, slopedCurve(), Zureduzad::Numerics::Interpolation::LINEAR, 0.0);
    const std::shared_ptr<HullWhiteParameters> piecewise =
        std::make_shared<PW>(flatCurve(0.02), Grid1D(std::vector<double>{0.0, 1.0}), std::vector<double>{0.1, 0.2},
                             std::vector<double>{0.01, 0.02});
    const std::string C = "Exception HullWhiteParametersConstCoeff: ", P = "Exception HullWhiteParametersPwConstCoeff: ";
    const struct {
        const std::shared_ptr<HullWhiteParameters>& saved;
        const char* key;
        const char* stored;
        std::string message;
    } cases[] = {
        {constant, "meanRev_", "NaN", C + "meanRev_ must be a finite number, not nan"},
        {constant, "sigma_", "Infinity", C + "sigma_ must be a finite number, not inf"},
        {constant, "x0_", "NaN", C + "x0_ must be a finite number, not nan"},
        {constant, "r0_", "-Infinity", C + "r0_ must be a finite number, not -inf"},
        {piecewise, "kappa_", "NaN", P + "kappa_[0] must be a finite number, not nan"},
        {piecewise, "sigma_", "Infinity", P + "sigma_[0] must be a finite number, not inf"},
        {piecewise, "r0_", "NaN", P + "r0_ must be a finite number, not nan"},
    };
    for (const auto& c : cases) {
        const std::string text = TessrinTest::jsonText(c.saved);
        EXPECT_RAISES(TessrinTest::fromJsonText<std::shared_ptr<HullWhiteParameters>>(
                          TessrinTest::withFirstNumber(text, c.key, c.stored)),
                      c.message)
            << c.key << " " << c.stored;
    }
    // A zero mean reversion is the Ho-Lee limit, which the closed forms hold:
    // it loads, and B(t, T) is the plain span.
    const auto hoLee = TessrinTest::fromJsonText<std::shared_ptr<HullWhiteParameters>>(
        TessrinTest::withFirstNumber(TessrinTest::jsonText(constant), "meanRev_", "0.0"));
    EXPECT_DOUBLE_EQ(std::dynamic_pointer_cast<HullWhiteParametersConstCoeff>(hoLee)->B(0.5, 2.0), 1.5);
}

}  // namespace HullWhiteParametersTestUnit
}  // namespace
