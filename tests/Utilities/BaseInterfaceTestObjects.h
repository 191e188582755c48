// Small stored objects for the tests of the stores and the typed lookup.
#pragma once

#include <memory>
#include <string>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Utilities/BaseObject.h"
#include "support/ErrorText.h"

namespace TessrinTest {

using boost::posix_time::ptime;

inline ptime day(int year, int month, int d) { return ptime(boost::gregorian::date(year, month, d)); }

// An object of a chosen type, valid at every date.
class TestObject : public Zureduzad::Utilities::BaseObject {
public:
    TestObject(const std::string& id, Zureduzad::Utilities::ObjectType::Enum type) : BaseObject(id), type_(type) {}
    std::string getClassName() const override { return "TestObject"; }
    Zureduzad::Utilities::ObjectType::Enum getObjectType() const override { return type_; }

private:
    Zureduzad::Utilities::ObjectType::Enum type_;
};

// Stands in for market data: valid at d when validFrom <= d < validTo.
class TestMarketObject : public Zureduzad::Utilities::BaseObject {
public:
    TestMarketObject(const std::string& id, Zureduzad::Utilities::ObjectType::Enum type, const ptime& validFrom,
                     const ptime& validTo)
        : BaseObject(id), type_(type), validFrom_(validFrom), validTo_(validTo) {}
    std::string getClassName() const override { return "TestMarketObject"; }
    Zureduzad::Utilities::ObjectType::Enum getObjectType() const override { return type_; }
    bool isValid(const ptime& date) const override { return validFrom_ <= date && date < validTo_; }

private:
    Zureduzad::Utilities::ObjectType::Enum type_;
    ptime validFrom_;
    ptime validTo_;
};

// An object whose class reports no type.
class UntypedObject : public Zureduzad::Utilities::BaseObject {
public:
    explicit UntypedObject(const std::string& id) : BaseObject(id) {}
    std::string getClassName() const override { return "UntypedObject"; }
};

inline std::shared_ptr<const Zureduzad::Utilities::BaseObject> object(const std::string& id,
                                                                       Zureduzad::Utilities::ObjectType::Enum type) {
    return std::make_shared<TestObject>(id, type);
}

}  // namespace TessrinTest

#include <stdexcept>

namespace TessrinTest {

// How often `part` occurs in `text`.
inline std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++n;
    return n;
}

}  // namespace TessrinTest
