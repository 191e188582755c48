// Swap legs and their notional structures from rows of instrument tables. The
// tables refer to each other by ids: a leg row names its notional, and the
// period, fixed-leg and float-leg rows name their leg.
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "Finance/Definition/SimpleHolidayCalendar.h"
#include "Finance/Specification/ConstNotionalStructure.h"
#include "Finance/Specification/IrFixedLegSpecification.h"
#include "Finance/Specification/IrFloatLegSpecification.h"
#include "Finance/Specification/RateConventions.h"
#include "Finance/Specification/RateTableReader.h"
#include "Finance/Specification/ResettingNotionalStructure.h"
#include "Finance/Specification/VariableNotionalStructure.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

namespace {

using boost::posix_time::ptime;
using Utilities::DataTableView;
typedef RateTableReader R;
typedef std::vector<ptime> Dates;

// Rows whose id column holds `id`, in table order. Every id cell must convert.
template <class Id>
std::vector<std::size_t> rowsWithId(const DataTableView& table, const std::string& column, Id id) {
    std::vector<std::size_t> rows;
    if (table.nRows() == 0) return rows;
    const DataTableView::ColumnView ids = table[column];
    for (std::size_t i = 0; i < table.nRows(); ++i)
        if (boost::lexical_cast<Id>(ids.getString(i)) == id) rows.push_back(i);
    return rows;
}

// The per-period schedule of a variable or resetting notional.
struct NotionalSchedule {
    std::vector<double> amounts;
    Dates starts, ends, fixings;

    NotionalSchedule(const DataTableView& table, std::int32_t id, bool withFixings) {
        for (const std::size_t i : rowsWithId(table, "notional_id", id)) {
            amounts.push_back(R::value<double>(table, "amount", i));
            starts.push_back(R::date(table, "pay_date_start", i));
            ends.push_back(R::date(table, "pay_date_end", i));
            if (withFixings) fixings.push_back(R::date(table, "ref_fixing_date", i));
        }
    }
};

// A resetting notional read from the tables knows its reference currency
// only; the leg names the currency it is paid in, and with it the FX
// fixing id of the pair (e.g. "USDEUR"). Other notionals pass unchanged.
std::shared_ptr<const NotionalStructure> withPairFxFixingId(const std::shared_ptr<const NotionalStructure>& notional,
                                                            const Currency& legCurrency) {
    const auto resetting = std::dynamic_pointer_cast<const ResettingNotionalStructure>(notional);
    if (!resetting || !resetting->getFxFixingId().empty()) return notional;
    return resetting->withFxFixingId(
        ResettingNotionalStructure::pairFixingId(resetting->getRefCurrency(), legCurrency));
}

}  // namespace

std::shared_ptr<const NotionalStructure> NotionalStructure::buildNotional(
    const std::shared_ptr<const DataTableView>& notionals,
    const std::shared_ptr<const DataTableView>& notionalSchedules, std::int32_t notionalId) {
    ZUR_REQUIRE(notionals, "No notional data provided");
    const std::vector<std::size_t> matches = rowsWithId(*notionals, "id", notionalId);
    ZUR_REQUIRE(!matches.empty(), "Cannot find notional entry");
    const std::size_t row = matches.back();
    const std::string& type = R::text(*notionals, "type", row);
    if (type == "CONST") return std::make_shared<ConstNotionalStructure>(R::value<double>(*notionals, "amount", row));
    if (type == "VARIABLE") {
        ZUR_REQUIRE(notionalSchedules, "No variable notional data provided");
        const NotionalSchedule schedule(*notionalSchedules, notionalId, false);
        return std::make_shared<VariableNotionalStructure>(schedule.amounts, schedule.starts, schedule.ends);
    }
    if (type == "RESETTING") {
        ZUR_REQUIRE(notionalSchedules, "No variable notional data provided");
        const Currency refCurr(R::text(*notionals, "ref_curr", row));
        const NotionalSchedule schedule(*notionalSchedules, notionalId, true);
        return std::make_shared<ResettingNotionalStructure>(refCurr, "", schedule.amounts, schedule.starts,
                                                            schedule.ends, schedule.fixings);
    }
    ZUR_THROW("Invalid notional type: " << type);
}

std::shared_ptr<const IrSwapLegSpecification> IrSwapLegSpecification::buildLeg(
    const TablePtr& legs, const TablePtr& fixedLegs, const TablePtr& floatLegs, const TablePtr& periods,
    const TablePtr& /*fifth*/, const TablePtr& notionals, const TablePtr& notionalSchedules, std::uint64_t row) {
    ZUR_REQUIRE(legs, "No leg data for swap leg");
    ZUR_REQUIRE(row < legs->nRows(), "Leg row " << row << " lies outside the legs table of " << legs->nRows()
                                                << " rows");
    const DataTableView& legTable = *legs;
    const auto legId = R::value<std::uint64_t>(legTable, "id", row);
    const Currency currency(R::text(legTable, "curr", row));
    const DayCounter::Type dc = DayCounter::fromString(R::text(legTable, "dc", row));
    const auto notionalId = R::value<std::int32_t>(legTable, "notional_id", row);
    const std::shared_ptr<const NotionalStructure> notional =
        withPairFxFixingId(NotionalStructure::buildNotional(notionals, notionalSchedules, notionalId), currency);

    ZUR_REQUIRE(periods, "No payment data for swap leg");
    Dates starts, ends;
    for (const std::size_t i : rowsWithId(*periods, "leg_id", legId)) {
        starts.push_back(R::date(*periods, "accr_start_date", i));
        ends.push_back(R::date(*periods, "accr_end_date", i));
        ZUR_REQUIRE(!starts.back().is_special() && !ends.back().is_special(),
                    "Period row " << i << " of swap leg " << legId << " lacks an accrual date");
    }

    const std::string& legType = R::text(legTable, "leg_type", row);
    if (legType == "FIXED") {
        ZUR_REQUIRE(fixedLegs, "No fixed leg data for swap leg");
        double rate = std::numeric_limits<double>::quiet_NaN();
        for (const std::size_t i : rowsWithId(*fixedLegs, "leg_id", legId))
            rate = R::value<double>(*fixedLegs, "rate", i);
        ZUR_REQUIRE(!std::isnan(rate), "No fixed rate given for swap");
        return std::make_shared<IrFixedLegSpecification>(rate, notional, starts, ends, ends, currency, dc);
    }
    if (legType == "FLOAT") {
        ZUR_REQUIRE(floatLegs, "No float leg data for swap leg");
        const std::vector<std::size_t> matches = rowsWithId(*floatLegs, "leg_id", legId);
        ZUR_REQUIRE(!matches.empty(), "No float leg data for swap");
        const DataTableView& floatTable = *floatLegs;
        const std::size_t f = matches.back();
        const auto spread = R::value<double>(floatTable, "spread", f);
        const std::string& udl = R::text(floatTable, "udl", f);
        const DayCounter::Type rateDc = DayCounter::fromString(R::text(floatTable, "rate_dc", f));
        const Utilities::Period tenor = Utilities::Period::buildFromString(R::text(floatTable, "rate_frequency", f));
        const auto fixingLag = R::value<int>(floatTable, "rate_fixing_lag", f);
        const RollConvention rateRoll(RollConvention::fromString(R::text(floatTable, "rate_roll_conv", f)));

        // Every day is a business day: the lag counts calendar days and only
        // ModifiedFollowingEOM moves a rate end (to the end of its month).
        const auto everyDay = std::make_shared<const SimpleHolidayCalendar>("");
        Dates resets;
        resets.reserve(starts.size());
        for (const ptime& start : starts)
            resets.push_back(ptime(everyDay->addBusinessDays(start.date(), fixingLag)));
        return std::make_shared<IrFloatLegSpecification>(
            notional, resets, starts, ends, starts, RateConventions::rateEndDates(starts, tenor, everyDay, rateRoll),
            ends, currency, udl, "", dc, rateDc, spread);
    }
    ZUR_THROW("Invalid leg type: " << legType);
}

}  // namespace Finance
}  // namespace Zureduzad
