#include "Finance/Calibration/CalibrationSwaption.h"

#include <cmath>
#include <cstdint>
#include <string>

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/function.hpp>

#include "Finance/Definition/Issuer.h"
#include "Finance/MarketData/AbstractSwaptionVolatilityCube.h"
#include "Finance/Pricing/PricingParameter.h"
#include "Finance/Pricing/PricingRequest.h"
#include "Finance/Pricing/PricingResults.h"
#include "Finance/Pricing/ZureduzaDwaptionPricer.h"
#include "Finance/Specification/IrFixedLegSpecification.h"
#include "Finance/Specification/IrFloatLegSpecification.h"
#include "Finance/Specification/SwaptionSpecification.h"
#include "Numerics/Optimization/Brent.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

CalibrationSwaption::CalibrationSwaption()
    : expiry_(boost::posix_time::not_a_date_time),
      payer_(false),
      swapRate_(0.0),
      floatFreq_(0, 0, 0),
      swapLength_(0, 0, 0),
      minVola_(0.0),
      maxVola_(1.0) {}

CalibrationSwaption::CalibrationSwaption(const ptime& expiry, bool payer, double swapRate,
                                         const Utilities::Period& floatFreq, const Utilities::Period& swapLength,
                                         const FixedCashflows& fixedCashflows, const FloatPeriods& floatPeriods)
    : expiry_(expiry),
      payer_(payer),
      swapRate_(swapRate),
      floatFreq_(floatFreq),
      swapLength_(swapLength),
      fixedCashflows_(fixedCashflows),
      floatPeriods_(floatPeriods),
      minVola_(0.0),
      maxVola_(1.0) {}

std::shared_ptr<CalibrationSwaption> CalibrationSwaption::createSwaption(const ptime& valuationDate,
                                                                         const SwapIndex& swapIndex, bool payer,
                                                                         const Utilities::Period& swaptionExpiry,
                                                                         const Utilities::Period& swapLength,
                                                                         double swapRate) {
    ZUR_REQUIRE(!valuationDate.is_special(), "CalibrationSwaption::createSwaption(): the valuation date is not a date");
    ZUR_REQUIRE(std::isfinite(swapRate),
                "CalibrationSwaption::createSwaption(): the strike " << swapRate << " is not a finite number");
    ZUR_REQUIRE(swapIndex.fixDc_ && swapIndex.floatDc_,
                "CalibrationSwaption::createSwaption(): swap index " << swapIndex.getObjectId()
                                                                     << " lacks a day counter");
    const auto& libor = swapIndex.requireLiborIndex();
    ZUR_REQUIRE(libor->dc_, "CalibrationSwaption::createSwaption(): Libor index " << libor->getObjectId()
                                                                               << " lacks a day counter");

    boost::gregorian::date exercise = swaptionExpiry.calcBoostEndDate(valuationDate.date());
    if (swapIndex.holidays_)
        while (swapIndex.holidays_->isHoliday(exercise)) exercise += boost::gregorian::days(1);

    const auto fixedLeg = IrFixedLegSpecification::makeSpecification(
        exercise, swapLength, 1.0, Currency(Currency::UNDEFINED), 0.0, swapIndex.holidays_, swapIndex.fixPeriod_,
        swapIndex.fixDc_->getType(), swapIndex.fixRoll_);
    FixedCashflows fixedCashflows;
    ptime previous(exercise);
    for (const ptime& pay : fixedLeg->getPayDates()) {
        fixedCashflows[pay] = swapIndex.fixDc_->yf(previous, pay) * swapRate;
        previous = pay;
    }

    const auto floatLeg = IrFloatLegSpecification::makeSpecification(
        exercise, swapLength, 1.0, Currency(Currency::UNDEFINED), "", "", swapIndex.holidays_, libor->holidays_,
        swapIndex.floatPeriod_, swapIndex.floatDc_->getType(), swapIndex.floatRoll_, libor->period_,
        libor->dc_->getType(), libor->roll_, 0.0, false);
    FloatPeriods floatPeriods;
    const auto& starts = floatLeg->getStartDates();
    const auto& ends = floatLeg->getEndDates();
    for (std::size_t i = 0; i < starts.size() && i < ends.size(); ++i) floatPeriods[starts[i]] = ends[i];

    return std::make_shared<CalibrationSwaption>(ptime(exercise), payer, swapRate, swapIndex.floatPeriod_, swapLength,
                                                 fixedCashflows, floatPeriods);
}

namespace {

// One normal volatility for every expiry, tenor and strike, on a swap curve.
class ConstantVolaSwaptionVolatilityCube : public AbstractSwaptionVolatilityCube {
public:
    ConstantVolaSwaptionVolatilityCube(const ptime& validFrom, const std::shared_ptr<const DayCounter>& dc,
                                       const std::shared_ptr<const SwapCurve>& swapCurve, double vola)
        : AbstractSwaptionVolatilityCube("", validFrom), dc_(dc), swapCurve_(swapCurve), vola_(vola) {}

    VolatilityType getVolatilityType() const override { return VolatilityType(VolatilityType::NORMAL); }
    const std::shared_ptr<const DayCounter>& getDayCounter() const override { return dc_; }
    const std::shared_ptr<const SwapCurve>& getSwapCurve() const override { return swapCurve_; }
    double calcImpliedVol(double, double, double, double) const override { return vola_; }
    using AbstractSwaptionVolatilityCube::calcImpliedVol;

private:
    std::shared_ptr<const DayCounter> dc_;
    std::shared_ptr<const SwapCurve> swapCurve_;
    double vola_;
};

}  // namespace

double CalibrationSwaption::calcPrice(const ptime& valuationDate, bool payer, double vola,
                                      const std::shared_ptr<const DiscountCurve>& discountCurve,
                                      std::shared_ptr<const SwapCurve>& swapCurve) const {
    ZUR_REQUIRE(discountCurve, "CalibrationSwaption::calcPrice(): no discount curve given");
    ZUR_REQUIRE(swapCurve, "CalibrationSwaption::calcPrice(): no swap curve given");
    ZUR_REQUIRE(swapCurve->getSwapIndex(), "CalibrationSwaption::calcPrice(): swap curve "
                                               << swapCurve->getObjectId() << " has no swap index");
    ZUR_REQUIRE(std::isfinite(vola),
                "CalibrationSwaption::calcPrice(): the volatility " << vola << " is not a finite number");
    const auto cube = std::make_shared<const ConstantVolaSwaptionVolatilityCube>(
        valuationDate, discountCurve->getDayCounter(), swapCurve, vola);
    const std::shared_ptr<const SwaptionSpecification> spec = SwaptionSpecification::makeEuropeanSwaption(
        "", "", SecuritizationLevel(SecuritizationLevel::NONE), Currency(Currency::UNDEFINED), expiry_,
        SwaptionSpecification::SettlementMethod::PHYSICAL, 0.0, 0, swapLength_, 1.0, swapRate_, "", "",
        *swapCurve->getSwapIndex(), payer, true);
    PricingResults results;
    ZureduzaDwaptionPricer::price(results, valuationDate, spec, cube, discountCurve,
                                  std::make_shared<const PricingRequest>(), std::make_shared<const PricingParameter>());
    return results.get(PricingResults::PRICE, "", "");
}

double CalibrationSwaption::calcImpliedVola(const ptime& valuationDate, bool payer, double price,
                                            const std::shared_ptr<const DiscountCurve>& discountCurve,
                                            std::shared_ptr<const SwapCurve>& swapCurve) const {
    bool outOfBracket = false;
    return calcImpliedVola(valuationDate, payer, price, discountCurve, swapCurve, outOfBracket);
}

double CalibrationSwaption::calcImpliedVola(const ptime& valuationDate, bool payer, double price,
                                            const std::shared_ptr<const DiscountCurve>& discountCurve,
                                            std::shared_ptr<const SwapCurve>& swapCurve, bool& outOfBracket) const {
    ZUR_REQUIRE(std::isfinite(price),
                "CalibrationSwaption::calcImpliedVola(): the price " << price << " is not a finite number");
    outOfBracket = false;
    const boost::function<double(double)> f = [&](double v) {
        return calcPrice(valuationDate, payer, v, discountCurve, swapCurve);
    };
    const double lowPrice = f(minVola_);
    if (lowPrice > price) {
        outOfBracket = true;
        ZUR_LOG(WARNING) << "CalibrationSwaption::calcImpliedVola(): the price " << price
                         << " lies below the price " << lowPrice << " at the volatility " << minVola_
                         << "; the implied volatility is set to that lower end of the search bracket";
        return minVola_;
    }
    const double highPrice = f(maxVola_);
    if (price > highPrice) {
        outOfBracket = true;
        ZUR_LOG(WARNING) << "CalibrationSwaption::calcImpliedVola(): the price " << price
                         << " lies above the price " << highPrice << " at the volatility " << maxVola_
                         << "; the implied volatility is set to that upper end of the search bracket";
        return maxVola_;
    }
    double root = minVola_;
    std::uint64_t nIter = 0, nEval = 0;
    if (Numerics::Optimization::Brent::solve(f, 1000, price, minVola_, maxVola_, 1e-8, root, nIter, nEval) != 0)
        ZUR_THROW("CalibrationSwaption::calcImpliedVola(): no implied volatility found for the price " << price
                                                                                                    << " within "
                                                                                                    << nIter
                                                                                                    << " iterations");
    return root;
}

ptime CalibrationSwaption::getSwapEndDate() const {
    return floatPeriods_.empty() ? expiry_ : floatPeriods_.rbegin()->second;
}

std::string CalibrationSwaption::tenorText(const Utilities::Period& tenor) {
    std::string text;
    if (tenor.getNumYears() != 0) text += std::to_string(tenor.getNumYears()) + "Y";
    if (tenor.getNumMonths() != 0) text += std::to_string(tenor.getNumMonths()) + "M";
    if (tenor.getNumDays() != 0 || text.empty()) text += std::to_string(tenor.getNumDays()) + "D";
    return text;
}

}  // namespace Finance
}  // namespace Zureduzad
