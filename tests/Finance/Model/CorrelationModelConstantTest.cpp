#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Finance/Model/CorrelationModelConstant.h"
#include "Finance/PathGeneration/ConstantCorrelationGaussianGenerator.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ErrorText.h"

namespace {
namespace CorrelationModelConstantTestUnit {

using Zureduzad::Finance::CorrelationModel;
using Zureduzad::Finance::CorrelationModelConstant;
using Zureduzad::Finance::PathGeneration::ConstantCorrelationGaussianGenerator;
using Zureduzad::Finance::PathGeneration::StateAccess;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::Matrix;

const StateAccess kNoState = [](std::vector<double>&, std::size_t) {};

TEST(CorrelationModelConstant, GeneratorsFollowTheMatrixAndTheSeed) {
    Matrix c(2, 2);
    c(0, 0) = c(1, 1) = 1.0;
    c(0, 1) = c(1, 0) = -0.4;
    std::shared_ptr<CorrelationModel> model = std::make_shared<CorrelationModelConstant>(c);
    c(0, 1) = 0.9;  // the model holds its own copy
    EXPECT_FALSE(model->simulateDividends());

    auto a = model->createProcessRandomNumberGenerator(11);
    auto b = model->createProcessRandomNumberGenerator(11);
    ASSERT_NE(a, b);
    auto* ga = dynamic_cast<ConstantCorrelationGaussianGenerator*>(a.get());
    ASSERT_NE(ga, nullptr);
    EXPECT_FALSE(ga->antithetic());
    EXPECT_EQ(ga->seed(), 11u);
    EXPECT_EQ(ga->correlation()(0, 1), -0.4);
    EXPECT_DOUBLE_EQ(a->getCholeskyDecompOfCurrentProxyCorrelationMatrix()(1, 1), std::sqrt(1.0 - 0.16));

    const Grid1D grid(std::vector<double>{0.0, 0.5});
    a->set(1, 2, grid, 0, nullptr);
    b->set(1, 2, grid, 0, nullptr);
    a->setTime(0, kNoState);
    b->setTime(0, kNoState);
    double x[2], y[2], prev[2] = {0.0, 0.0};
    for (int k = 0; k < 6; ++k) {
        a->draw(x, k, kNoState);
        b->draw(y, k, kNoState);
        EXPECT_EQ(x[0], y[0]);
        EXPECT_EQ(x[1], y[1]);
        EXPECT_NE(x[0], -prev[0]);  // never antithetic
        prev[0] = x[0];
    }
}

// Saved through a pointer to the base under its registered name, the matrix
// comes back entry for entry; a stored matrix that is no correlation matrix,
// or whose rows differ in length, is refused as the constructor refuses it.
TEST(CorrelationModelConstant, SavesAndLoadsThroughItsBase) {
    Matrix c(3, 3, 0.25);
    for (std::size_t i = 0; i < 3; ++i) c(i, i) = 1.0;
    c(0, 2) = c(2, 0) = -0.6;
    const std::shared_ptr<CorrelationModel> held = std::make_shared<CorrelationModelConstant>(c);
    const std::string text = TessrinTest::jsonText(held);
    EXPECT_NE(text.find("\"polymorphic_name\": \"Finance::CorrelationModelConstant\""), std::string::npos);
    for (const auto& back : {TessrinTest::fromJsonText<std::shared_ptr<CorrelationModel> >(text),
                             TessrinTest::binaryRoundTrip(held)}) {
        const auto typed = std::dynamic_pointer_cast<CorrelationModelConstant>(back);
        ASSERT_TRUE(typed);
        ASSERT_EQ(typed->correlation().size1(), 3u);
        ASSERT_EQ(typed->correlation().size2(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ(typed->correlation()(i, j), c(i, j)) << i << j;
    }
    const auto edited = [&text](const std::string& from, const std::string& to) {
        std::string t = text;
        const std::size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return t.replace(at, from.size(), to);
    };
    EXPECT_RAISES_STARTING(TessrinTest::fromJsonText<std::shared_ptr<CorrelationModel> >(edited("-0.6", "5.0")),
                           "Exception Correlation 5 at (0, 2) is not a number in [-1, 1]");
    EXPECT_ANY_THROW(TessrinTest::fromJsonText<std::shared_ptr<CorrelationModel> >(edited("-0.6", "-0.6, 0.1")));
}

TEST(CorrelationModelConstant, ScalarMatrixAndFailures) {
    Matrix one(1, 1, 0.3);
    CorrelationModelConstant m1(one);
    EXPECT_EQ(m1.createProcessRandomNumberGenerator(0)->getCholeskyDecompOfCurrentProxyCorrelationMatrix()(0, 0), 1.0);

    Matrix bad(2, 2, 1.0);
    CorrelationModelConstant m2(bad);  // entries in range, but singular: found by the factorisation
    EXPECT_RAISES(m2.createProcessRandomNumberGenerator(1),
                  "Exception Cholesky decomposition failed: the correlation matrix [[1, 1], [1, 1]] is not positive "
                  "definite: row 0 and row 1 (1) move as one; give correlations strictly between -1 and 1 (e.g. 0.99 "
                  "for 1), or drop one name of each such pair");
    EXPECT_EQ(m2.correlation()(0, 1), 1.0);
}

// A correlation of -inf was kept and reached the paths; 5 or NaN likewise.
TEST(CorrelationModelConstant, RefusesEntriesThatAreNotCorrelations) {
    const struct {
        double entry;
        const char* message;
    } cases[] = {{-HUGE_VAL, "Exception Correlation -inf at (0, 1) is not a number in [-1, 1]"},
                 {std::nan(""), "Exception Correlation nan at (0, 1) is not a number in [-1, 1]"},
                 {5.0, "Exception Correlation 5 at (0, 1) is not a number in [-1, 1]"},
                 {-1.0000001, "Exception Correlation -1 at (0, 1) is not a number in [-1, 1]"}};
    for (const auto& c : cases) {
        Matrix m(2, 2, 1.0);
        m(0, 1) = c.entry;
        m(1, 0) = 0.5;
        EXPECT_RAISES(CorrelationModelConstant{m}, c.message);
    }
    EXPECT_RAISES(CorrelationModelConstant(Matrix(2, 3, 0.0)), "Exception Correlation matrix of 2 x 3 entries is not square");
    Matrix edge(2, 2, 1.0);
    edge(0, 1) = edge(1, 0) = -1.0;
    EXPECT_NO_THROW(CorrelationModelConstant::checkCorrelationMatrix(edge));
}

}  // namespace CorrelationModelConstantTestUnit
}  // namespace
