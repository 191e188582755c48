#include "Numerics/LinearAlgebra/ProjectToCorrelationRows.h"

#include <string>

#include "Numerics/LinearAlgebra/ProjectToCorrelation.h"
#include "Utilities/Exception.h"
#include "Utilities/MemoryLimit.h"

namespace Zureduzad {
namespace Numerics {
namespace LinearAlgebra {

std::vector<std::vector<double> > projectToCorrelationRows(const std::vector<std::vector<double> >& A,
                                                           const std::vector<int>& rowIndex,
                                                           const std::vector<int>& colIndex, unsigned long maxIter,
                                                           double tol, double minEigen) {
    ZUR_REQUIRE(rowIndex.size() == colIndex.size(), "Size of row and column index vectors must equal.");
    const std::size_t n = A.size();
    ProjectToCorrelation::HeldElements held;
    held.reserve(rowIndex.size());
    for (std::size_t k = 0; k < rowIndex.size(); ++k) {
        ZUR_REQUIRE(rowIndex[k] >= 0 && std::size_t(rowIndex[k]) < n && colIndex[k] >= 0 &&
                        std::size_t(colIndex[k]) < n,
                    "Fixed entry (" << rowIndex[k] << ", " << colIndex[k] << ") outside the " << n << "x" << n
                                    << " matrix.");
        held.emplace_back(std::size_t(rowIndex[k]), std::size_t(colIndex[k]));
    }
    // The input as a matrix and the result as rows, beside the projection's own.
    Utilities::MemoryLimit::require(2.0 * static_cast<double>(n) * static_cast<double>(n), sizeof(double),
                                    "projectToCorrelationMatrix: the input and the rows of a " + std::to_string(n) +
                                        "x" + std::to_string(n) + " matrix");
    Matrix input(n, n), result(n, n);
    for (std::size_t i = 0; i < n; ++i) {
        ZUR_REQUIRE(A[i].size() >= n, "Row " << i << " has " << A[i].size() << " values, " << n << " needed.");
        for (std::size_t j = 0; j < n; ++j) input(i, j) = A[i][j];
    }
    ProjectToCorrelation::projectToCorrelationMatrix(result, input, maxIter, tol, minEigen, held);
    return toVecVec(result);
}

}  // namespace LinearAlgebra
}  // namespace Numerics
}  // namespace Zureduzad
