#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/VolatilitySurfaceShifted.h"
#include "Finance/MarketData/VolatilitySurfaceShiftedFwd.h"
#include "Finance/Model/BuehlerLocalVolParameters.h"
#include "Finance/Model/CorrelationModelConstant.h"
#include "Finance/Model/CorrelationModelLocalGuyon.h"
#include "Finance/Model/CorrelationModelLocalPairwise.h"
#include "Finance/PathGeneration/DiscretizedBuehlerLocalVolProcess.h"
#include "Finance/PathGeneration/PathGenerator.h"
#include "Finance/PathGeneration/PricingFunction.h"
#include "Finance/Pricing/EquityGreeksScenarios.h"
#include "Finance/Pricing/GlobalSettings.h"
#include "Finance/Pricing/PricingRequest.h"
#include "Finance/Pricing/PricingResults.h"
#include "support/ErrorText.h"
#include "support/TerminalPayoff.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace EquityGreeksScenariosTestUnit {

using Zureduzad::Finance::EquityGreeksScenarios;
using Zureduzad::Finance::PricingRequest;
using Zureduzad::Finance::PricingResults;
using Table = EquityGreeksScenarios::ScenarioIndexTable;
using Matrix = EquityGreeksScenarios::Matrix;

// Per-path results of every scenario (rows: scenarios, columns: paths), from
// which the scenario means and the mean products are formed as the path
// generator forms them.
struct ScenarioSample {
    std::vector<std::vector<double> > paths;

    std::vector<double> means() const {
        std::vector<double> out;
        for (const auto& row : paths) {
            double s = 0.0;
            for (double x : row) s += x;
            out.push_back(s / row.size());
        }
        return out;
    }
    Matrix moments() const {
        Matrix m(paths.size(), paths.size());
        for (std::size_t a = 0; a < paths.size(); ++a)
            for (std::size_t b = 0; b < paths.size(); ++b) {
                double s = 0.0;
                for (std::size_t k = 0; k < paths[a].size(); ++k) s += paths[a][k] * paths[b][k];
                m(a, b) = s / paths[a].size();
            }
        return m;
    }
    // Mean and standard error of the per-path quotient (sum c_k X_k) / d,
    // computed path by path: the independent reference.
    std::pair<double, double> quotient(const std::vector<std::pair<std::size_t, double> >& weights, double d) const {
        const std::size_t n = paths[0].size();
        double s = 0.0, s2 = 0.0;
        for (std::size_t k = 0; k < n; ++k) {
            double q = 0.0;
            for (const auto& w : weights) q += w.second * paths[w.first][k];
            q /= d;
            s += q;
            s2 += q * q;
        }
        const double mean = s / n;
        return {mean, std::sqrt((s2 / n - mean * mean) / n)};
    }
};

Table emptyTable() { return Table(2, std::vector<EquityGreeksScenarios::ScenarioIndexMap>(2)); }

// Index tables of the scenario list for n underlyings with cross bumps:
// base, single spot bumps, cross spot bumps, single vol bumps, cross vol bumps.
void fillTable(Table& t, std::size_t n, std::size_t& next, bool cross) {
    for (std::size_t i = 0; i < n; ++i) {
        t[1][1][{i, i}] = next++;
        t[0][0][{i, i}] = next++;
    }
    if (!cross) return;
    for (std::size_t i = 1; i < n; ++i)
        for (std::size_t j = 0; j < i; ++j) {
            t[1][0][{i, j}] = next;
            t[0][1][{j, i}] = next++;
            t[0][1][{i, j}] = next;
            t[1][0][{j, i}] = next++;
            t[1][1][{j, i}] = next;
            t[1][1][{i, j}] = next++;
            t[0][0][{j, i}] = next;
            t[0][0][{i, j}] = next++;
        }
}

// Deterministic, strongly correlated scenario results on a few paths.
ScenarioSample sampleOf(std::size_t scenarios, std::size_t pathCount) {
    ScenarioSample s;
    for (std::size_t a = 0; a < scenarios; ++a) {
        std::vector<double> row;
        for (std::size_t k = 0; k < pathCount; ++k) {
            const double common = std::sin(1.3 * k + 0.2) * 10.0 + 50.0;
            row.push_back(common * (1.0 + 0.01 * a) + 0.3 * std::cos(0.7 * k * (a + 1)));
        }
        s.paths.push_back(row);
    }
    return s;
}

void expectPair(const PricingResults& r, PricingResults::ResultType type, const std::string& f1,
                const std::string& f2, const std::pair<double, double>& expected) {
    const auto got = r.getFull(type, f1, f2);
    EXPECT_NEAR(got.first, expected.first, 1e-9 * (1.0 + std::fabs(expected.first))) << f1 << "/" << f2;
    EXPECT_NEAR(got.second, expected.second, 1e-7 * (1.0 + std::fabs(expected.second))) << f1 << "/" << f2;
}

TEST(EquityGreeksScenariosComputeGreeks, NoFlagsWritesOnlyPriceAndCleanPrice) {
    const ScenarioSample sample = sampleOf(1, 7);
    PricingResults r;
    PricingRequest request;
    EquityGreeksScenarios::computeGreeks(r, sample.means(), sample.moments(), 7, emptyTable(), {}, {1.0, 2.0},
                                         emptyTable(), 0.001, {"A", "B"}, request);
    EXPECT_EQ(r.getResults().size(), 2u);
    const auto expected = sample.quotient({{0, 1.0}}, 1.0);
    expectPair(r, PricingResults::PRICE, "", "", expected);
    expectPair(r, PricingResults::CLEAN_PRICE, "", "", expected);
    EXPECT_GT(expected.second, 0.0);
}

TEST(EquityGreeksScenariosComputeGreeks, TwoUnderlyingsAllFlagsAgreeWithPathwiseQuotients) {
    const std::size_t n = 2;
    Table spot = emptyTable(), vol = emptyTable();
    std::size_t next = 1;
    fillTable(spot, n, next, true);
    fillTable(vol, n, next, true);
    ASSERT_EQ(next, 1 + 2 * (2 * n + 2 * n * (n - 1)));  // 17 scenarios
    const ScenarioSample sample = sampleOf(next, 11);
    const std::vector<double> h = {0.5, 0.25};
    const double v = 0.001;

    PricingRequest request;
    request.delta_ = request.crossGamma_ = request.vega_ = request.crossVolga_ = true;
    request.vegaScale_ = 0.01;
    PricingResults r;
    EquityGreeksScenarios::computeGreeks(r, sample.means(), sample.moments(), 11, spot, h, {100.0, 50.0}, vol, v,
                                         {"A", "B"}, request);

    // PRICE, CLEAN_PRICE, 2 DELTA, 3 GAMMA, 2 VEGA, 3 VOLGA.
    EXPECT_EQ(r.getResults().size(), 12u);
    EXPECT_EQ(r.getResults().count("GAMMA__A__B"), 0u);
    EXPECT_EQ(r.getResults().count("VOLGA__A__B"), 0u);
    EXPECT_EQ(r.getResults().count("GAMMA__B__A"), 1u);
    EXPECT_EQ(r.getResults().count("VOLGA__B__A"), 1u);

    const std::vector<std::string> ids = {"A", "B"};
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t su = spot[1][1][{i, i}], sd = spot[0][0][{i, i}];
        expectPair(r, PricingResults::DELTA, ids[i], "", sample.quotient({{su, 1.0}, {sd, -1.0}}, 2.0 * h[i]));
        expectPair(r, PricingResults::GAMMA, ids[i], ids[i],
                   sample.quotient({{su, 1.0}, {0, -2.0}, {sd, 1.0}}, h[i] * h[i]));
        const std::size_t vu = vol[1][1][{i, i}], vd = vol[0][0][{i, i}];
        auto vega = sample.quotient({{vu, 1.0}, {vd, -1.0}}, 2.0 * v);
        expectPair(r, PricingResults::VEGA, ids[i], "", {vega.first * 0.01, vega.second * 0.01});
        auto volga = sample.quotient({{vu, 1.0}, {0, -2.0}, {vd, 1.0}}, v * v);
        expectPair(r, PricingResults::VOLGA, ids[i], ids[i], {volga.first * 1e-4, volga.second * 1e-4});
    }
    // Four corners of the pair (B, A): up-up, up-down, down-up, down-down.
    const auto corners = [](const Table& t) {
        return std::vector<std::pair<std::size_t, double> >{
            {t[1][1].at({1, 0}), 1.0}, {t[1][0].at({1, 0}), -1.0}, {t[0][1].at({1, 0}), -1.0}, {t[0][0].at({1, 0}), 1.0}};
    };
    expectPair(r, PricingResults::GAMMA, "B", "A", sample.quotient(corners(spot), 4.0 * h[1] * h[0]));
    const auto crossVolga = sample.quotient(corners(vol), 4.0 * v * v);
    expectPair(r, PricingResults::VOLGA, "B", "A", {crossVolga.first * 1e-4, crossVolga.second * 1e-4});
}

TEST(EquityGreeksScenariosComputeGreeks, CrossFlagsWithOneUnderlyingWriteOnlyTheDiagonal) {
    Table spot = emptyTable(), vol = emptyTable();
    std::size_t next = 1;
    fillTable(spot, 1, next, false);
    fillTable(vol, 1, next, false);
    ASSERT_EQ(next, 5u);
    const ScenarioSample sample = sampleOf(next, 5);
    PricingRequest request;
    request.delta_ = request.crossGamma_ = request.vega_ = request.crossVolga_ = true;
    PricingResults r;
    EquityGreeksScenarios::computeGreeks(r, sample.means(), sample.moments(), 5, spot, {0.5}, {100.0}, vol, 0.001,
                                         {"A"}, request);
    EXPECT_EQ(r.getResults().size(), 6u);
    EXPECT_EQ(r.getResults().count("GAMMA__A__A"), 1u);
    EXPECT_EQ(r.getResults().count("VOLGA__A__A"), 1u);
}

TEST(EquityGreeksScenariosComputeGreeks, VegaOfAVolatilityPriceDifferenceIsScaledPerVolPoint) {
    // Hand-made statistics: base 10, vol up 10.01, vol down 9.99, no variance.
    const std::vector<double> prices = {10.0, 10.01, 9.99};
    Matrix m(3, 3);
    for (std::size_t a = 0; a < 3; ++a)
        for (std::size_t b = 0; b < 3; ++b) m(a, b) = prices[a] * prices[b];
    Table vol = emptyTable();
    vol[1][1][{0, 0}] = 1;
    vol[0][0][{0, 0}] = 2;
    PricingRequest request;
    request.vega_ = true;
    PricingResults r;
    EquityGreeksScenarios::computeGreeks(r, prices, m, 1000, emptyTable(), {}, {}, vol, 0.001, {"A"}, request);
    EXPECT_NEAR(r.get(PricingResults::VEGA, "A", ""), 0.02 / 0.002 * 0.01, 1e-9);
    // The variance estimate cancels to rounding noise: the error is 0, never NaN.
    EXPECT_EQ(r.getFull(PricingResults::VEGA, "A", "").second, 0.0);
    EXPECT_EQ(r.getFull(PricingResults::PRICE, "", "").second, 0.0);
    // Diagonal volga uses the base price: (10.01 - 20 + 9.99) / v^2 = 0 up to rounding.
    EXPECT_NEAR(r.get(PricingResults::VOLGA, "A", "A"), 0.0, 1e-3);
    EXPECT_EQ(r.getResults().count("DELTA__A__"), 0u);
}

TEST(EquityGreeksScenariosComputeGreeks, DegenerateInputsGiveZeroErrorsNotFailures) {
    // Second moment below the squared mean (rounding): error 0.
    Matrix m(1, 1);
    m(0, 0) = 4.0 - 1e-12;
    PricingResults r;
    PricingRequest request;
    EquityGreeksScenarios::computeGreeks(r, {2.0}, m, 10, emptyTable(), {}, {}, emptyTable(), 0.0, {}, request);
    EXPECT_EQ(r.getFull(PricingResults::PRICE, "", "").first, 2.0);
    EXPECT_EQ(r.getFull(PricingResults::PRICE, "", "").second, 0.0);

    // A zero bump gives an undefined value with error 0.
    const ScenarioSample sample = sampleOf(3, 4);
    Table spot = emptyTable();
    spot[1][1][{0, 0}] = 1;
    spot[0][0][{0, 0}] = 2;
    request.delta_ = true;
    EquityGreeksScenarios::computeGreeks(r, sample.means(), sample.moments(), 4, spot, {0.0}, {1.0}, emptyTable(),
                                         0.0, {"A"}, request);
    EXPECT_FALSE(std::isfinite(r.get(PricingResults::DELTA, "A", "")));
    EXPECT_EQ(r.getFull(PricingResults::DELTA, "A", "").second, 0.0);
    EXPECT_EQ(r.getFull(PricingResults::GAMMA, "A", "A").second, 0.0);
}

TEST(EquityGreeksScenariosComputeGreeks, PathCountAboveTheSignedRangeConvertsToAPositiveDouble) {
    Matrix m(1, 1);
    m(0, 0) = 5.0;  // variance 1
    PricingResults r;
    const std::uint64_t huge = std::numeric_limits<std::uint64_t>::max();
    EquityGreeksScenarios::computeGreeks(r, {2.0}, m, huge, emptyTable(), {}, {}, emptyTable(), 0.0, {},
                                         PricingRequest());
    EXPECT_NEAR(r.getFull(PricingResults::PRICE, "", "").second, 1.0 / std::sqrt(18446744073709551616.0), 1e-22);
}

TEST(EquityGreeksScenariosComputeGreeks, MissingScenarioIsRefusedNotReadPastTheEnd) {
    Matrix m(1, 1);
    m(0, 0) = 1.0;
    Table spot = emptyTable();
    spot[1][1][{0, 0}] = 1;
    spot[0][0][{0, 0}] = 2;
    PricingRequest request;
    request.delta_ = true;
    PricingResults r;
    EXPECT_RAISES(EquityGreeksScenarios::computeGreeks(r, {1.0}, m, 1, spot, {0.5}, {1.0}, emptyTable(), 0.0,
                                                       {"A"}, request),
                  "Exception Scenario 1 has no price: 1 scenario prices given.");
    // A table without the requested bump is refused as well.
    EXPECT_NE(TessrinTest::quietErrorOf([&] {
                  EquityGreeksScenarios::computeGreeks(r, {1.0}, m, 1, emptyTable(), {0.5}, {1.0}, emptyTable(), 0.0,
                                                       {"A"}, request);
              }),
              "");
}

// ---- Scenario construction ----

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;
using Zureduzad::Finance::PathGeneration::DiscretizedBuehlerLocalVolProcess;

const ptime kRef = time_from_string("2024-01-02 00:00:00");
const ptime kExpiry = time_from_string("2025-01-02 00:00:00");

std::shared_ptr<const VolatilitySurface> surfaceOf(const std::string& id, double spot, double sigma) {
    auto ir = std::make_shared<DiscountCurve>(id + "-IR", kRef, 0.03, DayCounter::Act365Fixed);
    auto fwd = std::make_shared<EquityForwardCurve>(kRef, spot, ir, nullptr, nullptr, nullptr, true);
    return std::make_shared<VolatilitySurface>(id, kRef, fwd, DayCounter::Act365Fixed, sigma);
}

Matrix correlationOf(std::size_t n, double rho) {
    Matrix c(n, n, rho);
    for (std::size_t i = 0; i < n; ++i) c(i, i) = 1.0;
    return c;
}

std::shared_ptr<const CorrelationModel> constantModel(std::size_t n) {
    return std::make_shared<CorrelationModelConstant>(correlationOf(n, 0.5));
}

std::shared_ptr<const CorrelationModel> pairwiseModel(std::size_t n) {
    std::vector<std::string> ids;
    std::vector<double> scales;
    for (std::size_t i = 0; i < n; ++i) {
        ids.push_back("U" + std::to_string(i));
        scales.push_back(100.0);
    }
    auto model = std::make_shared<CorrelationModelLocalPairwise>(
        correlationOf(n, 0.6), correlationOf(n, 0.1), ids,
        Zureduzad::Numerics::Grid::Grid1D(std::vector<double>{0.9, 1.1}), scales);
    model->addLocalCorrelationFunction(1.0, correlationOf(2, 0.4));
    return model;
}

std::shared_ptr<const CorrelationModel> guyonModel() {
    Matrix lambda(2, 2);
    lambda(0, 0) = 0.2;
    lambda(0, 1) = 0.6;
    lambda(1, 0) = 0.4;
    lambda(1, 1) = 0.8;
    return std::make_shared<CorrelationModelLocalGuyon>(correlationOf(2, 0.5), correlationOf(2, 0.9), lambda,
                                                        std::vector<double>{0.5, 1.0},
                                                        std::vector<double>{90.0, 110.0}, "IDX",
                                                        std::vector<std::string>{"U0", "U1"},
                                                        std::vector<double>{0.5, 0.5}, true,
                                                        std::vector<double>{95.0, 105.0});
}

// Sets the global correlation stickiness for one test and restores it.
struct StickinessGuard {
    CorrelationStickyType::Type saved = GlobalSettings::correlationStickyType.getType();
    explicit StickinessGuard(const std::string& type) { GlobalSettings::correlationStickyType = type; }
    ~StickinessGuard() { GlobalSettings::correlationStickyType = CorrelationStickyType::toString(saved); }
};

struct Built {
    EquityGreeksScenarios::Scenarios scenarios;
    Table spot, vol;
    std::vector<double> spotShifts;
};

PricingRequest requestOf(bool delta, bool crossGamma, bool vega, bool crossVolga) {
    PricingRequest r;
    r.delta_ = delta;
    r.crossGamma_ = crossGamma;
    r.vega_ = vega;
    r.crossVolga_ = crossVolga;
    return r;
}

Built build(std::size_t n, const PricingRequest& request, const std::shared_ptr<const CorrelationModel>& model,
            const std::vector<double>& qto = {}, const EquityGreeksScenarios::Surfaces& fx = {}) {
    Built b;
    std::vector<std::string> ids;
    EquityGreeksScenarios::Surfaces vols;
    for (std::size_t i = 0; i < n; ++i) {
        ids.push_back("U" + std::to_string(i));
        vols.push_back(surfaceOf(ids.back(), 100.0 + 10.0 * i, 0.2 + 0.05 * i));
    }
    MonteCarloPricingParameter param;
    param.mcParam.rngSeed = 42;
    EquityGreeksScenarios::createBuehlerLocalVolScenarios(b.scenarios, b.spot, b.spotShifts, b.vol, request, param,
                                                          kRef, ids, vols, qto, fx, kExpiry, model);
    return b;
}

std::shared_ptr<const DiscretizedBuehlerLocalVolProcess> processIn(const PathGeneration::Scenario& s, std::size_t k) {
    return std::dynamic_pointer_cast<const DiscretizedBuehlerLocalVolProcess>(s.processes.at(k));
}

TEST(EquityGreeksScenariosBuild, ScenarioCountsFollowTheRequest) {
    struct Case {
        std::size_t n;
        PricingRequest request;
        std::size_t count;
    } cases[] = {
        {2, requestOf(false, false, false, false), 1},
        {2, requestOf(false, true, false, true), 1},   // cross flags alone add nothing
        {1, requestOf(true, true, true, true), 5},     // no cross scenario with one underlying
        {2, requestOf(true, false, false, false), 5},  // 1 + 2n
        {2, requestOf(true, true, false, false), 9},   // 1 + 2n + 2n(n-1)
        {3, requestOf(true, true, true, true), 37},    // 1 + 6 + 12 + 6 + 12
        {3, requestOf(true, false, true, false), 13},
    };
    for (const auto& c : cases) {
        const Built b = build(c.n, c.request, constantModel(c.n));
        EXPECT_EQ(b.scenarios.size(), c.count) << c.n;
        EXPECT_EQ(b.scenarios[0].name, "base");
        EXPECT_TRUE(b.scenarios[0].rng);
        for (std::size_t k = 0; k < c.n; ++k) EXPECT_TRUE(b.scenarios[0].processes[k]);
        if (!c.request.delta_) {
            EXPECT_TRUE(b.spot.empty());
            EXPECT_TRUE(b.spotShifts.empty());
        }
        if (!c.request.vega_) {
            EXPECT_TRUE(b.vol.empty());
        }
    }
}

TEST(EquityGreeksScenariosBuild, NamesTablesAndSharedProcessesOfThreeUnderlyings) {
    const Built b = build(3, requestOf(true, true, true, true), constantModel(3));
    ASSERT_EQ(b.scenarios.size(), 37u);
    const std::vector<std::string> expectedHead = {
        "base", "spotUp U0", "spotDown U0", "spotUp U1", "spotDown U1", "spotUp U2", "spotDown U2",
        "spotUp U1, spot down U0", "spotDown U1, spot Up U0", "spot Up U1, spot Up U0", "spot down U1, spot down U0",
        "spotUp U2, spot down U0", "spotDown U2, spot Up U0", "spot Up U2, spot Up U0", "spot down U2, spot down U0",
        "spotUp U2, spot down U1", "spotDown U2, spot Up U1", "spot Up U2, spot Up U1", "spot down U2, spot down U1",
        "volUp U0", "volDown U0", "volUp U1", "volDown U1", "volUp U2", "volDown U2",
        "volUp U1, vol down U0", "volDown U1, vol Up U0", "vol Up U1, vol Up U0", "vol down U1, vol down U0"};
    for (std::size_t k = 0; k < expectedHead.size(); ++k) EXPECT_EQ(b.scenarios[k].name, expectedHead[k]);
    EXPECT_EQ(b.scenarios[36].name, "vol down U2, vol down U1");

    // Single bumps under (i, i), cross bumps entered both ways.
    EXPECT_EQ(b.spot[1][1].at({0, 0}), 1u);
    EXPECT_EQ(b.spot[0][0].at({0, 0}), 2u);
    EXPECT_EQ(b.spot[1][0].at({2, 0}), 11u);
    EXPECT_EQ(b.spot[0][1].at({0, 2}), 11u);
    EXPECT_EQ(b.spot[0][1].at({2, 0}), 12u);
    EXPECT_EQ(b.spot[1][0].at({0, 2}), 12u);
    EXPECT_EQ(b.spot[1][1].at({2, 0}), 13u);
    EXPECT_EQ(b.spot[1][1].at({0, 2}), 13u);
    EXPECT_EQ(b.spot[0][0].at({0, 2}), 14u);
    EXPECT_EQ(b.vol[1][1].at({0, 0}), 19u);
    EXPECT_EQ(b.vol[0][1].at({1, 0}), 26u);

    // Cross scenario (2, 0) "spotUp U2, spot down U0": slot 2 from spot up
    // of U2, slot 0 from spot down of U0, slot 1 empty; no generator.
    const auto& cross = b.scenarios[11];
    EXPECT_EQ(cross.processes[2], b.scenarios[5].processes[2]);
    EXPECT_EQ(cross.processes[0], b.scenarios[2].processes[0]);
    EXPECT_FALSE(cross.processes[1]);
    EXPECT_FALSE(cross.rng);
    // A single-bump scenario sets only its own slot.
    EXPECT_TRUE(b.scenarios[3].processes[1]);
    EXPECT_FALSE(b.scenarios[3].processes[0]);
    EXPECT_FALSE(b.scenarios[3].processes[2]);

    // Absolute spot bumps h_i = S_i * 0.005, spots 100, 110, 120.
    ASSERT_EQ(b.spotShifts.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(b.spotShifts[i], (100.0 + 10.0 * i) * 0.005, 1e-12);
}

TEST(EquityGreeksScenariosBuild, BumpedProcessesSeeBumpedSpotAndVolatility) {
    const Built b = build(1, requestOf(true, false, true, false), constantModel(1));
    ASSERT_EQ(b.scenarios.size(), 5u);
    EXPECT_NEAR(processIn(b.scenarios[0], 0)->parameters()->spot(), 100.0, 1e-9);
    EXPECT_NEAR(processIn(b.scenarios[1], 0)->parameters()->spot(), 100.5, 1e-9);
    EXPECT_NEAR(processIn(b.scenarios[2], 0)->parameters()->spot(), 99.5, 1e-9);
    const auto up = processIn(b.scenarios[3], 0)->parameters()->volSurface();
    const auto down = processIn(b.scenarios[4], 0)->parameters()->volSurface();
    EXPECT_NEAR(up->calcImpliedVol(kRef, kExpiry, 1.0), 0.201, 1e-9);
    EXPECT_NEAR(down->calcImpliedVol(kRef, kExpiry, 1.0), 0.199, 1e-9);
}

TEST(EquityGreeksScenariosBuild, EveryProcessKeepsTheModelsDividendFlag) {
    // The volatility scenarios simulate dividends exactly when the base
    // scenario does, so the local-correlation generators find the dividend
    // state in every scenario.
    const std::vector<std::pair<std::shared_ptr<const CorrelationModel>, bool> > models = {
        {constantModel(2), false}, {pairwiseModel(2), true}, {guyonModel(), true}};
    for (const auto& m : models) {
        const Built b = build(2, requestOf(true, true, true, true), m.first);
        ASSERT_EQ(b.scenarios.size(), 17u);
        for (const auto& s : b.scenarios)
            for (const auto& p : s.processes) {
                if (p) {
                    EXPECT_EQ(std::dynamic_pointer_cast<const DiscretizedBuehlerLocalVolProcess>(p)->simulatesDividends(),
                              m.second)
                        << s.name;
                }
            }
    }
}

TEST(EquityGreeksScenariosBuild, SpotBumpGeneratorsFollowModelAndStickiness) {
    struct Case {
        std::string stickiness;
        std::shared_ptr<const CorrelationModel> model;
        bool ownGenerator;
    } cases[] = {
        {"STICKY_CORRELATIONS", pairwiseModel(2), false},
        {"STICKY_CORRELATION_MODEL", constantModel(2), false},
        {"SHIFTED_CORRELATION_MODEL", constantModel(2), false},
        {"STICKY_CORRELATION_MODEL", pairwiseModel(2), true},
        {"STICKY_CORRELATION_MODEL", guyonModel(), true},
        {"SHIFTED_CORRELATION_MODEL", pairwiseModel(2), true},
        {"SHIFTED_CORRELATION_MODEL", guyonModel(), true},
    };
    for (const auto& c : cases) {
        StickinessGuard guard(c.stickiness);
        const Built b = build(2, requestOf(true, true, true, true), c.model);
        ASSERT_EQ(b.scenarios.size(), 17u);
        for (std::size_t k = 1; k < b.scenarios.size(); ++k) {
            const bool single = k <= 4;
            EXPECT_EQ(static_cast<bool>(b.scenarios[k].rng), single && c.ownGenerator)
                << c.stickiness << " " << b.scenarios[k].name;
        }
    }
}

TEST(EquityGreeksScenariosBuild, ErrorsOfInputsAndStickiness) {
    const auto fx = surfaceOf("FX", 1.0, 0.1);
    EXPECT_RAISES(build(2, PricingRequest(), constantModel(2), {}, {fx}),
                  "Exception Number of fxVols (1) must equal number of underlyings (2) or equal to zero: give "
                  "qtoCorrs and fxVols one entry per volatility surface each (2), in the order of vols (0.0 and "
                  "None for an underlying in the product's currency), or leave both empty");
    EXPECT_RAISES(build(2, PricingRequest(), constantModel(2), {0.1, 0.2}, {}),
                  "Exception Number of quanto correlations (2) must equal the number of fx vols (0): give "
                  "qtoCorrs and fxVols one entry per volatility surface each (2), in the order of vols (0.0 and "
                  "None for an underlying in the product's currency), or leave both empty");
    {
        StickinessGuard guard("NONE");
        EXPECT_RAISES(EquityGreeksScenarios::createRandomNumberGeneratorSpotShift(pairwiseModel(2), 0.01, 0,
                                                                                   {100.0, 100.0}, 1),
                      "Exception unknown correlation stickiness type ");
        EXPECT_FALSE(EquityGreeksScenarios::createRandomNumberGeneratorSpotShift(constantModel(2), 0.01, 0,
                                                                                  {100.0, 100.0}, 1));
    }
    EXPECT_FALSE(EquityGreeksScenarios::createRandomNumberGeneratorParallelVolShift(constantModel(2), 0.01, 0, 1));
    EXPECT_TRUE(EquityGreeksScenarios::createRandomNumberGeneratorParallelVolShift(guyonModel(), 0.01, 0, 1));
}

// A correlation model that is neither constant nor local: it hands out the
// constant model's generator.
class OtherCorrelationModel : public CorrelationModel {
public:
    std::shared_ptr<PathGeneration::ProcessRandomNumberGenerator> createProcessRandomNumberGenerator(
        std::uint64_t seed) const override {
        return constantModel(2)->createProcessRandomNumberGenerator(seed);
    }
    bool simulateDividends() const override { return false; }
};

TEST(EquityGreeksScenariosBuild, OtherModelsGetTheirOwnGeneratorButNoShiftedCopy) {
    const auto other = std::make_shared<const OtherCorrelationModel>();
    const std::vector<double> spots = {100.0, 100.0};
    {
        StickinessGuard guard("STICKY_CORRELATION_MODEL");
        EXPECT_TRUE(EquityGreeksScenarios::createRandomNumberGeneratorSpotShift(other, 0.01, 0, spots, 1));
    }
    {
        StickinessGuard guard("SHIFTED_CORRELATION_MODEL");
        EXPECT_RAISES(EquityGreeksScenarios::createRandomNumberGeneratorSpotShift(other, 0.01, 0, spots, 1),
                      "Exception Error: unknown correlation model");
    }
    {
        StickinessGuard guard("NONE");
        EXPECT_RAISES(EquityGreeksScenarios::createRandomNumberGeneratorSpotShift(other, 0.01, 0, spots, 1),
                      "Exception unknown correlation stickiness type ");
    }
}

TEST(EquityGreeksScenariosBuild, ShiftedCopiesMoveOnlyTheirSpotDependentFields) {
    const auto pairwise = pairwiseModel(2);
    const auto shiftedPairwise = std::dynamic_pointer_cast<const CorrelationModelLocalPairwise>(
        EquityGreeksScenarios::shiftedCorrelationModel(pairwise, -0.005, 1, {100.0, 110.0}));
    ASSERT_TRUE(shiftedPairwise);
    EXPECT_EQ(shiftedPairwise->moneynessScales, (std::vector<double>{100.0, 100.0 * 0.995}));
    EXPECT_EQ(shiftedPairwise->local_correlation_function.size(), 1u);
    // The original is left as it was.
    EXPECT_EQ(std::dynamic_pointer_cast<const CorrelationModelLocalPairwise>(pairwise)->moneynessScales[1], 100.0);

    const auto guyon = guyonModel();
    const auto shiftedGuyon = std::dynamic_pointer_cast<const CorrelationModelLocalGuyon>(
        EquityGreeksScenarios::shiftedCorrelationModel(guyon, 0.005, 0, {100.0, 110.0}));
    ASSERT_TRUE(shiftedGuyon);
    const double delta = 0.5 * 100.0 * 0.005;  // the index's move
    EXPECT_EQ(shiftedGuyon->indexName(), "shifted index");
    EXPECT_DOUBLE_EQ(shiftedGuyon->indexGrid()[0], 90.0 + delta);
    EXPECT_DOUBLE_EQ(shiftedGuyon->indexGrid()[1], 110.0 + delta);
    EXPECT_DOUBLE_EQ(shiftedGuyon->auxiliaryIndexLevels()[0], 95.0 + delta);
    EXPECT_DOUBLE_EQ(shiftedGuyon->auxiliaryIndexLevels()[1], 105.0 + delta);
    EXPECT_EQ(shiftedGuyon->indexWeights(), (std::vector<double>{0.5, 0.5}));
    EXPECT_EQ(std::dynamic_pointer_cast<const CorrelationModelLocalGuyon>(guyon)->indexName(), "IDX");

    EXPECT_RAISES(EquityGreeksScenarios::shiftedCorrelationModel(constantModel(2), 0.005, 0, {100.0, 110.0}),
                  "Exception Error: unknown correlation model");
}

TEST(EquityGreeksScenariosBuild, QuantoInputsOnlyWhereAnFxSurfaceIsGiven) {
    const auto fx = surfaceOf("FX", 1.0, 0.1);
    const Built b = build(2, PricingRequest(), constantModel(2), {-0.3, 0.7}, {fx, nullptr});
    ASSERT_EQ(b.scenarios.size(), 1u);
    // An FX volatility makes a quanto drift; the underlying without FX
    // surface keeps none, whatever its quanto correlation.
    EXPECT_TRUE(static_cast<bool>(processIn(b.scenarios[0], 0)->parameters()->quantoCurve()));
    EXPECT_FALSE(static_cast<bool>(processIn(b.scenarios[0], 1)->parameters()->quantoCurve()));
}

TEST(EquityGreeksScenariosBuild, ASecondCallReplacesTheEarlierScenarios) {
    Built b = build(2, requestOf(true, false, false, false), constantModel(2));
    ASSERT_EQ(b.scenarios.size(), 5u);
    std::vector<std::string> ids = {"U0", "U1"};
    EquityGreeksScenarios::Surfaces vols = {surfaceOf("U0", 100.0, 0.2), surfaceOf("U1", 100.0, 0.2)};
    Table spot, vol;
    std::vector<double> shifts;
    EquityGreeksScenarios::createBuehlerLocalVolScenarios(b.scenarios, spot, shifts, vol, PricingRequest(),
                                                          MonteCarloPricingParameter(), kRef, ids, vols, {}, {},
                                                          kExpiry, constantModel(2));
    ASSERT_EQ(b.scenarios.size(), 1u);
    EXPECT_EQ(b.scenarios[0].name, "base");
}

// ---- Scenarios simulated together, sensitivities against Black's formula ----

double normalCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
double normalPdf(double x) { return std::exp(-0.5 * x * x) / std::sqrt(2.0 * M_PI); }

struct MonteCarloGreeks {
    PricingResults results;
    std::vector<double> prices;
};

MonteCarloGreeks simulateCall(double strike, std::uint64_t paths, std::uint64_t threads) {
    std::vector<std::string> ids = {"U"};
    auto ir = std::make_shared<DiscountCurve>("U-IR", kRef, 0.0, DayCounter::Act365Fixed);
    auto fwd = std::make_shared<EquityForwardCurve>(kRef, 100.0, ir, nullptr, nullptr, nullptr, true);
    EquityGreeksScenarios::Surfaces vols = {
        std::make_shared<VolatilitySurface>("U", kRef, fwd, DayCounter::Act365Fixed, 0.2)};
    MonteCarloPricingParameter param;
    param.mcParam.rngSeed = 5;
    param.mcParam.numberOfSimulations = paths;
    param.mcParam.maxNumThreads = threads;
    param.mcParam.numberOfTimeStepsPerYear = 50;
    param.spotShift = 0.01;
    const PricingRequest request = requestOf(true, false, true, false);
    EquityGreeksScenarios::Scenarios scenarios;
    Table spot, vol;
    std::vector<double> shifts;
    EquityGreeksScenarios::createBuehlerLocalVolScenarios(scenarios, spot, shifts, vol, request, param, kRef, ids,
                                                          vols, {}, {}, kExpiry, constantModel(1));
    std::vector<std::shared_ptr<PathGeneration::PricingFunction> > functions;
    // Undiscounted call on the underlying (the rate is zero).
    const auto call = [strike](const std::vector<double>& spots) { return std::max(spots[0] - strike, 0.0); };
    for (std::size_t k = 0; k < scenarios.size(); ++k)
        functions.push_back(std::make_shared<TessrinTest::TerminalPayoff>(call));
    PathGeneration::PathGenerator generator(scenarios, {0.0, 1.0}, param.mcParam);
    MonteCarloGreeks out;
    Matrix moments;
    generator.evaluate(out.prices, moments, functions);
    EquityGreeksScenarios::computeGreeks(out.results, out.prices, moments, paths, spot, shifts, {100.0}, vol,
                                         param.volShift, ids, request);
    return out;
}

TEST(EquityGreeksScenariosSimulation, CallPriceDeltaGammaVegaAgreeWithBlack) {
    const double s0 = 100.0, sigma = 0.2, t = 1.0;
    for (double strike : {90.0, 100.0, 115.0}) {
        const MonteCarloGreeks mc = simulateCall(strike, 40000, 2);
        const double d1 = (std::log(s0 / strike) + 0.5 * sigma * sigma * t) / (sigma * std::sqrt(t));
        const double d2 = d1 - sigma * std::sqrt(t);
        const struct {
            PricingResults::ResultType type;
            std::string second;
            double expected;
        } checks[] = {
            {PricingResults::PRICE, "", s0 * normalCdf(d1) - strike * normalCdf(d2)},
            {PricingResults::DELTA, "", normalCdf(d1)},
            {PricingResults::GAMMA, "U", normalPdf(d1) / (s0 * sigma * std::sqrt(t))},
            {PricingResults::VEGA, "", s0 * normalPdf(d1) * std::sqrt(t) * 0.01},
        };
        for (const auto& c : checks) {
            const auto got = mc.results.getFull(c.type, c.type == PricingResults::PRICE ? "" : "U", c.second);
            EXPECT_GT(got.second, 0.0) << strike << " " << c.type;
            EXPECT_NEAR(got.first, c.expected, 3.0 * got.second) << strike << " " << c.type;
        }
    }
}

TEST(EquityGreeksScenariosSimulation, FixedSeedAndThreadsGiveIdenticalSensitivities) {
    const MonteCarloGreeks first = simulateCall(100.0, 5000, 2);
    const MonteCarloGreeks second = simulateCall(100.0, 5000, 2);
    EXPECT_EQ(first.prices, second.prices);
    EXPECT_EQ(first.results.getResults(), second.results.getResults());
}

// Every scenario priced with the same terminal payoff over one year.
void evaluateOneYear(std::vector<double>& prices, Matrix& moments, const EquityGreeksScenarios::Scenarios& scenarios,
                     const TessrinTest::TerminalPayoff::Payoff& payoff,
                     const PathGeneration::PathGeneratorParameter& param) {
    std::vector<std::shared_ptr<PathGeneration::PricingFunction> > functions;
    for (std::size_t k = 0; k < scenarios.size(); ++k)
        functions.push_back(std::make_shared<TessrinTest::TerminalPayoff>(payoff));
    PathGeneration::PathGenerator generator(scenarios, {0.0, 1.0}, param);
    generator.evaluate(prices, moments, functions);
}

// Vega under both local-correlation models: the volatility scenarios run on
// the local-correlation generators like the base scenario does.
TEST(EquityGreeksScenariosSimulation, VegaUnderLocalCorrelationModels) {
    for (const auto& model : {pairwiseModel(2), guyonModel()}) {
        std::vector<std::string> ids = {"U0", "U1"};
        EquityGreeksScenarios::Surfaces vols = {surfaceOf("U0", 100.0, 0.2), surfaceOf("U1", 100.0, 0.25)};
        MonteCarloPricingParameter param;
        param.mcParam.numberOfSimulations = 4000;
        param.mcParam.maxNumThreads = 2;
        param.mcParam.numberOfTimeStepsPerYear = 12;
        const PricingRequest request = requestOf(true, false, true, false);
        EquityGreeksScenarios::Scenarios scenarios;
        Table spot, vol;
        std::vector<double> shifts;
        EquityGreeksScenarios::createBuehlerLocalVolScenarios(scenarios, spot, shifts, vol, request, param, kRef, ids,
                                                              vols, {}, {}, kExpiry, model);
        const auto basket = [](const std::vector<double>& s) { return std::max(0.5 * (s[0] + s[1]) - 100.0, 0.0); };
        std::vector<double> prices;
        Matrix moments;
        evaluateOneYear(prices, moments, scenarios, basket, param.mcParam);
        PricingResults results;
        EquityGreeksScenarios::computeGreeks(results, prices, moments, 4000, spot, shifts, {100.0, 100.0}, vol,
                                             param.volShift, ids, request);
        for (const std::string& id : ids) {
            // A call on the basket gains value with either volatility.
            EXPECT_GT(results.get(PricingResults::VEGA, id, ""), 0.0) << id;
            EXPECT_TRUE(std::isfinite(results.get(PricingResults::VEGA, id, ""))) << id;
            EXPECT_GT(results.get(PricingResults::DELTA, id, ""), 0.0) << id;
        }
    }
}

// The Guyon delta and gamma of a basket call under the shifted correlation
// model against a full revaluation: two pricings with the spot of U0 bumped by
// +-1 % and the correlation function moved along with the index by the
// index's own move (w_0 S_0 shift), same seed. The correlation runs from
// -0.8 below the index grid to 0.9 above it, so a grid moved by anything
// else reads another correlation at the start of the bumped paths.
TEST(EquityGreeksScenariosSimulation, GuyonDeltaAgreesWithAFullRevaluation) {
    StickinessGuard guard("SHIFTED_CORRELATION_MODEL");
    Matrix lambda(2, 2);
    lambda(0, 0) = lambda(1, 0) = 0.0;
    lambda(0, 1) = lambda(1, 1) = 1.0;
    const auto model = std::make_shared<CorrelationModelLocalGuyon>(
        correlationOf(2, 0.9), correlationOf(2, -0.8), lambda, std::vector<double>{0.5, 1.0},
        std::vector<double>{90.0, 110.0}, "IDX", std::vector<std::string>{"U0", "U1"},
        std::vector<double>{0.5, 0.5}, false, std::vector<double>{});
    const std::vector<std::string> ids = {"U0", "U1"};
    const std::uint64_t paths = 80000;
    MonteCarloPricingParameter param;
    param.mcParam.rngSeed = 11;
    param.mcParam.numberOfSimulations = paths;
    param.mcParam.maxNumThreads = 4;
    param.mcParam.numberOfTimeStepsPerYear = 12;
    param.spotShift = 0.01;
    const auto basket = [](const std::vector<double>& s) { return std::max(0.5 * (s[0] + s[1]) - 100.0, 0.0); };
    // Prices of every scenario, with the greeks when asked.
    const auto price = [&](double spot0, const std::shared_ptr<const CorrelationModel>& m, const PricingRequest& request,
                           PricingResults& results) {
        EquityGreeksScenarios::Surfaces vols = {surfaceOf("U0", spot0, 0.2), surfaceOf("U1", 100.0, 0.2)};
        EquityGreeksScenarios::Scenarios scenarios;
        Table spot, vol;
        std::vector<double> shifts;
        EquityGreeksScenarios::createBuehlerLocalVolScenarios(scenarios, spot, shifts, vol, request, param, kRef, ids,
                                                              vols, {}, {}, kExpiry, m);
        std::vector<double> prices;
        Matrix moments;
        evaluateOneYear(prices, moments, scenarios, basket, param.mcParam);
        EquityGreeksScenarios::computeGreeks(results, prices, moments, paths, spot, shifts, {spot0, 100.0}, vol,
                                             param.volShift, ids, request);
        return prices[0];
    };
    PricingResults greeks;
    const double base = price(100.0, model, requestOf(true, false, false, false), greeks);
    const auto delta = greeks.getFull(PricingResults::DELTA, "U0", "");
    const auto gamma = greeks.getFull(PricingResults::GAMMA, "U0", "U0");
    ASSERT_GT(delta.second, 0.0);
    ASSERT_GT(gamma.second, 0.0);

    double full[2];
    for (int up = 0; up < 2; ++up) {
        const double shift = up ? 0.01 : -0.01;
        auto moved = std::make_shared<CorrelationModelLocalGuyon>(*model);
        moved->shiftIndexLevels(0.5 * 100.0 * shift);
        PricingResults ignored;
        full[up] = price(100.0 * (1.0 + shift), moved, PricingRequest(), ignored);
    }
    const double fullDelta = (full[1] - full[0]) / (2.0 * 0.01 * 100.0);
    const double fullGamma = (full[1] + full[0] - 2.0 * base) / (1.0 * 1.0);
    EXPECT_NEAR(delta.first, fullDelta, 3.0 * delta.second) << "se " << delta.second;
    EXPECT_NEAR(gamma.first, fullGamma, 3.0 * gamma.second) << "se " << gamma.second;
}

}  // namespace EquityGreeksScenariosTestUnit
}  // namespace
