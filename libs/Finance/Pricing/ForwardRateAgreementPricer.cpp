#include "Finance/Pricing/ForwardRateAgreementPricer.h"

#include <cmath>

#include "Finance/Configuration/IssuerLiborCurveMapping.h"
#include "Finance/Definition/Currency.h"
#include "Finance/Definition/Issuer.h"
#include "Finance/MarketData/ForwardCurve.h"
#include "Finance/MarketData/LiborCurve.h"
#include "Finance/MarketData/MarketDataObject.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Utilities/BaseInterface.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

namespace {

const DayCounter& fraDayCounter(const ForwardRateAgreementSpecification& spec) {
    ZUR_REQUIRE(spec.getDayCounter(), "The FRA " << spec.getObjectId() << " has no day counter");
    return *spec.getDayCounter();
}

}  // namespace

std::unique_ptr<BasePricer> ForwardRateAgreementPricer::create() const {
    return std::make_unique<ForwardRateAgreementPricer>();
}

std::shared_ptr<BasePricingData> ForwardRateAgreementPricer::getPricingData(
    CalibrationStorage& /*storage*/, const ptime& /*valDate*/, std::shared_ptr<const BaseSpecification> spec,
    const MarketDataManager& marketData, const ParameterManager& /*parameters*/,
    const std::shared_ptr<const PricingRequest>& /*request*/) const {
    auto data = std::make_shared<ForwardRateAgreementPricingData>();
    data->spec = std::dynamic_pointer_cast<const ForwardRateAgreementSpecification>(spec);
    if (!data->spec) ZUR_THROW("Cast of spec into ForwardRateAgreementSpecification failed!");
    const SecuritizationLevel secLvl(SecuritizationLevel::fromString(data->spec->getSecuritizationLevel()));
    const Currency curr(Currency::fromString(data->spec->getCurrencyText()));
    const std::string& issuer = data->spec->getIssuer();
    data->discountCurve = marketData.getDiscountCurve(issuer, curr, secLvl);
    // An interest-rate index is projected on its Libor curve; an equity or FX
    // underlying on the interest-rate curve of its forward curve.
    const std::string& udlId = data->spec->getUdlId();
    const auto env = marketData.getEnvironmentInterface();
    const bool hasLiborCurve =
        env && env->getObject<IssuerLiborCurveMapping>(issuer + ":" + udlId + ":", Utilities::ObjectType::LIBOR_CURVE_MAPPING,
                                                       MarketDataObject::maxValidTo(), false);
    if (hasLiborCurve)
        data->forwardCurve = marketData.getLiborCurve(issuer, udlId, "")->getDiscountCurve();
    else
        data->forwardCurve = marketData.getForwardCurve(udlId, -1.0)->getIR();
    return data;
}

void ForwardRateAgreementPricer::priceImpl(PricingResults& results,
                                           const std::shared_ptr<const BasePricingData>& data) const {
    const auto fra = std::dynamic_pointer_cast<const ForwardRateAgreementPricingData>(data);
    if (!fra) ZUR_THROW("Cannot cast pricing data to forward rate agreement pricing data.");
    ZUR_ASSERT(fra->spec, "spec must not be null!");
    ZUR_ASSERT(fra->discountCurve, "discountCurve must not be null!");
    ZUR_ASSERT(fra->forwardCurve, "forwardCurve must not be null!");
    results.setPrice(price(fra->valDate, fra->discountCurve, fra->forwardCurve, fra->spec));
    results.setForward(fra->spec->getUdlId(), computeFairRate(fra->valDate, fra->spec, fra->forwardCurve));
}

double ForwardRateAgreementPricer::computeFairRate(const ptime& valDate,
                                                   const std::shared_ptr<const ForwardRateAgreementSpecification>& spec,
                                                   const std::shared_ptr<const DiscountCurve>& forwardCurve) {
    ZUR_ASSERT(spec, "spec must not be null!");
    ZUR_ASSERT(forwardCurve, "forwardCurve must not be null!");
    const double tau = fraDayCounter(*spec).yf(spec->getRateStartDate(), spec->getRateEndDate());
    if (!(std::fabs(tau) > 0.0))
        ZUR_THROW("The rate period of the FRA " << spec->getObjectId() << " has a year fraction of " << tau
                                                << ": no fair rate");
    const double d = forwardCurve->valueFwd(valDate, spec->getRateStartDate(), spec->getRateEndDate());
    return (1.0 / d - 1.0) / tau;
}

double ForwardRateAgreementPricer::price(const ptime& valDate, const std::shared_ptr<const DiscountCurve>& discountCurve,
                                         const std::shared_ptr<const DiscountCurve>& forwardCurve,
                                         const std::shared_ptr<const ForwardRateAgreementSpecification>& spec) {
    ZUR_ASSERT(discountCurve, "discountCurve must not be null!");
    const double fair = computeFairRate(valDate, spec, forwardCurve);
    const double tau = fraDayCounter(*spec).yf(spec->getStartDate(), spec->getEndDate());
    const double amount = spec->getNotional() * (fair - spec->getRate()) / (1.0 + fair * tau) * tau;
    const double df = discountCurve->value(valDate, spec->getStartDate());
    return spec->isBuyer() ? df * amount : -df * amount;
}

}  // namespace Finance
}  // namespace Zureduzad
