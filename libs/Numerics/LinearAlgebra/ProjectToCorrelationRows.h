// Correlation projection on plain rows, as the Python module offers it: the
// held elements come as two parallel index lists and the matrix as rows.
#pragma once

#include <vector>

namespace Zureduzad {
namespace Numerics {
namespace LinearAlgebra {

// The n x n matrix is made of the first n values of each of the n rows of A;
// the k-th held element pairs rowIndex[k] with colIndex[k]. Rows shorter than
// n and indices outside 0 ... n-1 are rejected before the projection runs.
std::vector<std::vector<double> > projectToCorrelationRows(const std::vector<std::vector<double> >& A,
                                                           const std::vector<int>& rowIndex,
                                                           const std::vector<int>& colIndex, unsigned long maxIter,
                                                           double tol, double minEigen);

}  // namespace LinearAlgebra
}  // namespace Numerics
}  // namespace Zureduzad
