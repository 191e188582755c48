#include "Finance/Model/RatesModel.h"

#include "Finance/Definition/ValuationDateRule.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/Model/DiscountCurveGenerationDesription.h"
#include "Finance/Pricing/PricingResults.h"
#include "Finance/Specification/BondOptionSpecification.h"
#include "Finance/Specification/BondSpecification.h"
#include "Finance/Specification/CapSpecification.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

RatesModel::RatesModel(const std::string& objId, const boost::posix_time::ptime& referenceDate,
                       ModelType::Enum modelType)
    : BaseModel(objId, referenceDate, modelType) {}

RatesModel::~RatesModel() = default;

void RatesModel::computeAnalyticPrice(PricingResults& results, const boost::posix_time::ptime& valDate,
                                      const std::shared_ptr<const BaseSpecification>& spec,
                                      const MarketDataManager&) const {
    if (const auto* bond = dynamic_cast<const BondSpecification*>(spec.get())) {
        results.setPrice(bond->isExpiredAt(valDate) ? 0.0 : priceBond(valDate, *bond));
    } else if (const auto* option = dynamic_cast<const BondOptionSpecification*>(spec.get())) {
        results.setPrice(priceBondOption(valDate, *option));
    } else if (dynamic_cast<const CapSpecification*>(spec.get())) {
        ZUR_THROW("Not correctly implemented. UNcomment commented lines and make it compile.");
    } else {
        ZUR_THROW("No analytic formula implemented for given instrument");
    }
}

// Fixed coupons and the principal at expiry discounted with the model's zero
// bonds, the valuation date taken as model time 0 (as for bond options);
// times are years under the model's day counter, the model's own time.
double RatesModel::priceBond(const boost::posix_time::ptime& valDate, const BondSpecification& bond) const {
    const DayCounter dc(DayCounter::fromString(getDayCounterName()));
    double sum = 0.0;
    for (const CouponDescription& c : bond.getCouponSchedule()) {
        if (!ValuationDateRule::isOwed(c.getPaymentDate(), valDate)) continue;
        ZUR_REQUIRE(c.isFixedCoupon() && c.getAmortizationFactor() == 1.0,
                    "RatesModel: Cannot evaluate a bond with floating or amortizing coupons, spec: "
                        << bond.getObjectId());
        sum += c.getCashflowFixedCoupon() * calcZeroBond(dc.yf(valDate, c.getPaymentDate()), 0.0, nullptr);
    }
    // On and after its maturity date the redemption is paid; the bond still
    // owes only the coupons paid after the valuation date.
    if (ValuationDateRule::isOwed(bond.getExpiry(), valDate))
        sum += calcZeroBond(dc.yf(valDate, bond.getExpiry()), 0.0, nullptr);
    return sum * bond.getNotional();
}

double RatesModel::priceBondOption(const boost::posix_time::ptime& valDate,
                                   const BondOptionSpecification& option) const {
    if (option.isExpiredAt(valDate)) return 0.0;
    const BondSpecification& bond = *option.getBond();
    const DayCounter dc(DayCounter::fromString(getDayCounterName()));
    std::vector<double> times, amounts;
    for (const CouponDescription& c : bond.getCouponSchedule()) {
        if (!ValuationDateRule::isOwed(c.getPaymentDate(), valDate)) continue;
        amounts.push_back(c.getCashflowFixedCoupon());
        times.push_back(dc.yf(valDate, c.getPaymentDate()));
    }
    if (option.getExSettle() != 0 || option.getTradeSettle() != 0 || bond.getExSettle() != 0 ||
        bond.getTradeSettle() != 0)
        ZUR_THROW("RatesModel: Cannot evaluate BondOption with exercise or trade settlemente != 0, spec: "
                  << option.getObjectId());
    const double tBond = dc.yf(valDate, bond.getExpiry());
    const double tOption = dc.yf(valDate, option.getExpiry());
    return calcCouponBondOption(tOption, tBond, option.getStrike(), times, amounts, option.isCall(), 0.0, nullptr) *
           bond.getNotional();
}

std::shared_ptr<MarketDataObject> RatesModel::createMarketDataObject(
    const std::shared_ptr<const ModelToMktObjectSpecification>& spec, const boost::posix_time::ptime& date) const {
    const auto* description = dynamic_cast<const DiscountCurveGenerationDesription*>(spec.get());
    if (!description) ZUR_THROW("Up to now only discount curve contruction is implemented.");
    std::vector<boost::posix_time::ptime> dates;
    std::vector<double> values;
    for (const auto& offset : description->getNodeOffsets()) {
        dates.push_back(date + offset);
        values.push_back(calcZeroBond(dates.back(), date, nullptr));
    }
    return std::make_shared<DiscountCurve>(description->getTargetId(), date, dates, values,
                                           DayCounter::fromString(description->getDayCounterName()),
                                           Numerics::Interpolation::HAGAN_DF, Numerics::Extrapolation::NONE);
}

double RatesModel::calcZeroBond(const boost::posix_time::ptime& T, const boost::posix_time::ptime& t,
                                const double* state) const {
    return calcZeroBond(timeOf(T), timeOf(t), state);
}

double RatesModel::calcZeroBondOption(double, double, double, bool, double, const double*) const {
    ZUR_THROW("Not implemented!");
}

double RatesModel::calcCouponBondOption(double, double, double, const std::vector<double>&, const std::vector<double>&,
                                        bool, double, const double*) const {
    ZUR_THROW("Not implemented!");
}

void RatesModel::calcZeroBond(std::vector<double>& values, double T, double t,
                              const Numerics::LinearAlgebra::Matrix& states) const {
    const std::size_t rows = states.size1();
    values.resize(rows);
    ZUR_REQUIRE(rows == 0 || states.size2() > 0, "RatesModel: the state matrix has no columns");
    for (std::size_t i = 0; i < rows; ++i) values[i] = calcZeroBond(T, t, &states(i, 0));
}

namespace {
void checkSwapTimesOfRatesModel(const std::vector<double>& times, double t) {
    if (times.size() < 2) ZUR_THROW("Error not enough times for a swap");
    if (t > times[0]) ZUR_THROW("Error: fixed legs of a swap not supported here.");
}
}  // namespace

double RatesModel::calcPayerSwapPrice(double& parRate, double strike, const std::vector<double>& times, double t,
                                      const double* state) const {
    checkSwapTimesOfRatesModel(times, t);
    for (std::size_t i = 1; i < times.size(); ++i)
        if (!(times[i] - times[i - 1] > 0.0)) ZUR_THROW("Error: times not sorted.");
    const std::size_t n = times.size() - 1;
    const double p0 = calcZeroBond(times[0], t, state);
    double annuity = 0.0, pn = p0;
    for (std::size_t i = 1; i <= n; ++i) {
        pn = calcZeroBond(times[i], t, state);
        annuity += (times[i] - times[i - 1]) * pn;
    }
    const double floating = p0 - pn;
    parRate = floating / annuity;
    return floating - strike * annuity;
}

void RatesModel::calcPayerSwapPrice(std::vector<double>& values, std::vector<double>& parRates, double strike,
                                    const std::vector<double>& times, double t,
                                    const Numerics::LinearAlgebra::Matrix& states) const {
    checkSwapTimesOfRatesModel(times, t);
    const std::size_t rows = states.size1();
    values.resize(rows);
    parRates.assign(rows, 0.0);
    calcZeroBond(values, times[0], t, states);  // P0 per row
    std::vector<double> pn;
    for (std::size_t i = 1; i < times.size(); ++i) {
        const double dt = times[i] - times[i - 1];
        if (!(dt > 0.0)) ZUR_THROW("Error: times not sorted.");
        calcZeroBond(pn, times[i], t, states);
        for (std::size_t r = 0; r < rows; ++r) parRates[r] += dt * pn[r];
    }
    for (std::size_t r = 0; r < rows; ++r) {
        const double annuity = parRates[r];
        const double floating = values[r] - pn[r];
        parRates[r] = floating / annuity;
        values[r] = floating - strike * annuity;
    }
}

}  // namespace Finance
}  // namespace Zureduzad
