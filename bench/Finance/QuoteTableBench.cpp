// Building an equity option quote table: the grouping of the rows by expiry
// and strike, on random option chains and over a sweep of chain sizes; and
// the FX swaps of a forward-point table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/EquityOptionQuoteTable.h"
#include "Finance/MarketData/FxForwardQuoteTable.h"
#include "Finance/Specification/BaseSpecification.h"

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using Zureduzad::Utilities::DataTable;

namespace {

const ptime kRef(boost::gregorian::date(2024, 1, 2));

// A call and a put per strike and expiry, rows in random order.
std::shared_ptr<const DataTable> optionChain(int nExpiries, int nStrikes, unsigned seed) {
    struct Row {
        ptime expiry;
        double strike, isCall;
    };
    std::vector<Row> rows;
    for (int e = 0; e < nExpiries; ++e)
        for (int k = 0; k < nStrikes; ++k)
            for (double isCall : {0.0, 1.0})
                rows.push_back({kRef + boost::gregorian::days(30 * (e + 1)), 50.0 + k, isCall});
    std::mt19937 rng(seed);
    std::shuffle(rows.begin(), rows.end(), rng);
    std::uniform_real_distribution<double> price(0.5, 20.0);
    std::vector<ptime> expiry;
    std::vector<double> strike, isCall, bid, ask;
    for (const auto& r : rows) {
        expiry.push_back(r.expiry);
        strike.push_back(r.strike);
        isCall.push_back(r.isCall);
        bid.push_back(price(rng));
        ask.push_back(bid.back() + 0.1);
    }
    auto t = std::make_shared<DataTable>("CHAIN");
    t->addColumn("EXPIRY", expiry);
    t->addColumn("STRIKE", strike);
    t->addColumn("IS_CALL", isCall);
    t->addColumn("IS_EUROPEAN", std::vector<double>(rows.size(), 1.0));
    t->addColumn("BID", bid);
    t->addColumn("ASK", ask);
    return t;
}

EquityOptionQuoteTable build(const std::shared_ptr<const DataTable>& data) {
    return EquityOptionQuoteTable("CHAIN", kRef, 100.0, "UDL", "ISSUER", SecuritizationLevel::NONE,
                                  Currency(Currency::EUR), QuoteCategory::SETTLE, data);
}

}  // namespace

// Random chains of 12 expiries and 40 strikes.
static void BM_EquityOptionQuoteTableRandomChain(benchmark::State& state) {
    std::vector<std::shared_ptr<const DataTable> > chains;
    for (unsigned s = 0; s < 8; ++s) chains.push_back(optionChain(12, 40, s));
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(build(chains[i++ % chains.size()]).getExpiries());
}
BENCHMARK(BM_EquityOptionQuoteTableRandomChain);

// Strikes per expiry swept at 20 expiries: the strike search is linear.
static void BM_EquityOptionQuoteTableStrikeSweep(benchmark::State& state) {
    const auto chain = optionChain(20, static_cast<int>(state.range(0)), 7);
    for (auto _ : state) benchmark::DoNotOptimize(build(chain).getExpiries());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_EquityOptionQuoteTableStrikeSweep)->RangeMultiplier(4)->Range(8, 512)->Complexity();

static void BM_FxForwardQuoteTableQuoteData(benchmark::State& state) {
    std::vector<ptime> expiry;
    std::vector<double> bid, ask;
    for (int m = 1; m <= 60; ++m) {
        expiry.push_back(kRef + boost::gregorian::months(m));
        bid.push_back(0.0001 * m);
        ask.push_back(0.0001 * m + 0.00002);
    }
    auto data = std::make_shared<DataTable>("FWD");
    data->addColumn("EXPIRY", expiry);
    data->addColumn("FWD_POINTS_BID", bid);
    data->addColumn("FWD_POINTS_ASK", ask);
    const FxForwardQuoteTable table("FWD", kRef, 1.1, "EURUSD", "ISSUER", SecuritizationLevel::NONE,
                                    Currency(Currency::USD), QuoteCategory::LIVE, data);
    std::vector<std::pair<double, double> > quotes;
    std::vector<std::shared_ptr<const BaseSpecification> > specs;
    for (auto _ : state) {
        table.getQuoteData(quotes, specs);
        benchmark::DoNotOptimize(specs.data());
    }
}
BENCHMARK(BM_FxForwardQuoteTableQuoteData);
