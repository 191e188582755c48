#include "Finance/Pricing/ZureduzaDwaptionPricer.h"

#include <algorithm>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/Currency.h"
#include "Finance/Definition/Issuer.h"
#include "Finance/Definition/ValuationDateRule.h"
#include "Finance/MarketData/SwapCurve.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/SwaptionSettlementAnnuity.h"
#include "Finance/Specification/ConstNotionalStructure.h"
#include "Finance/Specification/IrFixedLegSpecification.h"
#include "Finance/Specification/IrFloatLegSpecification.h"
#include "Finance/Utils/BachelierEuropean.h"
#include "Finance/Utils/BlackScholesEuropean.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

namespace {

// The terms of a vanilla European swaption that the formula reads.
struct VanillaSwaptionTerms {
    std::shared_ptr<const IrFixedLegSpecification> fixedLeg;
    std::shared_ptr<const IrFloatLegSpecification> floatLeg;
    bool payer = false;
    double notional = 0.0;
    ptime exerciseDate;
};

[[noreturn]] void refuseNonVanillaSwaption() { ZUR_THROW("Not a vanilla European swaption!"); }

// One exercise into a swap of a paid and a received leg, one FIXED and one
// FLOAT without spread, on one constant notional, starting together.
VanillaSwaptionTerms vanillaSwaptionTerms(const SwaptionSpecification& spec) {
    if (spec.getExercises().size() != 1) refuseNonVanillaSwaption();
    const SwaptionSpecification::Exercise& exercise = spec.getExercises().front();
    const auto& swap = exercise.underlyingSwap;
    if (!swap || swap->getLegs().size() != 2) refuseNonVanillaSwaption();
    const auto& legs = swap->getLegs();
    if (legs[0].first == legs[1].first) refuseNonVanillaSwaption();
    if (!legs[0].second || !legs[1].second) refuseNonVanillaSwaption();
    const bool fixedFirst = legs[0].second->getType() == IrLegType::FIXED;
    const auto& fixed = legs[fixedFirst ? 0 : 1];
    const auto& floating = legs[fixedFirst ? 1 : 0];
    if (fixed.second->getType() != IrLegType::FIXED || floating.second->getType() != IrLegType::FLOAT)
        refuseNonVanillaSwaption();
    VanillaSwaptionTerms terms;
    terms.fixedLeg = std::dynamic_pointer_cast<const IrFixedLegSpecification>(fixed.second);
    terms.floatLeg = std::dynamic_pointer_cast<const IrFloatLegSpecification>(floating.second);
    if (!terms.fixedLeg || !terms.floatLeg) refuseNonVanillaSwaption();
    if (terms.floatLeg->getSpread() != 0.0) refuseNonVanillaSwaption();
    const auto fixedNotional =
        std::dynamic_pointer_cast<const ConstNotionalStructure>(terms.fixedLeg->getNotionalStructure());
    if (!fixedNotional) refuseNonVanillaSwaption();
    const auto floatNotional =
        std::dynamic_pointer_cast<const ConstNotionalStructure>(terms.floatLeg->getNotionalStructure());
    if (!floatNotional) refuseNonVanillaSwaption();
    if (fixedNotional->getAmount(0) != floatNotional->getAmount(0)) refuseNonVanillaSwaption();
    if (terms.fixedLeg->getStartDates().empty() || terms.floatLeg->getStartDates().empty() ||
        terms.fixedLeg->getStartDates().front() != terms.floatLeg->getStartDates().front())
        refuseNonVanillaSwaption();
    terms.payer = fixed.first;
    terms.notional = fixedNotional->getAmount(0);
    terms.exerciseDate = exercise.exerciseDate;
    return terms;
}

}  // namespace

void ZureduzaDwaptionPricingData::validateImpl() const {
    ZUR_ASSERT(spec, "spec must not be null!");
    ZUR_ASSERT(volCube, "volCube must not be null!");
}

std::unique_ptr<BasePricer> ZureduzaDwaptionPricer::create() const {
    return std::make_unique<ZureduzaDwaptionPricer>();
}

std::shared_ptr<BasePricingData> ZureduzaDwaptionPricer::getPricingData(
    CalibrationStorage& /*storage*/, const ptime& valDate, std::shared_ptr<const BaseSpecification> spec,
    const MarketDataManager& marketData, const ParameterManager& /*parameters*/,
    const std::shared_ptr<const PricingRequest>& request) const {
    auto data = std::make_shared<ZureduzaDwaptionPricingData>();
    data->valDate = valDate;
    data->pricingRequest = request;
    data->spec = std::dynamic_pointer_cast<const SwaptionSpecification>(spec);
    if (!data->spec) ZUR_THROW("Cannot cast spec to swaption spec!");
    const SwaptionSpecification& swaption = *data->spec;
    data->dscCurve = marketData.getDiscountCurve(
        swaption.getIssuer(), Currency(swaption.getCurrencyText()),
        SecuritizationLevel(SecuritizationLevel::fromString(swaption.getSecuritizationLevel())));
    if (swaption.getExercises().size() != 1)
        ZUR_THROW("Can only price European swaption with ZureduzaDwaptionPricer!");
    const auto& swap = swaption.getExercises().front().underlyingSwap;
    if (!swap) ZUR_THROW("Can only price European swaption with ZureduzaDwaptionPricer!");
    const auto floatLeg = swap->getFloatLeg();
    if (!floatLeg) ZUR_THROW("Can only price European swaption with ZureduzaDwaptionPricer!");
    if (!std::dynamic_pointer_cast<const IrFloatLegSpecification>(floatLeg))
        ZUR_THROW("Can only price European swaption with ZureduzaDwaptionPricer!");
    data->volCube = marketData.getSwaptionVolatilityCube(swaption.getIssuer(), swaption.getUdlId(), "");
    return data;
}

void ZureduzaDwaptionPricer::priceImpl(PricingResults& results,
                                       const std::shared_ptr<const BasePricingData>& data) const {
    const auto swaptionData = std::dynamic_pointer_cast<const ZureduzaDwaptionPricingData>(data);
    if (!swaptionData) ZUR_THROW("Cannot cast pricing data to analytic swaption pricing data.");
    price(results, swaptionData->valDate, swaptionData->spec, swaptionData->volCube, swaptionData->dscCurve,
          swaptionData->pricingRequest, swaptionData->param);
}

ZureduzaDwaptionPricer::OptionFormula ZureduzaDwaptionPricer::optionFormula(const VolatilityType& volatilityType,
                                                                            OptionType::Type optionType) {
    switch (volatilityType.getType()) {
        case VolatilityType::LOGNORMAL:
            return [optionType](double strike, double time, double df, double forward, double vol) {
                return BlackScholes::calcEuropeanPrice(strike, time, df, forward, vol, optionType);
            };
        case VolatilityType::NORMAL:
            return [optionType](double strike, double time, double df, double forward, double vol) {
                return Bachelier::calcEuropeanPrice(strike, time, df, forward, vol, optionType);
            };
        default:
            ZUR_THROW("Unknown volatility type: " << volatilityType.toString());
    }
}

void ZureduzaDwaptionPricer::price(PricingResults& results, const ptime& valDate,
                                   const std::shared_ptr<const SwaptionSpecification>& spec,
                                   const std::shared_ptr<const AbstractSwaptionVolatilityCube>& volCube,
                                   const std::shared_ptr<const DiscountCurve>& /*dscCurve*/,
                                   const std::shared_ptr<const PricingRequest>& /*request*/,
                                   const std::shared_ptr<const PricingParameter>& /*param*/) {
    if (!spec) ZUR_THROW("Null Pointer for SwaptionSpecification - don't know what to calculate!");
    ZUR_LOG(INFO) << "ZureduzaDwaptionPricer::price(): InstrumentId: " << spec->getObjectId()
                  << ", ValDate: " << valDate;
    if (!volCube) ZUR_THROW("Swaption " << spec->getObjectId() << ": no swaption volatility cube given");
    const auto& swapCurve = volCube->getSwapCurve();
    if (!swapCurve)
        ZUR_THROW("Swaption " << spec->getObjectId() << ": the volatility cube " << volCube->getObjectId()
                              << " has no swap curve");
    const VanillaSwaptionTerms terms = vanillaSwaptionTerms(*spec);
    SwaptionSettlementAnnuity::requirePriced(*spec);
    const OptionType::Type optionType = terms.payer ? OptionType::Call : OptionType::Put;
    const OptionFormula formula = optionFormula(volCube->getVolatilityType(), optionType);

    // Past its exercise instant, later that day as on the days after, no
    // option is left: exercised into the swap or lapsed (ValuationDateRule).
    if (ValuationDateRule::hasExpired(terms.exerciseDate, valDate)) {
        BasePricer::priceExpired(results, spec->getObjectId(), terms.exerciseDate, terms.exerciseDate, valDate);
        results.message_ += " An exercised swaption is valued as the swap it exercised into.";
        return;
    }
    const auto& dc = volCube->getDayCounter();
    if (!dc) ZUR_THROW("Swaption " << spec->getObjectId() << ": the volatility cube has no day counter");

    const double strike = terms.fixedLeg->getFixedRate();
    const std::pair<double, double> rateAndAnnuity =
        swapCurve->getSwapRateAndAnnuity(valDate, terms.fixedLeg, terms.floatLeg);
    // At the exercise instant the option is worth what exercising gives: no
    // time value and no volatility.
    const double timeToExpiry = std::max(dc->yf(valDate, terms.exerciseDate), 0.0);
    const double vol = timeToExpiry > 0.0
                           ? volCube->calcImpliedVol(valDate, terms.exerciseDate,
                                                     terms.fixedLeg->getStartDates().front(),
                                                     terms.fixedLeg->getEndDates().back(), strike)
                           : 0.0;
    const double option = formula(strike, timeToExpiry, 1.0, rateAndAnnuity.first, vol);
    const double annuity = SwaptionSettlementAnnuity::annuity(*spec, *terms.fixedLeg, rateAndAnnuity.first,
                                                              rateAndAnnuity.second, *swapCurve->getDiscountCurve(),
                                                              valDate);
    const double side = spec->isLongPosition() ? 1.0 : -1.0;
    results.setPrice(side * terms.notional * annuity * option);
}

}  // namespace Finance
}  // namespace Zureduzad
