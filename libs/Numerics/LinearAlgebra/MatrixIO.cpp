#include "Numerics/LinearAlgebra/MatrixIO.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace LinearAlgebra {

namespace {

const char* const kSeparator = "  ";

void endLine(std::ostream& os) {
    os << '\n';
    os.flush();
}

template <typename Iterator>
void writeRow(std::ostream& os, Iterator begin, Iterator end) {
    for (Iterator it = begin; it != end; ++it) {
        if (it != begin) os << kSeparator;
        os.precision(20);
        os << *it;
    }
    endLine(os);
}

void openForWriting(std::ofstream& out, const char* fileName) {
    out.open(fileName, std::ios::out | std::ios::trunc);
    ZUR_REQUIRE(out.is_open(), "ERROR could not write to " << fileName);
}

bool isBlank(char c) { return c == ' ' || c == '\r' || c == '\n'; }

// The tokens of one line: maximal runs of characters other than blank,
// carriage return and line feed.
std::vector<std::string> tokens(const std::string& line) {
    std::vector<std::string> result;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        if (i > start) result.push_back(line.substr(start, i - start));
    }
    return result;
}

// The longest prefix of the token that forms a double (decimal, exponent,
// hexadecimal, inf, infinity or nan forms); the rest of the token is ignored.
double toDouble(const std::string& token, const char* fileName) {
    const char* begin = token.c_str();
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(begin, &end);
    ZUR_REQUIRE(end != begin, "Error: could not read a number from \"" << token << "\" in " << fileName);
    return value;
}

}  // namespace

Matrix toMatrix(const std::vector<std::vector<double> >& rows) {
    if (rows.empty()) return Matrix(0, 0);
    const std::size_t cols = rows[0].size();
    for (std::size_t i = 1; i < rows.size(); ++i)
        ZUR_REQUIRE(rows[i].size() == cols,
                    "Error: matrix is not rectangular " << i << " " << rows[i].size() << " " << cols);
    Matrix A(rows.size(), cols);
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < cols; ++j) A(i, j) = rows[i][j];
    return A;
}

void writeMatlab(std::ostream& os, const Matrix& A) {
    for (std::size_t i = 0; i < A.size1(); ++i) {
        const double* row = A.size2() ? &A.data()[i * A.size2()] : nullptr;
        writeRow(os, row, row + A.size2());
    }
}

void writeMatlab(std::ostream& os, const Eigen::MatrixXd& M) {
    const Eigen::Index rows = M.rows(), cols = M.cols();
    const double* data = M.data();
    for (Eigen::Index i = 0; i < rows; ++i) {
        for (Eigen::Index j = 0; j < cols; ++j) {
            if (j > 0) os << ',';
            os.precision(20);
            os << data[i + j * rows];
        }
        if (i + 1 < rows) endLine(os);
    }
}

void writeMatlab(std::ostream& os, const std::vector<double>& v, bool asColumn) {
    if (!asColumn) {
        writeRow(os, v.begin(), v.end());
        return;
    }
    for (double value : v) {
        os.precision(20);
        os << value;
        endLine(os);
    }
}

std::string writeMatLab(const char* fileName, const Matrix& A) {
    std::ofstream out;
    openForWriting(out, fileName);
    writeMatlab(out, A);
    return fileName;
}

std::string writeMatLab(const char* fileName, const std::vector<double>& v, bool asColumn) {
    std::ofstream out;
    openForWriting(out, fileName);
    writeMatlab(out, v, asColumn);
    return fileName;
}

std::string writeMatLab(const char* fileName, const Eigen::MatrixXd& M) {
    std::ofstream out;
    openForWriting(out, fileName);
    writeMatlab(out, M);
    return fileName;
}

void writeMatLab(const char* fileName, double const* const* a, int firstRow, int lastRow, int firstColumn,
                 int lastColumn) {
    std::ofstream out;
    openForWriting(out, fileName);
    for (int i = firstRow; i <= lastRow; ++i) {
        if (firstColumn > lastColumn) {
            endLine(out);
            continue;
        }
        writeRow(out, a[i] + firstColumn, a[i] + lastColumn + 1);
    }
}

template <>
void writeMatLab<double>(const char* fileName, const std::vector<std::vector<double> >& rows) {
    std::ofstream out;
    openForWriting(out, fileName);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        ZUR_REQUIRE(k == 0 || rows[k].size() == rows[k - 1].size(), "Error: the matrix is not rectangular");
        writeRow(out, rows[k].begin(), rows[k].end());
    }
}

template <>
void readMatLab<double>(std::vector<std::vector<double> >& rows, const char* fileName) {
    std::ifstream in(fileName);
    ZUR_REQUIRE(in.is_open(), "Error: could not open " << fileName);

    // Every data line is read and checked before rows is touched, so a
    // failing read leaves the caller's rows unchanged. A last line without
    // its line feed is read like any other.
    std::vector<std::vector<std::string> > lines;
    std::string line;
    bool columnsFixed = false;
    std::size_t columns = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '#') continue;
        lines.push_back(tokens(line));
        const std::size_t count = lines.back().size();
        if (!columnsFixed) {
            columnsFixed = count > 0;
            columns = count;
        }
        // A line with no values before the first line with values has fewer
        // values than the column count that the later line fixes.
        if (count != columns || (columnsFixed && lines.size() > 1 && lines.front().empty())) {
            in.close();
            ZUR_THROW("Error: files containes lines with different numbers of rows");
        }
    }
    in.close();
    // An empty file, or one with comments only, holds one row without values.
    if (lines.empty()) lines.emplace_back();

    std::vector<std::vector<double> > values(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        values[i].reserve(columns);
        for (const std::string& token : lines[i]) values[i].push_back(toDouble(token, fileName));
    }
    rows.swap(values);
}

void readMatLab(Matrix& A, const char* fileName) {
    std::vector<std::vector<double> > rows;
    readMatLab<double>(rows, fileName);
    A = toMatrix(rows);
}

}  // namespace LinearAlgebra
}  // namespace Numerics
}  // namespace Zureduzad
