#include "Finance/Pricing/InterestRateSwapPricer.h"

#include <cmath>
#include <iomanip>
#include <limits>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/Currency.h"
#include "Finance/Definition/DayCounter.h"
#include "Finance/Definition/FixingMap.h"
#include "Finance/Definition/ValuationDateRule.h"
#include "Finance/Definition/Issuer.h"
#include "Finance/MarketData/LiborCurve.h"
#include "Finance/MarketData/MarketDataObject.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Finance/Specification/IrLegType.h"
#include "Finance/Specification/IrOISLegSpecification.h"
#include "Finance/Specification/ResettingNotionalStructure.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;
using boost::posix_time::time_duration;

namespace {

constexpr double kSwapTableNaN = std::numeric_limits<double>::quiet_NaN();

typedef InterestRateSwapPricer::CashFlowTable SwapCashFlowTable;
typedef InterestRateSwapPricer::CashFlowTableEntry SwapCashFlowRow;

// The row of a notional exchange of `cashFlow` on `date` (none for not-a-date-time).
void appendSwapExchange(SwapCashFlowTable& table, const ptime& valDate, const DiscountCurve& dsc, const ptime& date,
                        double cashFlow) {
    if (date.is_special()) return;
    SwapCashFlowRow row;
    row.payDate = date;
    row.cashFlow = cashFlow;
    if (IrSwapLegSpecification::isOwed(date, valDate)) {
        row.discountFactor = dsc.value(valDate, date);
        row.presentValue = cashFlow * row.discountFactor;
    }
    table.push_back(row);
}

// The FX fixing id as a message shows it: an empty id (stored so by older
// files) is shown as "" so that the row's key can be read off.
std::string swapFxIdText(const std::string& id) { return id.empty() ? std::string("\"\"") : id; }

// A past FX reset of a period still to be paid that has no fixing: raised
// when the table meets a row of that period that is not yet paid.
[[noreturn]] void raiseMissingSwapFxFixing(const NotionalStructure& structure, unsigned long period,
                                           const Currency& legCurrency) {
    const auto& resetting = dynamic_cast<const ResettingNotionalStructure&>(structure);
    const std::string& id = resetting.getFxFixingId();
    const ptime fixingDate = resetting.getFixingDate(period);
    const std::string ref = resetting.getRefCurrency().toString(), leg = legCurrency.toString();
    ZUR_THROW("FX fixing for " << swapFxIdText(id) << ", date " << isoMessageText(fixingDate)
                               << " not provided: the resetting notional converts its " << ref << " amount of period "
                               << period << " into " << leg << " at it; give it on the pricing data with "
                               << "setFixings(table), the table holding the row (\"" << id << "\", "
                               << boost::gregorian::to_iso_extended_string(fixingDate.date()) << ", " << leg
                               << " per " << ref << "), and price the data with price(data)");
}

// Whether `fixings` holds a row of `id` on the day of `date` that is not a
// number (a row the lookup passes over as none).
bool holdsNonNumberSwapFxRow(const FixingMap& fixings, const std::string& id, const ptime& date) {
    const auto entry = fixings.getTable().find(id);
    if (entry == fixings.getTable().end()) return false;
    const auto& dates = entry->second.first;
    const auto& values = entry->second.second;
    for (std::size_t i = 0; i < dates.size() && i < values.size(); ++i)
        if (std::isnan(values[i]) && ValuationDateRule::isSameDay(dates[i], date)) return true;
    return false;
}

// The FX row of a resetting notional's reset as a valuation at `valDate`
// sees it (ValuationDateRule::fixingOf): NaN when there is none. A row that
// cannot be an exchange rate (0 or below, infinite, not a number) is
// refused, naming the id, the day and the value, as the FX spot is.
double swapFxRowOf(const FixingMap* fixings, const std::string& id, const ptime& fixingDate, const ptime& valDate) {
    const double row = ValuationDateRule::fixingOf(fixings, id, fixingDate, valDate);
    if (row > 0.0 && std::isfinite(row)) return row;
    if (std::isnan(row) && !(fixings && ValuationDateRule::isVisible(fixingDate, valDate) &&
                             holdsNonNumberSwapFxRow(*fixings, id, fixingDate)))
        return row;
    ZUR_THROW("The FX fixing " << swapFxIdText(id) << " of "
                               << boost::gregorian::to_iso_extended_string(fixingDate.date()) << " is "
                               << std::setprecision(15) << row
                               << ": an FX rate is a finite number above 0; correct the row (\"" << id << "\", "
                               << boost::gregorian::to_iso_extended_string(fixingDate.date())
                               << ", the rate) given with setFixings(table)");
}

// A leg read from a file may hold lists of another length than its periods.
void requireSwapPeriodDates(std::size_t size, std::size_t periods, const char* what) {
    ZUR_REQUIRE(size == periods, "The swap leg has " << periods << " periods but " << size << " " << what << " dates");
}

// What the floating and the overnight table read of their leg, checked in
// the same order for both: fixing curve, discount curve, class of the leg,
// rate day counter. `kind` is "a floating" or "an ois", `cast` the leg's name.
template <class Leg>
struct SwapIndexLegInputs {
    const Leg* leg;
    const DiscountCurve* dsc;
    const DiscountCurve* fix;
    const DayCounter* rateDc;
    double spread;
    std::string key;
};

template <class Leg>
SwapIndexLegInputs<Leg> swapIndexLegInputs(const std::shared_ptr<const DiscountCurve>& discountCurve,
                                           const std::shared_ptr<const DiscountCurve>& fixingCurve,
                                           const std::shared_ptr<const IrSwapLegSpecification>& leg, bool overrideRate,
                                           double overrideValue, const char* kind, const char* cast) {
    if (!fixingCurve) ZUR_THROW("fwdCurve needed for populating " << kind << " leg cashflow table");
    if (!discountCurve) ZUR_THROW("dscCurve needed for populating " << kind << " leg cashflow table");
    const auto* typed = dynamic_cast<const Leg*>(leg.get());
    if (!typed) ZUR_THROW("Could not cast leg into " << cast);
    ZUR_REQUIRE(typed->getRateDayCounter(), "The " << cast << " has no rate day counter");
    return SwapIndexLegInputs<Leg>{typed,         discountCurve.get(), fixingCurve.get(), typed->getRateDayCounter().get(),
                                   overrideRate ? overrideValue : typed->getSpread(), typed->getUdlId()};
}

// One index rate of a floating or overnight coupon: reset at `reset` over
// the rate period from `start` to `end` of year fraction `yf`.
struct SwapIndexRate {
    ptime reset, start, end;
    double yf;
};

// Reads the index rates of one leg at the valuation date, both tables alike,
// by the rule of ValuationDateRule: the stored fixing of a reset up to the
// valuation day, else the fixing curve's simple forward over the rate
// period. A missing fixing is not needed for a coupon paid already (NaN, for
// the record); beyond the grace period it raises, within it the rate is
// estimated over the caller's period of the same length from valDate. A
// forecast period that started before valDate is forecast from valDate.
struct SwapIndexRateReader {
    const DiscountCurve& fix;
    const DayCounter& rateDc;
    const FixingMap* fixings;
    const std::string& key;
    const ptime& valDate;
    const time_duration& grace;

    double forward(const ptime& start, const ptime& end, double yf) const {
        return (1.0 / fix.valueFwd(valDate, start, end) - 1.0) / yf;
    }
    double forecast(const SwapIndexRate& rate) const {
        const ptime start = ValuationDateRule::forecastStart(rate.start, valDate);
        if (start == rate.start) return forward(rate.start, rate.end, rate.yf);
        return forward(start, rate.end, rateDc.yf(start, rate.end));
    }
    double read(const SwapIndexRate& rate, const SwapIndexRate& estimate, bool paid) const {
        const double fixing = ValuationDateRule::fixingOf(fixings, key, rate.reset, valDate);
        switch (ValuationDateRule::read(rate.reset, valDate, fixing)) {
            case ValuationDateRule::Reading::Fixed:
                return fixing;
            case ValuationDateRule::Reading::Forecast:
                return forecast(rate);
            case ValuationDateRule::Reading::Missing:
                break;
        }
        if (paid) return kSwapTableNaN;
        ValuationDateRule::requireWithinGrace(key, rate.reset, valDate, grace);
        return forward(estimate.start, estimate.end, estimate.yf);
    }
};

// The frame common to the three tables: projected notionals, then per period
// the start exchange, the coupon row made by `coupon` and the end exchange.
template <class CouponRow>
void fillSwapTable(SwapCashFlowTable& table, const ptime& valDate, const DiscountCurve& dsc,
                   const std::shared_ptr<const FxForwardCurve>& fxForwardCurve, const IrSwapLegSpecification& leg,
                   const std::shared_ptr<const FixingMap>& fixings, CouponRow&& coupon) {
    const std::size_t n = leg.getNumberOfPeriods();
    const auto& structure = leg.getNotionalStructure();
    ZUR_REQUIRE(structure, "The swap leg has no notional structure");
    ZUR_REQUIRE(leg.getDayCounter(), "The swap leg has no day counter");
    std::vector<double> notionals(n);
    InterestRateSwapPricer::getProjectedNotionals(notionals, valDate, structure, 0, n, fxForwardCurve, fixings);
    table.clear();
    table.reserve(3 * n);
    const auto& starts = leg.getStartDates();
    const auto& ends = leg.getEndDates();
    const auto& pays = leg.getPayDates();
    requireSwapPeriodDates(ends.size(), n, "end");
    requireSwapPeriodDates(pays.size(), n, "payment");
    const DayCounter& dc = *leg.getDayCounter();
    for (std::size_t i = 0; i < n; ++i) {
        const double notional = notionals[i];
        const ptime exchangeStart = structure->getPayDateStart(i), exchangeEnd = structure->getPayDateEnd(i);
        // A notional without its past FX fixing is only acceptable where nothing is owed any more.
        const auto owed = [&valDate](const ptime& d) {
            return !d.is_special() && IrSwapLegSpecification::isOwed(d, valDate);
        };
        if (std::isnan(notional) && (owed(pays[i]) || owed(exchangeStart) || owed(exchangeEnd)))
            raiseMissingSwapFxFixing(*structure, i, leg.getCurrency());
        appendSwapExchange(table, valDate, dsc, exchangeStart, -notional);
        SwapCashFlowRow row;
        row.notional = notional;
        row.startDate = starts[i];
        row.endDate = ends[i];
        row.payDate = pays[i];
        row.yearFraction = dc.yf(starts[i], ends[i]);
        coupon(row, i);
        table.push_back(row);
        appendSwapExchange(table, valDate, dsc, exchangeEnd, notional);
    }
}

double sumOfPresentValues(const SwapCashFlowTable& table) {
    double sum = 0.0;
    for (const auto& row : table) sum += row.presentValue;
    return sum;
}

const InterestRateSwapPricingParameter& requireSwapParameter(
    const std::shared_ptr<const InterestRateSwapPricingParameter>& param) {
    ZUR_REQUIRE(param, "InterestRateSwapPricingParameter must not be null");
    return *param;
}

// A quotient of the quote functions; a zero or undefined denominator raises
// rather than giving an infinite quote.
double swapQuote(double numerator, double denominator, const char* what) {
    if (!(std::fabs(denominator) > 0.0) || !std::isfinite(denominator))
        ZUR_THROW("Cannot compute the " << what << ": the annuity is " << denominator
                                        << " (no payment of the annuity leg lies after the valuation date?)");
    return numerator / denominator;
}

// A swap whose legs made their last payment or exchange before the
// valuation date is worth 0 and says so with the expiry message, as every
// pricer's data of an expired instrument does; one whose last payment falls
// on the valuation instant is worth 0 too (its flows then count as paid)
// and says why. False while a flow is owed.
bool swapPricedExpired(PricingResults& results, const InterestRateSwapPricingData& swap) {
    InterestRateSwapSpecification::Legs legs;
    for (const auto& leg : swap.legPricingData) {
        if (!leg || !leg->spec) return false;
        legs.emplace_back(leg->weight < 0.0, leg->spec);
    }
    const ptime last = InterestRateSwapSpecification::latestPayment(legs);
    const bool expired = ValuationDateRule::hasExpired(last, swap.valDate);
    if (!expired && !ValuationDateRule::paysOutAt(last, swap.valDate)) return false;
    results.curr_ = swap.swapCurr.toString();
    const std::string named = !results.insId_.empty() ? results.insId_ : swap.spec ? swap.spec->getObjectId() : "";
    const std::string id = named.empty() ? std::string("The swap") : named;
    if (expired) {
        BasePricer::priceExpired(results, id, ptime(boost::posix_time::not_a_date_time), last, swap.valDate);
        return true;
    }
    results.message_ = ValuationDateRule::paidOutNote(named.empty() ? id : "Swap " + id, swap.valDate);
    ZUR_LOG(INFO) << results.message_;
    results.setPrice(0.0);
    return true;
}

}  // namespace

std::unique_ptr<BasePricer> InterestRateSwapPricer::create() const {
    return std::make_unique<InterestRateSwapPricer>();
}

// ---- pricing data ----

std::shared_ptr<BasePricingData> InterestRateSwapPricer::getPricingData(
    CalibrationStorage& /*storage*/, const ptime& valDate, std::shared_ptr<const BaseSpecification> spec,
    const MarketDataManager& marketData, const ParameterManager& parameters,
    const std::shared_ptr<const PricingRequest>& /*request*/) const {
    auto data = std::make_shared<InterestRateSwapPricingData>();
    const auto swap = std::dynamic_pointer_cast<const InterestRateSwapSpecification>(spec);
    if (!swap) ZUR_THROW("Cast of spec into InterestRateSwapSpecification failed!");
    data->spec = swap;
    data->swapCurr = Currency(Currency::fromString(swap->getCurrencyText()));
    for (const auto& entry : swap->getLegs()) {
        const auto& leg = entry.second;
        ZUR_REQUIRE(leg, "SwapLegSpecification must not be NULL");
        const Currency legCurr = leg->getCurrency();
        const SecuritizationLevel secLvl(SecuritizationLevel::fromString(swap->getSecuritizationLevel()));
        const std::string& issuer = swap->getIssuer();
        const auto discountCurve = marketData.getDiscountCurve(issuer, legCurr, secLvl);
        std::shared_ptr<InterestRateSwapLegPricingData> legData;
        switch (leg->getType()) {
            case IrLegType::FIXED:
                legData = std::make_shared<InterestRateSwapLegPricingData>();
                break;
            case IrLegType::FLOAT:
            case IrLegType::OIS: {
                auto floatData = std::make_shared<InterestRateSwapFloatLegPricingData>();
                floatData->fixingCurve = marketData.getLiborCurve(issuer, leg->getUdlId(), "")->getDiscountCurve();
                legData = floatData;
                break;
            }
            default:
                ZUR_THROW("Unknown leg type: " << IrLegType::toString(leg->getType()));
        }
        if (const auto resetting = std::dynamic_pointer_cast<const ResettingNotionalStructure>(leg->getNotionalStructure())) {
            const Currency refCurr = resetting->getRefCurrency();
            const auto refCurve = marketData.getDiscountCurve(issuer, refCurr, secLvl);
            const double spot = marketData.getSpot(refCurr, legCurr);
            legData->fxForwardCurve = std::make_shared<FxForwardCurve>(valDate, spot, discountCurve, refCurve, nullptr);
        }
        legData->spec = leg;
        legData->weight = entry.first ? -1.0 : 1.0;
        legData->discountCurve = discountCurve;
        legData->fxRate = legCurr.getCode() == data->swapCurr.getCode() ? 1.0 : marketData.getSpot(legCurr, data->swapCurr);
        data->addLegData(legData);
    }
    data->param = std::dynamic_pointer_cast<const InterestRateSwapPricingParameter>(
        parameters.getPricingParameter(getClassName(), swap->getProductType()));
    if (!data->param) ZUR_THROW("Cannot cast parameter to InterestRateSwapPricingParameter!");
    return data;
}

// ---- pricing ----

void InterestRateSwapPricer::priceImpl(PricingResults& results, const std::shared_ptr<const BasePricingData>& data) const {
    const auto swap = std::dynamic_pointer_cast<const InterestRateSwapPricingData>(data);
    if (!swap) ZUR_THROW("Cannot cast pricing data to interest rate swap pricing data.");
    const std::string currency = swap->swapCurr.toString();
    if (swapPricedExpired(results, *swap)) return;
    std::vector<PricingResults> legResults(swap->legPricingData.size());
    std::vector<double> weights;
    weights.reserve(legResults.size());
    for (std::size_t i = 0; i < legResults.size(); ++i) {
        const auto& leg = swap->legPricingData[i];
        ZUR_REQUIRE(leg, "legPricingData[" << i << "] must not be null!");
        ZUR_REQUIRE(std::isfinite(leg->weight), "weight of legPricingData[" << i << "] is not a finite number");
        legResults[i].curr_ = currency;
        weights.push_back(leg->weight);
        priceLeg(legResults[i], swap->valDate, leg, swap->fixingMap_, swap->param);
    }
    results.curr_ = currency;
    results.aggregateResults(weights, legResults);
}

void InterestRateSwapPricer::priceLeg(PricingResults& results, const ptime& valDate,
                                      const std::shared_ptr<const InterestRateSwapLegPricingData>& legData,
                                      std::shared_ptr<const FixingMap> fixings,
                                      std::shared_ptr<const InterestRateSwapPricingParameter> param) {
    ZUR_REQUIRE(legData && legData->spec, "SwapLegSpecification must not be NULL");
    legData->checkFxRate();
    CashFlowTable table;
    switch (legData->spec->getType()) {
        case IrLegType::FIXED:
            populateCashFlowTableFix(table, valDate, legData->discountCurve, legData->fxForwardCurve, legData->spec,
                                     fixings, false, 0.0);
            break;
        case IrLegType::FLOAT:
        case IrLegType::OIS: {
            const auto floatData = std::dynamic_pointer_cast<const InterestRateSwapFloatLegPricingData>(legData);
            const std::shared_ptr<const DiscountCurve> fixingCurve =
                floatData ? floatData->fixingCurve : std::shared_ptr<const DiscountCurve>();
            const time_duration grace = requireSwapParameter(param).fixingGracePeriod;
            if (legData->spec->getType() == IrLegType::FLOAT)
                populateCashFlowTableFloat(table, valDate, legData->discountCurve, fixingCurve,
                                           legData->fxForwardCurve, legData->spec, fixings, grace, false, 0.0);
            else
                populateCashFlowTableOIS(table, valDate, legData->discountCurve, fixingCurve, legData->fxForwardCurve,
                                         legData->spec, fixings, grace, false, 0.0);
            break;
        }
        default:
            ZUR_THROW("Unknown leg type!");
    }
    results.setPrice(sumOfPresentValues(table) * legData->fxRate);
}

double InterestRateSwapPricer::price(const ptime& valDate, const std::shared_ptr<const DiscountCurve>& discountCurve,
                                     const std::shared_ptr<const DiscountCurve>& fixingCurve,
                                     const std::shared_ptr<const FxForwardCurve>& fxForwardCurve,
                                     const std::shared_ptr<const IrSwapLegSpecification>& leg,
                                     std::shared_ptr<const FixingMap> fixings, const time_duration& fixingGracePeriod,
                                     bool overrideRate, double overrideValue) {
    CashFlowTable table;
    return price(table, valDate, discountCurve, fixingCurve, fxForwardCurve, leg, fixings, fixingGracePeriod,
                 overrideRate, overrideValue);
}

double InterestRateSwapPricer::price(CashFlowTable& table, const ptime& valDate,
                                     const std::shared_ptr<const DiscountCurve>& discountCurve,
                                     const std::shared_ptr<const DiscountCurve>& fixingCurve,
                                     const std::shared_ptr<const FxForwardCurve>& fxForwardCurve,
                                     const std::shared_ptr<const IrSwapLegSpecification>& leg,
                                     const std::shared_ptr<const FixingMap>& fixings,
                                     const time_duration& fixingGracePeriod, bool overrideRate, double overrideValue) {
    ZUR_REQUIRE(leg, "SwapLegSpecification must not be NULL");
    switch (leg->getType()) {
        case IrLegType::FIXED:
            populateCashFlowTableFix(table, valDate, discountCurve, fxForwardCurve, leg, fixings, overrideRate,
                                     overrideValue);
            break;
        case IrLegType::FLOAT:
            populateCashFlowTableFloat(table, valDate, discountCurve, fixingCurve, fxForwardCurve, leg, fixings,
                                       fixingGracePeriod, overrideRate, overrideValue);
            break;
        case IrLegType::OIS:
            populateCashFlowTableOIS(table, valDate, discountCurve, fixingCurve, fxForwardCurve, leg, fixings,
                                     fixingGracePeriod, overrideRate, overrideValue);
            break;
        default:
            ZUR_THROW("Unknown leg type!");
    }
    return sumOfPresentValues(table);
}

void InterestRateSwapPricer::price(PricingResults& results, const ptime& valDate,
                                   const std::shared_ptr<const DiscountCurve>& payDiscountCurve,
                                   const std::shared_ptr<const DiscountCurve>& receiveDiscountCurve,
                                   const std::shared_ptr<const DiscountCurve>& payFixingCurve,
                                   const std::shared_ptr<const DiscountCurve>& receiveFixingCurve,
                                   const std::shared_ptr<const FxForwardCurve>& payFxForwardCurve,
                                   const std::shared_ptr<const FxForwardCurve>& receiveFxForwardCurve,
                                   const std::shared_ptr<const InterestRateSwapSpecification>& spec,
                                   const PricingRequest& /*request*/,
                                   std::shared_ptr<const InterestRateSwapPricingParameter> param,
                                   std::shared_ptr<const FixingMap> fixings, double payFxRate, double receiveFxRate) {
    ZUR_REQUIRE(spec, "spec must not be null!");
    const time_duration grace = requireSwapParameter(param).fixingGracePeriod;
    const double receive = price(valDate, receiveDiscountCurve, receiveFixingCurve, receiveFxForwardCurve,
                                 spec->getReceiveLeg(), fixings, grace, false, 0.0) *
                           receiveFxRate;
    const double pay =
        price(valDate, payDiscountCurve, payFixingCurve, payFxForwardCurve, spec->getPayLeg(), fixings, grace, false, 0.0) *
        payFxRate;
    results.setPrice(receive - pay);
}

// ---- quotes ----

double InterestRateSwapPricer::computeSwapRate(const ptime& valDate,
                                               const std::shared_ptr<const DiscountCurve>& discountCurve,
                                               const std::shared_ptr<const DiscountCurve>& fixingCurve,
                                               const std::shared_ptr<const IrSwapLegSpecification>& floatLeg,
                                               const std::shared_ptr<const IrFixedLegSpecification>& fixedLeg,
                                               std::shared_ptr<const FixingMap> fixings,
                                               std::shared_ptr<const InterestRateSwapPricingParameter> param) {
    const time_duration grace = requireSwapParameter(param).fixingGracePeriod;
    const double floatValue = price(valDate, discountCurve, fixingCurve, nullptr, floatLeg, fixings, grace, false, 0.0);
    const double annuity = price(valDate, discountCurve, nullptr, nullptr, fixedLeg, fixings, grace, true, 1.0);
    return swapQuote(floatValue, annuity, "swap rate");
}

double InterestRateSwapPricer::computeSwapSpread(
    const ptime& valDate, const std::shared_ptr<const DiscountCurve>& discountCurve1,
    const std::shared_ptr<const DiscountCurve>& fixingCurve1, const std::shared_ptr<const FxForwardCurve>& fxForwardCurve1,
    const std::shared_ptr<const DiscountCurve>& discountCurve2, const std::shared_ptr<const DiscountCurve>& fixingCurve2,
    const std::shared_ptr<const FxForwardCurve>& fxForwardCurve2, const std::shared_ptr<const IrSwapLegSpecification>& leg1,
    const std::shared_ptr<const IrSwapLegSpecification>& leg2, std::shared_ptr<const FixingMap> fixings,
    std::shared_ptr<const InterestRateSwapPricingParameter> param, double factor1, double factor2) {
    const time_duration grace = requireSwapParameter(param).fixingGracePeriod;
    const double v1 =
        factor1 * price(valDate, discountCurve1, fixingCurve1, fxForwardCurve1, leg1, fixings, grace, false, 0.0);
    const double v0 =
        factor2 * price(valDate, discountCurve2, fixingCurve2, fxForwardCurve2, leg2, fixings, grace, true, 0.0);
    const double u = factor2 * price(valDate, discountCurve2, fixingCurve2, fxForwardCurve2, leg2, fixings, grace, true, 1.0);
    return swapQuote(v1 - v0, u - v0, "swap spread");
}

double InterestRateSwapPricer::computeBasisSpread(const ptime& valDate,
                                                  const std::shared_ptr<const DiscountCurve>& discountCurve,
                                                  const std::shared_ptr<const DiscountCurve>& fixingCurve1,
                                                  const std::shared_ptr<const DiscountCurve>& fixingCurve2,
                                                  const std::shared_ptr<const IrFloatLegSpecification>& floatLeg1,
                                                  const std::shared_ptr<const IrFloatLegSpecification>& floatLeg2,
                                                  const std::shared_ptr<const IrFixedLegSpecification>& spreadLeg,
                                                  std::shared_ptr<const FixingMap> fixings,
                                                  std::shared_ptr<const InterestRateSwapPricingParameter> param) {
    const time_duration grace = requireSwapParameter(param).fixingGracePeriod;
    const double p1 = price(valDate, discountCurve, fixingCurve1, nullptr, floatLeg1, fixings, grace, false, 0.0);
    const double p2 = price(valDate, discountCurve, fixingCurve2, nullptr, floatLeg2, fixings, grace, false, 0.0);
    const double annuity = price(valDate, discountCurve, nullptr, nullptr, spreadLeg, fixings, grace, true, 1.0);
    return swapQuote(p1 - p2, annuity, "basis spread");
}

// ---- cash-flow tables ----

void InterestRateSwapPricer::getProjectedNotionals(std::vector<double>& notionals, const ptime& valDate,
                                                   const std::shared_ptr<const NotionalStructure>& structure,
                                                   unsigned long first, unsigned long last,
                                                   const std::shared_ptr<const FxForwardCurve>& fxForwardCurve,
                                                   const std::shared_ptr<const FixingMap>& fixings) {
    ZUR_REQUIRE(structure, "The swap leg has no notional structure");
    ZUR_REQUIRE(first <= last && last <= notionals.size(),
                "Periods " << first << " to " << last << " do not fit a list of " << notionals.size() << " notionals");
    const auto* resetting = dynamic_cast<const ResettingNotionalStructure*>(structure.get());
    if (!resetting) {
        for (unsigned long i = first; i < last; ++i) notionals[i] = structure->getAmount(i);
        return;
    }
    if (!fxForwardCurve) ZUR_THROW("no fx forward curve provided for resetting leg!");
    for (unsigned long i = first; i < last; ++i) {
        // An FX reset is read as a rate reset is: its row of the reset's day
        // up to the valuation day, else the forward from the valuation date
        // on; one of an earlier day without a row is NaN, which the table
        // raises for a period still to be paid.
        const ptime fixingDate = resetting->getFixingDate(i);
        const double row = swapFxRowOf(fixings.get(), resetting->getFxFixingId(), fixingDate, valDate);
        double fx = kSwapTableNaN;
        switch (ValuationDateRule::read(fixingDate, valDate, row)) {
            case ValuationDateRule::Reading::Fixed:
                fx = row;
                break;
            case ValuationDateRule::Reading::Forecast:
                fx = fxForwardCurve->value(valDate, ValuationDateRule::forecastStart(fixingDate, valDate));
                break;
            case ValuationDateRule::Reading::Missing:
                break;
        }
        notionals[i] = resetting->getAmount(i) * fx;
    }
}

void InterestRateSwapPricer::populateCashFlowTableFix(CashFlowTable& table, const ptime& valDate,
                                                      const std::shared_ptr<const DiscountCurve>& discountCurve,
                                                      const std::shared_ptr<const FxForwardCurve>& fxForwardCurve,
                                                      const std::shared_ptr<const IrSwapLegSpecification>& leg,
                                                      const std::shared_ptr<const FixingMap>& fixings,
                                                      bool overrideRate, double overrideValue) {
    if (!discountCurve) ZUR_THROW("dscCurve needed for populating a fixed leg cashflow table");
    const auto* fixLeg = dynamic_cast<const IrFixedLegSpecification*>(leg.get());
    if (!fixLeg) ZUR_THROW("Could not cast leg into fixLeg");
    const DiscountCurve& dsc = *discountCurve;
    const double rate = overrideRate ? overrideValue : fixLeg->getFixedRate();
    fillSwapTable(table, valDate, dsc, fxForwardCurve, *fixLeg, fixings, [&](SwapCashFlowRow& row, std::size_t) {
        row.rate = rate;
        row.amount = row.notional * rate * row.yearFraction;
        row.cashFlow = row.amount;
        if (IrSwapLegSpecification::isOwed(row.payDate, valDate)) {
            row.discountFactor = dsc.value(valDate, row.payDate);
            row.presentValue = row.cashFlow * row.discountFactor;
        }
    });
}

void InterestRateSwapPricer::populateCashFlowTableFloat(CashFlowTable& table, const ptime& valDate,
                                                        const std::shared_ptr<const DiscountCurve>& discountCurve,
                                                        const std::shared_ptr<const DiscountCurve>& fixingCurve,
                                                        const std::shared_ptr<const FxForwardCurve>& fxForwardCurve,
                                                        const std::shared_ptr<const IrSwapLegSpecification>& leg,
                                                        const std::shared_ptr<const FixingMap>& fixings,
                                                        const time_duration& fixingGracePeriod, bool overrideRate,
                                                        double overrideValue) {
    const auto in = swapIndexLegInputs<IrFloatLegSpecification>(discountCurve, fixingCurve, leg, overrideRate,
                                                                overrideValue, "a floating", "floatLeg");
    const IrFloatLegSpecification* floatLeg = in.leg;
    const DiscountCurve& dsc = *in.dsc;
    const DiscountCurve& fix = *in.fix;
    const DayCounter& rateDc = *in.rateDc;
    const double spread = in.spread;
    const std::string& key = in.key;
    const auto& resets = floatLeg->getResetDates();
    const auto& rateStarts = floatLeg->getRateStartDates();
    const auto& rateEnds = floatLeg->getRateEndDates();
    const std::size_t n = floatLeg->getNumberOfPeriods();
    requireSwapPeriodDates(resets.size(), n, "reset");
    requireSwapPeriodDates(rateStarts.size(), n, "rate start");
    requireSwapPeriodDates(rateEnds.size(), n, "rate end");
    const SwapIndexRateReader reader{fix, rateDc, fixings.get(), key, valDate, fixingGracePeriod};
    fillSwapTable(table, valDate, dsc, fxForwardCurve, *floatLeg, fixings, [&](SwapCashFlowRow& row, std::size_t i) {
        const bool paid = !IrSwapLegSpecification::isOwed(row.payDate, valDate);
        // A missing fixing is estimated over the accrual period's length from valDate.
        const SwapIndexRate estimate{resets[i], valDate, valDate + (row.endDate - row.startDate), row.yearFraction};
        const SwapIndexRate rate{resets[i], rateStarts[i], rateEnds[i], rateDc.yf(rateStarts[i], rateEnds[i])};
        row.rate = reader.read(rate, estimate, paid) + spread;
        row.amount = row.notional * row.rate * row.yearFraction;
        if (paid) return;
        row.discountFactor = dsc.value(valDate, row.payDate);
        // The amount, due at the accrual end, moved to the payment date on the fixing curve.
        row.cashFlow = row.endDate < valDate ? row.amount / fix.valueFwd(valDate, valDate, row.payDate)
                                             : row.amount / fix.valueFwd(valDate, row.endDate, row.payDate);
        row.presentValue = row.cashFlow * row.discountFactor;
    });
}

void InterestRateSwapPricer::populateCashFlowTableOIS(CashFlowTable& table, const ptime& valDate,
                                                      const std::shared_ptr<const DiscountCurve>& discountCurve,
                                                      const std::shared_ptr<const DiscountCurve>& fixingCurve,
                                                      const std::shared_ptr<const FxForwardCurve>& fxForwardCurve,
                                                      const std::shared_ptr<const IrSwapLegSpecification>& leg,
                                                      const std::shared_ptr<const FixingMap>& fixings,
                                                      const time_duration& fixingGracePeriod, bool overrideRate,
                                                      double overrideValue) {
    const auto in = swapIndexLegInputs<IrOISLegSpecification>(discountCurve, fixingCurve, leg, overrideRate,
                                                              overrideValue, "an ois", "oisLeg");
    const IrOISLegSpecification* oisLeg = in.leg;
    const DiscountCurve& dsc = *in.dsc;
    const DiscountCurve& fix = *in.fix;
    const DayCounter& rateDc = *in.rateDc;
    const double spread = in.spread;
    const std::string& key = in.key;
    const auto& resets = oisLeg->getDailyResetDates();
    const auto& rateStarts = oisLeg->getDailyRateStartDates();
    const auto& rateEnds = oisLeg->getDailyRateEndDates();
    const std::size_t n = oisLeg->getNumberOfPeriods();
    requireSwapPeriodDates(resets.size(), n, "daily reset");
    requireSwapPeriodDates(rateStarts.size(), n, "daily rate start");
    requireSwapPeriodDates(rateEnds.size(), n, "daily rate end");
    for (std::size_t i = 0; i < n; ++i) {
        ZUR_REQUIRE(rateStarts[i].size() == resets[i].size() && rateEnds[i].size() == resets[i].size(),
                    "The overnight leg's period " << i << " has daily lists of different lengths");
    }
    const SwapIndexRateReader reader{fix, rateDc, fixings.get(), key, valDate, fixingGracePeriod};
    fillSwapTable(table, valDate, dsc, fxForwardCurve, *oisLeg, fixings, [&](SwapCashFlowRow& row, std::size_t i) {
        const bool paid = !IrSwapLegSpecification::isOwed(row.payDate, valDate);
        const auto& dayResets = resets[i];
        const auto& dayStarts = rateStarts[i];
        const auto& dayEnds = rateEnds[i];
        double factor = 1.0;
        for (std::size_t j = 0; j < dayResets.size(); ++j) {
            const double dyf = rateDc.yf(dayStarts[j], dayEnds[j]);
            // A daily period that began before valDate lies partly before the fixing curve: a
            // missing fixing is estimated over a period as long starting at valDate.
            const bool started = dayStarts[j] < valDate;
            const SwapIndexRate day{dayResets[j], dayStarts[j], dayEnds[j], dyf};
            const SwapIndexRate estimate{dayResets[j], started ? valDate : dayStarts[j],
                                         started ? valDate + (dayEnds[j] - dayStarts[j]) : dayEnds[j], dyf};
            factor *= 1.0 + (reader.read(day, estimate, paid) + spread) * dyf;
        }
        // A period without daily rates compounds nothing: its rate is 0.
        row.rate = dayResets.empty() ? 0.0 : (factor - 1.0) / rateDc.yf(dayStarts.front(), dayEnds.back());
        row.amount = row.notional * row.rate * row.yearFraction;
        row.cashFlow = row.amount;
        if (paid) return;
        row.discountFactor = dsc.value(valDate, row.payDate);
        row.presentValue = row.cashFlow * row.discountFactor;
    });
}

}  // namespace Finance
}  // namespace Zureduzad
