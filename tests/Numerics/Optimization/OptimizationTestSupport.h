// Small helpers shared by the optimisation tests.
#pragma once

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include <boost/numeric/ublas/matrix.hpp>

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

// The text of the runtime error the action raises, or "no error".
inline std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace TessrinTest
