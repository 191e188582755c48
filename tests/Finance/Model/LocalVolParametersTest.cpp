#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/DividendTable.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Model/LocalVolParametersFromGridFunction.h"
#include "Finance/Model/LocalVolParametersFromImpliedVol.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

namespace {
namespace LocalVolParametersTestUnit {

using namespace Zureduzad::Finance;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::Matrix;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;

Grid1D G(const std::vector<double>& nodes) { return Grid1D(nodes); }

const ptime kRef = time_from_string("2024-01-02 00:00:00");

std::shared_ptr<EquityForwardCurve> forward(double cashDiv) {
    auto ir = std::make_shared<DiscountCurve>("IR", kRef, 0.03, DayCounter::Act365Fixed);
    std::shared_ptr<DividendTable> div;
    if (cashDiv > 0.0)
        div = std::make_shared<DividendTable>("DIV", kRef, std::vector<ptime>{time_from_string("2024-07-01 00:00:00")},
                                              std::vector<double>{0.0}, std::vector<double>{cashDiv},
                                              std::vector<double>{}, std::vector<ptime>{});
    return std::make_shared<EquityForwardCurve>(kRef, 100.0, ir, nullptr, div, nullptr, false);
}

std::shared_ptr<const DayCounter> act365() { return std::make_shared<DayCounter>(DayCounter::Act365Fixed); }

// A surface whose implied variance is given by a function of (t, y).
template <class F>
class FunctionSurface : public VolatilitySurface {
public:
    explicit FunctionSurface(F f) : f_(f) { objId_ = "FN"; }
    void calcImpliedVar(Matrix& M, const ptime&, const std::shared_ptr<const DayCounter>&, const Grid1D& t,
                        const std::vector<double>&, const std::vector<double>& y) const override {
        M.resize(t.size(), y.size(), false);
        for (std::size_t j = 0; j < t.size(); ++j)
            for (std::size_t l = 0; l < y.size(); ++l) M(j, l) = f_(t[j], y[l]);
    }
    F f_;
};
template <class F>
std::shared_ptr<const VolatilitySurface> surface(F f) {
    return std::make_shared<FunctionSurface<F>>(f);
}

TEST(LocalVolParameters, FlatImpliedSurfaceGivesThatVolatility) {
    auto fwd = forward(0.0);
    auto flat = std::make_shared<VolatilitySurface>("VOL", kRef, fwd, DayCounter::Act365Fixed, 0.2);
    LocalVolParametersFromImpliedVol lv(kRef, act365(), flat);
    const Grid1D t = G({0.1, 0.5, 1.0, 2.0, 3.0});
    const Grid1D y = G({-0.5, -0.1, 0.0, 0.2, 0.6});
    std::vector<double> x;
    for (double v : y) x.push_back(std::exp(v));
    Matrix var;
    lv.computeLocalVariance(var, t, y, Grid1D(x));
    ASSERT_EQ(var.size1(), 5u);
    ASSERT_EQ(var.size2(), 5u);
    for (std::size_t j = 0; j < 5; ++j)
        for (std::size_t l = 0; l < 5; ++l) EXPECT_NEAR(var(j, l), 0.04, 1e-12) << j << " " << l;

    // Without dividends S - D = S: spot and x-strike volatility are both 0.2.
    const Grid1D spots = G({20.0, 60.0, 100.0, 140.0, 400.0});
    for (bool flag : {false, true}) {
        Matrix vol;
        lv.computeLocalVolatilitySminusDdivS(vol, t, spots, fwd, flag);
        for (std::size_t j = 0; j < 5; ++j)
            for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(vol(j, i), 0.2, 1e-12);
    }
}

TEST(LocalVolParameters, CashDividendsScaleTheSpotVolatility) {
    auto fwd = forward(5.0);
    LocalVolParametersFromImpliedVol lv(kRef, act365(), surface([](double, double) { return 0.09; }));
    const Grid1D t = G({0.1, 0.3, 0.7, 1.0});
    const Grid1D spots = G({50.0, 80.0, 100.0, 130.0});
    std::vector<double> D;
    fwd->discountedFutureCashDivs(D, kRef, act365(), t);
    Matrix spotVol, xVol;
    lv.computeLocalVolatilitySminusDdivS(spotVol, t, spots, fwd, false);
    lv.computeLocalVolatilitySminusDdivS(xVol, t, spots, fwd, true);
    for (std::size_t j = 0; j < t.size(); ++j)
        for (std::size_t i = 0; i < spots.size(); ++i) {
            EXPECT_NEAR(xVol(j, i), 0.3, 1e-12);
            // A point at the left end of the x-strike grid (the lowest spot at the
            // time of the smallest x-strike) takes the value of its right neighbour.
            const double own = 0.3 * (spots[i] - D[j]) / spots[i];
            const double right = i + 1 < spots.size() ? 0.3 * (spots[i + 1] - D[j]) / spots[i + 1] : own;
            EXPECT_TRUE(std::fabs(spotVol(j, i) - own) < 1e-12 || (i == 0 && std::fabs(spotVol(j, i) - right) < 1e-12))
                << j << " " << i << " " << spotVol(j, i);
        }
    EXPECT_GT(D[0], 4.0);  // the dividend is still to be paid at the first times
}

TEST(LocalVolParameters, SafeguardsOfDupire) {
    const Grid1D t = G({0.5, 1.0, 1.5});
    const Grid1D y = G({-0.1, 0.0, 0.1});
    const Grid1D x = G({std::exp(-0.1), 1.0, std::exp(0.1)});
    struct Case {
        double (*f)(double, double);
        double expected;
    };
    const Case cases[] = {
        {[](double, double) { return 9.0; }, 9.0},                   // 300 %: kept
        {[](double, double) { return 16.0; }, 16.0},                 // 400 %: kept
        {[](double, double) { return 400.0; }, 100.0},               // 2000 %: capped at 1000 %
        {[](double, double) { return 1e-8; }, 1e-6},                 // floored
        {[](double tt, double) { return 0.04 / (tt * tt); }, 1e-6},  // falling total variance, denominator ~1
    };
    for (const auto& c : cases) {
        LocalVolParametersFromImpliedVol lv(kRef, act365(), surface(c.f));
        Matrix var;
        TessrinTest::LogCapture log(Zureduzad::WARNING);
        lv.computeLocalVariance(var, t, y, x);
        for (std::size_t j = 0; j < 3; ++j)
            for (std::size_t l = 0; l < 3; ++l) EXPECT_NEAR(var(j, l), c.expected, 1e-15 * c.expected);
        // A capped volatility is never used without a word: the warning
        // names the surface, the volatility found and the cap.
        const bool capped = c.expected == LocalVolParameters::kMaxLocalVariance;
        EXPECT_EQ(log.text().find("the local volatility of the surface FN reaches 2000 % at 1 of 1 nodes, above the "
                                  "cap of 1000 %") != std::string::npos,
                  capped)
            << log.text();
    }
    // Dupire on a smile with known slope: W = t (v + b y^2) at y = 0 gives
    // W_T = v, W_y = 0, W_yy = 2 b t, denominator 1 + b t.
    const double v = 0.04, b = 0.1;
    LocalVolParametersFromImpliedVol smile(kRef, act365(), surface([=](double, double yy) { return v + b * yy * yy; }));
    Matrix var;
    smile.computeLocalVariance(var, t, y, x);
    EXPECT_NEAR(var(1, 1), v / (1.0 + b * 1.0), 1e-12);
}

TEST(LocalVolParameters, ErrorsOfTheSpotMapping) {
    auto fwd = forward(0.0);
    LocalVolParametersFromImpliedVol lv(kRef, act365(), surface([](double, double) { return 0.04; }));
    Matrix vol;
    EXPECT_RAISES(lv.computeLocalVolatilitySminusDdivS(vol, Grid1D(), G({50.0, 100.0, 150.0}), fwd, false),
                  "Exception Error: invalid spot grid for Buehler model.");
    auto divFwd = std::make_shared<EquityForwardCurve>(
        kRef, 100.0, std::make_shared<DiscountCurve>("IR", kRef, 0.0, DayCounter::Act365Fixed), nullptr,
        std::make_shared<DividendTable>("DIV", kRef, std::vector<ptime>{time_from_string("2025-01-01 00:00:00")},
                                        std::vector<double>{0.0}, std::vector<double>{20.0}, std::vector<double>{},
                                        std::vector<ptime>{}),
        nullptr, false);
    EXPECT_RAISES(lv.computeLocalVolatilitySminusDdivS(vol, G({0.1, 0.2, 0.3}), G({1.0, 5.0, 10.0}),
                                                       divFwd, false),
                  "Exception Error: invalid spot grid for Buehler model.");
}

TEST(LocalVolParameters, GridFunctionVariantSquaresItsValues) {
    const Grid1D ft({0.0, 1.0}), fy({-1.0, 1.0});
    Matrix values(2, 2);
    values(0, 0) = -0.1;
    values(0, 1) = 0.3;
    values(1, 0) = -0.1;
    values(1, 1) = 0.3;
    auto f = std::make_shared<Zureduzad::Numerics::Functions::GridFunction2D>(ft, fy, values);
    LocalVolParametersFromGridFunction lv(kRef, act365(), f);
    Matrix var;
    lv.computeLocalVariance(var, G({0.5, 2.0}), G({-1.0, 0.0, 1.0, 3.0}), Grid1D());
    for (std::size_t j = 0; j < 2; ++j) {
        EXPECT_NEAR(var(j, 0), 0.01, 1e-15);
        EXPECT_NEAR(var(j, 1), 0.01, 1e-15);  // the mean 0.1 of -0.1 and 0.3, squared
        EXPECT_NEAR(var(j, 2), 0.09, 1e-15);
        EXPECT_NEAR(var(j, 3), 0.09, 1e-15);  // extrapolated flat
    }
}

// Over a step the local variance is Dupire's (Gatheral's form in total
// variance w and log x-strike y, wT / (1 - y wY / w + (-1/4 - 1/w + y^2 /
// w^2) wY^2 / 4 + wYY / 2)) with wT the growth of w over the step and the
// smile at the mean of its ends. A smile flat in y takes the growth itself,
// also from t = 0 where the local variance 0.04 + 0.025 / sqrt(t) of w =
// 0.04 t + 0.05 sqrt(t) has no value (the time points' form copies its
// neighbour there). w quadratic in y on a uniform grid keeps the three-point
// derivatives exact.
// A variant without its own form takes the mean of the two ends.
TEST(LocalVolParameters, StepVarianceTakesTheGrowthOverTheStep) {
    const Grid1D t = G({0.0, 0.01, 0.05, 0.3, 1.0, 1.1});
    const Grid1D y = G({-0.8, -0.4, 0.0, 0.4, 0.8, 1.2});
    std::vector<double> x;
    for (double v : y) x.push_back(std::exp(v));
    auto total = [](double tk, double yl) { return (0.04 + 0.01 * yl * yl) * tk + 0.05 * std::sqrt(tk); };
    const auto smile = surface([&](double tk, double yl) { return tk > 0.0 ? total(tk, yl) / tk : 1.0; });
    const auto flat = surface([&](double tk, double) { return tk > 0.0 ? total(tk, 0.0) / tk : 1.0; });
    Matrix var;
    LocalVolParametersFromImpliedVol(kRef, act365(), flat).computeStepLocalVariance(var, t, y, Grid1D(x));
    ASSERT_EQ(var.size1(), t.size() - 1);
    ASSERT_EQ(var.size2(), y.size());
    for (std::size_t k = 0; k + 1 < t.size(); ++k) {
        const double growth = (total(t[k + 1], 0.0) - total(t[k], 0.0)) / (t[k + 1] - t[k]);
        for (std::size_t l = 0; l < y.size(); ++l) EXPECT_NEAR(var(k, l) / growth - 1.0, 0.0, 1e-12) << k << " " << l;
    }
    LocalVolParametersFromImpliedVol(kRef, act365(), smile).computeStepLocalVariance(var, t, y, Grid1D(x));
    for (std::size_t k = 0; k + 1 < t.size(); ++k) {
        for (std::size_t l = 1; l + 1 < y.size(); ++l) {
            const double w = 0.5 * (total(t[k], y[l]) + total(t[k + 1], y[l]));
            const double slope = 0.5 * (t[k] + t[k + 1]) * 0.01;  // w = slope y^2 + ...
            const double wY = 2.0 * slope * y[l], wYY = 2.0 * slope;
            const double wT = (total(t[k + 1], y[l]) - total(t[k], y[l])) / (t[k + 1] - t[k]);
            const double dupire =
                wT / (1.0 - y[l] * wY / w + 0.25 * (-0.25 - 1.0 / w + y[l] * y[l] / (w * w)) * wY * wY + 0.5 * wYY);
            EXPECT_NEAR(var(k, l) / dupire - 1.0, 0.0, 1e-12) << k << " " << l;
        }
        EXPECT_EQ(var(k, 0), var(k, 1)) << k;
        EXPECT_EQ(var(k, y.size() - 1), var(k, y.size() - 2)) << k;
    }

    const Grid1D ft({0.0, 2.0}), fy({-1.0, 1.0});
    Matrix values(2, 2);
    values(0, 0) = values(0, 1) = 0.1;
    values(1, 0) = values(1, 1) = 0.3;
    auto f = std::make_shared<Zureduzad::Numerics::Functions::GridFunction2D>(ft, fy, values);
    LocalVolParametersFromGridFunction(kRef, act365(), f).computeStepLocalVariance(var, G({0.0, 1.0, 2.0}), fy, Grid1D());
    ASSERT_EQ(var.size1(), 2u);
    EXPECT_NEAR(var(0, 0), 0.5 * (0.01 + 0.04), 1e-15);
    EXPECT_NEAR(var(1, 1), 0.5 * (0.04 + 0.09), 1e-15);
}

}  // namespace LocalVolParametersTestUnit
}  // namespace
