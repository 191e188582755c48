#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <cereal/types/memory.hpp>

#include "Finance/PathGeneration/PathGeneratorParameter.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace PathGeneratorParameterTestUnit {

using Zureduzad::Finance::PathGeneration::PathGeneratorParameter;

TEST(PathGeneratorParameter, DefaultsLayoutAndRoundTrip) {
    auto p = std::make_shared<PathGeneratorParameter>();
    EXPECT_EQ(p->getObjectId(), "PathGeneratorParameter_DEFAULT");
    EXPECT_EQ(p->getClassName(), "PathGeneratorParameter");
    EXPECT_EQ(p->numberOfSimulations, 10000u);
    EXPECT_EQ(p->numberOfTimeStepsPerYear, 50u);
    EXPECT_EQ(p->maxNumThreads, 1u);
    EXPECT_EQ(p->rngSeed, 0u);
    EXPECT_EQ(p->numberOfCheckpoints, 1u);
    EXPECT_FALSE(p->includeSimTimesInCheckpoints);

    p->numberOfSimulations = 7;
    p->numberOfTimeStepsPerYear = 8;
    p->maxNumThreads = 9;
    p->numberOfCheckpoints = 10;
    p->includeSimTimesInCheckpoints = true;
    p->rngSeed = 11;
    const std::string text = TessrinTest::jsonText(*p);
    std::size_t last = 0;
    for (const char* k : {"BaseObject", "numberOfSimulations", "maxNumThreads", "numberOfTimeStepsPerYear",
                          "numberOfCheckpoints", "includeSimTimesInCheckpoints", "rngSeed"}) {
        const auto at = text.find(std::string("\"") + k + "\"", last);
        ASSERT_NE(at, std::string::npos) << k;
        last = at;
    }
    EXPECT_EQ(text.find("BaseParameter"), std::string::npos);
    for (const auto& back :
         {TessrinTest::fromJsonText<PathGeneratorParameter>(text), TessrinTest::binaryRoundTrip(*p)}) {
        EXPECT_EQ(back.numberOfSimulations, 7u);
        EXPECT_EQ(back.numberOfTimeStepsPerYear, 8u);
        EXPECT_EQ(back.maxNumThreads, 9u);
        EXPECT_EQ(back.numberOfCheckpoints, 10u);
        EXPECT_TRUE(back.includeSimTimesInCheckpoints);
        EXPECT_EQ(back.rngSeed, 11u);
        EXPECT_EQ(back.getUID(), p->getUID());
    }
    const auto copy = Zureduzad::Utilities::Clonable::cloneObject<PathGeneratorParameter>(p);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->rngSeed, 11u);
}

TEST(PathGeneratorParameter, AssignmentIsRefused) {
    PathGeneratorParameter a;
    const PathGeneratorParameter b;
    a.numberOfSimulations = 5;
    EXPECT_RAISES(a = b, "Exception Not implemented.");
    EXPECT_EQ(a.numberOfSimulations, 5u);
}

}  // namespace PathGeneratorParameterTestUnit
}  // namespace
