// The Heston model's closed-form call (random parameter sets and a strike
// sweep at the published reference parameters) and the per-path step cost of
// the Heston, Buehler and Buehler local-volatility processes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/DividendTable.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Model/BuehlerLocalVolParameters.h"
#include "Finance/Model/BuehlerParameters.h"
#include "Finance/Model/HestonModel.h"
#include "Finance/PathGeneration/DiscretizedBuehlerLocalVolProcess.h"
#include "Finance/PathGeneration/DiscretizedBuehlerProcess.h"
#include "Finance/PathGeneration/DiscretizedHestonProcess.h"

namespace Fin = Zureduzad::Finance;
namespace PG = Zureduzad::Finance::PathGeneration;
using Zureduzad::Numerics::Grid::Grid1D;
using boost::posix_time::ptime;

namespace {

const ptime kEquityBenchRef = boost::posix_time::time_from_string("2024-01-02 00:00:00");

// Spot, v0, theta, kappa, sigma, rho.
Fin::HestonParameters lewisHeston() { return Fin::HestonParameters{100.0, 0.04, 0.25, 4.0, 1.0, -0.5}; }

// Uniform parameter draws around typical equity calibrations, 256 of them.
void BM_HestonModelCallRandom(benchmark::State& state) {
    std::mt19937_64 rng(17);
    std::uniform_real_distribution<double> k(70.0, 130.0), t(0.1, 5.0), v(0.01, 0.1), kappa(0.5, 4.0),
        sigma(0.1, 1.0), rho(-0.9, 0.0);
    std::vector<Fin::HestonModel> models;
    std::vector<double> strikes, maturities;
    for (int i = 0; i < 256; ++i) {
        const double v0 = v(rng), theta = v(rng), speed = kappa(rng), volOfVar = sigma(rng), correlation = rho(rng);
        models.emplace_back("H", kEquityBenchRef,
                            Fin::HestonParameters{100.0, v0, theta, speed, volOfVar, correlation});
        strikes.push_back(k(rng));
        maturities.push_back(t(rng));
    }
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(models[i].calcEuropeanCall(strikes[i], maturities[i], 0.97, 0.99, 100.0));
        i = (i + 1) & 255;
    }
}
BENCHMARK(BM_HestonModelCallRandom);

void BM_HestonModelCallReferenceSweep(benchmark::State& state) {
    const Fin::HestonModel model("H", kEquityBenchRef, lewisHeston());
    const double DF = std::exp(-0.01), Q = std::exp(-0.02);
    double k = 60.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.calcEuropeanCall(k, 1.0, DF, Q, 100.0));
        k = k < 150.0 ? k + 0.5 : 60.0;
    }
}
BENCHMARK(BM_HestonModelCallReferenceSweep);

// One path over 252 steps of a process with random numbers drawn beforehand;
// items are steps.
template <class Process>
void runEquityBenchPath(benchmark::State& state, const Process& process, std::size_t randomsPerStep) {
    const std::size_t steps = 252;
    std::mt19937_64 rng(3);
    std::normal_distribution<double> normal;
    std::vector<double> randoms(steps * randomsPerStep);
    for (std::size_t j = 0; j < randoms.size(); ++j)
        randoms[j] = normal(rng) * process.sqrtTimeSteps()[j / randomsPerStep];
    const std::vector<std::size_t> offsets = {0};
    std::vector<double> row(process.stateDimension()), aux(process.auxDimension());
    for (auto _ : state) {
        process.getInitialState(row.data());
        process.getAux(aux.data(), row.data(), 0);
        for (std::size_t e = 0; e < steps; ++e)
            process.simulate(row.data(), aux.data(), row.data(), offsets, e, randoms.data() + e * randomsPerStep);
        benchmark::DoNotOptimize(row.data());
    }
    state.SetItemsProcessed(state.iterations() * steps);
}

Grid1D dailyGrid() {
    std::vector<double> times;
    for (int i = 0; i <= 252; ++i) times.push_back(i / 252.0);
    return Grid1D(times);
}

std::shared_ptr<const Fin::ForwardCurve> dividendForward() {
    auto ir = std::make_shared<Fin::DiscountCurve>("IR", kEquityBenchRef, 0.02, Fin::DayCounter::Act365Fixed);
    auto div = std::make_shared<Fin::DividendTable>(
        "DIV", kEquityBenchRef, std::vector<ptime>{kEquityBenchRef + boost::gregorian::days(120)},
        std::vector<double>{0.0}, std::vector<double>{3.0}, std::vector<double>{}, std::vector<ptime>{});
    return std::make_shared<Fin::EquityForwardCurve>("FWD", kEquityBenchRef, 100.0, ir, nullptr, div, nullptr, false);
}

void BM_HestonProcessPath(benchmark::State& state) {
    PG::DiscretizedHestonProcess process(std::make_shared<Fin::HestonParameters>(lewisHeston()), 0, "");
    process.setSimulationTimeGrid(dailyGrid());
    runEquityBenchPath(state, process, 2);
}
BENCHMARK(BM_HestonProcessPath);

void BM_BuehlerHestonProcessPath(benchmark::State& state) {
    Fin::HestonParameters p = lewisHeston();
    p.initialSpot = 1.0;
    auto inner = std::make_shared<PG::DiscretizedHestonProcess>(std::make_shared<Fin::HestonParameters>(p), 0, "");
    PG::DiscretizedBuehlerProcess process(
        inner,
        std::make_shared<Fin::BuehlerParameters>(kEquityBenchRef, dividendForward(),
                                                 std::make_shared<Fin::DayCounter>(Fin::DayCounter::Act365Fixed), 0.0,
                                                 0.0),
        0, "");
    process.setSimulationTimeGrid(dailyGrid());
    runEquityBenchPath(state, process, 2);
}
BENCHMARK(BM_BuehlerHestonProcessPath);

void BM_BuehlerLocalVolProcessPath(benchmark::State& state) {
    auto vol = std::make_shared<Fin::VolatilitySurface>("VOL", kEquityBenchRef, dividendForward(),
                                                        Fin::DayCounter::Act365Fixed, 0.2);
    PG::DiscretizedBuehlerLocalVolProcess process(
        std::make_shared<Fin::BuehlerLocalVolParameters>(kEquityBenchRef, vol, 0.3, 0.1), 0, "", 1, true);
    process.setSimulationTimeGrid(dailyGrid());
    runEquityBenchPath(state, process, 1);
}
BENCHMARK(BM_BuehlerLocalVolProcessPath);

}  // namespace
