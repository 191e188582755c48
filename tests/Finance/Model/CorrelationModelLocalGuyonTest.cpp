#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Finance/Model/CorrelationModel.h"
#include "Finance/Model/CorrelationModelLocalGuyon.h"
#include "Finance/PathGeneration/GuyonLocalCorrelationGaussianGeneratorNew.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "support/ErrorText.h"
#include "support/GuyonTestSupport.h"

namespace {
namespace CorrelationModelLocalGuyonTestUnit {

using Zureduzad::Finance::CorrelationModel;
using Zureduzad::Finance::CorrelationModelLocalGuyon;
using Zureduzad::Finance::PathGeneration::GuyonLocalCorrelationGaussianGeneratorNew;
using Zureduzad::Finance::PathGeneration::StateAccess;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::Matrix;
using TessrinTest::guyonFlatCorrelation;
using TessrinTest::guyonMatrixOf;
using TessrinTest::guyonStateRow;

// The fields of a model, changed case by case before building it.
struct Fields {
    Matrix base = guyonFlatCorrelation(2, 0.5);
    Matrix worst = guyonFlatCorrelation(2, 0.9);
    Matrix lambda = guyonMatrixOf({{0.2, 0.6}, {0.4, 0.8}});
    std::vector<double> times{0.5, 1.0};
    std::vector<double> index{90.0, 110.0};
    std::vector<std::string> constituents{"A", "B"};
    std::vector<double> weights{0.5, 0.5};
    std::vector<double> aux{95.0, 105.0};
    CorrelationModelLocalGuyon build() const {
        return CorrelationModelLocalGuyon(base, worst, lambda, times, index, "IDX", constituents, weights, true, aux);
    }
};

// lambda of the first draw at time 0 (the first row of the table) of a
// generator of the model, for both spots at the given level.
double firstLambda(const CorrelationModelLocalGuyon& model, double spot) {
    auto g = model.createProcessRandomNumberGenerator(3)->clone();
    g->set(0, 1, Grid1D(std::vector<double>{0.0, 1.0}), 1, nullptr);
    g->setTime(0, {});
    std::vector<double> out(2);
    const StateAccess state = [spot](std::vector<double>& s, std::size_t) { s = guyonStateRow({spot, spot}, {}); };
    g->draw(out.data(), 0, state);
    return std::static_pointer_cast<GuyonLocalCorrelationGaussianGeneratorNew>(g)->lastLambda();
}

TEST(CorrelationModelLocalGuyon, DescribesItselfAndMakesGuyonGenerators) {
    const CorrelationModelLocalGuyon model = Fields().build();
    EXPECT_EQ(model.getObjectType(), "CorrelationModelLocalGuyon");
    EXPECT_TRUE(model.simulateDividends());
    EXPECT_EQ(model.numberOfConstituents(), 2u);
    EXPECT_EQ(model.indexName(), "IDX");
    EXPECT_TRUE(model.auxiliaryFlag());
    auto g = std::dynamic_pointer_cast<GuyonLocalCorrelationGaussianGeneratorNew>(
        model.createProcessRandomNumberGenerator(42));
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->flag());
    EXPECT_EQ(g->seed(), 42u);
    EXPECT_EQ(g->dimension(), 2u);
    // I = 0.5 * 100 + 0.5 * 100 = 100, half way between 0.2 and 0.6.
    EXPECT_NEAR(firstLambda(model, 100.0), 0.4, 1e-15);
}

// A model destroyed through its base (the destructor is virtual) and a
// generator that outlives its model.
TEST(CorrelationModelLocalGuyon, GeneratorOutlivesTheModel) {
    std::unique_ptr<CorrelationModel> model(new CorrelationModelLocalGuyon(Fields().build()));
    auto g = model->createProcessRandomNumberGenerator(1);
    model.reset();
    auto clone = g->clone();
    clone->set(0, 1, Grid1D(std::vector<double>{0.0, 1.0}), 1, nullptr);
    clone->setTime(0, {});
    std::vector<double> out(2);
    clone->draw(out.data(), 0, [](std::vector<double>& s, std::size_t) { s = guyonStateRow({90.0, 90.0}, {}); });
    EXPECT_TRUE(std::isfinite(out[0]) && std::isfinite(out[1]));
}

// A copy whose index levels are shifted makes generators that read the
// shifted grid; the generators of the original keep the old one.
TEST(CorrelationModelLocalGuyon, ShiftedCopyReadsTheShiftedGrid) {
    const CorrelationModelLocalGuyon model = Fields().build();
    CorrelationModelLocalGuyon shifted(model);
    shifted.shiftIndexLevels(10.0);
    shifted.setIndexName("shifted index");
    EXPECT_EQ(shifted.indexGrid(), (std::vector<double>{100.0, 120.0}));
    EXPECT_EQ(shifted.auxiliaryIndexLevels(), (std::vector<double>{105.0, 115.0}));
    EXPECT_EQ(model.indexGrid(), (std::vector<double>{90.0, 110.0}));
    EXPECT_EQ(model.indexName(), "IDX");
    EXPECT_NEAR(firstLambda(shifted, 100.0), 0.2, 1e-15);
    EXPECT_NEAR(firstLambda(model, 100.0), 0.4, 1e-15);
    EXPECT_RAISES(shifted.shiftIndexLevels(std::nan("")), "Exception Error: the index shift is not finite");
    // Both points round to the same number: no grid any more.
    EXPECT_RAISES_STARTING(shifted.shiftIndexLevels(std::numeric_limits<double>::max()),
                           "Exception Error: gridpoints are not monotonically increasing");
    EXPECT_EQ(shifted.indexGrid(), (std::vector<double>{100.0, 120.0}));
}

// Sizes and values are checked when the model is built.
TEST(CorrelationModelLocalGuyon, ConstructionChecks) {
    struct Case {
        const char* what;
        void (*change)(Fields&);
        std::string message;
    };
    const std::vector<Case> cases = {
        {"empty base", [](Fields& f) { f.base = Matrix(); }, "Exception Error: the base correlation matrix is empty"},
        {"base not square", [](Fields& f) { f.base = Matrix(2, 3, 0.0); },
         "Exception Error: the base correlation matrix is 2 x 3, not square"},
        {"worst case 3 x 3", [](Fields& f) { f.worst = guyonFlatCorrelation(3, 0.1); },
         "Exception Error: the worst-case correlation matrix is 3 x 3, not 2 x 2"},
        {"worst case not finite", [](Fields& f) { f.worst(1, 0) = std::nan(""); },
         "Exception Error: a correlation matrix holds a value that is not finite"},
        {"empty time grid", [](Fields& f) { f.times.clear(); },
         "Exception Error: the time grid must hold at least one finite point"},
        {"time grid not increasing", [](Fields& f) { f.times = {1.0, 1.0}; },
         "Exception Error: gridpoints are not monotonically increasing: 1 1 at position 1"},
        {"infinite time", [](Fields& f) { f.times[1] = std::numeric_limits<double>::infinity(); },
         "Exception Error: the time grid must hold at least one finite point"},
        {"empty index grid", [](Fields& f) { f.index.clear(); },
         "Exception Error: the index grid must hold at least one finite point"},
        {"index grid decreasing", [](Fields& f) { f.index = {110.0, 90.0}; },
         "Exception Error: gridpoints are not monotonically increasing: 110 90 at position 1"},
        {"lambda rows", [](Fields& f) { f.lambda = guyonMatrixOf({{0.2, 0.6}}); },
         "Exception Error: the lambda table is 1 x 2, not 2 x 2 (time grid x index grid)"},
        {"lambda columns", [](Fields& f) { f.lambda = Matrix(2, 3, 0.5); },
         "Exception Error: the lambda table is 2 x 3, not 2 x 2 (time grid x index grid)"},
        {"lambda not finite", [](Fields& f) { f.lambda(1, 1) = std::nan(""); },
         "Exception Error: the lambda table holds a value that is not finite"},
        {"constituents", [](Fields& f) { f.constituents = {"A"}; },
         "Exception Error: 1 constituents for a correlation matrix of size 2"},
        {"weights", [](Fields& f) { f.weights = {1.0, 1.0, 1.0}; },
         "Exception Error: 3 index weights for a correlation matrix of size 2"},
        {"weight not finite", [](Fields& f) { f.weights[0] = std::nan(""); },
         "Exception Error: an index weight or auxiliary index level is not finite"},
        {"base not positive definite", [](Fields& f) { f.base = guyonFlatCorrelation(2, 1.5); },
         "Exception no cholesky decomposition of base correlation matrix possible"},
    };
    for (const Case& c : cases) {
        Fields f;
        c.change(f);
        EXPECT_RAISES(f.build(), c.message) << c.what;
    }
}

}  // namespace CorrelationModelLocalGuyonTestUnit
}  // namespace
