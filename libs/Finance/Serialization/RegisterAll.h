// The persistence registrations are made when the library is loaded; each
// register method only reports its unit in a DEBUG record.
//
// Each register method lives in the unit of its area (RegisterCalibration.cpp,
// RegisterConfiguration.cpp, RegisterDefinition.cpp, RegisterMarketData.cpp,
// RegisterModel.cpp, RegisterPricing.cpp, RegisterRawMarketData.cpp,
// RegisterSpecifications.cpp); the constructor in RegisterAll.cpp.
#pragma once

namespace Zureduzad {
namespace Finance {

class RegisterAll {
public:
    RegisterAll();
    void registerMarketData() const;
    void registerRawMarketData() const;
    void registerConfiguration() const;
    void registerCalibration() const;
    void registerPricing() const;
    void registerSpecifications() const;
    void registerModel() const;
    void registerDefinition() const;
};

}  // namespace Finance
}  // namespace Zureduzad
