#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#include "support/ErrorText.h"
#include "support/TempPath.h"
#include "Numerics/LinearAlgebra/MatrixIO.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace MatrixIOTestUnit {

using namespace Zureduzad::Numerics::LinearAlgebra;

namespace {

class MatrixFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<char> name = TessrinTest::tempTemplate("tessrin_matrix_");
        const int fd = mkstemp(name.data());
        if (fd >= 0) close(fd);
        path_ = name.data();
    }
    void TearDown() override { std::remove(path_.c_str()); }

    std::string content() const {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void write(const std::string& text) const {
        std::ofstream out(path_, std::ios::binary);
        out << text;
    }
    std::vector<std::vector<double> > read() const {
        std::vector<std::vector<double> > rows;
        readMatLab<double>(rows, path_.c_str());
        return rows;
    }
    const char* path() const { return path_.c_str(); }

    std::string path_;
};

typedef std::vector<std::vector<double> > Rows;

}  // namespace

TEST(MatrixText, StreamWritersFormatValuesWithTwentyDigits) {
    Matrix A(2, 2);
    A(0, 0) = 1, A(0, 1) = 0.5, A(1, 0) = -2.5, A(1, 1) = 0.1;
    std::ostringstream os;
    writeMatlab(os, A);
    EXPECT_EQ(os.str(), "1  0.5\n-2.5  0.10000000000000000555\n");

    const struct {
        double value;
        const char* text;
    } cases[] = {{1e-4, "0.00010000000000000000479"},
                 {1e-5, "1.0000000000000000818e-05"},
                 {1e-7, "9.9999999999999995475e-08"},
                 {1e21, "1e+21"},
                 {std::numeric_limits<double>::infinity(), "inf"}};
    for (const auto& c : cases) {
        std::ostringstream s;
        writeMatlab(s, std::vector<double>{c.value}, false);
        EXPECT_EQ(s.str(), std::string(c.text) + "\n");
    }

    std::ostringstream row, column, emptyRow, emptyColumn;
    writeMatlab(row, {1, 2, 3}, false);
    writeMatlab(column, {1, 2, 3}, true);
    writeMatlab(emptyRow, {}, false);
    writeMatlab(emptyColumn, {}, true);
    EXPECT_EQ(row.str(), "1  2  3\n");
    EXPECT_EQ(column.str(), "1\n2\n3\n");
    EXPECT_EQ(emptyRow.str(), "\n");
    EXPECT_EQ(emptyColumn.str(), "");

    Eigen::MatrixXd M(2, 3);
    M << 1, 2, 3, 4, 5, 6;
    std::ostringstream eigen;
    writeMatlab(eigen, M);
    EXPECT_EQ(eigen.str(), "1,2,3\n4,5,6");
}

TEST_F(MatrixFile, FileWritersAndRoundTrip) {
    Matrix A(2, 3);
    for (std::size_t i = 0; i < 2; ++i)
        for (std::size_t j = 0; j < 3; ++j) A(i, j) = std::sqrt(double(i * 3 + j + 1)) * (j % 2 ? -1e-7 : 1e5);
    EXPECT_EQ(writeMatLab(path(), A), path_);
    Matrix B;
    readMatLab(B, path());
    ASSERT_EQ(B.size1(), 2u);
    ASSERT_EQ(B.size2(), 3u);
    for (std::size_t i = 0; i < 2; ++i)
        for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ(B(i, j), A(i, j));  // bit for bit

    writeMatLab(path(), std::vector<double>{1, 2, 3}, true);
    EXPECT_EQ(read(), (Rows{{1}, {2}, {3}}));
    writeMatLab(path(), Matrix(2, 0));
    EXPECT_EQ(content(), "\n\n");
    EXPECT_EQ(read(), (Rows{{}, {}}));
    writeMatLab(path(), Matrix(0, 0));
    EXPECT_EQ(read(), (Rows{{}}));  // an empty file reads as one row without values

    double r0[] = {1, 2, 3}, r1[] = {4, 5, 6};
    const double* rows[] = {r0, r1};
    writeMatLab(path(), rows, 0, 1, 1, 2);
    EXPECT_EQ(content(), "2  3\n5  6\n");

    writeMatLab<double>(path(), Rows{{1, 2}, {3, 4}});
    EXPECT_EQ(content(), "1  2\n3  4\n");
    EXPECT_RAISES(writeMatLab<double>(path(), Rows{{1, 2}, {3, 4}, {5}}), "Exception Error: the matrix is not rectangular");
    EXPECT_EQ(content(), "1  2\n3  4\n");

    Eigen::MatrixXd M(1, 2);
    M << 1, 2;
    writeMatLab(path(), M);
    EXPECT_EQ(content(), "1,2");

    const std::string missing = "/nonexistent_dir_tessrin/m.txt";
    EXPECT_RAISES(writeMatLab(missing.c_str(), A), "Exception ERROR could not write to " + missing);
    EXPECT_RAISES(writeMatLab(missing.c_str(), std::vector<double>{1}, false),
                  "Exception ERROR could not write to " + missing);
}

TEST_F(MatrixFile, ReaderRules) {
    const struct {
        const char* text;
        Rows rows;
    } good[] = {
        {"# comment\n1 2\n3 4\n", {{1, 2}, {3, 4}}},
        {"1 2\r\n3 4\r\n", {{1, 2}, {3, 4}}},
        {"  1   2  \n3 4\n", {{1, 2}, {3, 4}}},
        {"1\t2\n3\t4\n", {{1}, {3}}},               // a tab belongs to its token
        {"1 2\n3 4", {{1, 2}, {3, 4}}},             // last line without line feed
        {"# only a comment", {{}}},                 // ends without a line feed: no loop
        {"1e3 -inf 0x10\n", {{1000, -std::numeric_limits<double>::infinity(), 16}}},
    };
    for (const auto& c : good) {
        write(c.text);
        EXPECT_EQ(read(), c.rows) << c.text;
    }
    write(" # not a comment\n");
    EXPECT_RAISES(read(), "Exception Error: could not read a number from \"#\" in " + path_);

    const char* bad[] = {"1 2\n\n3 4\n", "1 2 3\n4 5\n", "1 2\n3 4\n\n", "\n1 2\n"};
    for (const char* text : bad) {
        write(text);
        Rows rows{{42}};
        EXPECT_RAISES(readMatLab<double>(rows, path()),
                      "Exception Error: files containes lines with different numbers of rows");
        EXPECT_EQ(rows, (Rows{{42}})) << text;  // untouched
    }
    const std::string missing = path_ + ".missing";
    Matrix A;
    EXPECT_RAISES(readMatLab(A, missing.c_str()), "Exception Error: could not open " + missing);
}

}  // namespace MatrixIOTestUnit
}  // namespace
