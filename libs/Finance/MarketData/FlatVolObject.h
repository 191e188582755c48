// Flat volatilities by underlying id, stored under "DEFAULT_FLAT_VOL".
#pragma once

#include <map>
#include <string>

#include "Finance/MarketData/MarketDataObject.h"

namespace Zureduzad {
namespace Finance {

class FlatVolObject : public MarketDataObject {
public:
    FlatVolObject();
    // Valid from refDate on.
    FlatVolObject(const std::string& objId, const boost::posix_time::ptime& refDate,
                  const std::map<std::string, double>& flatVols);
    ~FlatVolObject() override;

    std::string getClassName() const override;                   // "FlatVolObject"
    Utilities::ObjectType::Enum getObjectType() const override;  // FLAT_VOL_OBJECT

    const std::map<std::string, double>& getFlatVols() const { return flatVols_; }
    void setFlatVol(const std::string& udl, double vol) { flatVols_[udl] = vol; }

private:
    std::map<std::string, double> flatVols_;
};

}  // namespace Finance
}  // namespace Zureduzad
