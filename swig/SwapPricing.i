// The swap pricer's pricing data: the swap's data with its legs' data, each
// leg with its specification, curves, FX factor and sign.
%{
#include "Finance/Pricing/InterestRateSwapLegPricingData.h"
#include "Finance/Pricing/InterestRateSwapPricingData.h"
%}

%shared_ptr(Zureduzad::Finance::InterestRateSwapLegPricingData)
%shared_ptr(Zureduzad::Finance::InterestRateSwapFloatLegPricingData)

%template(vectorInterestRateSwapLegPricingData)
    std::vector<std::shared_ptr<Zureduzad::Finance::InterestRateSwapLegPricingData> >;
// Read as a copy of the list: its elements are the legs' data themselves.
%naturalvar Zureduzad::Finance::InterestRateSwapPricingData::legPricingData;

namespace Zureduzad {
namespace Finance {

class InterestRateSwapLegPricingData {
public:
    InterestRateSwapLegPricingData();
    std::shared_ptr<const IrSwapLegSpecification> spec;
    std::shared_ptr<const DiscountCurve> discountCurve;
    // Converts a resetting notional into the leg's currency; None for other notionals.
    std::shared_ptr<const FxForwardCurve> fxForwardCurve;
    double fxRate;
    double weight;
};

class InterestRateSwapFloatLegPricingData : public InterestRateSwapLegPricingData {
public:
    InterestRateSwapFloatLegPricingData();
    std::shared_ptr<const DiscountCurve> fixingCurve;
};

class InterestRateSwapPricingData : public BasePricingData {
public:
    InterestRateSwapPricingData();
    std::string getClassName() const;
    void setCurr(const std::string& currency);
    void addLegData(const std::shared_ptr<InterestRateSwapLegPricingData>& leg);
    std::vector<std::shared_ptr<InterestRateSwapLegPricingData> > legPricingData;
    std::shared_ptr<const InterestRateSwapPricingParameter> param;
    Currency swapCurr;
    // The swap gathered from: it names the data in messages and dump files.
    std::shared_ptr<const InterestRateSwapSpecification> spec;
};

%extend InterestRateSwapPricingData {
    // The same object seen as swap pricing data; None for other data.
    static std::shared_ptr<Zureduzad::Finance::InterestRateSwapPricingData> create_from(
        std::shared_ptr<Zureduzad::Finance::BasePricingData> p) {
        return std::dynamic_pointer_cast<Zureduzad::Finance::InterestRateSwapPricingData>(p);
    }
}

}  // namespace Finance
}  // namespace Zureduzad
