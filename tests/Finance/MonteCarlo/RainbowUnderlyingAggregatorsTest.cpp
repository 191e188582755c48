#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MonteCarlo/RainbowUnderlyingAggregators.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "support/ErrorText.h"

namespace {
namespace RainbowUnderlyingAggregatorsTestUnit {

using namespace Zureduzad::Finance;
using namespace Zureduzad::Finance::MonteCarlo;
using boost::posix_time::ptime;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::Matrix;
using U = RainbowUnderlyingSpec;

constexpr double kMax = std::numeric_limits<double>::max();
const ptime kVal(boost::gregorian::date(2025, 1, 1));
const DayCounter kDc(DayCounter::Act365Fixed);

// Grid node k lies 10 k days after the valuation date.
ptime dayOf(int node) { return kVal + boost::gregorian::days(10 * node); }
Grid1D gridOf(std::size_t nodes) {
    std::vector<double> t;
    for (std::size_t k = 0; k < nodes; ++k) t.push_back(10.0 * k / 365.0);
    return Grid1D(t);
}

struct Args {
    std::vector<std::string> basket{"A", "B", "C"};
    std::vector<double> w{0.5, 1.0, 2.0}, caps, floors, before{1.0, 2.0, 1.0}, after{1.0, 1.0, 1.0};
    double cap = kMax, floor = -kMax, offset = 3.0;
    U::ReferenceValueType::Type refType = U::ReferenceValueType::None;
    U::TimeAggregationType::Type refAgg = U::TimeAggregationType::None;
    std::vector<ptime> refDates;
    double strike = 0.0;
    U::TimeAggregationType::Type timeAgg = U::TimeAggregationType::None;
    std::vector<ptime> fixDates;
    U::PastFixings past;
    U::AggregationType::Type type = U::AggregationType::Basket;
};

std::shared_ptr<U> specOf(const Args& a) {
    return std::make_shared<U>(a.basket, a.w, a.caps, a.floors, a.before, a.after, a.cap, a.floor, a.offset,
                               a.refType, a.refAgg, a.refDates, a.strike, a.timeAgg, a.fixDates, a.past, a.type);
}

// Members with a spot and a variance each, side by side.
std::vector<std::vector<std::string> > descriptionsOf(const std::vector<std::string>& basket) {
    std::vector<std::vector<std::string> > d;
    for (const auto& id : basket) d.push_back({"SPOT_" + id, "VARIANCE_" + id});
    return d;
}
std::vector<std::size_t> offsetsOf(std::size_t n) {
    std::vector<std::size_t> o;
    for (std::size_t j = 0; j < n; ++j) o.push_back(2 * j);
    return o;
}

std::shared_ptr<RainbowUnderlyingAggregator> make(const std::shared_ptr<U>& spec, std::size_t paths = 2,
                                                  std::size_t nodes = 8) {
    return RainbowUnderlyingAggregatorFactory::create(spec, kVal, kDc, descriptionsOf(spec->basket_),
                                                      offsetsOf(spec->basket_.size()), gridOf(nodes), {0, paths});
}

// One row of spots per path, variance 0.04 after every spot.
Matrix stateOf(const std::vector<std::vector<double> >& spots, double variance = 0.04) {
    Matrix s(spots.size(), 2 * spots[0].size(), variance);
    for (std::size_t i = 0; i < spots.size(); ++i)
        for (std::size_t j = 0; j < spots[i].size(); ++j) s(i, 2 * j) = spots[i][j];
    return s;
}

std::vector<double> computeAt(RainbowUnderlyingAggregator& a, const Matrix& s, long index) {
    std::vector<double> out(a.pathCount());
    a.compute(out.data(), s, index);
    return out;
}

// Two paths: spots (100, 80, 120) and (90, 110, 70); with w = (0.5, 1, 2) and
// b = (1, 2, 1) the weighted members are (50, 160, 240) and (45, 220, 140).
const Matrix kSpots = stateOf({{100, 80, 120}, {90, 110, 70}});

TEST(RainbowUnderlyingAggregator, BasketFormulasOnHandMadeStates) {
    struct Case {
        const char* name;
        std::function<void(Args&)> change;
        double path0, path1;
    };
    const std::vector<Case> cases = {
        {"plain sum plus offset", [](Args&) {}, 3 + 450, 3 + 405},
        {"rank weight a0 scales the sum", [](Args& a) { a.after = {2, 2, 2}; }, 3 + 900, 3 + 810},
        {"sorted (0,0,1) takes the best", [](Args& a) { a.after = {0, 0, 1}; }, 3 + 240, 3 + 220},
        {"sorted (1,0,0) takes the worst", [](Args& a) { a.after = {1, 0, 0}; }, 3 + 50, 3 + 45},
        {"sorted (0.5,0.3,0.2) by rank", [](Args& a) { a.after = {0.5, 0.3, 0.2}; },
         3 + 0.5 * 50 + 0.3 * 160 + 0.2 * 240, 3 + 0.5 * 45 + 0.3 * 140 + 0.2 * 220},
        // y = (50, 170, 240) and (45, 170, 140): member caps (60, 150, -) and
        // floors (-, 170, -); the basket cap 400 binds on the first path.
        {"member and basket bounds",
         [](Args& a) {
             a.caps = {60, 150, kMax};
             a.floors = {-kMax, 170, -kMax};
             a.cap = 400;
             a.floor = 0;
         },
         3 + 400, 3 + 355},
        // Sorted bounded members: the worst is 50 and 45, the basket floor 48
        // lifts the second; the offset comes once, after the basket bounds.
        {"bounds with sorting",
         [](Args& a) {
             a.caps = {60, 150, kMax};
             a.floors = {-kMax, 170, -kMax};
             a.after = {1, 0, 0};
             a.floor = 48;
         },
         3 + 50, 3 + 48},
        // Only the basket cap is set; empty member lists bound nothing.
        {"empty member lists mean no member bound",
         [](Args& a) { a.cap = 420; }, 3 + 420, 3 + 405},
        {"empty member lists with a basket floor", [](Args& a) { a.floor = 430; }, 3 + 450, 3 + 430},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Args a;
        c.change(a);
        auto agg = make(specOf(a));
        const auto out = computeAt(*agg, kSpots, 0);
        EXPECT_DOUBLE_EQ(out[0], c.path0);
        EXPECT_DOUBLE_EQ(out[1], c.path1);
    }
}

TEST(RainbowUnderlyingAggregator, ReferencesAndTimeAggregation) {
    // Spots of path 0 and path 1 at nodes 1, 2, 3 and 4.
    const std::vector<Matrix> states = {stateOf({{100, 80, 120}, {90, 110, 70}}), stateOf({{110, 90, 100}, {95, 100, 60}}),
                                        stateOf({{90, 70, 140}, {85, 120, 80}}), stateOf({{120, 85, 130}, {100, 105, 75}})};
    const auto spot = [&](std::size_t node, std::size_t path, std::size_t j) { return states[node - 1](path, 2 * j); };
    const double w[] = {0.5, 1.0, 2.0}, b[] = {1.0, 2.0, 1.0};

    {
        SCOPED_TRACE("FwdStartSingle, Mean over three reference dates");
        Args a;
        a.refType = U::ReferenceValueType::FwdStartSingle;
        a.refAgg = U::TimeAggregationType::Mean;
        a.refDates = {dayOf(1), dayOf(2), dayOf(3)};
        auto agg = make(specOf(a));
        for (long d = 1; d <= 3; ++d) agg->update(states[d - 1], d);
        const auto out = computeAt(*agg, states[3], 4);
        for (std::size_t i = 0; i < 2; ++i) {
            double expected = a.offset;
            for (std::size_t j = 0; j < 3; ++j) {
                const double mean = (spot(1, i, j) + spot(2, i, j) + spot(3, i, j)) / 3.0;
                EXPECT_NEAR(agg->referenceFactors()(i, j), 3.0 / (w[j] * 3.0 * mean), 1e-15);
                expected += b[j] * spot(4, i, j) / mean;
            }
            EXPECT_NEAR(out[i], expected, 1e-12);
        }
    }
    {
        SCOPED_TRACE("FwdStartBasket, Max over two reference dates");
        Args a;
        a.offset = 0.0;
        a.refType = U::ReferenceValueType::FwdStartBasket;
        a.refAgg = U::TimeAggregationType::Max;
        a.refDates = {dayOf(1), dayOf(2)};
        auto agg = make(specOf(a));
        agg->update(states[0], 1);
        agg->update(states[1], 2);
        const auto basket = [&](std::size_t node, std::size_t i) {
            double s = 0;
            for (std::size_t j = 0; j < 3; ++j) s += w[j] * b[j] * spot(node, i, j);
            return s;
        };
        const auto out = computeAt(*agg, states[3], 4);
        for (std::size_t i = 0; i < 2; ++i)
            EXPECT_NEAR(out[i], basket(4, i) / std::max(basket(1, i), basket(2, i)), 1e-14);
        // The floating strike subtracts kappa times the reference instead.
        a.refType = U::ReferenceValueType::FloatingStrikeBasket;
        a.refAgg = U::TimeAggregationType::Min;
        a.strike = 0.9;
        auto floating = make(specOf(a));
        floating->update(states[0], 1);
        floating->update(states[1], 2);
        const auto f = computeAt(*floating, states[3], 4);
        for (std::size_t i = 0; i < 2; ++i)
            EXPECT_NEAR(f[i], basket(4, i) - 0.9 * std::min(basket(1, i), basket(2, i)), 1e-12);
    }
    for (const auto agg : {U::TimeAggregationType::Mean, U::TimeAggregationType::Min, U::TimeAggregationType::Max}) {
        SCOPED_TRACE(U::TimeAggregationType::toString(agg));
        Args a;
        a.basket = {"A"};
        a.w = a.before = a.after = {1.0};
        a.offset = 0.0;
        a.timeAgg = agg;
        a.fixDates = {dayOf(1), dayOf(3), dayOf(4)};
        auto g = make(specOf(a));
        EXPECT_EQ(g->updateIndices(), (std::vector<long>{1, 3, 4}));
        for (long d : {1L, 2L, 3L}) g->update(states[d - 1], d);  // node 2 is no fixing
        EXPECT_RAISES(computeAt(*g, states[2], 3), "Exception Access to total udl before last fixing date!");
        g->update(states[3], 4);
        const auto out = computeAt(*g, states[3], 4);
        for (std::size_t i = 0; i < 2; ++i) {
            const double x1 = spot(1, i, 0), x3 = spot(3, i, 0), x4 = spot(4, i, 0);
            const double expected = agg == U::TimeAggregationType::Mean  ? (x1 + x3 + x4) / 3.0
                                    : agg == U::TimeAggregationType::Min ? std::min(x1, std::min(x3, x4))
                                                                         : std::max(x1, std::max(x3, x4));
            EXPECT_DOUBLE_EQ(out[i], expected);
        }
    }
}

TEST(RainbowUnderlyingAggregator, PastDatesComeFromThePastFixings) {
    Args a;
    a.refType = U::ReferenceValueType::FwdStartSingle;
    a.refAgg = U::TimeAggregationType::Mean;
    const ptime past1 = kVal - boost::gregorian::days(20), past2 = kVal - boost::gregorian::days(10);
    a.refDates = {past1, past2, dayOf(2)};
    a.past = {{past2, {50, 40, 60}}, {past1, {100, 80, 120}}, {kVal - boost::gregorian::days(5), {1, 1, 1}}};
    auto agg = make(specOf(a));
    EXPECT_EQ(agg->referenceIndices(), (std::vector<long>{-3, -2, 2}));
    EXPECT_EQ(agg->updateIndices(), (std::vector<long>{2}));
    const Matrix third = stateOf({{70, 60, 90}, {70, 60, 90}});
    agg->update(third, 2);
    const double mean[] = {(100 + 50 + 70) / 3.0, (80 + 40 + 60) / 3.0, (120 + 60 + 90) / 3.0};
    const auto out = computeAt(*agg, kSpots, 3);
    EXPECT_NEAR(out[0], 3 + 100 / mean[0] + 2 * 80 / mean[1] + 120 / mean[2], 1e-12);

    // Closing fixings are dated at their publication time, later in the day
    // of the dates they fix: they are read by their day.
    const boost::posix_time::hours close(17);
    a.past = {{past2 + close, {50, 40, 60}}, {past1 + close, {100, 80, 120}}};
    auto late = make(specOf(a));
    EXPECT_EQ(late->referenceIndices(), (std::vector<long>{-2, -1, 2}));
    late->update(third, 2);
    EXPECT_EQ(computeAt(*late, kSpots, 3), out);
    // Two rows of one day must agree.
    a.past.push_back({past2, {50, 40, 61}});
    EXPECT_RAISES(make(specOf(a)), "Exception two different fixings of the basket on 2024-12-22");

    a.past = {{past2, {50, 40, 60}}};
    EXPECT_RAISES(make(specOf(a)), "Exception Error the reference date 2024-12-12 lies before the valuation date, but "
                                   "no fixing of its day is given");
    a.past = {{past2, {50, 40, 60}}, {past1, {100, 80}}};
    EXPECT_RAISES(make(specOf(a)), "Exception Error the vector of reference spots does not fit");
}

// A past fixing date (of a mean, say) is read by its day as a reference date
// is: the mean of a closing fixing of 80 and a simulated 120 is 100.
TEST(RainbowUnderlyingAggregator, PastFixingDatesAreReadByTheirDay) {
    Args a;
    a.basket = {"A"};
    a.w = a.before = a.after = {1.0};
    a.offset = 0.0;
    a.timeAgg = U::TimeAggregationType::Mean;
    const ptime past = kVal - boost::gregorian::days(10);
    a.fixDates = {past, dayOf(2)};
    a.past = {{past + boost::posix_time::hours(17), {80.0}}};
    auto g = make(specOf(a));
    const Matrix later = stateOf({{120.0}, {60.0}});
    g->update(later, 2);
    EXPECT_EQ(computeAt(*g, later, 2), (std::vector<double>{100.0, 70.0}));
    a.past = {{past - boost::gregorian::days(1), {80.0}}};
    EXPECT_RAISES(make(specOf(a)), "Exception Error the fixing date 2024-12-22 lies before the valuation date, but no "
                                   "fixing of its day is given");
}

TEST(RainbowUnderlyingAggregator, ConstructionErrors) {
    auto spec = specOf(Args());
    const auto dsc = descriptionsOf(spec->basket_);
    const auto off = offsetsOf(3);
    struct Case {
        const char* name;
        std::function<void()> build;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"no thread range",
         [&] { RainbowUnderlyingAggregatorFactory::create(spec, kVal, kDc, dsc, off, gridOf(4), {2}); },
         "Exception Error number of threads < 1"},
        {"two weights for three ids",
         [&] {
             auto s = specOf(Args());
             s->underlyingWeights_ = {1, 1};
             RainbowUnderlyingAggregatorFactory::create(s, kVal, kDc, {dsc[0], dsc[1]}, {0, 2}, gridOf(4), {0, 2});
         },
         "Exception Error the dimension of the basket and the weights are different 2 3"},
        {"descriptions for two members",
         [&] { RainbowUnderlyingAggregatorFactory::create(spec, kVal, kDc, {dsc[0], dsc[1]}, off, gridOf(4), {0, 2}); },
         "Exception Error the dimension of the path descriptions  and the basket dimension are different 3 2"},
        {"empty descriptions",
         [&] {
             auto d = dsc;
             d[1].clear();
             RainbowUnderlyingAggregatorFactory::create(spec, kVal, kDc, d, off, gridOf(4), {0, 2});
         },
         "Exception Error the dimension of the path descriptions for process 1 is zero."},
        {"wrong spot name",
         [&] {
             auto d = dsc;
             d[0][0] = "SPOT_B";
             RainbowUnderlyingAggregatorFactory::create(spec, kVal, kDc, d, off, gridOf(4), {0, 2});
         },
         "Exception Error path description[0][0] must be SPOT_A but is: SPOT_B"},
        {"reference date off the grid",
         [&] {
             Args a;
             a.refType = U::ReferenceValueType::FwdStartBasket;
             a.refDates = {kVal + boost::gregorian::days(15)};
             make(specOf(a));
         },
         "Exception Error could not find the reference date in the time grid"},
        {"worst-of with fixing date",
         [&] {
             Args a;
             a.type = U::AggregationType::WorstOf;
             a.after = {1, 0, 0};
             a.fixDates = {dayOf(2)};
             a.timeAgg = U::TimeAggregationType::Mean;
             make(specOf(a));
         },
         "Exception Error you have specified fixing dates for a worst of which makes no sense"},
        {"worst-of with two reference dates",
         [&] {
             Args a;
             a.type = U::AggregationType::WorstOf;
             a.after = {1, 0, 0};
             a.refType = U::ReferenceValueType::FwdStartSingle;
             a.refDates = {dayOf(1), dayOf(2)};
             make(specOf(a));
         },
         "Exception Error more than one reference date is not supported for aggregation type 2"},
        {"worst-of with rank weights (1, 0.5)",
         [&] {
             Args a;
             a.basket = {"A", "B"};
             a.w = a.before = {1, 1};
             a.after = {1, 0.5};
             a.type = U::AggregationType::WorstOf;
             make(specOf(a));
         },
         "Exception Error weights after sort are not (a,0,0,0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_RAISES(c.build(), c.error);
    }
}

TEST(RainbowUnderlyingAggregator, ComputeBeforeTheReferenceIsRefused) {
    Args a;
    a.refType = U::ReferenceValueType::FwdStartBasket;
    a.refDates = {dayOf(1), dayOf(3)};
    auto agg = make(specOf(a));
    agg->update(kSpots, 1);
    EXPECT_RAISES(computeAt(*agg, kSpots, 2), "Exception Access to total udl before last reference date!");
    agg->update(kSpots, 3);
    EXPECT_NO_THROW(computeAt(*agg, kSpots, 3));

    std::vector<double> v(2, 100.0), lo(2), hi(2), lu(2, 0.0);
    Matrix g(3, 3, 0.0);
    auto early = make(specOf(a));
    EXPECT_RAISES(early->computeInclMinMax(v.data(), lo.data(), hi.data(), kSpots, 0, lu.data(), g),
                  "Exception Access to fwd start worst of before fwd start date!");
    Args capped;
    capped.cap = 1e9;  // never reached, still refused
    EXPECT_RAISES(make(specOf(capped))->computeInclMinMax(v.data(), lo.data(), hi.data(), kSpots, 1, lu.data(), g),
                  "Exception Brownian bridge for min / max not possible if caps or floors are defined!");
    Args fixed;
    fixed.timeAgg = U::TimeAggregationType::Mean;
    fixed.fixDates = {dayOf(2)};
    EXPECT_RAISES(make(specOf(fixed))->computeInclMinMax(v.data(), lo.data(), hi.data(), kSpots, 1, lu.data(), g),
                  "Exception Error: Brownian bridge for udl with fixing indices not supported.");
    // A member without a variance state cannot be bridged.
    auto plain = RainbowUnderlyingAggregatorFactory::create(specOf(Args()), kVal, kDc, {{"SPOT_A"}, {"SPOT_B"}, {"SPOT_C"}},
                                                           {0, 2, 4}, gridOf(4), {0, 2});
    EXPECT_RAISES_STARTING(plain->computeInclMinMax(v.data(), lo.data(), hi.data(), kSpots, 1, lu.data(), g),
                           "Exception Error: Brownian bridge needs the variance after the spot of member 0");
}

TEST(RainbowUnderlyingAggregator, WorstOfRelativeToItsReference) {
    Args a;
    a.type = U::AggregationType::WorstOf;
    a.after = {2, 0, 0};
    a.refType = U::ReferenceValueType::FwdStartSingle;
    a.refDates = {dayOf(1)};
    auto agg = make(specOf(a));
    EXPECT_TRUE(std::dynamic_pointer_cast<WorstOfAggregator>(agg));
    EXPECT_RAISES(computeAt(*agg, kSpots, 0), "Exception Access to fwd start worst of before fwd start date!");
    const Matrix later = stateOf({{120, 60, 180}, {99, 121, 63}});
    agg->update(kSpots, 1);
    const auto out = computeAt(*agg, later, 2);
    // F_ij = w_j / S_ref, so the value is a0 min_j w_j S_j / S_ref with w = (0.5, 1, 2).
    EXPECT_DOUBLE_EQ(out[0], 2 * std::min(0.5 * 120 / 100.0, std::min(60 / 80.0, 2 * 180 / 120.0)));
    EXPECT_DOUBLE_EQ(out[1], 2 * std::min(0.5 * 99 / 90.0, std::min(121 / 110.0, 2 * 63 / 70.0)));
    // Without a reference the factors are the weights: a0 * min_j w_j S_j.
    Args plain = a;
    plain.refType = U::ReferenceValueType::None;
    plain.refDates.clear();
    const auto p = computeAt(*make(specOf(plain)), kSpots, 0);
    EXPECT_DOUBLE_EQ(p[0], 2 * 50.0);
    EXPECT_DOUBLE_EQ(p[1], 2 * 45.0);
}

// The drawn maximum M of a Brownian bridge from y to v with variance s2 over
// the step satisfies P(max > M) = exp(-2 (M - y)(M - v) / s2) = 1 - u, and
// the minimum m likewise with (y - m)(v - m); lambda = ln(1 - u).
TEST(RainbowUnderlyingAggregator, BridgeExtremesSolveTheCrossingProbability) {
    Args a;
    a.basket = {"A"};
    a.w = a.before = a.after = {1.0};
    a.offset = 0.0;
    auto agg = make(specOf(a), 4);
    const double dt = 10.0 / 365.0, variance = 0.04;
    Matrix s = stateOf({{110}, {110}, {90}, {10}}, variance);
    s(3, 1) = 100.0;  // a volatility of 1000% pushes the drawn minimum below zero
    std::vector<double> value{100, 100, 100, 100}, lo(4), hi(4);
    const std::vector<double> lambda{0.0, std::log(0.5), std::log(0.01), std::log(1e-300)};
    Matrix g(1, 1, 1.0);
    agg->computeInclMinMax(value.data(), lo.data(), hi.data(), s, 1, lambda.data(), g);
    // lambda = 0: the extremes are the two ends.
    EXPECT_DOUBLE_EQ(hi[0], 110.0);
    EXPECT_DOUBLE_EQ(lo[0], 100.0);
    EXPECT_DOUBLE_EQ(value[0], 110.0);
    for (std::size_t i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        const double y = 100.0, v = s(i, 0), s2 = v * v * variance * dt;
        EXPECT_EQ(value[i], v);
        EXPECT_GT(hi[i], std::max(y, v));
        EXPECT_LT(lo[i], std::min(y, v));
        EXPECT_NEAR(-2.0 * (hi[i] - y) * (hi[i] - v) / s2, lambda[i], 1e-9);
        EXPECT_NEAR(-2.0 * (y - lo[i]) * (v - lo[i]) / s2, lambda[i], 1e-9);
    }
    // A minimum at or below zero is floored at 1e-10.
    EXPECT_EQ(lo[3], 1e-10);

    // Two members under a correlation factor: W sums (a_k x_k sigma_k
    // sum_{m >= k} G_km)^2 over the members ranked by x.
    Args two;
    two.basket = {"A", "B"};
    two.w = {1.0, 2.0};
    two.before = {1.0, 1.0};
    two.after = {0.25, 0.75};
    two.offset = 1.0;
    auto pair = make(specOf(two), 1);
    const Matrix st = [] {
        Matrix m(1, 4);
        m(0, 0) = 100;   // x = 100, sigma 0.3
        m(0, 1) = 0.09;
        m(0, 2) = 40;    // x = 80, sigma 0.2: ranked first
        m(0, 3) = 0.04;
        return m;
    }();
    Matrix factor(2, 2, 0.0);
    factor(0, 0) = 1.0;
    factor(0, 1) = 0.5;
    factor(1, 1) = 0.8;
    std::vector<double> v1{150.0}, l1(1), h1(1), lam{std::log(0.3)};
    pair->computeInclMinMax(v1.data(), l1.data(), h1.data(), st, 1, lam.data(), factor);
    const double V = 1.0 + 0.25 * 80 + 0.75 * 100;
    const double W = std::pow(0.25 * 80 * 0.2 * 1.5, 2) + std::pow(0.75 * 100 * 0.3 * 0.8, 2);
    EXPECT_DOUBLE_EQ(v1[0], V);
    EXPECT_NEAR(-2.0 * (h1[0] - 150.0) * (h1[0] - V) / (W * dt), lam[0], 1e-9);
    EXPECT_NEAR(-2.0 * (150.0 - l1[0]) * (V - l1[0]) / (W * dt), lam[0], 1e-9);

    // The worst-of takes the smallest member and its own variance.
    Args worst = two;
    worst.type = U::AggregationType::WorstOf;
    worst.after = {0.5, 0.0};
    worst.offset = 0.0;
    auto w = make(specOf(worst), 1);
    std::vector<double> v2{30.0}, l2(1), h2(1);
    w->computeInclMinMax(v2.data(), l2.data(), h2.data(), st, 1, lam.data(), factor);
    const double x = 80.0, s2 = 0.25 * x * x * 0.04 * dt;
    EXPECT_DOUBLE_EQ(v2[0], 0.5 * x);
    EXPECT_NEAR(-2.0 * (h2[0] - 30.0) * (h2[0] - 40.0) / s2, lam[0], 1e-9);
}

TEST(RainbowUnderlyingAggregator, DestroyedThroughTheBase) {
    // The worst-of variant is owned through the base class; its own
    // destructor runs (the family's destructor is virtual).
    static_assert(std::has_virtual_destructor<RainbowUnderlyingAggregator>::value, "virtual destructor");
    Args a;
    a.type = U::AggregationType::WorstOf;
    a.after = {1, 0, 0};
    std::unique_ptr<RainbowUnderlyingAggregator> p(new WorstOfAggregator(
        specOf(a), kVal, kDc, descriptionsOf(a.basket), offsetsOf(3), gridOf(4), {0, 2}));
    EXPECT_EQ(p->memberCount(), 3u);
}

}  // namespace RainbowUnderlyingAggregatorsTestUnit
}  // namespace
