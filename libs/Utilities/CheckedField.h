// The one check of a parameter's numeric fields: where a field is set, where
// it is read from a file and where a pricer or calibrator takes it. A value
// outside the range in which a result has a meaning (NaN and infinity among
// them) is refused, naming the owner, the field, the value and the range.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace Zureduzad {
namespace Utilities {

// The finite numbers from lo to hi; an end is left out when it is open. An
// infinite end only says that there is no bound on that side.
struct FieldRange {
    double lo;
    double hi;
    bool loOpen = false;
    bool hiOpen = false;

    bool contains(double value) const;
    // "in [0, 1)", "above 0", "of at least 1", "any".
    std::string text() const;

    static constexpr double kNone = std::numeric_limits<double>::infinity();
    // [lo, hi]
    static FieldRange closed(double lo, double hi) { return {lo, hi, false, false}; }
    // (lo, hi]; hi = kNone for "above lo".
    static FieldRange above(double lo, double hi = kNone) { return {lo, hi, true, hi == kNone}; }
    // (lo, hi)
    static FieldRange open(double lo, double hi) { return {lo, hi, true, true}; }
    // [lo, inf)
    static FieldRange atLeast(double lo) { return {lo, kNone, false, true}; }
    // Any finite number.
    static FieldRange finite() { return {-kNone, kNone, true, true}; }
};

// Raises "<owner>: <field> <value> must be a finite number <range>" unless
// the value is a finite number in the range. `owner` is the class and id of
// the object that holds the field ("PdePricingParameter P1").
void checkField(const std::string& owner, const char* field, double value, const FieldRange& range);

// Raises "<owner>: <field> <value> must be from <smallest> to <largest>"
// for a count outside those bounds, or "... must be at least <smallest>"
// when `largest` is empty (no bound but the type's own).
[[noreturn]] void refuseCount(const std::string& owner, const char* field, const std::string& value,
                              const std::string& smallest, const std::string& largest);

// A largest count equal to the type's own largest value is no bound of the
// field: the message then names the lower bound alone.
template <class Count>
void checkCount(const std::string& owner, const char* field, Count value, Count smallest, Count largest) {
    if (value >= smallest && value <= largest) return;
    const bool unbounded = largest == std::numeric_limits<Count>::max();
    refuseCount(owner, field, std::to_string(value), std::to_string(smallest),
                unbounded ? std::string() : std::to_string(largest));
}

}  // namespace Utilities
}  // namespace Zureduzad
