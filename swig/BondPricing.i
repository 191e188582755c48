// The bond and inflation-linked bond pricers: their pricing data, built field
// by field or loaded, and the operations offered beside the pricing road (the
// z-spread, the JLT credit model and the inflation-linked price).
%{
#include "Finance/Pricing/BondPricer.h"
#include "Finance/Pricing/BondPricingData.h"
#include "Finance/Pricing/InflationLinkedBondPricer.h"
#include "Finance/Pricing/InflationLinkedBondPricingData.h"
%}

%shared_ptr(Zureduzad::Finance::BondPricer)
%shared_ptr(Zureduzad::Finance::InflationLinkedBondPricer)

namespace Zureduzad {
namespace Finance {

class BondPricingData : public BasePricingData {
public:
    BondPricingData();
    std::string getClassName() const;
    std::shared_ptr<const BondSpecification> spec;
    std::shared_ptr<const DiscountCurve> discountCurve;
    std::shared_ptr<const DiscountCurve> fixingCurve;
    std::shared_ptr<const SurvivalCurve> sc;
    std::shared_ptr<const BaseDatedCurve> recoveryCurve;
    std::shared_ptr<const BondPricingParameter> param;
    double pastFixing;
};

%extend BondPricingData {
    // The same object seen as bond pricing data; None for other data.
    static std::shared_ptr<Zureduzad::Finance::BondPricingData> create_from(
        std::shared_ptr<Zureduzad::Finance::BasePricingData> p) {
        return std::dynamic_pointer_cast<Zureduzad::Finance::BondPricingData>(p);
    }
}

class InflationLinkedBondPricingData : public BondPricingData {
public:
    InflationLinkedBondPricingData();
    std::string getClassName() const;
    std::shared_ptr<const InflationIndexForwardCurve> inflationFwdCurve;
    double inflationFixingReference1;
    double inflationFixingReference2;
    double inflationFixing1;
    double inflationFixing2;
    // Indices of the month before (JAPAN convention before the 10th); negative: not set.
    double inflationFixingReference0;
    double inflationFixing0;
};

%extend InflationLinkedBondPricingData {
    // The same object seen as inflation-linked bond pricing data; None for other data.
    static std::shared_ptr<Zureduzad::Finance::InflationLinkedBondPricingData> create_from(
        std::shared_ptr<Zureduzad::Finance::BasePricingData> p) {
        return std::dynamic_pointer_cast<Zureduzad::Finance::InflationLinkedBondPricingData>(p);
    }
}

// Results of the simple model: RHO negative and in currency, THETA =
// thetaScale x (P - P / one-day discount factor). Results of the JLT model:
// RHO positive and per unit of notional; no THETA, YTM or CONVEXITY.
class BondPricer : public BasePricer {
public:
    BondPricer();
    std::string getClassName() const;
    // The z-spread over dsc at which the simple model gives the price; raises
    // when the price is out of reach or the search does not converge.
    static double computeZSpread(const ptime& valDate, const std::shared_ptr<const BondSpecification>& spec,
                                 const std::shared_ptr<const DiscountCurve>& dsc, double price,
                                 bool isCleanPrice = true, unsigned int maxIter = 100);
    // The JLT credit model.
    static void price(PricingResults& results, const ptime& valDate,
                      const std::shared_ptr<const BondSpecification>& spec,
                      const std::shared_ptr<const DiscountCurve>& riskfreeDiscount,
                      const std::shared_ptr<const SurvivalCurve>& sc,
                      const std::shared_ptr<const BaseDatedCurve>& recoveryCurve, const PricingRequest& pricingRequest);
    static void price(PricingResults& results, const ptime& valDate,
                      const std::shared_ptr<const BondSpecification>& spec,
                      const std::shared_ptr<const DiscountCurve>& riskfreeDiscount,
                      const std::shared_ptr<const DiscountCurve>& forwardRateCurve, double fixedRate,
                      const std::shared_ptr<const SurvivalCurve>& sc,
                      const std::shared_ptr<const BaseDatedCurve>& recoveryCurve, const PricingRequest& pricingRequest);
};

// Results as those of the bond pricer's simple model, on the indexed amounts.
// The defaults are filled in by the library (fwd None, fixing 0, the indices
// of the month before not set).
%feature("compactdefaultargs") InflationLinkedBondPricer::price;
class InflationLinkedBondPricer : public BasePricer {
public:
    InflationLinkedBondPricer();
    std::string getClassName() const;
    static void price(PricingResults& results, const ptime& valDate,
                      const std::shared_ptr<const InflationLinkedBondSpecification>& spec,
                      const std::shared_ptr<const DiscountCurve>& dsc, const PricingRequest& pricingRequest,
                      const std::shared_ptr<const InflationIndexForwardCurve>& inflFwd,
                      double inflationFixingReference1, double inflationFixingReference2, double inflationFixing1,
                      double inflationFixing2, const std::shared_ptr<const DiscountCurve>& fwd = nullptr,
                      double fixing = 0.0, double inflationFixingReference0 = -1000.0,
                      double inflationFixing0 = -1000.0);
};

}  // namespace Finance
}  // namespace Zureduzad
