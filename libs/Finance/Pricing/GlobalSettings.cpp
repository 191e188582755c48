#include "Finance/Pricing/GlobalSettings.h"

#include "Numerics/Extrapolation/ExtrapolationType.h"
#include "Utilities/Exception.h"
#include "Utilities/TextCase.h"

namespace Zureduzad {
namespace Finance {

namespace {

// Names as printed, and the upper-case forms a text must equal to parse.
const char* const kTimeShiftNames[] = {"NONE", "StickyTimeToMaturity", "StickyFwdConsistent"};
const char* const kTimeShiftForms[] = {"NONE", "STICKYTIMETOMATURITY", "STICKYFWDCONSISTENT"};
const char* const kVolTimeShiftNames[] = {"NONE", "StickyTimeToMaturity", "StickyExpiry"};
const char* const kVolTimeShiftForms[] = {"NONE", "STICKYTIMETOMATURITY", "STICKYEXPIRY"};
const char* const kForwardStickyNames[] = {"NONE", "StickyStrike", "StickyFwdMoneyness", "StickyXStrike"};
const char* const kForwardStickyForms[] = {"NONE", "STICKYSTRIKE", "STICKYFWDMONEYNESS", "STICKYXSTRIKE"};
const char* const kCorrelationNames[] = {"NONE", "STICKY_CORRELATIONS", "STICKY_CORRELATION_MODEL",
                                         "SHIFTED_CORRELATION_MODEL"};

template <std::size_t N>
std::string settingName(const char* const (&names)[N], int value, const char* words) {
    if (value < 0 || value >= static_cast<int>(N)) ZUR_THROW(words << value);
    return names[value];
}

// The value whose upper-case form equals the text in upper case; the error
// lists the printed names.
template <class Type, std::size_t N>
Type parse(const char* const (&forms)[N], const char* const (&names)[N], const std::string& text, const char* words) {
    const int i = Numerics::Extrapolation::indexOfName(text, forms, static_cast<int>(N));
    if (i < 0) ZUR_THROW(words << text << Utilities::acceptedValues(names, true));
    return static_cast<Type>(i);
}

const char* const kUnknownTimeShift = "Error: unknown TimeShiftType type ";
const char* const kParseTimeShift = "Error: could not parse TimeShiftType ";
const char* const kUnknownForwardSticky = "Error: unknown ForwardStickyType type ";
const char* const kParseForwardSticky = "Error: could not parse ForwardStickyType ";
const char* const kUnknownCorrelation = "Error: unknown CorrelationStickyType type ";
const char* const kParseCorrelation = "Error: could not parse CorrelationStickyType ";

}  // namespace

std::string DiscountCurveTimeShiftType::toString(const Type& type) {
    return settingName(kTimeShiftNames, type, kUnknownTimeShift);
}
DiscountCurveTimeShiftType::Type DiscountCurveTimeShiftType::fromString(const std::string& text) {
    return parse<Type>(kTimeShiftForms, kTimeShiftNames, text, kParseTimeShift);
}

std::string VolatilitySurfaceTimeShiftType::toString(const Type& type) {
    return settingName(kVolTimeShiftNames, type, kUnknownTimeShift);
}
VolatilitySurfaceTimeShiftType::Type VolatilitySurfaceTimeShiftType::fromString(const std::string& text) {
    return parse<Type>(kVolTimeShiftForms, kVolTimeShiftNames, text, kParseTimeShift);
}

std::string ForwardStickyType::toString(const Type& type) {
    return settingName(kForwardStickyNames, type, kUnknownForwardSticky);
}
ForwardStickyType::Type ForwardStickyType::fromString(const std::string& text) {
    return parse<Type>(kForwardStickyForms, kForwardStickyNames, text, kParseForwardSticky);
}

std::string CorrelationStickyType::toString(const Type& type) {
    return settingName(kCorrelationNames, type, kUnknownCorrelation);
}
CorrelationStickyType::Type CorrelationStickyType::fromString(const std::string& text) {
    return parse<Type>(kCorrelationNames, kCorrelationNames, text, kParseCorrelation);
}

DiscountCurveTimeShiftType GlobalSettings::discountCurveTimeShiftType(DiscountCurveTimeShiftType::StickyFwdConsistent);
VolatilitySurfaceTimeShiftType GlobalSettings::volatilityTimeShiftType(VolatilitySurfaceTimeShiftType::StickyTimeToMaturity);
ForwardStickyType GlobalSettings::volStickyType(ForwardStickyType::StickyXStrike);
CorrelationStickyType GlobalSettings::correlationStickyType(CorrelationStickyType::STICKY_CORRELATIONS);

}  // namespace Finance
}  // namespace Zureduzad
