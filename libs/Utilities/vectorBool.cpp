#include "Utilities/vectorBool.h"

namespace Zureduzad {
namespace Utilities {

constexpr std::size_t vectorBool::length_;
constexpr std::size_t vectorBool::length1_;
constexpr std::size_t vectorBool::lengthLog2_;

}  // namespace Utilities
}  // namespace Zureduzad
