// A tenor of years, months and days, kept as given (never normalised).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <boost/date_time/gregorian/greg_date.hpp>
#include <boost/date_time/posix_time/ptime.hpp>
#include <cereal/cereal.hpp>

namespace Zureduzad {
namespace Utilities {

class Period {
public:
    enum Enum : std::int32_t { Annual = 0, SemiAnnual = 1, Quarterly = 2, Monthly = 3, Daily = 4 };

    Period() = default;
    Period(std::int32_t Y, std::int32_t M, std::int32_t D) : years_(Y), months_(M), days_(D) {}
    explicit Period(Enum frequency);

    // Frequency code "A", "SA", "Q", "M" or "D" in any letter case.
    static Enum fromString(const std::string& text);
    // Tenor text: a whole number followed by Y, M, W or D (either case), e.g. 3M, 10Y, 2W.
    static Period buildFromString(const std::string& text);

    std::int32_t getNumYears() const { return years_; }
    std::int32_t getNumMonths() const { return months_; }
    std::int32_t getNumDays() const { return days_; }

    // 12 * years months, then months months (month-end kept), then days.
    boost::gregorian::date calcBoostEndDate(const boost::gregorian::date& start) const;
    boost::posix_time::ptime calcBoostEndDate(const boost::posix_time::ptime& start) const;

    bool operator==(const Period& other) const {
        return years_ == other.years_ && months_ == other.months_ && days_ == other.days_;
    }
    bool operator!=(const Period& other) const { return !(*this == other); }

    std::size_t hash() const {
        const std::uint32_t h = 31u * (12u * static_cast<std::uint32_t>(years_) + static_cast<std::uint32_t>(months_)) +
                                static_cast<std::uint32_t>(days_);
        return static_cast<std::size_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(h)));
    }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(CEREAL_NVP(years_), CEREAL_NVP(months_), CEREAL_NVP(days_));
    }

private:
    std::int32_t years_ = 0;
    std::int32_t months_ = 0;
    std::int32_t days_ = 0;
};

}  // namespace Utilities
}  // namespace Zureduzad

namespace std {
template <>
struct hash<Zureduzad::Utilities::Period> {
    std::size_t operator()(const Zureduzad::Utilities::Period& p) const { return p.hash(); }
};
}  // namespace std
