// Historical volatilities over several windows of a random spot history: the
// cost should grow linearly with the largest window.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Interface/InMemoryInterface.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/SpotInterface.h"

using namespace Zureduzad::Finance;
using boost::gregorian::date;
using boost::posix_time::ptime;

namespace {

// A geometric random walk of fixed length, the same for every underlying.
class RandomWalkSpots : public SpotInterface {
public:
    explicit RandomWalkSpots(std::size_t length) {
        std::mt19937 gen(42);
        std::normal_distribution<double> step(0.0, 0.01);
        double level = 100.0;
        for (std::size_t i = 0; i < length; ++i) {
            level *= std::exp(step(gen));
            values_.push_back(level);
        }
    }
    double getReferenceSpot(const std::string&, const ptime&) const override { return values_.back(); }
    void getTimeSeries(std::vector<ptime>& dates, std::vector<double>& values, const std::string&, const ptime&,
                       const ptime&) const override {
        dates.clear();
        values = values_;
    }

private:
    std::vector<double> values_;
};

}  // namespace

static void BM_HistoricalVolatility(benchmark::State& state) {
    const auto largest = static_cast<unsigned int>(state.range(0));
    const MarketDataManager mdm(std::make_shared<InMemoryInterface>(false), std::make_shared<InMemoryInterface>(false),
                                std::make_shared<RandomWalkSpots>(largest + 1), ptime(date(2024, 3, 1)));
    const std::set<unsigned int> windows = {largest / 8 + 1, largest / 4 + 1, largest / 2 + 1, largest};
    std::vector<double> vols;
    for (auto _ : state) {
        mdm.getHistoricalVolatility(vols, "UDL", windows);
        benchmark::DoNotOptimize(vols.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_HistoricalVolatility)->RangeMultiplier(4)->Range(16, 16384)->Complexity(benchmark::oN);
