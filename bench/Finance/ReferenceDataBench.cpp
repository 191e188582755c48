// Year fractions and business-day rolling sit inside pricing loops.
#include <benchmark/benchmark.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/Definition/SimpleHolidayCalendar.h"
#include "Finance/Utils/ScheduleGenerator.h"

using namespace Zureduzad::Finance;
using boost::gregorian::date;
using boost::posix_time::ptime;

static void BM_YearFraction(benchmark::State& state) {
    const DayCounter dc(static_cast<DayCounter::Type>(state.range(0)));
    const ptime start(date(2024, 1, 1));
    std::vector<ptime> dates;
    for (int i = 0; i < 1000; ++i) dates.push_back(start + boost::gregorian::days(7 * i) + boost::posix_time::hours(i % 24));
    std::vector<double> results;
    for (auto _ : state) {
        dc.yf(results, start, dates);
        benchmark::DoNotOptimize(results.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(dates.size()));
}
BENCHMARK(BM_YearFraction)->DenseRange(1, 6);

static void BM_QuarterlySchedule(benchmark::State& state) {
    auto cal = std::make_shared<SimpleHolidayCalendar>("WE");
    cal->setWeekdayAsHoliday(0);
    cal->setWeekdayAsHoliday(6);
    std::vector<date> dates;
    for (auto _ : state) {
        ScheduleGenerator::generate(dates, date(2024, 1, 31), date(2054, 1, 31), Zureduzad::Utilities::Period(0, 3, 0),
                                    RollConvention(RollConvention::ModifiedFollowing), cal,
                                    ScheduleSpecification::Forward);
        benchmark::DoNotOptimize(dates.data());
    }
}
BENCHMARK(BM_QuarterlySchedule);
