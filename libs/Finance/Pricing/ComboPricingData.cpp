#include "Finance/Pricing/ComboPricingData.h"

#include "Finance/Pricing/LocalVolPdePricingData.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

ComboPricingData::ComboPricingData() { pricer = "ComboPricer"; }

ComboPricingData::ComboPricingData(const std::shared_ptr<const ComboSpecification>& _spec,
                                   const std::vector<std::shared_ptr<LocalVolPdePricingData> >& _pricingData)
    : ComboPricingData() {
    ZUR_ASSERT(_spec, "_spec must not be null");
    ZUR_ASSERT(!_pricingData.empty(), "_pricingData must not be empty");
    const auto& members = _spec->getMemberSpecs();
    ZUR_ASSERT(_pricingData.size() <= members.size(), "_pricingData has more elements (" << _pricingData.size()
                                                          << ") than _spec has constituents (" << members.size()
                                                          << ")");
    for (std::size_t i = 0; i < _pricingData.size(); ++i)
        ZUR_ASSERT(_pricingData[i], "_pricingData[" << i << "] must not be null");
    spec = _spec;
    valDate = _pricingData.front()->valDate;
    pricingRequest = _pricingData.front()->pricingRequest;
    for (std::size_t i = 0; i < _pricingData.size(); ++i) {
        _pricingData[i]->spec = std::dynamic_pointer_cast<const BarrierSpecification>(members[i]);
        pricingData.push_back(_pricingData[i]);
    }
}

void ComboPricingData::addPricingData(const std::shared_ptr<BasePricingData>& prData) { pricingData.push_back(prData); }

std::vector<std::shared_ptr<LocalVolPdePricingData> > ComboPricingData::getLocalVolPdePricingData() const {
    std::vector<std::shared_ptr<LocalVolPdePricingData> > out(pricingData.size());
    for (std::size_t i = 0; i < pricingData.size(); ++i) {
        out[i] = std::dynamic_pointer_cast<LocalVolPdePricingData>(pricingData[i]);
        if (!out[i]) ZUR_THROW("Combo contains at least one element of other type then LocalVolPdePricingData.");
    }
    return out;
}

void ComboPricingData::validateImpl() const {
    ZUR_ASSERT(spec, "spec must not be null!");
    ZUR_ASSERT(pricingData.size() == spec->getMemberSpecs().size(),
               "pricingData must have the same size as the number of combo constituents!");
    for (std::size_t i = 0; i < pricingData.size(); ++i) {
        ZUR_ASSERT(pricingData[i], "pricingData[" << i << "] must not be null!");
        pricingData[i]->validate();
    }
}

}  // namespace Finance
}  // namespace Zureduzad
