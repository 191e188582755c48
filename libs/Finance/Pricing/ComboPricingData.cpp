#include "Finance/Pricing/ComboPricingData.h"

#include "Finance/Pricing/LocalVolPdePricingData.h"
#include "Finance/Specification/MemoryExpressSpecification.h"
#include "Utilities/Exception.h"
#include "Utilities/LoopFinder.h"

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

namespace {

// Whether data of the specification `priced` belongs to the member: the same
// object, a copy of it (same UID, as after a load), or, for a memory express,
// the combination that it is priced as.
bool pricesComboMember(const BaseSpecification& priced, const BaseSpecification& member) {
    if (&priced == &member) return true;
    if (!priced.getUID().empty() && priced.getUID() == member.getUID()) return true;
    return dynamic_cast<const MemoryExpressSpecification*>(&member) &&
           dynamic_cast<const ComboSpecification*>(&priced) &&
           priced.getObjectId() == member.getObjectId() + "COMBO";  // the conversion's id
}

}  // namespace

void ComboPricingData::validateImpl() const {
    ZUR_ASSERT(spec, "spec must not be null!");
    spec->checkNoLoop();
    const auto& members = spec->getMemberSpecs();
    ZUR_ASSERT(pricingData.size() == members.size(),
               "pricingData must have the same size as the number of combo constituents!");
    const bool holdsItself =
        Utilities::LoopFinder<ComboPricingData>::find(*this, [](const ComboPricingData& data, const auto& visit) {
            for (const auto& element : data.pricingData)
                if (const auto* nested = dynamic_cast<const ComboPricingData*>(element.get())) visit(*nested);
        }) != nullptr;
    ZUR_ASSERT(!holdsItself, "The pricing data of a combination must not contain itself!");
    for (std::size_t i = 0; i < pricingData.size(); ++i) {
        ZUR_ASSERT(pricingData[i], "pricingData[" << i << "] must not be null!");
        const auto priced = pricingData[i]->getSpecification();
        ZUR_ASSERT(!priced || !members[i] || pricesComboMember(*priced, *members[i]),
                   "pricingData[" << i << "] prices " << priced->getObjectId() << ", not member " << i << " ("
                                  << members[i]->getObjectId() << ") of the combination!");
        pricingData[i]->validate();
    }
}

}  // namespace Finance
}  // namespace Zureduzad
