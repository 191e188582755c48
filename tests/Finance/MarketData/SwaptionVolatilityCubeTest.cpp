// Swaption volatility cubes: the date-based queries of the interface, the
// stored cube over a parametrization, the shifted-curve wrapper, and their
// persisted forms.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <cereal/types/memory.hpp>

#include "Finance/MarketData/RatesVolatilityCubeParametrizationFlat.h"
#include "Finance/MarketData/RatesVolatilityCubeParametrizationTimeSlice.h"
#include "Finance/MarketData/RatesVolatilityFixture.h"
#include "Finance/MarketData/SwaptionVolatilityCube.h"
#include "Finance/MarketData/SwaptionVolatilityCubeShiftedCurve.h"
#include "support/ArchiveRoundTrip.h"
#include "support/CompactJson.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace SwaptionVolatilityCubeTestUnit {

using namespace RatesVolatilityTest;
using namespace Zureduzad::Finance;
using TessrinTest::compactJson;

namespace {

typedef std::shared_ptr<const AbstractSwaptionVolatilityCube> CubePtr;

std::shared_ptr<const SwaptionVolatilityCube> cubeOver(
    const std::shared_ptr<const RatesVolatilityCubeParametrization>& param,
    VolatilityType type = VolatilityType::NORMAL,
    const std::shared_ptr<const SwapCurve>& curve = swapCurveOn(discountCurve())) {
    return std::make_shared<SwaptionVolatilityCube>("CUBE:EUR", refDate(), type, act365dc(), curve, param);
}

// A normal cube of linear smiles level + 0.1 * (strike - forward) through the
// moneyness points -5%, 0 and 5%.
std::shared_ptr<const RatesVolatilityCubeParametrizationTimeSlice> skewedSlices() {
    const std::vector<double> m{-0.05, 0.0, 0.05};
    auto vols = [&m](double level) { return std::vector<double>{level + 0.1 * m[0], level, level + 0.1 * m[2]}; };
    return std::make_shared<RatesVolatilityCubeParametrizationTimeSlice>(
        VolatilityType::NORMAL, std::vector<double>{1.0, 5.0}, std::vector<double>{2.0, 10.0},
        RatesVolatilityCubeParametrizationTimeSlice::PointsByExpiryAndMaturity{{m, m}, {m, m}},
        RatesVolatilityCubeParametrizationTimeSlice::PointsByExpiryAndMaturity{{vols(0.01), vols(0.011)},
                                                                               {vols(0.009), vols(0.01)}},
        "LINEAR");
}

}  // namespace

TEST(SwaptionVolatilityCubeTest, ReportsItsMembersAndDelegatesToItsParametrization) {
    const auto param = std::make_shared<RecordingCube>(0.0123);
    const auto curve = swapCurveOn(discountCurve());
    const auto dc = act365dc();
    const SwaptionVolatilityCube cube("CUBE:EUR", refDate(), VolatilityType::LOGNORMAL, dc, curve, param);
    EXPECT_EQ(cube.getClassName(), "SwaptionVolatilityCube");
    EXPECT_EQ(cube.getObjectType(), Zureduzad::Utilities::ObjectType::SWAPTION_VOLATILITY);
    EXPECT_EQ(cube.getObjectCategory(), Zureduzad::Utilities::ObjectCategory::MARKET_DATA);
    EXPECT_EQ(cube.getObjectId(), "CUBE:EUR");
    EXPECT_TRUE(cube.isValid(refDate()));
    EXPECT_FALSE(cube.isValid(at(2024, 1, 14)));
    EXPECT_EQ(cube.getVolatilityType().getType(), VolatilityType::LOGNORMAL);
    EXPECT_EQ(cube.getDayCounter(), dc);
    EXPECT_EQ(cube.getSwapCurve(), curve);
    EXPECT_EQ(cube.getVolParametrization(), param);
    EXPECT_EQ(cube.calcImpliedVol(1.5, 10.0, 0.03, 0.025), 0.0123);
    EXPECT_EQ(param->last, (std::vector<double>{1.5, 10.0, 0.03, 0.025}));
}

TEST(SwaptionVolatilityCubeTest, QueriesByDatesReadTimesFromTheDayCounterAndTheForwardFromTheCurve) {
    const auto param = std::make_shared<RecordingCube>(0.2);
    const auto cube = cubeOver(param);
    const auto& curve = *cube->getSwapCurve();
    const ptime calc = at(2024, 3, 1, 9);
    const struct {
        ptime expiry, start, end;
    } swaps[] = {{at(2025, 3, 3, 11), at(2025, 3, 5, 15), at(2030, 3, 5)},
                 {at(2024, 3, 1, 9), at(2024, 3, 5), at(2026, 3, 5, 23)},  // expiry at the calculation time
                 {at(2026, 6, 15), at(2026, 6, 17), at(2033, 6, 17)}};
    for (const auto& s : swaps) {
        SCOPED_TRACE(boost::posix_time::to_iso_string(s.expiry));
        EXPECT_EQ(cube->calcImpliedVol(calc, s.expiry, s.start, s.end, 0.031), 0.2);
        ASSERT_EQ(param->last.size(), 4u);
        EXPECT_NEAR(param->last[0], act365(calc, s.expiry), 1e-15);
        // The tenor runs from the start of the swap, not from the expiry.
        EXPECT_NEAR(param->last[1], act365(s.start, s.end), 1e-15);
        EXPECT_EQ(param->last[2], 0.031);
        // The forward ignores the times of day of the swap dates.
        EXPECT_EQ(param->last[3], curve.getSwapRateAndAnnuity(calc, s.start.date(), s.end.date()).first);
    }
    EXPECT_EQ(cube->calcImpliedVol(calc, calc, at(2024, 3, 5), at(2029, 3, 5), 0.03), 0.2);
    EXPECT_EQ(param->last[0], 0.0);
}

TEST(SwaptionVolatilityCubeTest, QueriesByTenorEndTheSwapByTheMonthRule) {
    const auto param = std::make_shared<RecordingCube>(0.2);
    const auto cube = cubeOver(param);
    const auto& curve = *cube->getSwapCurve();
    const ptime calc = at(2024, 2, 1);
    using Zureduzad::Utilities::Period;
    const struct {
        ptime expiry;
        Period tenor;
        ptime end;
    } cases[] = {
        // The year step lands on the last day of February, the month step then on the last of March.
        {at(2025, 2, 28, 10), Period(1, 1, 0), at(2026, 3, 31, 10)},
        {at(2025, 1, 31), Period(0, 1, 0), at(2025, 2, 28)},
        {at(2024, 2, 29, 12), Period(1, 0, 0), at(2025, 2, 28, 12)},
        {at(2024, 5, 15), Period(5, 0, 10), at(2029, 5, 25)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(boost::posix_time::to_iso_string(c.expiry));
        EXPECT_EQ(cube->calcImpliedVol(calc, c.expiry, c.tenor, 0.02), 0.2);
        EXPECT_NEAR(param->last[0], act365(calc, c.expiry), 1e-15);
        EXPECT_NEAR(param->last[1], act365(c.expiry, c.end), 1e-15);
        // The swap starts on the expiry date, without a spot lag.
        EXPECT_EQ(param->last[3], curve.getSwapRateAndAnnuity(calc, c.expiry.date(), c.tenor).first);
    }
}

TEST(SwaptionVolatilityCubeTest, RefusesEmptyMembersAndADisagreeingParametrization) {
    const auto dc = act365dc();
    const auto curve = swapCurveOn(discountCurve());
    const auto flat = std::make_shared<RatesVolatilityCubeParametrizationFlat>(0.2);
    const VolatilityType LN(VolatilityType::LOGNORMAL);
    EXPECT_RAISES(SwaptionVolatilityCube("C", refDate(), LN, nullptr, curve, flat),
                  "Exception SwaptionVolatilityCube C: the day counter must not be empty");
    EXPECT_RAISES(SwaptionVolatilityCube("C", refDate(), LN, dc, nullptr, flat),
                  "Exception SwaptionVolatilityCube C: the swap curve must not be empty");
    EXPECT_RAISES(SwaptionVolatilityCube("C", refDate(), LN, dc, curve, nullptr),
                  "Exception SwaptionVolatilityCube C: the parametrization must not be empty");
    EXPECT_RAISES(SwaptionVolatilityCube("C", refDate(), LN, dc, curve, skewedSlices()),
                  "Exception SwaptionVolatilityCube C: volatility type LOGNORMAL differs from the type NORMAL of "
                  "its parametrization");
    // A flat volatility has no type of its own and suits either.
    EXPECT_NO_THROW(SwaptionVolatilityCube("C", refDate(), LN, dc, curve, flat));
    EXPECT_NO_THROW(SwaptionVolatilityCube("C", refDate(), VolatilityType::NORMAL, dc, curve, skewedSlices()));
    // A cube made for loading and never loaded answers with an error, not a crash.
    EXPECT_RAISES(
        SwaptionVolatilityCube().calcImpliedVol(refDate(), at(2025, 1, 15), Zureduzad::Utilities::Period(1, 0, 0), 0.1),
        "Exception SwaptionVolatilityCube : the day counter must not be empty");
    EXPECT_RAISES(SwaptionVolatilityCube().calcImpliedVol(1, 2, 3, 4),
                  "Exception SwaptionVolatilityCube : the parametrization must not be empty");
}

TEST(SwaptionVolatilityCubeTest, TimeSliceCubeMovesItsSmileWithTheForward) {
    const auto cube = cubeOver(skewedSlices());
    const ptime calc = refDate();
    const ptime expiry = at(2024, 12, 1);  // before the first expiry time: its smiles
    const Zureduzad::Utilities::Period fiveYears(5, 0, 0);
    const double forward = cube->getSwapCurve()->getSwapRateAndAnnuity(calc, expiry.date(), fiveYears).first;
    // Variance u * v(2y) + (1 - u) * v(10y), linear in the tenor.
    const double tenor = act365(expiry, at(2029, 12, 1));
    const double u = (10.0 - tenor) / 8.0;
    for (double strike : {forward - 0.01, forward, forward + 0.005}) {
        const double m = strike - forward;
        const double v2 = 0.01 + 0.1 * m, v10 = 0.011 + 0.1 * m;
        const double expected = std::sqrt(u * v2 * v2 + (1.0 - u) * v10 * v10);
        EXPECT_NEAR(cube->calcImpliedVol(calc, expiry, fiveYears, strike), expected, 1e-15);
    }
}

TEST(SwaptionVolatilityCubeShiftedCurveTest, ReadsTheBaseAtTheForwardOfTheReplacementCurve) {
    const auto base = cubeOver(skewedSlices());
    const auto other = swapCurveOn(flatCurve(0.05), "SwapCurve:FLAT");
    const SwaptionVolatilityCubeShiftedCurve shifted(base, other);
    EXPECT_EQ(shifted.getClassName(), "SwaptionVolatilityCubeShiftedCurve");
    EXPECT_EQ(shifted.getObjectType(), Zureduzad::Utilities::ObjectType::SWAPTION_VOLATILITY);
    EXPECT_EQ(shifted.getSwapCurve(), other);
    EXPECT_EQ(shifted.getDayCounter(), base->getDayCounter());
    EXPECT_EQ(shifted.getVolatilityType().getType(), VolatilityType::NORMAL);
    EXPECT_EQ(shifted.getBaseVolaCube(), base);

    const ptime calc = refDate(), expiry = at(2026, 1, 15);
    const Zureduzad::Utilities::Period fiveYears(5, 0, 0);
    const double newForward = other->getSwapRateAndAnnuity(calc, expiry.date(), fiveYears).first;
    const double oldForward = base->getSwapCurve()->getSwapRateAndAnnuity(calc, expiry.date(), fiveYears).first;
    ASSERT_GT(std::fabs(newForward - oldForward), 1e-3);
    const double ttm = act365(calc, expiry), tenor = act365(expiry, at(2031, 1, 15));
    EXPECT_EQ(shifted.calcImpliedVol(calc, expiry, fiveYears, 0.03),
              base->calcImpliedVol(ttm, tenor, 0.03, newForward));
    EXPECT_EQ(shifted.calcImpliedVol(ttm, tenor, 0.03, 0.01), base->calcImpliedVol(ttm, tenor, 0.03, 0.01));

    // A wrapper over a wrapper: the outer curve, the innermost volatility function.
    const auto third = swapCurveOn(flatCurve(0.01), "SwapCurve:LOW");
    const SwaptionVolatilityCubeShiftedCurve twice(std::make_shared<SwaptionVolatilityCubeShiftedCurve>(base, other),
                                                   third);
    const double thirdForward = third->getSwapRateAndAnnuity(calc, expiry.date(), fiveYears).first;
    EXPECT_EQ(twice.calcImpliedVol(calc, expiry, fiveYears, 0.03),
              base->calcImpliedVol(ttm, tenor, 0.03, thirdForward));

    // Over a flat cube the curve does not matter.
    const SwaptionVolatilityCubeShiftedCurve flat(
        cubeOver(std::make_shared<RatesVolatilityCubeParametrizationFlat>(0.0085)), other);
    EXPECT_EQ(flat.calcImpliedVol(calc, expiry, fiveYears, 0.03), 0.0085);
}

TEST(SwaptionVolatilityCubeShiftedCurveTest, TakesTheBaseIdAndStartButItsOwnEndAndUid) {
    auto stored = std::make_shared<SwaptionVolatilityCube>("CUBE:EUR", at(2024, 1, 16), VolatilityType::NORMAL,
                                                           act365dc(), swapCurveOn(discountCurve()), skewedSlices());
    const SwaptionVolatilityCubeShiftedCurve shifted(stored, swapCurveOn(flatCurve(0.05)));
    EXPECT_EQ(shifted.getObjectId(), "CUBE:EUR");
    EXPECT_EQ(shifted.getRefDate(), at(2024, 1, 16));
    EXPECT_NE(shifted.getUID(), stored->getUID());
    EXPECT_TRUE(shifted.isValid(at(9999, 12, 31, 23)));
    EXPECT_FALSE(shifted.isValid(at(2024, 1, 15)));

    EXPECT_RAISES(SwaptionVolatilityCubeShiftedCurve(nullptr, swapCurveOn(discountCurve())),
                  "Exception SwaptionVolatilityCubeShiftedCurve : the base cube must not be empty");
    EXPECT_RAISES(SwaptionVolatilityCubeShiftedCurve(stored, nullptr),
                  "Exception SwaptionVolatilityCubeShiftedCurve CUBE:EUR: the swap curve must not be empty");
}

TEST(SwaptionVolatilityCubePersistenceTest, WritesTheKeysInOrderAndReadsBackTheSameCube) {
    const auto base = cubeOver(skewedSlices());
    const CubePtr shifted = std::make_shared<SwaptionVolatilityCubeShiftedCurve>(base, swapCurveOn(flatCurve(0.05)));
    const std::string text = TessrinTest::jsonText(shifted);
    const std::string compact = compactJson(text);
    std::vector<std::size_t> positions;
    for (const char* key :
         {"\"polymorphic_name\":\"Finance::SwaptionVolatilityCubeShiftedCurve\"", "\"AbstractSwaptionVolatilityCube\"",
          "\"MarketDataObject\"", "\"baseVolaCube_\"", "\"polymorphic_name\":\"Finance::SwaptionVolatilityCube\"",
          "\"volatilityType\":\"NORMAL\"", "\"dc_\"", "\"swapCurve_\"", "\"volParam_\"",
          "\"polymorphic_name\":\"Finance::RatesVolatilityCubeParametrizationTimeSlice\""}) {
        positions.push_back(compact.find(key));
        EXPECT_NE(positions.back(), std::string::npos) << key;
    }
    for (std::size_t i = 1; i < positions.size(); ++i) EXPECT_LT(positions[i - 1], positions[i]) << i;
    // The wrapper's own replacement curve comes after its base.
    EXPECT_GT(compact.rfind("\"swapCurve_\""), compact.find("\"volParam_\""));

    const ptime calc = refDate(), expiry = at(2026, 1, 15);
    for (const CubePtr& back : {TessrinTest::fromJsonText<CubePtr>(text), TessrinTest::binaryRoundTrip(shifted)}) {
        ASSERT_TRUE(std::dynamic_pointer_cast<const SwaptionVolatilityCubeShiftedCurve>(back));
        EXPECT_EQ(back->getUID(), shifted->getUID());
        EXPECT_EQ(back->getVolatilityType().getType(), VolatilityType::NORMAL);
        for (double strike : {0.01, 0.03, 0.05})
            EXPECT_EQ(back->calcImpliedVol(calc, expiry, Zureduzad::Utilities::Period(7, 0, 0), strike),
                      shifted->calcImpliedVol(calc, expiry, Zureduzad::Utilities::Period(7, 0, 0), strike));
    }

    // A type written in lower case loads and is written back in capitals.
    std::string lower = text;
    lower.replace(lower.find("\"NORMAL\""), 8, "\"normal\"");
    const CubePtr fromLower = TessrinTest::fromJsonText<CubePtr>(lower);
    EXPECT_EQ(compactJson(TessrinTest::jsonText(fromLower)).find("\"normal\""), std::string::npos);

    // The cube's own type must agree with its time-slice parametrization's.
    std::string disagreeing = text;
    disagreeing.replace(disagreeing.find("\"NORMAL\""), 8, "\"LOGNORMAL\"");
    EXPECT_RAISES(TessrinTest::fromJsonText<CubePtr>(disagreeing),
                  "Exception SwaptionVolatilityCube CUBE:EUR: volatility type LOGNORMAL differs from the type NORMAL "
                  "of its parametrization");
    std::string unknown = text;
    unknown.replace(unknown.find("\"NORMAL\""), 8, "\"BLACK\"");
    EXPECT_RAISES(TessrinTest::fromJsonText<CubePtr>(unknown),
                  "Exception Error: could not parse VolatilityType BLACK; accepted values (in any letter case): NORMAL, LOGNORMAL, UNDEFINED");
}

TEST(SwaptionVolatilityCubePersistenceTest, AnUnfilledCubeIsWrittenButRefusedAtLoading) {
    const CubePtr empty = std::make_shared<SwaptionVolatilityCube>();
    const std::string text = TessrinTest::jsonText(empty);
    std::string sample =
        R"({"v":{"polymorphic_id":2147483649,"polymorphic_name":"Finance::SwaptionVolatilityCube",)"
        R"("ptr_wrapper":{"id":2147483649,"data":{"cereal_class_version":0,)"
        R"("AbstractSwaptionVolatilityCube":{"cereal_class_version":0,"MarketDataObject":{"cereal_class_version":1,)"
        R"("BaseObject":{"cereal_class_version":0,"Clonable":{"cereal_class_version":0},"objId_":"","UID_":"UID"},)"
        R"("validFrom_":{"Date":"not_a_date_time"},"validTo_":{"Date":"not_a_date_time"}}},)"
        R"("volatilityType":"UNDEFINED","dc_":{"polymorphic_id":0},"swapCurve_":{"polymorphic_id":0},)"
        R"("volParam_":{"polymorphic_id":0}}}}})";
    sample.replace(sample.find("\"UID\""), 5, "\"" + empty->getUID() + "\"");
    EXPECT_EQ(compactJson(text), sample);
    EXPECT_RAISES(TessrinTest::fromJsonText<CubePtr>(text),
                  "Exception SwaptionVolatilityCube : the day counter must not be empty");

    const CubePtr emptyWrapper = std::make_shared<SwaptionVolatilityCubeShiftedCurve>();
    EXPECT_RAISES(TessrinTest::binaryRoundTrip(emptyWrapper),
                  "Exception SwaptionVolatilityCubeShiftedCurve : the base cube must not be empty");
}

}  // namespace SwaptionVolatilityCubeTestUnit
}  // namespace
