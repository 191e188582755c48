#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Numerics/Optimization/LevenbergMarquardt/LevenbergMarquardtParameter.h"
#include "support/LogCapture.h"

using Zureduzad::Numerics::Optimization::LevenbergMarquardtParameter;
using namespace Zureduzad::Utilities;

namespace {

void expectDefaults(const LevenbergMarquardtParameter& p) {
    EXPECT_EQ(p.maxIter, 100);
    EXPECT_EQ(p.fTol, 1e-7);
    EXPECT_EQ(p.xTol, 1e-7);
    EXPECT_EQ(p.gTol, 1e-7);
    EXPECT_EQ(p.epsfcn, 1e-7);
    EXPECT_EQ(p.maxFEval, 500);
}

std::shared_ptr<LevenbergMarquardtParameter> sample() {
    auto p = std::make_shared<LevenbergMarquardtParameter>("fit settings");
    p->maxIter = 20;
    p->fTol = 1e-9;
    p->xTol = std::nan("");
    p->gTol = 0.25;
    p->epsfcn = 1e-6;
    p->maxFEval = -3;
    return p;
}

void expectSame(const LevenbergMarquardtParameter& a, const LevenbergMarquardtParameter& b) {
    EXPECT_EQ(a.getObjectId(), b.getObjectId());
    EXPECT_EQ(a.getUID(), b.getUID());
    EXPECT_EQ(a.maxIter, b.maxIter);
    EXPECT_EQ(a.fTol, b.fTol);
    EXPECT_EQ(std::isnan(a.xTol), std::isnan(b.xTol));
    EXPECT_EQ(a.gTol, b.gTol);
    EXPECT_EQ(a.epsfcn, b.epsfcn);
    EXPECT_EQ(a.maxFEval, b.maxFEval);
}

}  // namespace

TEST(LevenbergMarquardtParameter, ConstructorsAndIdentity) {
    const LevenbergMarquardtParameter byDefault, named("calibration lm");
    EXPECT_EQ(byDefault.getObjectId(), "LevenbergMarquardtParameter_DEFAULT");
    EXPECT_EQ(named.getObjectId(), "calibration lm");
    EXPECT_NE(byDefault.getUID(), named.getUID());
    expectDefaults(byDefault);
    expectDefaults(named);
    EXPECT_EQ(named.getClassName(), "LevenbergMarquardtParameter");
    EXPECT_EQ(named.getObjectType(), ObjectType::NUMERICAL_PARAMETER);
    EXPECT_EQ(named.getObjectCategory(), ObjectCategory::PARAMETER);
}

TEST(LevenbergMarquardtParameter, JsonNodeThroughAPointerOfItsOwnType) {
    const std::shared_ptr<LevenbergMarquardtParameter> source = sample();
    source->xTol = 1e-8;
    std::stringstream ss;
    {
        cereal::JSONOutputArchive out(ss);
        out(cereal::make_nvp("lmParam", source));
    }
    const std::string text = ss.str();
    // exact-type form: no polymorphic name, then the fields in order
    EXPECT_NE(text.find("\"polymorphic_id\": 1073741824"), std::string::npos) << text;
    EXPECT_EQ(text.find("polymorphic_name"), std::string::npos) << text;
    std::size_t position = 0;
    for (const char* key : {"\"cereal_class_version\"", "\"BaseParameter\"", "\"BaseObject\"", "\"objId_\"",
                            "\"UID_\"", "\"maxIter\": 20", "\"fTol\"", "\"xTol\"", "\"gTol\": 0.25", "\"epsfcn\"",
                            "\"maxFEval\": -3"}) {
        const std::size_t found = text.find(key, position);
        ASSERT_NE(found, std::string::npos) << key << "\n" << text;
        position = found;
    }
    std::shared_ptr<LevenbergMarquardtParameter> loaded;
    {
        cereal::JSONInputArchive in(ss);
        in(cereal::make_nvp("lmParam", loaded));
    }
    ASSERT_TRUE(loaded);
    expectSame(*loaded, *source);
}

TEST(LevenbergMarquardtParameter, BinaryRoundTrip) {
    const std::shared_ptr<LevenbergMarquardtParameter> source = sample();
    std::stringstream ss;
    {
        cereal::BinaryOutputArchive out(ss);
        out(source);
    }
    std::shared_ptr<LevenbergMarquardtParameter> loaded;
    {
        cereal::BinaryInputArchive in(ss);
        in(loaded);
    }
    ASSERT_TRUE(loaded);
    expectSame(*loaded, *source);
}
