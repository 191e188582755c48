#include "Finance/Calibration/BootstrapInstrumentFromSpec.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

void BootstrapInstrumentFromSpec::requireSpecification() const {
    if (!spec_) ZUR_THROW("Bootstrap instrument without specification");
}

void BootstrapInstrumentFromSpec::wrongSpecification(const char* what) const {
    ZUR_THROW("Bootstrap instrument needs a " << what << ", but holds a " << spec_->getClassName() << " ("
                                              << spec_->getObjectId() << ")");
}

const std::shared_ptr<const InterestRateSwapPricingParameter>& BootstrapInstrumentFromSpec::defaultSwapParameter() {
    static const std::shared_ptr<const InterestRateSwapPricingParameter> parameter =
        std::make_shared<const InterestRateSwapPricingParameter>();
    return parameter;
}

const std::shared_ptr<const FixingMap>& BootstrapInstrumentFromSpec::noFixings() {
    static const std::shared_ptr<const FixingMap> fixings = std::make_shared<const FixingMap>();
    return fixings;
}

boost::posix_time::ptime BootstrapInstrumentFromSpec::getEndDate() const {
    requireSpecification();
    return spec_->getExpiry();
}

}  // namespace Finance
}  // namespace Zureduzad
