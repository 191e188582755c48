// Notional structures: amounts and exchange dates per period, their checks and
// their persisted forms behind a NotionalStructure pointer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <cereal/types/memory.hpp>

#include "Finance/Specification/ConstNotionalStructure.h"
#include "Finance/Specification/ResettingNotionalStructure.h"
#include "Finance/Specification/VariableNotionalStructure.h"
#include "support/ArchiveRoundTrip.h"
#include "support/CompactJson.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace NotionalStructureTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using TessrinTest::compactJson;

namespace {

ptime at(int y, int m, int d) { return ptime(boost::gregorian::date(y, m, d)); }
const ptime nadt(boost::posix_time::not_a_date_time);

typedef std::shared_ptr<const NotionalStructure> NotionalPtr;

std::string json(const NotionalPtr& n) { return compactJson(TessrinTest::jsonText(n, "n")); }

}  // namespace

TEST(NotionalStructureTest, ConstantAmountForEveryPeriodWithoutExchange) {
    const ConstNotionalStructure n(2.5e6);
    for (unsigned long i : {0ul, 1ul, 7ul, 1000000ul}) {
        EXPECT_EQ(n.getAmount(i), 2.5e6);
        EXPECT_TRUE(n.getPayDateStart(i).is_not_a_date_time());
        EXPECT_TRUE(n.getPayDateEnd(i).is_not_a_date_time());
    }
    EXPECT_TRUE(n.coversPeriods(1000));
    EXPECT_EQ(ConstNotionalStructure(-1.0).getAmount(3), -1.0);
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_RAISES(ConstNotionalStructure{bad}, "Exception notional must be a finite number, not " +
                                                       std::string(std::isnan(bad) ? "nan" : "inf"));
}

TEST(NotionalStructureTest, VariableAmountsPerPeriod) {
    const VariableNotionalStructure plain({100.0, 80.0, 60.0});
    EXPECT_EQ(plain.getAmount(1), 80.0);
    ASSERT_EQ(plain.getPayDatesStart().size(), 3u);
    ASSERT_EQ(plain.getPayDatesEnd().size(), 3u);
    for (unsigned long i = 0; i < 3; ++i) {
        EXPECT_TRUE(plain.getPayDateStart(i).is_not_a_date_time());
        EXPECT_TRUE(plain.getPayDateEnd(i).is_not_a_date_time());
    }
    EXPECT_TRUE(plain.coversPeriods(3));
    EXPECT_FALSE(plain.coversPeriods(4));

    const VariableNotionalStructure empty(std::vector<double>{});
    EXPECT_TRUE(empty.getAmounts().empty() && empty.getPayDatesStart().empty() && empty.getPayDatesEnd().empty());
    EXPECT_TRUE(empty.coversPeriods(0));
    EXPECT_FALSE(empty.coversPeriods(1));

    const VariableNotionalStructure exchanged({100.0, 50.0}, {at(2024, 1, 15), nadt}, {nadt, at(2025, 1, 15)});
    EXPECT_EQ(exchanged.getPayDateStart(0), at(2024, 1, 15));
    EXPECT_TRUE(exchanged.getPayDateStart(1).is_not_a_date_time());
    EXPECT_TRUE(exchanged.getPayDateEnd(0).is_not_a_date_time());
    EXPECT_EQ(exchanged.getPayDateEnd(1), at(2025, 1, 15));
}

TEST(NotionalStructureTest, ResettingAmountsStayInTheReferenceCurrency) {
    const ResettingNotionalStructure n(Currency::USD, "ECB-EURUSD", {1e6, 1e6}, {at(2024, 1, 15), nadt},
                                       {nadt, at(2025, 1, 15)}, {at(2024, 1, 11), at(2024, 7, 11)});
    EXPECT_EQ(n.getAmount(1), 1e6);
    EXPECT_EQ(n.getRefCurrency().getCode(), Currency::USD);
    EXPECT_EQ(n.getFxFixingId(), "ECB-EURUSD");
    EXPECT_EQ(n.getFixingDate(1), at(2024, 7, 11));
    EXPECT_EQ(n.getPayDateStart(0), at(2024, 1, 15));
    EXPECT_EQ(n.getPayDateEnd(1), at(2025, 1, 15));
    EXPECT_TRUE(n.coversPeriods(2));
    EXPECT_FALSE(n.coversPeriods(3));
}

// Parallel vectors of unequal length, non-finite amounts and indices past the
// last period are refused instead of read past their end.
TEST(NotionalStructureTest, ShapesAreCheckedAndIndicesBounded) {
    const std::vector<ptime> one{nadt}, two{nadt, nadt};
    EXPECT_RAISES(VariableNotionalStructure({1.0, 2.0}, one, two),
                  "Exception notional, payDateStart and payDateEnd must be vectors of same length, not 2, 1 and 2");
    EXPECT_RAISES(VariableNotionalStructure({1.0, 2.0}, two, one),
                  "Exception notional, payDateStart and payDateEnd must be vectors of same length, not 2, 2 and 1");
    EXPECT_RAISES(ResettingNotionalStructure(Currency::USD, "", {1.0, 2.0}, two, two, one),
                  "Exception notional, payDateStart, payDateEnd and fixingDate must be vectors of same length, "
                  "not 2, 2, 2 and 1");
    EXPECT_RAISES(VariableNotionalStructure({1.0, std::nan("")}),
                  "Exception notional[1] must be a finite number, not nan");
    EXPECT_RAISES(ResettingNotionalStructure(Currency::USD, "", {-std::numeric_limits<double>::infinity()}, one, one,
                                             one),
                  "Exception notional[0] must be a finite number, not -inf");

    const VariableNotionalStructure v({1.0, 2.0});
    EXPECT_RAISES(v.getAmount(2), "Exception Period 2 is beyond the notional structure: notional has 2 elements");
    EXPECT_RAISES(v.getPayDateEnd(5),
                  "Exception Period 5 is beyond the notional structure: payDateEnd has 2 elements");
    const ResettingNotionalStructure r(Currency::USD, "", {1.0}, one, one, one);
    EXPECT_RAISES(r.getFixingDate(1), "Exception Period 1 is beyond the notional structure: fixingDate has 1 elements");
    EXPECT_RAISES(r.getPayDateStart(1),
                  "Exception Period 1 is beyond the notional structure: payDateStart has 1 elements");
}

TEST(NotionalStructureTest, PersistedFormsMatchTheSamples) {
    const std::string head = R"({"n":{"polymorphic_id":2147483649,"polymorphic_name":"Finance::)";
    EXPECT_EQ(json(std::make_shared<ConstNotionalStructure>(1000000.0)),
              head + R"(ConstNotionalStructure","ptr_wrapper":{"id":2147483649,"data":{)"
                     R"("cereal_class_version":0,"notional_":1000000.0}}}})");
    EXPECT_EQ(json(std::make_shared<VariableNotionalStructure>(std::vector<double>{100.0, 50.5},
                                                               std::vector<ptime>{at(2024, 1, 15), nadt},
                                                               std::vector<ptime>{nadt, at(2025, 1, 15)})),
              head + R"(VariableNotionalStructure","ptr_wrapper":{"id":2147483649,"data":{)"
                     R"("cereal_class_version":0,"notional_":[100.0,50.5],)"
                     R"("payDateStart_":[{"Date":"20240115T000000"},{"Date":"not_a_date_time"}],)"
                     R"("payDateEnd_":[{"Date":"not_a_date_time"},{"Date":"20250115T000000"}]}}}})");
    EXPECT_EQ(json(std::make_shared<ResettingNotionalStructure>()),
              head + R"(ResettingNotionalStructure","ptr_wrapper":{"id":2147483649,"data":{)"
                     R"("cereal_class_version":0,"refCurr_":{"cereal_class_version":0,"curr":"UNDEFINED"},)"
                     R"("fxFixingId_":"","notional_":[],"payDateStart_":[],"payDateEnd_":[],"fixingDate_":[]}}}})");
}

TEST(NotionalStructureTest, RoundTripsKeepClassesAndValues) {
    const NotionalPtr resetting = std::make_shared<ResettingNotionalStructure>(
        Currency::GBP, "WMR", std::vector<double>{1e6, 2e6}, std::vector<ptime>{at(2024, 3, 1), nadt},
        std::vector<ptime>{nadt, at(2025, 3, 1)}, std::vector<ptime>{at(2024, 2, 28), at(2024, 8, 28)});
    const std::vector<NotionalPtr> all{std::make_shared<ConstNotionalStructure>(7.25),
                                       std::make_shared<VariableNotionalStructure>(std::vector<double>{3.0, 4.0}),
                                       resetting, resetting};
    const auto fromJson = TessrinTest::fromJsonText<std::vector<NotionalPtr>>(TessrinTest::jsonText(all));
    const auto fromBinary = TessrinTest::binaryRoundTrip(all);
    for (const auto& back : {fromJson, fromBinary}) {
        ASSERT_EQ(back.size(), 4u);
        const auto* c = dynamic_cast<const ConstNotionalStructure*>(back[0].get());
        ASSERT_TRUE(c);
        EXPECT_EQ(c->getAmount(9), 7.25);
        const auto* v = dynamic_cast<const VariableNotionalStructure*>(back[1].get());
        ASSERT_TRUE(v);
        EXPECT_EQ(v->getAmounts(), (std::vector<double>{3.0, 4.0}));
        EXPECT_TRUE(v->getPayDateEnd(1).is_not_a_date_time());
        const auto* r = dynamic_cast<const ResettingNotionalStructure*>(back[2].get());
        ASSERT_TRUE(r);
        EXPECT_EQ(back[2], back[3]) << "one shared structure stays shared";
        EXPECT_EQ(r->getRefCurrency().getCode(), Currency::GBP);
        EXPECT_EQ(r->getFxFixingId(), "WMR");
        EXPECT_EQ(r->getAmounts(), (std::vector<double>{1e6, 2e6}));
        EXPECT_EQ(r->getPayDatesStart(), (std::vector<ptime>{at(2024, 3, 1), nadt}));
        EXPECT_EQ(r->getPayDatesEnd()[1], at(2025, 3, 1));
        EXPECT_EQ(r->getFixingDates(), (std::vector<ptime>{at(2024, 2, 28), at(2024, 8, 28)}));
    }
}

// Reading checks nothing: vectors of unequal length come back as they were
// stored, and the accessors stay within each vector.
TEST(NotionalStructureTest, ReadingKeepsStoredShapes) {
    const std::string text =
        R"({"n":{"polymorphic_id":2147483649,"polymorphic_name":"Finance::VariableNotionalStructure",)"
        R"("ptr_wrapper":{"id":2147483649,"data":{"cereal_class_version":0,"notional_":[1.0,2.0,3.0],)"
        R"("payDateStart_":[{"Date":"20240115T000000"}],"payDateEnd_":[]}}}})";
    const auto n = TessrinTest::fromJsonText<NotionalPtr>(text);
    const auto* v = dynamic_cast<const VariableNotionalStructure*>(n.get());
    ASSERT_TRUE(v);
    EXPECT_EQ(v->getAmounts().size(), 3u);
    EXPECT_EQ(v->getPayDatesStart().size(), 1u);
    EXPECT_TRUE(v->getPayDatesEnd().empty());
    EXPECT_EQ(json(n), compactJson(text));
    EXPECT_FALSE(n->coversPeriods(2));
    EXPECT_EQ(n->getAmount(2), 3.0);
    EXPECT_RAISES(n->getPayDateEnd(0), "Exception Period 0 is beyond the notional structure: payDateEnd has 0 elements");
}

// A saved structure edited by hand: an amount that is not finite (a NaN
// notional priced a swap leg at inf) is refused on reading as when made.
TEST(NotionalStructureTest, ReadingRefusesAmountsThatAreNotFinite) {
    const std::vector<ptime> one{nadt};
    const struct {
        NotionalPtr saved;
        const char* stored;
        const char* message;
    } cases[] = {
        {std::make_shared<ConstNotionalStructure>(1e6), "NaN", "Exception notional must be a finite number, not nan"},
        {std::make_shared<ConstNotionalStructure>(1e6), "-Infinity",
         "Exception notional must be a finite number, not -inf"},
        {std::make_shared<VariableNotionalStructure>(std::vector<double>{1e6}), "NaN",
         "Exception notional[0] must be a finite number, not nan"},
        {std::make_shared<ResettingNotionalStructure>(Currency::USD, "", std::vector<double>{1e6}, one, one, one),
         "Infinity", "Exception notional[0] must be a finite number, not inf"},
    };
    for (const auto& c : cases) {
        std::string text = TessrinTest::jsonText(c.saved, "n");
        // The amount is the only number after "notional_" (a scalar or the one element of an array).
        const std::size_t at = text.find("\"notional_\": ");
        ASSERT_NE(at, std::string::npos);
        const std::size_t start = text.find_first_of("-0123456789", at + 12);
        const std::size_t end = text.find_first_of(",]}\n ", start);
        text.replace(start, end - start, c.stored);
        EXPECT_RAISES(TessrinTest::fromJsonText<NotionalPtr>(text), c.message) << text;
    }
}

}  // namespace NotionalStructureTestUnit
}  // namespace
