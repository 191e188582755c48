#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <cereal/types/memory.hpp>

#include "Finance/Pricing/BondPricingParameter.h"
#include "Finance/Pricing/CallableBondPdePricingParameter.h"
#include "Finance/Pricing/InterestRateSwapPricingParameter.h"
#include "Finance/Pricing/MonteCarloPricingParameter.h"
#include "Finance/Pricing/PdePricingParameter.h"
#include "Finance/Pricing/PricingParameter.h"
#include "support/ArchiveRoundTrip.h"
#include "support/EditedJson.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace PricingParameterTestUnit {

using namespace Zureduzad::Finance;
using Zureduzad::Utilities::Clonable;

namespace {

void expectKeyOrder(const std::string& text, const std::vector<std::string>& keys) {
    std::size_t last = 0;
    for (const auto& k : keys) {
        const auto at = text.find("\"" + k + "\"", last);
        ASSERT_NE(at, std::string::npos) << "key " << k << " missing or out of order in " << text;
        last = at;
    }
}

void setBumps(PricingParameter& p) {
    p.spotShift = 0.01;
    p.volShift = 0.02;
    p.numDaysTimeShift = 3;
    p.rateShift = 0.0005;
    p.spotMinSpline = 0.5;
    p.spotMaxSpline = 1.5;
    p.nSplinePoints = 11;
}

void expectBumps(const PricingParameter& p) {
    EXPECT_DOUBLE_EQ(p.spotShift, 0.01);
    EXPECT_DOUBLE_EQ(p.volShift, 0.02);
    EXPECT_EQ(p.numDaysTimeShift, 3u);
    EXPECT_DOUBLE_EQ(p.rateShift, 0.0005);
    EXPECT_DOUBLE_EQ(p.spotMinSpline, 0.5);
    EXPECT_DOUBLE_EQ(p.spotMaxSpline, 1.5);
    EXPECT_EQ(p.nSplinePoints, 11u);
}

}  // namespace

TEST(PricingParameter, DefaultsAndIds) {
    const PricingParameter base;
    EXPECT_EQ(base.getObjectId(), "PricingParameter_DEFAULT");
    EXPECT_DOUBLE_EQ(base.spotShift, 0.005);
    EXPECT_DOUBLE_EQ(base.volShift, 0.001);
    EXPECT_EQ(base.numDaysTimeShift, 1u);
    EXPECT_DOUBLE_EQ(base.rateShift, 0.0001);
    EXPECT_DOUBLE_EQ(base.spotMinSpline, 0.9);
    EXPECT_DOUBLE_EQ(base.spotMaxSpline, 1.1);
    EXPECT_EQ(base.nSplinePoints, 20u);
    EXPECT_EQ(base.getObjectType(), Zureduzad::Utilities::ObjectType::PRICING_PARAMETER);

    const PdePricingParameter pde;
    EXPECT_EQ(pde.nTimeStepsPerYear, 60u);
    EXPECT_DOUBLE_EQ(pde.nStdDev, 4.0);
    EXPECT_DOUBLE_EQ(pde.nStdDevLimit, 5.0);
    EXPECT_EQ(pde.nSpotSteps, 200u);
    EXPECT_EQ(pde.nEulerStepsAfterSingularity, 3u);
    EXPECT_DOUBLE_EQ(pde.minEulerDomainAfterSingularity, 0.1 / 365);
    EXPECT_FALSE(pde.exceptionBarrierNotInGrid);
    EXPECT_DOUBLE_EQ(pde.splineLambda, 0.0);

    const MonteCarloPricingParameter mc;
    EXPECT_EQ(mc.mcParam.getObjectId(), "PathGeneratorParameter_DEFAULT");
    EXPECT_EQ(mc.mcParam.numberOfSimulations, 10000u);
    EXPECT_EQ(mc.mcParam.numberOfTimeStepsPerYear, 50u);
    EXPECT_EQ(mc.model, "LV");
    EXPECT_EQ(CallableBondPdePricingParameter().model, "CIR");
    EXPECT_FALSE(CallableBondPdePricingParameter().includeTransition);
    EXPECT_FALSE(BondPricingParameter().useJLT);
    EXPECT_EQ(InterestRateSwapPricingParameter().fixingGracePeriod.total_microseconds(), 0);

    const struct {
        std::string id, name;
    } expected[] = {
        {PricingParameter().getObjectId(), PricingParameter().getClassName()},
        {PdePricingParameter().getObjectId(), PdePricingParameter().getClassName()},
        {MonteCarloPricingParameter().getObjectId(), MonteCarloPricingParameter().getClassName()},
        {BondPricingParameter().getObjectId(), BondPricingParameter().getClassName()},
        {CallableBondPdePricingParameter().getObjectId(), CallableBondPdePricingParameter().getClassName()},
        {InterestRateSwapPricingParameter().getObjectId(), InterestRateSwapPricingParameter().getClassName()},
    };
    for (const auto& e : expected) EXPECT_EQ(e.id, e.name + "_DEFAULT");
    EXPECT_EQ(PdePricingParameter("mine").getObjectId(), "mine");
    EXPECT_EQ(PdePricingParameter("mine").nSpotSteps, 200u);
    EXPECT_NE(PricingParameter().getUID(), PricingParameter().getUID());
}

TEST(PricingParameter, ScenarioFactorScalesGridsAndPaths) {
    // factor, PDE time steps and spot steps, MC paths and time steps (quotients truncated)
    const struct {
        double factor;
        std::size_t pdeTime, pdeSpot;
        std::uint64_t mcPaths, mcTime;
    } cases[] = {
        {4.0, 30, 100, 5000, 25},
        {2.0, 42, 141, 7071, 35},
        {0.25, 120, 400, 20000, 100},
        {1.0, 60, 200, 10000, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        PdePricingParameter pde;
        pde.applyScenarioFactor(c.factor);
        EXPECT_EQ(pde.nTimeStepsPerYear, c.pdeTime);
        EXPECT_EQ(pde.nSpotSteps, c.pdeSpot);
        EXPECT_EQ(pde.nEulerStepsAfterSingularity, 3u);
        EXPECT_DOUBLE_EQ(pde.spotShift, 0.005);
        MonteCarloPricingParameter mc;
        mc.applyScenarioFactor(c.factor);
        EXPECT_EQ(mc.mcParam.numberOfSimulations, c.mcPaths);
        EXPECT_EQ(mc.mcParam.numberOfTimeStepsPerYear, c.mcTime);
        EXPECT_EQ(mc.mcParam.maxNumThreads, 1u);
    }
    CallableBondPdePricingParameter callable;
    callable.applyScenarioFactor(4.0);
    EXPECT_EQ(callable.nTimeStepsPerYear, 60u);
    EXPECT_EQ(callable.nSpotSteps, 200u);
    PricingParameter base;
    base.applyScenarioFactor(4.0);
    EXPECT_DOUBLE_EQ(base.spotShift, 0.005);
    EXPECT_EQ(base.nSplinePoints, 20u);
}

TEST(PricingParameter, ScenarioFactorMustBePositive) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double f : {0.0, -1.0, nan, std::numeric_limits<double>::infinity()}) {
        PdePricingParameter pde;
        EXPECT_RAISES_STARTING(pde.applyScenarioFactor(f), "Assertion failed scenario factor must be a positive number");
        EXPECT_EQ(pde.nSpotSteps, 200u);
        MonteCarloPricingParameter mc;
        EXPECT_RAISES_STARTING(mc.applyScenarioFactor(f), "Assertion failed scenario factor must be a positive number");
        EXPECT_EQ(mc.mcParam.numberOfSimulations, 10000u);
        BondPricingParameter bond;
        EXPECT_RAISES_STARTING(bond.applyScenarioFactor(f), "Assertion failed scenario factor must be a positive number");
    }
}

TEST(PricingParameter, JsonLayouts) {
    expectKeyOrder(TessrinTest::jsonText(PricingParameter()),
                   {"BaseParameter", "BaseObject", "spotShift", "volShift", "numDaysTimeShift", "rateShift",
                    "spotMinSpline", "spotMaxSpline", "nSplinePoints"});
    expectKeyOrder(TessrinTest::jsonText(PdePricingParameter()),
                   {"PricingParameter", "BaseParameter", "spotShift", "nSplinePoints", "nTimeStepsPerYear", "nStdDev",
                    "nStdDevLimit", "nSpotSteps", "minEulerDomainAfterSingularity", "exceptionBarrierNotInGrid",
                    "splineLambda", "nEulerStepsAfterSingularity"});
    expectKeyOrder(TessrinTest::jsonText(BondPricingParameter()), {"PricingParameter", "spotShift", "useJLT"});
    expectKeyOrder(TessrinTest::jsonText(CallableBondPdePricingParameter()),
                   {"PricingParameter", "spotShift", "nTimeStepsPerYear", "nSpotSteps", "model", "includeTransition"});
    // The identity stands under "PricingParameter"; the bumps follow the own fields.
    const std::string mc = TessrinTest::jsonText(MonteCarloPricingParameter());
    expectKeyOrder(mc, {"PricingParameter", "Clonable", "objId_", "UID_", "mcParam", "BaseObject", "numberOfSimulations",
                        "maxNumThreads", "numberOfTimeStepsPerYear", "numberOfCheckpoints",
                        "includeSimTimesInCheckpoints", "rngSeed", "model", "spotShift", "nSplinePoints"});
    EXPECT_EQ(mc.find("BaseParameter"), std::string::npos);
    const std::string swap = TessrinTest::jsonText(InterestRateSwapPricingParameter());
    expectKeyOrder(swap, {"PricingParameter", "objId_", "fixingGracePeriod", "spotShift", "nSplinePoints"});
}

TEST(PricingParameter, EveryFieldSurvivesSaveLoadAndClone) {
    auto pde = std::make_shared<PdePricingParameter>("pde");
    setBumps(*pde);
    pde->nEulerStepsAfterSingularity = 5;
    pde->nSpotSteps = 333;
    pde->exceptionBarrierNotInGrid = true;
    for (const auto& back : {TessrinTest::fromJsonText<PdePricingParameter>(TessrinTest::jsonText(*pde)),
                             TessrinTest::binaryRoundTrip(*pde), *Clonable::cloneObject<PdePricingParameter>(pde)}) {
        expectBumps(back);
        EXPECT_EQ(back.nEulerStepsAfterSingularity, 5u);
        EXPECT_EQ(back.nSpotSteps, 333u);
        EXPECT_TRUE(back.exceptionBarrierNotInGrid);
        EXPECT_EQ(back.getUID(), pde->getUID());
    }

    auto mc = std::make_shared<MonteCarloPricingParameter>("mc");
    setBumps(*mc);
    mc->mcParam.numberOfSimulations = 123;
    mc->mcParam.rngSeed = 42;
    mc->model = "HESTON";
    const auto mcClone = Clonable::cloneObject<MonteCarloPricingParameter>(mc);
    ASSERT_TRUE(mcClone);
    for (const auto& back : {TessrinTest::fromJsonText<MonteCarloPricingParameter>(TessrinTest::jsonText(*mc)),
                             TessrinTest::binaryRoundTrip(*mc), *mcClone}) {
        expectBumps(back);
        EXPECT_EQ(back.mcParam.numberOfSimulations, 123u);
        EXPECT_EQ(back.mcParam.rngSeed, 42u);
        EXPECT_EQ(back.mcParam.getUID(), mc->mcParam.getUID());
        EXPECT_EQ(back.model, "HESTON");
        EXPECT_EQ(back.getObjectId(), "mc");
    }

    InterestRateSwapPricingParameter swap("swap");
    setBumps(swap);
    swap.fixingGracePeriod = boost::posix_time::hours(26) + boost::posix_time::minutes(5);
    for (const auto& back :
         {TessrinTest::fromJsonText<InterestRateSwapPricingParameter>(TessrinTest::jsonText(swap)),
          TessrinTest::binaryRoundTrip(swap)}) {
        expectBumps(back);
        EXPECT_EQ(back.fixingGracePeriod, swap.fixingGracePeriod);
    }

    auto callable = std::make_shared<CallableBondPdePricingParameter>();
    setBumps(*callable);
    callable->includeTransition = true;
    callable->model = "HULL_WHITE";
    const auto callableBack = Clonable::cloneObject<CallableBondPdePricingParameter>(callable);
    ASSERT_TRUE(callableBack);
    expectBumps(*callableBack);
    EXPECT_TRUE(callableBack->includeTransition);
    EXPECT_EQ(callableBack->model, "HULL_WHITE");
}

TEST(PricingParameter, OlderFilesWithoutTheAddedKeysLoad) {
    // Written before the bump sizes were kept: they read with their defaults.
    MonteCarloPricingParameter mc("old");
    setBumps(mc);
    std::string text = TessrinTest::jsonText(mc);
    const auto cut = text.find(",\n", text.find("\"model\""));
    const auto close = text.rfind('}', text.rfind('}') - 1);
    ASSERT_NE(cut, std::string::npos);
    text = text.substr(0, cut) + "\n    " + text.substr(close);
    const auto version = text.find("\"cereal_class_version\": 1");
    ASSERT_NE(version, std::string::npos);
    text.replace(version, 25, "\"cereal_class_version\": 0");
    const auto back = TessrinTest::fromJsonText<MonteCarloPricingParameter>(text);
    EXPECT_EQ(back.getObjectId(), "old");
    EXPECT_DOUBLE_EQ(back.spotShift, 0.005);
    EXPECT_EQ(back.nSplinePoints, 20u);
}

TEST(PricingParameter, SwapParameterCopiesThroughItsBase) {
    auto swap = std::make_shared<InterestRateSwapPricingParameter>("swap");
    setBumps(*swap);
    swap->fixingGracePeriod = boost::posix_time::hours(3);
    const auto copy = Clonable::cloneObject<InterestRateSwapPricingParameter>(swap);
    ASSERT_TRUE(copy);
    expectBumps(*copy);
    EXPECT_EQ(copy->fixingGracePeriod, boost::posix_time::hours(3));
}

}  // namespace PricingParameterTestUnit
}  // namespace

namespace {
namespace PricingParameterBumpsTestUnit {

using namespace Zureduzad::Finance;

// A bump of 0 made every delta, gamma, vega, volga or theta NaN, and a theta
// shift of 10^9 days overflowed the date arithmetic. Saved parameters edited
// that way are refused on reading, by every class that carries the bumps;
// parameters whose public fields were set so refuse validation.
TEST(PricingParameterBumps, RefusedOnReadingAndOnValidation) {
    const std::string P = "Assertion failed ";
    const struct {
        const char* key;
        const char* stored;
        std::string tail;
    } cases[] = {
        {"spotShift", "0.0", "spotShift 0 must be a finite number in [1e-06, 1)"},
        {"spotShift", "1.0", "spotShift 1 must be a finite number in [1e-06, 1)"},
        {"spotShift", "NaN", "spotShift nan must be a finite number in [1e-06, 1)"},
        {"volShift", "0.0", "volShift 0 must be a finite number in [1e-06, 1]"},
        {"volShift", "Infinity", "volShift inf must be a finite number in [1e-06, 1]"},
        {"numDaysTimeShift", "0", "numDaysTimeShift 0 must be from 1 to 36500"},
        {"numDaysTimeShift", "1000000000", "numDaysTimeShift 1000000000 must be from 1 to 36500"},
        {"rateShift", "0.0", "rateShift 0 must be a finite number in [1e-08, 1]"},
        {"spotMinSpline", "-Infinity", "spotMinSpline -inf must be a finite number above 0"},
        {"spotMaxSpline", "0.5", "spotMinSpline 0.9 must not be above spotMaxSpline 0.5"},
    };
    const std::string pde = TessrinTest::jsonText(PdePricingParameter("P1"));
    const std::string mc = TessrinTest::jsonText(MonteCarloPricingParameter("P2"));
    const std::string bond = TessrinTest::jsonText(BondPricingParameter("P3"));
    for (const auto& c : cases) {
        EXPECT_RAISES(TessrinTest::fromJsonText<PdePricingParameter>(TessrinTest::withNumber(pde, c.key, c.stored)),
                      P + "PdePricingParameter P1: " + c.tail);
        EXPECT_RAISES(TessrinTest::fromJsonText<MonteCarloPricingParameter>(TessrinTest::withNumber(mc, c.key, c.stored)),
                      P + "MonteCarloPricingParameter P2: " + c.tail);
        EXPECT_RAISES(TessrinTest::fromJsonText<BondPricingParameter>(TessrinTest::withNumber(bond, c.key, c.stored)),
                      P + "BondPricingParameter P3: " + c.tail);
    }
    // The largest shift the calendar holds, and the unedited files, read.
    EXPECT_EQ(TessrinTest::fromJsonText<PdePricingParameter>(TessrinTest::withNumber(pde, "numDaysTimeShift", "36500"))
                  .numDaysTimeShift,
              36500u);
    EXPECT_NO_THROW(TessrinTest::fromJsonText<MonteCarloPricingParameter>(mc));

    PdePricingParameter set("P4");
    EXPECT_NO_THROW(set.validate());
    set.volShift = 0.0;
    EXPECT_RAISES(set.validate(), P + "PdePricingParameter P4: volShift 0 must be a finite number in [1e-06, 1]");
}

// A size of 10^9 (grid steps, paths, spline points) ended after up to 16 s
// in a bare std::bad_alloc; it is refused on reading and on validation,
// naming the parameter and the member, and the largest size still reads.
TEST(PricingParameterBumps, SizesThatCannotBeAllocatedAreRefused) {
    const std::string pde = TessrinTest::jsonText(PdePricingParameter("P1"));
    const std::string mc = TessrinTest::jsonText(MonteCarloPricingParameter("P2"));
    const std::string cb = TessrinTest::jsonText(CallableBondPdePricingParameter("P3"));
    const auto readPde = [&](const char* key, const char* value) {
        return TessrinTest::fromJsonText<PdePricingParameter>(TessrinTest::withNumber(pde, key, value));
    };
    const auto readMc = [&](const char* key, const char* value) {
        return TessrinTest::fromJsonText<MonteCarloPricingParameter>(TessrinTest::withNumber(mc, key, value));
    };
    const auto readCb = [&](const char* key, const char* value) {
        return TessrinTest::fromJsonText<CallableBondPdePricingParameter>(TessrinTest::withNumber(cb, key, value));
    };
    const std::string tail = " 1000000000 is more than the largest size ";
    const std::string end = " that the pricers can allocate";
    for (const char* key : {"nSpotSteps", "nTimeStepsPerYear"}) {
        EXPECT_RAISES(readPde(key, "1000000000"),
                      std::string("Assertion failed PdePricingParameter P1: ") + key + tail + "1000000" + end);
        EXPECT_RAISES(readCb(key, "1000000000"),
                      std::string("Assertion failed CallableBondPdePricingParameter P3: ") + key + tail + "1000000" +
                          end);
    }
    EXPECT_RAISES(readPde("nSplinePoints", "1000000000"),
                  "Assertion failed PdePricingParameter P1: nSplinePoints" + tail + "1000000" + end);
    EXPECT_RAISES(readMc("numberOfSimulations", "1000000000"),
                  "Assertion failed MonteCarloPricingParameter P2: mcParam.numberOfSimulations" + tail + "100000000" +
                      end);
    EXPECT_RAISES(readMc("numberOfTimeStepsPerYear", "1000000000"),
                  "Assertion failed MonteCarloPricingParameter P2: mcParam.numberOfTimeStepsPerYear" + tail + "1000000" +
                      end);
    // The path generator's other counts: 0 threads or checkpoints, or more
    // threads than a pool is made with, were refused only at pricing.
    const std::string MC = "Assertion failed MonteCarloPricingParameter P2: mcParam.";
    EXPECT_RAISES(readMc("maxNumThreads", "0"), MC + "maxNumThreads 0 must be from 1 to 4096");
    EXPECT_RAISES(readMc("maxNumThreads", "4097"), MC + "maxNumThreads 4097 must be from 1 to 4096");
    EXPECT_RAISES(readMc("numberOfCheckpoints", "0"), MC + "numberOfCheckpoints 0 must be from 1 to 100000000");
    EXPECT_RAISES(readMc("numberOfSimulations", "0"), MC + "numberOfSimulations 0 must be from 1 to 100000000");
    EXPECT_EQ(readMc("maxNumThreads", "4096").mcParam.maxNumThreads, 4096u);
    EXPECT_EQ(readPde("nSpotSteps", "1000000").nSpotSteps, PdePricingParameter::kMaxGridSteps);
    EXPECT_EQ(readCb("nTimeStepsPerYear", "1000000").nTimeStepsPerYear, CallableBondPdePricingParameter::kMaxGridSteps);
    EXPECT_EQ(readMc("numberOfSimulations", "100000000").mcParam.numberOfSimulations,
              MonteCarloPricingParameter::kMaxSimulations);

    // The fields are public: validation before pricing catches what was set.
    PdePricingParameter p("P4");
    p.nSpotSteps = 1000001;
    EXPECT_RAISES(p.validate(),
                  "Assertion failed PdePricingParameter P4: nSpotSteps 1000001 is more than the largest size 1000000" + end);
    MonteCarloPricingParameter m("P5");
    m.mcParam.numberOfSimulations = 1000000000;
    EXPECT_RAISES(m.validate(), "Assertion failed MonteCarloPricingParameter P5: mcParam.numberOfSimulations" + tail +
                                    "100000000" + end);
    CallableBondPdePricingParameter c("P6");
    c.nSpotSteps = 1000000000;
    EXPECT_RAISES(c.validate(),
                  "Assertion failed CallableBondPdePricingParameter P6: nSpotSteps" + tail + "1000000" + end);
}

// A grid width of 10^6 deviations (capped inside the pricer at 200 spot
// steps, an American put lost more than half its value) and NaN in the band
// or the Euler span were taken and moved prices. Each is refused on reading
// and on validation with the field and its range; the ends of each range
// still read.
TEST(PricingParameterBumps, GridWidthsAndEulerSpanOutsideTheirRangesAreRefused) {
    const std::string pde = TessrinTest::jsonText(PdePricingParameter("P1"));
    const auto read = [&](const char* key, const char* value) {
        return TessrinTest::fromJsonText<PdePricingParameter>(TessrinTest::withNumber(pde, key, value));
    };
    const struct {
        const char* key;
        const char* stored;
        const char* tail;
    } refused[] = {
        {"nStdDev", "1e6", "nStdDev 1e+06 must be a finite number in [1, 20]"},
        {"nStdDev", "Infinity", "nStdDev inf must be a finite number in [1, 20]"},
        {"nStdDev", "0.5", "nStdDev 0.5 must be a finite number in [1, 20]"},
        {"nStdDevLimit", "NaN", "nStdDevLimit nan must be a finite number in [0, 50]"},
        {"nStdDevLimit", "-1", "nStdDevLimit -1 must be a finite number in [0, 50]"},
        {"minEulerDomainAfterSingularity", "NaN", "minEulerDomainAfterSingularity nan must be a finite number of at least 0"},
        {"minEulerDomainAfterSingularity", "-0.1", "minEulerDomainAfterSingularity -0.1 must be a finite number of at least 0"},
        {"splineLambda", "-Infinity", "splineLambda -inf must be a finite number of at least 0"},
    };
    for (const auto& c : refused)
        EXPECT_RAISES(read(c.key, c.stored), std::string("Assertion failed PdePricingParameter P1: ") + c.tail);
    const struct {
        const char* key;
        const char* stored;
    } ends[] = {{"nStdDev", "1"}, {"nStdDev", "20"}, {"nStdDevLimit", "0"}, {"nStdDevLimit", "50"},
                {"minEulerDomainAfterSingularity", "0"}, {"minEulerDomainAfterSingularity", "1000"}};
    for (const auto& c : ends) EXPECT_NO_THROW(read(c.key, c.stored)) << c.key << " " << c.stored;

    EXPECT_RAISES(read("nSpotSteps", "1"), "Assertion failed PdePricingParameter P1: nSpotSteps 1 must be from 2 to "
                                           "1000000");
    PdePricingParameter p("P2");
    p.nStdDev = std::numeric_limits<double>::infinity();
    EXPECT_RAISES(p.validate(), "Assertion failed PdePricingParameter P2: nStdDev inf must be a finite number in [1, 20]");
    p.nStdDev = 4;
    p.nEulerStepsAfterSingularity = 1000000000;
    EXPECT_RAISES(p.validate(), "Assertion failed PdePricingParameter P2: nEulerStepsAfterSingularity 1000000000 is "
                                "more than the largest size 1000000 that the pricers can allocate");
}

// The callable-bond parameter's model names the short-rate model the pricing
// road takes; a name that no such model has (it used to price as if it were
// "CIR") is refused on validation, on reading and by modelType.
TEST(PricingParameterBumps, CallableBondModelNamesAShortRateModel) {
    CallableBondPdePricingParameter p("CB");
    EXPECT_EQ(p.modelType(), ModelType::CIR);
    p.model = "HULL_WHITE";
    EXPECT_EQ(p.modelType(), ModelType::HULL_WHITE);
    EXPECT_NO_THROW(p.validate());
    const std::string good = TessrinTest::jsonText(p);
    for (const char* bad : {"nonsense", "cir", "BLACK76", "VASICEK", ""}) {
        SCOPED_TRACE(bad);
        const std::string refused = std::string("Exception CallableBondPdePricingParameter CB: model '") + bad +
                                    "' names no short-rate model of the callable-bond pricer; it takes CIR or HULL_WHITE";
        p.model = bad;
        EXPECT_RAISES(p.modelType(), refused);
        EXPECT_RAISES(p.validate(), refused);
        std::string text = good;
        const std::string stored = "\"model\": \"HULL_WHITE\"";
        const auto at = text.find(stored);
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, stored.size(), std::string("\"model\": \"") + bad + "\"");
        EXPECT_RAISES(TessrinTest::fromJsonText<CallableBondPdePricingParameter>(text), refused);
    }
}

}  // namespace PricingParameterBumpsTestUnit
}  // namespace
