// Caplet volatility surfaces: the date-based queries of the interface, the
// stored surface over a parametrization, the shifted-curve wrapper, their
// persisted forms, and the typed lookups of surfaces and cubes in the stores.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <cereal/types/memory.hpp>

#include "Finance/Interface/InMemoryCache.h"
#include "Finance/Interface/InMemoryInterface.h"
#include "Finance/MarketData/CapletVolatilitySurface.h"
#include "Finance/MarketData/CapletVolatilitySurfaceShiftedCurve.h"
#include "Finance/MarketData/RatesVolatilityFixture.h"
#include "Finance/MarketData/RatesVolatilitySurfaceParametrizationFlat.h"
#include "Finance/MarketData/RatesVolatilitySurfaceParametrizationTimeSlice.h"
#include "Finance/MarketData/SwaptionVolatilityCube.h"
#include "Finance/MarketData/SwaptionVolatilityCubeShiftedCurve.h"
#include "Finance/MarketData/RatesVolatilityCubeParametrizationFlat.h"
#include "support/ArchiveRoundTrip.h"
#include "support/CompactJson.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace CapletVolatilitySurfaceTestUnit {

using namespace RatesVolatilityTest;
using namespace Zureduzad::Finance;
using TessrinTest::compactJson;
using Zureduzad::Utilities::ObjectType;

namespace {

typedef std::shared_ptr<const AbstractCapletVolatilitySurface> SurfacePtr;

std::shared_ptr<const CapletVolatilitySurface> surfaceOver(
    const std::shared_ptr<const RatesVolatilitySurfaceParametrization>& param,
    VolatilityType type = VolatilityType::LOGNORMAL,
    const std::shared_ptr<const LiborCurve>& curve = liborCurveOn(discountCurve())) {
    return std::make_shared<CapletVolatilitySurface>("CAPLET:EUR6M", refDate(), type, act365dc(), curve, param);
}

// Lognormal linear smiles 0.3 - 0.02 * strike / forward at 1 year and 0.25 -
// 0.02 * strike / forward at 3 years, through the moneyness points 0.25, 1 and 4.
std::shared_ptr<const RatesVolatilitySurfaceParametrizationTimeSlice> skewedSlices() {
    const std::vector<double> m{0.25, 1.0, 4.0};
    auto vols = [&m](double level) {
        return std::vector<double>{level - 0.02 * m[0], level - 0.02 * m[1], level - 0.02 * m[2]};
    };
    return std::make_shared<RatesVolatilitySurfaceParametrizationTimeSlice>(
        VolatilityType::LOGNORMAL, std::vector<double>{1.0, 3.0},
        RatesVolatilitySurfaceParametrizationTimeSlice::PointsByExpiry{m, m},
        RatesVolatilitySurfaceParametrizationTimeSlice::PointsByExpiry{vols(0.3), vols(0.25)}, "LINEAR");
}

}  // namespace

TEST(CapletVolatilitySurfaceTest, ReportsItsMembersAndDelegatesToItsParametrization) {
    const auto param = std::make_shared<RecordingSurface>(0.31);
    const auto curve = liborCurveOn(discountCurve());
    const auto dc = act365dc();
    const CapletVolatilitySurface surface("CAPLET:EUR6M", refDate(), VolatilityType::NORMAL, dc, curve, param);
    EXPECT_EQ(surface.getClassName(), "CapletVolatilitySurface");
    EXPECT_EQ(surface.getObjectType(), ObjectType::CAPLET_VOLATILITY);
    EXPECT_EQ(surface.getObjectCategory(), Zureduzad::Utilities::ObjectCategory::MARKET_DATA);
    EXPECT_EQ(surface.getVolatilityType().getType(), VolatilityType::NORMAL);
    EXPECT_EQ(surface.getDayCounter(), dc);
    EXPECT_EQ(surface.getLiborCurve(), curve);
    EXPECT_EQ(surface.getVolParametrization(), param);
    EXPECT_EQ(surface.calcImpliedVol(0.75, 0.02, 0.025), 0.31);
    EXPECT_EQ(param->last, (std::vector<double>{0.75, 0.02, 0.025}));
}

TEST(CapletVolatilitySurfaceTest, QueriesByDatesReadTheForwardOfTheLiborCurve) {
    const auto param = std::make_shared<RecordingSurface>(0.2);
    const auto surface = surfaceOver(param);
    const auto& curve = *surface->getLiborCurve();
    const ptime calc = at(2024, 2, 1, 8);
    for (const ptime& expiry : {at(2024, 2, 1, 8), at(2024, 7, 17, 11), at(2027, 1, 15)}) {
        SCOPED_TRACE(boost::posix_time::to_iso_string(expiry));
        EXPECT_EQ(surface->calcImpliedVol(calc, expiry, 0.025), 0.2);
        EXPECT_NEAR(param->last[0], act365(calc, expiry), 1e-15);
        EXPECT_EQ(param->last[1], 0.025);
        EXPECT_EQ(param->last[2], curve.getLiborRate(calc, expiry.date()));
    }
    EXPECT_EQ(param->last.size(), 3u);

    // The day counter of the accrual period changes the forward, never the time to expiry.
    const ptime expiry = at(2025, 3, 3, 11), start = at(2025, 3, 5, 16), end = at(2025, 9, 5);
    const auto act360 = std::make_shared<const DayCounter>(DayCounter::Act360);
    const auto thirty = std::make_shared<const DayCounter>(DayCounter::ThirtyU360);
    surface->calcImpliedVol(calc, expiry, start, end, act360, 0.025);
    const std::vector<double> with360 = param->last;
    surface->calcImpliedVol(calc, expiry, start, end, thirty, 0.025);
    EXPECT_EQ(param->last[0], with360[0]);
    EXPECT_NEAR(with360[0], act365(calc, expiry), 1e-15);
    EXPECT_EQ(with360[2], curve.getLiborRate(calc, start.date(), end.date(), *act360));
    EXPECT_EQ(param->last[2], curve.getLiborRate(calc, start.date(), end.date(), *thirty));
    EXPECT_NE(param->last[2], with360[2]);
    EXPECT_RAISES(surface->calcImpliedVol(calc, expiry, start, end, nullptr, 0.025),
                  "Exception CapletVolatilitySurface CAPLET:EUR6M: the day counter of the Libor period must not be "
                  "empty");
}

TEST(CapletVolatilitySurfaceTest, RefusesEmptyMembersAndADisagreeingParametrization) {
    const auto dc = act365dc();
    const auto curve = liborCurveOn(discountCurve());
    const auto flat = std::make_shared<RatesVolatilitySurfaceParametrizationFlat>(0.2);
    const VolatilityType N(VolatilityType::NORMAL);
    EXPECT_RAISES(CapletVolatilitySurface("S", refDate(), N, nullptr, curve, flat),
                  "Exception CapletVolatilitySurface S: the day counter must not be empty");
    EXPECT_RAISES(CapletVolatilitySurface("S", refDate(), N, dc, nullptr, flat),
                  "Exception CapletVolatilitySurface S: the Libor curve must not be empty");
    EXPECT_RAISES(CapletVolatilitySurface("S", refDate(), N, dc, curve, nullptr),
                  "Exception CapletVolatilitySurface S: the parametrization must not be empty");
    EXPECT_RAISES(CapletVolatilitySurface("S", refDate(), N, dc, curve, skewedSlices()),
                  "Exception CapletVolatilitySurface S: volatility type NORMAL differs from the type LOGNORMAL of its "
                  "parametrization");
    EXPECT_RAISES(CapletVolatilitySurface().calcImpliedVol(refDate(), at(2025, 1, 15), 0.1),
                  "Exception CapletVolatilitySurface : the day counter must not be empty");
}

TEST(CapletVolatilitySurfaceTest, TimeSliceSurfaceInterpolatesAtTheLiborForward) {
    const auto surface = surfaceOver(skewedSlices());
    const ptime calc = refDate(), expiry = at(2026, 1, 15);  // two years and a day
    const double forward = surface->getLiborCurve()->getLiborRate(calc, expiry.date());
    const double t = act365(calc, expiry);
    for (double strike : {0.5 * forward, forward, 2.0 * forward}) {
        const double m = strike / forward;
        const double v1 = 0.3 - 0.02 * m, v3 = 0.25 - 0.02 * m;
        const double total = v1 * v1 + (3.0 * v3 * v3 - v1 * v1) * (t - 1.0) / 2.0;
        EXPECT_NEAR(surface->calcImpliedVol(calc, expiry, strike), std::sqrt(total / t), 1e-15);
    }
    // At the calculation date the first smile answers.
    EXPECT_NEAR(surface->calcImpliedVol(calc, calc, surface->getLiborCurve()->getLiborRate(calc, calc.date())), 0.28,
                1e-15);
}

TEST(CapletVolatilitySurfaceShiftedCurveTest, ReadsTheBaseAtTheForwardOfTheReplacementCurve) {
    const auto base = surfaceOver(skewedSlices());
    const auto other = liborCurveOn(flatCurve(0.05), "LiborCurve:FLAT");
    const CapletVolatilitySurfaceShiftedCurve shifted(base, other);
    EXPECT_EQ(shifted.getClassName(), "CapletVolatilitySurfaceShiftedCurve");
    EXPECT_EQ(shifted.getObjectType(), ObjectType::CAPLET_VOLATILITY);
    EXPECT_EQ(shifted.getLiborCurve(), other);
    EXPECT_EQ(shifted.getDayCounter(), base->getDayCounter());
    EXPECT_EQ(shifted.getVolatilityType().getType(), VolatilityType::LOGNORMAL);
    EXPECT_EQ(shifted.getBaseVolaSurface(), base);
    EXPECT_EQ(shifted.getObjectId(), base->getObjectId());
    EXPECT_EQ(shifted.getRefDate(), base->getRefDate());
    EXPECT_NE(shifted.getUID(), base->getUID());

    const ptime calc = refDate(), expiry = at(2025, 7, 15);
    const double ttm = act365(calc, expiry);
    const double newForward = other->getLiborRate(calc, expiry.date());
    ASSERT_GT(std::fabs(newForward - base->getLiborCurve()->getLiborRate(calc, expiry.date())), 1e-3);
    EXPECT_EQ(shifted.calcImpliedVol(calc, expiry, 0.03), base->calcImpliedVol(ttm, 0.03, newForward));

    const auto third = liborCurveOn(flatCurve(0.01), "LiborCurve:LOW");
    const CapletVolatilitySurfaceShiftedCurve twice(std::make_shared<CapletVolatilitySurfaceShiftedCurve>(base, other),
                                                    third);
    EXPECT_EQ(twice.calcImpliedVol(calc, expiry, 0.03),
              base->calcImpliedVol(ttm, 0.03, third->getLiborRate(calc, expiry.date())));

    EXPECT_RAISES(CapletVolatilitySurfaceShiftedCurve(nullptr, other),
                  "Exception CapletVolatilitySurfaceShiftedCurve : the base surface must not be empty");
    EXPECT_RAISES(CapletVolatilitySurfaceShiftedCurve(base, nullptr),
                  "Exception CapletVolatilitySurfaceShiftedCurve CAPLET:EUR6M: the Libor curve must not be empty");
}

TEST(CapletVolatilitySurfacePersistenceTest, WritesTheKeysInOrderAndReadsBackTheSameSurface) {
    const auto base = surfaceOver(skewedSlices());
    const SurfacePtr shifted =
        std::make_shared<CapletVolatilitySurfaceShiftedCurve>(base, liborCurveOn(flatCurve(0.05)));
    const std::string text = TessrinTest::jsonText(shifted);
    const std::string compact = compactJson(text);
    std::vector<std::size_t> positions;
    for (const char* key : {"\"polymorphic_name\":\"Finance::CapletVolatilitySurfaceShiftedCurve\"",
                            "\"AbstractCapletVolatilitySurface\"", "\"MarketDataObject\"", "\"baseVolaSurface_\"",
                            "\"polymorphic_name\":\"Finance::CapletVolatilitySurface\"",
                            "\"volatilityType\":\"LOGNORMAL\"", "\"dc_\"", "\"liborCurve_\"", "\"volParam_\"",
                            "\"polymorphic_name\":\"Finance::RatesVolatilitySurfaceParametrizationTimeSlice\""}) {
        positions.push_back(compact.find(key));
        EXPECT_NE(positions.back(), std::string::npos) << key;
    }
    for (std::size_t i = 1; i < positions.size(); ++i) EXPECT_LT(positions[i - 1], positions[i]) << i;
    EXPECT_GT(compact.rfind("\"liborCurve_\""), compact.find("\"volParam_\""));

    const ptime calc = refDate(), expiry = at(2026, 1, 15);
    for (const SurfacePtr& back :
         {TessrinTest::fromJsonText<SurfacePtr>(text), TessrinTest::binaryRoundTrip(shifted)}) {
        ASSERT_TRUE(std::dynamic_pointer_cast<const CapletVolatilitySurfaceShiftedCurve>(back));
        EXPECT_EQ(back->getObjectId(), "CAPLET:EUR6M");
        for (double strike : {0.01, 0.03, 0.05})
            EXPECT_EQ(back->calcImpliedVol(calc, expiry, strike), shifted->calcImpliedVol(calc, expiry, strike));
    }

    std::string disagreeing = text;
    disagreeing.replace(disagreeing.find("\"LOGNORMAL\""), 11, "\"normal\"");
    EXPECT_RAISES(TessrinTest::fromJsonText<SurfacePtr>(disagreeing),
                  "Exception CapletVolatilitySurface CAPLET:EUR6M: volatility type NORMAL differs from the type "
                  "LOGNORMAL of its parametrization");

    const SurfacePtr empty = std::make_shared<CapletVolatilitySurface>();
    std::string sample =
        R"({"v":{"polymorphic_id":2147483649,"polymorphic_name":"Finance::CapletVolatilitySurface",)"
        R"("ptr_wrapper":{"id":2147483649,"data":{"cereal_class_version":0,)"
        R"("AbstractCapletVolatilitySurface":{"cereal_class_version":0,"MarketDataObject":{"cereal_class_version":1,)"
        R"("BaseObject":{"cereal_class_version":0,"Clonable":{"cereal_class_version":0},"objId_":"","UID_":"UID"},)"
        R"("validFrom_":{"Date":"not_a_date_time"},"validTo_":{"Date":"not_a_date_time"}}},)"
        R"("volatilityType":"UNDEFINED","dc_":{"polymorphic_id":0},"liborCurve_":{"polymorphic_id":0},)"
        R"("volParam_":{"polymorphic_id":0}}}}})";
    sample.replace(sample.find("\"UID\""), 5, "\"" + empty->getUID() + "\"");
    EXPECT_EQ(compactJson(TessrinTest::jsonText(empty)), sample);
    EXPECT_RAISES(TessrinTest::fromJsonText<SurfacePtr>(sample),
                  "Exception CapletVolatilitySurface : the day counter must not be empty");
    EXPECT_RAISES(TessrinTest::binaryRoundTrip(SurfacePtr(std::make_shared<CapletVolatilitySurfaceShiftedCurve>())),
                  "Exception CapletVolatilitySurfaceShiftedCurve : the base surface must not be empty");
}

// Both stores find surfaces and cubes, stored or wrapped, under their types and from their reference date.
TEST(RatesVolatilityLookup, SurfacesAndCubesAreFoundThroughTheirInterfaces) {
    using Zureduzad::Utilities::BaseInterface;
    const std::function<std::shared_ptr<BaseInterface>()> stores[] = {
        [] { return std::make_shared<InMemoryInterface>(false); },
        [] { return std::make_shared<InMemoryCache>(); },
    };
    const auto surface = surfaceOver(std::make_shared<RatesVolatilitySurfaceParametrizationFlat>(0.2));
    const auto cube = std::make_shared<const SwaptionVolatilityCubeShiftedCurve>(
        std::make_shared<SwaptionVolatilityCube>("CUBE:EUR", refDate(), VolatilityType::NORMAL, act365dc(),
                                                 swapCurveOn(discountCurve()),
                                                 std::make_shared<RatesVolatilityCubeParametrizationFlat>(0.01)),
        swapCurveOn(flatCurve(0.03)));
    const ptime later = at(2024, 6, 1), before = at(2024, 1, 14);
    for (const auto& make : stores) {
        const auto store = make();
        store->addObject(surface);
        store->addObject(cube);
        EXPECT_EQ(store->getObject<AbstractCapletVolatilitySurface>("CAPLET:EUR6M", ObjectType::CAPLET_VOLATILITY,
                                                                    later, true),
                  surface);
        EXPECT_EQ(
            store->getObject<AbstractSwaptionVolatilityCube>("CUBE:EUR", ObjectType::SWAPTION_VOLATILITY, later, true),
            cube);
        EXPECT_RAISES(
            store->getObject<AbstractSwaptionVolatilityCube>("CUBE:EUR", ObjectType::SWAPTION_VOLATILITY, before, true),
            "Exception No valid object with id CUBE:EUR and object type SWAPTION_VOLATILITY could be found.");
        EXPECT_RAISES(store->getObject<AbstractSwaptionVolatilityCube>("CAPLET:EUR6M", ObjectType::CAPLET_VOLATILITY,
                                                                       later, true),
                      "Exception CAPLET:EUR6M was found but is not of requested type CAPLET_VOLATILITY");
    }
}

}  // namespace CapletVolatilitySurfaceTestUnit
}  // namespace
