// Market, models and bonds shared by the callable-bond PDE tests: flat
// curves in Act365Fixed, Hull-White and CIR models, flat credit curves and
// fixed bonds with semi-annual coupons from the valuation date.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/DatedCurve.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/Rating.h"
#include "Finance/MarketData/RatingTransition.h"
#include "Finance/MarketData/SurvivalCurve.h"
#include "Finance/Model/CIRModel.h"
#include "Finance/Model/HullWhiteModel.h"
#include "Finance/Pricing/CallableBondPdePricer.h"
#include "Finance/Pricing/CallableBondPdePricingParameter.h"
#include "Finance/Pricing/PricingRequest.h"
#include "Finance/Pricing/PricingResults.h"
#include "Finance/Specification/CallableBondSpecification.h"

namespace CallableBondPdeTest {

namespace F = Zureduzad::Finance;
using boost::posix_time::ptime;
using Dates = std::vector<ptime>;
using Doubles = std::vector<double>;

inline ptime cbAt(int y, int m, int d) { return ptime(boost::gregorian::date(y, m, d)); }

const ptime kCbVal = cbAt(2024, 1, 15);

inline double cbYf(const ptime& d) { return F::DayCounter::yf_Act365Fixed(kCbVal, d); }

// Every six months from the valuation date, `periods` dates.
inline Dates semiAnnualDates(int periods) {
    Dates dates;
    for (int i = 1; i <= periods; ++i) dates.push_back(kCbVal + boost::gregorian::months(6 * i));
    return dates;
}

inline std::shared_ptr<const F::DiscountCurve> flatCurve(double rate, const std::string& id = "EUR-OIS") {
    return std::make_shared<const F::DiscountCurve>(id, kCbVal, rate, F::DayCounter::Act365Fixed);
}

inline std::shared_ptr<const F::HullWhiteModel> hullWhite(const std::shared_ptr<const F::DiscountCurve>& curve,
                                                         double meanReversion = 0.1, double volatility = 0.01) {
    return std::make_shared<const F::HullWhiteModel>("HW", kCbVal, meanReversion, volatility, curve,
                                                     Zureduzad::Numerics::Interpolation::LINEAR);
}

inline std::shared_ptr<F::CIRModel> cir(double r0 = 0.03, double theta = 0.04, double kappa = 0.5,
                                        double sigma = 0.05) {
    auto p = std::make_shared<F::CIRParameters>();
    p->r0_ = r0;
    p->theta_ = theta;
    p->kappa_ = kappa;
    p->sigma_ = sigma;
    return std::make_shared<F::CIRModel>("CIR_EUR-OIS", kCbVal, p);
}

inline std::shared_ptr<const F::BaseDatedCurve> flatRecovery(double recovery) {
    return std::make_shared<const F::DatedCurve>(
        "EUR:SENIOR_UNSECURED:Financial", kCbVal, Dates{kCbVal, cbAt(2080, 1, 1)}, Doubles{recovery, recovery},
        std::make_shared<const F::DayCounter>(F::DayCounter::Act365Fixed), Zureduzad::Numerics::Interpolation::LINEAR,
        Zureduzad::Numerics::Extrapolation::NONE);
}

inline std::shared_ptr<const F::SurvivalCurve> flatHazard(double hazard) {
    return std::make_shared<const F::SurvivalCurve>("Financial:GER:BBB", kCbVal, Dates{cbAt(2090, 1, 1)},
                                                    Doubles{hazard});
}

// A fixed bond paying `coupon` semi-annually over `periods` half years, callable on the dates at the prices.
inline std::shared_ptr<const F::CallableBondSpecification> fixedBond(int periods, double coupon,
                                                                    const Dates& callDates = Dates(),
                                                                    const Doubles& callPrices = Doubles(),
                                                                    double notional = 100.0) {
    F::BondSpecification::FixedCoupons coupons;
    for (const ptime& d : semiAnnualDates(periods)) coupons.emplace_back(d, coupon);
    const Doubles prices = callPrices.empty() && !callDates.empty() ? Doubles(callDates.size(), 1.0) : callPrices;
    return std::make_shared<const F::CallableBondSpecification>(
        "CB", "ISS", F::SecuritizationLevel::SENIOR_UNSECURED, F::Currency::EUR, coupons.back().first, kCbVal,
        notional, F::DayCounter::Act365Fixed, coupons, "", Dates(), callDates, prices, Doubles(), Doubles(),
        Doubles());
}

inline F::CallableBondPdePricingParameter cbParameter(std::size_t nTimeStepsPerYear = 60, std::size_t nSpotSteps = 200,
                                                      bool includeTransition = false) {
    F::CallableBondPdePricingParameter p;
    p.nTimeStepsPerYear = nTimeStepsPerYear;
    p.nSpotSteps = nSpotSteps;
    p.includeTransition = includeTransition;
    return p;
}

inline double survivalPrice(const std::shared_ptr<const F::CallableBondSpecification>& bond,
                            const std::shared_ptr<const F::DiscountCurve>& curve,
                            const std::shared_ptr<const F::ShortRateModel1D>& model, double recovery, double hazard,
                            const F::CallableBondPdePricingParameter& param, double pastFixing = 0.0) {
    F::PricingResults results;
    F::CallableBondPdePricer::price(results, kCbVal, bond, curve, model, flatRecovery(recovery), flatHazard(hazard),
                                    F::PricingRequest(), param, pastFixing);
    return results.getPrice();
}

inline std::shared_ptr<const F::RatingTransition> noMigration() {
    return std::make_shared<const F::RatingTransition>("Financial:GER", kCbVal);
}

inline double migrationPrice(const std::shared_ptr<const F::CallableBondSpecification>& bond,
                             const std::shared_ptr<const F::DiscountCurve>& curve,
                             const std::shared_ptr<const F::ShortRateModel1D>& model, const std::string& rating,
                             const std::shared_ptr<const F::RatingTransitionBase>& transition, double recovery,
                             const F::CallableBondPdePricingParameter& param) {
    F::PricingResults results;
    F::CallableBondPdePricer::price(results, kCbVal, bond, std::make_shared<const F::Rating>("R", kCbVal, rating), curve,
                                    model, flatRecovery(recovery), transition, F::PricingRequest(), param, 0.0);
    return results.getPrice();
}

}  // namespace CallableBondPdeTest
