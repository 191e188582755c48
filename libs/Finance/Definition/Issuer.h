// Issuer of credit-risky instruments, its securitisation levels and the
// country, sector and subsector classifications.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Utilities/BaseObject.h"

namespace Zureduzad {
namespace Finance {

class Rating;

class Issuer : public Utilities::BaseObject {
public:
    Issuer() = default;
    // The country comes before the sector here; each lands in the field of its name.
    Issuer(const std::string& id, const std::string& fullName, const std::shared_ptr<const Rating>& rating,
           const std::string& country, const std::string& sector);

    const std::string& getFullName() const { return fullName_; }
    std::shared_ptr<const Rating> getRating() const { return rating_; }
    const std::string& getCountry() const { return country_; }
    const std::string& getSector() const { return sector_; }

    std::string getClassName() const override { return "Issuer"; }
    Utilities::ObjectType::Enum getObjectType() const override { return Utilities::ObjectType::ISSUER; }

private:
    std::string fullName_;
    std::shared_ptr<const Rating> rating_;
    std::string sector_;
    std::string country_;
};

// Seniority of a claim on an issuer.
class SecuritizationLevel {
public:
    enum Enum : std::int32_t {
        NONE = 0,
        COLLATERALIZED = 1,
        SENIOR_SECURED = 2,
        SENIOR_UNSECURED = 3,
        SUBORDINATED = 4,
        MEZZANINE = 5,
        EQUITY = 6
    };

    SecuritizationLevel(Enum level) : level_(level) {}  // NOLINT: a code converts to its level

    Enum getCode() const { return level_; }
    operator Enum() const { return level_; }  // NOLINT

    // The level's name; raises "Error: unknown SecuritizationLevel type " outside 0..6.
    std::string toString() const;
    // The level named by the text in any letter case.
    static Enum fromString(const std::string& text);

private:
    Enum level_;
};

class Country {
public:
    enum Code : std::int32_t { AUS, GER, JPN, CHE, FRA, ESP, GBR, ITA, USA };
    static std::string toString(Code code);
    static Code fromString(const std::string& text);
};

class Sector {
public:
    enum Code : std::int32_t {
        BasicMaterials, Conglomerates, ConsumerGoods, Financial, Healthcare, InsdustrialGoods, Services, Technology,
        Utilities
    };
    static std::string toString(Code code);
    static Code fromString(const std::string& text);
};

class Subsector {
public:
    enum Code : std::int32_t { UNDEFINED = -1 };
    static std::string toString(Code code);
    // Always UNDEFINED, after a WARNING record: no subsector is known.
    static Code fromString(const std::string& text);
};

}  // namespace Finance
}  // namespace Zureduzad
