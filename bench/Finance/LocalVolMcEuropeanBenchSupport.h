// The one-date European call of the local-volatility Monte Carlo benchmarks:
// inputs, the pricer's call and the Black-Scholes value to hold it against.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Model/CorrelationModelConstant.h"
#include "Finance/Pricing/LocalVolMonteCarloPricer.h"
#include "Finance/Pricing/MonteCarloPricingParameter.h"
#include "Finance/Pricing/PricingRequest.h"
#include "Finance/Pricing/PricingResults.h"
#include "Finance/Specification/EuropeanVanillaSpecification.h"
#include "Finance/Specification/RainbowSpecification.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace LvEuroBench {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;

const ptime kLvEuroVal = boost::posix_time::time_from_string("2024-01-02 00:00:00");

struct LvEuroCase {
    double spot, strike, sigma, rate;
    int days;
};

inline double lvEuroNormCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Black-Scholes call, rate = dividend-free drift = discount rate.
inline double lvEuroBlack(const LvEuroCase& c) {
    const double T = c.days / 365.0, sd = c.sigma * std::sqrt(T);
    const double F = c.spot * std::exp(c.rate * T);
    const double d1 = std::log(F / c.strike) / sd + 0.5 * sd;
    return std::exp(-c.rate * T) * (F * lvEuroNormCdf(d1) - c.strike * lvEuroNormCdf(d1 - sd));
}

struct LvEuroInputs {
    std::shared_ptr<const RainbowSpecification> spec;
    std::vector<std::shared_ptr<const VolatilitySurface> > vols;
    std::shared_ptr<const DiscountCurve> dsc;
};

inline LvEuroInputs lvEuroInputs(const LvEuroCase& c) {
    LvEuroInputs in;
    const ptime expiry = kLvEuroVal + boost::gregorian::days(c.days);
    const EuropeanVanillaSpecification call("CALL", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency("EUR"), "UDL",
                                            OptionType::Call, expiry, c.strike, 1.0, "", 0, 0,
                                            BaseSpecification::StringMap(), "EUROPEAN_PV");
    in.spec = call.convertIntoRainbowSpecification(nullptr);
    auto ir = std::make_shared<DiscountCurve>("UDL-IR", kLvEuroVal, c.rate, DayCounter::Act365Fixed);
    auto fwd = std::make_shared<EquityForwardCurve>(kLvEuroVal, c.spot, ir, nullptr, nullptr, nullptr, true);
    in.vols.push_back(std::make_shared<VolatilitySurface>("UDL", kLvEuroVal, fwd, DayCounter::Act365Fixed, c.sigma));
    in.dsc = std::make_shared<DiscountCurve>("DSC", kLvEuroVal, c.rate, DayCounter::Act365Fixed);
    return in;
}

inline MonteCarloPricingParameter lvEuroParam(std::uint64_t paths, std::uint64_t stepsPerYear, std::uint64_t seed) {
    MonteCarloPricingParameter p;
    p.mcParam.numberOfSimulations = paths;
    p.mcParam.numberOfTimeStepsPerYear = stepsPerYear;
    p.mcParam.maxNumThreads = 1;
    p.mcParam.rngSeed = seed;
    return p;
}

inline PricingResults lvEuroPrice(const LvEuroInputs& in, const MonteCarloPricingParameter& param) {
    static const auto model = std::make_shared<const CorrelationModelConstant>(Zureduzad::Numerics::LinearAlgebra::Matrix(1, 1, 1.0));
    PricingResults results;
    LocalVolMonteCarloPricer::price(results, kLvEuroVal, in.spec, in.vols, std::vector<double>(1, 0.0),
                                    std::vector<std::shared_ptr<const VolatilitySurface> >(1), in.dsc, model,
                                    PricingRequest(), param);
    return results;
}

// The pricer on the fixed case (spot 100, strike 100, volatility 20%, rate
// 3%, one year), 10^6 paths on one thread, with its price, standard error
// and the Black-Scholes value as counters.
inline void lvEuroFixedBench(benchmark::State& state, std::uint64_t stepsPerYear) {
    const LvEuroCase c{100.0, 100.0, 0.2, 0.03, 365};
    const LvEuroInputs in = lvEuroInputs(c);
    const auto param = lvEuroParam(1000000, stepsPerYear, 42);
    double price = 0.0, stdErr = 0.0;
    for (auto _ : state) {
        const PricingResults r = lvEuroPrice(in, param);
        price = r.getPrice();
        stdErr = r.getPriceStdError();
        benchmark::DoNotOptimize(price);
    }
    state.counters["price"] = price;
    state.counters["stdErr"] = stdErr;
    state.counters["black"] = lvEuroBlack(c);
    state.SetItemsProcessed(state.iterations() * 1000000);
}

}  // namespace LvEuroBench
