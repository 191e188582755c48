#include "Utilities/ArchiveClassMismatch.h"

#include <utility>

namespace Zureduzad {
namespace Utilities {

ArchiveClassMismatch::ArchiveClassMismatch(const std::string& text, std::string held, std::string expected)
    : cereal::Exception(text), held_(std::move(held)), expected_(std::move(expected)) {}

}  // namespace Utilities
}  // namespace Zureduzad
