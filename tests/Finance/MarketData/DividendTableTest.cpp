#include <gtest/gtest.h>

#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include <cmath>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/DividendTable.h"
#include "support/ArchiveRoundTrip.h"
#include "Finance/MarketData/CurveTestSupport.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace DividendTableTestUnit {

using namespace Zureduzad::Finance;
using boost::gregorian::date;
using boost::posix_time::hours;
using boost::posix_time::ptime;

using TessrinTest::day;

namespace {

const ptime kRef = day(2024, 1, 2);
const std::vector<ptime> kEx{day(2024, 5, 2), day(2025, 5, 2), day(2026, 5, 4), day(2027, 5, 3)};
typedef std::vector<double> Doubles;
typedef std::vector<ptime> Dates;

DividendTable make(const Dates& ex, const Doubles& y, const Doubles& c, const Doubles& tax, const Dates& pay) {
    return DividendTable("DIV", kRef, ex, y, c, tax, pay);
}

}  // namespace

TEST(DividendTable, EmptyColumnsAreCompleted) {
    const DividendTable t = make(kEx, {}, {1.0, 0.0, 2.0, 0.0}, {}, {});
    EXPECT_EQ(t.getClassName(), "DividendTable");
    EXPECT_EQ(t.getObjectType(), Zureduzad::Utilities::ObjectType::DIVIDEND_TABLE);
    EXPECT_EQ(t.getExDates(), kEx);
    EXPECT_EQ(t.getPayDates(), kEx);
    EXPECT_EQ(t.getTaxFactors(), Doubles(4, 1.0));
    // Readers take one proportional amount per dividend: none given is none paid.
    EXPECT_EQ(t.getYieldDivs(), Doubles(4, 0.0));
    EXPECT_EQ(t.getLastCashDivIndex(), 2);
    const auto exported = t.getDataTable();
    EXPECT_EQ(exported->getObjectId(), "DIVIDEND_TABLE");
    ASSERT_EQ(exported->nColumns(), 5u);
    const char* names[] = {"EXDATE", "PAYDATE", "YDIV", "CDIV", "TAXFACTOR"};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(exported->getColumn(i).name, names[i]);
    EXPECT_EQ((*exported)["PAYDATE"].dateV, kEx);
    EXPECT_EQ((*exported)["TAXFACTOR"].dV, Doubles(4, 1.0));
    EXPECT_NE(exported->getUID(), t.getUID());
}

TEST(DividendTable, LastCashDividendIndex) {
    EXPECT_EQ(make({}, {}, {}, {}, {}).getLastCashDivIndex(), -1) << "no dividends at all is valid";
    EXPECT_EQ(make({kEx[0], kEx[1]}, {0.01, 0.02}, {0.0, 0.0}, {}, {}).getLastCashDivIndex(), -1);
    EXPECT_EQ(make(kEx, {}, {0.0, 3.0, 0.0, 0.0}, {}, {}).getLastCashDivIndex(), 1);
    EXPECT_EQ(DividendTable().getLastCashDivIndex(), -1);
}

// The last ex-date going ex within the second a year fraction stands for:
// Act365Fixed cuts time to whole seconds, so ex-dates under a second after
// `date` share its year fraction t and one a second later does not; `bound`
// ends the walk before it, and `date` stands when none goes ex.
TEST(DividendTable, LastExDateOfItsSecond) {
    const Zureduzad::Finance::DayCounter act365(Zureduzad::Finance::DayCounter::Act365Fixed);
    const ptime e = day(2024, 6, 3) + hours(12), noBound(boost::posix_time::pos_infin);
    const auto ms = [&e](long n) { return e + boost::posix_time::milliseconds(n); };
    const double t = act365.yf(kRef, e);
    const struct {
        const char* what;
        Dates ex;
        ptime bound;
        ptime expected;
    } cases[] = {
        {"two under a second apart", {e, ms(700)}, noBound, ms(700)},
        {"three under a second apart", {e, ms(300), ms(700)}, noBound, ms(700)},
        {"under a second, then one a second later", {e, ms(700), ms(1000)}, noBound, ms(700)},
        {"one a second later", {e, ms(1000)}, noBound, e},
        {"none after the date", {day(2024, 5, 2)}, noBound, e},
        {"no dividends", {}, noBound, e},
        {"the bound ends the walk", {e, ms(300), ms(700)}, ms(700), ms(300)},
    };
    for (const auto& c : cases) {
        const DividendTable table = make(c.ex, {}, Doubles(c.ex.size(), 1.0), {}, {});
        EXPECT_EQ(table.lastExDateOfItsSecond(kRef, e, t, act365, c.bound), c.expected) << c.what;
    }
}

TEST(DividendTable, ChecksInOrder) {
    const Dates two{kEx[0], kEx[1]};
    struct Case {
        const char* what;
        Dates ex;
        Doubles y, c, tax;
        Dates pay;
        std::string expected;
    };
    const Case table[] = {
        {"cash amounts", two, {}, {1.0}, {}, {}, "Exception exdates and cashdivs must be of the same length."},
        {"cash amounts without any ex date", {}, {}, {1.0}, {}, {},
         "Exception exdates and cashdivs must be of the same length."},
        {"proportional amounts", two, {0.01}, {1.0, 1.0}, {}, {},
         "Exception exdates and prop. divs must be of the same length."},
        {"pay dates", two, {}, {1.0, 1.0}, {}, {kEx[0]}, "Exception exdates and pay dates must be of the same length."},
        {"tax factors", two, {}, {1.0, 1.0}, {1.0, 1.0, 1.0}, {},
         "Exception exdates and tax factors must be of the same length."},
        {"equal ex dates", {kEx[0], kEx[0]}, {}, {1.0, 1.0}, {}, {}, "Assertion failed exDates must be ordered."},
        {"decreasing ex dates", {kEx[1], kEx[0]}, {}, {1.0, 1.0}, {}, {}, "Assertion failed exDates must be ordered."},
        {"pay date a day early", two, {}, {1.0, 1.0}, {}, {kEx[0], kEx[1] - hours(24)},
         "Assertion failed payDates must be after exDates"},
        {"negative cash", two, {}, {1.0, -1.0}, {}, {}, "Assertion failed cash Dividends must be nonnegative"},
        {"cash not a number", two, {}, {1.0, std::nan("")}, {}, {},
         "Assertion failed cash Dividends must be nonnegative"},
        {"negative proportional", two, {0.0, -0.01}, {1.0, 1.0}, {}, {},
         "Assertion failed proportional Dividends must be nonnegative"},
        {"proportional not a number", two, {0.0, std::nan("")}, {1.0, 1.0}, {}, {},
         "Assertion failed proportional Dividends must be nonnegative"},
        {"negative tax factor", two, {}, {1.0, 1.0}, {1.0, -0.1}, {}, "Assertion failed tax factors must be nonnegative"},
        // Infinite amounts pass the sign checks; every forward would be NaN.
        {"infinite cash", two, {}, {1.0, HUGE_VAL}, {}, {}, "Assertion failed cash Dividends must be finite"},
        {"infinite proportional", two, {0.0, HUGE_VAL}, {1.0, 1.0}, {}, {},
         "Assertion failed proportional Dividends must be finite"},
        {"infinite tax factor", two, {}, {1.0, 1.0}, {1.0, HUGE_VAL}, {},
         "Assertion failed tax factors must be finite"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        EXPECT_RAISES(make(c.ex, c.y, c.c, c.tax, c.pay), c.expected);
    }
    // Accepted borders: a single dividend, a pay date on its ex date, a zero tax factor.
    EXPECT_NO_THROW(make({kEx[0]}, {0.01}, {0.0}, {0.0}, {kEx[0]}));
}

TEST(DividendTable, PersistedFormAndRoundTrips) {
    const auto t = std::make_shared<const DividendTable>("DIV", kRef, Dates{kEx[0]}, Doubles{0.01}, Doubles{1.5},
                                                         Doubles{}, Dates{});
    const std::string text = TessrinTest::jsonText(std::shared_ptr<const MarketDataObject>(t));
    const std::string expected = R"({
    "v": {
        "polymorphic_id": 2147483649,
        "polymorphic_name": "Finance::DividendTable",
        "ptr_wrapper": {
            "id": 2147483649,
            "data": {
                "cereal_class_version": 0,
                "MarketDataObject": {
                    "cereal_class_version": 1,
                    "BaseObject": {
                        "cereal_class_version": 0,
                        "Clonable": {
                            "cereal_class_version": 0
                        },
                        "objId_": "DIV",
                        "UID_": ")" + t->getUID() + R"("
                    },
                    "validFrom_": {
                        "Date": "20240102T000000"
                    },
                    "validTo_": {
                        "Date": "99991231T235959.999999"
                    }
                },
                "data_": {
                    "cereal_class_version": 0,
                    "data": {
                        "cereal_class_version": 0,
                        "Clonable": {},
                        "columns_": [
                            {
                                "cereal_class_version": 0,
                                "name": "EXDATE",
                                "DataType": "DATE",
                                "dateV": [
                                    {
                                        "Date": "20240502T000000"
                                    }
                                ]
                            },
                            {
                                "name": "PAYDATE",
                                "DataType": "DATE",
                                "dateV": [
                                    {
                                        "Date": "20240502T000000"
                                    }
                                ]
                            },
                            {
                                "name": "YDIV",
                                "DataType": "DOUBLE",
                                "dV": [
                                    0.01
                                ]
                            },
                            {
                                "name": "CDIV",
                                "DataType": "DOUBLE",
                                "dV": [
                                    1.5
                                ]
                            },
                            {
                                "name": "TAXFACTOR",
                                "DataType": "DOUBLE",
                                "dV": [
                                    1.0
                                ]
                            }
                        ]
                    }
                }
            }
        }
    }
})";
    EXPECT_EQ(text, expected);
    const auto back = std::dynamic_pointer_cast<DividendTable>(
        TessrinTest::fromJsonText<std::shared_ptr<MarketDataObject>>(text));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getLastCashDivIndex(), 0);
    EXPECT_EQ(back->getCashDivs(), Doubles{1.5});
    EXPECT_EQ(back->getUID(), t->getUID());

    // A stored table whose pay dates are missing is a table of unequal
    // columns, which the table itself refuses to read.
    std::string sparse = text;
    const std::string payColumn = R"("name": "PAYDATE",
                                "DataType": "DATE",
                                "dateV": [
                                    {
                                        "Date": "20240502T000000"
                                    }
                                ])";
    sparse.replace(sparse.find(payColumn), payColumn.size(),
                   "\"name\": \"PAYDATE\", \"DataType\": \"DATE\", \"dateV\": []");
    EXPECT_RAISES(TessrinTest::fromJsonText<std::shared_ptr<MarketDataObject>>(sparse),
                  "Exception DataTable columns differ in length: column PAYDATE has 0 values, column EXDATE has 1");
    // A stored column of another type is refused rather than read as empty.
    std::string wrongType = text;
    wrongType.replace(wrongType.find("\"name\": \"YDIV\",\n                                \"DataType\": \"DOUBLE\""),
                      std::string("\"name\": \"YDIV\",\n                                \"DataType\": \"DOUBLE\"").size(),
                      "\"name\": \"YDIV\", \"DataType\": \"STRING\", \"sV\": [\"x\"]");
    EXPECT_RAISES(TessrinTest::fromJsonText<std::shared_ptr<MarketDataObject>>(wrongType),
                  "Exception YDIV has wrong datatype.");

    const auto copy = Zureduzad::Utilities::Clonable::cloneObject<DividendTable>(t);
    EXPECT_EQ(copy->getExDates(), t->getExDates());
    EXPECT_EQ(copy->getYieldDivs(), t->getYieldDivs());
    EXPECT_EQ(copy->getLastCashDivIndex(), 0);
}

TEST(DividendTable, SharedTableIsWrittenOnce) {
    const auto t = std::make_shared<const DividendTable>("DIV", kRef, kEx, Doubles{}, Doubles{1, 2, 3, 4}, Doubles{},
                                                         Dates{});
    std::stringstream ss;
    {
        cereal::BinaryOutputArchive out(ss);
        out(t, t);
    }
    cereal::BinaryInputArchive in(ss);
    std::shared_ptr<DividendTable> a, b;
    in(a, b);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a->getCashDivs(), (Doubles{1, 2, 3, 4}));
    EXPECT_EQ(a->getLastCashDivIndex(), 3);
}

}  // namespace DividendTableTestUnit
}  // namespace
