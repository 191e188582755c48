#include "Finance/Specification/OptionType.h"

#include <utility>
#include <vector>

#include "Utilities/Exception.h"
#include "Utilities/TextCase.h"

namespace Zureduzad {
namespace Finance {

namespace {

struct Named {
    OptionType::Type type;
    const char* name;
};

const Named kOptionTypeNames[] = {{OptionType::Rebate, "Rebate"},
                        {OptionType::Call, "Call"},
                        {OptionType::Put, "Put"},
                        {OptionType::DigitalCall, "DigitalCall"},
                        {OptionType::DigitalPut, "DigitalPut"},
                        {OptionType::UndiscountedCall, "UndiscountedCall"},
                        {OptionType::UndiscountedPut, "UndiscountedPut"},
                        {OptionType::UndiscountedDigitalCall, "UndiscountedDigitalCall"},
                        {OptionType::UndiscountedDigitalPut, "UndiscountedDigitalPut"},
                        {OptionType::PutSpread, "PutSpread"},
                        {OptionType::CallSpread, "CallSpread"},
                        {OptionType::Bonus, "Bonus"},
                        {OptionType::ReverseBonus, "ReverseBonus"},
                        {OptionType::LongStock, "LongStock"},
                        {OptionType::ShortStock, "ShortStock"},
                        {OptionType::ShortRebate, "ShortRebate"},
                        {OptionType::Complex, "Complex"}};

// The type named by the text in any letter case ("C" and "P" for call and put).
bool parseOptionType(const std::string& text, OptionType::Type& type) {
    const std::string upper = Utilities::upperCase(text);
    if (upper == "C" || upper == "P") {
        type = upper == "C" ? OptionType::Call : OptionType::Put;
        return true;
    }
    for (const auto& n : kOptionTypeNames) {
        if (upper == Utilities::upperCase(n.name)) {
            type = n.type;
            return true;
        }
    }
    return false;
}

// The spelling of a type in the list of accepted texts.
std::string acceptedSpelling(const Named& n) {
    std::string text = n.name;
    if (n.type == OptionType::Call) text += " or C";
    if (n.type == OptionType::Put) text += " or P";
    return text;
}

bool isAmong(OptionType::Type type, std::initializer_list<OptionType::Type> types) {
    if (types.size() == 0) return true;
    for (const auto t : types)
        if (t == type) return true;
    return false;
}

}  // namespace

std::string OptionType::acceptedTexts(std::initializer_list<Type> types) {
    std::vector<std::string> spellings;
    for (const auto& n : kOptionTypeNames)
        if (isAmong(n.type, types)) spellings.push_back(acceptedSpelling(n));
    return Utilities::acceptedValues(spellings, true);
}

void OptionType::checkStored(const std::string& text, const std::string& owner, const char* member,
                             std::initializer_list<Type> allowed) {
    if (text.empty()) return;
    Type type = Rebate;
    if (!parseOptionType(text, type) || !isAmong(type, allowed))
        ZUR_THROW(owner << ": member '" << member << "' holds \"" << text << "\", which names no option type"
                        << (allowed.size() == 0 ? "" : " that it takes") << acceptedTexts(allowed));
}

std::string OptionType::toString(Type type) {
    for (const auto& n : kOptionTypeNames)
        if (n.type == type) return n.name;
    const int number = static_cast<int>(type);
    ZUR_THROW("Error: unknown option type " << number);
}

OptionType::Type OptionType::fromString(const std::string& text) {
    Type type = Rebate;
    if (parseOptionType(text, type)) return type;
    ZUR_THROW("Error: could not parse " << (text.empty() ? std::string("an empty option type") : text + " as an option type")
                                        << acceptedTexts());
}

}  // namespace Finance
}  // namespace Zureduzad
