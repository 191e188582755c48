#include "Utilities/matrixBool.h"

namespace Zureduzad {
namespace Utilities {

constexpr std::size_t matrixBool::length_;
constexpr std::size_t matrixBool::length1_;
constexpr std::size_t matrixBool::lengthLog2_;

}  // namespace Utilities
}  // namespace Zureduzad
