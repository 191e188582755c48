#include "Finance/Definition/Issuer.h"

#include <locale>

#include <boost/algorithm/string/case_conv.hpp>

#include "Utilities/Exception.h"
#include "Utilities/TextCase.h"

namespace Zureduzad {
namespace Finance {

namespace {

const char* const kLevelNames[] = {"NONE",           "COLLATERALIZED", "SENIOR_SECURED", "SENIOR_UNSECURED",
                                   "SUBORDINATED",   "MEZZANINE",      "EQUITY"};
const char* const kCountryNames[] = {"AUS", "GER", "JPN", "CHE", "FRA", "ESP", "GBR", "ITA", "USA"};
const char* const kSectorNames[] = {"BasicMaterials", "Conglomerates", "ConsumerGoods", "Financial", "Healthcare",
                                    "InsdustrialGoods", "Services",     "Technology",   "Utilities"};

std::string upperCopy(const std::string& text) { return boost::algorithm::to_upper_copy(text, std::locale()); }

// Index of the name whose upper-case form equals the upper-cased text; -1 when none.
int findUpper(const std::string& text, const char* const* names, int count) {
    const std::string upper = upperCopy(text);
    for (int i = 0; i < count; ++i) {
        if (upper == upperCopy(names[i])) return i;
    }
    return -1;
}

}  // namespace

Issuer::Issuer(const std::string& id, const std::string& fullName, const std::shared_ptr<const Rating>& rating,
               const std::string& country, const std::string& sector)
    : BaseObject(id), fullName_(fullName), rating_(rating), sector_(sector), country_(country) {}

std::string SecuritizationLevel::toString() const {
    if (level_ < NONE || level_ > EQUITY) {
        ZUR_THROW("Error: unknown SecuritizationLevel type " << static_cast<std::int32_t>(level_));
    }
    return kLevelNames[level_];
}

SecuritizationLevel::Enum SecuritizationLevel::fromString(const std::string& text) {
    const int found = findUpper(text, kLevelNames, 7);
    if (found < 0) ZUR_THROW("Error: could not parse SecuritizationLevel " << text << ::Zureduzad::Utilities::acceptedValues(kLevelNames, true));
    return static_cast<Enum>(found);
}

std::string Country::toString(Code code) {
    const int number = static_cast<int>(code);
    if (code < AUS || code > USA) ZUR_THROW("Error: unknown country code " << number);
    return kCountryNames[code];
}

Country::Code Country::fromString(const std::string& text) {
    const int found = findUpper(text, kCountryNames, 9);
    if (found < 0) ZUR_THROW("Error: could not parse " << text << " as an issuer's country"
                                                    << ::Zureduzad::Utilities::acceptedValues(kCountryNames, true));
    return static_cast<Code>(found);
}

std::string Sector::toString(Code code) {
    const int number = static_cast<int>(code);
    if (code < BasicMaterials || code > Utilities) ZUR_THROW("Error: unknown sector " << number);
    return kSectorNames[code];
}

Sector::Code Sector::fromString(const std::string& text) {
    const int found = findUpper(text, kSectorNames, 9);
    if (found < 0) ZUR_THROW("Error: could not parse " << text << " as an issuer's sector"
                                                    << ::Zureduzad::Utilities::acceptedValues(kSectorNames, true));
    return static_cast<Code>(found);
}

std::string Subsector::toString(Code code) {
    const int number = static_cast<int>(code);
    if (code != UNDEFINED) ZUR_THROW("Error: unknown subsector " << number);
    return "UNDEFINED";
}

Subsector::Code Subsector::fromString(const std::string& /*text*/) {
    ZUR_LOG(WARNING) << "Subsector not yet implemented";
    return UNDEFINED;
}

}  // namespace Finance
}  // namespace Zureduzad
