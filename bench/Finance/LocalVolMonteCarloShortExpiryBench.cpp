// The local-volatility Monte Carlo pricer on short expiries of steep skews:
// SSVI surfaces (gamma 0.5) over a spot of 100 without rates, surface 0 at
// rho -0.7, eta 1, 30/22/18/24 % at the money at 3, 6, 12 and 24 months,
// surface 1 at rho -0.85, eta 1.05, 35/27/22/20/22 % at 1, 3, 6, 12 and 24
// months. Per expiry (45, 91 and 182 days) the out-of-the-money options at
// 70 to 130 (puts below 100, calls from 100) on 400,000 paths over two
// shares, each against Black's price at the surface's volatility: the
// counters give the bias in volatility points at 70, 90, 100, 110 and 130,
// the largest bias over the seven strikes less three standard errors
// (biasBeyondNoise) and the largest standard error, in volatility points,
// with the time of the seven pricings. Argument grid: 1 the pricer's default
// (50 steps a year, a short span stepped at least 50 times), 0 the grid the
// default gave before (max(10, 50 years) points over the span, asked for as
// that many steps a year over its span).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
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

namespace {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;

const ptime kVal = boost::posix_time::time_from_string("2024-01-02 00:00:00");

double normCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Black's call without rates and its vega per volatility point.
void blackCall(double K, double T, double sigma, double& price, double& vegaPerPoint) {
    const double sd = sigma * std::sqrt(T), d1 = std::log(100.0 / K) / sd + 0.5 * sd;
    price = 100.0 * normCdf(d1) - K * normCdf(d1 - sd);
    vegaPerPoint = 0.01 * 100.0 * std::exp(-0.5 * d1 * d1) / std::sqrt(2.0 * M_PI) * std::sqrt(T);
}

std::shared_ptr<const VolatilitySurface> steepShortSkew(bool steeper) {
    auto ir = std::make_shared<DiscountCurve>("UDL-IR", kVal, 0.0, DayCounter::Act365Fixed);
    auto fwd = std::make_shared<EquityForwardCurve>(kVal, 100.0, ir, nullptr, nullptr, nullptr, true);
    const std::vector<int> days = steeper ? std::vector<int>{30, 91, 182, 365, 730} : std::vector<int>{91, 182, 365, 730};
    const std::vector<double> atm = steeper ? std::vector<double>{0.35, 0.27, 0.22, 0.20, 0.22}
                                            : std::vector<double>{0.30, 0.22, 0.18, 0.24};
    std::vector<ptime> expiries;
    for (int d : days) expiries.push_back(kVal + boost::gregorian::days(d));
    return std::make_shared<VolatilitySurface>("UDL", kVal, fwd, DayCounter::Act365Fixed, expiries, atm,
                                               steeper ? -0.85 : -0.7, steeper ? 1.05 : 1.0, 0.5);
}

// Bias (MC less Black at the surface's volatility) and standard error of the
// out-of-the-money option at K, in volatility points.
void biasAt(const std::shared_ptr<const VolatilitySurface>& surface, int days, double K, std::uint64_t stepsPerYear,
            double& bias, double& error) {
    const ptime expiry = kVal + boost::gregorian::days(days);
    const bool isCall = K >= 100.0;
    const EuropeanVanillaSpecification option("OTM", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency("EUR"),
                                              "UDL", isCall ? OptionType::Call : OptionType::Put, expiry, K, 1.0, "",
                                              0, 0, BaseSpecification::StringMap(), "EUROPEAN_PV");
    MonteCarloPricingParameter param;
    param.mcParam.numberOfSimulations = 400000;
    param.mcParam.numberOfTimeStepsPerYear = stepsPerYear;
    param.mcParam.maxNumThreads = 2;
    param.mcParam.rngSeed = 23;
    static const auto model =
        std::make_shared<const CorrelationModelConstant>(Zureduzad::Numerics::LinearAlgebra::Matrix(1, 1, 1.0));
    PricingResults r;
    LocalVolMonteCarloPricer::price(r, kVal, option.convertIntoRainbowSpecification(nullptr), {surface}, {0.0},
                                    {nullptr}, std::make_shared<DiscountCurve>("DSC", kVal, 0.0, DayCounter::Act365Fixed),
                                    model, PricingRequest(), param);
    const double T = days / 365.0, sigma = surface->calcImpliedVol(kVal, expiry, K / 100.0);
    double call = 0.0, vega = 0.0;
    blackCall(K, T, sigma, call, vega);
    const double exact = isCall ? call : call - (100.0 - K);
    bias = (r.getPrice() - exact) / vega;
    error = r.getPriceStdError() / vega;
}

void BM_LocalVolMcShortExpirySkew(benchmark::State& state) {
    const int days = static_cast<int>(state.range(0));
    const bool defaultGrid = state.range(1) == 1;
    const double span = days / 365.0;
    // The old default grid: max(10, 50 span) points, which the floor leaves
    // alone when asked for as that many steps a year.
    const std::uint64_t steps =
        defaultGrid ? 50 : static_cast<std::uint64_t>(std::max(1.0, std::floor(50.0 * span)));
    const auto surface = steepShortSkew(state.range(2) == 1);
    const double strikes[] = {70.0, 80.0, 90.0, 100.0, 110.0, 120.0, 130.0};
    std::vector<double> bias(7), error(7);
    for (auto _ : state)
        for (std::size_t i = 0; i < 7; ++i) biasAt(surface, days, strikes[i], steps, bias[i], error[i]);
    double beyond = 0.0, largestError = 0.0;
    for (std::size_t i = 0; i < 7; ++i) {
        beyond = std::max(beyond, std::fabs(bias[i]) - 3.0 * error[i]);
        largestError = std::max(largestError, error[i]);
    }
    state.counters["bias70"] = bias[0];
    state.counters["bias90"] = bias[2];
    state.counters["bias100"] = bias[3];
    state.counters["bias110"] = bias[4];
    state.counters["bias130"] = bias[6];
    state.counters["biasBeyondNoise"] = beyond;
    state.counters["largestError"] = largestError;
}
BENCHMARK(BM_LocalVolMcShortExpirySkew)
    ->ArgsProduct({{45, 91, 182}, {0, 1}, {0, 1}})
    ->ArgNames({"days", "defaultGrid", "surface"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
