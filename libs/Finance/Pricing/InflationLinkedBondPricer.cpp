#include "Finance/Pricing/InflationLinkedBondPricer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/Currency.h"
#include "Finance/Definition/IrUnderlying.h"
#include "Finance/Definition/Issuer.h"
#include "Finance/Definition/ValuationDateRule.h"
#include "Finance/MarketData/InflationIndexInterpolation.h"
#include "Finance/Pricing/BondPricer.h"
#include "Finance/Pricing/BondPricingParameter.h"
#include "Finance/Pricing/InflationLinkedBondPricingData.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Utilities/BaseInterface.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"
#include "Utilities/LoggedError.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

namespace {

ptime inflationFirstOfMonth(const ptime& d) {
    return ptime(boost::gregorian::date(d.date().year(), d.date().month(), 1));
}

bool inflationSameMonth(const ptime& a, const ptime& b) {
    return a.date().year() == b.date().year() && a.date().month() == b.date().month();
}

const InflationIndexForwardCurve& inflationCurveOrRaise(const std::shared_ptr<const InflationIndexForwardCurve>& c,
                                                        const ptime& month) {
    if (!c)
        ZUR_THROW("The inflation index of " << boost::posix_time::to_simple_string(month)
                                            << " is read from the inflation forward curve, but none is given.");
    return *c;
}

// The published index of a month before the valuation month; months from the
// valuation month on are read from the forward curve and are not set here.
double inflationPastFixing(const MarketDataManager& marketData, const std::string& indexId, const ptime& month,
                           const ptime& valDate) {
    const ptime first = inflationFirstOfMonth(month);
    if (!(first < inflationFirstOfMonth(valDate))) return InflationLinkedBondPricingData::kIndexNotSet;
    return marketData.getFixing(indexId, first);
}

}  // namespace

ptime getInflationRefDate(const ptime& date, std::uint32_t lag) {
    ZUR_REQUIRE(!date.is_special(), "getInflationRefDate: no reference date of " << date);
    const boost::gregorian::date first(date.date().year(), date.date().month(), 1);
    return ptime(first - boost::gregorian::months(static_cast<int>(lag)));
}

double getInflationIndex(const ptime& valDate, const ptime& indexDate, double monthIndex, double nextMonthIndex,
                         double previousMonthIndex, const std::shared_ptr<const InflationIndexForwardCurve>& inflFwd,
                         const std::string& inflationInterp) {
    if (indexDate > valDate || inflationSameMonth(indexDate, valDate))
        return inflationCurveOrRaise(inflFwd, indexDate).value(valDate, indexDate, inflationInterp);
    const ptime endOfNextMonth =
        InflationIndexForwardCurve::getEOM(InflationIndexForwardCurve::getEOM(indexDate) + boost::gregorian::days(1));
    if (valDate < endOfNextMonth || inflationSameMonth(valDate, endOfNextMonth)) {
        const ptime nextMonth = inflationFirstOfMonth(endOfNextMonth);
        nextMonthIndex = inflationCurveOrRaise(inflFwd, nextMonth).value(valDate, nextMonth, inflationInterp);
    }
    const auto conv = InflationIndexInterpolation::create(InflationInterpolation::fromString(inflationInterp));
    return conv->value(indexDate.date(), monthIndex, nextMonthIndex, previousMonthIndex, nullptr);
}

std::unique_ptr<BasePricer> InflationLinkedBondPricer::create() const {
    return std::make_unique<InflationLinkedBondPricer>();
}

std::shared_ptr<BasePricingData> InflationLinkedBondPricer::getPricingData(
    CalibrationStorage& /*storage*/, const ptime& valDate, std::shared_ptr<const BaseSpecification> spec,
    const MarketDataManager& marketData, const ParameterManager& /*parameters*/,
    const std::shared_ptr<const PricingRequest>& request) const {
    const auto bond = std::dynamic_pointer_cast<const InflationLinkedBondSpecification>(spec);
    if (!bond) ZUR_THROW("Cannot cast the specification to InflationLinkedBondSpecification.");
    auto data = std::make_shared<InflationLinkedBondPricingData>();
    data->spec = bond;
    data->pricingRequest = request;
    // The JLT model is not offered for these bonds: always the simple model.
    data->param = std::make_shared<const BondPricingParameter>();
    const Currency currency(bond->getCurrencyText());
    data->discountCurve = marketData.getDiscountCurve(
        bond->getIssuer(), currency, SecuritizationLevel(SecuritizationLevel::fromString(bond->getSecuritizationLevel())));
    if (!bond->getFloatingRateUnderlying().empty()) {
        data->fixingCurve =
            marketData.getDiscountCurve(marketData.getIrUnderlying(bond->getFloatingRateUnderlying())->discountCurve_);
        BondPricer::requireNoPastFixingNeeded(*bond, valDate, getClassName(), "InflationLinkedBondPricingData", false);
    }

    const std::string& indexId = bond->getInflationIndex();
    data->inflationFwdCurve = marketData.getMarketDataInterface()->getObject<InflationIndexForwardCurve>(
        indexId, Utilities::ObjectType::RECOVERY_CURVE, marketData.getCalcDate(), true);

    const bool japan = bond->getInflationInterpolation() == "JAPAN";
    const ptime base = bond->getReferenceInflationIndexDate();
    data->inflationFixingReference1 = inflationPastFixing(marketData, indexId, base, valDate);
    data->inflationFixingReference2 =
        inflationPastFixing(marketData, indexId, base + boost::gregorian::months(1), valDate);
    if (japan)
        data->inflationFixingReference0 =
            inflationPastFixing(marketData, indexId, base - boost::gregorian::months(1), valDate);

    // The one past reference month of the payments, if any.
    std::vector<ptime> dates;
    bond->getSchedule().getPaymentDates(dates, valDate);
    dates.push_back(bond->getExpiry());
    ptime pastMonth;
    for (const auto& d : dates) {
        if (!ValuationDateRule::isOwed(d, valDate)) continue;
        const ptime ref = getInflationRefDate(d, bond->getInflationLag());
        if (!(ref < inflationFirstOfMonth(valDate))) continue;
        if (!pastMonth.is_special() && pastMonth != ref)
            ZUR_THROW("InflationLinkedBondPricer: the payments of " << bond->getObjectId()
                                                                    << " refer to two past index months, "
                                                                    << boost::posix_time::to_simple_string(pastMonth)
                                                                    << " and " << boost::posix_time::to_simple_string(ref)
                                                                    << "; the pricing data holds the indices of one.");
        pastMonth = ref;
    }
    if (!pastMonth.is_special()) {
        data->inflationFixing1 = inflationPastFixing(marketData, indexId, pastMonth, valDate);
        data->inflationFixing2 = inflationPastFixing(marketData, indexId, pastMonth + boost::gregorian::months(1), valDate);
        if (japan)
            data->inflationFixing0 =
                inflationPastFixing(marketData, indexId, pastMonth - boost::gregorian::months(1), valDate);
    }
    return data;
}

namespace {

// An error met while pricing the bond `id`, raised again with the bond's
// name in front: the text keeps the one place it was raised from, after its
// own message, and is not given a second.
[[noreturn]] void raiseForBond(const std::string& id, const std::runtime_error& e) {
    std::string what = e.what();
    const std::string exception = "Exception ";
    if (what.rfind(exception, 0) == 0) what.erase(0, exception.size());
    const std::string text = exception + "Error pricing " + id + ": " + what;
    ZUR_LOG(ERROR) << text;
    throw Utilities::LoggedError(text);
}

}  // namespace

void InflationLinkedBondPricer::priceImpl(PricingResults& results,
                                          const std::shared_ptr<const BasePricingData>& data) const {
    const auto il = std::dynamic_pointer_cast<const InflationLinkedBondPricingData>(data);
    if (!il || !il->spec) ZUR_THROW("Cannot cast prcing data to bond specific pricing data.");
    const std::string& id = il->spec->getObjectId();
    ZUR_LOG(INFO) << "Start bond pricing for " << id;
    try {
        const auto spec = std::dynamic_pointer_cast<const InflationLinkedBondSpecification>(il->spec);
        if (!spec) ZUR_THROW("Specification " << id << " is not an InflationLinkedBondSpecification.");
        ZUR_REQUIRE(il->param && il->pricingRequest, "The pricing data of " << id << " needs param and pricingRequest.");
        if (il->param->useJLT) ZUR_THROW("JLT model not yet implemented for inflation linked bonds. Price " << id
                                 << " with the simple model: useJLT false in its BondPricingParameter");
        ZUR_LOG(INFO) << "Using simple discount model";
        // The floating coupons read the data's fixings as the bond pricer's do.
        const BondPricer::CouponFixings fixings = BondPricer::couponFixings(*spec, *il, il->pastFixing);
        price(results, il->valDate, spec, il->discountCurve, *il->pricingRequest, il->inflationFwdCurve,
              il->inflationFixingReference1, il->inflationFixingReference2, il->inflationFixing1, il->inflationFixing2,
              il->fixingCurve, fixings.past, il->inflationFixingReference0, il->inflationFixing0, fixings.day);
        ZUR_LOG(INFO) << "Finsihed pricing inflation linked bond " << id;
    } catch (const std::runtime_error& e) {
        raiseForBond(id, e);
    }
}

void InflationLinkedBondPricer::price(PricingResults& results, const ptime& valDate,
                                      const std::shared_ptr<const InflationLinkedBondSpecification>& spec,
                                      const std::shared_ptr<const DiscountCurve>& dsc,
                                      const PricingRequest& pricingRequest,
                                      const std::shared_ptr<const InflationIndexForwardCurve>& inflFwd,
                                      double inflationFixingReference1, double inflationFixingReference2,
                                      double inflationFixing1, double inflationFixing2,
                                      const std::shared_ptr<const DiscountCurve>& fwd, const PastFixings& fixing,
                                      double inflationFixingReference0, double inflationFixing0, double dayFixing) {
    if (!spec)
        ZUR_THROW("InflationLinkedBondPricer::price(): Null Pointer for BondSpecification - don't know what to "
                  "calculate!");
    if (!dsc)
        ZUR_THROW("InflationLinkedBondPricer::price(): Null Pointer for DiscountCurve - don't know how to calculate!");
    ZUR_REQUIRE(!valDate.is_special(), "InflationLinkedBondPricer::price(): the valuation date must be set.");
    for (const double x : {inflationFixingReference1, inflationFixingReference2, inflationFixing1, inflationFixing2,
                           inflationFixingReference0, inflationFixing0, fixing.isUniform() ? fixing.uniform() : 0.0})
        ZUR_REQUIRE(std::isfinite(x), "InflationLinkedBondPricer::price(): the fixings must be finite numbers, got "
                                          << x << ".");
    ZUR_LOG(INFO) << "InflationLinkedBondPricer::price(): InstrumentId: " << spec->getObjectId()
                  << ", ValDate: " << valDate;
    // Flows on valDate count as paid, as for every bond: on its maturity
    // date a linker is worth the coupons due after it, if any.
    std::vector<double> amounts, times;
    std::vector<ptime> dates;
    BondPricer::computeCashflows(amounts, times, dates, valDate, dsc->getDayCounter(), spec, fwd, fixing, dayFixing);
    if (amounts.empty()) {
        BondPricer::priceNothingLeftToPay(results, *spec, valDate, dsc->getObjectId(), pricingRequest);
        return;
    }
    std::vector<double> dfs;
    dfs.reserve(dates.size());
    for (const auto& d : dates) dfs.push_back(dsc->value(valDate, d));

    const std::string& interp = spec->getInflationInterpolation();
    const double baseIndex = getInflationIndex(valDate, spec->getReferenceInflationIndexDate(),
                                               inflationFixingReference1, inflationFixingReference2,
                                               inflationFixingReference0, inflFwd, interp);
    ZUR_REQUIRE(baseIndex > 0.0 && std::isfinite(baseIndex),
                "InflationLinkedBondPricer::price(): the base index of " << spec->getObjectId()
                                                                          << " must be positive, got " << baseIndex);
    double firstIndex = 0.0;
    for (std::size_t i = 0; i < amounts.size(); ++i) {
        const ptime ref = getInflationRefDate(dates[i], spec->getInflationLag());
        double index = getInflationIndex(valDate, ref, inflationFixing1, inflationFixing2, inflationFixing0, inflFwd,
                                         interp);
        ZUR_LOG(DEBUG) << "Inflation index for payment at " << boost::posix_time::to_iso_string(dates[i])
                       << "  with ref index " << ref << ": " << index;
        if (spec->getDeflationProtection()) index = std::max(baseIndex, index);
        if (i == 0) firstIndex = index;
        amounts[i] *= index / baseIndex;
    }
    BondPricer::priceCashflows(results, amounts, times, dfs, dates, valDate, dsc, pricingRequest, fixing);
    const double accrued =
        spec->getSchedule().getAccrued(valDate, fixing, dayFixing, fwd) * spec->getNotional() * firstIndex / baseIndex;
    results.set(PricingResults::CLEAN_PRICE, "", "", results.get(PricingResults::PRICE, "", "") - accrued);
}

}  // namespace Finance
}  // namespace Zureduzad
