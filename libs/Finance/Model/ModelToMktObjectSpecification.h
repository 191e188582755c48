// Description of a market-data object that a model derives from itself.
#pragma once

#include <string>

namespace Zureduzad {
namespace Finance {

class ModelToMktObjectSpecification {
public:
    explicit ModelToMktObjectSpecification(const std::string& targetId = std::string());
    virtual ~ModelToMktObjectSpecification();

    // The id that the created object receives.
    virtual std::string getTargetId() const;

protected:
    std::string targetId_;
};

}  // namespace Finance
}  // namespace Zureduzad
