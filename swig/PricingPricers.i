// What the pricers add to the Python API: the pricing data of combinations,
// the volga of a single-underlying result and the local-volatility PDE
// pricer with its implied volatility.
%{
#include "Finance/Pricing/LocalVolPdePricer.h"
%}

%shared_ptr(Zureduzad::Finance::LocalVolPdePricer)
namespace Zureduzad {
namespace Finance {

%extend PricingResults {
    // The one VOLGA entry of a single-underlying product.
    double getVolga1D() const {
        return tessrinSingleSecondOrder(*$self, Zureduzad::Finance::PricingResults::VOLGA, "Volga");
    }
}

}  // namespace Finance
}  // namespace Zureduzad

%template(vectorBasePricingData) std::vector<std::shared_ptr<Zureduzad::Finance::BasePricingData> >;
// Read as a copy of the list: its elements are the members' data themselves.
%naturalvar Zureduzad::Finance::ComboPricingData::pricingData;

namespace Zureduzad {
namespace Finance {

class ComboPricingData : public BasePricingData {
public:
    ComboPricingData();
    // The combination with the local-volatility PDE data of its members; the
    // elements are shared and get their members as products.
    ComboPricingData(const std::shared_ptr<const ComboSpecification>& _spec,
                     const std::vector<std::shared_ptr<LocalVolPdePricingData> >& _pricingData);
    void addPricingData(const std::shared_ptr<BasePricingData>& prData);
    // The elements as local-volatility PDE data, as a tuple.
    std::vector<std::shared_ptr<LocalVolPdePricingData> > getLocalVolPdePricingData() const;
    std::shared_ptr<const ComboSpecification> spec;
    std::vector<std::shared_ptr<BasePricingData> > pricingData;
};

%extend ComboPricingData {
    // The same object seen as combination pricing data; refuses other data.
    static std::shared_ptr<Zureduzad::Finance::ComboPricingData> create_from(
        std::shared_ptr<Zureduzad::Finance::BasePricingData> p) {
        auto combo = std::dynamic_pointer_cast<Zureduzad::Finance::ComboPricingData>(p);
        if (!combo) ZUR_THROW("Could not cast to ComboPricingData.");
        return combo;
    }
}

}  // namespace Finance
}  // namespace Zureduzad

namespace Zureduzad {
namespace Finance {

class LocalVolPdePricer : public BasePricer {
public:
    LocalVolPdePricer();
    virtual std::string getClassName() const;
    // The bytes of the grids the process keeps for the next PDE solves.
    static double keptGridBytes();
};

%extend LocalVolPdePricer {
    // The flat volatility at which the PDE price of spec equals targetPrice.
    // Without a parameter the default PDE settings serve; any failure gives
    // -1.0, the reason being in the log.
    static double calcImpliedVol(double targetPrice, const ptime& valDate,
                                 std::shared_ptr<const Zureduzad::Finance::BarrierSpecification> spec,
                                 std::shared_ptr<const Zureduzad::Finance::ForwardCurve> fwd,
                                 std::shared_ptr<const Zureduzad::Finance::DiscountCurve> dsc,
                                 std::shared_ptr<const Zureduzad::Finance::PdePricingParameter> param =
                                     std::shared_ptr<const Zureduzad::Finance::PdePricingParameter>(),
                                 Zureduzad::Finance::DayCounter::Type dc = Zureduzad::Finance::DayCounter::Act365Fixed,
                                 double hint = 0.25) {
        try {
            const Zureduzad::Finance::PdePricingParameter defaults("PdePricingParameter_DEFAULT");
            return Zureduzad::Finance::LocalVolPdePricer::calcImpliedVol(targetPrice, valDate, spec, fwd, dsc,
                                                                        param ? *param : defaults, dc, hint);
        } catch (...) {
            tessrinSwallowFailure();
            return -1.0;
        }
    }
}

}  // namespace Finance
}  // namespace Zureduzad
