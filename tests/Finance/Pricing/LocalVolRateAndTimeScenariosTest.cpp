#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Model/BuehlerLocalVolParameters.h"
#include "Finance/PathGeneration/DiscretizedBuehlerLocalVolProcess.h"
#include "Finance/Pricing/LocalVolRateAndTimeScenarios.h"
#include "Finance/Pricing/MonteCarloPricingParameter.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace LocalVolRateAndTimeScenariosTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;
using Process = PathGeneration::DiscretizedBuehlerLocalVolProcess;

const ptime kVal = time_from_string("2024-01-02 00:00:00");
const ptime kTwoYears = kVal + boost::gregorian::days(730);
const double kT = 2.0;  // kVal to kTwoYears, Act/365
const double kIr = 0.03, kBc = 0.01, kDsc = 0.02, kShift = 0.0005;

std::shared_ptr<const DiscountCurve> flatCurve(const std::string& id, double rate) {
    return std::make_shared<const DiscountCurve>(id, kVal, rate, DayCounter::Act365Fixed);
}

// Two underlyings funded on one curve, "EUR-IR" at 3 %; B also borrows on
// "B-BC" at 1 %; discounting on "EUR-DSC" at 2 %; spots 100 and 50.
LocalVolScenarioMarket twoUnderlyings() {
    const auto ir = flatCurve("EUR-IR", kIr);
    const auto a = std::make_shared<EquityForwardCurve>(kVal, 100.0, ir, nullptr, nullptr, nullptr, true);
    const auto b = std::make_shared<EquityForwardCurve>(kVal, 50.0, ir, flatCurve("B-BC", kBc), nullptr, nullptr, true);
    LocalVolScenarioMarket m;
    m.valDate = kVal;
    m.horizon = kTwoYears;
    m.ids = {"A", "B"};
    m.vols = {std::make_shared<const VolatilitySurface>("A", kVal, a, DayCounter::Act365Fixed, 0.2),
              std::make_shared<const VolatilitySurface>("B", kVal, b, DayCounter::Act365Fixed, 0.3)};
    m.qtoCorrs = {0.0, 0.0};
    m.fxVols = {nullptr, nullptr};
    m.spots = {100.0, 50.0};
    m.dsc = flatCurve("EUR-DSC", kDsc);
    return m;
}

// The scenario's own process of underlying i, or none.
const Process* buehler(const PathGeneration::Scenario& s, std::size_t i) {
    return dynamic_cast<const Process*>(s.processes.at(i).get());
}

double forwardOf(const Process& p, const ptime& date) {
    return p.parameters()->volSurface()->getForwardCurve()->value(kVal, date);
}

// Each curve id raised on its own, in the order met, after the scenarios
// already built: only the underlyings that read the curve get a process of
// their own, with the forward moved by exp(+-shift T) (a funding curve
// raises it, a borrow curve lowers it), and only the discount curve's
// scenario discounts on a raised curve.
TEST(LocalVolRateAndTimeScenarios, RaisesEachCurveOnItsOwnWhereThePricingReadsIt) {
    const LocalVolScenarioMarket m = twoUnderlyings();
    LocalVolRateAndTimeScenarios::Scenarios scenarios(3);
    LocalVolRateAndTimeScenarios rt(scenarios.size(), m.dsc);
    rt.addRhos(scenarios, m, kShift, "PROD");

    ASSERT_EQ(scenarios.size(), 6u);
    ASSERT_EQ(rt.discountCurves.size(), 6u);
    ASSERT_EQ(rt.rhos.size(), 3u);
    const char* ids[] = {"EUR-IR", "B-BC", "EUR-DSC"};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(rt.rhos[k].first, ids[k]);
        EXPECT_EQ(rt.rhos[k].second, 3 + k);
        EXPECT_EQ(scenarios[3 + k].name, std::string("rateUp ") + ids[k]);
        EXPECT_EQ(scenarios[3 + k].processes.size(), 2u);
        EXPECT_FALSE(scenarios[3 + k].rng);
    }
    for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(rt.discountCurves[k], m.dsc) << k;
    EXPECT_NE(rt.discountCurves[5], m.dsc);
    EXPECT_NEAR(rt.discountCurves[5]->value(kVal, kTwoYears), std::exp(-(kDsc + kShift) * kT), 1e-14);

    const auto& funding = scenarios[3];
    const double fundedForwards[] = {100.0 * std::exp((kIr + kShift) * kT), 50.0 * std::exp((kIr - kBc + kShift) * kT)};
    for (std::size_t i = 0; i < 2; ++i) {
        const Process* own = buehler(funding, i);
        ASSERT_TRUE(own) << i;
        const Process& p = *own;
        EXPECT_NEAR(p.parameters()->spot(), m.spots[i], 1e-12 * m.spots[i]);
        EXPECT_NEAR(forwardOf(p, kTwoYears), fundedForwards[i], 1e-12 * m.spots[i]);
        EXPECT_EQ(p.timeShift(), 0.0);
        EXPECT_EQ(p.catchUpTime(), 0.0);
    }
    const auto& borrow = scenarios[4];
    EXPECT_FALSE(borrow.processes[0]);
    ASSERT_TRUE(buehler(borrow, 1));
    EXPECT_NEAR(forwardOf(*buehler(borrow, 1), kTwoYears), 50.0 * std::exp((kIr - kBc - kShift) * kT), 1e-10);
    EXPECT_FALSE(scenarios[5].processes[0]);
    EXPECT_FALSE(scenarios[5].processes[1]);
}

TEST(LocalVolRateAndTimeScenarios, RefusesARateShiftThatIsNotPositiveAndFinite) {
    const LocalVolScenarioMarket m = twoUnderlyings();
    for (const double shift : {0.0, -1e-4, std::numeric_limits<double>::quiet_NaN()}) {
        LocalVolRateAndTimeScenarios::Scenarios scenarios(1);
        LocalVolRateAndTimeScenarios rt(1, m.dsc);
        std::ostringstream got;
        got << shift;
        EXPECT_RAISES(rt.addRhos(scenarios, m, shift, "PROD"),
                      "Exception LocalVolMonteCarloPricer::price(): PROD: rateShift must be positive and finite, got " +
                          got.str());
        EXPECT_EQ(scenarios.size(), 1u);
    }
}

// The later valuation: every underlying starts from its forward to the
// later date under the base surface, shifted by the days' year fraction and
// catching up at the first simulation time after the shift (the shift
// itself when none follows); the value is carried to the later date by the
// discount factor of the days, exp(-r days / 365) on a flat curve, whether
// the expiry lies before or after the later date.
TEST(LocalVolRateAndTimeScenarios, ValuesTheDaysLaterFromTheForwardsOnTheBaseSurfaces) {
    const LocalVolScenarioMarket m = twoUnderlyings();
    const struct {
        std::size_t days;
        std::vector<double> simTimes;
        ptime expiry;
        double catchUp;
    } cases[] = {
        {1, {0.0, 0.25, 0.5, 2.0}, kTwoYears, 0.25},
        {7, {0.0, 7.0 / 365.0, 1.0}, kTwoYears, 1.0},  // a time at the shift itself is not after it
        {7, {0.0, 0.01}, kTwoYears, 7.0 / 365.0},
        {3, {0.0}, kVal + boost::gregorian::days(1), 3.0 / 365.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        LocalVolRateAndTimeScenarios::Scenarios scenarios(2);
        LocalVolRateAndTimeScenarios rt(scenarios.size(), m.dsc);
        rt.addTheta(scenarios, m, c.days, DayCounter(DayCounter::Act365Fixed), c.simTimes, c.expiry, "PROD");
        ASSERT_EQ(scenarios.size(), 3u);
        EXPECT_EQ(rt.theta, 2u);
        EXPECT_EQ(scenarios[2].name, "timeShift " + std::to_string(c.days) + " days");
        ASSERT_EQ(rt.discountCurves.size(), 3u);
        EXPECT_EQ(rt.discountCurves[2], m.dsc);
        const double s = static_cast<double>(c.days) / 365.0;
        EXPECT_NEAR(rt.thetaDiscount, std::exp(-kDsc * s), 1e-15);
        ASSERT_EQ(scenarios[2].processes.size(), 2u);
        const double drift[] = {kIr, kIr - kBc};
        for (std::size_t i = 0; i < 2; ++i) {
            const Process* own = buehler(scenarios[2], i);
            ASSERT_TRUE(own) << i;
            const Process& p = *own;
            EXPECT_EQ(p.parameters()->volSurface(), m.vols[i]);
            EXPECT_NEAR(p.parameters()->spot(), m.spots[i] * std::exp(drift[i] * s), 1e-12 * m.spots[i]);
            EXPECT_NEAR(p.timeShift(), s, 1e-15);
            EXPECT_NEAR(p.catchUpTime(), c.catchUp, 1e-15);
        }
    }
    LocalVolRateAndTimeScenarios::Scenarios scenarios(1);
    LocalVolRateAndTimeScenarios rt(1, m.dsc);
    EXPECT_RAISES(rt.addTheta(scenarios, m, 0, DayCounter(DayCounter::Act365Fixed), {0.0}, kTwoYears, "PROD"),
                  "Exception LocalVolMonteCarloPricer::price(): PROD: numDaysTimeShift must be positive");
}

// Rho and theta as one-sided difference quotients on common paths: checked
// against the mean and the standard error of the per-path differences of a
// small sample, with the request's scales and the theta discount applied.
TEST(LocalVolRateAndTimeScenarios, ReadsRhoAndThetaOffThePerPathDifferences) {
    // Per path: base, rho scenario of "EUR-IR", theta scenario.
    const std::vector<std::vector<double> > paths = {{10.0, 10.3, 9.8}, {12.0, 12.1, 11.9}, {7.0, 7.4, 7.1}};
    const double n = static_cast<double>(paths.size());
    std::vector<double> means(3, 0.0);
    Zureduzad::Numerics::LinearAlgebra::Matrix moments(3, 3, 0.0);
    for (const auto& x : paths)
        for (std::size_t a = 0; a < 3; ++a) {
            means[a] += x[a] / n;
            for (std::size_t b = 0; b < 3; ++b) moments(a, b) += x[a] * x[b] / n;
        }
    LocalVolRateAndTimeScenarios rt(1, nullptr);
    rt.rhos.emplace_back("EUR-IR", 1);
    rt.theta = 2;
    rt.thetaDiscount = 0.99;
    PricingRequest request;
    request.theta_ = true;
    request.rhoScale_ = 0.01;
    request.thetaScale_ = 2.0;
    MonteCarloPricingParameter param;
    param.rateShift = 0.001;
    param.numDaysTimeShift = 4;
    PricingResults results;
    rt.writeGreeks(results, means, moments, n, request, param, "PROD");

    const auto expected = [&](std::size_t k, double weight, double divisor) {
        double sum = 0.0, squares = 0.0;
        for (const auto& x : paths) {
            const double d = (weight * x[k] - x[0]) / divisor;
            sum += d;
            squares += d * d;
        }
        const double mean = sum / n;
        return PricingResults::ValueError(mean, std::sqrt((squares / n - mean * mean) / n));
    };
    const auto rho = expected(1, 1.0, 0.1), theta = expected(2, 1.0 / 0.99, 2.0);
    const auto gotRho = results.getFull(PricingResults::RHO, "EUR-IR", "");
    const auto gotTheta = results.getFull(PricingResults::THETA, "", "");
    EXPECT_NEAR(gotRho.first, rho.first, 1e-12);
    EXPECT_NEAR(gotRho.second, rho.second, 1e-9);
    EXPECT_NEAR(gotTheta.first, theta.first, 1e-12);
    EXPECT_NEAR(gotTheta.second, theta.second, 1e-9);
    // (10.3 + 12.1 + 7.4 - 29) / 3 / 0.1 and the discounted theta by hand.
    EXPECT_NEAR(gotRho.first, 8.0 / 3.0, 1e-12);
    EXPECT_NEAR(gotTheta.first, ((9.8 + 11.9 + 7.1) / 0.99 - 29.0) / 3.0 / 2.0, 1e-12);

    // Without the request's theta only rho is written.
    request.theta_ = false;
    PricingResults rhoOnly;
    rt.writeGreeks(rhoOnly, means, moments, n, request, param, "PROD");
    EXPECT_EQ(rhoOnly.getResults().count(PricingResults::makeKey(PricingResults::THETA, "", "")), 0u);
    EXPECT_EQ(rhoOnly.getResults().size(), 1u);
}

}  // namespace LocalVolRateAndTimeScenariosTestUnit
}  // namespace
