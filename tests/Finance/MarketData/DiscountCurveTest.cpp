// Construction, checks, table export and persisted form of the discount curve.
#include <gtest/gtest.h>

#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include <cmath>
#include <iomanip>
#include <sstream>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/CurveTestSupport.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace DiscountCurveTestUnit {

using namespace Zureduzad::Finance;
using boost::gregorian::date;
using boost::posix_time::hours;
using boost::posix_time::ptime;
using Zureduzad::Utilities::DataTable;
namespace Interp = Zureduzad::Numerics::Interpolation;
namespace Extrap = Zureduzad::Numerics::Extrapolation;

using TessrinTest::day;

namespace {

const ptime kRef = day(2020, 1, 1);

}  // namespace

TEST(DiscountCurve, FirstNodeAfterTheReferenceDateGetsAPrependedOne) {
    const DiscountCurve c("EUR", kRef, {day(2020, 1, 2), day(2021, 1, 4)}, {0.9999, 0.99}, DayCounter::Act365Fixed);
    EXPECT_EQ(c.getClassName(), "DiscountCurve");
    EXPECT_EQ(c.getObjectType(), Zureduzad::Utilities::ObjectType::DISCOUNT_CURVE);
    EXPECT_EQ(c.getNodeDates(), (std::vector<ptime>{day(2020, 1, 2), day(2021, 1, 4)}));
    EXPECT_EQ(c.getNodeValues(), (std::vector<double>{0.9999, 0.99}));
    EXPECT_EQ(c.value(kRef, kRef), 1.0);
    // Between the prepended node and the first one: exp(ln(0.9999) * t / t1).
    EXPECT_NEAR(c.value(kRef, kRef + hours(12)), std::exp(std::log(0.9999) * 0.5), 1e-16);
    EXPECT_EQ(c.getInterpolationType(), Interp::LINEARLOG);
    EXPECT_EQ(c.getExtrapolationType(), Extrap::NONE);
    EXPECT_EQ(c.getDayCounterType(), "Act365Fixed");
    EXPECT_EQ(c.getDayCounter()->getType(), DayCounter::Act365Fixed);
}

// Money at the reference date is worth itself: a curve whose factor there is
// 0.5 or 2 once halved or doubled a Black-76 call. It is refused when built and
// when read, naming the date and the factor; a 1 off by rounding is taken.
TEST(DiscountCurve, FactorAtTheReferenceDateMustBeOne) {
    const ptime y1 = day(2021, 1, 1);
    for (const double first : {0.5, 2.0, 0.99, 1.0 + 1e-9, 1.0 - 1e-11}) {
        std::ostringstream expected;
        expected << "Exception DiscountCurve C: the discount factor at the reference date 2020-Jan-01 00:00:00 must be "
                    "1, is "
                 << std::setprecision(15) << first;
        for (const auto type : {Interp::LINEAR, Interp::LINEARLOG, Interp::HAGAN_DF})
            EXPECT_RAISES(DiscountCurve("C", kRef, {kRef, y1}, {first, 0.95}, DayCounter::Act365Fixed, type),
                          expected.str())
                << first << " " << Interp::toString(type);
    }
    // Within rounding of 1 the curve is that of an exact 1 (log-linear:
    // exp(ln(0.95) t / t1) from the node (0, 1)).
    const DiscountCurve exact("C", kRef, {kRef, y1}, {1.0, 0.95}, DayCounter::Act365Fixed);
    const DiscountCurve rounded("C", kRef, {kRef, y1}, {1.0 - 4e-13, 0.95}, DayCounter::Act365Fixed);
    const ptime mid = kRef + hours(24 * 183);
    EXPECT_NEAR(exact.value(kRef, mid), std::pow(0.95, 183.0 / 366.0), 1e-15);
    EXPECT_NEAR(rounded.value(kRef, mid), exact.value(kRef, mid), 1e-12);
    EXPECT_EQ(exact.value(kRef, kRef), 1.0);

    // Read from a saved curve edited by hand.
    const auto stored = std::make_shared<const DiscountCurve>("C", kRef, std::vector<ptime>{kRef, y1},
                                                              std::vector<double>{1.0, 0.95}, DayCounter::Act365Fixed);
    const std::string text = TessrinTest::jsonText(stored);
    for (const char* edited : {"0.5", "2.0"}) {
        std::string t = text;
        const std::string one = "\"dV\": [\n                                    1.0,";
        const auto at = t.find(one);
        ASSERT_NE(at, std::string::npos) << t;
        t.replace(at, one.size(), std::string("\"dV\": [\n                                    ") + edited + ",");
        EXPECT_RAISES(TessrinTest::fromJsonText<std::shared_ptr<DiscountCurve>>(t),
                      std::string("Exception DiscountCurve C: the discount factor at the reference date 2020-Jan-01 "
                                  "00:00:00 must be 1, is ") +
                          (edited[0] == '0' ? "0.5" : "2"));
    }
    EXPECT_NEAR(TessrinTest::fromJsonText<std::shared_ptr<DiscountCurve>>(text)->value(kRef, mid),
                exact.value(kRef, mid), 0.0);
}

// Every interpolation returns the stored factors at the nodes, the first node
// at the reference date included.
TEST(DiscountCurve, FirstNodeAtTheReferenceDateIsKeptByEveryInterpolation) {
    const ptime y1 = day(2021, 1, 1), y2 = day(2022, 1, 1), y3 = day(2023, 1, 1);
    const std::vector<ptime> dates{kRef, y1, y2, y3};
    const std::vector<double> dfs{1.0, 0.985, 0.95, 0.9};
    for (const auto type : {Interp::CONSTANT, Interp::LINEAR, Interp::LINEARLOG, Interp::CONSTRAINED_SPLINE,
                            Interp::HAGAN_DF}) {
        SCOPED_TRACE(Interp::toString(type));
        // The Hagan reconstruction keeps the cell averages up to its cut-offs of 1e-10.
        const double tol = type == Interp::HAGAN_DF ? 1e-10 : 1e-15;
        const DiscountCurve c("C", kRef, dates, dfs, DayCounter::Act365Fixed, type);
        for (std::size_t i = 0; i < dates.size(); ++i) EXPECT_NEAR(c.value(kRef, dates[i]), dfs[i], tol) << i;
        std::vector<double> values;
        c.value(values, kRef, dates);
        for (std::size_t i = 0; i < dates.size(); ++i) EXPECT_NEAR(values[i], dfs[i], tol) << i;
        const auto act365 = std::make_shared<const DayCounter>(DayCounter::Act365Fixed);
        EXPECT_NEAR(c.value(kRef, act365, 366.0 / 365.0), dfs[1], tol);
        c.value(values, kRef, act365, Zureduzad::Numerics::Grid::Grid1D({0.0, 366.0 / 365.0}));
        EXPECT_NEAR(values[0], dfs[0], tol);
        EXPECT_NEAR(values[1], dfs[1], tol);
    }
    // The zero rate to the reference date's own node is 0, to the next one the stored factor's.
    const DiscountCurve c("C", kRef, dates, dfs, DayCounter::Act365Fixed, Interp::HAGAN_DF);
    EXPECT_NEAR(c.zeroRate(kRef, dates[1]), -std::log(0.985) / (366.0 / 365.0), 1e-10);
}

TEST(DiscountCurve, InitChecksInOrder) {
    const std::vector<ptime> two{day(2020, 2, 1), day(2020, 3, 1)};
    const std::vector<double> dfs{0.99, 0.98};
    struct Case {
        const char* what;
        std::vector<ptime> dates;
        std::vector<double> dfs;
        Interp::InterpolationType i;
        Extrap::ExtrapolationType e;
        std::string expected;
    };
    // Each refusal of a factor ends with the curve, the node and what to give.
    const auto factorAt = [](int node) {
        return ". DiscountCurve C has it at node " + std::to_string(node) +
               ": give every node a discount factor above 0, exp(-r t) for the zero rate r over the t years from the "
               "reference date";
    };
    const Case table[] = {
        {"empty before anything else", {}, {}, Interp::HAGAN, Extrap::LINEAR,
         "Exception Dates must not be empty. DiscountCurve C has no node: give it node dates from its reference date "
         "on, each with its discount factor"},
        {"HAGAN", two, dfs, Interp::HAGAN, Extrap::NONE,
         "Exception Interpolationtype HAGAN not possible for DiscountCurve. Use HAGAN_DF!"},
        {"HAGAN_DF with LINEAR", two, dfs, Interp::HAGAN_DF, Extrap::LINEAR,
         "Exception Extrapolationtype must be NONE or CONSTANT_DF for Interpolationtype HAGAN_DF"},
        {"sizes", {day(2020, 2, 1), day(2020, 3, 1), day(2020, 4, 1)}, dfs, Interp::LINEARLOG, Extrap::NONE,
         "Exception Number of dates and discountfactors must be the same. DiscountCurve C has 3 node dates and 2 "
         "discount factors: give one discount factor per node date, in the same order"},
        {"first date before the reference date", {day(2019, 12, 31), day(2020, 3, 1)}, dfs, Interp::LINEARLOG,
         Extrap::NONE,
         "Exception First date must be >= refdate: 2019-Dec-31 00:00:00 < 2020-Jan-01 00:00:00. DiscountCurve C has "
         "its first node on 2019-Dec-31 00:00:00, before its reference date 2020-Jan-01 00:00:00: give node dates on "
         "or after the reference date, or date the curve on or before its first node"},
        {"equal dates", {day(2020, 2, 1), day(2020, 2, 1)}, dfs, Interp::LINEARLOG, Extrap::NONE,
         "Exception Dates must be sorted: 2020-Feb-01 00:00:00 >= 2020-Feb-01 00:00:00. DiscountCurve C has node 1 on "
         "2020-Feb-01 00:00:00 and node 2 on 2020-Feb-01 00:00:00: give the node dates in increasing order, each "
         "date once, with the discount factors in the same order"},
        {"a discount factor that is not a number", two, {0.99, std::nan("")}, Interp::LINEAR, Extrap::NONE,
         std::string("Exception Discount factor nan at 2020-Mar-01 00:00:00 is not a finite number") + factorAt(2)},
        {"a non-positive discount factor under a logarithmic interpolation", two, {0.99, 0.0}, Interp::LINEARLOG,
         Extrap::NONE,
         std::string("Exception Discount factor 0 at 2020-Mar-01 00:00:00 must be positive for interpolation LINEARLOG") +
             factorAt(2)},
        // No interpolation makes sense of a factor at or below 0.
        {"a negative discount factor under LINEAR", two, {0.99, -0.5}, Interp::LINEAR, Extrap::NONE,
         std::string("Exception Discount factor -0.5 at 2020-Mar-01 00:00:00 must be positive for interpolation LINEAR") +
             factorAt(2)},
        {"a negative discount factor under CONSTANT", two, {-0.99, 0.98}, Interp::CONSTANT, Extrap::NONE,
         std::string("Exception Discount factor -0.99 at 2020-Feb-01 00:00:00 must be positive for interpolation "
                     "CONSTANT") +
             factorAt(1)},
        {"a negative discount factor under CONSTRAINED_SPLINE", {day(2020, 2, 1), day(2020, 3, 1), day(2020, 4, 1)},
         {0.99, 0.98, -0.1}, Interp::CONSTRAINED_SPLINE, Extrap::NONE,
         std::string("Exception Discount factor -0.1 at 2020-Apr-01 00:00:00 must be positive for interpolation "
                     "CONSTRAINED_SPLINE") +
             factorAt(3)},
        {"a negative discount factor under HAGAN_DF", two, {0.99, -0.98}, Interp::HAGAN_DF, Extrap::NONE,
         std::string("Exception Discount factor -0.98 at 2020-Mar-01 00:00:00 must be positive for interpolation "
                     "HAGAN_DF") +
             factorAt(2)},
        {"a zero discount factor under LINEAR", two, {0.0, 0.98}, Interp::LINEAR, Extrap::NONE,
         std::string("Exception Discount factor 0 at 2020-Feb-01 00:00:00 must be positive for interpolation LINEAR") +
             factorAt(1)},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        EXPECT_RAISES(DiscountCurve("C", kRef, c.dates, c.dfs, DayCounter::Act365Fixed, c.i, c.e), c.expected);
    }
    // HAGAN_DF with NONE on two nodes after the reference date is accepted.
    const DiscountCurve hagan("C", kRef, two, dfs, DayCounter::Act365Fixed, Interp::HAGAN_DF, Extrap::NONE);
    EXPECT_NEAR(hagan.value(kRef, two[1]), 0.98, 1e-10);
    // A factory refusal arrives wrapped.
    EXPECT_RAISES_STARTING(DiscountCurve("C", kRef, two, dfs, DayCounter::Act365Fixed, Interp::CONSTANT, Extrap::LINEAR),
                           "Exception Error initializing DiscountCurve from given data: Exception Only "
                           "Extrapolation::NONE or Extrapolation::CONSTANT allowed in InterpolationConstant1D");
}

TEST(DiscountCurve, FlatCurveEndsFiftyYearsOn) {
    struct Case {
        ptime ref;
        ptime end;
    };
    const Case table[] = {
        {day(2022, 2, 28), day(2072, 2, 29)},  // last day of February stays the last day
        {day(2020, 2, 28), day(2070, 2, 28)},
        {day(2020, 1, 31), day(2070, 1, 31)},
        {day(2020, 1, 1) + hours(15), day(2070, 1, 1) + hours(15)},
    };
    for (const Case& c : table) {
        const DiscountCurve flat("F", c.ref, 0.02, DayCounter::Act365Fixed);
        ASSERT_EQ(flat.getNodeDates().size(), 2u);
        EXPECT_EQ(flat.getNodeDates()[1], c.end);
        EXPECT_EQ(flat.getNodeValues()[0], 1.0);
    }
    const DiscountCurve flat("F", kRef, 0.02, DayCounter::Act365Fixed);
    const double T = static_cast<double>((date(2070, 1, 1) - date(2020, 1, 1)).days()) / 365.0;
    EXPECT_DOUBLE_EQ(flat.getNodeValues()[1], std::exp(-0.02 * T));
    // Log-linear between 1 and exp(-rT): exp(-r t) at every t.
    EXPECT_NEAR(flat.value(kRef, day(2031, 7, 9)), std::exp(-0.02 * (date(2031, 7, 9) - date(2020, 1, 1)).days() / 365.0),
                1e-15);
}

TEST(DiscountCurve, TableExportWithZeroRates) {
    const DiscountCurve c("C1", kRef, {day(2020, 7, 1), day(2021, 1, 1)}, {0.99, 0.97}, DayCounter::Act365Fixed);
    const auto table = c.getDataTable();
    EXPECT_EQ(table->getObjectId(), "DISCOUNT_CURVE_C1");
    ASSERT_EQ(table->nColumns(), 3u);
    EXPECT_EQ(table->getColumn(0).name, "DATE");
    EXPECT_EQ(table->getColumn(1).name, "DF");
    EXPECT_EQ(table->getColumn(2).name, "RATE");
    EXPECT_EQ((*table)["RATE"].dV[0], 0.0) << "the first rate is 0 even after the reference date";
    EXPECT_DOUBLE_EQ((*table)["RATE"].dV[1], -std::log(0.97) / (366.0 / 365.0));
    EXPECT_EQ((*table)["DF"].dV, c.getNodeValues());
}

TEST(DiscountCurve, DefaultCurveRaisesClearly) {
    const DiscountCurve empty;
    EXPECT_EQ(empty.getObjectId(), "");
    EXPECT_RAISES(empty.value(ptime(), kRef), "Exception DiscountCurve  is empty: it was never initialised");
    EXPECT_RAISES(empty.getNodeDates(), "Exception Column with name DATE not found!");
}

TEST(DiscountCurve, PersistedFormMatchesTheSample) {
    const auto c = std::make_shared<const DiscountCurve>("EUR", kRef, std::vector<ptime>{day(2021, 1, 1)},
                                                         std::vector<double>{0.98}, DayCounter::Act365Fixed);
    const std::string text = TessrinTest::jsonText(c);
    const std::string expected = R"({
    "v": {
        "polymorphic_id": 1073741824,
        "ptr_wrapper": {
            "id": 2147483649,
            "data": {
                "cereal_class_version": 0,
)" + TessrinTest::baseDatedCurveNode("EUR", c->getUID(), "20200101T000000") + R"(                "data_": {
                    "data": {
                        "cereal_class_version": 0,
                        "Clonable": {},
                        "columns_": [
                            {
                                "cereal_class_version": 0,
                                "name": "DATE",
                                "DataType": "DATE",
                                "dateV": [
                                    {
                                        "Date": "20210101T000000"
                                    }
                                ]
                            },
                            {
                                "name": "DF",
                                "DataType": "DOUBLE",
                                "dV": [
                                    0.98
                                ]
                            }
                        ]
                    },
                    "dcType": "Act365Fixed",
                    "intType": "LINEARLOG",
                    "exType": "NONE"
                }
            }
        }
    }
})";
    EXPECT_EQ(text, expected);
    const auto back = TessrinTest::fromJsonText<std::shared_ptr<DiscountCurve>>(text);
    EXPECT_EQ(back->getUID(), c->getUID());
    EXPECT_DOUBLE_EQ(back->value(kRef, day(2020, 7, 1)), c->value(kRef, day(2020, 7, 1)));
}

TEST(DiscountCurve, TwoCurvesInOneArchiveAndPolymorphicReading) {
    const auto a = std::make_shared<const DiscountCurve>("A", kRef, std::vector<ptime>{day(2021, 1, 1)},
                                                         std::vector<double>{0.98}, DayCounter::Act365Fixed);
    const auto b = std::make_shared<const DiscountCurve>("B", kRef, std::vector<ptime>{day(2022, 1, 1)},
                                                         std::vector<double>{0.95}, DayCounter::Act360);
    std::ostringstream os;
    {
        cereal::JSONOutputArchive out(os);
        out(cereal::make_nvp("a", std::shared_ptr<const MarketDataObject>(a)),
            cereal::make_nvp("b", std::shared_ptr<const BaseDatedCurve>(b)), cereal::make_nvp("a2", a));
    }
    const std::string text = os.str();
    EXPECT_EQ(TessrinTest::occurrences(text, "\"polymorphic_name\": \"Finance::DiscountCurve\""), 1u) << text;
    EXPECT_EQ(TessrinTest::occurrences(text, "\"BaseDatedCurve\": {\n                    \"cereal_class_version\""), 1u);
    EXPECT_EQ(text.find("\"MarketDataObject\""), std::string::npos) << "no market-data node inside a dated curve";
    EXPECT_EQ(text.find("\"cereal_class_version\": 1"), std::string::npos);
    std::istringstream is(text);
    cereal::JSONInputArchive in(is);
    std::shared_ptr<MarketDataObject> ra;
    std::shared_ptr<BaseDatedCurve> rb;
    std::shared_ptr<DiscountCurve> ra2;
    in(ra, rb, ra2);
    EXPECT_EQ(ra.get(), ra2.get()) << "one object read once";
    EXPECT_EQ(rb->getObjectId(), "B");
    EXPECT_DOUBLE_EQ(rb->value(kRef, day(2021, 1, 1)), b->value(kRef, day(2021, 1, 1)));
    EXPECT_EQ(std::dynamic_pointer_cast<DiscountCurve>(rb)->getDayCounterType(), "Act360");
}

TEST(DiscountCurve, LoadingChecksTheTable) {
    const auto c = std::make_shared<const DiscountCurve>("EUR", kRef, std::vector<ptime>{day(2021, 1, 1), day(2022, 1, 1)},
                                                         std::vector<double>{0.98, 0.96}, DayCounter::Act365Fixed);
    const std::string good = TessrinTest::jsonText(c);
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        const auto at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) t.replace(at, from.size(), to);
        return t;
    };
    auto load = [](const std::string& text) { TessrinTest::fromJsonText<std::shared_ptr<DiscountCurve>>(text); };
    EXPECT_RAISES(load(replaced("20220101T000000", "20200601T000000")),
                  "Exception Dates must be sorted: 2021-Jan-01 00:00:00 >= 2020-Jun-01 00:00:00. DiscountCurve EUR has "
                  "node 1 on 2021-Jan-01 00:00:00 and node 2 on 2020-Jun-01 00:00:00: give the node dates in "
                  "increasing order, each date once, with the discount factors in the same order");
    EXPECT_RAISES_STARTING(load(replaced("\"DataType\": \"DOUBLE\",\n                                \"dV\": [\n                                    0.98,\n                                    0.96\n                                ]",
                                         "\"DataType\": \"STRING\",\n                                \"sV\": [\"a\", \"b\"]")),
                           "Exception Error initializing DiscountCurve from given data: Exception DF has wrong datatype.");
    EXPECT_RAISES_STARTING(load(replaced("\"Act365Fixed\"", "\"Act366\"")),
                           "Exception Error initializing DiscountCurve from given data: ");
    EXPECT_RAISES(load(replaced("\"validFrom_\": {\n                        \"Date\": \"20200101T000000\"\n                    }",
                                "\"validFrom_\": {\n                        \"Date\": \"not_a_date_time\"\n                    }")),
                  "Exception Reference date not-a-date-time of DiscountCurve EUR is not a date-time");
}

// One node at the reference date is a one-point curve: without extrapolation
// it has no factor at any later date, so it is refused when built or loaded;
// with an extrapolation it is flat. A single node after the reference date
// gets the 1 in front of it.
TEST(DiscountCurve, SingleNodeAtTheReferenceDate) {
    const std::string refused =
        "Exception DiscountCurve EUR has a single node, at its reference date 2020-Jan-01 00:00:00, and extrapolation "
        "NONE: it gives no discount factor after that date; add a node after the reference date or choose an "
        "extrapolation";
    for (const auto type : {Interp::LINEAR, Interp::LINEARLOG, Interp::HAGAN_DF})
        EXPECT_RAISES(DiscountCurve("EUR", kRef, {kRef}, {1.0}, DayCounter::Act365Fixed, type, Extrap::NONE), refused)
            << Interp::toString(type);
    const DiscountCurve flat("EUR", kRef, {kRef}, {1.0}, DayCounter::Act365Fixed, Interp::LINEAR, Extrap::CONSTANT);
    EXPECT_EQ(flat.value(kRef, day(2025, 1, 1)), 1.0);
    const DiscountCurve later("EUR", kRef, {day(2021, 1, 1)}, {0.98}, DayCounter::Act365Fixed);
    EXPECT_NEAR(later.value(kRef, day(2020, 7, 2)), std::pow(0.98, 183.0 / 366.0), 1e-15);
    // A stored curve of one node at the reference date is refused when read.
    const auto stored = std::make_shared<const DiscountCurve>("EUR", kRef, std::vector<ptime>{kRef},
                                                              std::vector<double>{1.0}, DayCounter::Act365Fixed,
                                                              Interp::LINEAR, Extrap::CONSTANT);
    std::string text = TessrinTest::jsonText(stored);
    const std::string constant = "\"exType\": \"CONSTANT\"";
    const auto at = text.find(constant);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, constant.size(), "\"exType\": \"NONE\"");
    EXPECT_RAISES(TessrinTest::fromJsonText<std::shared_ptr<DiscountCurve>>(text), refused);
}

TEST(DiscountCurve, BinaryCopyKeepsEverything) {
    const auto c = std::make_shared<const DiscountCurve>("EUR", kRef, std::vector<ptime>{day(2021, 1, 1), day(2025, 1, 1)},
                                                         std::vector<double>{0.98, 0.9}, DayCounter::Act360,
                                                         Interp::LINEAR, Extrap::LINEAR);
    const auto copy = Zureduzad::Utilities::Clonable::cloneObject<DiscountCurve>(c);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), c.get());
    EXPECT_EQ(copy->getObjectId(), "EUR");
    EXPECT_EQ(copy->getUID(), c->getUID());
    EXPECT_EQ(copy->getNodeDates(), c->getNodeDates());
    EXPECT_EQ(copy->getNodeValues(), c->getNodeValues());
    EXPECT_EQ(copy->getExtrapolationType(), Extrap::LINEAR);
    for (const ptime& d : {day(2020, 6, 1), day(2023, 3, 3), day(2030, 1, 1)})
        EXPECT_EQ(copy->value(kRef, d), c->value(kRef, d));
}

}  // namespace DiscountCurveTestUnit
}  // namespace
