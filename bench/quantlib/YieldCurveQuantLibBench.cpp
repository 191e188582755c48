// The single-curve bootstrap of YieldCurveBench.cpp side by side with QuantLib:
// PiecewiseYieldCurve<Discount, LogLinear> from DepositRateHelper and
// SwapRateHelper on the same instruments (weekend calendar, spot two days,
// modified following, Act/365 throughout, fixed annual against 6-month IBOR)
// and the same quote sets, at QuantLib's default accuracy and at 1e-12 (the
// same value in this release, set explicitly in the second case). Built only
// when CMake finds QuantLib; the counter maxDfDiff is the largest difference
// of the two curves' discount factors at QuantLib's pillars for quote set 0
// (about 1e-5: the two libraries' instruments differ in date conventions, for
// one the floating rate periods; the cause has not been pinned down further).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <ql/currencies/europe.hpp>
#include <ql/indexes/iborindex.hpp>
#include <ql/math/interpolations/loginterpolation.hpp>
#include <ql/quotes/simplequote.hpp>
#include <ql/settings.hpp>
#include <ql/termstructures/yield/piecewiseyieldcurve.hpp>
#include <ql/termstructures/yield/ratehelpers.hpp>
#include <ql/time/calendars/weekendsonly.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>

#include "YieldCurveBenchMarket.h"

namespace {

namespace QL = QuantLib;
typedef QL::PiecewiseYieldCurve<QL::Discount, QL::LogLinear> QlCurve;

// The helpers of the single-curve market in the order of its instrument map
// (by name: D1M, D3M, D6M, D9M, S10Y, S1Y, ... S9Y), with their quotes.
struct QlSingleCurve {
    std::vector<QL::ext::shared_ptr<QL::SimpleQuote>> quotes;
    std::shared_ptr<QlCurve> curve;

    explicit QlSingleCurve(bool explicitAccuracy) {
        QL::Settings::instance().evaluationDate() = QL::Date(2, QL::January, 2024);
        const QL::Calendar calendar = QL::WeekendsOnly();
        const QL::DayCounter act365 = QL::Actual365Fixed();
        const auto index = QL::ext::make_shared<QL::IborIndex>("IBOR6M", QL::Period(6, QL::Months), 2,
                                                               QL::EURCurrency(), calendar, QL::ModifiedFollowing,
                                                               false, act365);
        std::vector<QL::ext::shared_ptr<QL::RateHelper>> helpers;
        for (const auto& entry : YieldCurveBench::ycBenchSingleCurve().instruments) {
            const std::string& name = entry.first;
            auto quote = QL::ext::make_shared<QL::SimpleQuote>(0.03);
            quotes.push_back(quote);
            const QL::Handle<QL::Quote> handle(quote);
            const int n = std::stoi(name.substr(1, name.size() - 2));
            if (name[0] == 'D')
                helpers.push_back(QL::ext::make_shared<QL::DepositRateHelper>(
                    handle, QL::Period(n, QL::Months), 2, calendar, QL::ModifiedFollowing, false, act365));
            else
                helpers.push_back(QL::ext::make_shared<QL::SwapRateHelper>(handle, QL::Period(n, QL::Years), calendar,
                                                                           QL::Annual, QL::ModifiedFollowing, act365,
                                                                           index));
        }
        const QL::Date today(2, QL::January, 2024);
        if (explicitAccuracy)
            curve = std::make_shared<QlCurve>(today, helpers, act365, QL::LogLinear(),
                                              QlCurve::bootstrap_type(1e-12));
        else
            curve = std::make_shared<QlCurve>(today, helpers, act365);
    }
    void set(const std::vector<double>& values) {
        for (std::size_t i = 0; i < quotes.size(); ++i) quotes[i]->setValue(values[i]);
    }
};

// arg 0: the quote set (-1 cycles through the random sets); arg 1: 1 sets the
// accuracy 1e-12 explicitly.
void BM_QuantLib_YieldCurve_SingleCurve4Deposits10Swaps(benchmark::State& state) {
    const auto& market = YieldCurveBench::ycBenchSingleCurve();
    const auto quoteSets = market.quoteLists();
    QlSingleCurve ql(state.range(1) != 0);
    const bool fixed = state.range(0) >= 0;
    std::size_t i = 0;
    for (auto _ : state) {
        if (fixed) {
            if (i++ == 0) ql.set(quoteSets[static_cast<std::size_t>(state.range(0))]);
            ql.curve->recalculate();
        } else {
            ql.set(quoteSets[i++ % quoteSets.size()]);
        }
        benchmark::DoNotOptimize(ql.curve->discount(1.0));
    }
    // The two bootstraps of quote set 0 compared at QuantLib's pillars.
    ql.set(quoteSets[0]);
    const auto ours = YieldCurveBench::ycBenchBootstrap(market.instrumentList(), quoteSets[0], 1e-12);
    double diff = 0.0;
    for (const auto& node : ql.curve->nodes()) {
        const QL::Date& d = node.first;
        const boost::posix_time::ptime date(boost::gregorian::date(d.year(), d.month(), d.dayOfMonth()));
        diff = std::max(diff, std::fabs(node.second - ours->value(YieldCurveBench::kYcBenchDate, date)));
    }
    state.counters["maxDfDiff"] = diff;
}
BENCHMARK(BM_QuantLib_YieldCurve_SingleCurve4Deposits10Swaps)
    ->ArgNames({"quotes", "acc1e-12"})
    ->Args({0, 0})
    ->Args({-1, 0})
    ->Args({0, 1})
    ->Args({-1, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
