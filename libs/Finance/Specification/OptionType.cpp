#include "Finance/Specification/OptionType.h"

#include <cctype>
#include <utility>

#include "Utilities/Exception.h"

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

}  // namespace

std::string OptionType::toString(Type type) {
    for (const auto& n : kOptionTypeNames)
        if (n.type == type) return n.name;
    const int number = static_cast<int>(type);
    ZUR_THROW("Error: unknown option type " << number);
}

OptionType::Type OptionType::fromString(const std::string& text) {
    std::string upper = text;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "C") return Call;
    if (upper == "P") return Put;
    for (const auto& n : kOptionTypeNames) {
        std::string name = n.name;
        for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper == name) return n.type;
    }
    ZUR_THROW("Error: could not parse " << text);
}

}  // namespace Finance
}  // namespace Zureduzad
