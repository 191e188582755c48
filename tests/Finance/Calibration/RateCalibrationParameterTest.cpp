#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <typeindex>

#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Calibration/HullWhiteCalibrationParameter.h"
#include "Finance/Calibration/YieldCurveCalibrationParameter.h"
#include "Utilities/JsonArchive.h"
#include "support/ArchiveRoundTrip.h"
#include "support/CompactJson.h"
#include "support/EditedJson.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace RateCalibrationParameterTestUnit {

using namespace Zureduzad::Finance;
using Zureduzad::Utilities::BaseParameter;
using Zureduzad::Utilities::Clonable;
using Zureduzad::Utilities::JsonArchive;
using Zureduzad::Utilities::ObjectCategory;
using Zureduzad::Utilities::ObjectType;

TEST(RateCalibrationParameters, Defaults) {
    const YieldCurveCalibrationParameter yc;
    EXPECT_EQ(std::string(YieldCurveCalibrationParameter::defaultName), "YieldCurveCalibrationParameter_DEFAULT");
    EXPECT_EQ(yc.getObjectId(), "YieldCurveCalibrationParameter_DEFAULT");
    EXPECT_EQ(yc.getClassName(), "YieldCurveCalibrationParameter");
    EXPECT_EQ(yc.tolerance, 1e-8);
    EXPECT_EQ(yc.maxIterations, 50u);

    const HullWhiteCalibrationParameter hw;
    EXPECT_EQ(std::string(HullWhiteCalibrationParameter::defaultName), "HullWhiteCalibrationParameter_DEFAULT");
    EXPECT_EQ(hw.getObjectId(), "HullWhiteCalibrationParameter_DEFAULT");
    EXPECT_EQ(hw.getClassName(), "HullWhiteCalibrationParameter");
    EXPECT_EQ(hw.lmParams_.getObjectId(), "LevenbergMarquardtParameter_DEFAULT");
    EXPECT_EQ(hw.lmParams_.maxIter, 100);
    EXPECT_EQ(hw.lmParams_.fTol, 1e-7);
    EXPECT_EQ(hw.lmParams_.xTol, 1e-7);
    EXPECT_EQ(hw.lmParams_.gTol, 1e-7);
    EXPECT_EQ(hw.lmParams_.epsfcn, 1e-7);
    EXPECT_EQ(hw.lmParams_.maxFEval, 500);
    EXPECT_NE(hw.lmParams_.getUID(), hw.getUID());

    for (const BaseParameter* p : {static_cast<const BaseParameter*>(&yc), static_cast<const BaseParameter*>(&hw)}) {
        EXPECT_EQ(p->getObjectType(), ObjectType::CALIBRATION_PARAMETER);
        EXPECT_EQ(static_cast<int>(p->getObjectType()), 48);
        EXPECT_EQ(p->getObjectCategory(), ObjectCategory::PARAMETER);
        EXPECT_TRUE(p->isValid(boost::posix_time::ptime(boost::gregorian::date(1950, 1, 1))));
    }
    EXPECT_NE(YieldCurveCalibrationParameter().getUID(), yc.getUID());
}

TEST(RateCalibrationParameters, YieldCurveDocumentAndRoundTrips) {
    // Written by hand after the documented layout.
    const std::string document = R"({
    "value0": {
        "polymorphic_id": 2147483649,
        "polymorphic_name": "Finance::YieldCurveCalibrationParameter",
        "ptr_wrapper": {
            "id": 2147483649,
            "data": {
                "cereal_class_version": 0,
                "BaseParameter": {
                    "cereal_class_version": 0,
                    "BaseObject": {
                        "cereal_class_version": 0,
                        "Clonable": {
                            "cereal_class_version": 0
                        },
                        "objId_": "YC_EUR",
                        "UID_": "0a1b2c3d-0000-4000-8000-000000000004"
                    }
                },
                "tolerance": 1.2345678901234567e-9,
                "maxIterations": 18446744073709551615
            }
        }
    }
})";
    const auto read = std::dynamic_pointer_cast<YieldCurveCalibrationParameter>(JsonArchive::fromText<Clonable>(document));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getObjectId(), "YC_EUR");
    EXPECT_EQ(read->getUID(), "0a1b2c3d-0000-4000-8000-000000000004");
    EXPECT_EQ(read->tolerance, 1.2345678901234567e-9);  // to the last bit
    EXPECT_EQ(read->maxIterations, UINT64_MAX);
    EXPECT_EQ(JsonArchive::getString(read), document);

    for (const auto& back : {Clonable::clone(read), TessrinTest::binaryRoundTrip(std::shared_ptr<Clonable>(read))}) {
        const auto b = std::dynamic_pointer_cast<YieldCurveCalibrationParameter>(back);
        ASSERT_TRUE(b);
        EXPECT_NE(b, read);
        EXPECT_EQ(b->getObjectId(), "YC_EUR");
        EXPECT_EQ(b->getUID(), read->getUID());
        EXPECT_EQ(b->tolerance, read->tolerance);
        EXPECT_EQ(b->maxIterations, read->maxIterations);
    }

    // Binary: versions, base, then a 64-bit double and a 64-bit count.
    std::stringstream ss;
    {
        cereal::BinaryOutputArchive out(ss);
        out(*read);
    }
    const std::string bytes = ss.str();
    const std::size_t head = 4 * 4 + (8 + 6) + (8 + 36);
    ASSERT_EQ(bytes.size(), head + 8 + 8);
    double tolerance = 0;
    std::memcpy(&tolerance, bytes.data() + head, 8);
    EXPECT_EQ(tolerance, 1.2345678901234567e-9);
}

TEST(RateCalibrationParameters, HullWhiteBehindItsOwnPointerOnly) {
    auto hw = std::make_shared<HullWhiteCalibrationParameter>();
    hw->lmParams_.maxIter = 12;
    hw->lmParams_.gTol = 0.25;
    hw->lmParams_.maxFEval = 99;

    // Written as a pointer declared as itself: no name, the solver node by value.
    const std::string text = TessrinTest::jsonText(hw, "param_");
    const std::string compact = TessrinTest::compactJson(text);
    const std::string expectedStart =
        R"({"param_":{"polymorphic_id":1073741824,"ptr_wrapper":{"id":2147483649,"data":{"cereal_class_version":0,)"
        R"("BaseParameter":{"cereal_class_version":0,"BaseObject":{"cereal_class_version":0,"Clonable":)"
        R"({"cereal_class_version":0},"objId_":"HullWhiteCalibrationParameter_DEFAULT","UID_":")" +
        hw->getUID() +
        R"("}},"lmParams_":{"cereal_class_version":0,"BaseParameter":{"BaseObject":{"Clonable":{},)"
        R"("objId_":"LevenbergMarquardtParameter_DEFAULT","UID_":")" +
        hw->lmParams_.getUID() + R"("}},"maxIter":12,"fTol":1e-7,"xTol":1e-7,"gTol":0.25,"epsfcn":1e-7,)"
                                 R"("maxFEval":99}}}}})";
    EXPECT_EQ(compact, expectedStart);

    const auto back = TessrinTest::fromJsonText<std::shared_ptr<HullWhiteCalibrationParameter>>(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getUID(), hw->getUID());
    EXPECT_EQ(back->lmParams_.getUID(), hw->lmParams_.getUID());
    EXPECT_EQ(back->lmParams_.maxIter, 12);
    EXPECT_EQ(back->lmParams_.gTol, 0.25);
    EXPECT_EQ(back->lmParams_.maxFEval, 99);
    const auto binary = TessrinTest::binaryRoundTrip(hw);
    ASSERT_TRUE(binary);
    EXPECT_EQ(binary->lmParams_.maxFEval, 99);
    EXPECT_EQ(binary->lmParams_.getObjectId(), "LevenbergMarquardtParameter_DEFAULT");

    // Calibration data hold it behind its own pointer type; the registry relates
    // it to BaseParameter all the same, but it has no registered name, so
    // behind a base pointer it cannot be written.
    const auto& casters = cereal::detail::StaticObject<cereal::detail::PolymorphicCasters>::getInstance().map;
    const auto fromBase = casters.find(std::type_index(typeid(BaseParameter)));
    ASSERT_NE(fromBase, casters.end());
    EXPECT_EQ(fromBase->second.count(std::type_index(typeid(HullWhiteCalibrationParameter))), 1u);
    EXPECT_EQ(TessrinTest::quietErrorOf([&] { JsonArchive::getString(hw); })
                  .rfind("Trying to save an unregistered polymorphic type "
                         "(Zureduzad::Finance::HullWhiteCalibrationParameter).",
                         0),
              0u);
    EXPECT_EQ(TessrinTest::quietErrorOf([&] { Clonable::clone(hw); })
                  .rfind("Trying to save an unregistered polymorphic type", 0),
              0u);
}

// A tolerance of NaN or 0, or no iteration at all, left the bootstrap and
// the Hull-White fit without a meaning (the fit returned its start values).
// Read from a file or set in place, each is refused with the field and its
// range; the solver's settings inside the Hull-White parameter are checked
// as its own.
TEST(RateCalibrationParameters, SolverSettingsOutsideTheirRangesAreRefused) {
    using TessrinTest::NumberEdit;
    const std::string yc = TessrinTest::jsonText(YieldCurveCalibrationParameter());
    const std::string YC = "Assertion failed YieldCurveCalibrationParameter YieldCurveCalibrationParameter_DEFAULT: ";
    TessrinTest::expectEditsRefused<YieldCurveCalibrationParameter>(
        yc, {NumberEdit{"tolerance", 0, "NaN", YC + "tolerance nan must be a finite number in (0, 1]"},
             NumberEdit{"tolerance", 0, "0", YC + "tolerance 0 must be a finite number in (0, 1]"},
             NumberEdit{"maxIterations", 0, "0", YC + "maxIterations 0 must be at least 1"}});
    const std::string hw = TessrinTest::jsonText(HullWhiteCalibrationParameter());
    const std::string LM = "Assertion failed LevenbergMarquardtParameter LevenbergMarquardtParameter_DEFAULT: ";
    TessrinTest::expectEditsRefused<HullWhiteCalibrationParameter>(
        hw, {NumberEdit{"fTol", 0, "NaN", LM + "fTol nan must be a finite number of at least 0"},
             NumberEdit{"epsfcn", 0, "-1e-7", LM + "epsfcn -1e-07 must be a finite number of at least 0"},
             NumberEdit{"maxIter", 0, "0", LM + "maxIter 0 must be at least 1"},
             NumberEdit{"maxFEval", 0, "-5", LM + "maxFEval -5 must be at least 1"}});

    HullWhiteCalibrationParameter set;
    EXPECT_NO_THROW(set.validate());
    set.lmParams_.gTol = std::numeric_limits<double>::infinity();
    EXPECT_RAISES(set.validate(), LM + "gTol inf must be a finite number of at least 0");
    YieldCurveCalibrationParameter loose;
    loose.tolerance = 1.0;  // the widest that still asks the bootstrap for something
    EXPECT_NO_THROW(loose.validate());
}

}  // namespace RateCalibrationParameterTestUnit
}  // namespace
