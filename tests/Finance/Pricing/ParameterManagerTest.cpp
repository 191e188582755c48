#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Finance/Calibration/HullWhiteCalibrationParameter.h"
#include "Finance/Calibration/VolatilityCalibratorGridParameter.h"
#include "Finance/Calibration/VolatilityCalibratorSSVIParameter.h"
#include "Finance/Calibration/YieldCurveCalibrationParameter.h"
#include "Finance/Interface/InMemoryInterface.h"
#include "Utilities/ObjectCategory.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/Black76PricingData.h"
#include "Finance/Pricing/BondPricingParameter.h"
#include "Finance/Pricing/CallableBondPdePricingParameter.h"
#include "Finance/Pricing/InterestRateSwapPricingParameter.h"
#include "Finance/Pricing/LocalVolPdePricingData.h"
#include "Finance/Pricing/MonteCarloPricingParameter.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Finance/Pricing/PdePricingParameter.h"
#include "Finance/Pricing/PricingParameter.h"
#include "Finance/Pricing/ProductPricerMapping.h"
#include "Finance/Pricing/ProductPricingInformationMapping.h"
#include "Numerics/Optimization/LevenbergMarquardt/LevenbergMarquardtParameter.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace ParameterManagerTestUnit {

namespace {

namespace F = Zureduzad::Finance;
using Zureduzad::Utilities::BaseInterface;
using Zureduzad::Utilities::ObjectCategory;
using Zureduzad::Utilities::ObjectType;

const boost::posix_time::ptime kFar(boost::gregorian::date(9999, 12, 31),
                                    boost::posix_time::hours(24) - boost::posix_time::microseconds(1));

struct PricerRow {
    std::string productType, pricer;
};
struct ParameterRow {
    std::string pricer, productType, parameterId;
};

// The default environment written out independently of the manager's tables.
const std::vector<PricerRow> kPricers = {
    {"INTRINSIC", "Black76Pricer"},
    {"EUROPEAN_PV", "Black76Pricer"},
    {"EUROPEAN_PV_QUANTO", "LocalVolPdePricer"},
    {"BOND", "BondPricer"},
    {"INFLATION_LINKED_BOND", "InflationLinkedBondPricer"},
    {"CALLABLE_BOND", "CallableBondPdePricer"},
    {"AMERICAN_PV", "LocalVolPdePricer"},
    {"BONUS", "LocalVolPdePricer"},
    {"BARRIER_OTHER", "LocalVolPdePricer"},
    {"EXPRESS", "LocalVolPdePricer"},
    {"MEMORY_EXPRESS", "ComboPricer"},
    {"KNOCK_IN", "LocalVolPdePricer"},
    {"KNOCK_OUT", "LocalVolPdePricer"},
    {"MULTI_MEMORY_EXPRESS", "LocalVolMonteCarloPricer"},
    {"ASIAN_RISK_CONTROL", "AsianRiskControlMonteCarloPricer"},
    {"INTEREST_RATE_SWAP", "InterestRateSwapPricer"},
    {"SWAPTION", "ZureduzaDwaptionPricer"},
    {"CAP", "AnalyticCapPricer"},
};

const std::vector<ParameterRow> kParameters = {
    {"Black76Pricer", "INTRINSIC", "PricingParameter_DEFAULT"},
    {"Black76Pricer", "EUROPEAN_PV", "PricingParameter_DEFAULT"},
    {"LocalVolPdePricer", "EUROPEAN_PV_QUANTO", "PdePricingParameter_DEFAULT"},
    {"LocalVolPdePricer", "BONUS", "PdePricingParameter_DEFAULT"},
    {"LocalVolPdePricer", "BARRIER_OTHER", "PdePricingParameter_DEFAULT"},
    {"LocalVolPdePricer", "EXPRESS", "PdePricingParameter_DEFAULT"},
    {"LocalVolPdePricer", "KNOCK_IN", "PdePricingParameter_DEFAULT"},
    {"LocalVolPdePricer", "KNOCK_OUT", "PdePricingParameter_DEFAULT"},
    {"LocalVolPdePricer", "AMERICAN_PV", "PdePricingParameter_American"},
    {"LocalVolMonteCarloPricer", "MULTI_MEMORY_EXPRESS", "MonteCarloPricingParameter_LVMC_MultiMemoryExpress"},
    {"StochasticVolMonteCarloPricer", "MULTI_MEMORY_EXPRESS", "MonteCarloPricingParameter_HESTON_MultiMemoryExpress"},
    {"BondPricer", "BOND", "BondPricingParameter_DEFAULT"},
    {"CallableBondPdePricer", "CALLABLE_BOND", "CallableBondPdePricingParameter_DEFAULT"},
    {"InterestRateSwapPricer", "INTEREST_RATE_SWAP", "InterestRateSwapPricingParameter_DEFAULT"},
    {"ZureduzaDwaptionPricer", "SWAPTION", "SwaptionPricingParameter_DEFAULT"},
    {"AnalyticCapPricer", "CAP", "CapPricingParameter_DEFAULT"},
};

// Number of mapping objects of the default environment found in the store.
int countDefaultMappings(const BaseInterface& store) {
    int found = 0;
    for (const auto& row : kParameters) {
        const auto m = store.getObject<F::ProductPricingInformationMapping>(
            row.pricer + ":" + row.productType, ObjectType::PRICING_CONFIGURATION, kFar, false);
        if (m && m->pricingParameterId_ == row.parameterId) ++found;
    }
    for (const auto& row : kPricers) {
        const auto m = store.getObject<F::ProductPricerMapping>(":" + row.productType + ":",
                                                                ObjectType::PRODUCT_PRICER_MAPPING, kFar, false);
        if (m && m->pricerType_ == row.pricer) ++found;
    }
    return found;
}

std::shared_ptr<F::InMemoryInterface> newStore(bool readOnly = false) {
    return std::make_shared<F::InMemoryInterface>(readOnly);
}

TEST(ProductMappings, IdsTypesAndCategory) {
    const F::ProductPricerMapping pricer("EUROPEAN_PV", "Black76Pricer");
    EXPECT_EQ(pricer.getObjectId(), ":EUROPEAN_PV:");
    EXPECT_EQ(pricer.pricerType_, "Black76Pricer");
    EXPECT_EQ(pricer.getClassName(), "ProductPricerMapping");
    EXPECT_EQ(pricer.getObjectType(), ObjectType::PRODUCT_PRICER_MAPPING);

    const F::ProductPricingInformationMapping info("PricingParameter_DEFAULT", "Black76Pricer", "EUROPEAN_PV");
    EXPECT_EQ(info.getObjectId(), "Black76Pricer:EUROPEAN_PV");
    EXPECT_EQ(info.pricingParameterId_, "PricingParameter_DEFAULT");
    EXPECT_EQ(info.getClassName(), "ProductPricingInformationMapping");
    EXPECT_EQ(info.getObjectType(), ObjectType::PRICING_CONFIGURATION);

    for (const Zureduzad::Utilities::BaseObject* m :
         std::vector<const Zureduzad::Utilities::BaseObject*>{&pricer, &info}) {
        EXPECT_EQ(m->getObjectCategory(), ObjectCategory::CONFIGURATION);
        EXPECT_TRUE(m->isValid(boost::posix_time::ptime(boost::gregorian::date(1900, 1, 1))));
        EXPECT_TRUE(m->isValid(kFar));
    }
}

TEST(ParameterManager, DefaultEnvironmentHoldsParametersAndThirtyFourMappings) {
    const F::ParameterManager manager;
    const auto store = manager.getParameterInterface();
    ASSERT_TRUE(store);
    EXPECT_EQ(countDefaultMappings(*store), 34);
    EXPECT_EQ(kPricers.size() + kParameters.size(), 34u);

    struct Expected {
        std::string id, className;
        ObjectType::Enum type;
    };
    const ObjectType::Enum pricing = ObjectType::PRICING_PARAMETER, calibration = ObjectType::CALIBRATION_PARAMETER;
    const std::vector<Expected> params = {
        {"PdePricingParameter_DEFAULT", "PdePricingParameter", pricing},
        {"PdePricingParameter_American", "PdePricingParameter", pricing},
        {"PdePricingParameter_ImpliedVol", "PdePricingParameter", pricing},
        {"PricingParameter_DEFAULT", "PricingParameter", pricing},
        {"MonteCarloPricingParameter_DEFAULT", "MonteCarloPricingParameter", pricing},
        {"MonteCarloPricingParameter_LVMC_MultiMemoryExpress", "MonteCarloPricingParameter", pricing},
        {"MonteCarloPricingParameter_HESTON_MultiMemoryExpress", "MonteCarloPricingParameter", pricing},
        {"VolatilityCalibratorGridParameter_DEFAULT", "VolatilityCalibratorGridParameter", calibration},
        {"VolatilityCalibratorSSVIParameter_DEFAULT", "VolatilityCalibratorSSVIParameter", calibration},
        {"BondPricingParameter_DEFAULT", "BondPricingParameter", pricing},
        {"CallableBondPdePricingParameter_DEFAULT", "CallableBondPdePricingParameter", pricing},
        {"InterestRateSwapPricingParameter_DEFAULT", "InterestRateSwapPricingParameter", pricing},
        {"YieldCurveCalibrationParameter_DEFAULT", "YieldCurveCalibrationParameter", calibration},
        {"HullWhiteCalibrationParameter_DEFAULT", "HullWhiteCalibrationParameter", calibration},
    };
    EXPECT_EQ(params.size(), 14u);
    for (const auto& p : params) {
        const auto found =
            p.type == pricing ? manager.getPricingParameter(p.id) : manager.getCalibrationParameter(p.id);
        ASSERT_TRUE(found) << p.id;
        EXPECT_EQ(found->getObjectId(), p.id);
        EXPECT_EQ(found->getClassName(), p.className) << p.id;
        EXPECT_EQ(found->getObjectType(), p.type) << p.id;
    }
}

TEST(ParameterManager, DefaultCalibrationParameterValues) {
    const F::ParameterManager manager;
    const auto grid = std::dynamic_pointer_cast<const F::VolatilityCalibratorGridParameter>(
        manager.getCalibrationParameter("VolatilityCalibratorGridParameter_DEFAULT"));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->getCalibType(), F::VolCalibType::GRID);
    ASSERT_TRUE(grid->prepParam);
    EXPECT_EQ(grid->prepParam->getObjectId(), "VolatilityCalibratorGridParameter_DEFAULT_prepParam");

    const auto ssvi = std::dynamic_pointer_cast<const F::VolatilityCalibratorSSVIParameter>(
        manager.getCalibrationParameter("VolatilityCalibratorSSVIParameter_DEFAULT"));
    ASSERT_TRUE(ssvi);
    EXPECT_EQ(ssvi->getCalibType(), F::VolCalibType::SSVI);
    EXPECT_EQ(ssvi->nSpotStepsImpliedVol, 40);
    EXPECT_EQ(ssvi->nTimeStepsPerYearImpliedVol, 20);
    ASSERT_TRUE(ssvi->lmParam && ssvi->prepParam);
    EXPECT_EQ(ssvi->lmParam->getObjectId(), "VolatilityCalibratorSSVIParameter_DEFAULT");
    EXPECT_EQ(ssvi->lmParam->maxIter, 200);
    EXPECT_EQ(ssvi->prepParam->minExpiry, 0.25);

    const auto yc = std::dynamic_pointer_cast<const F::YieldCurveCalibrationParameter>(
        manager.getCalibrationParameter(F::YieldCurveCalibrationParameter::defaultName));
    ASSERT_TRUE(yc);
    EXPECT_EQ(yc->tolerance, 1e-8);
    EXPECT_EQ(yc->maxIterations, 50u);

    const auto hw = std::dynamic_pointer_cast<const F::HullWhiteCalibrationParameter>(
        manager.getCalibrationParameter(F::HullWhiteCalibrationParameter::defaultName));
    ASSERT_TRUE(hw);
    EXPECT_EQ(hw->lmParams_.getObjectId(), "LevenbergMarquardtParameter_DEFAULT");
    EXPECT_EQ(hw->lmParams_.maxIter, 100);
    EXPECT_EQ(hw->lmParams_.fTol, 1e-7);
    EXPECT_EQ(hw->lmParams_.maxFEval, 500);

    // Only a manager that made its own store holds them.
    const F::ParameterManager overCallersStore(newStore());
    EXPECT_RAISES(overCallersStore.getCalibrationParameter("HullWhiteCalibrationParameter_DEFAULT"),
                  "Exception No object with id HullWhiteCalibrationParameter_DEFAULT and object type "
                  "CALIBRATION_PARAMETER could be found.");
}

TEST(ParameterManager, DefaultParameterValues) {
    const F::ParameterManager manager;
    struct Pde {
        std::string id;
        std::size_t spotSteps, timeSteps;
        double stdDev, stdDevLimit;
    };
    for (const Pde& row : {Pde{"PdePricingParameter_DEFAULT", 200, 60, 4, 5},
                           Pde{"PdePricingParameter_American", 200, 60, 4, 5},
                           Pde{"PdePricingParameter_ImpliedVol", 60, 20, 3, 5}}) {
        const auto p = std::dynamic_pointer_cast<const F::PdePricingParameter>(manager.getPricingParameter(row.id));
        ASSERT_TRUE(p) << row.id;
        EXPECT_EQ(p->nSpotSteps, row.spotSteps) << row.id;
        EXPECT_EQ(p->nTimeStepsPerYear, row.timeSteps) << row.id;
        EXPECT_EQ(p->nStdDev, row.stdDev) << row.id;
        EXPECT_EQ(p->nStdDevLimit, row.stdDevLimit) << row.id;
    }

    const F::MonteCarloPricingParameter classDefaults;
    const auto mc = std::dynamic_pointer_cast<const F::MonteCarloPricingParameter>(
        manager.getPricingParameter("MonteCarloPricingParameter_DEFAULT"));
    ASSERT_TRUE(mc);
    EXPECT_EQ(mc->mcParam.numberOfSimulations, classDefaults.mcParam.numberOfSimulations);
    EXPECT_EQ(mc->spotShift, classDefaults.spotShift);
    EXPECT_EQ(mc->model, classDefaults.model);

    for (const auto& idModel : {std::make_pair(std::string("MonteCarloPricingParameter_LVMC_MultiMemoryExpress"),
                                               classDefaults.model),
                                std::make_pair(std::string("MonteCarloPricingParameter_HESTON_MultiMemoryExpress"),
                                               std::string("HESTON"))}) {
        const auto p = std::dynamic_pointer_cast<const F::MonteCarloPricingParameter>(
            manager.getPricingParameter(idModel.first));
        ASSERT_TRUE(p) << idModel.first;
        EXPECT_EQ(p->spotShift, 0.01);
        EXPECT_EQ(p->volShift, 0.01);
        EXPECT_EQ(p->mcParam.numberOfSimulations, 50000u);
        EXPECT_EQ(p->mcParam.numberOfTimeStepsPerYear, classDefaults.mcParam.numberOfTimeStepsPerYear);
        EXPECT_EQ(p->model, idModel.second);
    }

    const auto bond = std::dynamic_pointer_cast<const F::BondPricingParameter>(
        manager.getPricingParameter("BondPricingParameter_DEFAULT"));
    ASSERT_TRUE(bond);
    EXPECT_FALSE(bond->useJLT);
    const auto callable = std::dynamic_pointer_cast<const F::CallableBondPdePricingParameter>(
        manager.getPricingParameter("CallableBondPdePricingParameter_DEFAULT"));
    ASSERT_TRUE(callable);
    EXPECT_EQ(callable->nTimeStepsPerYear, 60u);
    EXPECT_EQ(callable->nSpotSteps, 200u);
    EXPECT_EQ(callable->model, "CIR");
    const auto swap = std::dynamic_pointer_cast<const F::InterestRateSwapPricingParameter>(
        manager.getPricingParameter("InterestRateSwapPricingParameter_DEFAULT"));
    ASSERT_TRUE(swap);
    EXPECT_EQ(swap->fixingGracePeriod.total_microseconds(), 0);
}

// The callable-bond parameter is stored under the id its constructor gives;
// stores and configurations written with the earlier id keep working: a
// lookup of either id finds the object filed under the other.
TEST(ParameterManager, CallableBondParameterIsFoundUnderEitherDefaultId) {
    const std::string current = "CallableBondPdePricingParameter_DEFAULT";
    const std::string legacy = "CalableBondPricingParameter_DEFAULT";
    EXPECT_EQ(F::CallableBondPdePricingParameter().getObjectId(), current);

    const F::ParameterManager manager;
    for (const auto& id : {current, legacy}) {
        const auto p = manager.getPricingParameter(id);
        ASSERT_TRUE(p) << id;
        EXPECT_EQ(p->getObjectId(), current);
    }
    EXPECT_EQ(manager.getPricingParameter("CallableBondPdePricer", "CALLABLE_BOND")->getObjectId(), current);

    // An older store: the object under the earlier id, a mapping naming either id.
    auto params = newStore();
    auto old = std::make_shared<F::CallableBondPdePricingParameter>(legacy);
    old->nSpotSteps = 77;
    params->addObject(old);
    auto env = newStore();
    const F::ParameterManager older(params, env);
    for (const auto& id : {current, legacy}) {
        env->addObject(std::make_shared<F::ProductPricingInformationMapping>(id, "CallableBondPdePricer",
                                                                            "CALLABLE_BOND"));
        const auto p = std::dynamic_pointer_cast<const F::CallableBondPdePricingParameter>(
            older.getPricingParameter("CallableBondPdePricer", "CALLABLE_BOND"));
        ASSERT_TRUE(p) << id;
        EXPECT_EQ(p->nSpotSteps, 77u);
        EXPECT_EQ(older.getPricingParameter(id)->getObjectId(), legacy);
    }
    // Other ids have no alternative, and a missing object names the id asked for.
    EXPECT_RAISES_STARTING(older.getPricingParameter("PdePricingParameter_DEFAULT"),
                           "Exception No object with id PdePricingParameter_DEFAULT");
    const F::ParameterManager empty(newStore(), newStore());
    EXPECT_RAISES_STARTING(empty.getPricingParameter(legacy), "Exception No object with id " + legacy);
}

TEST(ParameterManager, PricerOfEveryDefaultProductType) {
    const F::ParameterManager manager;
    for (const auto& row : kPricers) EXPECT_EQ(manager.getPricerType(row.productType), row.pricer) << row.productType;
}

TEST(ParameterManager, ParameterOfEveryPricerAndProductTypeWithAStoredObject) {
    const F::ParameterManager manager;
    for (const auto& row : kParameters) {
        if (row.productType == "SWAPTION" || row.productType == "CAP") continue;  // no object, see below
        const auto p = manager.getPricingParameter(row.pricer, row.productType);
        ASSERT_TRUE(p) << row.pricer << ":" << row.productType;
        EXPECT_EQ(p->getObjectId(), row.parameterId);
        // Unscaled: the stored object itself, the same on every call.
        EXPECT_EQ(p, manager.getPricingParameter(row.pricer, row.productType));
        EXPECT_EQ(p.get(), manager.getPricingParameter(row.parameterId).get());
    }
}

TEST(ParameterManager, SetPricerTypeReplacesTheMapping) {
    F::ParameterManager manager;
    EXPECT_EQ(manager.getPricerType("MULTI_MEMORY_EXPRESS"), "LocalVolMonteCarloPricer");
    manager.setPricerType("MULTI_MEMORY_EXPRESS", "StochasticVolMonteCarloPricer");
    const std::string pricer = manager.getPricerType("MULTI_MEMORY_EXPRESS");
    EXPECT_EQ(pricer, "StochasticVolMonteCarloPricer");
    const auto p = manager.getPricingParameter(pricer, "MULTI_MEMORY_EXPRESS");
    EXPECT_EQ(p->getObjectId(), "MonteCarloPricingParameter_HESTON_MultiMemoryExpress");

    manager.setPricerType("MY_PRODUCT", "Black76Pricer");
    EXPECT_EQ(manager.getPricerType("MY_PRODUCT"), "Black76Pricer");
}

TEST(ParameterManager, MissingMappingsAndObjectsRaiseTheLookupError) {
    const F::ParameterManager manager;
    EXPECT_RAISES(manager.getPricerType("FOO"),
                  "Exception No object with id :FOO: and object type PRODUCT_PRICER_MAPPING could be found.");
    // A memory express is priced as its combination, which asks for no
    // parameter of its own.
    EXPECT_EQ(manager.getPricerType("MEMORY_EXPRESS"), "ComboPricer");
    EXPECT_RAISES(manager.getPricingParameter("ComboPricer", "MEMORY_EXPRESS"),
                  "Exception No object with id ComboPricer:MEMORY_EXPRESS and object type "
                  "PRICING_CONFIGURATION could be found.");
    EXPECT_RAISES(manager.getPricingParameter("ZureduzaDwaptionPricer", "SWAPTION"),
                  "Exception No object with id SwaptionPricingParameter_DEFAULT and object type "
                  "PRICING_PARAMETER could be found.");
    EXPECT_RAISES(manager.getPricingParameter("NoSuchParameter"),
                  "Exception No object with id NoSuchParameter and object type PRICING_PARAMETER could be found.");
    EXPECT_RAISES(manager.getPricingParameter(""),
                  "Exception Object with empty id requested for objectType PRICING_PARAMETER");
}

TEST(ParameterManager, MappedObjectOfAnotherClassIsATypeMismatch) {
    auto store = newStore();
    store->addObject(std::make_shared<Zureduzad::Numerics::Optimization::LevenbergMarquardtParameter>());
    const F::ParameterManager manager(store);
    store->addObject(std::make_shared<F::ProductPricingInformationMapping>("LevenbergMarquardtParameter_DEFAULT",
                                                                           "Black76Pricer", "EUROPEAN_PV"));
    EXPECT_RAISES(manager.getPricingParameter("Black76Pricer", "EUROPEAN_PV"),
                  "Exception LevenbergMarquardtParameter_DEFAULT was found but is not of requested type "
                  "PRICING_PARAMETER");
    // The calibration lookup hands out any stored parameter of the category.
    EXPECT_EQ(manager.getCalibrationParameter("LevenbergMarquardtParameter_DEFAULT")->getClassName(),
              "LevenbergMarquardtParameter");
}

TEST(ParameterManager, ScenarioFactorScalesCopiesOnly) {
    const F::ParameterManager unscaled;
    // Within 1e-10 of 1 nothing is copied.
    const F::ParameterManager almostOne(unscaled.getParameterInterface(), unscaled.getParameterInterface(),
                                        1.0 + 1e-11);
    EXPECT_EQ(almostOne.getPricingParameter("LocalVolPdePricer", "BONUS"),
              unscaled.getPricingParameter("LocalVolPdePricer", "BONUS"));

    const F::ParameterManager scaled(unscaled.getParameterInterface(), unscaled.getParameterInterface(), 4.0);
    const auto pde = std::dynamic_pointer_cast<const F::PdePricingParameter>(
        scaled.getPricingParameter("LocalVolPdePricer", "BONUS"));
    ASSERT_TRUE(pde);
    EXPECT_EQ(pde->nTimeStepsPerYear, 30u);
    EXPECT_EQ(pde->nSpotSteps, 100u);
    EXPECT_EQ(pde->getObjectId(), "PdePricingParameter_DEFAULT");
    EXPECT_NE(pde, scaled.getPricingParameter("LocalVolPdePricer", "BONUS"));  // a new copy per call

    const auto stored = std::dynamic_pointer_cast<const F::PdePricingParameter>(
        unscaled.getPricingParameter("PdePricingParameter_DEFAULT"));
    EXPECT_EQ(stored->nTimeStepsPerYear, 60u);
    EXPECT_EQ(stored->nSpotSteps, 200u);

    const auto mc = std::dynamic_pointer_cast<const F::MonteCarloPricingParameter>(
        scaled.getPricingParameter("LocalVolMonteCarloPricer", "MULTI_MEMORY_EXPRESS"));
    ASSERT_TRUE(mc);
    EXPECT_EQ(mc->mcParam.numberOfSimulations, 25000u);  // 50000 / sqrt(4)
    EXPECT_EQ(mc->mcParam.numberOfTimeStepsPerYear, 25u);
    EXPECT_EQ(mc->spotShift, 0.01);  // the bump sizes travel with the copy
    EXPECT_EQ(mc->volShift, 0.01);

    const F::ParameterManager factor3(unscaled.getParameterInterface(), unscaled.getParameterInterface(), 3.0);
    const auto mc3 = std::dynamic_pointer_cast<const F::MonteCarloPricingParameter>(
        factor3.getPricingParameter("LocalVolMonteCarloPricer", "MULTI_MEMORY_EXPRESS"));
    EXPECT_EQ(mc3->mcParam.numberOfSimulations, static_cast<std::uint64_t>(50000 / std::sqrt(3.0)));
}

TEST(ParameterManager, ScalingLogsAtDebug) {
    const F::ParameterManager manager(F::ParameterManager::InterfacePtr(), F::ParameterManager::InterfacePtr(), 4.0);
    TessrinTest::LogCapture log(Zureduzad::DEBUG);
    manager.getPricingParameter("Black76Pricer", "EUROPEAN_PV");
    EXPECT_NE(log.text().find("Scaling PricingParameter with factor 4"), std::string::npos) << log.text();
}

TEST(ParameterManager, RefusesAScenarioFactorThatIsNotPositive) {
    for (const double factor : {0.0, -1.0, -1e-12, std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity()}) {
        EXPECT_RAISES_STARTING(F::ParameterManager(nullptr, nullptr, factor),
                               "Assertion failed scenario factor must be a positive number")
            << factor;
    }
}

TEST(ParameterManager, GivenStoresAreFilledOrLeftAlone) {
    // A parameter store without an environment store receives the mappings only.
    auto params = newStore();
    const F::ParameterManager withParams(params);
    EXPECT_EQ(withParams.getParameterInterface(), params);
    EXPECT_EQ(countDefaultMappings(*params), 34);
    EXPECT_FALSE(params->getObject<F::PricingParameter>("PricingParameter_DEFAULT", ObjectType::PRICING_PARAMETER,
                                                        kFar, false));

    // An environment store without a parameter store is not written to; the
    // defaults go to a new store.
    auto env = newStore();
    const F::ParameterManager withEnv(nullptr, env);
    EXPECT_NE(withEnv.getParameterInterface(), env);
    EXPECT_EQ(countDefaultMappings(*env), 0);
    EXPECT_TRUE(withEnv.getPricingParameter("PricingParameter_DEFAULT"));
    EXPECT_RAISES_STARTING(withEnv.getPricerType("EUROPEAN_PV"), "Exception No object with id :EUROPEAN_PV:");

    // The caller's environment serves the lookups.
    F::ParameterManager::setupDefaultPricingParameterEnvironment(env);
    EXPECT_EQ(withEnv.getPricerType("EUROPEAN_PV"), "Black76Pricer");
    EXPECT_EQ(withEnv.getPricingParameter("Black76Pricer", "EUROPEAN_PV")->getObjectId(), "PricingParameter_DEFAULT");

    // A second manager on the same store replaces the mappings by their namesakes.
    const F::ParameterManager again(params);
    EXPECT_EQ(countDefaultMappings(*params), 34);
}

TEST(ParameterManager, ReadOnlyParameterStoreWithoutEnvironmentFails) {
    EXPECT_RAISES(F::ParameterManager(newStore(true)),
                  "Exception The interface is read only - objects cannot be added!");
    // With an environment store nothing is written to the read-only store.
    auto env = newStore();
    const F::ParameterManager manager(newStore(true), env);
    EXPECT_EQ(countDefaultMappings(*env), 0);
}


// A pricer is named in several lists: the factory, the default mappings, the
// default name of its pricing data. The mappings name pricers that are not
// built yet; they are listed here, and a pricer leaves this list in the change
// that registers it, so that no list can miss a new pricer.
const std::set<std::string> kPricersStillToBeBuilt = {
};

void expectRegisteredOrStillToBeBuilt(const std::string& pricer, const std::string& where) {
    const auto& factory = F::BasePricer::PricerFactory::Instance();
    if (kPricersStillToBeBuilt.count(pricer)) {
        EXPECT_RAISES(factory.get(pricer), "Exception No pricer for pricer type " + pricer + " defined.")
            << pricer << " is registered now: take it off the list of pricers still to be built (" << where << ")";
        return;
    }
    const auto made = factory.get(pricer);
    ASSERT_TRUE(made) << pricer << " (" << where << ")";
    EXPECT_EQ(made->getClassName(), pricer) << where;
}

TEST(PricerLists, EveryPricerTheMappingsOrThePricingDataNameIsRegistered) {
    for (const auto& row : kPricers) expectRegisteredOrStillToBeBuilt(row.pricer, "pricer of " + row.productType);
    for (const auto& row : kParameters)
        expectRegisteredOrStillToBeBuilt(row.pricer, "parameter of " + row.productType);
    expectRegisteredOrStillToBeBuilt(F::Black76PricingData().pricer, "Black76PricingData");
    expectRegisteredOrStillToBeBuilt(F::LocalVolPdePricingData().pricer, "LocalVolPdePricingData");
    // Pricers that no mapping names; the perfect-foresight stub keeps its base's class name.
    for (const char* name : {"ComboPricer", "GasStorageIntrinsicPricer", "GasStorageLSMCPricer",
                             "GasStoragePerfectForesightPricer", "ForwardRateAgreementPricer"})
        EXPECT_TRUE(F::BasePricer::PricerFactory::Instance().get(name)) << name;
}

}  // namespace

}  // namespace ParameterManagerTestUnit
}  // namespace
