#include "Finance/Pricing/AnalyticCapPricer.h"

#include <algorithm>
#include <cmath>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/Currency.h"
#include "Finance/Definition/Issuer.h"
#include "Finance/Definition/ValuationDateRule.h"
#include "Finance/MarketData/LiborCurve.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ZureduzaDwaptionPricer.h"
#include "Finance/Specification/IrSwapLegSpecification.h"
#include "Finance/Specification/OptionType.h"
#include "Finance/Utils/BachelierEuropean.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

namespace {

// The leg's per-period lists, day counters and notional cover all its
// periods (a leg read from an archive is not checked when it is built).
void requireCompleteCapLeg(const CapSpecification& cap, const IrFloatLegSpecification& leg) {
    const std::size_t n = leg.getStartDates().size();
    const bool complete = leg.getEndDates().size() == n && leg.getPayDates().size() == n &&
                          leg.getResetDates().size() == n && leg.getRateStartDates().size() == n &&
                          leg.getRateEndDates().size() == n;
    ZUR_REQUIRE(complete, "Cap " << cap.getObjectId()
                                 << ": the start, end, payment, reset, rate start and rate end dates of its leg "
                                    "must hold one date per caplet");
    ZUR_REQUIRE(leg.getDayCounter() && leg.getRateDayCounter(),
                "Cap " << cap.getObjectId() << ": its leg needs an accrual and a rate day counter");
    ZUR_REQUIRE(leg.getNotionalStructure() && leg.getNotionalStructure()->coversPeriods(n),
                "Cap " << cap.getObjectId() << ": its leg needs a notional for every caplet");
}

// A cap none of whose caplets is owed any more is worth 0 and says why:
// with the expiry message once its last payment lies before the valuation
// date, with the paid-out note when it falls on the valuation instant.
bool capPricedPaidOut(PricingResults& results, const CapSpecification& cap,
                      const std::vector<boost::posix_time::ptime>& payDates, const ptime& valDate) {
    ptime last(boost::posix_time::not_a_date_time);
    for (const ptime& pay : payDates) {
        if (IrSwapLegSpecification::isOwed(pay, valDate)) return false;
        if (last.is_special() || last < pay) last = pay;
    }
    if (ValuationDateRule::hasExpired(last, valDate)) {
        BasePricer::priceExpired(results, cap.getObjectId(), cap.getExpiry(), last, valDate);
    } else if (ValuationDateRule::paysOutAt(last, valDate)) {
        results.message_ = ValuationDateRule::paidOutNote("Cap " + cap.getObjectId(), valDate);
        ZUR_LOG(INFO) << results.message_;
        results.setPrice(0.0);
    } else {
        return false;
    }
    return true;
}

}  // namespace

void AnalyticCapPricingData::validateImpl() const {
    ZUR_ASSERT(spec, "spec must not be null!");
    ZUR_ASSERT(volSurface, "volSurface must not be null!");
    ZUR_ASSERT(dscCurve, "dscCurve must not be null!");
}

std::unique_ptr<BasePricer> AnalyticCapPricer::create() const { return std::make_unique<AnalyticCapPricer>(); }

std::shared_ptr<BasePricingData> AnalyticCapPricer::getPricingData(
    CalibrationStorage& /*storage*/, const ptime& valDate, std::shared_ptr<const BaseSpecification> spec,
    const MarketDataManager& marketData, const ParameterManager& /*parameters*/,
    const std::shared_ptr<const PricingRequest>& request) const {
    auto data = std::make_shared<AnalyticCapPricingData>();
    data->valDate = valDate;
    data->pricingRequest = request;
    data->spec = std::dynamic_pointer_cast<const CapSpecification>(spec);
    if (!data->spec) ZUR_THROW("Cannot cast spec to cap spec!");
    const CapSpecification& cap = *data->spec;
    data->dscCurve =
        marketData.getDiscountCurve(cap.getIssuer(), Currency(cap.getCurrencyText()),
                                    SecuritizationLevel(SecuritizationLevel::fromString(cap.getSecuritizationLevel())));
    if (!cap.getUnderlyingLeg()) ZUR_THROW("Cap " << cap.getObjectId() << " has no underlying leg");
    data->volSurface = marketData.getCapletVolatilitySurface(cap.getIssuer(), cap.getUnderlyingLeg()->getUdlId(), "");
    return data;
}

void AnalyticCapPricer::priceImpl(PricingResults& results, const std::shared_ptr<const BasePricingData>& data) const {
    const auto capData = std::dynamic_pointer_cast<const AnalyticCapPricingData>(data);
    if (!capData) ZUR_THROW("Cannot cast pricing data to analytic cap pricing data.");
    price(results, capData->valDate, capData->spec, capData->volSurface, capData->dscCurve, capData->pricingRequest,
          capData->param, capData->fixingMap_);
}

void AnalyticCapPricer::price(PricingResults& results, const ptime& valDate,
                              const std::shared_ptr<const CapSpecification>& spec,
                              const std::shared_ptr<const AbstractCapletVolatilitySurface>& volSurface,
                              const std::shared_ptr<const DiscountCurve>& dscCurve,
                              const std::shared_ptr<const PricingRequest>& /*request*/,
                              const std::shared_ptr<const PricingParameter>& /*param*/,
                              const std::shared_ptr<const FixingMap>& fixings) {
    if (!spec) ZUR_THROW("Null Pointer for CapSpecification - don't know what to calculate!");
    ZUR_LOG(INFO) << "AnalyticCapPricer::price(): InstrumentId: " << spec->getObjectId() << ", ValDate: " << valDate;
    const CapSpecification& cap = *spec;
    ZUR_REQUIRE(volSurface, "Cap " << cap.getObjectId() << ": no caplet volatility surface given");
    ZUR_REQUIRE(dscCurve, "Cap " << cap.getObjectId() << ": no discount curve given");
    const auto& liborCurve = volSurface->getLiborCurve();
    ZUR_REQUIRE(liborCurve, "Cap " << cap.getObjectId() << ": the caplet volatility surface "
                                   << volSurface->getObjectId() << " has no Libor curve");
    const auto& surfaceDc = volSurface->getDayCounter();
    ZUR_REQUIRE(surfaceDc, "Cap " << cap.getObjectId() << ": the caplet volatility surface "
                                  << volSurface->getObjectId() << " has no day counter");

    // The volatility type is refused before the option type is read.
    const VolatilityType volatilityType = volSurface->getVolatilityType();
    if (volatilityType.getType() != VolatilityType::LOGNORMAL && volatilityType.getType() != VolatilityType::NORMAL)
        ZUR_THROW("Unknown volatility type: " << volatilityType.toString());
    const OptionType::Type optionType = OptionType::fromString(cap.getOptionType());
    const ZureduzaDwaptionPricer::OptionFormula formula =
        ZureduzaDwaptionPricer::optionFormula(volatilityType, optionType);

    const std::size_t n = cap.getNumCaplets();
    ZUR_REQUIRE(cap.getUnderlyingLeg(), "Cap " << cap.getObjectId() << " has no underlying leg");
    const IrFloatLegSpecification& leg = *cap.getUnderlyingLeg();
    requireCompleteCapLeg(cap, leg);
    const double strike = cap.getStrike();
    const std::string udlId = leg.getUdlId();
    const auto& starts = leg.getStartDates();
    const auto& ends = leg.getEndDates();
    const auto& payDates = leg.getPayDates();
    const auto& resetDates = leg.getResetDates();
    const auto& rateStarts = leg.getRateStartDates();
    const auto& rateEnds = leg.getRateEndDates();
    const DayCounter& accrualDc = *leg.getDayCounter();
    const auto& rateDc = leg.getRateDayCounter();
    const NotionalStructure& notional = *leg.getNotionalStructure();

    if (capPricedPaidOut(results, cap, payDates, valDate)) return;
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        // Paid, as a swap leg's coupon paid on the valuation date is: nothing left to value.
        if (!IrSwapLegSpecification::isOwed(payDates[i], valDate)) continue;
        const double accrual = accrualDc.yf(starts[i], ends[i]);
        const double df = dscCurve->value(valDate, payDates[i]);
        const double fixing = ValuationDateRule::fixingOf(fixings.get(), udlId, resetDates[i], valDate);
        const ValuationDateRule::Reading reading = ValuationDateRule::read(resetDates[i], valDate, fixing);
        double caplet;
        if (reading == ValuationDateRule::Reading::Fixed) {
            // The rate is known: the payoff on it, discounted, whatever the
            // surface's type (the normal form takes rates of any sign).
            caplet = Bachelier::calcEuropeanPrice(strike, 0.0, df, fixing, 0.0, optionType);
        } else if (reading == ValuationDateRule::Reading::Missing) {
            ZUR_THROW("Cap " << cap.getObjectId() << ": caplet " << i << " was fixed on " << resetDates[i]
                             << " but no fixing of " << udlId
                             << " is given for that date; give it on the pricing data with setFixings(table), "
                                "the table holding the row (\"" << udlId << "\", that date, the rate)");
        } else {
            const double forward =
                liborCurve->getLiborRate(valDate, rateStarts[i].date(), rateEnds[i].date(), *rateDc);
            // Fixing today: the rate is as good as known, no time value is left.
            const double timeToExpiry = std::max(surfaceDc->yf(valDate, resetDates[i]), 0.0);
            const double vol =
                timeToExpiry > 0.0
                    ? volSurface->calcImpliedVol(valDate, resetDates[i], rateStarts[i], rateEnds[i], rateDc, strike)
                    : 0.0;
            caplet = formula(strike, timeToExpiry, df, forward, vol);
        }
        sum += notional.getAmount(static_cast<unsigned long>(i)) * accrual * caplet;
    }
    results.setPrice(cap.isLongPosition() ? sum : -sum);
}

}  // namespace Finance
}  // namespace Zureduzad
