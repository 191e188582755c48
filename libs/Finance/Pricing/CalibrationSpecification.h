// What a model calibration is for: the model type's name and the underlying
// id form the storage key of its model; the other fields are free-form.
#pragma once

#include <string>
#include <vector>

namespace Zureduzad {
namespace Finance {

struct CalibrationSpecification {
    std::string id;
    std::string modelType;      // a model type's name
    std::string underlyingId;
    std::vector<double> values1;
    std::vector<double> values2;
    std::vector<double> values3;
    std::vector<std::string> names;
};

}  // namespace Finance
}  // namespace Zureduzad
