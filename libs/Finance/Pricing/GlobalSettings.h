// Process-wide time-shift and stickiness settings, fixed when the library is
// loaded, and the four small enumeration classes they are made of.
#pragma once

#include <string>

namespace Zureduzad {
namespace Finance {

// How a discount or forward curve moves in time when the calculation date lies
// after its reference date.
class DiscountCurveTimeShiftType {
public:
    enum Type { NONE = 0, StickyTimeToMaturity = 1, StickyFwdConsistent = 2 };

    constexpr DiscountCurveTimeShiftType(Type type) : type_(type) {}  // NOLINT: a value converts implicitly
    explicit DiscountCurveTimeShiftType(const std::string& text) : type_(fromString(text)) {}

    Type getType() const { return type_; }
    static std::string toString(const Type& type);
    std::string toString() const;
    // Case-insensitive; nothing is trimmed.
    static Type fromString(const std::string& text);

private:
    Type type_;
};

// How a volatility surface moves in time.
class VolatilitySurfaceTimeShiftType {
public:
    enum Type { NONE = 0, StickyTimeToMaturity = 1, StickyExpiry = 2 };

    constexpr VolatilitySurfaceTimeShiftType(Type type) : type_(type) {}  // NOLINT
    explicit VolatilitySurfaceTimeShiftType(const std::string& text) : type_(fromString(text)) {}

    Type getType() const { return type_; }
    static std::string toString(const Type& type);
    std::string toString() const;
    static Type fromString(const std::string& text);

private:
    Type type_;
};

// How volatilities follow a shifted spot or forward.
class ForwardStickyType {
public:
    enum Type { NONE = 0, StickyStrike = 1, StickyFwdMoneyness = 2, StickyXStrike = 3 };

    constexpr ForwardStickyType(Type type) : type_(type) {}  // NOLINT
    explicit ForwardStickyType(const std::string& text) : type_(fromString(text)) {}

    void operator=(const ForwardStickyType& other) { type_ = other.type_; }
    void operator=(const std::string& text) { type_ = fromString(text); }
    bool operator==(const ForwardStickyType& other) const { return type_ == other.type_; }

    Type getType() const { return type_; }
    static std::string toString(const Type& type);
    std::string toString() const;
    static Type fromString(const std::string& text);

private:
    Type type_;
};

// How correlations follow a spot shift.
class CorrelationStickyType {
public:
    enum Type { NONE = 0, STICKY_CORRELATIONS = 1, STICKY_CORRELATION_MODEL = 2, SHIFTED_CORRELATION_MODEL = 3 };

    constexpr CorrelationStickyType(Type type) : type_(type) {}  // NOLINT
    explicit CorrelationStickyType(const std::string& text) : type_(fromString(text)) {}

    void operator=(const CorrelationStickyType& other) { type_ = other.type_; }
    void operator=(const std::string& text) { type_ = fromString(text); }
    bool operator==(const CorrelationStickyType& other) const { return type_ == other.type_; }

    Type getType() const { return type_; }
    static std::string toString(const Type& type);
    std::string toString() const;
    static Type fromString(const std::string& text);

private:
    Type type_;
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
