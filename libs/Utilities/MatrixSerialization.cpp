#include "Utilities/MatrixSerialization.h"

#include "Utilities/Exception.h"

namespace Zureduzad {

void toVecVec(std::vector<std::vector<double>>& rows, const boost::numeric::ublas::matrix<double>& m) {
    rows.resize(m.size1());
    for (std::size_t i = 0; i < m.size1(); ++i) {
        rows[i].resize(m.size2());
        for (std::size_t j = 0; j < m.size2(); ++j) rows[i][j] = m(i, j);
    }
}

void fromVecVec(boost::numeric::ublas::matrix<double>& m, std::vector<std::vector<double>>& rows) {
    if (rows.empty()) {
        m.resize(0, 0, false);
        return;
    }
    const std::size_t cols = rows.front().size();
    for (const auto& row : rows) {
        ZUR_REQUIRE(row.size() == cols, "Matrix rows of different lengths: " << row.size() << " and " << cols);
    }
    m.resize(rows.size(), cols, false);
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < cols; ++j) m(i, j) = rows[i][j];
}

}  // namespace Zureduzad
