#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Numerics/Optimization/LevenbergMarquardt/LevenbergMarquardtParameter.h"
#include "Utilities/DataTable.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace LevenbergMarquardtParameterTestUnit {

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
    const std::shared_ptr<LevenbergMarquardtParameter> loaded = TessrinTest::binaryRoundTrip(source);
    ASSERT_TRUE(loaded);
    expectSame(*loaded, *source);
}

namespace {

const char* const columnNames[] = {"max_iter", "f_to_l", "x_to_l", "g_to_l", "eps_fcn", "max_f_eval"};

// A table with one text row holding the given texts under the six names,
// leaving out the column named by `skip`.
std::shared_ptr<const DataTable> table(const std::vector<std::string>& texts, const std::string& skip = "") {
    auto t = std::make_shared<DataTable>("lm");
    t->addColumn("comment", std::vector<std::string>{"ignored"});
    for (std::size_t i = 0; i < 6; ++i)
        if (columnNames[i] != skip) t->addColumn(columnNames[i], std::vector<std::string>{texts[i]});
    return t;
}

}  // namespace

TEST(LevenbergMarquardtParameter, FromTable) {
    const LevenbergMarquardtParameter p("from table", table({"+20", "1e-9", "NaN", "-inf", "0.5", "-3"}));
    EXPECT_EQ(p.getObjectId(), "from table");
    EXPECT_EQ(p.maxIter, 20);
    EXPECT_EQ(p.fTol, 1e-9);
    EXPECT_TRUE(std::isnan(p.xTol));
    EXPECT_EQ(p.gTol, -HUGE_VAL);
    EXPECT_EQ(p.epsfcn, 0.5);
    EXPECT_EQ(p.maxFEval, -3);
}

TEST(LevenbergMarquardtParameter, TableErrors) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    const std::vector<std::string> good{"20", "1e-9", "1e-9", "1e-9", "1e-9", "50"};
    for (const char* bad : {"20.0", " 20", "2147483648", "twenty"}) {
        std::vector<std::string> texts = good;
        texts[0] = bad;
        EXPECT_EQ(TessrinTest::errorOf([&] { LevenbergMarquardtParameter("p", table(texts)); }),
                  "bad lexical cast: source type value could not be interpreted as target")
            << bad;
    }
    std::vector<std::string> texts = good;
    texts[1] = "1e-9x";
    EXPECT_EQ(TessrinTest::errorOf([&] { LevenbergMarquardtParameter("p", table(texts)); }),
              "bad lexical cast: source type value could not be interpreted as target");

    EXPECT_EQ(TessrinTest::messageOf([&] { LevenbergMarquardtParameter("p", table(good, "eps_fcn")); }),
              "Exception Column with name eps_fcn not found!");
    EXPECT_EQ(TessrinTest::messageOf([&] { LevenbergMarquardtParameter("p", table(good, "max_iter")); }),
              "Exception Column with name max_iter not found!");

    auto numeric = std::make_shared<DataTable>("lm");
    numeric->addColumn("max_iter", std::vector<double>{20.0});
    EXPECT_EQ(TessrinTest::messageOf([&] { LevenbergMarquardtParameter("p", numeric); }),
              "Exception Column with name max_iter holds no text value");
    auto empty = std::make_shared<DataTable>("lm");
    empty->addColumn("max_iter", DataTable::STRING);
    EXPECT_EQ(TessrinTest::messageOf([&] { LevenbergMarquardtParameter("p", empty); }),
              "Exception Column with name max_iter holds no text value");
}

}  // namespace LevenbergMarquardtParameterTestUnit
}  // namespace
