#include <cmath>

#include <gtest/gtest.h>

#include "support/ErrorText.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "Numerics/LinearAlgebra/MatrixIO.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace MatrixTestUnit {

using namespace Zureduzad::Numerics::LinearAlgebra;

namespace {

Matrix make(std::size_t rows, std::size_t cols, std::initializer_list<double> values) {
    Matrix m(rows, cols);
    auto it = values.begin();
    for (std::size_t i = 0; i < rows; ++i)
        for (std::size_t j = 0; j < cols; ++j) m(i, j) = *it++;
    return m;
}

void expectMatrix(const Matrix& actual, const Matrix& expected) {
    ASSERT_EQ(actual.size1(), expected.size1());
    ASSERT_EQ(actual.size2(), expected.size2());
    for (std::size_t i = 0; i < actual.size1(); ++i)
        for (std::size_t j = 0; j < actual.size2(); ++j) EXPECT_DOUBLE_EQ(actual(i, j), expected(i, j)) << i << "," << j;
}

}  // namespace

TEST(Matrix, MatrixVectorProducts) {
    const Matrix A = make(2, 3, {1, 2, 3, 4, 5, 6});
    const std::vector<double> x{1, -1, 2}, b{10, 20};
    std::vector<double> y(2);
    multiplyAx(y, A, x);
    EXPECT_EQ(y, (std::vector<double>{5, 11}));
    multiplyAxPlusb(y, A, x, b);
    EXPECT_EQ(y, (std::vector<double>{15, 31}));
    multiplyAxMinusb(y, A, x, b);
    EXPECT_EQ(y, (std::vector<double>{-5, -9}));
    double raw[2];
    multiplyAx(raw, A, x);
    EXPECT_EQ(raw[0], 5);
    EXPECT_EQ(raw[1], 11);
}

TEST(Matrix, MatrixVectorErrors) {
    const Matrix A(2, 3, 1.0);
    std::vector<double> y2(2), y3(3);
    EXPECT_RAISES(multiplyAx(y2, A, std::vector<double>(2)), "Exception #u 2 != dim2 3");
    EXPECT_RAISES(multiplyAxPlusb(y2, A, std::vector<double>(3), std::vector<double>(4)), "Exception #b 4 != dim 2");
    EXPECT_RAISES(multiplyAxMinusb(y2, A, std::vector<double>(2), std::vector<double>(4)),
                  "Exception #u 2 != dim2 3");  // u is checked before b
    EXPECT_RAISES(multiplyAx(y3, A, std::vector<double>(3)),
                  "Exception result vector does have correct dimensions 3 should be 2");
    EXPECT_RAISES(multiplyAxPlusb(y3, A, std::vector<double>(3), std::vector<double>(2)),
                  "Exception result vector does have correct dimensions");
    EXPECT_RAISES(multiplyByLowerTriangular(y3, Matrix(2, 2), std::vector<double>(2)),
                  "Exception result vector does have correct dimensions");
    EXPECT_RAISES(multiplyByLowerTriangular(y2, Matrix(2, 3), std::vector<double>(3)),
                  "Exception input matrix not quadratic");
    // The column-major product checks squareness even for an empty output.
    std::vector<double> empty;
    EXPECT_RAISES(multiplyByLowerTriangularColumnMajor(empty, Matrix(0, 3), std::vector<double>(3)),
                  "Exception input matrix not quadratic");
    EXPECT_NO_THROW(multiplyAx(empty, Matrix(0, 3), std::vector<double>()));
    // A failing call leaves its output untouched.
    std::vector<double> kept{7, 8};
    EXPECT_RAISES(multiplyAx(kept, A, std::vector<double>(1)), "Exception #u 1 != dim2 3");
    EXPECT_EQ(kept, (std::vector<double>{7, 8}));
}

TEST(Matrix, NoColumns) {
    const Matrix A(2, 0);
    std::vector<double> y(2, 9.0);
    multiplyAx(y, A, {});
    EXPECT_EQ(y, (std::vector<double>{0, 0}));
    multiplyAxPlusb(y, A, {}, {1, 0});
    EXPECT_EQ(y, (std::vector<double>{1, 0}));
    multiplyAxMinusb(y, A, {}, {1, 0});
    EXPECT_EQ(y[0], -1.0);
    EXPECT_TRUE(std::signbit(y[1]));
    Matrix C;
    multiplyAbyB(C, Matrix(3, 0), Matrix(0, 2));
    expectMatrix(C, Matrix(3, 2, 0.0));
}

TEST(Matrix, TriangularProductsInBothLayouts) {
    // Above the diagonal of L and below the diagonal of S stand values that
    // must be ignored.
    const Matrix L = make(3, 3, {2, 99, 99, 1, 3, 99, -1, 0.5, 4});
    Matrix S = trans(L);
    S(1, 0) = S(2, 0) = S(2, 1) = -77;
    const std::vector<double> x{1, 2, 3};
    std::vector<double> y1(3), y2(3);
    multiplyByLowerTriangular(y1, L, x);
    multiplyByLowerTriangularColumnMajor(y2, S, x);
    EXPECT_EQ(y1, (std::vector<double>{2, 7, 12}));
    EXPECT_EQ(y1, y2);
}

TEST(Matrix, MatrixProducts) {
    const Matrix A = make(3, 2, {1, 2, 3, 4, 5, 6});
    const Matrix B = make(3, 4, {1, 0, 2, -1, 0, 1, 1, 2, 1, 1, 0, 3});
    Matrix C;
    multiplyTransposeAbyB(C, A, B);  // A^T B, summing over three shared rows
    expectMatrix(C, make(2, 4, {6, 8, 5, 20, 8, 10, 8, 24}));
    multiplyAbyB(C, trans(A), B);
    expectMatrix(C, make(2, 4, {6, 8, 5, 20, 8, 10, 8, 24}));
    multiplyAbyTransposeB(C, A, A);
    expectMatrix(C, Matrix(prod(A, trans(A))));
    EXPECT_RAISES(multiplyAbyB(C, A, A), "Exception incompatible matrix dimensions 2 != 3");
    EXPECT_RAISES(multiplyAbyTransposeB(C, A, B), "Exception incompatible matrix dimensions 2 != 4");
    EXPECT_RAISES(multiplyTransposeAbyB(C, A, Matrix(2, 2)), "Exception incompatible matrix dimensions 3 != 2");
}

TEST(Matrix, ProductThroughDiagonal) {
    const Matrix U = make(2, 3, {1, 2, 3, 4, 5, 6});
    const Matrix V = make(4, 3, {1, 0, 7, 0, 1, 7, 1, 1, 7, 2, -1, 7});
    Matrix C;
    multiplyAbyDbyTransposeB(C, U, {2, 3}, V);  // third columns of U and V unused
    expectMatrix(C, make(2, 4, {2, 6, 8, -2, 8, 15, 23, 1}));
    EXPECT_RAISES(multiplyAbyDbyTransposeB(C, U, {1, 1, 1, 1}, V), "Exception #diagonal values 4 > #rows of V 3");
}

TEST(Matrix, NormExtractionAndConversions) {
    EXPECT_EQ(normFrobenius(make(1, 2, {3, 4})), 5.0);
    EXPECT_EQ(normFrobenius(Matrix(0, 0)), 0.0);
    EXPECT_TRUE(allFinite(make(1, 2, {3, -4})));
    EXPECT_TRUE(allFinite(Matrix(0, 0)));
    EXPECT_FALSE(allFinite(make(2, 2, {1, 2, 3, std::nan("")})));
    EXPECT_FALSE(allFinite(make(1, 2, {-HUGE_VAL, 0})));
    EXPECT_TRUE(allFinite(std::vector<double>{}));
    EXPECT_FALSE(allFinite(std::vector<double>{1.0, HUGE_VAL}));
    const Matrix A = make(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    Matrix R;
    extractRows(R, A, 1, 2);
    expectMatrix(R, make(2, 3, {4, 5, 6, 7, 8, 9}));
    extractColumns(R, A, 0, 1);
    expectMatrix(R, make(3, 2, {1, 2, 4, 5, 7, 8}));
    extractRows(R, A, 2, 1);
    EXPECT_EQ(R.size1(), 0u);
    EXPECT_EQ(R.size2(), 3u);
    EXPECT_RAISES(extractRows(R, A, 1, 3), "Exception illegal row range 1 3 of 3 rows");

    boost::numeric::ublas::vector<double> v;
    toVector(v, {1, 2});
    std::vector<double> w;
    fromVector(w, v);
    EXPECT_EQ(w, (std::vector<double>{1, 2}));

    const auto rows = toVecVec(A);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], (std::vector<double>{4, 5, 6}));
    expectMatrix(toMatrix(rows), A);
    EXPECT_EQ(toMatrix({}).size1(), 0u);
    const Matrix noColumns = toMatrix({{}, {}, {}});
    EXPECT_EQ(noColumns.size1(), 3u);
    EXPECT_EQ(noColumns.size2(), 0u);
    EXPECT_RAISES(toMatrix({{1, 2}, {3}, {4, 5}}), "Exception Error: matrix is not rectangular 1 1 2");
}

}  // namespace MatrixTestUnit
}  // namespace
