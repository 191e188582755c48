#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MonteCarlo/RainbowPricingFunction.h"
#include "Finance/PathGeneration/ConstantCorrelationGaussianGenerator.h"
#include "Finance/PathGeneration/PathGenerator.h"
#include "Finance/PathGeneration/PathGeneratorParameter.h"
#include "Numerics/Functions/GridFunction1D.h"
#include "Numerics/Grid/Grid1D.h"
#include "Utilities/MemoryLimit.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"
#include "support/LognormalVarianceTestProcess.h"

namespace {
namespace RainbowPricingFunctionTestUnit {

using namespace Zureduzad::Finance;
using namespace Zureduzad::Finance::MonteCarlo;
using namespace Zureduzad::Finance::PathGeneration;
using boost::posix_time::ptime;
using Zureduzad::Numerics::Functions::GridFunction1D;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::Matrix;
using TessrinTest::LognormalVarianceTestProcess;
using U = RainbowUnderlyingSpec;
using Payoff = std::shared_ptr<GridFunction1D>;

constexpr double kMax = std::numeric_limits<double>::max();
const ptime kVal(boost::gregorian::date(2025, 1, 1));
const auto kDc = std::make_shared<const DayCounter>(DayCounter::Act365Fixed);

ptime day(int n) { return kVal + boost::gregorian::days(n); }

Payoff constant(double c) { return std::make_shared<GridFunction1D>(c); }
// x - shift, extrapolated linearly on both sides.
Payoff minus(double shift) {
    return std::make_shared<GridFunction1D>(Grid1D(std::vector<double>{shift, shift + 1.0}),
                                            std::vector<double>{0.0, 1.0}, Zureduzad::Numerics::Interpolation::LINEAR,
                                            Zureduzad::Numerics::Extrapolation::LINEAR);
}

std::shared_ptr<U> single(const std::string& id = "A") {
    return std::make_shared<U>(std::vector<std::string>{id}, std::vector<double>{1.0}, std::vector<double>(),
                               std::vector<double>(), std::vector<double>{1.0}, std::vector<double>{1.0}, kMax, -kMax,
                               0.0, U::ReferenceValueType::None, U::TimeAggregationType::None, U::Dates(), 0.0,
                               U::TimeAggregationType::None, U::Dates(), U::PastFixings(), U::AggregationType::Basket);
}

// A single underlying with a row of day -5: a window watched continuously
// that began before the valuation day needs a row of its past days.
std::shared_ptr<U> seasoned(const std::string& id = "A") {
    auto u = single(id);
    u->pastFixingSpots_ = {{day(-5), {100.0}}};
    return u;
}

struct Bar {
    ptime start = kVal, end = day(30);
    std::vector<ptime> obs;
    double lower = 0.0, upper = kMax;
    std::uint64_t udl = 0;
    RainbowBarrierSpec::Activations links;
    bool active = true;
    Payoff hit, noHit;
    ptime pay = day(30), wasHit;
    double pastCashFlow = 0.0;
};
std::shared_ptr<RainbowBarrierSpec> barrierOf(const Bar& b) {
    return std::make_shared<RainbowBarrierSpec>(b.start, b.end, b.obs, b.lower, b.upper, b.udl, b.links, b.active,
                                                b.hit, b.noHit, b.pay, b.wasHit, b.pastCashFlow);
}

std::shared_ptr<RainbowSpecification> productOf(const std::vector<Bar>& bars, RainbowSpecification::Underlyings udls,
                                                const ptime& expiry = day(40)) {
    RainbowSpecification::Barriers barriers;
    for (const auto& b : bars) barriers.push_back(barrierOf(b));
    return std::make_shared<RainbowSpecification>("R", "ISS", "SENIOR_UNSECURED", "EUR", expiry, barriers, udls);
}

std::shared_ptr<RainbowPricingFunction> functionOf(const std::shared_ptr<const RainbowSpecification>& spec,
                                                   std::shared_ptr<const DiscountCurve> dsc = nullptr,
                                                   std::vector<ptime> cashflowDates = {},
                                                   std::shared_ptr<const RainbowPricingFunction> base = nullptr,
                                                   double maxDelta = 0.0) {
    return std::make_shared<RainbowPricingFunction>(kVal, kDc, spec, dsc, base, maxDelta, cashflowDates);
}

// Drives a function by hand over the grid of its own simulation times: one
// underlying "A" with columns (spot, variance); spots[node][path].
struct Drive {
    std::shared_ptr<RainbowPricingFunction> f;
    Grid1D grid;
    std::vector<Matrix> states;

    Drive(std::shared_ptr<RainbowPricingFunction> function, const std::vector<std::vector<double> >& spots,
          double variance = 0.0)
        : f(std::move(function)), grid(f->simTimes()) {
        for (const auto& row : spots) {
            Matrix s(row.size(), 2, variance);
            for (std::size_t i = 0; i < row.size(); ++i) s(i, 0) = row[i];
            states.push_back(s);
        }
    }
    void init() {
        f->initialize(states.at(0), grid, {0}, {{"SPOT_A", "VARIANCE_A"}}, {0, states[0].size1()});
    }
    void step(std::size_t node) { f->updateFwd(states.at(node), node, Matrix(1, 1, 1.0)); }
    void run() {
        init();
        for (std::size_t k = 1; k < grid.size(); ++k) step(k);
    }
};

// A basket of A, B and C (or of A and B) weighted 1, 2 and 4, paid as it
// stands at day 30.
std::shared_ptr<RainbowSpecification> weightedBasket(const std::vector<std::string>& ids) {
    const std::vector<double> weights{1.0, 2.0, 4.0};
    const std::vector<double> w(weights.begin(), weights.begin() + ids.size());
    const std::vector<double> ones(ids.size(), 1.0);
    auto u = std::make_shared<U>(ids, w, std::vector<double>(), std::vector<double>(), ones, ones, kMax, -kMax, 0.0,
                                 U::ReferenceValueType::None, U::TimeAggregationType::None, U::Dates(), 0.0,
                                 U::TimeAggregationType::None, U::Dates(), U::PastFixings(), U::AggregationType::Basket);
    Bar paid;
    paid.start = paid.end = paid.pay = day(30);
    paid.hit = minus(0.0);
    return productOf({paid}, {u});
}

// Drives a function by hand over its own grid with one process per name of
// `processes`, listed in that order, each holding its spot and a variance;
// spots.at(name)[path], the same at every node. Returns the paths' results.
std::vector<double> resultsWithProcessesIn(const std::shared_ptr<const RainbowSpecification>& spec,
                                           const std::vector<std::string>& processes,
                                           const std::map<std::string, std::vector<double> >& spots) {
    auto f = functionOf(spec);
    const Grid1D grid(f->simTimes());
    const std::size_t paths = spots.begin()->second.size();
    Matrix state(paths, 2 * processes.size(), 0.0);
    std::vector<std::size_t> offsets;
    std::vector<std::vector<std::string> > descriptions;
    for (std::size_t p = 0; p < processes.size(); ++p) {
        offsets.push_back(2 * p);
        descriptions.push_back({"SPOT_" + processes[p], "VARIANCE_" + processes[p]});
        for (std::size_t i = 0; i < paths; ++i) state(i, 2 * p) = spots.at(processes[p])[i];
    }
    const std::size_t factors = spec->udls_.front()->basket_.size();
    Matrix identity(factors, factors, 0.0);
    for (std::size_t k = 0; k < factors; ++k) identity(k, k) = 1.0;
    f->initialize(state, grid, offsets, descriptions, {0, paths});
    for (std::size_t k = 1; k < grid.size(); ++k) f->updateFwd(state, k, identity);
    return f->results();
}

// A European payoff converted into a window watched continuously with both
// levels at 0: no drawn extreme (never below 1e-10) reaches it, so nothing is
// drawn and no extremes are kept, and the window's end pays max(S - 100, 0).
// The same window with both levels at 95 draws and tests the extremes: the
// path through 95 is hit there and pays the payoff at 95, which is 0 too.
TEST(RainbowPricingFunction, WindowNoExtremeCanReachDrawsNothing) {
    const auto call = std::make_shared<GridFunction1D>(Grid1D(std::vector<double>{0.0, 100.0, 101.0}),
                                                       std::vector<double>{0.0, 0.0, 1.0},
                                                       Zureduzad::Numerics::Interpolation::LINEAR,
                                                       Zureduzad::Numerics::Extrapolation::LINEAR);
    for (const double level : {0.0, 95.0}) {
        SCOPED_TRACE(level);
        Bar b;
        b.start = day(-400);
        b.lower = b.upper = level;
        b.hit = b.noHit = call;
        Drive d(functionOf(productOf({b}, {seasoned()})), {{100, 100, 100}, {90, 110, 130}});
        d.run();
        const bool draws = level > 0.0;
        EXPECT_EQ(d.f->logUniforms().size(), draws ? 3u : 0u);
        EXPECT_EQ(d.f->udlMins().size1(), draws ? 1u : 0u);
        EXPECT_EQ(d.f->barrierHits().test(0, 0), draws);
        EXPECT_EQ(d.f->results(), (std::vector<double>{0.0, 10.0, 30.0}));
    }
    // A value at or below 0 is still refused, as the drawn extremes would be.
    Bar b;
    b.start = day(-400);
    b.lower = b.upper = 0.0;
    b.noHit = call;
    Drive d(functionOf(productOf({b}, {seasoned()})), {{100}, {-5}});
    d.init();
    EXPECT_RAISES(d.step(1), "Exception Error: wrong min / max. 1.0000000000000000364e-10 -5 -5");
}

TEST(RainbowPricingFunction, SetUpErrors) {
    const auto spec = productOf({Bar()}, {single()});
    struct Case {
        const char* name;
        std::function<void()> run;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"one thread range entry",
         [&] {
             auto f = functionOf(spec);
             f->initialize(Matrix(1, 2, 1.0), Grid1D(f->simTimes()), {0}, {{"SPOT_A", "VARIANCE_A"}}, {1});
         },
         "Exception Error number of threads < 1"},
        {"basket member without a process",
         [&] {
             auto broken = productOf({Bar()}, {single()});
             broken->udls_[0]->basket_ = {"Z"};
             Drive(functionOf(broken), {{100}}).init();
         },
         "Exception Cannot find basket constituent Z"},
        {"barrier start off the grid",
         [&] {
             Bar b;
             b.start = day(5);
             auto f = functionOf(productOf({b}, {single()}));
             f->initialize(Matrix(1, 2, 1.0), Grid1D(std::vector<double>{0.0, 30 / 365.0, 40 / 365.0}), {0},
                           {{"SPOT_A", "VARIANCE_A"}}, {0, 1});
         },
         "Exception Error could not find barrrier start date 2025-Jan-06 00:00:00in time grid for barrier 0"},
        {"observation date off the grid",
         [&] {
             Bar b;
             b.obs = {day(20)};
             auto f = functionOf(productOf({b}, {single()}));
             f->initialize(Matrix(1, 2, 1.0), Grid1D(std::vector<double>{0.0, 30 / 365.0, 40 / 365.0}), {0},
                           {{"SPOT_A", "VARIANCE_A"}}, {0, 1});
         },
         "Exception Error could not find barrrier observation date 2025-Jan-21 00:00:00 in time grid for barrier 0"},
        {"non-zero maxDelta",
         [&] { Drive(functionOf(spec, nullptr, {}, nullptr, 0.01), {{100}}).init(); },
         "Exception Error: maxDelta != 0 not yet supported."},
        {"updateFwd twice at one index",
         [&] {
             Drive d(functionOf(spec), {{100}, {100}, {100}});
             d.init();
             d.f->updateFwd(d.states[0], 0, Matrix(1, 1, 1.0));
         },
         "Exception Error: incorrect order when calling updateFwd() 0 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_RAISES(c.run(), c.error);
    }
    // Without paths maxDelta is never looked at.
    EXPECT_NO_THROW(Drive(functionOf(spec, nullptr, {}, nullptr, 0.01), {std::vector<double>()}).init());
    static_assert(std::has_virtual_destructor<PricingFunction>::value, "owned through the base");
}

TEST(RainbowPricingFunction, UnderlyingsMeetTheirProcessesByName) {
    // Spots far apart per name, so that any other pairing pays another basket;
    // "X" is a process of the scenario that no underlying of the product takes.
    const std::map<std::string, std::vector<double> > spots{
        {"A", {100, 90, 130}}, {"B", {50, 70, 20}}, {"C", {200, 260, 150}}, {"X", {1e6, 1e6, 1e6}}};
    struct Case {
        std::vector<std::string> names, processes;
    };
    const std::vector<Case> cases = {
        {{"A", "B"}, {"A", "B"}},           {{"A", "B"}, {"B", "A"}},           {{"A", "B"}, {"B", "X", "A"}},
        {{"A", "B", "C"}, {"A", "B", "C"}}, {{"A", "B", "C"}, {"C", "B", "A"}}, {{"A", "B", "C"}, {"B", "C", "A"}},
        {{"A", "B", "C"}, {"C", "A", "B"}}, {{"A", "B", "C"}, {"X", "C", "A", "B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.processes));
        const auto spec = weightedBasket(c.names);
        const std::vector<double> results = resultsWithProcessesIn(spec, c.processes, spots);
        // Bit for bit what the processes in the order of the ids pay.
        EXPECT_EQ(results, resultsWithProcessesIn(spec, c.names, spots));
        const double w[] = {1.0, 2.0, 4.0};
        for (std::size_t i = 0; i < results.size(); ++i) {
            double basket = 0.0;
            for (std::size_t k = 0; k < c.names.size(); ++k) basket += w[k] * spots.at(c.names[k])[i];
            EXPECT_DOUBLE_EQ(results[i], basket) << "path " << i;
        }
    }
    // A name without a process, or with two, is refused naming both lists.
    const auto spec = weightedBasket({"A", "B", "C"});
    EXPECT_RAISES(resultsWithProcessesIn(spec, {"C", "A"}, spots),
                  "Exception RainbowPricingFunction: no process for underlying B of R; the processes are for 'C', "
                  "'A' (each process named by its first state, 'SPOT_' and the id)");
    EXPECT_RAISES(resultsWithProcessesIn(spec, {"C", "A", "B", "A"}, spots),
                  "Exception RainbowPricingFunction: two processes for underlying A of R");
}

TEST(RainbowPricingFunction, SimulationTimesAndCashflowDates) {
    Bar b;
    b.start = day(-10);
    b.end = day(30);
    b.pay = day(35);
    auto u = seasoned();
    u->fixingDates_ = {day(-3), day(12)};
    const auto f = functionOf(productOf({b}, {u}, day(40)), nullptr, {day(5), day(20), day(40), day(50), day(60)});
    // The third date is the expiry: three dates stay.
    EXPECT_EQ(f->cashflowDates(), (std::vector<ptime>{day(5), day(20), day(40)}));
    std::vector<double> expected;
    for (int n : {0, 5, 12, 20, 30, 35, 40}) expected.push_back(n / 365.0);
    ASSERT_EQ(f->simTimes().size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_DOUBLE_EQ(f->simTimes()[k], expected[k]);
}

TEST(RainbowPricingFunction, PastHitsAndKnownCashflows) {
    Bar hitInPast;  // hit inside its window before today, pays 7 at day 20
    hitInPast.start = day(-30);
    hitInPast.end = day(10);
    hitInPast.wasHit = day(-5);
    hitInPast.pastCashFlow = 7.0;
    hitInPast.pay = day(20);
    hitInPast.links = {{3, false}};
    Bar endedInPast;  // window over before today without a hit, pays 3 at day 30
    endedInPast.start = day(-30);
    endedInPast.end = day(-2);
    endedInPast.pastCashFlow = 3.0;
    endedInPast.pay = day(30);
    Bar hitBeforeWindow;  // a "hit" before its window start counts as none
    hitBeforeWindow.start = day(-10);
    hitBeforeWindow.end = day(-1);
    hitBeforeWindow.wasHit = day(-20);
    hitBeforeWindow.pay = day(30);
    hitBeforeWindow.pastCashFlow = 1.0;
    Bar switchedOff;  // switched off by the first barrier's past hit
    switchedOff.lower = 1e9;
    const auto dsc = std::make_shared<DiscountCurve>("DSC", kVal, 0.05, DayCounter::Act365Fixed);
    Drive d(functionOf(productOf({hitInPast, endedInPast, hitBeforeWindow, switchedOff}, {seasoned()}), dsc),
            std::vector<std::vector<double> >(5, std::vector<double>{100, 100}));
    d.run();
    EXPECT_EQ(d.f->knownCashflows().size(), 3u);
    for (std::size_t k = 0; k < d.grid.size(); ++k)
        EXPECT_NEAR(d.f->discountFactors()[k], std::exp(-0.05 * d.grid[k]), 1e-12);
    const double expected = 7.0 * std::exp(-0.05 * 20 / 365.0) + 4.0 * std::exp(-0.05 * 30 / 365.0);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(d.f->results()[i], expected, 1e-12);
        EXPECT_TRUE(d.f->barrierHits().test(i, 0));
        EXPECT_FALSE(d.f->barrierHits().test(i, 2));
        EXPECT_FALSE(d.f->activeBarriers().test(i, 3));
        EXPECT_TRUE(d.f->pathCashflows(i).empty());
    }
}

// More barriers than one word of flags holds: every path starts with the
// same two-word rows of activity and past hits, whatever its index.
TEST(RainbowPricingFunction, FlagRowsOfManyBarriersStartEqualOnEveryPath) {
    std::vector<Bar> bars(70);
    for (Bar& b : bars) {
        b.obs = {day(30)};
        b.lower = 1e9;  // never hit
    }
    bars[1].active = false;
    bars[66].active = false;
    bars[65].start = day(-30);
    bars[65].wasHit = day(-5);
    bars[3].start = day(-30);
    bars[3].wasHit = day(-5);
    Drive d(functionOf(productOf(bars, {single()})), std::vector<std::vector<double> >(3, std::vector<double>(5, 100)));
    d.init();
    for (std::size_t i = 0; i < 5; ++i)
        for (std::size_t b = 0; b < bars.size(); ++b) {
            EXPECT_EQ(d.f->activeBarriers().test(i, b), b != 1 && b != 66) << "path " << i << " barrier " << b;
            EXPECT_EQ(d.f->barrierHits().test(i, b), b == 3 || b == 65) << "path " << i << " barrier " << b;
        }
}

TEST(RainbowPricingFunction, PayIndicesDecideWhenBookedFlowsArePaid) {
    Bar paysAtHit;  // pay date before the window start: paid at the hit node
    paysAtHit.start = day(10);
    paysAtHit.end = day(20);
    paysAtHit.obs = {day(20)};
    paysAtHit.lower = 105;
    paysAtHit.hit = constant(2.0);
    paysAtHit.pay = day(5);
    Bar neverPaid;  // pay date before today, not before the start: pay index -1, booked, never paid
    neverPaid.start = day(-5);
    neverPaid.end = day(20);
    neverPaid.obs = {day(20)};
    neverPaid.lower = 105;
    neverPaid.hit = constant(5.0);
    neverPaid.pay = day(-1);
    Drive d(functionOf(productOf({paysAtHit, neverPaid}, {single()})), {{100, 100}, {100, 100}, {100, 100},
                                                                          {110, 100}, {110, 100}});
    d.run();
    const auto node20 = 3u;
    ASSERT_NEAR(d.grid[node20], 20 / 365.0, 1e-15);
    EXPECT_EQ(d.f->payIndices(), (std::vector<long>{0, -1}));
    EXPECT_EQ(d.f->results()[0], 2.0);
    EXPECT_EQ(d.f->results()[1], 0.0);
    ASSERT_EQ(d.f->pathCashflows(0).size(), 1u);
    EXPECT_EQ(d.f->pathCashflows(0)[0].timeIndex, static_cast<std::int64_t>(node20));
    EXPECT_EQ(d.f->pathCashflows(0)[0].payIndex, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(d.f->pathCashflows(0)[0].amount, 5.0);
}

TEST(RainbowPricingFunction, ScheduleOfAContinuousWindow) {
    Bar began;  // began before today: discrete at node 0, continuous to its end
    began.start = day(-10);
    began.end = day(20);
    began.pay = day(40);
    Bar later;  // begins at day 10: discrete there, continuous after
    later.start = day(10);
    later.end = day(30);
    later.pay = day(40);
    const auto f = functionOf(productOf({began, later}, {seasoned()}));
    Drive d(f, std::vector<std::vector<double> >(5, std::vector<double>{100}));  // nodes 0, 10, 20, 30, 40
    d.init();
    using L = std::vector<std::size_t>;
    EXPECT_EQ(f->discreteBarriers(), (RainbowPricingFunction::Schedule{L{0}, L{1}, L{}, L{}, L{}}));
    EXPECT_EQ(f->continuousBarriers(), (RainbowPricingFunction::Schedule{L{}, L{0}, L{0, 1}, L{1}, L{}}));
    EXPECT_EQ(f->minMaxAggregators(), (RainbowPricingFunction::Schedule{L{}, L{0}, L{0}, L{0}, L{}}));
    EXPECT_EQ(f->computeAggregators(), (RainbowPricingFunction::Schedule{L{0}, L{}, L{}, L{}, L{}}));
    EXPECT_EQ(f->windowEndBarriers(), (RainbowPricingFunction::Schedule{L{}, L{}, L{0}, L{1}, L{}}));
}

TEST(RainbowPricingFunction, DiscreteAndContinuousHits) {
    // Band [110, +inf): the discrete test hits any value from 110; the
    // continuous one only a step whose range reaches 110.
    Bar discrete;
    discrete.start = discrete.end = day(10);
    discrete.lower = 110;
    discrete.hit = minus(0.0);
    discrete.pay = day(10);
    Bar continuous;
    continuous.start = day(0);
    continuous.end = day(10);
    continuous.lower = 110;
    continuous.hit = minus(0.0);
    continuous.pay = day(10);
    continuous.udl = 1;
    Bar zeroPayoff = continuous;  // hit, books nothing, still switches barrier 3 off
    zeroPayoff.hit = constant(0.0);
    zeroPayoff.links = {{3, false}};
    Bar victim = discrete;
    victim.lower = 0;
    const auto spec = productOf({discrete, continuous, zeroPayoff, victim}, {single(), single()});
    // Variance 0: the drawn range is exactly the two ends of the step.
    Drive d(functionOf(spec), {{100, 100, 100}, {120, 109, 110}}, 0.0);
    d.run();
    // Path 0 passes 110: every barrier hits; path 1 stays below; path 2 ends on it.
    // Barrier 0 pays 120 / 110 at the level; barrier 1 at the level 110; barrier 3 pays its value.
    EXPECT_DOUBLE_EQ(d.f->results()[0], 120 + 110);
    EXPECT_DOUBLE_EQ(d.f->results()[1], 109);  // only barrier 3
    EXPECT_DOUBLE_EQ(d.f->results()[2], 110 + 110);
    for (std::size_t i : {0u, 2u}) {
        EXPECT_TRUE(d.f->barrierHits().test(i, 1));
        EXPECT_TRUE(d.f->barrierHits().test(i, 2));
        EXPECT_FALSE(d.f->barrierHits().test(i, 3));  // switched off before its test
    }
    EXPECT_TRUE(d.f->barrierHits().test(1, 3));
    EXPECT_FALSE(d.f->barrierHits().test(1, 1));
}

TEST(RainbowPricingFunction, WindowEndReadsAComputedValue) {
    // The no-hit payment at the window end reads the value last computed for
    // its total underlying: the observation at day 10 ...
    Bar observed;
    observed.start = day(0);
    observed.end = day(30);
    observed.obs = {day(10)};
    observed.lower = 1e9;
    observed.noHit = minus(0.0);
    // ... and, for a window whose observations all lie before today, the
    // value computed at the window end itself (never an unset value).
    Bar pastObservations;
    pastObservations.start = day(-20);
    pastObservations.end = day(30);
    pastObservations.obs = {day(-10)};
    pastObservations.lower = 1e9;
    pastObservations.noHit = minus(0.0);
    pastObservations.udl = 1;
    // The past observation has its fixing (not in the band: not hit).
    auto fixed = single();
    fixed->pastFixingSpots_ = {{day(-10), {97.0}}};
    Drive d(functionOf(productOf({observed, pastObservations}, {single(), fixed})),
            {{100}, {90}, {95}});  // nodes 0, 10, 30
    d.run();
    EXPECT_DOUBLE_EQ(d.f->results()[0], 90 + 95);
    using L = std::vector<std::size_t>;
    EXPECT_EQ(d.f->computeAggregators(), (RainbowPricingFunction::Schedule{L{}, L{0}, L{1}}));
}

// A window watched continuously that began before the valuation day and is
// not decided by a hit is decided by rows of its past days: without one, a
// description converted without the valuation date priced its past as not
// hit.
TEST(RainbowPricingFunction, PastWindowsNeedRowsOfTheirDays) {
    Bar window;
    window.start = day(-10);
    window.end = day(30);
    window.lower = 110.0;
    window.hit = constant(5.0);
    const std::string refused =
        "Exception R: barrier 0 is watched continuously from 2024-12-22 to 2025-01-31 and began before the "
        "valuation date 2025-01-01, but no fixing of A lies on a day from 2024-12-22 to 2024-12-31; give the "
        "fixings of those days, which decide the window's past";
    struct Case {
        const char* name;
        std::function<void(Bar&, Bar&, U&)> change;
        bool priced;
    };
    const std::vector<Case> cases = {
        {"no rows", [](Bar&, Bar&, U&) {}, false},
        {"rows of the valuation day and later only",
         [](Bar&, Bar&, U& u) { u.pastFixingSpots_ = {{kVal, {100.0}}, {day(3), {120.0}}}; }, false},
        {"a row before the window", [](Bar&, Bar&, U& u) { u.pastFixingSpots_ = {{day(-11), {100.0}}}; }, false},
        {"a hit recorded after the valuation day", [](Bar& w, Bar&, U&) { w.wasHit = day(3); }, false},
        {"a row of a past day", [](Bar&, Bar&, U& u) { u.pastFixingSpots_ = {{day(-4), {100.0}}}; }, true},
        {"a hit recorded", [](Bar& w, Bar&, U&) { w.wasHit = day(-2); }, true},
        {"switched off by a past hit",
         [](Bar&, Bar& other, U&) {
             other.start = day(-10);
             other.wasHit = day(-1);
             other.links = {{0, false}};
         },
         true},
        {"a band below every level", [](Bar& w, Bar&, U&) { w.lower = w.upper = 0.0; }, true},
        {"not watched", [](Bar& w, Bar&, U&) { w.active = false; }, true},
        {"beginning on the valuation day", [](Bar& w, Bar&, U&) { w.start = kVal + boost::posix_time::hours(9); },
         true},
        {"a product whose last payment is behind",
         [](Bar& w, Bar& other, U&) { w.end = w.pay = other.end = other.pay = other.start = day(-2); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bar w = window, other;
        other.start = other.end = day(20);
        other.pay = day(20);
        auto u = single();
        c.change(w, other, *u);
        const auto spec = productOf({w, other}, {u}, std::max(w.pay, other.pay));
        if (c.priced)
            EXPECT_NO_THROW(functionOf(spec));
        else
            EXPECT_RAISES(functionOf(spec), refused);
    }
}

// A window's hit is recorded at the time of the row that decided it, matched
// to the window by calendar day: a row of the morning hits a window that
// starts that afternoon, as the window check reads it.
TEST(RainbowPricingFunction, HitOnTheWindowsFirstDayCountsAtAnyTime) {
    Bar w;
    w.start = day(-3) + boost::posix_time::hours(17);
    w.end = day(30);
    w.lower = 110.0;
    w.hit = constant(5.0);
    w.pay = day(30);
    w.wasHit = day(-3) + boost::posix_time::hours(9);
    w.pastCashFlow = 5.0;
    Drive d(functionOf(productOf({w}, {single()})), {{100}, {100}, {100}});
    d.run();
    EXPECT_TRUE(d.f->barrierHits().test(0, 0));
    ASSERT_EQ(d.f->knownCashflows().size(), 1u);
    EXPECT_DOUBLE_EQ(d.f->results()[0], 5.0);
    // A row of an earlier day is no hit of the window.
    w.wasHit = day(-4);
    w.pastCashFlow = 0.0;
    auto u = single();
    u->pastFixingSpots_ = {{day(-2), {100.0}}};
    Drive later(functionOf(productOf({w}, {u})), {{100}, {100}, {100}});
    later.run();
    EXPECT_FALSE(later.f->barrierHits().test(0, 0));
    EXPECT_DOUBLE_EQ(later.f->results()[0], 0.0);
}

// An observation before the valuation date that is not recorded as hit is
// decided by the fixing of that date: without one it was dropped as missed
// (an autocallable observed yesterday priced 96.62 against 99.95).
TEST(RainbowPricingFunction, PastObservationsNeedTheirFixings) {
    Bar yesterday;
    yesterday.start = yesterday.end = day(-1);
    yesterday.pay = day(1);
    Bar listed;
    listed.start = day(-20);
    listed.end = day(30);
    listed.obs = {day(-10), day(10)};
    auto basket = std::make_shared<U>(std::vector<std::string>{"A", "B"}, std::vector<double>{1.0, 1.0},
                                      std::vector<double>(), std::vector<double>(), std::vector<double>{1.0, 1.0},
                                      std::vector<double>{1.0, 0.0}, kMax, -kMax, 0.0, U::ReferenceValueType::None,
                                      U::TimeAggregationType::None, U::Dates(), 0.0, U::TimeAggregationType::None,
                                      U::Dates(), U::PastFixings(), U::AggregationType::WorstOf);
    EXPECT_RAISES(functionOf(productOf({yesterday}, {basket})),
                  "Exception R: the observation on 2024-12-31 lies before the valuation date 2025-01-01, but no "
                  "fixing of A, B on that date is given; give the fixing");
    EXPECT_RAISES(functionOf(productOf({listed}, {basket})),
                  "Exception R: the observation on 2024-12-22 lies before the valuation date 2025-01-01, but no "
                  "fixing of A, B on that date is given; give the fixing");
    // With the fixing (matched by calendar date), or recorded as hit, or
    // observed on the valuation date itself, the product is priced.
    basket->pastFixingSpots_ = {{day(-1) + boost::posix_time::hours(17), {101.0, 99.0}}};
    EXPECT_NO_THROW(functionOf(productOf({yesterday}, {basket})));
    basket->pastFixingSpots_.clear();
    Bar hit = yesterday;
    hit.wasHit = day(-1);
    EXPECT_NO_THROW(functionOf(productOf({hit}, {basket})));
    Bar today = yesterday;
    today.start = today.end = kVal;
    EXPECT_NO_THROW(functionOf(productOf({today}, {basket})));
}

TEST(RainbowPricingFunction, CashflowSlicesByPayNode) {
    Bar pays;
    pays.start = pays.end = day(10);
    pays.hit = constant(1.0);
    pays.pay = day(10);
    Bar paysLate = pays;
    paysLate.hit = constant(2.0);
    paysLate.pay = day(30);
    const auto spec = productOf({pays, paysLate}, {single()});
    Drive d(functionOf(spec, nullptr, {day(10), day(20), day(30)}), {{100}, {100}, {100}, {100}});
    d.run();  // nodes 0, 10, 20, 30
    // A flow paid at slice time k - 1 lands in slice k; from the second-to-last
    // slice time on everything lands in the last.
    EXPECT_EQ(d.f->cashflowBuckets(), (std::vector<std::size_t>{0, 1, 2, 2}));
    const auto& slices = d.f->getCashflowSlices()->cashflowSlices;
    ASSERT_EQ(slices.size(), 3u);
    EXPECT_EQ(slices[0][0], 0.0);
    EXPECT_EQ(slices[1][0], 1.0);
    EXPECT_EQ(slices[2][0], 2.0);
    EXPECT_FALSE(functionOf(spec)->getCashflowSlices());
}

TEST(RainbowPricingFunction, ScenarioFunctionsShareTheBaseVariates) {
    Bar b;
    b.lower = 120;
    b.hit = constant(1.0);
    const auto spec = productOf({b}, {single()});
    const std::vector<std::vector<double> > spots = {
        {100, 100, 100}, {104, 98, 101}, {103, 97, 99}, {110, 100, 90}, {100, 100, 100}};
    Drive base(functionOf(spec), spots, 0.09);
    Drive bumped(functionOf(spec, nullptr, {}, base.f), spots, 0.09);
    base.init();
    bumped.init();
    for (std::size_t k = 1; k < base.grid.size(); ++k) {
        base.step(k);
        bumped.step(k);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(bumped.f->udlMins()(0, i), base.f->udlMins()(0, i));
            EXPECT_EQ(bumped.f->udlMaxs()(0, i), base.f->udlMaxs()(0, i));
        }
    }
    EXPECT_EQ(&bumped.f->logUniforms(), &base.f->logUniforms());
    EXPECT_LT(base.f->logUniforms()[0], 0.0);
}

// What a function adds to the needs checked before the paths are made is
// what its initialisation checks: per path its result, the value of its one
// underlying, the extremes of a continuous window that can be hit and a
// variate (only without a base function whose variates it reads), one word
// of flags for each of the two rows, and the list that keeps the window's
// flow from its hit to its payment at day 30.
TEST(RainbowPricingFunction, NeedsAddedBeforeThePathsAreMadeAreThoseItsInitialisationChecks) {
    using Zureduzad::Utilities::MemoryLimit;
    Bar window;
    window.lower = 120;
    window.hit = constant(1.0);
    const auto spec = productOf({window}, {single()});
    const std::vector<std::vector<double> > spots(3, std::vector<double>(4, 100.0));
    Drive base(functionOf(spec), spots, 0.09);
    Drive bumped(functionOf(spec, nullptr, {}, base.f), spots, 0.09);
    std::vector<MemoryLimit::Need> needs;
    base.f->addMemoryNeeds(needs, base.grid, 4);
    bumped.f->addMemoryNeeds(needs, bumped.grid, 4);
    const double list = static_cast<double>(sizeof(std::vector<RainbowPricingFunction::CashFlow>)) +
                        MemoryLimit::heapBlockBytes(sizeof(RainbowPricingFunction::CashFlow));
    const std::string what = "RainbowPricingFunction: R: the values of 4 paths (numberOfSimulations) for 1 "
                             "underlyings and 1 barriers";
    // Counted in 8-byte values (what a refusal names), not in paths.
    ASSERT_EQ(needs.size(), 2u);
    EXPECT_EQ(needs[0].bytesPerValue, sizeof(double));
    EXPECT_EQ(needs[1].bytesPerValue, sizeof(double));
    EXPECT_EQ(needs[0].count * needs[0].bytesPerValue,
              4.0 * (5.0 * sizeof(double) + 2.0 * sizeof(std::uint64_t) + list));
    EXPECT_EQ(needs[1].count * needs[1].bytesPerValue,
              4.0 * (4.0 * sizeof(double) + 2.0 * sizeof(std::uint64_t) + list));
    EXPECT_EQ(needs[0].what, what);
    EXPECT_EQ(needs[1].what, what);
    // Nothing was laid out on the functions themselves.
    EXPECT_TRUE(base.f->payIndices().empty());

    TessrinTest::LogCapture log(Zureduzad::DEBUG);
    base.init();
    bumped.init();
    for (const auto& need : needs) {
        std::ostringstream logged;
        logged << "MemoryLimit: " << what << " is estimated at " << need.count * need.bytesPerValue << " bytes";
        EXPECT_NE(log.text().find(logged.str()), std::string::npos) << logged.str() << "\n" << log.text();
    }
}

// --- Independent Monte Carlo checks under flat volatility -----------------

double normalCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// P(X <= a, Y <= b) for standard normals of correlation rho:
// the integral of phi(x) Phi((b - rho x) / sqrt(1 - rho^2)) up to a, by Simpson's rule.
double bivariateNormalCdf(double a, double b, double rho) {
    const double lo = -10.0, hi = std::min(a, 10.0);
    if (hi <= lo) return 0.0;
    const int n = 4000;
    const double h = (hi - lo) / n, s = std::sqrt(1.0 - rho * rho);
    double sum = 0.0;
    for (int k = 0; k <= n; ++k) {
        const double x = lo + k * h;
        const double fx = std::exp(-0.5 * x * x) / std::sqrt(2.0 * M_PI) * normalCdf((b - rho * x) / s);
        sum += fx * (k == 0 || k == n ? 1.0 : (k % 2 ? 4.0 : 2.0));
    }
    return sum * h / 3.0;
}

double blackScholesCall(double s, double k, double r, double sigma, double t) {
    const double d1 = (std::log(s / k) + (r + 0.5 * sigma * sigma) * t) / (sigma * std::sqrt(t));
    return s * normalCdf(d1) - k * std::exp(-r * t) * normalCdf(d1 - sigma * std::sqrt(t));
}

// Stulz (1982): calls on the minimum and the maximum of two lognormal assets
// without dividends.
struct Stulz {
    double cMin, cMax;
};
Stulz stulz(double s1, double s2, double k, double r, double v1, double v2, double rho, double t) {
    const double sq = std::sqrt(t);
    const double v = std::sqrt(v1 * v1 + v2 * v2 - 2.0 * rho * v1 * v2);
    const double d = (std::log(s1 / s2) + 0.5 * v * v * t) / (v * sq);
    const double y1 = (std::log(s1 / k) + (r + 0.5 * v1 * v1) * t) / (v1 * sq);
    const double y2 = (std::log(s2 / k) + (r + 0.5 * v2 * v2) * t) / (v2 * sq);
    const double rho1 = (v1 - rho * v2) / v, rho2 = (v2 - rho * v1) / v;
    const double df = std::exp(-r * t);
    Stulz out;
    out.cMin = s1 * bivariateNormalCdf(y1, -d, -rho1) + s2 * bivariateNormalCdf(y2, d - v * sq, -rho2) -
               k * df * bivariateNormalCdf(y1 - v1 * sq, y2 - v2 * sq, rho);
    out.cMax = s1 * bivariateNormalCdf(y1, d, rho1) + s2 * bivariateNormalCdf(y2, -d + v * sq, rho2) -
               k * df * (1.0 - bivariateNormalCdf(-y1 + v1 * sq, -y2 + v2 * sq, rho));
    return out;
}

struct McPrice {
    double value, error;
};

// Simulates the product on lognormal spots (one process per id, ascending)
// under constant correlation and returns the discounted mean with its error.
McPrice simulate(const std::shared_ptr<const RainbowSpecification>& spec, const std::vector<double>& spots,
                 const std::vector<double>& vols, double rho, double r, std::uint64_t paths, std::uint64_t threads,
                 std::uint64_t stepsPerYear) {
    Scenario s;
    s.name = "base";
    std::size_t rank = 0;
    for (const auto& id : spec->getUdlIds()) {
        s.processes.push_back(
            std::make_shared<LognormalVarianceTestProcess>(id.first, rank, spots[rank], r, vols[rank]));
        ++rank;
    }
    Matrix corr(rank, rank, rho);
    for (std::size_t k = 0; k < rank; ++k) corr(k, k) = 1.0;
    s.rng = std::make_shared<ConstantCorrelationGaussianGenerator>(corr, false, 5);
    PathGeneratorParameter param;
    param.numberOfSimulations = paths;
    param.maxNumThreads = threads;
    param.numberOfTimeStepsPerYear = stepsPerYear;
    const auto dsc = std::make_shared<DiscountCurve>("DSC", kVal, r, DayCounter::Act365Fixed);
    auto f = std::make_shared<RainbowPricingFunction>(kVal, kDc, spec, dsc, nullptr, 0.0, std::vector<ptime>());
    PathGenerator pg({s}, f->simTimes(), param);
    std::vector<double> means;
    Matrix moments;
    pg.evaluate(means, moments, {f});
    return {means[0], std::sqrt((moments(0, 0) - means[0] * means[0]) / double(paths))};
}

TEST(RainbowPricingFunction, CallsOnMinAndMaxAgreeWithStulz) {
    const double s1 = 100, s2 = 95, k = 100, r = 0.03, v1 = 0.2, v2 = 0.3, rho = 0.5, t = 1.0;
    const Stulz closed = stulz(s1, s2, k, r, v1, v2, rho, t);
    // The closed forms add up to the two vanilla calls.
    EXPECT_NEAR(closed.cMin + closed.cMax, blackScholesCall(s1, k, r, v1, t) + blackScholesCall(s2, k, r, v2, t),
                1e-8);
    const ptime expiry = day(365);
    for (const bool best : {false, true}) {
        SCOPED_TRACE(best ? "max" : "min");
        // Ranked basket of A and B less the strike; paid when not negative.
        auto u = std::make_shared<U>(std::vector<std::string>{"A", "B"}, std::vector<double>{1, 1},
                                     std::vector<double>(), std::vector<double>(), std::vector<double>{1, 1},
                                     best ? std::vector<double>{0, 1} : std::vector<double>{1, 0}, kMax, -kMax, -k,
                                     U::ReferenceValueType::None, U::TimeAggregationType::None, U::Dates(), 0.0,
                                     U::TimeAggregationType::None, U::Dates(), U::PastFixings(),
                                     U::AggregationType::General);
        Bar payoff;
        payoff.start = payoff.end = payoff.pay = expiry;
        payoff.lower = 0.0;
        payoff.hit = minus(0.0);
        const auto spec = productOf({payoff}, {u}, expiry);
        const McPrice mc = simulate(spec, {s1, s2}, {v1, v2}, rho, r, 200000, 2, 4);
        EXPECT_NEAR(mc.value, best ? closed.cMax : closed.cMin, 3.0 * mc.error);
        EXPECT_LT(mc.error, 0.1);
    }
}

TEST(RainbowPricingFunction, ContinuousBarrierThroughTheBridgeAgreesWithClosedForms) {
    const double s = 100, h = 85, k = 100, r = 0.03, sigma = 0.25, t = 1.0;
    const ptime expiry = day(365);
    const double sq = sigma * std::sqrt(t), mu = r - 0.5 * sigma * sigma;
    // One-touch paying 1 at expiry: P(min S <= H) of a drifted Brownian motion in log space.
    const double touch = normalCdf((std::log(h / s) - mu * t) / sq) +
                         std::pow(h / s, 2.0 * mu / (sigma * sigma)) * normalCdf((std::log(h / s) + mu * t) / sq);
    // Down-and-out call with H <= K: the call less the down-and-in call.
    const double lambda = (r + 0.5 * sigma * sigma) / (sigma * sigma);
    const double y = std::log(h * h / (s * k)) / sq + lambda * sq;
    const double downIn = s * std::pow(h / s, 2 * lambda) * normalCdf(y) -
                          k * std::exp(-r * t) * std::pow(h / s, 2 * lambda - 2) * normalCdf(y - sq);
    const double downOut = blackScholesCall(s, k, r, sigma, t) - downIn;

    Bar touchBarrier;  // watched continuously over [today, expiry], band [0, H]
    touchBarrier.start = kVal;
    touchBarrier.end = touchBarrier.pay = expiry;
    touchBarrier.lower = 0.0;
    touchBarrier.upper = h;
    touchBarrier.hit = constant(1.0);
    const McPrice oneTouch = simulate(productOf({touchBarrier}, {single()}, expiry), {s}, {sigma}, 0.0, r, 200000, 2,
                                      50);
    EXPECT_NEAR(oneTouch.value, std::exp(-r * t) * touch, 3.0 * oneTouch.error);

    Bar knockOut = touchBarrier;  // a hit switches the call off
    knockOut.hit = nullptr;
    knockOut.links = {{1, false}};
    Bar call;
    call.start = call.end = call.pay = expiry;
    call.lower = k;
    call.hit = minus(k);
    const McPrice doc = simulate(productOf({knockOut, call}, {single()}, expiry), {s}, {sigma}, 0.0, r, 200000, 2, 50);
    EXPECT_NEAR(doc.value, downOut, 3.0 * doc.error);
    // Watching only at the grid nodes would overprice it clearly.
    EXPECT_GT(blackScholesCall(s, k, r, sigma, t) - downOut, 20 * doc.error);
}

}  // namespace RainbowPricingFunctionTestUnit
}  // namespace
