// Process-wide time-shift and stickiness settings, fixed when the library is
// loaded, and the four small enumeration classes they are made of.
#pragma once

#include <string>

namespace Zureduzad {
namespace Finance {

namespace GlobalSettingsDetail {

// One held value of the enumeration Values::Type; Derived supplies the static
// toString(Type) and fromString(text).
template <class Derived, class Values>
class Setting : public Values {
public:
    typedef typename Values::Type Type;

    constexpr Setting(Type type) : type_(type) {}  // NOLINT: a value converts implicitly
    explicit Setting(const std::string& text) : type_(Derived::fromString(text)) {}

    Type getType() const { return type_; }
    // The name of the held value.
    std::string toString() const { return Derived::toString(type_); }

protected:
    Type type_;
};

struct DiscountCurveTimeShiftValues {
    enum Type : int { NONE = 0, StickyTimeToMaturity = 1, StickyFwdConsistent = 2 };
};
struct VolatilitySurfaceTimeShiftValues {
    enum Type : int { NONE = 0, StickyTimeToMaturity = 1, StickyExpiry = 2 };
};
struct ForwardStickyValues {
    enum Type : int { NONE = 0, StickyStrike = 1, StickyFwdMoneyness = 2, StickyXStrike = 3 };
};
struct CorrelationStickyValues {
    enum Type : int { NONE = 0, STICKY_CORRELATIONS = 1, STICKY_CORRELATION_MODEL = 2, SHIFTED_CORRELATION_MODEL = 3 };
};

}  // namespace GlobalSettingsDetail

// How a discount or forward curve moves in time when the calculation date lies
// after its reference date.
class DiscountCurveTimeShiftType
    : public GlobalSettingsDetail::Setting<DiscountCurveTimeShiftType, GlobalSettingsDetail::DiscountCurveTimeShiftValues> {
public:
    using Setting::Setting;
    using Setting::toString;
    static std::string toString(const Type& type);
    // Case-insensitive; nothing is trimmed.
    static Type fromString(const std::string& text);
};

// How a volatility surface moves in time.
class VolatilitySurfaceTimeShiftType
    : public GlobalSettingsDetail::Setting<VolatilitySurfaceTimeShiftType,
                                           GlobalSettingsDetail::VolatilitySurfaceTimeShiftValues> {
public:
    using Setting::Setting;
    using Setting::toString;
    static std::string toString(const Type& type);
    static Type fromString(const std::string& text);
};

// How volatilities follow a shifted spot or forward.
class ForwardStickyType
    : public GlobalSettingsDetail::Setting<ForwardStickyType, GlobalSettingsDetail::ForwardStickyValues> {
public:
    using Setting::Setting;
    using Setting::toString;
    static std::string toString(const Type& type);
    static Type fromString(const std::string& text);

    void operator=(const ForwardStickyType& other) { type_ = other.type_; }
    void operator=(const std::string& text) { type_ = fromString(text); }
    bool operator==(const ForwardStickyType& other) const { return type_ == other.type_; }
};

// How correlations follow a spot shift.
class CorrelationStickyType
    : public GlobalSettingsDetail::Setting<CorrelationStickyType, GlobalSettingsDetail::CorrelationStickyValues> {
public:
    using Setting::Setting;
    using Setting::toString;
    static std::string toString(const Type& type);
    static Type fromString(const std::string& text);

    void operator=(const CorrelationStickyType& other) { type_ = other.type_; }
    void operator=(const std::string& text) { type_ = fromString(text); }
    bool operator==(const CorrelationStickyType& other) const { return type_ == other.type_; }
};

// The four settings; they take their values at load and nothing in the
// library writes them afterwards.
class GlobalSettings {
public:
    GlobalSettings() = delete;

    static DiscountCurveTimeShiftType discountCurveTimeShiftType;   // StickyFwdConsistent
    static VolatilitySurfaceTimeShiftType volatilityTimeShiftType;  // StickyTimeToMaturity
    static ForwardStickyType volStickyType;                         // StickyXStrike
    static CorrelationStickyType correlationStickyType;             // STICKY_CORRELATIONS
};

}  // namespace Finance
}  // namespace Zureduzad
