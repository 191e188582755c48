#include "Finance/Pricing/BondPricer.h"

#include <cmath>
#include <limits>
#include <set>
#include <sstream>

#include <boost/bind/bind.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/Currency.h"
#include "Finance/Definition/FixingMap.h"
#include "Finance/Definition/IrUnderlying.h"
#include "Finance/Definition/Issuer.h"
#include "Finance/Definition/ValuationDateRule.h"
#include "Finance/MarketData/DiscountCurveShifted.h"
#include "Finance/Pricing/BondPricingData.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Numerics/Optimization/Brent.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

namespace {

// Year fraction by the discount curve's day counter (Act/365 Fixed without one).
double bondCurveYearFraction(const DiscountCurve& curve, const ptime& from, const ptime& to) {
    const auto& dc = curve.getDayCounter();
    return dc ? dc->yf(from, to) : DayCounter::yf_Act365Fixed(from, to);
}

// Sum over the coupons paid after valDate of amount x survival x discount
// factor, per unit of notional; adds the time-weighted sum.
template <class AmountOf>
double bondSurvivalWeightedCoupons(const ptime& valDate, const CouponSchedule& schedule,
                                   const std::shared_ptr<const DiscountCurve>& dsc,
                                   const std::shared_ptr<const SurvivalCurve>& sc, double& weightedSum, bool logEach,
                                   const AmountOf& amountOf) {
    ZUR_REQUIRE(dsc && sc, "BondPricer: the discount and survival curves must be given.");
    double pv = 0.0;
    const std::vector<CouponDescription>& coupons = schedule.getCoupons();
    for (std::size_t i = 0; i < coupons.size(); ++i) {
        const CouponDescription& c = coupons[i];
        const ptime& d = c.getPaymentDate();
        if (!ValuationDateRule::isOwed(d, valDate)) continue;
        const double a = amountOf(c, i);
        const double s = sc->value(valDate, d);
        const double df = dsc->value(valDate, d);
        pv += a * s * df;
        weightedSum += bondCurveYearFraction(*dsc, valDate, d) * a * s * df;
        if (logEach) {
            ZUR_LOG(DEBUG) << "Computing pv for fixed coupon at " << boost::posix_time::to_iso_string(d)
                           << ", survival: " << s << ", df: " << df << ", cashflow: " << a;
        }
    }
    return pv;
}

// Brent's search for f(x) = target on [-1, 1]; a search that runs out of
// iterations raises instead of handing back its starting value.
double bondSolveOnUnitBracket(const boost::function<double(double)>& f, double target, std::uint32_t maxIter,
                              const char* what, std::uint64_t& nIter, std::uint64_t& nEval) {
    ZUR_REQUIRE(std::isfinite(target), "BondPricer: the target price of the " << what << " must be finite, got "
                                                                              << target << ".");
    double root = 0.0;
    const std::int32_t status =
        Numerics::Optimization::Brent::solve(f, maxIter, target, -1.0, 1.0, 1e-7, root, nIter, nEval);
    if (status != 0)
        ZUR_THROW("BondPricer: the " << what << " search did not converge within " << maxIter
                                     << " iterations (target price " << target << ").");
    return root;
}

// One past fixing given by the caller for every coupon must be a number;
// fixings per coupon are checked as they are built.
void requireFinitePastFixing(const PastFixings& pastFixing) {
    ZUR_REQUIRE(!pastFixing.isUniform() || std::isfinite(pastFixing.uniform()),
                "BondPricer::price(): the past fixing must be finite, got " << pastFixing.uniform());
}

}  // namespace

std::unique_ptr<BasePricer> BondPricer::create() const { return std::make_unique<BondPricer>(); }

void BondPricer::requireNoPastFixingNeeded(const BondSpecification& spec, const ptime& valDate,
                                           const std::string& pricer, const std::string& dataClass,
                                           bool readsFixings) {
    const CouponDescription* c = spec.getSchedule().firstOwedFixedBefore(valDate);
    if (!c) return;
    const std::string fixingDate = boost::posix_time::to_simple_string(c->getFixingDate());
    std::ostringstream give;
    if (readsFixings) give << "setFixings(table) (a row of " << c->getFixingUdl() << " on " << fixingDate << ") or ";
    give << "pastFixing";
    ZUR_THROW(pricer << ": the floating coupon of " << spec.getObjectId() << " paid on "
                     << boost::posix_time::to_simple_string(c->getPaymentDate()) << " fixed on " << fixingDate
                     << ", before the valuation date " << boost::posix_time::to_simple_string(valDate)
                     << ", and the pricing framework gathers no fixings of " << c->getFixingUdl()
                     << " for bonds; build the " << dataClass << " yourself, give that fixing with " << give.str()
                     << ", then price the data");
}

std::shared_ptr<BasePricingData> BondPricer::getPricingData(CalibrationStorage& /*storage*/,
                                                            const ptime& valDate,
                                                            std::shared_ptr<const BaseSpecification> spec,
                                                            const MarketDataManager& marketData,
                                                            const ParameterManager& parameters,
                                                            const std::shared_ptr<const PricingRequest>& request) const {
    auto data = std::make_shared<BondPricingData>();
    data->spec = std::dynamic_pointer_cast<const BondSpecification>(spec);
    if (!data->spec) ZUR_THROW("Cannot cast the specification to BondSpecification.");
    data->pricingRequest = request;
    data->param = std::dynamic_pointer_cast<const BondPricingParameter>(
        parameters.getPricingParameter(getClassName(), data->spec->getProductType()));
    if (!data->param) ZUR_THROW("Cannot cast parameter to BondPricingParameter.");

    const std::string& floatingUdl = data->spec->getFloatingRateUnderlying();
    if (!floatingUdl.empty()) {
        const auto udl = marketData.getIrUnderlying(floatingUdl);
        data->fixingCurve = marketData.getDiscountCurve(udl->discountCurve_);
        requireNoPastFixingNeeded(*data->spec, valDate, getClassName(), "BondPricingData", true);
    }
    const Currency currency(data->spec->getCurrencyText());
    const SecuritizationLevel secLvl(SecuritizationLevel::fromString(data->spec->getSecuritizationLevel()));
    if (data->param->useJLT) {
        ZUR_LOG(INFO) << "Using JLT model";
        data->sc = marketData.getSurvivalCurve(data->spec->getIssuer());
        data->recoveryCurve = marketData.getRecovery(data->spec->getIssuer(), currency, secLvl);
        data->discountCurve = marketData.getDefaultDiscountCurve(currency.toString());
    } else {
        ZUR_LOG(INFO) << "Using simple discount model";
        data->discountCurve = marketData.getDiscountCurve(data->spec->getIssuer(), currency, secLvl);
    }
    return data;
}

namespace {

// A floating coupon still owed that fixed on an earlier day, without a fixing
// in the data's fixings or in pastFixing: no rate to pay it at.
[[noreturn]] void raiseMissingPastFixing(const BondSpecification& spec, const BasePricingData& data,
                                         const CouponDescription& c) {
    using boost::posix_time::to_simple_string;
    const std::string& index = c.getFixingUdl();
    ZUR_THROW(data.getClassName() << " of " << spec.getObjectId() << ": the floating coupon paid on "
                                  << to_simple_string(c.getPaymentDate()) << " fixed on "
                                  << to_simple_string(c.getFixingDate()) << ", before the valuation date "
                                  << to_simple_string(data.valDate) << ", but no fixing of " << index
                                  << " is given for it; give it with setFixings(table) (a row of " << index << " on "
                                  << boost::gregorian::to_iso_extended_string(c.getFixingDate().date())
                                  << ") or set pastFixing, then price the data");
}

// Two floating coupons still owed that fixed on earlier days, neither with a
// row of its own: pastFixing is the fixing of one coupon, not of both.
[[noreturn]] void raisePastFixingForTwo(const BondSpecification& spec, const BasePricingData& data,
                                        const CouponDescription& first, const CouponDescription& second) {
    using boost::posix_time::to_simple_string;
    const std::string& index = second.getFixingUdl();
    ZUR_THROW(data.getClassName() << " of " << spec.getObjectId() << ": pastFixing stands for the floating coupon paid on "
                                  << to_simple_string(first.getPaymentDate()) << " (fixed on "
                                  << to_simple_string(first.getFixingDate())
                                  << ") and cannot stand for the coupon paid on "
                                  << to_simple_string(second.getPaymentDate()) << ", fixed on "
                                  << to_simple_string(second.getFixingDate()) << ", before the valuation date "
                                  << to_simple_string(data.valDate) << " too; give each its own row of " << index
                                  << " with setFixings(table) (on "
                                  << boost::gregorian::to_iso_extended_string(first.getFixingDate().date()) << " and "
                                  << boost::gregorian::to_iso_extended_string(second.getFixingDate().date())
                                  << "), then price the data");
}

// The data's fixing of coupon c's fixing day (NaN without a row, or before
// that day), a row that cannot be a rate refused naming the bond and the coupon.
double couponRow(const BondSpecification& spec, const BasePricingData& data, const CouponDescription& c) {
    using boost::posix_time::to_simple_string;
    const FixingMap* rows = data.fixingMap_.get();
    const std::string& index = c.getFixingUdl();
    const ptime& day = c.getFixingDate();
    if (rows && ValuationDateRule::isVisible(day, data.valDate)) {
        const double row = rows->getFixing(index, day);
        if (std::isinf(row))
            ZUR_THROW(data.getClassName() << " of " << spec.getObjectId() << ": the floating coupon paid on "
                                          << to_simple_string(c.getPaymentDate()) << " fixed on "
                                          << to_simple_string(day) << " reads the fixing " << row << " of " << index
                                          << "; give its row (\"" << index << "\", "
                                          << boost::gregorian::to_iso_extended_string(day.date())
                                          << ") of the data's fixings (setFixings(table), or the saved file) a "
                                             "finite rate, or remove it, then price the data");
    }
    return ValuationDateRule::fixingOf(rows, index, day, data.valDate);
}

}  // namespace

BondPricer::CouponFixings BondPricer::couponFixings(const BondSpecification& spec, const BasePricingData& data,
                                                    double pastFixing) {
    const std::vector<CouponDescription>& coupons = spec.getSchedule().getCoupons();
    // Each owed coupon fixed on an earlier day reads the row of its fixing
    // day, else pastFixing, which stands for one coupon only; every other
    // coupon reads no past fixing (NaN).
    // A coupon fixing on the valuation day reads that day's row when given.
    std::vector<double> past(coupons.size(), std::numeric_limits<double>::quiet_NaN());
    double day = std::numeric_limits<double>::quiet_NaN();
    const CouponDescription* standsFor = nullptr;
    for (std::size_t i = 0; i < coupons.size(); ++i) {
        const CouponDescription& c = coupons[i];
        if (c.isFixedCoupon() || !ValuationDateRule::isOwed(c.getPaymentDate(), data.valDate) ||
            !ValuationDateRule::isVisible(c.getFixingDate(), data.valDate))
            continue;
        const double row = couponRow(spec, data, c);
        const bool fixed =
            ValuationDateRule::read(c.getFixingDate(), data.valDate, row) == ValuationDateRule::Reading::Fixed;
        if (!ValuationDateRule::isFixedBeforeValuationDay(c.getFixingDate(), data.valDate)) {
            if (fixed) day = row;
            continue;
        }
        past[i] = row;
        if (fixed) continue;
        if (std::isnan(pastFixing)) raiseMissingPastFixing(spec, data, c);
        if (standsFor) raisePastFixingForTwo(spec, data, *standsFor, c);
        past[i] = pastFixing;
        standsFor = &c;
    }
    return {PastFixings(std::move(past)), day};
}

void BondPricer::priceImpl(PricingResults& results, const std::shared_ptr<const BasePricingData>& data) const {
    auto bond = std::dynamic_pointer_cast<const BondPricingData>(data);
    if (!bond) ZUR_THROW("Cannot cast prcing data to bond specific pricign data.");
    requireDataClass(*bond, typeid(BondPricingData), "BondPricingData", getClassName());
    // Data built by hand or read from a dump has not passed the managers.
    ZUR_REQUIRE(bond->spec && bond->param && bond->pricingRequest,
                "BondPricer: the pricing data needs spec, param and pricingRequest.");
    const std::string& id = bond->spec->getObjectId();
    ZUR_LOG(INFO) << "Start bond pricing for " << id;
    const CouponFixings fixings = couponFixings(*bond->spec, *bond, bond->pastFixing);
    if (bond->param->useJLT) {
        ZUR_LOG(INFO) << "Using JLT model";
        price(results, bond->valDate, bond->spec, bond->discountCurve, bond->fixingCurve, fixings.past, bond->sc,
              bond->recoveryCurve, *bond->pricingRequest, fixings.day);
    } else {
        ZUR_LOG(INFO) << "Using simple discount model";
        price(results, bond->valDate, bond->spec, bond->discountCurve, *bond->pricingRequest, bond->fixingCurve,
              fixings.past, fixings.day);
    }
    ZUR_LOG(INFO) << "Finsihed pricing bond " << id;
}

DeclaredGreeks BondPricer::declaredGreeks(const BasePricingData& data) const {
    const auto* bond = dynamic_cast<const BondPricingData*>(&data);
    if (bond && bond->param && bond->param->useJLT)
        return DeclaredGreeks(DeclaredGreeks::RHO | DeclaredGreeks::DURATION);
    return DeclaredGreeks(DeclaredGreeks::BOND_FIGURES);
}

// -- cash flows --

void BondPricer::computeCashflows(std::vector<double>& amounts, std::vector<double>& times, std::vector<ptime>& dates,
                                  const ptime& valDate, const std::shared_ptr<const DayCounter>& dayCounter,
                                  const std::shared_ptr<const BondSpecification>& spec,
                                  const std::shared_ptr<const DiscountCurve>& fixingCurve,
                                  const PastFixings& pastFixing, double dayFixing) {
    ZUR_REQUIRE(spec, "BondPricer::computeCashflows: Null Pointer for BondSpecification.");
    ZUR_REQUIRE(dayCounter, "BondPricer::computeCashflows: Null Pointer for DayCounter.");
    if (!spec->getFloatingRateUnderlying().empty() && !fixingCurve)
        ZUR_THROW("Bond has floating rate but no forward curve specified. Bond "
                  << spec->getObjectId() << " pays coupons on " << spec->getFloatingRateUnderlying()
                  << ": set the fixingCurve of its pricing data to the DiscountCurve that forecasts "
                  << spec->getFloatingRateUnderlying() << " (the pricing framework takes the curve that the IrUnderlying '"
                  << spec->getFloatingRateUnderlying() << "' in the environment names)");
    amounts.clear();
    times.clear();
    const CouponSchedule& schedule = spec->getSchedule();
    schedule.getPaymentDates(dates, valDate);
    const std::vector<CouponDescription>& coupons = schedule.getCoupons();
    for (std::size_t i = 0; i < coupons.size(); ++i) {
        const CouponDescription& c = coupons[i];
        if (!ValuationDateRule::isOwed(c.getPaymentDate(), valDate)) continue;
        double amount = c.getAccrualPeriod() * c.getFixedCoupon() * c.getAmortizationFactor();
        if (fixingCurve) amount += c.getCashflowFloatCoupon(valDate, fixingCurve, pastFixing.of(i), dayFixing);
        amounts.push_back(amount);
    }
    std::vector<ptime> notionalDates;
    std::vector<double> notionalAmounts;
    schedule.getNotionalExchangeCashflows(notionalDates, notionalAmounts, valDate, spec->getExpiry());
    // The redemption of a bond that matures on or before valDate is paid already.
    for (std::size_t j = 0; j < notionalDates.size(); ++j) {
        if (!ValuationDateRule::isOwed(notionalDates[j], valDate)) continue;
        dates.push_back(notionalDates[j]);
        amounts.push_back(notionalAmounts[j]);
    }
    times.reserve(dates.size());
    for (const auto& d : dates) times.push_back(dayCounter->yf(valDate, d));
    for (auto& a : amounts) a *= spec->getNotional();
}

void BondPricer::priceCashflows(PricingResults& results, const std::vector<double>& amounts,
                                const std::vector<double>& times, const std::vector<double>& discountFactors,
                                const std::vector<ptime>& /*dates*/, const ptime& valDate,
                                const std::shared_ptr<const DiscountCurve>& dsc, const PricingRequest& request,
                                const PastFixings& /*pastFixing*/) {
    ZUR_REQUIRE(times.size() == amounts.size() && discountFactors.size() == amounts.size(),
                "BondPricer::priceCashflows: " << amounts.size() << " amounts, " << times.size() << " times and "
                                               << discountFactors.size() << " discount factors.");
    double P = 0.0;
    for (std::size_t i = 0; i < amounts.size(); ++i) P += discountFactors[i] * amounts[i];
    results.setPrice(P);

    if (request.macaulayDuration_ || request.rho_) {
        double M = 0.0;
        for (std::size_t i = 0; i < amounts.size(); ++i) M += discountFactors[i] * amounts[i] * times[i];
        if (request.macaulayDuration_) results.setMacaulayDuration(M / P);
        // Negative and in currency; see the header on the sign conventions.
        if (request.rho_) results.setRho(dsc ? dsc->getObjectId() : std::string(), -M);
    }
    if (request.theta_) {
        double theta = 0.0;
        if (dsc) {
            const ptime nextDay = valDate.is_special() ? valDate : valDate + boost::posix_time::hours(24);
            theta = request.thetaScale_ * (P - P / dsc->value(valDate, nextDay));
        }
        results.setTheta(theta);
    }
    if (request.ytm_) results.set(PricingResults::YTM, "", "", computeYTM(amounts, times, P, 1000));
    if (request.convexity_) {
        double C = 0.0;
        for (std::size_t i = 0; i < amounts.size(); ++i)
            C += discountFactors[i] * amounts[i] * times[i] * times[i];
        results.set(PricingResults::CONVEXITY, "", "", C);
    }
}

double priceFunctionYTM(double y, const std::vector<double>& amounts, const std::vector<double>& times) {
    double value = 0.0;
    for (std::size_t i = 0; i < amounts.size(); ++i) value += amounts[i] * std::exp(-times[i] * y);
    return value;
}

double BondPricer::computeYTM(std::vector<double> amounts, std::vector<double> times, double price,
                              std::uint32_t maxIter) {
    ZUR_REQUIRE(times.size() == amounts.size(),
                "BondPricer::computeYTM: " << amounts.size() << " amounts for " << times.size() << " times.");
    ZUR_LOG(DEBUG) << "Starting Brent to compute YTM.";
    const boost::function<double(double)> f = [&amounts, &times](double y) {
        return priceFunctionYTM(y, amounts, times);
    };
    std::uint64_t nIter = 0, nEval = 0;
    const double y = bondSolveOnUnitBracket(f, price, maxIter, "yield to maturity", nIter, nEval);
    ZUR_LOG(DEBUG) << "Finished computing YTM successfully, iter=" << nIter << "  feval=" << nEval << y;
    return y;
}

// -- simple discount model --

void BondPricer::price(PricingResults& results, const ptime& valDate,
                       const std::shared_ptr<const BondSpecification>& spec,
                       const std::shared_ptr<const DiscountCurve>& dsc, const PricingRequest& request,
                       const std::shared_ptr<const DiscountCurve>& fixingCurve, const PastFixings& pastFixing,
                       double dayFixing) {
    if (!spec) ZUR_THROW("BondPricer::price(): Null Pointer for BondSpecification - don't know what to calculate!");
    if (!dsc) ZUR_THROW("BondPricer::price(): Null Pointer for DiscountCurve - don't know how to calculate!");
    ZUR_REQUIRE(!valDate.is_special(), "BondPricer::price(): the valuation date must be set.");
    requireFinitePastFixing(pastFixing);
    ZUR_LOG(INFO) << "BondPricer::price(): InstrumentId: " << spec->getObjectId() << ", ValDate: " << valDate;
    std::vector<double> amounts, times;
    std::vector<ptime> dates;
    computeCashflows(amounts, times, dates, valDate, dsc->getDayCounter(), spec, fixingCurve, pastFixing, dayFixing);
    if (amounts.empty()) {
        priceNothingLeftToPay(results, *spec, valDate, dsc->getObjectId(), request);
        return;
    }
    std::vector<double> dfs;
    dfs.reserve(dates.size());
    for (const auto& d : dates) dfs.push_back(dsc->value(valDate, d));
    priceCashflows(results, amounts, times, dfs, dates, valDate, dsc, request, pastFixing);
    const double accrued =
        spec->getSchedule().getAccrued(valDate, pastFixing, dayFixing, fixingCurve) * spec->getNotional();
    results.setCleanPrice(results.getPrice() - accrued);
}

bool BondPricer::nothingLeftToPay(const BondSpecification& spec, const ptime& valDate) {
    if (ValuationDateRule::isOwed(spec.getExpiry(), valDate)) return false;
    for (const auto& c : spec.getSchedule().getCoupons())
        if (ValuationDateRule::isOwed(c.getPaymentDate(), valDate)) return false;
    return true;
}

void BondPricer::priceNothingLeftToPay(PricingResults& results, const BaseSpecification& spec, const ptime& valDate,
                                       const std::string& curveId, const PricingRequest& request) {
    const ptime& expiry = spec.getExpiry();
    std::ostringstream note;
    note << spec.getObjectId();
    if (expiry == valDate)
        note << " matures on the valuation date " << boost::posix_time::to_simple_string(valDate)
             << ": its redemption and the coupons due that day count as paid";
    else
        note << " matured on " << boost::posix_time::to_simple_string(expiry) << ", before the valuation date "
             << boost::posix_time::to_simple_string(valDate);
    note << ", and nothing is left to pay after it; priced at 0.";
    ZUR_LOG(INFO) << note.str();
    results.message_ = note.str();
    results.setPrice(0.0);
    results.setCleanPrice(0.0);
    // Without a flow there is no yield and no duration; the rest is 0.
    if (request.rho_) results.setRho(curveId, 0.0);
    if (request.theta_) results.setTheta(0.0);
    if (request.convexity_) results.set(PricingResults::CONVEXITY, "", "", 0.0);
}

double priceFunction(double z, const ptime& valDate, const std::shared_ptr<const BondSpecification>& spec,
                     const std::shared_ptr<const DiscountCurve>& dsc, bool isCleanPrice) {
    PricingResults results;
    PricingRequest request;
    request.setCleanPrice(isCleanPrice);
    const auto shifted = std::make_shared<const DiscountCurveShifted>("tmp", dsc, z);
    BondPricer::price(results, valDate, spec, shifted, request, nullptr, 0.0);
    return isCleanPrice ? results.getCleanPrice() : results.getPrice();
}

double BondPricer::computeZSpread(const ptime& valDate, const std::shared_ptr<const BondSpecification>& spec,
                                  const std::shared_ptr<const DiscountCurve>& dsc, double price, bool isCleanPrice,
                                  std::uint32_t maxIter) {
    if (!spec) ZUR_THROW("BondPricer::computeZSpread(): Null Pointer for BondSpecification.");
    if (!dsc) ZUR_THROW("BondPricer::computeZSpread(): Null Pointer for DiscountCurve.");
    ZUR_LOG(DEBUG) << "Starting Brent to compute zSpread.";
    const boost::function<double(double)> f = [&](double z) {
        return priceFunction(z, valDate, spec, dsc, isCleanPrice);
    };
    std::uint64_t nIter = 0, nEval = 0;
    const double z = bondSolveOnUnitBracket(f, price, maxIter, "z-spread", nIter, nEval);
    ZUR_LOG(DEBUG) << "Finished computing zSpread successfully, iter=" << nIter << "  feval=" << nEval
                   << "   zSpread=" << z;
    return z;
}

// -- JLT credit model --

void BondPricer::price(PricingResults& results, const ptime& valDate,
                       const std::shared_ptr<const BondSpecification>& spec,
                       const std::shared_ptr<const DiscountCurve>& riskfreeDiscount,
                       const std::shared_ptr<const SurvivalCurve>& sc,
                       const std::shared_ptr<const BaseDatedCurve>& recoveryCurve, const PricingRequest& request) {
    price(results, valDate, spec, riskfreeDiscount, nullptr, 0.0, sc, recoveryCurve, request);
}

void BondPricer::price(PricingResults& results, const ptime& valDate,
                       const std::shared_ptr<const BondSpecification>& spec,
                       const std::shared_ptr<const DiscountCurve>& riskfreeDiscount,
                       const std::shared_ptr<const DiscountCurve>& forwardRateCurve, const PastFixings& fixedRate,
                       const std::shared_ptr<const SurvivalCurve>& sc,
                       const std::shared_ptr<const BaseDatedCurve>& recoveryCurve, const PricingRequest& request,
                       double dayFixing) {
    if (!spec) ZUR_THROW("BondPricer::price(): Null Pointer for BondSpecification - don't know what to calculate!");
    if (!riskfreeDiscount)
        ZUR_THROW("BondPricer::price(): Null Pointer for DiscountCurve - don't know how to calculate!");
    if (!sc) ZUR_THROW("BondPricer::price(): Null Pointer for SurvivalCurve - the JLT model needs one.");
    if (!recoveryCurve) ZUR_THROW("BondPricer::price(): Null Pointer for recovery curve - the JLT model needs one.");
    ZUR_REQUIRE(!valDate.is_special(), "BondPricer::price(): the valuation date must be set.");
    requireFinitePastFixing(fixedRate);

    const std::string& id = spec->getObjectId();
    ZUR_LOG(INFO) << "Start pricing floating coupon bond " << id;
    const ptime& T = spec->getExpiry();
    const CouponSchedule& schedule = spec->getSchedule();
    // Flows on valDate count as paid, as in the simple model: a bond
    // maturing on valDate still pays only the coupons due after it.
    if (nothingLeftToPay(*spec, valDate)) {
        ZUR_LOG(INFO) << "Bond " << id << " is expired. Finish computation.";
        PricingRequest measures;  // the JLT model writes no THETA or CONVEXITY
        measures.setRho(request.rho_);
        priceNothingLeftToPay(results, *spec, valDate, riskfreeDiscount->getObjectId(), measures);
        return;
    }
    const DiscountCurve& dsc = *riskfreeDiscount;
    double W = 0.0;

    // Default after the maturity costs nothing: the redemption is paid.
    const double recoveryPV = ValuationDateRule::isOwed(T, valDate)
                                  ? computeDefaultPV(valDate, T, riskfreeDiscount, sc, recoveryCurve, schedule, W)
                                  : 0.0;
    ZUR_LOG(DEBUG) << "PV of recovery of notional weighted with default: " << recoveryPV;

    std::vector<ptime> notionalDates;
    std::vector<double> notionalFactors;
    schedule.getNotionalExchangeCashflows(notionalDates, notionalFactors, valDate, T);
    double notionalPV = 0.0;
    for (std::size_t j = 0; j < notionalDates.size(); ++j) {
        const ptime& d = notionalDates[j];
        if (!ValuationDateRule::isOwed(d, valDate)) continue;
        const double c = notionalFactors[j] * sc->value(valDate, d) * dsc.value(valDate, d);
        notionalPV += c;
        W += bondCurveYearFraction(dsc, valDate, d) * c;
    }
    ZUR_LOG(DEBUG) << "PV of notional weighted with survival prob: " << notionalPV;

    const double fixedPV = computeSurvivalFixedCouponsPV(valDate, schedule, riskfreeDiscount, sc, W);
    ZUR_LOG(DEBUG) << "PV of fixed coupons weighted with survival prob: " << fixedPV;

    std::set<std::string> fixingUdls;
    for (const auto& c : schedule.getCoupons())
        if (ValuationDateRule::isOwed(c.getPaymentDate(), valDate) && !c.getFixingUdl().empty())
            fixingUdls.insert(c.getFixingUdl());
    if (fixingUdls.size() > 1) ZUR_THROW("Up to now only implemented for maximal 1 fixing underlying.");
    double floatingPV = 0.0;
    if (fixingUdls.size() == 1) {
        const CurveMap curves{{*fixingUdls.begin(), forwardRateCurve}};
        floatingPV =
            computeSurvivalFloatingCouponsPV(valDate, schedule, riskfreeDiscount, sc, curves, fixedRate, W, dayFixing);
    }

    const double N = spec->getNotional();
    const double P = N * (recoveryPV + notionalPV + fixedPV + floatingPV);
    results.set(PricingResults::PRICE, "", "", P);
    if (request.macaulayDuration_) results.setMacaulayDuration(N * W / P);
    // Positive and per unit of notional; see the header on the sign conventions.
    if (request.rho_) results.setRho(dsc.getObjectId(), W);
    const double accrued = schedule.getAccrued(valDate, fixedRate, dayFixing, forwardRateCurve) * N;
    ZUR_LOG(DEBUG) << "Accrued: " << accrued;
    results.setCleanPrice(P - accrued);
    ZUR_LOG(INFO) << "Finished pricing floating coupon bond " << id << " price: " << P
                  << " clean price: " << P - accrued;
}

double BondPricer::computeDefaultPV(const ptime& valDate, const ptime& endDate,
                                    const std::shared_ptr<const DiscountCurve>& dsc,
                                    const std::shared_ptr<const SurvivalCurve>& sc,
                                    const std::shared_ptr<const BaseDatedCurve>& recoveryCurve,
                                    const CouponSchedule& schedule, double& weightedSum) {
    ZUR_REQUIRE(dsc && sc && recoveryCurve, "BondPricer::computeDefaultPV: the discount, survival and recovery "
                                            "curves must be given.");
    std::vector<ptime> ends;
    std::vector<double> factors;
    schedule.getNotionalSchedule(ends, factors, valDate, endDate);

    // Monthly from valDate, through every end of a notional period, to endDate.
    std::vector<ptime> grid;
    std::vector<double> gridFactors;
    ptime g = valDate;
    for (std::size_t k = 0; k < ends.size();) {
        if (g < ends[k]) {
            grid.push_back(g);
            gridFactors.push_back(factors[k]);
            g += boost::gregorian::months(1);
        } else {
            grid.push_back(ends[k]);
            gridFactors.push_back(factors[k]);
            g = ends[k] + boost::gregorian::months(1);
            ++k;
        }
    }
    if (grid.size() < 2) return 0.0;

    std::vector<double> S(grid.size()), R(grid.size()), DF(grid.size()), tau(grid.size());
    for (std::size_t i = 0; i < grid.size(); ++i) {
        S[i] = sc->value(valDate, grid[i]);
        R[i] = recoveryCurve->value(valDate, grid[i]);
        // A recovery is a fraction of the notional: outside [0, 1] it pays
        // more than the bond or takes money on default.
        if (!(R[i] >= 0.0 && R[i] <= 1.0))
            ZUR_THROW("BondPricer: the recovery " << R[i] << " of curve " << recoveryCurve->getObjectId() << " at "
                                                  << grid[i] << " lies outside [0, 1]");
        DF[i] = dsc->value(valDate, grid[i]);
        tau[i] = bondCurveYearFraction(*dsc, valDate, grid[i]);
    }
    // Default within a step pays the recovery at the default time: by the
    // trapezoid rule over the step, half of the defaulting share at the
    // recovery and discount of the step's start, half at those of its end.
    double pv = 0.0;
    for (std::size_t i = 1; i < grid.size(); ++i) {
        const double half = 0.5 * (S[i - 1] - S[i]) * gridFactors[i];
        const double atStart = half * R[i - 1] * DF[i - 1], atEnd = half * R[i] * DF[i];
        pv += atStart + atEnd;
        weightedSum += atStart * tau[i - 1] + atEnd * tau[i];
        ZUR_LOG(DEBUG) << "PV of recovery of notional " << pv;
    }
    return pv;
}

double BondPricer::computeSurvivalFixedCouponsPV(const ptime& valDate, const CouponSchedule& schedule,
                                                 const std::shared_ptr<const DiscountCurve>& dsc,
                                                 const std::shared_ptr<const SurvivalCurve>& sc,
                                                 double& weightedSum) {
    return bondSurvivalWeightedCoupons(valDate, schedule, dsc, sc, weightedSum, true,
                                       [](const CouponDescription& c, std::size_t) {
        return c.getAccrualPeriod() * c.getFixedCoupon() * c.getAmortizationFactor();
    });
}

double BondPricer::computeSurvivalFloatingCouponsPV(const ptime& valDate, const CouponSchedule& schedule,
                                                    const std::shared_ptr<const DiscountCurve>& dsc,
                                                    const std::shared_ptr<const SurvivalCurve>& sc,
                                                    const CurveMap& fixingCurves, const PastFixings& pastFixing,
                                                    double& weightedSum, double dayFixing) {
    return bondSurvivalWeightedCoupons(valDate, schedule, dsc, sc, weightedSum, false,
                                       [&](const CouponDescription& c, std::size_t i) {
        return c.getCashflowFloatCoupon(valDate, fixingCurves, pastFixing.of(i), dayFixing);
    });
}

double BondPricer::computeFloatingCouponsPV(const ptime& valDate, const CouponSchedule& schedule,
                                            const std::shared_ptr<const DiscountCurve>& dsc,
                                            const std::shared_ptr<const SurvivalCurve>& sc,
                                            const CurveMap& fixingCurves, const PastFixings& pastFixing,
                                            double& weightedSum) {
    return computeSurvivalFloatingCouponsPV(valDate, schedule, dsc, sc, fixingCurves, pastFixing, weightedSum);
}

}  // namespace Finance
}  // namespace Zureduzad
