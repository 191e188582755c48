// A Clonable with identity: the caller's id and a random version-4 UUID.
#pragma once

#include <boost/date_time/posix_time/ptime.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/string.hpp>

#include "Utilities/Clonable.h"
#include "Utilities/ObjectCategory.h"
#include "Utilities/ObjectType.h"

namespace Zureduzad {
namespace Utilities {

class BaseObject : public Clonable {
public:
    BaseObject();
    explicit BaseObject(const std::string& objId);

    const std::string& getObjectId() const { return objId_; }
    const std::string& getUID() const { return UID_; }

    virtual ObjectCategory::Enum getObjectCategory() const;
    virtual ObjectType::Enum getObjectType() const;
    virtual bool isValid(const boost::posix_time::ptime& date) const;

    // A fresh random version-4 UUID text: 8-4-4-4-12 lower-case hex digits.
    static std::string newUID();

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("Clonable", cereal::base_class<Clonable>(this)), CEREAL_NVP(objId_), CEREAL_NVP(UID_));
    }

protected:
    std::string objId_;
    std::string UID_;
};

}  // namespace Utilities
}  // namespace Zureduzad
