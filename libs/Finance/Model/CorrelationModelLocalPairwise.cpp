#include "Finance/Model/CorrelationModelLocalPairwise.h"

#include <cmath>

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
