// Test helper: a flat market (spot 100, flat volatility, flat continuously
// compounded rate for forward and discounting) and Asian risk-control
// products and pricing data on it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/Currency.h"
#include "Finance/Definition/DayCounter.h"
#include "Finance/Definition/Issuer.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Pricing/AsianRiskControlPricingData.h"
#include "Finance/Pricing/MonteCarloPricingParameter.h"
#include "Finance/Pricing/PricingRequest.h"
#include "Finance/Specification/AsianRiskControlSpecification.h"
#include "Finance/Specification/OptionType.h"
#include "Finance/Specification/RiskControlStrategy.h"

namespace TessrinTest {
namespace AsianRiskControl {

namespace F = Zureduzad::Finance;
using boost::posix_time::ptime;

inline ptime at(const std::string& text) { return boost::posix_time::time_from_string(text); }

struct FlatMarket {
    ptime valDate;
    double spot = 100.0;
    double sigma = 0.2;
    double rate = 0.05;

    std::shared_ptr<const F::VolatilitySurface> vol() const {
        auto ir = std::make_shared<F::DiscountCurve>("ARC-IR", valDate, rate, F::DayCounter::Act365Fixed);
        auto fwd = std::make_shared<F::EquityForwardCurve>(valDate, spot, ir, nullptr, nullptr, nullptr, true);
        return std::make_shared<F::VolatilitySurface>("SPX", valDate, fwd, F::DayCounter::Act365Fixed, sigma);
    }
    std::shared_ptr<const F::DiscountCurve> dsc() const {
        return std::make_shared<F::DiscountCurve>("ARC-DSC", valDate, rate, F::DayCounter::Act365Fixed);
    }
};

// targetVol, volFactor, windows, maxWeight, threshold, excess return.
inline std::shared_ptr<F::RiskControlStrategy> strategy(double targetVol, const std::vector<std::uint64_t>& windows,
                                                        double maxWeight, double threshold, bool excess) {
    return std::make_shared<F::RiskControlStrategy>(targetVol, 252.0, windows, maxWeight, threshold, excess);
}

inline std::shared_ptr<const F::AsianRiskControlSpecification> product(
    const std::shared_ptr<F::RiskControlStrategy>& rule, const ptime& expiry, double strike,
    const std::vector<ptime>& asianDates, F::OptionType::Type type = F::OptionType::Call,
    const F::BaseSpecification::StringMap& fields = {}) {
    return std::make_shared<const F::AsianRiskControlSpecification>(
        rule, "ARC", "ISS", F::SecuritizationLevel::SENIOR_UNSECURED, F::Currency::EUR, "SPX", type, expiry, strike,
        asianDates, F::AsianRiskControlSpecification::AsianingType::ARITHMETIC, 1.0, "", 0, 0, fields);
}

inline std::shared_ptr<F::MonteCarloPricingParameter> mcParameter(std::uint64_t paths, std::uint64_t threads = 1) {
    auto p = std::make_shared<F::MonteCarloPricingParameter>("ARC-MC");
    p->mcParam.numberOfSimulations = paths;
    p->mcParam.maxNumThreads = threads;
    return p;
}

// Complete data on the market: the given product, 21 flat spot fixings at
// the market's spot, weight and level as given.
inline std::shared_ptr<F::AsianRiskControlPricingData> pricingData(
    const FlatMarket& market, const std::shared_ptr<const F::AsianRiskControlSpecification>& spec,
    std::uint64_t paths, double lastWeight, double currentRCI) {
    auto d = std::make_shared<F::AsianRiskControlPricingData>();
    d->valDate = market.valDate;
    d->pricingRequest = std::make_shared<F::PricingRequest>();
    d->spec = spec;
    d->vol = market.vol();
    d->dsc = market.dsc();
    d->param = mcParameter(paths);
    d->spotFixings.assign(21, market.spot);
    d->lastWeight = lastWeight;
    d->currentRCI = currentRCI;
    return d;
}

}  // namespace AsianRiskControl
}  // namespace TessrinTest
