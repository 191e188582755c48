#include "Finance/Model/CorrelationModelLocalPairwise.h"

#include <cmath>

#include "Finance/Definition/UnderlyingNames.h"
#include "Finance/PathGeneration/UniversalPairLocalCorrelationGaussianGenerator.h"
#include "Finance/PathGeneration/UniversalPairLocalCorrelationGaussianGeneratorNew.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using PathGeneration::UniversalPairLocalCorrelationGaussianGenerator;

CorrelationModelLocalPairwise::CorrelationModelLocalPairwise(const Matrix& baseCorrelation,
                                                             const Matrix& worstCaseCorrelation,
                                                             const std::vector<std::string>& constituents,
                                                             const Grid1D& moneynessGrid_,
                                                             const std::vector<double>& moneynessScales_)
    : base_correlation_matrix(baseCorrelation),
      worst_case_correlation_matrix(worstCaseCorrelation),
      constituentsForBaseCorrelationMatrix(constituents),
      moneynessGrid(moneynessGrid_),
      moneynessScales(moneynessScales_) {
    checkSizes();
}

std::shared_ptr<PathGeneration::ProcessRandomNumberGenerator>
CorrelationModelLocalPairwise::createProcessRandomNumberGenerator(std::uint64_t seed) const {
    return std::make_shared<PathGeneration::UniversalPairLocalCorrelationGaussianGeneratorNew>(*this, false, seed);
}

bool CorrelationModelLocalPairwise::functionsSymmetric() const {
    for (const Matrix& g : local_correlation_function)
        for (std::size_t a = 0; a < g.size1(); ++a)
            for (std::size_t b = 0; b < a && b < g.size2(); ++b)
                if (g(a, b) != g(b, a)) return false;
    return true;
}

std::shared_ptr<const CorrelationModel> CorrelationModelLocalPairwise::reordered(
    const std::vector<std::size_t>& positions) const {
    checkSizes();
    const std::size_t n = constituentsForBaseCorrelationMatrix.size();
    ZUR_REQUIRE(positions.size() == n,
                "CorrelationModelLocalPairwise: " << positions.size() << " positions for " << n << " constituents");
    auto out = std::make_shared<CorrelationModelLocalPairwise>(*this);
    out->base_correlation_matrix = permuted(base_correlation_matrix, positions);
    out->worst_case_correlation_matrix = permuted(worst_case_correlation_matrix, positions);
    out->constituentsForBaseCorrelationMatrix = permuted(constituentsForBaseCorrelationMatrix, positions);
    out->moneynessScales = permuted(moneynessScales, positions);
    if (isIdentity(positions) || functionsSymmetric()) return out;
    bool reversed = true;
    for (std::size_t k = 0; k < n; ++k) reversed = reversed && positions[k] == n - 1 - k;
    ZUR_REQUIRE(reversed, "CorrelationModelLocalPairwise: the correlation function is not symmetric, so the "
                          "constituents "
                              << UnderlyingNames::listed(constituentsForBaseCorrelationMatrix)
                              << " cannot be read in the order "
                              << UnderlyingNames::listed(out->constituentsForBaseCorrelationMatrix)
                              << ": each pair reads it with the later constituent's moneyness as the row; give the "
                                 "constituents in that order or a symmetric function");
    for (Matrix& g : out->local_correlation_function) {
        Matrix transposed(g.size2(), g.size1());
        for (std::size_t a = 0; a < g.size1(); ++a)
            for (std::size_t b = 0; b < g.size2(); ++b) transposed(b, a) = g(a, b);
        g.swap(transposed);
    }
    return out;
}

void CorrelationModelLocalPairwise::addLocalCorrelationFunction(double t, const Matrix& g) {
    std::vector<double> points = timeGrid.getGridPoints();
    if (!points.empty() && points.back() >= t)
        ZUR_THROW("The correlation function must be added after the last timepoint.");
    ZUR_REQUIRE(std::isfinite(t), "Error: the time of a correlation function must be finite");
    points.push_back(t);
    Grid1D grid(points);
    local_correlation_function.push_back(g);
    timeGrid = grid;
}

void CorrelationModelLocalPairwise::checkSizes() const {
    const std::size_t n = base_correlation_matrix.size1();
    const std::size_t m = moneynessGrid.size();
    ZUR_REQUIRE(n > 0 && base_correlation_matrix.size2() == n,
                "Error: the base correlation matrix must be square and not empty, found "
                    << n << " x " << base_correlation_matrix.size2());
    ZUR_REQUIRE(worst_case_correlation_matrix.size1() == n && worst_case_correlation_matrix.size2() == n,
                "Error: the worst case correlation matrix must be " << n << " x " << n << ", found "
                                                                    << worst_case_correlation_matrix.size1() << " x "
                                                                    << worst_case_correlation_matrix.size2());
    ZUR_REQUIRE(Numerics::LinearAlgebra::allFinite(base_correlation_matrix) &&
                    Numerics::LinearAlgebra::allFinite(worst_case_correlation_matrix),
                "Error: the correlation matrices must be finite");
    ZUR_REQUIRE(constituentsForBaseCorrelationMatrix.size() == n,
                "Error: " << constituentsForBaseCorrelationMatrix.size() << " constituents for a " << n << " x " << n
                          << " correlation matrix");
    ZUR_REQUIRE(moneynessScales.size() == n,
                "Error: " << moneynessScales.size() << " moneyness scales for " << n << " constituents");
    for (std::size_t i = 0; i < n; ++i)
        ZUR_REQUIRE(std::isfinite(moneynessScales[i]) && moneynessScales[i] != 0.0,
                    "Error: the moneyness scale " << i << " must be finite and not zero, found " << moneynessScales[i]);
    ZUR_REQUIRE(m > 0, "Error: the moneyness grid is empty");
    ZUR_REQUIRE(local_correlation_function.size() == timeGrid.size(), "Error: " << local_correlation_function.size()
                                                                                << " correlation functions for "
                                                                                << timeGrid.size() << " time points");
    for (std::size_t k = 0; k < local_correlation_function.size(); ++k) {
        const Matrix& g = local_correlation_function[k];
        ZUR_REQUIRE(g.size1() == m && g.size2() == m, "Error: the correlation function "
                                                          << k << " must be " << m << " x " << m << ", found "
                                                          << g.size1() << " x " << g.size2());
        ZUR_REQUIRE(Numerics::LinearAlgebra::allFinite(g),
                    "Error: the correlation function " << k << " must be finite");
    }
}

}  // namespace Finance
}  // namespace Zureduzad
