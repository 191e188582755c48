#include "Utilities/Clonable.h"

#include <sstream>

#include <cereal/archives/binary.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Utilities/Log.h"

namespace Zureduzad {
namespace Utilities {

void Clonable::validate() const {
    ZUR_LOG(WARNING) << "Validate() method not implemented for object of type " << getClassName();
}

std::shared_ptr<Clonable> Clonable::clone(const std::shared_ptr<const Clonable>& obj) {
    if (!obj) return nullptr;
    std::stringstream buffer(std::ios::in | std::ios::out | std::ios::binary);
    {
        cereal::BinaryOutputArchive out(buffer);
        out(obj);
    }
    std::shared_ptr<Clonable> copy;
    {
        cereal::BinaryInputArchive in(buffer);
        in(copy);
    }
    return copy;
}

}  // namespace Utilities
}  // namespace Zureduzad
