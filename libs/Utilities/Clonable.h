// Root of every object that can be persisted and deep-copied.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <cereal/cereal.hpp>

#include "Utilities/SharedReferenceCheck.h"

namespace Zureduzad {
namespace Utilities {

class Clonable {
public:
    virtual ~Clonable() = default;

    // Class name without namespace, e.g. "BarrierSchedule".
    virtual std::string getClassName() const = 0;

    // Consistency check; the base only logs a WARNING that no check exists.
    virtual void validate() const;

    // Deep copy through the in-memory binary archive; null gives null.
    static std::shared_ptr<Clonable> clone(const std::shared_ptr<const Clonable>& obj);

    template <typename T>
    static std::shared_ptr<T> cloneObject(const std::shared_ptr<const T>& obj) {
        return std::dynamic_pointer_cast<T>(clone(obj));
    }

    template <class Archive>
    void serialize(Archive&, const std::uint32_t /*version*/) {}
};

}  // namespace Utilities
}  // namespace Zureduzad
