// Abstract base of the interest-rate models: zero bonds from the model state
// (between dates, between model times, for every row of a state matrix),
// hooks for options on zero and coupon bonds, analytic bond and bond-option
// prices, payer swaps from model zero bonds, and discount curves derived from
// the model. A state is a pointer to the state values of one path; a null
// pointer means the model's own initial state.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Finance/Model/BaseModel.h"

namespace Zureduzad {
namespace Finance {

class BondSpecification;
class BondOptionSpecification;

class RatesModel : public BaseModel {
public:
    RatesModel(const std::string& objId, const boost::posix_time::ptime& referenceDate, ModelType::Enum modelType);
    ~RatesModel() override;

    // A fixed-coupon bond: its model price (0 once its last payment is behind
    // valDate, the coupons still owed after its maturity); a bond option:
    // the option price; anything else raises.
    void computeAnalyticPrice(PricingResults& results, const boost::posix_time::ptime& valDate,
                              const std::shared_ptr<const BaseSpecification>& spec,
                              const MarketDataManager& marketData) const override;
    // A DiscountCurve of the model's zero bonds at the described nodes.
    std::shared_ptr<MarketDataObject> createMarketDataObject(
        const std::shared_ptr<const ModelToMktObjectSpecification>& spec,
        const boost::posix_time::ptime& date) const override;

    // Price at t of the zero bond paying 1 at T; dates become model times.
    virtual double calcZeroBond(const boost::posix_time::ptime& T, const boost::posix_time::ptime& t,
                                const double* state) const;
    // European option expiring at T on the zero bond maturing at S, seen at t.
    virtual double calcZeroBondOption(double T, double S, double K, bool isCall, double t, const double* state) const;
    // European option expiring at T on a coupon bond maturing at TBond (the
    // principal 1 is paid at TBond), strike K.
    virtual double calcCouponBondOption(double T, double TBond, double K, const std::vector<double>& couponTimes,
                                        const std::vector<double>& couponAmounts, bool isCall, double t,
                                        const double* state) const;
    virtual double calcZeroBond(double T, double t, const double* state) const = 0;
    // Entry i: the zero bond for row i of the state matrix; resized.
    virtual void calcZeroBond(std::vector<double>& values, double T, double t,
                              const Numerics::LinearAlgebra::Matrix& states) const;

    // Payer swap starting at times[0] with fixed payments at times[1..n]:
    // floating leg minus strike times annuity; the par rate is written out.
    double calcPayerSwapPrice(double& parRate, double strike, const std::vector<double>& times, double t,
                              const double* state) const;
    void calcPayerSwapPrice(std::vector<double>& values, std::vector<double>& parRates, double strike,
                            const std::vector<double>& times, double t,
                            const Numerics::LinearAlgebra::Matrix& states) const;

private:
    double priceBondOption(const boost::posix_time::ptime& valDate, const BondOptionSpecification& option) const;
    double priceBond(const boost::posix_time::ptime& valDate, const BondSpecification& bond) const;
};

}  // namespace Finance
}  // namespace Zureduzad
