// The yield-curve bootstrapper against a bootstrap written here on its own,
// its repricing, its pillar rules and its failures.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <utility>

#include "Finance/Calibration/BootstrapDeposit.h"
#include "Finance/Calibration/BootstrapSwap.h"
#include "Finance/Calibration/YieldCurveBootstrapper.h"
#include "Finance/Calibration/YieldCurveFixture.h"
#include "Finance/MarketData/DiscountCurveShifted.h"
#include "Finance/Specification/DepositSpecification.h"
#include "Finance/Specification/InterestRateSwapSpecification.h"
#include "support/ErrorText.h"

namespace {
namespace YieldCurveBootstrapperTestUnit {

using namespace YieldCurveTest;
using namespace Zureduzad::Finance;
using Zureduzad::Numerics::Extrapolation::ExtrapolationType;
using Zureduzad::Numerics::Interpolation::InterpolationType;
namespace Interp = Zureduzad::Numerics::Interpolation;
namespace Extrap = Zureduzad::Numerics::Extrapolation;
typedef YieldCurveBootstrapper::Instruments Instruments;

const ptime kCalcDate = at(2024, 1, 2);

std::shared_ptr<const BootstrapInstrument> deposit(int months, const std::string& curve = "DSC") {
    const auto calendar = std::make_shared<const SimpleHolidayCalendar>("CAL");
    auto spec = DepositSpecification::makeSpecification(
        "D" + std::to_string(months) + "M", "", SecuritizationLevel::NONE, Currency("EUR"), kCalcDate.date(), 0,
        Zureduzad::Utilities::Period(0, months, 0), 1.0, 0.0, calendar, DayCounter::Act365Fixed,
        RollConvention::Unadjusted);
    return std::make_shared<const BootstrapDeposit>(spec, BootstrapInstrument::CurveMapping{{"discount", curve}});
}

std::shared_ptr<const BootstrapInstrument> swap(int years, const std::string& discount = "DSC",
                                                const std::string& forward = "DSC") {
    const auto calendar = std::make_shared<const SimpleHolidayCalendar>("CAL");
    const Zureduzad::Utilities::Period annual(1, 0, 0);
    auto spec = InterestRateSwapSpecification::makeSpecification(
        "S" + std::to_string(years) + "Y", "", SecuritizationLevel::NONE, Currency("EUR"), kCalcDate.date(), 0,
        Zureduzad::Utilities::Period(years, 0, 0), 1.0, 0.0, "", "", calendar, calendar, annual,
        DayCounter::Act365Fixed, RollConvention::Unadjusted, IrLegType::FLOAT, annual, DayCounter::Act365Fixed,
        RollConvention::Unadjusted, annual, DayCounter::Act365Fixed, RollConvention::Unadjusted, 0, 0, true);
    return std::make_shared<const BootstrapSwap>(
        spec, BootstrapInstrument::CurveMapping{{"discount", discount}, {"forward", forward}});
}

// Four deposits and ten swaps with their quotes.
struct SingleCurveMarket {
    std::vector<int> depositMonths{1, 3, 6, 9};
    std::vector<double> depositQuotes{0.0300, 0.0310, 0.0320, 0.0325};
    std::vector<double> swapQuotes{0.0330, 0.0335, 0.0340, 0.0350, 0.0355, 0.0360, 0.0362, 0.0365, 0.0370, 0.0372};
    Instruments instruments;
    std::vector<double> quotes;
    SingleCurveMarket() {
        for (std::size_t i = 0; i < depositMonths.size(); ++i) {
            instruments.push_back(deposit(depositMonths[i]));
            quotes.push_back(depositQuotes[i]);
        }
        for (std::size_t i = 0; i < swapQuotes.size(); ++i) {
            instruments.push_back(swap(static_cast<int>(i) + 1));
            quotes.push_back(swapQuotes[i]);
        }
    }
};

// A bootstrap of the same instruments on its own: ln DF linear in the
// Act/365 year fraction between nodes, deposit rates (1/DF - 1)/tau and par
// rates (1 - DF(T_n)) / sum tau_i DF(T_i) (annual periods from the
// calculation date, single curve), each node solved by bisection.
struct IndependentBootstrap {
    std::vector<double> times{0.0};
    std::vector<double> logDfs{0.0};

    static double yf(const ptime& d) { return (d - kCalcDate).hours() / (24.0 * 365.0); }
    double df(double t) const {
        std::size_t k = 1;
        while (k + 1 < times.size() && times[k] < t) ++k;
        const double w = (t - times[k - 1]) / (times[k] - times[k - 1]);
        return std::exp(logDfs[k - 1] + w * (logDfs[k] - logDfs[k - 1]));
    }
    void solve(double t, const std::function<double()>& model, double quote) {
        times.push_back(t);
        logDfs.push_back(0.0);
        double lo = -3.0, hi = 1.0;  // ln DF; the model rate falls as ln DF rises
        for (int i = 0; i < 200; ++i) {
            logDfs.back() = 0.5 * (lo + hi);
            (model() > quote ? lo : hi) = logDfs.back();
        }
    }
    explicit IndependentBootstrap(const SingleCurveMarket& m) {
        for (std::size_t i = 0; i < m.depositMonths.size(); ++i) {
            const double t = yf(kCalcDate + boost::gregorian::months(m.depositMonths[i]));
            solve(t, [&] { return (1.0 / df(t) - 1.0) / t; }, m.depositQuotes[i]);
        }
        for (std::size_t n = 1; n <= m.swapQuotes.size(); ++n) {
            const double tn = yf(kCalcDate + boost::gregorian::years(static_cast<int>(n)));
            solve(tn,
                  [&] {
                      double annuity = 0.0, previous = 0.0;
                      for (std::size_t i = 1; i <= n; ++i) {
                          const double ti = yf(kCalcDate + boost::gregorian::years(static_cast<int>(i)));
                          annuity += (ti - previous) * df(ti);
                          previous = ti;
                      }
                      return (1.0 - df(tn)) / annuity;
                  },
                  m.swapQuotes[n - 1]);
        }
    }
};

std::shared_ptr<DiscountCurve> bootstrap(const Instruments& instruments, const std::vector<double>& quotes,
                                         const YieldCurveBootstrapper::Curves& curves = {},
                                         const std::string& base = "", double tolerance = 1e-12,
                                         std::uint64_t passes = 50, InterpolationType it = Interp::LINEARLOG) {
    const ExtrapolationType et = it == Interp::LINEARLOG ? Extrap::LINEARLOG : Extrap::LINEAR;
    return YieldCurveBootstrapper::compute(kCalcDate, "DSC", instruments, quotes, curves, DayCounter::Act365Fixed, it,
                                           et, base, tolerance, passes);
}

TEST(YieldCurveBootstrapper, AgreesWithAnIndependentLogLinearBootstrap) {
    const SingleCurveMarket market;
    const auto curve = bootstrap(market.instruments, market.quotes);
    EXPECT_EQ(curve->getObjectId(), "DSC");
    ASSERT_EQ(curve->getNodeDates().size(), 15u);  // the calculation date and one node per instrument
    EXPECT_EQ(curve->getNodeDates().front(), kCalcDate);
    EXPECT_EQ(curve->getNodeValues().front(), 1.0);

    const IndependentBootstrap reference(market);
    // At the nodes and between them (every 17 days over ten years).
    for (ptime d = kCalcDate + boost::gregorian::days(1); d <= at(2034, 1, 2); d += boost::gregorian::days(17)) {
        const double t = IndependentBootstrap::yf(d);
        EXPECT_NEAR(curve->value(kCalcDate, d), reference.df(t), 1e-10) << boost::posix_time::to_iso_string(d);
    }
    for (std::size_t k = 1; k < reference.times.size(); ++k)
        EXPECT_NEAR(std::log(curve->getNodeValues()[k]), reference.logDfs[k], 1e-10) << k;
}

// An instrument that offers no written-out quote: every node is solved by full repricing.
class RepricedInFull : public BootstrapInstrument {
public:
    explicit RepricedInFull(std::shared_ptr<const BootstrapInstrument> inner)
        : BootstrapInstrument(inner->getCurveMapping()), inner_(std::move(inner)) {}
    ptime getEndDate() const override { return inner_->getEndDate(); }
    double getQuote(const ptime& calcDate, Curves curves) const override {
        return inner_->getQuote(calcDate, std::move(curves));
    }

private:
    std::shared_ptr<const BootstrapInstrument> inner_;
};

// Solving each node on its instrument's written-out quote gives the curve that
// full repricing gives, log-linear (both sweeps on the written-out quotes) and
// linear (the passes reprice in full), with each extrapolation.
TEST(YieldCurveBootstrapper, WrittenOutQuotesGiveTheCurveOfFullRepricing) {
    const SingleCurveMarket market;
    Instruments full;
    for (const auto& i : market.instruments) full.push_back(std::make_shared<const RepricedInFull>(i));
    const struct {
        InterpolationType it;
        ExtrapolationType et;
    } cases[] = {{Interp::LINEARLOG, Extrap::LINEARLOG}, {Interp::LINEARLOG, Extrap::CONSTANT_DF},
                 {Interp::LINEARLOG, Extrap::NONE}, {Interp::LINEAR, Extrap::LINEAR}};
    for (const auto& c : cases) {
        for (const double tolerance : {1e-8, 1e-12}) {
            const auto compute = [&](const Instruments& instruments) {
                return YieldCurveBootstrapper::compute(kCalcDate, "DSC", instruments, market.quotes, {},
                                                       DayCounter::Act365Fixed, c.it, c.et, "", tolerance, 50);
            };
            const auto fast = compute(market.instruments), reference = compute(full);
            for (std::size_t k = 0; k < fast->getNodeValues().size(); ++k)
                EXPECT_NEAR(std::log(fast->getNodeValues()[k]), std::log(reference->getNodeValues()[k]),
                            std::max(1e-13, 10.0 * tolerance))
                    << k << " " << c.it << " " << c.et << " " << tolerance;
            if (tolerance < 1e-10) {
                for (std::size_t i = 0; i < market.instruments.size(); ++i)
                    EXPECT_NEAR(market.instruments[i]->getQuote(kCalcDate, {fast}), market.quotes[i], 1e-10) << i;
            }
        }
    }
}

TEST(YieldCurveBootstrapper, RepricesEveryInputWhateverTheInputOrder) {
    SingleCurveMarket market;
    // Reversed input: pillars are solved by end date all the same.
    Instruments instruments(market.instruments.rbegin(), market.instruments.rend());
    std::vector<double> quotes(market.quotes.rbegin(), market.quotes.rend());
    for (const InterpolationType it : {Interp::LINEARLOG, Interp::LINEAR}) {
        const auto curve = bootstrap(instruments, quotes, {}, "", 1e-12, 50, it);
        for (std::size_t i = 0; i < instruments.size(); ++i)
            EXPECT_NEAR(instruments[i]->getQuote(kCalcDate, {curve}), quotes[i], 1e-10) << i << " " << it;
    }
}

TEST(YieldCurveBootstrapper, NoPassKeepsTheFirstSweepUnderTheRequestedInterpolation) {
    const SingleCurveMarket market;
    const auto refined = bootstrap(market.instruments, market.quotes);
    const auto firstSweep = bootstrap(market.instruments, market.quotes, {}, "", 1e-12, 0, Interp::LINEAR);
    EXPECT_EQ(firstSweep->getInterpolationType(), Interp::LINEAR);
    for (std::size_t k = 1; k < 15; ++k)  // the first sweep solves to 1e-5 in the node value
        EXPECT_NEAR(firstSweep->getNodeValues()[k], refined->getNodeValues()[k], 2e-5) << k;
}

TEST(YieldCurveBootstrapper, StoredCurveOfTheSameIdDoesNotHideTheTrialCurve) {
    const SingleCurveMarket market;
    const auto clean = bootstrap(market.instruments, market.quotes);
    // A stale curve "DSC" from an earlier run among the curves given.
    const auto stale = std::make_shared<DiscountCurve>("DSC", kCalcDate, 0.10, DayCounter::Act365Fixed);
    const auto again = bootstrap(market.instruments, market.quotes, {stale});
    for (std::size_t k = 0; k < 15; ++k) EXPECT_EQ(again->getNodeValues()[k], clean->getNodeValues()[k]) << k;
}

TEST(YieldCurveBootstrapper, BaseCurveMakesAShiftedCurve) {
    const auto base = std::make_shared<DiscountCurve>("BASE", kCalcDate, 0.01, DayCounter::Act365Fixed);
    const auto other = std::make_shared<DiscountCurve>("BASE", kCalcDate, 0.50, DayCounter::Act365Fixed);
    const Instruments instruments{deposit(3), deposit(6), swap(1), swap(2)};
    const std::vector<double> quotes{0.03, 0.031, 0.032, 0.033};
    // Of two curves of the base id the last one is the base.
    const auto curve = bootstrap(instruments, quotes, {other, base}, "BASE");
    ASSERT_TRUE(std::dynamic_pointer_cast<DiscountCurveShifted>(curve));
    EXPECT_EQ(curve->getObjectId(), "DSC");
    const auto plain = bootstrap(instruments, quotes);
    for (std::size_t i = 0; i < instruments.size(); ++i)
        EXPECT_NEAR(instruments[i]->getQuote(kCalcDate, {curve}), quotes[i], 1e-10) << i;
    // The product of the base and the bootstrapped factors is the plain curve.
    for (const ptime d : {at(2024, 4, 2), at(2025, 1, 2), at(2026, 1, 2)})
        EXPECT_NEAR(curve->value(kCalcDate, d), plain->value(kCalcDate, d), 1e-10);
    EXPECT_RAISES(bootstrap(instruments, quotes, {base}, "NONE"),
                  "Exception Base curve NONE not provided to bootstrapper");
}

// An instrument on the curve "DSC" quoting the zero rate at its end date,
// except in [low, high], where it quotes low: flat around a quote of low.
class FlatZeroRateInstrument : public BootstrapInstrument {
public:
    FlatZeroRateInstrument(const ptime& end, double low, double high)
        : BootstrapInstrument(CurveMapping{{"discount", "DSC"}}), end_(end), low_(low), high_(high) {}
    boost::posix_time::ptime getEndDate() const override { return end_; }
    double getQuote(const ptime& calcDate, Curves curves) const override {
        const double r = -std::log(findCurve("DSC", curves)->value(calcDate, end_)) / 2.0;
        return r < low_ ? r : (r <= high_ ? low_ : r - (high_ - low_));
    }

private:
    ptime end_;
    double low_, high_;
};

TEST(YieldCurveBootstrapper, PillarRulesAndFailures) {
    const Instruments three{deposit(3), deposit(6), swap(1)};
    const std::vector<double> quotes{0.03, 0.031, 0.032};
    EXPECT_RAISES(bootstrap(three, {0.03, 0.031}),
                  "Assertion failed Number of quotes does not equal number of instruments.");
    EXPECT_RAISES(bootstrap({deposit(12), swap(1)}, {0.03, 0.03}),
                  "Exception Bootstrapping with instruments having same end date is not implemented yet: "
                  "20250102T000000");
    EXPECT_RAISES(bootstrap(three, {0.03, std::numeric_limits<double>::quiet_NaN(), 0.032}),
                  "Exception Quote 1 for bootstrapping is not a finite number");
    EXPECT_RAISES(bootstrap({deposit(3), nullptr}, {0.03, 0.03}), "Exception Bootstrap input 1 is empty");
    // A node on or before the calculation date cannot be solved for.
    const auto past = std::make_shared<const FlatZeroRateInstrument>(kCalcDate, 0.0, 0.0);
    EXPECT_RAISES(bootstrap({deposit(3), past}, {0.03, 0.0}),
                  "Exception Bootstrapping with an instrument ending on or before the calculation date is not "
                  "possible: 20240102T000000");
    // A quote no node value in [1e-5, 5] reaches: Brent's bracket error.
    EXPECT_RAISES_STARTING(bootstrap({deposit(3)}, {-10.0}),
                           "Exception Error: function values at interval boundaries must have different sign");
    // A deposit curve that is not given: the instrument's error.
    EXPECT_RAISES(bootstrap({deposit(3, "OTHER")}, {0.03}), "Exception curve OTHER not provided");
    // A tolerance no measure can meet is refused before anything is solved
    // (before, 0 ran every pass and then failed with "no convergence").
    const struct {
        double tolerance;
        const char* text;
    } tolerances[] = {{0.0, "0"}, {-1e-8, "-1e-08"}, {std::numeric_limits<double>::quiet_NaN(), "nan"},
                      {std::numeric_limits<double>::infinity(), "inf"}};
    for (const auto& c : tolerances)
        for (std::uint64_t passes : {0u, 50u})
            EXPECT_RAISES(bootstrap(three, quotes, {}, "", c.tolerance, passes),
                          std::string("Exception Bootstrap tolerance must be a finite number above 0, not ") + c.text);
}

TEST(YieldCurveBootstrapper, MeasureThatIsNotANumberIsNoConvergence) {
    // The quote is met on a flat stretch of the model quote: the Newton step
    // of the measure is 0 / 0 there, which is no evidence of convergence.
    const Instruments flat{std::make_shared<const FlatZeroRateInstrument>(at(2026, 1, 2), 0.02, 0.06)};
    const auto firstSweep = bootstrap(flat, {0.02}, {}, "", 1e-8, 0);
    const double r = -std::log(firstSweep->getNodeValues()[1]) / 2.0;
    ASSERT_GT(r, 0.02 + 1e-5);  // solved inside the flat stretch
    ASSERT_LT(r, 0.06 - 1e-5);
    EXPECT_RAISES(bootstrap(flat, {0.02}, {}, "", 1e-8, 3), "Exception Could not bootstrap yield curve - no convergence");
}

TEST(YieldCurveBootstrapper, SpecificationFormMatchesTheInstrumentForm) {
    const SingleCurveMarket market;
    const auto byInstrument = bootstrap(market.instruments, market.quotes);
    YieldCurveBootstrapper::Specifications specs;
    for (const auto& instrument : market.instruments)
        specs.push_back(std::dynamic_pointer_cast<const BootstrapInstrumentFromSpec>(instrument)->getSpecification());
    const auto bySpec =
        YieldCurveBootstrapper::compute(kCalcDate, "FOREIGN", DayCounter::Act365Fixed, specs, market.quotes, nullptr,
                                        nullptr);
    EXPECT_EQ(bySpec->getObjectId(), "FOREIGN");
    ASSERT_EQ(bySpec->getNodeDates().size(), 16u);  // plus the far node
    for (std::size_t k = 1; k < 15; ++k)             // solved to Brent's 1e-5 once
        EXPECT_NEAR(bySpec->getNodeValues()[k], byInstrument->getNodeValues()[k], 2e-5) << k;
    // The far node: 150 years on, at the last pillar's zero rate.
    EXPECT_EQ(bySpec->getNodeDates().back(), at(2174, 1, 2));
    const double t10 = IndependentBootstrap::yf(at(2034, 1, 2));
    const double tFar = IndependentBootstrap::yf(at(2174, 1, 2));
    EXPECT_NEAR(std::log(bySpec->getNodeValues().back()) / tFar, std::log(bySpec->getNodeValues()[14]) / t10, 1e-14);

    EXPECT_RAISES(YieldCurveBootstrapper::getEndDate(nullptr), "Exception Unknown Product");
    EXPECT_RAISES(YieldCurveBootstrapper::compute(kCalcDate, "F", DayCounter::Act365Fixed, {}, {}, nullptr, nullptr),
                  "Exception Bootstrapping needs at least one specification");
}

}  // namespace YieldCurveBootstrapperTestUnit
}  // namespace
