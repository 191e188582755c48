// Small helpers shared by the optimisation tests.
#pragma once

#include <initializer_list>

#include <boost/numeric/ublas/matrix.hpp>

#include "support/ErrorText.h"

namespace TessrinTest {

// A dense matrix from its rows; no rows gives a 0 x 0 matrix.
inline boost::numeric::ublas::matrix<double> rows(std::initializer_list<std::initializer_list<double>> values) {
    const std::size_t ncol = values.size() ? values.begin()->size() : 0;
    boost::numeric::ublas::matrix<double> m(values.size(), ncol);
    std::size_t i = 0;
    for (const auto& row : values) {
        std::size_t j = 0;
        for (double v : row) m(i, j++) = v;
        ++i;
    }
    return m;
}

}  // namespace TessrinTest
