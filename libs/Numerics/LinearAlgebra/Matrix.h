// Dense row-major matrix and vector operations: products with dimension
// checks, triangular products in the plain and the column-major triangular
// layout, norms, block extraction and conversions.
//
// Output rules: a matrix output is resized to the result and overwritten; a
// std::vector output of a matrix-vector product must already have the
// result's length; a raw output array must have room for size1 of the matrix.
// No output may share storage with an input. Every sum starts from 0.0 (or
// the added vector entry) and adds its terms in increasing index order.
#pragma once

#include <vector>

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

namespace Zureduzad {
namespace Numerics {
namespace LinearAlgebra {

typedef boost::numeric::ublas::matrix<double> Matrix;

// y = A x
void multiplyAx(double* y, const Matrix& A, const std::vector<double>& x);
void multiplyAx(std::vector<double>& y, const Matrix& A, const std::vector<double>& x);

// y = A u + b
void multiplyAxPlusb(double* y, const Matrix& A, const std::vector<double>& u, const std::vector<double>& b);
void multiplyAxPlusb(std::vector<double>& y, const Matrix& A, const std::vector<double>& u,
                     const std::vector<double>& b);

// y = A u - b
void multiplyAxMinusb(double* y, const Matrix& A, const std::vector<double>& u, const std::vector<double>& b);
void multiplyAxMinusb(std::vector<double>& y, const Matrix& A, const std::vector<double>& u,
                      const std::vector<double>& b);

// y = L x with the lower triangle of L (the strict upper triangle is ignored).
void multiplyByLowerTriangular(double* y, const Matrix& L, const std::vector<double>& x);
void multiplyByLowerTriangular(std::vector<double>& y, const Matrix& L, const std::vector<double>& x);

// y = L x where S holds L transposed (row k of S is column k of L); only the
// upper triangle of S is read.
void multiplyByLowerTriangularColumnMajor(double* y, const Matrix& S, const std::vector<double>& x);
void multiplyByLowerTriangularColumnMajor(std::vector<double>& y, const Matrix& S, const std::vector<double>& x);

// C = A B
void multiplyAbyB(Matrix& C, const Matrix& A, const Matrix& B);
// C = A B^T
void multiplyAbyTransposeB(Matrix& C, const Matrix& A, const Matrix& B);
// C = A^T B
void multiplyTransposeAbyB(Matrix& C, const Matrix& A, const Matrix& B);
// C = U diag(d) V^T over the first min(d.size(), size2(U)) columns.
void multiplyAbyDbyTransposeB(Matrix& C, const Matrix& U, const std::vector<double>& d, const Matrix& V);

double normFrobenius(const Matrix& A);

// Whether every entry is finite (no NaN, no infinity).
bool allFinite(const Matrix& A);
bool allFinite(const std::vector<double>& v);

// Rows (columns) first ... last of A, both included. The range is the
// caller's duty: first <= last + 1 and last inside A.
void extractRows(Matrix& R, const Matrix& A, unsigned long first, unsigned long last);
void extractColumns(Matrix& R, const Matrix& A, unsigned long first, unsigned long last);

void toVector(boost::numeric::ublas::vector<double>& v, const std::vector<double>& w);
void fromVector(std::vector<double>& w, const boost::numeric::ublas::vector<double>& v);

std::vector<std::vector<double> > toVecVec(const Matrix& A);

}  // namespace LinearAlgebra
}  // namespace Numerics
}  // namespace Zureduzad
