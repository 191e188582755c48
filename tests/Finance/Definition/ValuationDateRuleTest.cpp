#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/FixingMap.h"
#include "Finance/Definition/ValuationDateRule.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace ValuationDateRuleTestUnit {

using Zureduzad::Finance::ValuationDateRule;
using boost::gregorian::date;
using boost::posix_time::hours;
using boost::posix_time::ptime;
using Reading = ValuationDateRule::Reading;

const ptime kVal(date(2024, 12, 19), hours(9));

TEST(ValuationDateRule, ReadsAFixingByTheDayOfTheValuation) {
    const double given = 0.05, none = std::nan("");
    struct Case {
        const char* name;
        ptime reset;
        double fixing;
        Reading reading;
    };
    const Case cases[] = {
        {"earlier day, given", kVal - hours(24), given, Reading::Fixed},
        {"earlier day, none", kVal - hours(24), none, Reading::Missing},
        {"valuation day before V, given", kVal - hours(9), given, Reading::Fixed},
        {"valuation day before V, none", kVal - hours(9), none, Reading::Forecast},
        {"at V, given", kVal, given, Reading::Fixed},
        {"valuation day after V, given", kVal + hours(8), given, Reading::Fixed},
        {"valuation day after V, none", kVal + hours(8), none, Reading::Forecast},
        {"next day, given", kVal + hours(15), given, Reading::Forecast},
        {"a negative fixing is a fixing", kVal, -0.004, Reading::Fixed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ValuationDateRule::read(c.reset, kVal, c.fixing), c.reading);
    }
    // Flows: one paid at the valuation date counts as paid, at any later time as owed.
    EXPECT_FALSE(ValuationDateRule::isOwed(kVal, kVal));
    EXPECT_FALSE(ValuationDateRule::isOwed(kVal - hours(1), kVal));
    EXPECT_TRUE(ValuationDateRule::isOwed(kVal + boost::posix_time::seconds(1), kVal));
}

// An infinite fixing is no rate: refused with its reset named, whatever the
// reset's day; a forecast starts no earlier than the valuation date.
TEST(ValuationDateRule, RefusesAnInfiniteFixingAndForecastsFromTheValuation) {
    const double inf = std::numeric_limits<double>::infinity();
    for (const ptime reset : {kVal - hours(24), kVal - hours(9), kVal + hours(48)}) {
        EXPECT_RAISES(ValuationDateRule::read(reset, kVal, inf),
                      "Exception The fixing of the reset on " + boost::posix_time::to_iso_string(reset) + " is inf; a finite rate, or none to forecast it, is needed");
        EXPECT_RAISES(ValuationDateRule::read(reset, kVal, -inf),
                      "Exception The fixing of the reset on " + boost::posix_time::to_iso_string(reset) + " is -inf; a finite rate, or none to forecast it, is needed");
    }
    EXPECT_EQ(ValuationDateRule::forecastStart(kVal - hours(9), kVal), kVal);
    EXPECT_EQ(ValuationDateRule::forecastStart(kVal + hours(1), kVal), kVal + hours(1));
}

TEST(ValuationDateRule, AMissingFixingIsAnErrorBeyondTheGracePeriod) {
    const ptime reset = kVal - hours(48);
    EXPECT_NO_THROW(ValuationDateRule::requireWithinGrace("EUR6M", reset, kVal, hours(48)));
    EXPECT_RAISES(ValuationDateRule::requireWithinGrace("EUR6M", reset, kVal, hours(47)),
                  "Exception Fixing for udl EUR6M, date 20241217T090000 not provided; give it on the pricing data "
                  "with setFixings(table), the table holding the row (\"EUR6M\", 2024-12-17, the rate), and price "
                  "the data with price(data): fixings go to the pricing data, so on the full road take the data from "
                  "getPricingData first");
}

// What a valuation sees of a stored fixing: the row of the reset's day, at
// any time of it, once the reset lies on or before the valuation day; nothing
// of a later reset, nor without a map.
TEST(ValuationDateRule, SeesTheFixingOfTheResetDayUpToTheValuationDay) {
    Zureduzad::Finance::FixingMap::Table table;
    table["EUR6M"] = {{kVal - hours(16), kVal + hours(8), kVal + hours(24)}, {0.01, 0.02, 0.03}};
    const Zureduzad::Finance::FixingMap map(table);
    EXPECT_EQ(ValuationDateRule::fixingOf(&map, "EUR6M", kVal - hours(24), kVal), 0.01);
    EXPECT_EQ(ValuationDateRule::fixingOf(&map, "EUR6M", kVal - hours(9), kVal), 0.02);
    EXPECT_TRUE(std::isnan(ValuationDateRule::fixingOf(&map, "EUR6M", kVal + hours(24), kVal)));
    EXPECT_TRUE(std::isnan(ValuationDateRule::fixingOf(nullptr, "EUR6M", kVal, kVal)));
    EXPECT_TRUE(ValuationDateRule::isSameDay(kVal - hours(9), kVal + hours(14) + boost::posix_time::minutes(59)));
    EXPECT_FALSE(ValuationDateRule::isSameDay(kVal + hours(15), kVal));
    EXPECT_FALSE(ValuationDateRule::isSameDay(ptime(), kVal));
}

}  // namespace ValuationDateRuleTestUnit
}  // namespace
