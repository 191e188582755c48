#include "Finance/Model/CorrelationModelLocalGuyon.h"

#include <cmath>

#include "Finance/PathGeneration/GuyonLocalCorrelationGaussianGeneratorNew.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/CholeskyDecomposition.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using Numerics::LinearAlgebra::allFinite;

CorrelationModelLocalGuyon::CorrelationModelLocalGuyon(
    const Matrix& baseCorrelationMatrix, const Matrix& worstCaseCorrelationMatrix, const Matrix& lambdaValues,
    const std::vector<double>& timeGrid, const std::vector<double>& indexGrid, const std::string& indexName,
    const std::vector<std::string>& constituents, const std::vector<double>& indexWeights, bool auxiliaryFlag,
    const std::vector<double>& auxiliaryIndexLevels)
    : base_correlation_matrix_(baseCorrelationMatrix),
      worst_case_correlation_matrix_(worstCaseCorrelationMatrix),
      lambdaValues_(lambdaValues),
      timeGrid_(timeGrid),
      indexGrid_(indexGrid),
      indexName_(indexName),
      constituents_(constituents),
      indexWeights_(indexWeights),
      auxiliaryFlag_(auxiliaryFlag),
      auxiliaryIndexLevels_(auxiliaryIndexLevels) {
    validate_();
}

void CorrelationModelLocalGuyon::validate_() const {
    const std::size_t n = base_correlation_matrix_.size1();
    ZUR_REQUIRE(n > 0, "Error: the base correlation matrix is empty");
    ZUR_REQUIRE(base_correlation_matrix_.size2() == n, "Error: the base correlation matrix is "
                                                           << n << " x " << base_correlation_matrix_.size2()
                                                           << ", not square");
    ZUR_REQUIRE(worst_case_correlation_matrix_.size1() == n && worst_case_correlation_matrix_.size2() == n,
                "Error: the worst-case correlation matrix is " << worst_case_correlation_matrix_.size1() << " x "
                                                               << worst_case_correlation_matrix_.size2() << ", not "
                                                               << n << " x " << n);
    ZUR_REQUIRE(allFinite(base_correlation_matrix_) && allFinite(worst_case_correlation_matrix_),
                "Error: a correlation matrix holds a value that is not finite");
    ZUR_REQUIRE(!timeGrid_.empty() && allFinite(timeGrid_), "Error: the time grid must hold at least one finite point");
    Numerics::Grid::Grid1D::check(timeGrid_);
    ZUR_REQUIRE(!indexGrid_.empty() && allFinite(indexGrid_),
                "Error: the index grid must hold at least one finite point");
    Numerics::Grid::Grid1D::check(indexGrid_);
    ZUR_REQUIRE(lambdaValues_.size1() == timeGrid_.size() && lambdaValues_.size2() == indexGrid_.size(),
                "Error: the lambda table is " << lambdaValues_.size1() << " x " << lambdaValues_.size2() << ", not "
                                              << timeGrid_.size() << " x " << indexGrid_.size()
                                              << " (time grid x index grid)");
    ZUR_REQUIRE(allFinite(lambdaValues_), "Error: the lambda table holds a value that is not finite");
    ZUR_REQUIRE(constituents_.size() == n,
                "Error: " << constituents_.size() << " constituents for a correlation matrix of size " << n);
    ZUR_REQUIRE(indexWeights_.size() == n,
                "Error: " << indexWeights_.size() << " index weights for a correlation matrix of size " << n);
    ZUR_REQUIRE(allFinite(indexWeights_) && allFinite(auxiliaryIndexLevels_),
                "Error: an index weight or auxiliary index level is not finite");
    Matrix factor(n, n, 0.0);
    ZUR_REQUIRE(Numerics::LinearAlgebra::CholeskyDecomposition::compute(factor, base_correlation_matrix_),
                "no cholesky decomposition of base correlation matrix possible");
}

std::shared_ptr<PathGeneration::ProcessRandomNumberGenerator>
CorrelationModelLocalGuyon::createProcessRandomNumberGenerator(std::uint64_t seed) const {
    return std::make_shared<PathGeneration::GuyonLocalCorrelationGaussianGeneratorNew>(*this, true, seed);
}

std::shared_ptr<const CorrelationModel> CorrelationModelLocalGuyon::reordered(
    const std::vector<std::size_t>& positions) const {
    ZUR_REQUIRE(positions.size() == numberOfConstituents(), "CorrelationModelLocalGuyon: " << positions.size()
                                                                << " positions for " << numberOfConstituents()
                                                                << " constituents");
    return std::make_shared<CorrelationModelLocalGuyon>(
        permuted(base_correlation_matrix_, positions), permuted(worst_case_correlation_matrix_, positions),
        lambdaValues_, timeGrid_, indexGrid_, indexName_, permuted(constituents_, positions),
        permuted(indexWeights_, positions), auxiliaryFlag_, auxiliaryIndexLevels_);
}

void CorrelationModelLocalGuyon::shiftIndexLevels(double delta) {
    ZUR_REQUIRE(std::isfinite(delta), "Error: the index shift is not finite");
    std::vector<double> grid(indexGrid_);
    for (double& x : grid) x += delta;
    ZUR_REQUIRE(allFinite(grid), "Error: the shifted index grid is not finite");
    Numerics::Grid::Grid1D::check(grid);
    indexGrid_.swap(grid);
    for (double& x : auxiliaryIndexLevels_) x += delta;
}

}  // namespace Finance
}  // namespace Zureduzad
