// Persisted forms of the equity and FX forward curves and their descriptions.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>

#include "Finance/MarketData/DiscountedFutureCashDivsCurve.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/EquityForwardCurveDescription.h"
#include "Finance/MarketData/FxForwardCurve.h"
#include "Finance/MarketData/FxForwardCurveDescription.h"
#include "support/ArchiveRoundTrip.h"
#include "Finance/MarketData/CurveTestSupport.h"
#include "support/EditedJson.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace ForwardCurvePersistenceTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using TessrinTest::day;

namespace {

const ptime kRef = day(2024, 1, 2);

typedef std::shared_ptr<const ForwardCurve> FwdPtr;

std::shared_ptr<const DiscountCurve> flat(const std::string& id, double rate) {
    return std::make_shared<DiscountCurve>(id, kRef, rate, DayCounter::Act365Fixed);
}

// Cash dividends of 40 on a spot of 100: only a curve that skips the check holds them.
std::shared_ptr<const DividendTable> heavyDividends() {
    return std::make_shared<DividendTable>("DIVS", kRef, std::vector<ptime>{day(2024, 3, 1), day(2024, 9, 2)},
                                           std::vector<double>{0.0, 0.02}, std::vector<double>{25.0, 15.0},
                                           std::vector<double>{}, std::vector<ptime>{day(2024, 3, 8), day(2024, 9, 2)});
}

template <class In, class Out, class T>
T roundTrip(const T& value) {
    std::stringstream ss;
    {
        Out out(ss);
        out(value);
    }
    In in(ss);
    T back;
    in(back);
    return back;
}

const std::vector<ptime> kDates{kRef, day(2024, 3, 1), day(2024, 6, 3), day(2024, 9, 2), day(2026, 1, 2)};

void expectSameForwards(const ForwardCurve& a, const ForwardCurve& b) {
    std::vector<double> va, vb;
    a.value(va, kRef, kDates);
    b.value(vb, kRef, kDates);
    EXPECT_EQ(va, vb);
    for (const ptime& d : kDates) EXPECT_EQ(a.discountedFutureCashDivs(kRef, d), b.discountedFutureCashDivs(kRef, d));
}

}  // namespace

TEST(ForwardCurvePersistence, JsonLayoutOfAnEquityCurveWithoutParts) {
    const FwdPtr fwd = std::make_shared<EquityForwardCurve>(kRef, 100.0, nullptr, nullptr, nullptr, nullptr, true);
    // The dated-curve node, indented one level deeper inside "ForwardCurve".
    std::string baseNode;
    std::istringstream lines(
        TessrinTest::baseDatedCurveNode("FwdCurveDummyId_20240102T000000", fwd->getUID(), "20240102T000000"));
    for (std::string line; std::getline(lines, line);) baseNode += "    " + line + "\n";
    const std::string expected = R"({
    "v": {
        "polymorphic_id": 2147483649,
        "polymorphic_name": "Finance::EquityForwardCurve",
        "ptr_wrapper": {
            "id": 2147483649,
            "data": {
                "cereal_class_version": 0,
                "ForwardCurve": {
                    "cereal_class_version": 0,
)" + baseNode + R"(                    "refSpot_": 100.0,
                    "ir_": {
                        "polymorphic_id": 0
                    },
                    "bc_": {
                        "polymorphic_id": 0
                    },
                    "div_": {
                        "polymorphic_id": 0
                    },
                    "hr_": {
                        "polymorphic_id": 0
                    }
                }
            }
        }
    }
})";
    EXPECT_EQ(TessrinTest::jsonText(fwd), expected);
    const auto back = TessrinTest::fromJsonText<std::shared_ptr<ForwardCurve>>(expected);
    ASSERT_TRUE(std::dynamic_pointer_cast<EquityForwardCurve>(back));
    EXPECT_EQ(back->getObjectId(), "FwdCurveDummyId_20240102T000000");
    EXPECT_EQ(back->getUID(), fwd->getUID());
    EXPECT_EQ(back->getRefDate(), kRef);
    EXPECT_EQ(back->value(kRef, day(2025, 1, 1)), 100.0);
}

TEST(ForwardCurvePersistence, FullCurvesRoundTripInBothArchives) {
    const auto ir = flat("IR", 0.03), bc = flat("BC", 0.01), sc = flat("SC", 0.005);
    const FwdPtr eq = std::make_shared<EquityForwardCurve>("SX5E", kRef, 100.0, ir, bc, heavyDividends(), sc, true);
    const FwdPtr fx = std::make_shared<FxForwardCurve>(kRef, 1.1, ir, bc, nullptr);
    for (const FwdPtr& fwd : {eq, fx}) {
        SCOPED_TRACE(fwd->getClassName());
        const auto json = TessrinTest::fromJsonText<std::shared_ptr<ForwardCurve>>(TessrinTest::jsonText(fwd));
        const auto bin =
            roundTrip<cereal::BinaryInputArchive, cereal::BinaryOutputArchive>(std::shared_ptr<ForwardCurve>(
                std::const_pointer_cast<ForwardCurve>(fwd)));
        for (const auto& back : {json, bin}) {
            ASSERT_TRUE(back);
            EXPECT_EQ(back->getClassName(), fwd->getClassName());
            EXPECT_EQ(back->getObjectId(), fwd->getObjectId());
            EXPECT_EQ(back->getRefDate(), fwd->getRefDate());
            EXPECT_EQ(back->getRefSpot(), fwd->getRefSpot());
            EXPECT_EQ(back->getIR()->getUID(), ir->getUID());
            EXPECT_EQ(back->getBC()->getUID(), bc->getUID());
            EXPECT_EQ(static_cast<bool>(back->getDIV()), static_cast<bool>(fwd->getDIV()));
            EXPECT_EQ(static_cast<bool>(back->getSC()), static_cast<bool>(fwd->getSC()));
            // The stored dividends exceed 30% of the spot: the check is not repeated on load.
            expectSameForwards(*fwd, *back);
        }
    }
    // An FX curve writes an empty dividend table.
    const std::string text = TessrinTest::jsonText(fx);
    EXPECT_NE(text.find("\"div_\": {\n                        \"polymorphic_id\": 0\n"), std::string::npos) << text;
}

// A saved curve whose spot was edited to a negative number priced 0.0: it is
// refused when read, as its constructor refuses it; the saved text still reads.
TEST(ForwardCurvePersistence, ReadingRefusesANegativeSpot) {
    const FwdPtr eq = std::make_shared<EquityForwardCurve>(kRef, 100.0, nullptr, nullptr, nullptr, nullptr, true);
    const FwdPtr fx = std::make_shared<FxForwardCurve>(kRef, 1.1, nullptr, nullptr, nullptr);
    for (const FwdPtr& fwd : {eq, fx}) {
        const std::string text = TessrinTest::jsonText(fwd);
        EXPECT_EQ(TessrinTest::fromJsonText<std::shared_ptr<ForwardCurve>>(text)->getRefSpot(), fwd->getRefSpot());
        const struct {
            const char* stored;
            const char* printed;
        } cases[] = {{"-100.0", "-100"}, {"-1e-300", "-1e-300"}};
        for (const auto& c : cases)
            EXPECT_RAISES(TessrinTest::fromJsonText<std::shared_ptr<ForwardCurve>>(
                              TessrinTest::withNumber(text, "refSpot_", c.stored)),
                          std::string("Exception Spot ") + c.printed + " of a forward curve must not be negative");
        EXPECT_EQ(TessrinTest::fromJsonText<std::shared_ptr<ForwardCurve>>(TessrinTest::withNumber(text, "refSpot_", "0.0"))
                      ->getRefSpot(),
                  0.0);
        for (const char* bad : {"NaN", "Infinity", "-Infinity"})
            EXPECT_RAISES_STARTING(TessrinTest::fromJsonText<std::shared_ptr<ForwardCurve>>(
                                       TessrinTest::withNumber(text, "refSpot_", bad)),
                                   "Exception Spot ")
                << bad;
    }
}

TEST(ForwardCurvePersistence, SharedCurvesAreWrittenOnce) {
    const auto ir = flat("IR", 0.03);
    const FwdPtr a = std::make_shared<EquityForwardCurve>(kRef, 100.0, ir, nullptr, nullptr, nullptr, true);
    const FwdPtr b = std::make_shared<FxForwardCurve>(kRef, 1.2, ir, nullptr, nullptr);
    std::ostringstream os;
    {
        cereal::JSONOutputArchive out(os);
        out(cereal::make_nvp("a", a), cereal::make_nvp("b", b));
    }
    std::istringstream is(os.str());
    cereal::JSONInputArchive in(is);
    std::shared_ptr<ForwardCurve> ra, rb;
    in(ra, rb);
    ASSERT_TRUE(ra && rb && ra->getIR());
    EXPECT_EQ(ra->getIR(), rb->getIR());
}

TEST(ForwardCurvePersistence, TheCashDividendCurveIsNotPersisted) {
    const FwdPtr cash = std::make_shared<DiscountedFutureCashDivsCurve>(kRef, 100.0, nullptr, nullptr, nullptr,
                                                                         nullptr, false);
    EXPECT_RAISES_STARTING(TessrinTest::jsonText(cash), "Trying to save an unregistered polymorphic type");
}

TEST(ForwardCurveDescriptionPersistence, JsonLayoutAndRoundTrips) {
    const std::shared_ptr<const ForwardCurveDescription> eq =
        std::make_shared<EquityForwardCurveDescription>(kRef, 100.5, "yc", "", "div", "sc");
    const std::string expected = R"({
    "v": {
        "polymorphic_id": 2147483649,
        "polymorphic_name": "Finance::EquityForwardCurveDescription",
        "ptr_wrapper": {
            "id": 2147483649,
            "data": {
                "cereal_class_version": 0,
                "ForwardCurveDescription": {
                    "cereal_class_version": 0,
                    "Clonable": {
                        "cereal_class_version": 0
                    },
                    "refDate": {
                        "Date": "20240102T000000"
                    }
                },
                "spot": 100.5,
                "ycUID": "yc",
                "bcUID": "",
                "divUID": "div",
                "scUID": "sc"
            }
        }
    }
})";
    EXPECT_EQ(TessrinTest::jsonText(eq), expected);
    const auto back = std::dynamic_pointer_cast<EquityForwardCurveDescription>(
        TessrinTest::fromJsonText<std::shared_ptr<ForwardCurveDescription>>(expected));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->refDate, kRef);
    EXPECT_EQ(back->spot, 100.5);
    EXPECT_EQ(back->ycUID, "yc");
    EXPECT_EQ(back->bcUID, "");
    EXPECT_EQ(back->divUID, "div");
    EXPECT_EQ(back->scUID, "sc");

    const std::shared_ptr<const ForwardCurveDescription> fx =
        std::make_shared<FxForwardCurveDescription>(kRef, 1.25, "quote", "base", "");
    const std::string fxText = TessrinTest::jsonText(fx);
    const std::string fxTail = R"(
                "spot": 1.25,
                "ycUID": "quote",
                "bcUID": "base",
                "scUID": ""
            }
        }
    }
})";
    EXPECT_EQ(fxText.substr(fxText.size() - fxTail.size()), fxTail);
    EXPECT_EQ(fxText.find("divUID"), std::string::npos);

    // Plain values: the unique pointer and binary forms keep every field.
    const FxForwardCurveDescription plain(kRef, 1.25, "quote", "base", "sc");
    const auto bin = roundTrip<cereal::BinaryInputArchive, cereal::BinaryOutputArchive>(plain);
    EXPECT_EQ(bin.refDate, kRef);
    EXPECT_EQ(bin.spot, 1.25);
    EXPECT_EQ(bin.ycUID, "quote");
    EXPECT_EQ(bin.bcUID, "base");
    EXPECT_EQ(bin.scUID, "sc");
    const auto fxBack = std::dynamic_pointer_cast<FxForwardCurveDescription>(
        TessrinTest::fromJsonText<std::shared_ptr<ForwardCurveDescription>>(fxText));
    ASSERT_TRUE(fxBack);
    EXPECT_EQ(fxBack->bcUID, "base");
}

TEST(ForwardCurveDescriptionPersistence, DefaultBeforeReading) {
    const EquityForwardCurveDescription d;
    EXPECT_TRUE(d.refDate.is_not_a_date_time());
    EXPECT_TRUE(d.ycUID.empty() && d.bcUID.empty() && d.divUID.empty() && d.scUID.empty());
}

}  // namespace ForwardCurvePersistenceTestUnit
}  // namespace
