#include "Finance/Serialization/PolymorphicBinding.h"

#include <cereal/details/util.hpp>

namespace Zureduzad {
namespace Finance {

namespace {
[[noreturn]] void refuseSingleOwner(const std::type_info& declared) {
    throw cereal::Exception("Objects held by a single-owner pointer are not persisted (declared as " +
                            cereal::util::demangle(declared.name()) + ")");
}
}  // namespace

void PolymorphicBinding::refuseSingleOwnerSave(void*, const void*, const std::type_info& declared) {
    refuseSingleOwner(declared);
}

void PolymorphicBinding::refuseSingleOwnerLoad(void*, std::unique_ptr<void, cereal::detail::EmptyDeleter<void>>&,
                                               const std::type_info& declared) {
    refuseSingleOwner(declared);
}

}  // namespace Finance
}  // namespace Zureduzad
