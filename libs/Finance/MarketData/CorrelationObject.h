// The correlation data of multi-underlying and quanto products, stored under
// "DEFAULT_CORRELATION". Its queries are not implemented yet: while such an
// object is stored, every correlation query of the market-data manager fails
// instead of falling back to fixed correlations.
#pragma once

#include <string>
#include <vector>

#include "Finance/MarketData/MarketDataObject.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace Zureduzad {
namespace Finance {

class CorrelationObject : public MarketDataObject {
public:
    CorrelationObject();
    // Valid from refDate on, without end (also at the far lookup date).
    CorrelationObject(const std::string& objId, const boost::posix_time::ptime& refDate);
    ~CorrelationObject() override;

    std::string getClassName() const override;                   // "CorrelationObject"
    Utilities::ObjectType::Enum getObjectType() const override;  // CORRELATION

    // Both raise "Not yet implemented!".
    virtual void getCorrelationMatrix(Numerics::LinearAlgebra::Matrix& matrix,
                                      const std::vector<std::string>& udls) const;
    virtual void getQuantoCorrelation(std::vector<double>& correlations, const std::vector<std::string>& udls,
                                      const std::string& currency) const;
};

}  // namespace Finance
}  // namespace Zureduzad
