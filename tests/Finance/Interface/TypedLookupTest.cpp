// The typed lookups by which managers, pricers and calibrators read stored
// objects: one row per result class, run against both in-memory stores.
// Families whose classes do not exist yet are represented by small stand-ins;
// a family that gets its real classes replaces them here.
#include <gtest/gtest.h>

#include <functional>

#include "Finance/Configuration/CurrencyFxUnderlyingMapping.h"
#include "Finance/Configuration/DefaultCurrencyMapping.h"
#include "Finance/Configuration/IssuerCreditMapping.h"
#include "Finance/Configuration/IssuerDiscountMapping.h"
#include "Finance/Configuration/IssuerLiborCurveMapping.h"
#include "Finance/Configuration/IssuerSwapCurveMapping.h"
#include "Finance/Definition/CombinedHolidayCalendar.h"
#include "Finance/Definition/EquityUnderlying.h"
#include "Finance/Definition/FxUnderlying.h"
#include "Finance/Definition/IrUnderlying.h"
#include "Finance/Definition/Issuer.h"
#include "Finance/Definition/LiborIndex.h"
#include "Finance/Definition/SimpleHolidayCalendar.h"
#include "Finance/Definition/SwapIndex.h"
#include "Finance/Interface/InMemoryCache.h"
#include "Finance/Interface/InMemoryInterface.h"
#include "Finance/MarketData/DatedCurve.h"
#include "Finance/MarketData/SurvivalCurve.h"
#include "Finance/Model/CIRModel.h"
#include "Utilities/BaseInterfaceTestObjects.h"
#include "Utilities/BaseParameter.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace TypedLookupTestUnit {

using namespace Zureduzad::Utilities;
using namespace TessrinTest;

namespace {

// Stand-ins, each shaped like the family it represents.
class StandInPricingParameter : public BaseParameter {
public:
    explicit StandInPricingParameter(const std::string& id) : BaseParameter(id) {}
    std::string getClassName() const override { return "StandInPricingParameter"; }
    ObjectType::Enum getObjectType() const override { return ObjectType::PRICING_PARAMETER; }
};
class StandInPdeParameter : public StandInPricingParameter {
public:
    using StandInPricingParameter::StandInPricingParameter;
    std::string getClassName() const override { return "StandInPdeParameter"; }
};
class StandInMcParameter : public StandInPricingParameter {
public:
    using StandInPricingParameter::StandInPricingParameter;
    std::string getClassName() const override { return "StandInMcParameter"; }
};

// A recovery curve valid from 2020-01-01 to 2021-01-01.
class PeriodDatedCurve : public Zureduzad::Finance::DatedCurve {
public:
    explicit PeriodDatedCurve(const std::string& id)
        : DatedCurve(id, day(2020, 1, 1), {day(2020, 1, 1), day(2030, 1, 1)}, {0.4, 0.4},
                     std::make_shared<const Zureduzad::Finance::DayCounter>(Zureduzad::Finance::DayCounter::Act365Fixed),
                     Zureduzad::Numerics::Interpolation::LINEAR, Zureduzad::Numerics::Extrapolation::NONE) {
        validTo_ = day(2021, 1, 1);
    }
};

// A survival curve valid from 2020-01-01 to 2021-01-01.
class PeriodSurvivalCurve : public Zureduzad::Finance::SurvivalCurve {
public:
    explicit PeriodSurvivalCurve(const std::string& id)
        : SurvivalCurve(id, day(2020, 1, 1), {day(2021, 1, 1)}, {0.02}) {
        validTo_ = day(2021, 1, 1);
    }
};

typedef std::shared_ptr<const BaseObject> ObjectPtr;

// Reference-data objects as the stores hold them.
std::shared_ptr<const Zureduzad::Finance::HolidayCalendar> calendar(const std::string& id) {
    return std::make_shared<Zureduzad::Finance::SimpleHolidayCalendar>(id);
}
std::shared_ptr<const Zureduzad::Finance::LiborIndex> liborIndex(const std::string& id) {
    using namespace Zureduzad::Finance;
    return std::make_shared<LiborIndex>(id, Zureduzad::Utilities::Period(0, 3, 0), DayCounter::Act360,
                                        RollConvention(RollConvention::ModifiedFollowing), 2, calendar("TARGET"));
}
ObjectPtr swapIndex(const std::string& id) {
    using namespace Zureduzad::Finance;
    return std::make_shared<SwapIndex>(id, liborIndex("EURIBOR3M"), Zureduzad::Utilities::Period(1, 0, 0), DayCounter::ThirtyU360,
                                       RollConvention(RollConvention::ModifiedFollowing), Zureduzad::Utilities::Period(0, 3, 0),
                                       DayCounter::Act360, RollConvention(RollConvention::ModifiedFollowing),
                                       calendar("TARGET"));
}
ObjectPtr irUnderlying(const std::string& id) {
    return std::make_shared<Zureduzad::Finance::IrUnderlying>(id, "EUR-OIS", "SA", "Act360", "ModifiedFollowing");
}
ObjectPtr issuer(const std::string& id) {
    return std::make_shared<Zureduzad::Finance::Issuer>(id, "Issuer", nullptr, "GER", "Financial");
}
ObjectPtr defaultCurrencyMapping(const std::string& id) {
    return std::make_shared<Zureduzad::Finance::DefaultCurrencyMapping>(
        id, std::map<std::string, std::string>{{"EUR", "EUR"}});
}
// The credit mapping always carries its one id.
const char* const kCreditMappingId = "ISSUER_CREDIT_MAPPING";
ObjectPtr creditMapping(const std::string& id) {
    EXPECT_EQ(id, kCreditMappingId);
    return std::make_shared<Zureduzad::Finance::IssuerToCreditMapping>();
}
ObjectPtr combinedCalendar(const std::string& id) {
    using namespace Zureduzad::Finance;
    return std::make_shared<CombinedHolidayCalendar>(
        id, std::vector<std::shared_ptr<const HolidayCalendar>>{calendar("A"), calendar("B")});
}

// Any model answers the model lookup.
ObjectPtr cirModel(const std::string& id) {
    return std::make_shared<Zureduzad::Finance::CIRModel>(id, day(2020, 1, 1),
                                                          std::make_shared<Zureduzad::Finance::CIRParameters>());
}

typedef std::function<ObjectPtr(const BaseInterface&, const std::string&, ObjectType::Enum, const ptime&, bool)>
    Lookup;
typedef std::function<ObjectPtr(const std::string&)> Make;

template <class T>
Lookup lookupAs() {
    return [](const BaseInterface& store, const std::string& id, ObjectType::Enum type, const ptime& date,
              bool throwIfMissing) -> ObjectPtr { return store.getObject<T>(id, type, date, throwIfMissing); };
}

template <class T, class... Args>
Make make(Args... args) {
    return [=](const std::string& id) -> ObjectPtr { return std::make_shared<T>(id, args...); };
}

struct Row {
    const char* resultClass;
    ObjectType::Enum type;  // the type asked; the stored objects report it too
    bool validityPeriod;    // market data: valid from 2020-01-01 to 2021-01-01 only
    Lookup lookup;
    Make found;       // an object of the result class or of a class derived from it
    Make wrongClass;  // an object of the same type that is not of the result class
    const char* id = "id1";  // the id the objects are stored under
};

const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {"PricingParameter", ObjectType::PRICING_PARAMETER, false, lookupAs<StandInPricingParameter>(),
         make<StandInPdeParameter>(), make<TestObject>(ObjectType::PRICING_PARAMETER)},
        {"PdePricingParameter", ObjectType::PRICING_PARAMETER, false, lookupAs<const StandInPdeParameter>(),
         make<StandInPdeParameter>(), make<StandInMcParameter>()},
        {"BaseParameter", ObjectType::PRICING_PARAMETER, false, lookupAs<BaseParameter>(),
         make<StandInMcParameter>(), make<TestObject>(ObjectType::PRICING_PARAMETER)},
        {"LiborIndex", ObjectType::UNDERLYING, false, lookupAs<Zureduzad::Finance::LiborIndex>(), liborIndex,
         swapIndex},
        {"SwapIndex", ObjectType::UNDERLYING, false, lookupAs<Zureduzad::Finance::SwapIndex>(), swapIndex,
         liborIndex},
        {"BaseUnderlying", ObjectType::UNDERLYING, false, lookupAs<Zureduzad::Finance::BaseUnderlying>(),
         make<Zureduzad::Finance::EquityUnderlying>(), make<TestObject>(ObjectType::UNDERLYING)},
        {"HolidayCalendar", ObjectType::CALENDAR, false, lookupAs<Zureduzad::Finance::HolidayCalendar>(),
         combinedCalendar, make<TestObject>(ObjectType::CALENDAR)},
        {"BaseDatedCurve", ObjectType::RECOVERY_CURVE, true, lookupAs<Zureduzad::Finance::BaseDatedCurve>(),
         make<PeriodDatedCurve>(),
         make<TestMarketObject>(ObjectType::RECOVERY_CURVE, day(2020, 1, 1), day(2021, 1, 1))},
        {"SurvivalCurve", ObjectType::SURVIVAL_CURVE, true, lookupAs<Zureduzad::Finance::SurvivalCurve>(),
         make<PeriodSurvivalCurve>(),
         make<TestMarketObject>(ObjectType::SURVIVAL_CURVE, day(2020, 1, 1), day(2021, 1, 1))},
        {"FxUnderlying", ObjectType::UNDERLYING, false, lookupAs<Zureduzad::Finance::FxUnderlying>(),
         make<Zureduzad::Finance::FxUnderlying>(), make<Zureduzad::Finance::EquityUnderlying>()},
        {"IrUnderlying", ObjectType::UNDERLYING, false, lookupAs<Zureduzad::Finance::IrUnderlying>(), irUnderlying,
         liborIndex},
        {"EquityUnderlying", ObjectType::UNDERLYING, false, lookupAs<Zureduzad::Finance::EquityUnderlying>(),
         make<Zureduzad::Finance::EquityUnderlying>(), make<Zureduzad::Finance::FxUnderlying>()},
        {"Issuer", ObjectType::ISSUER, false, lookupAs<Zureduzad::Finance::Issuer>(), issuer,
         make<TestObject>(ObjectType::ISSUER)},
        {"IssuerToCreditMapping", ObjectType::CREDIT_ISSUER_MAPPING, false,
         lookupAs<Zureduzad::Finance::IssuerToCreditMapping>(), creditMapping,
         make<TestObject>(ObjectType::CREDIT_ISSUER_MAPPING), kCreditMappingId},
        {"CurrencyFxUnderlyingMapping", ObjectType::CURRENCY_FXUDL_MAPPING, false,
         lookupAs<Zureduzad::Finance::CurrencyFxUnderlyingMapping>(),
         make<Zureduzad::Finance::CurrencyFxUnderlyingMapping>(std::string("EURUSD")),
         make<TestObject>(ObjectType::CURRENCY_FXUDL_MAPPING)},
        {"IssuerDiscountMapping", ObjectType::ISSUER_DSC_MAPPING, false,
         lookupAs<Zureduzad::Finance::IssuerDiscountMapping>(),
         make<Zureduzad::Finance::IssuerDiscountMapping>(std::string("EUR-OIS"), std::string("ISS-SPREAD")),
         make<TestObject>(ObjectType::ISSUER_DSC_MAPPING)},
        {"IssuerLiborCurveMapping", ObjectType::LIBOR_CURVE_MAPPING, false,
         lookupAs<Zureduzad::Finance::IssuerLiborCurveMapping>(),
         make<Zureduzad::Finance::IssuerLiborCurveMapping>(std::string("EUR-6M")),
         make<TestObject>(ObjectType::LIBOR_CURVE_MAPPING)},
        {"IssuerSwapCurveMapping", ObjectType::SWAP_CURVE_MAPPING, false,
         lookupAs<Zureduzad::Finance::IssuerSwapCurveMapping>(),
         make<Zureduzad::Finance::IssuerSwapCurveMapping>(std::string("EUR-OIS")),
         make<TestObject>(ObjectType::SWAP_CURVE_MAPPING)},
        {"BaseModel", ObjectType::MODEL, false, lookupAs<Zureduzad::Finance::BaseModel>(), cirModel,
         make<TestObject>(ObjectType::MODEL)},
        {"DefaultCurrencyMapping", ObjectType::DEFAULT_DSC_MAPPING, false,
         lookupAs<Zureduzad::Finance::DefaultCurrencyMapping>(), defaultCurrencyMapping,
         make<TestObject>(ObjectType::DEFAULT_DSC_MAPPING)},
    };
    return table;
}

const ptime kInside = day(2020, 6, 1);   // inside every validity period
const ptime kOutside = day(2021, 6, 1);  // after the periods of market data

typedef std::function<std::shared_ptr<BaseInterface>()> MakeStore;

struct Store {
    const char* name;
    MakeStore create;
};
const Store kStores[] = {
    {"InMemoryInterface", [] { return std::make_shared<Zureduzad::Finance::InMemoryInterface>(false); }},
    {"InMemoryCache", [] { return std::make_shared<Zureduzad::Finance::InMemoryCache>(); }},
};

std::string typeName(const Row& row) { return ObjectType::toString(row.type); }

}  // namespace

TEST(TypedLookup, FoundObjectsOfTheResultClassOrDerived) {
    for (const Store& s : kStores) {
        for (const Row& row : rows()) {
            SCOPED_TRACE(std::string(s.name) + " " + row.resultClass);
            auto store = s.create();
            const ObjectPtr obj = row.found(row.id);
            store->addObject(obj);
            for (bool throwIfMissing : {true, false}) {
                const ObjectPtr result = row.lookup(*store, row.id, row.type, kInside, throwIfMissing);
                EXPECT_EQ(result, obj);
                ASSERT_TRUE(result);
                EXPECT_EQ(result->getClassName(), obj->getClassName()) << "dynamic class intact";
            }
            // Valid at any date unless the class has a validity period.
            EXPECT_EQ(row.lookup(*store, row.id, row.type, kOutside, false) == obj, !row.validityPeriod);
        }
    }
}

TEST(TypedLookup, MissesRaiseOnlyWhenAsked) {
    LogCapture log(Zureduzad::ERROR);
    for (const Store& s : kStores) {
        for (const Row& row : rows()) {
            SCOPED_TRACE(std::string(s.name) + " " + row.resultClass);
            auto store = s.create();
            store->addObject(row.found(row.id));
            EXPECT_EQ(messageOf([&] { row.lookup(*store, "", row.type, kInside, true); }),
                      "Exception Object with empty id requested for objectType " + typeName(row));
            EXPECT_EQ(messageOf([&] { row.lookup(*store, "id2", row.type, kInside, true); }),
                      "Exception No object with id id2 and object type " + typeName(row) + " could be found.");
            if (row.validityPeriod) {
                EXPECT_EQ(messageOf([&] { row.lookup(*store, row.id, row.type, kOutside, true); }),
                          "Exception No valid object with id " + std::string(row.id) + " and object type " +
                              typeName(row) + " could be found.");
            }
            const std::string before = log.text();
            EXPECT_FALSE(row.lookup(*store, "", row.type, kInside, false));
            EXPECT_FALSE(row.lookup(*store, "id2", row.type, kInside, false));
            if (row.validityPeriod) {
                EXPECT_FALSE(row.lookup(*store, row.id, row.type, kOutside, false));
            }
            EXPECT_EQ(log.text(), before) << "an empty result writes no record";
        }
    }
}

TEST(TypedLookup, WrongClassRaisesAlways) {
    LogCapture quiet(Zureduzad::VERBOSE);
    for (const Store& s : kStores) {
        for (const Row& row : rows()) {
            SCOPED_TRACE(std::string(s.name) + " " + row.resultClass);
            auto store = s.create();
            store->addObject(row.wrongClass(row.id));
            for (bool throwIfMissing : {true, false}) {
                EXPECT_EQ(messageOf([&] { row.lookup(*store, row.id, row.type, kInside, throwIfMissing); }),
                          "Exception " + std::string(row.id) + " was found but is not of requested type " +
                              typeName(row));
            }
            if (row.validityPeriod) {
                // Not valid and of the wrong class: the validity step comes first.
                EXPECT_FALSE(row.lookup(*store, row.id, row.type, kOutside, false));
                EXPECT_EQ(messageOf([&] { row.lookup(*store, row.id, row.type, kOutside, true); }),
                          "Exception No valid object with id " + std::string(row.id) + " and object type " +
                              typeName(row) + " could be found.");
            }
        }
    }
}

}  // namespace TypedLookupTestUnit
}  // namespace
