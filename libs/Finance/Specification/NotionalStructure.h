// The notional of a swap leg, period by period, with optional exchange dates
// at the start and at the end of each period.
//
// buildNotional (a structure from the rows of the leg tables) lives in
// IrLegTableFactories.cpp; the other members in NotionalStructure.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

namespace Zureduzad {
namespace Utilities {
class DataTableView;
}
namespace Finance {

class NotionalStructure {
public:
    virtual ~NotionalStructure() = default;

    // The structure of the last notional-table row with the id: "CONST" with
    // its amount, "VARIABLE" or "RESETTING" with the schedule rows of the id in
    // table order. Every cell is text. A "RESETTING" notional comes with an
    // empty FX fixing id: the leg that reads it sets the id of its pair.
    static std::shared_ptr<const NotionalStructure> buildNotional(
        const std::shared_ptr<const Utilities::DataTableView>& notionals,
        const std::shared_ptr<const Utilities::DataTableView>& notionalSchedules, std::int32_t notionalId);

    // The amount of period i.
    virtual double getAmount(unsigned long i) const = 0;
    // Date of the notional exchange at the start (end) of period i; not-a-date-time
    // when there is none. The root exchanges nothing.
    virtual boost::posix_time::ptime getPayDateStart(unsigned long i) const;
    virtual boost::posix_time::ptime getPayDateEnd(unsigned long i) const;

    // True when the structure answers every question for periods 0 to n-1.
    virtual bool coversPeriods(std::size_t n) const = 0;

protected:
    NotionalStructure() = default;
    NotionalStructure(const NotionalStructure&) = default;
    NotionalStructure& operator=(const NotionalStructure&) = default;

    // Element i of one of the structure's per-period vectors (named `what`);
    // raises when the vector holds no such element.
    template <class T>
    static const T& element(const std::vector<T>& values, unsigned long i, const char* what) {
        if (i >= values.size()) raiseIndexError(i, values.size(), what);
        return values[i];
    }
    // Raises unless every amount is a finite number.
    static void requireFiniteAmounts(const std::vector<double>& amounts);

private:
    [[noreturn]] static void raiseIndexError(unsigned long i, std::size_t size, const char* what);
};

}  // namespace Finance
}  // namespace Zureduzad
