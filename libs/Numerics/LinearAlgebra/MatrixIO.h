// Matrix text files: one matrix row per line, the values of a row separated
// by two blanks, 20 significant digits, no header. Lines beginning with '#'
// are comments on reading.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <Eigen/Core>

#include "Numerics/LinearAlgebra/Matrix.h"

namespace Zureduzad {
namespace Numerics {
namespace LinearAlgebra {

// Matrix from its rows; every row must have the length of the first.
Matrix toMatrix(const std::vector<std::vector<double> >& rows);

// Stream writers: they leave the stream open with precision 20.
void writeMatlab(std::ostream& os, const Matrix& A);
// Values separated by commas, no line end after the last row.
void writeMatlab(std::ostream& os, const Eigen::MatrixXd& M);
void writeMatlab(std::ostream& os, const std::vector<double>& v, bool asColumn);

// File writers: create or truncate the file, write and close it.
std::string writeMatLab(const char* fileName, const Matrix& A);
std::string writeMatLab(const char* fileName, const std::vector<double>& v, bool asColumn);
std::string writeMatLab(const char* fileName, const Eigen::MatrixXd& M);
// Rows firstRow ... lastRow and columns firstColumn ... lastColumn of an
// array of row pointers.
void writeMatLab(const char* fileName, double const* const* a, int firstRow, int lastRow, int firstColumn,
                 int lastColumn);

template <typename T>
void writeMatLab(const char* fileName, const std::vector<std::vector<T> >& rows);
template <typename T>
void readMatLab(std::vector<std::vector<T> >& rows, const char* fileName);

template <>
void writeMatLab<double>(const char* fileName, const std::vector<std::vector<double> >& rows);
template <>
void readMatLab<double>(std::vector<std::vector<double> >& rows, const char* fileName);

// Reads a file into A, which takes the file's dimensions.
void readMatLab(Matrix& A, const char* fileName);

}  // namespace LinearAlgebra
}  // namespace Numerics
}  // namespace Zureduzad
