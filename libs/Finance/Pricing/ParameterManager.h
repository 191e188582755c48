// The pricing environment: which pricer prices a product type, which
// parameter object a pricer uses for a product type, and the numerical
// parameters themselves. A manager built without stores creates one
// in-memory store with the default parameters and the default environment.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Utilities/BaseInterface.h"
#include "Utilities/BaseParameter.h"

namespace Zureduzad {
namespace Finance {

class PricingParameter;

class ParameterManager {
public:
    typedef std::shared_ptr<Utilities::BaseInterface> InterfacePtr;

    // Without a parameter store the default parameters go to a new writable
    // in-memory store; without an environment store the parameter store
    // serves as one and receives the default environment. The scenario
    // factor must be a positive finite number.
    explicit ParameterManager(const InterfacePtr& paramInterface = InterfacePtr(),
                              const InterfacePtr& envInterface = InterfacePtr(), double scenarioFactor = 1.0);

    InterfacePtr getParameterInterface() const { return paramInterface_; }

    // Stored parameter objects by id (at the far lookup date, never scaled).
    std::shared_ptr<const Utilities::BaseParameter> getPricingParameter(const std::string& id) const;
    std::shared_ptr<const Utilities::BaseParameter> getCalibrationParameter(const std::string& id) const;

    // The parameter the pricer uses for the product type; a scaled copy when
    // the scenario factor differs from 1, else the stored object itself.
    std::shared_ptr<const PricingParameter> getPricingParameter(const std::string& pricer,
                                                                const std::string& productType) const;

    // The pricer of a product type, looked up at the local wall-clock time.
    std::string getPricerType(const std::string& productType) const;
    // Maps the product type to the pricer, replacing an earlier mapping.
    void setPricerType(const std::string& productType, const std::string& pricer);

    // Adds the 16 parameter mappings and then the 18 pricer mappings.
    static void setupDefaultPricingParameterEnvironment(const InterfacePtr& envInterface);
    // The pricers that the default mappings give parameters for a product
    // type, in the order of those mappings; none for an unknown type.
    static std::vector<std::string> defaultPricersOf(const std::string& productType);
    // Adds the default parameter objects.
    static void addDefaultParameters(Utilities::BaseInterface& paramInterface);

    // 9999-12-31 23:59:59.999999, the date of every parameter and mapping lookup.
    static boost::posix_time::ptime lookupDate();

private:
    InterfacePtr paramInterface_;
    InterfacePtr envInterface_;
    double scenarioFactor_;
};

}  // namespace Finance
}  // namespace Zureduzad
