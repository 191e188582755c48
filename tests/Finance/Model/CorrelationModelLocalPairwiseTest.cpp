#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Model/CorrelationModelConstant.h"
#include "Finance/Model/CorrelationModelLocalPairwise.h"
#include "Finance/PathGeneration/UniversalPairLocalCorrelationGaussianGeneratorNew.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ErrorText.h"

namespace {
namespace CorrelationModelLocalPairwiseTestUnit {

using Zureduzad::Finance::CorrelationModel;
using Zureduzad::Finance::CorrelationModelConstant;
using Zureduzad::Finance::CorrelationModelLocalPairwise;
using Zureduzad::Finance::PathGeneration::UniversalPairLocalCorrelationGaussianGeneratorNew;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::Matrix;

Matrix filled(std::size_t n, double offDiagonal) {
    Matrix c(n, n, offDiagonal);
    for (std::size_t i = 0; i < n; ++i) c(i, i) = 1.0;
    return c;
}

CorrelationModelLocalPairwise modelOf(std::size_t n = 2) {
    std::vector<std::string> ids;
    std::vector<double> scales;
    for (std::size_t i = 0; i < n; ++i) {
        ids.push_back("UDL" + std::to_string(i));
        scales.push_back(100.0 + i);
    }
    return CorrelationModelLocalPairwise(filled(n, 0.6), filled(n, 0.1), ids,
                                         Grid1D(std::vector<double>{0.9, 1.1}), scales);
}

Matrix functionOf(double a, double b, double c, double d) {
    Matrix g(2, 2);
    g(0, 0) = a;
    g(0, 1) = b;
    g(1, 0) = c;
    g(1, 1) = d;
    return g;
}

bool sameMatrix(const Matrix& a, const Matrix& b) {
    if (a.size1() != b.size1() || a.size2() != b.size2()) return false;
    for (std::size_t i = 0; i < a.size1(); ++i)
        for (std::size_t j = 0; j < a.size2(); ++j)
            if (a(i, j) != b(i, j)) return false;
    return true;
}

void expectSameModel(const CorrelationModelLocalPairwise& a, const CorrelationModelLocalPairwise& b) {
    EXPECT_TRUE(sameMatrix(a.base_correlation_matrix, b.base_correlation_matrix));
    EXPECT_TRUE(sameMatrix(a.worst_case_correlation_matrix, b.worst_case_correlation_matrix));
    ASSERT_EQ(a.local_correlation_function.size(), b.local_correlation_function.size());
    for (std::size_t k = 0; k < a.local_correlation_function.size(); ++k)
        EXPECT_TRUE(sameMatrix(a.local_correlation_function[k], b.local_correlation_function[k]));
    EXPECT_EQ(a.constituentsForBaseCorrelationMatrix, b.constituentsForBaseCorrelationMatrix);
    EXPECT_EQ(a.timeGrid.getGridPoints(), b.timeGrid.getGridPoints());
    EXPECT_EQ(a.moneynessGrid.getGridPoints(), b.moneynessGrid.getGridPoints());
    EXPECT_EQ(a.moneynessScales, b.moneynessScales);
    EXPECT_EQ(a.piecewiseConstantInTime, b.piecewiseConstantInTime);
}

TEST(CorrelationModelLocalPairwise, DescribesItselfAndMakesItsGenerator) {
    static_assert(std::has_virtual_destructor<CorrelationModel>::value, "models are destroyed through the base");
    const CorrelationModelLocalPairwise model = modelOf();
    EXPECT_EQ(model.getObjectType(), "CorrelationModelLocalPairwise");
    EXPECT_TRUE(model.simulateDividends());
    EXPECT_FALSE(CorrelationModelConstant(filled(2, 0.0)).simulateDividends());
    const CorrelationModel& base = model;
    auto gen = base.createProcessRandomNumberGenerator(9);
    auto* typed = dynamic_cast<UniversalPairLocalCorrelationGaussianGeneratorNew*>(gen.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->dimension(), 2u);
    EXPECT_EQ(typed->seed(), 9u);
    EXPECT_FALSE(typed->flag());
    EXPECT_NE(base.createProcessRandomNumberGenerator(9), gen);
}

TEST(CorrelationModelLocalPairwise, AddsFunctionsOnlyAfterTheLastTimePoint) {
    for (double first : {-1.0, 0.0, 0.5}) {
        CorrelationModelLocalPairwise model = modelOf();
        model.addLocalCorrelationFunction(first, functionOf(1, 1, 1, 1));
        EXPECT_EQ(model.timeGrid.getGridPoints(), std::vector<double>{first});
    }
    CorrelationModelLocalPairwise model = modelOf();
    model.addLocalCorrelationFunction(0.5, functionOf(1, 2, 3, 4));
    model.addLocalCorrelationFunction(1.0, functionOf(5, 6, 7, 8));
    EXPECT_EQ(model.timeGrid.getGridPoints(), (std::vector<double>{0.5, 1.0}));
    ASSERT_EQ(model.local_correlation_function.size(), 2u);
    EXPECT_EQ(model.local_correlation_function[0](1, 0), 3.0);
    EXPECT_EQ(model.local_correlation_function[1](0, 1), 6.0);
    for (double t : {1.0, 0.7}) {
        EXPECT_RAISES(model.addLocalCorrelationFunction(t, functionOf(0, 0, 0, 0)),
                      "Exception The correlation function must be added after the last timepoint.");
        EXPECT_EQ(model.timeGrid.size(), 2u);
        EXPECT_EQ(model.local_correlation_function.size(), 2u);
    }
    model.setMoneynessScales({1.0, 2.0, 3.0});
    EXPECT_EQ(model.moneynessScales, (std::vector<double>{1.0, 2.0, 3.0}));
    // The copy is deep.
    CorrelationModelLocalPairwise copy = model;
    copy.local_correlation_function[0](0, 0) = -5.0;
    copy.setMoneynessScales({7.0, 7.0});
    EXPECT_EQ(model.local_correlation_function[0](0, 0), 1.0);
    EXPECT_EQ(model.moneynessScales.size(), 3u);
}

// Sizes that do not fit are refused at construction, at load and when a
// generator is made, instead of being read past their ends while drawing.
TEST(CorrelationModelLocalPairwise, RefusesSizesThatDoNotFit) {
    const std::vector<std::string> ids{"A", "B"};
    const Grid1D grid(std::vector<double>{0.9, 1.1});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        Matrix base, worst;
        std::vector<std::string> ids;
        Grid1D grid;
        std::vector<double> scales;
        std::string error;
    };
    Matrix nanBase = filled(2, 0.6);
    nanBase(1, 0) = nan;
    const Case cases[] = {
        {Matrix(0, 0), Matrix(0, 0), {}, grid, {},
         "Exception Error: the base correlation matrix must be square and not empty, found 0 x 0"},
        {Matrix(2, 3, 0.0), filled(2, 0.1), ids, grid, {1.0, 1.0},
         "Exception Error: the base correlation matrix must be square and not empty, found 2 x 3"},
        {filled(2, 0.6), filled(3, 0.1), ids, grid, {1.0, 1.0},
         "Exception Error: the worst case correlation matrix must be 2 x 2, found 3 x 3"},
        {nanBase, filled(2, 0.1), ids, grid, {1.0, 1.0}, "Exception Error: the correlation matrices must be finite"},
        {filled(2, 0.6), filled(2, 0.1), {"A"}, grid, {1.0, 1.0},
         "Exception Error: 1 constituents for a 2 x 2 correlation matrix"},
        {filled(2, 0.6), filled(2, 0.1), ids, grid, {1.0}, "Exception Error: 1 moneyness scales for 2 constituents"},
        {filled(2, 0.6), filled(2, 0.1), ids, grid, {1.0, 0.0},
         "Exception Error: the moneyness scale 1 must be finite and not zero, found 0"},
        {filled(2, 0.6), filled(2, 0.1), ids, Grid1D(), {1.0, 1.0}, "Exception Error: the moneyness grid is empty"},
    };
    for (const Case& c : cases)
        EXPECT_RAISES(CorrelationModelLocalPairwise(c.base, c.worst, c.ids, c.grid, c.scales), c.error);

    CorrelationModelLocalPairwise model = modelOf();
    model.addLocalCorrelationFunction(0.0, Matrix(3, 3, 1.0));
    EXPECT_RAISES(model.createProcessRandomNumberGenerator(1),
                  "Exception Error: the correlation function 0 must be 2 x 2, found 3 x 3");
    model = modelOf();
    model.setMoneynessScales({100.0});
    EXPECT_RAISES(model.createProcessRandomNumberGenerator(1),
                  "Exception Error: 1 moneyness scales for 2 constituents");
    model = modelOf();
    model.local_correlation_function.push_back(functionOf(1, 1, 1, 1));
    EXPECT_RAISES(model.createProcessRandomNumberGenerator(1),
                  "Exception Error: 1 correlation functions for 0 time points");
    model = modelOf();
    model.addLocalCorrelationFunction(0.0, functionOf(1, nan, 1, 1));
    EXPECT_RAISES(model.createProcessRandomNumberGenerator(1),
                  "Exception Error: the correlation function 0 must be finite");
}

TEST(CorrelationModelLocalPairwise, PersistsItsFieldsInOrder) {
    CorrelationModelLocalPairwise model = modelOf(3);
    model.base_correlation_matrix(2, 1) = model.base_correlation_matrix(1, 2) = 0.25;
    model.addLocalCorrelationFunction(0.5, functionOf(0.1, 0.2, 0.3, 0.4));
    model.addLocalCorrelationFunction(2.0, functionOf(1.0, 0.9, 0.8, 0.7));

    const std::string text = TessrinTest::jsonText(model);
    std::size_t last = 0;
    for (const char* key : {"\"base_correlation_matrix\"", "\"worst_case_correlation_matrix\"",
                            "\"local_correlation_function\"", "\"constituentsForBaseCorrelationMatrix\"",
                            "\"timeGrid\"", "\"moneynessGrid\"", "\"moneynessScales\""}) {
        const std::size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GT(at, last) << key;
        last = at;
    }
    EXPECT_NE(text.find("\"grid_\""), std::string::npos);
    expectSameModel(TessrinTest::fromJsonText<CorrelationModelLocalPairwise>(text), model);
    expectSameModel(TessrinTest::binaryRoundTrip(model), model);

    // Through a pointer to the base, under the registered name.
    const std::shared_ptr<CorrelationModel> held = std::make_shared<CorrelationModelLocalPairwise>(model);
    const std::string polymorphic = TessrinTest::jsonText(held);
    EXPECT_NE(polymorphic.find("\"polymorphic_name\": \"Finance::CorrelationModelLocalPairwise\""),
              std::string::npos);
    for (const auto& back : {TessrinTest::fromJsonText<std::shared_ptr<CorrelationModel> >(polymorphic),
                             TessrinTest::binaryRoundTrip(held)}) {
        auto typed = std::dynamic_pointer_cast<CorrelationModelLocalPairwise>(back);
        ASSERT_TRUE(typed);
        expectSameModel(*typed, model);
    }
}

// How time reads the functions travels with the model, after the scales; a
// model stored before it was written (version 0, without the key) reads
// them linearly, as it always did.
TEST(CorrelationModelLocalPairwise, PersistsHowTimeReadsItsFunctions) {
    CorrelationModelLocalPairwise model = modelOf(2);
    model.addLocalCorrelationFunction(0.5, functionOf(0.1, 0.2, 0.3, 0.4));
    EXPECT_FALSE(model.piecewiseConstantInTime);
    const std::string linear = TessrinTest::jsonText(model);
    model.setPiecewiseConstantInTime(true);
    const std::string text = TessrinTest::jsonText(model);
    const std::size_t key = text.find("\"piecewiseConstantInTime\": true");
    ASSERT_NE(key, std::string::npos) << text;
    EXPECT_GT(key, text.find("\"moneynessScales\""));
    expectSameModel(TessrinTest::fromJsonText<CorrelationModelLocalPairwise>(text), model);
    expectSameModel(TessrinTest::binaryRoundTrip(model), model);

    std::string older = linear;
    const std::size_t at = older.find("\"piecewiseConstantInTime\"");
    ASSERT_NE(at, std::string::npos) << older;
    older.erase(older.rfind(',', at), older.find('\n', at) - older.rfind(',', at));
    const std::size_t version = older.find("\"cereal_class_version\": 1");
    ASSERT_NE(version, std::string::npos) << older;
    older.replace(version, std::string("\"cereal_class_version\": 1").size(), "\"cereal_class_version\": 0");
    const auto read = TessrinTest::fromJsonText<CorrelationModelLocalPairwise>(older);
    EXPECT_FALSE(read.piecewiseConstantInTime);
    model.setPiecewiseConstantInTime(false);
    expectSameModel(read, model);
}

// A stored model whose sizes do not fit is refused on reading.
TEST(CorrelationModelLocalPairwise, LoadValidatesTheStoredSizes) {
    CorrelationModelLocalPairwise model = modelOf(2);
    model.addLocalCorrelationFunction(0.5, functionOf(0.1, 0.2, 0.3, 0.4));
    const std::string good = TessrinTest::jsonText(model);
    const auto edited = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    // Scales: 100 and 101; drop the second.
    const std::string scalesKey = "\"moneynessScales\": [";
    const std::size_t at = good.find(scalesKey);
    ASSERT_NE(at, std::string::npos);
    std::string fewerScales = good;
    const std::size_t comma = fewerScales.find(',', at);
    const std::size_t close = fewerScales.find(']', at);
    fewerScales.erase(comma, close - comma);
    EXPECT_RAISES(TessrinTest::fromJsonText<CorrelationModelLocalPairwise>(fewerScales),
                  "Exception Error: 1 moneyness scales for 2 constituents");
    EXPECT_RAISES(TessrinTest::fromJsonText<CorrelationModelLocalPairwise>(edited("\"UDL1\"", "\"UDL1\", \"X\"")),
                  "Exception Error: 3 constituents for a 2 x 2 correlation matrix");
    EXPECT_RAISES_STARTING(TessrinTest::fromJsonText<CorrelationModelLocalPairwise>(edited("0.9,", "1.2,")),
                           "Exception Error: gridpoints are not monotonically increasing");
}

// Generators copy what they need: the model may change or vanish afterwards.
TEST(CorrelationModelLocalPairwise, GeneratorsOutliveAndIgnoreLaterChanges) {
    auto model = std::make_shared<CorrelationModelLocalPairwise>(modelOf(2));
    model->addLocalCorrelationFunction(0.0, functionOf(1, 1, 1, 1));
    auto gen = model->createProcessRandomNumberGenerator(3);
    model->local_correlation_function[0] = functionOf(0, 0, 0, 0);
    model.reset();
    gen->set(0, 1, Grid1D(std::vector<double>{0.0, 1.0}), 1, nullptr);
    const auto state = [](std::vector<double>& v, std::size_t) { v.assign({100.0, 101.0}); };
    gen->setTime(0, state);
    double out[2];
    gen->draw(out, 0, state);
    const auto& typed = static_cast<const UniversalPairLocalCorrelationGaussianGeneratorNew&>(*gen);
    EXPECT_EQ(typed.currentCorrelationMatrix()(1, 0), 0.6);
}

}  // namespace CorrelationModelLocalPairwiseTestUnit
}  // namespace
