// The markets of the curve-bootstrapping benchmarks: instruments made from
// interest-rate quote tables (weekend calendar, spot two days, modified
// following) and sets of quotes read off smooth reference curves, each tilted
// at random.
#pragma once

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Finance/Calibration/YieldCurveBootstrapper.h"
#include "Finance/Calibration/YieldCurveCalibrator.h"
#include "Finance/Calibration/YieldCurveFixture.h"

namespace YieldCurveBench {

using namespace Zureduzad::Finance;
using namespace YieldCurveTest;

const ptime kYcBenchDate = at(2024, 1, 2);

// A smooth curve: zero rate level + slope x (1 - exp(-t / 3)).
inline std::shared_ptr<DiscountCurve> ycBenchCurve(const std::string& id, double level, double slope) {
    std::vector<ptime> dates;
    std::vector<double> dfs;
    for (int m = 0; m <= 12 * 31; m += 1) {
        dates.push_back(kYcBenchDate + boost::gregorian::months(m));
        const double t = m / 12.0;
        dfs.push_back(std::exp(-(level + slope * (1.0 - std::exp(-t / 3.0))) * t));
    }
    return std::make_shared<DiscountCurve>(id, kYcBenchDate, dates, dfs, DayCounter::Act365Fixed);
}

inline Row ycBenchFra(const std::string& name, int startMonths, const std::string& curve) {
    return Row{{"crv_forward", curve},
               {"calendar", "WE"},
               {"index_dcc", "Act360"},
               {"index_roll", "ModifiedFollowing"},
               {"dcc", "Act360"},
               {"roll", "ModifiedFollowing"},
               {"freq", "3M"},
               {"start", std::to_string(startMonths) + "M"},
               {"spot_days", "2"},
               {"ccy", "EUR"},
               {"name", name}};
}

// Fixed annual Act/365 against IBOR of floatFreq, Act/365.
inline Row ycBenchSwap(const std::string& name, int years, const std::string& discount, const std::string& forward,
                       const std::string& floatFreq) {
    Row row = swapRow(name, std::to_string(years) + "Y", discount, forward, floatFreq);
    row["calendar"] = "WE";
    row["spot_days"] = "2";
    for (const char* leg : {"rate", "float", "fix"}) row[std::string(leg) + "_roll"] = "ModifiedFollowing";
    return row;
}

// Act/365 on the curve "DSC".
inline Row ycBenchDeposit(const std::string& name, const std::string& maturity) {
    Row row = depositRow(name, maturity, "DSC");
    row["calendar"] = "WE";
    row["spot_days"] = "2";
    row["roll"] = "ModifiedFollowing";
    return row;
}

struct YcBenchMarket {
    YieldCurveCalibrator::Instruments instruments;
    YieldCurveCalibrator::CurveParams curves;
    // Quote sets, each from the reference curves with a random tilt.
    std::vector<YieldCurveCalibrator::Quotes> quoteSets;

    YcBenchMarket(const InstrumentTables& tables, const std::vector<std::string>& curveNames) {
        const auto store = calendarStore();
        const auto table = irQuoteTable("IR", kYcBenchDate, {}, tables);
        const auto all = table->getBootstrapInstruments(kYcBenchDate.date(), *store);
        instruments.insert(all->begin(), all->end());
        for (const std::string& name : curveNames) curves[name] = YieldCurveCalibrator::CurveBootstrapParameters();
        std::mt19937_64 rng(42);
        std::uniform_real_distribution<double> level(0.0, 0.04), slope(-0.01, 0.02);
        for (int s = 0; s < 16; ++s) {
            const double l = level(rng), k = slope(rng);
            const BootstrapInstrument::Curves reference{ycBenchCurve("DSC", l, k),
                                                        ycBenchCurve("FWD3M", l + 0.001, k),
                                                        ycBenchCurve("FWD6M", l + 0.002, k)};
            YieldCurveCalibrator::Quotes quotes;
            for (const auto& entry : instruments) quotes[entry.first] = entry.second->getQuote(kYcBenchDate, reference);
            quoteSets.push_back(quotes);
        }
    }

    // The instruments as a list and each quote set as a list in the same order (by name).
    YieldCurveBootstrapper::Instruments instrumentList() const {
        YieldCurveBootstrapper::Instruments list;
        for (const auto& entry : instruments) list.push_back(entry.second);
        return list;
    }
    std::vector<std::vector<double>> quoteLists() const {
        std::vector<std::vector<double>> lists;
        for (const auto& set : quoteSets) {
            std::vector<double> q;
            for (const auto& entry : instruments) q.push_back(set.at(entry.first));
            lists.push_back(q);
        }
        return lists;
    }
};

// The single curve "DSC" from deposits D1M, D3M, D6M, D9M and swaps S1Y ... S10Y
// (fixed annual against 6-month IBOR), all on "DSC".
inline const YcBenchMarket& ycBenchSingleCurve() {
    static const YcBenchMarket market = [] {
        InstrumentTables t;
        for (const char* m : {"1M", "3M", "6M", "9M"}) t.deposits.push_back(ycBenchDeposit(std::string("D") + m, m));
        for (int y = 1; y <= 10; ++y)
            t.swaps.push_back(ycBenchSwap("S" + std::to_string(y) + "Y", y, "DSC", "DSC", "6M"));
        return YcBenchMarket(t, {"DSC"});
    }();
    return market;
}

// The single curve bootstrapped log-linearly (Act/365, log-linear
// extrapolation) at a tolerance, as the benchmarks run it.
inline std::shared_ptr<DiscountCurve> ycBenchBootstrap(const YieldCurveBootstrapper::Instruments& instruments,
                                                       const std::vector<double>& quotes, double tolerance,
                                                       std::uint64_t* passes = nullptr) {
    return YieldCurveBootstrapper::compute(kYcBenchDate, "DSC", instruments, quotes, {}, DayCounter::Act365Fixed,
                                           Zureduzad::Numerics::Interpolation::LINEARLOG,
                                           Zureduzad::Numerics::Extrapolation::LINEARLOG, "", tolerance, 50, passes);
}

}  // namespace YieldCurveBench
