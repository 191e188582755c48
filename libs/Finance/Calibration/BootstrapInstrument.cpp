#include "Finance/Calibration/BootstrapInstrument.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

const std::string& BootstrapInstrument::curveIdOf(const std::string& role) const {
    const auto found = curveMapping_.find(role);
    if (found == curveMapping_.end()) ZUR_THROW("no " << role << " curve given");
    return found->second;
}

std::shared_ptr<DiscountCurve> BootstrapInstrument::getCurve(const std::string& role,
                                                             const CurvesById& curvesById) const {
    const std::string& id = curveIdOf(role);
    const auto found = curvesById.find(id);
    if (found == curvesById.end() || !found->second) ZUR_THROW("curve " << id << " not provided");
    return found->second;
}

void BootstrapInstrument::getQuoteForm(const boost::posix_time::ptime& calcDate, const Curves& /*curves*/,
                                       const std::string& /*curveId*/, BootstrapQuoteForm& form) const {
    form.reset(calcDate);
    form.refuse();
}

const DiscountCurve* BootstrapInstrument::formCurve(const std::string& role, const Curves& curves,
                                                    const std::string& curveId) const {
    const std::string& id = curveIdOf(role);
    return id == curveId ? nullptr : findCurve(id, curves).get();
}

BootstrapInstrument::CurvesById BootstrapInstrument::byId(const Curves& curves) {
    CurvesById result;
    for (const auto& curve : curves)
        if (curve) result.emplace(curve->getObjectId(), curve);  // emplace keeps the first of an id
    return result;
}

std::shared_ptr<DiscountCurve> BootstrapInstrument::findCurve(const std::string& id, const Curves& curves) {
    for (const auto& curve : curves)
        if (curve && curve->getObjectId() == id) return curve;
    ZUR_THROW("curve " << id << " not provided");
}

}  // namespace Finance
}  // namespace Zureduzad
