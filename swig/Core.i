// Core object model: roots, identity and the log settings.
%{
#include "Utilities/BaseParameter.h"
#include "Utilities/Logger.h"
%}

%shared_ptr(Zureduzad::Utilities::Clonable)
%shared_ptr(Zureduzad::Utilities::BaseObject)
%shared_ptr(Zureduzad::Utilities::BaseParameter)

namespace Zureduzad {
namespace Utilities {

%nodefaultctor Clonable;
class Clonable {
public:
    virtual ~Clonable();
    virtual std::string getClassName() const = 0;
    virtual void validate() const;
};

%nodefaultctor BaseObject;
class BaseObject : public Clonable {
public:
    const std::string& getObjectId() const;
    virtual bool isValid(const ptime& date) const;
};

%extend BaseObject {
    std::string getType() const { return Zureduzad::Utilities::ObjectType::toString($self->getObjectType()); }
    std::string getCategory() const {
        return Zureduzad::Utilities::ObjectCategory::toString($self->getObjectCategory());
    }
}

%nodefaultctor BaseParameter;
class BaseParameter : public BaseObject {
};

}  // namespace Utilities
}  // namespace Zureduzad

%include "Utilities/Logger.h"
