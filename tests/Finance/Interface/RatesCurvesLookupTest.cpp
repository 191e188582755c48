// Typed lookups of shifted, Libor and swap curves in both in-memory stores:
// the types they are filed under, their validity from the reference date and
// the class check.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Finance/Interface/InMemoryCache.h"
#include "Finance/Interface/InMemoryInterface.h"
#include "Finance/MarketData/DiscountCurveShifted.h"
#include "Finance/MarketData/RatesCurvesFixture.h"
#include "Finance/MarketData/SwapCurve.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace RatesCurvesLookupTestUnit {

using namespace RatesCurvesTest;
using namespace Zureduzad::Finance;
using Zureduzad::Utilities::BaseInterface;
using Zureduzad::Utilities::ObjectType;

namespace {

const std::function<std::shared_ptr<BaseInterface>()> kStores[] = {
    [] { return std::make_shared<InMemoryInterface>(false); },
    [] { return std::make_shared<InMemoryCache>(); },
};

}  // namespace

TEST(RatesCurvesLookup, CurvesAreFoundUnderTheirTypesFromTheirReferenceDate) {
    const auto index = liborIndex();
    const auto curve = discountCurve();
    const auto shifted = std::make_shared<const DiscountCurveShifted>("EUR-OIS+10", curve, 0.001);
    const auto libor = std::make_shared<const LiborCurve>("LiborCurve:EUR6M", refDate(), curve, index);
    const auto swap = std::make_shared<const SwapCurve>("SwapCurve:EUR", refDate(), libor, curve, swapIndex(index));
    const ptime later = at(2024, 6, 1), before = at(2024, 1, 14);
    for (const auto& make : kStores) {
        const auto store = make();
        store->addObject(shifted);
        store->addObject(libor);
        store->addObject(swap);
        EXPECT_EQ(store->getObject<DiscountCurve>("EUR-OIS+10", ObjectType::DISCOUNT_CURVE, later, true), shifted);
        EXPECT_EQ(store->getObject<DiscountCurveShifted>("EUR-OIS+10", ObjectType::DISCOUNT_CURVE, later, true),
                  shifted);
        EXPECT_EQ(store->getObject<LiborCurve>("LiborCurve:EUR6M", ObjectType::LIBOR_CURVE, later, true), libor);
        EXPECT_EQ(store->getObject<SwapCurve>("SwapCurve:EUR", ObjectType::SWAP_CURVE, later, true), swap);

        EXPECT_FALSE(store->getObject<SwapCurve>("SwapCurve:EUR", ObjectType::SWAP_CURVE, before, false));
        EXPECT_RAISES(store->getObject<LiborCurve>("LiborCurve:EUR6M", ObjectType::LIBOR_CURVE, before, true),
                      "Exception No valid object with id LiborCurve:EUR6M and object type LIBOR_CURVE could be "
                      "found.");
        EXPECT_RAISES(store->getObject<SwapCurve>("LiborCurve:EUR6M", ObjectType::LIBOR_CURVE, later, false),
                      "Exception LiborCurve:EUR6M was found but is not of requested type LIBOR_CURVE");
    }
}

}  // namespace RatesCurvesLookupTestUnit
}  // namespace
