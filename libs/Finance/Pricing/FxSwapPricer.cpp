#include "Finance/Pricing/FxSwapPricer.h"

#include <cmath>

#include "Finance/Definition/Currency.h"
#include "Finance/Definition/Issuer.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

namespace {

// The discount factors of both curves at the swap's expiry.
struct FxSwapDiscountFactors {
    double ins;
    double other;
};

FxSwapDiscountFactors fxSwapDiscountFactors(const ptime& valDate, const std::shared_ptr<const DiscountCurve>& ins,
                                            const std::shared_ptr<const DiscountCurve>& other,
                                            const std::shared_ptr<const FxSwapSpecification>& spec) {
    ZUR_REQUIRE(spec, "FX swap: no specification given");
    ZUR_REQUIRE(ins && other, "FX swap " << spec->getObjectId() << ": both discount curves must be given");
    return FxSwapDiscountFactors{ins->value(valDate, spec->getExpiry()), other->value(valDate, spec->getExpiry())};
}

}  // namespace

void FxSwapPricingData::validateImpl() const {
    ZUR_ASSERT(spec, "spec must not be null!");
    ZUR_ASSERT(insDiscountCurve, "insDiscountCurve must not be null!");
    ZUR_ASSERT(forDiscountCurve, "forDiscountCurve must not be null!");
    ZUR_ASSERT(fxSpot > 0.0 && std::isfinite(fxSpot), "fxSpot must be a positive finite number but is " << fxSpot);
}

std::unique_ptr<BasePricer> FxSwapPricer::create() const { return std::make_unique<FxSwapPricer>(); }

std::shared_ptr<BasePricingData> FxSwapPricer::getPricingData(
    CalibrationStorage& /*storage*/, const ptime& /*valDate*/, std::shared_ptr<const BaseSpecification> spec,
    const MarketDataManager& marketData, const ParameterManager& /*parameters*/,
    const std::shared_ptr<const PricingRequest>& /*request*/) const {
    auto data = std::make_shared<FxSwapPricingData>();
    data->spec = std::dynamic_pointer_cast<const FxSwapSpecification>(spec);
    if (!data->spec) ZUR_THROW("FxSwap::price: Cast of spec into FxSwapSpecification failed!");
    const FxSwapSpecification& swap = *data->spec;
    const Currency insCurrency(swap.getCurrencyText());
    const Currency otherCurrency = marketData.getCurrency(swap.getUdlId());
    data->insDiscountCurve = marketData.getDiscountCurve(
        swap.getIssuer(), insCurrency, SecuritizationLevel(SecuritizationLevel::fromString(swap.getSecuritizationLevel())));
    data->forDiscountCurve =
        marketData.getDiscountCurve(swap.getIssuer(), otherCurrency,
                                    SecuritizationLevel(SecuritizationLevel::fromString(swap.getSecuritizationLevel())));
    data->fxSpot = marketData.getSpot(insCurrency, otherCurrency);
    return data;
}

void FxSwapPricer::priceImpl(PricingResults& results, const std::shared_ptr<const BasePricingData>& data) const {
    const auto swapData = std::dynamic_pointer_cast<const FxSwapPricingData>(data);
    if (!swapData) ZUR_THROW("Cast of pricing data  into fx swap pricing data failed!");
    price(results, swapData->valDate, swapData->insDiscountCurve, swapData->forDiscountCurve, swapData->fxSpot,
          swapData->spec, swapData->pricingRequest);
}

void FxSwapPricer::price(PricingResults& results, const ptime& valDate,
                         const std::shared_ptr<const DiscountCurve>& insDiscountCurve,
                         const std::shared_ptr<const DiscountCurve>& forDiscountCurve, double fxSpot,
                         const std::shared_ptr<const FxSwapSpecification>& spec,
                         const std::shared_ptr<const PricingRequest>& /*pricingRequest*/) {
    const FxSwapDiscountFactors df = fxSwapDiscountFactors(valDate, insDiscountCurve, forDiscountCurve, spec);
    const double forwardRate = spec->getForwardRate();
    ZUR_REQUIRE(forwardRate != 0.0 && std::isfinite(forwardRate),
                "FX swap " << spec->getObjectId() << ": the forward rate must be a finite number other than 0 but is "
                           << forwardRate);
    const double value = spec->getNotional() * (df.ins - df.other * fxSpot / forwardRate);
    results.set(PricingResults::PRICE, "", "", value);
    results.set(PricingResults::CLEAN_PRICE, "", "", value);
}

double FxSwapPricer::computeFxSwapSpread(const ptime& valDate,
                                         const std::shared_ptr<const DiscountCurve>& insDiscountCurve,
                                         const std::shared_ptr<const DiscountCurve>& forDiscountCurve,
                                         const std::shared_ptr<const FxSwapSpecification>& spec) {
    const FxSwapDiscountFactors df = fxSwapDiscountFactors(valDate, insDiscountCurve, forDiscountCurve, spec);
    return spec->getSpotRate() * (df.other / df.ins - 1.0);
}

}  // namespace Finance
}  // namespace Zureduzad
