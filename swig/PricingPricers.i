// What the pricers add to the Python API: the pricing data of combinations
// and the volga of a single-underlying result.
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
