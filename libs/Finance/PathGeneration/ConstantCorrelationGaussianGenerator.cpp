#include "Finance/PathGeneration/ConstantCorrelationGaussianGenerator.h"

#include <cmath>
#include <new>
#include <sstream>
#include <string>

#include "Numerics/LinearAlgebra/CholeskyDecomposition.h"
#include "Utilities/Exception.h"
#include "Utilities/MemoryLimit.h"

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

using Numerics::LinearAlgebra::CholeskyDecomposition;
using Numerics::LinearAlgebra::Matrix;

ConstantCorrelationGaussianGenerator::ConstantCorrelationGaussianGenerator(std::uint64_t seed)
    : engine_(static_cast<std::uint32_t>(seed)), seed_(seed) {}

ConstantCorrelationGaussianGenerator::ConstantCorrelationGaussianGenerator(const Matrix& correlation,
                                                                           bool antithetic, std::uint64_t seed)
    : antithetic_(antithetic), engine_(static_cast<std::uint32_t>(seed)), seed_(seed) {
    requireMatrices(correlation.size1());
    try {
        correlation_ = correlation;
        cholesky_.resize(correlation.size1(), correlation.size2(), false);
        dimension_ = correlation.size1();
        lastDraw_.assign(dimension_, 0.0);
        scaled_ = Matrix(cholesky_.size1(), cholesky_.size2(), 0.0);
        independent_.assign(cholesky_.size1(), 0.0);
        rows_.assign(dimension_, nullptr);
        if (dimension_ == 1) {
            ZUR_REQUIRE(correlation.size2() == 1, "input matrix not quadratic ");
            cholesky_(0, 0) = 1.0;
        } else {
            cholesky_.clear();
            if (!CholeskyDecomposition::compute(cholesky_, correlation_))
                ZUR_THROW("Cholesky matrix not positive definite ");
        }
    } catch (const std::bad_alloc&) {
        throw;  // memory, not the matrix, ran out
    } catch (const std::exception&) {
        ZUR_THROW("Cholesky decomposition failed" << whyNotFactored(correlation, {}));
    }
    pointRows_();
}

std::string ConstantCorrelationGaussianGenerator::whyNotFactored(const Matrix& correlation,
                                                                 const std::vector<std::string>& names) {
    const std::size_t n = correlation.size1();
    std::ostringstream out;
    out << ": the correlation matrix";
    if (n != correlation.size2()) {
        out << " has " << n << " rows and " << correlation.size2()
            << " columns; give one row and one column per underlying";
        return out.str();
    }
    const bool named = names.size() == n;
    const auto name = [&](std::size_t i) { return named ? names[i] : "row " + std::to_string(i); };
    for (std::size_t i = 0; named && i < n; ++i) out << (i ? ", " : " of ") << names[i];
    if (n <= 6) {
        out << " [";
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) out << (j ? ", " : i ? "], [" : "[") << correlation(i, j);
        out << "]]";
    }
    out << " is not positive definite";
    std::ostringstream pairs;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (std::fabs(correlation(i, j)) >= 1.0 - 1e-12)
                pairs << (pairs.tellp() > 0 ? ", " : "") << name(i) << " and " << name(j) << " ("
                      << correlation(i, j) << ")";
    if (pairs.tellp() > 0)
        out << ": " << pairs.str()
            << " move as one; give correlations strictly between -1 and 1 (e.g. 0.99 for 1), or drop one name "
               "of each such pair";
    else
        out << ": its correlations contradict one another; change them to a consistent set (e.g. move the largest "
               "ones towards 0)";
    return out.str();
}

ConstantCorrelationGaussianGenerator::ConstantCorrelationGaussianGenerator(
    const ConstantCorrelationGaussianGenerator& other)
    : ProcessRandomNumberGenerator(other),
      dimension_(other.dimension_),
      correlation_(other.correlation_),
      cholesky_(other.cholesky_),
      sqrtDt_(other.sqrtDt_),
      scaled_(other.scaled_),
      independent_(other.independent_),
      antithetic_(other.antithetic_),
      antitheticPending_(other.antitheticPending_),
      lastDraw_(other.lastDraw_),
      engine_(other.engine_),
      normal_(other.normal_),
      rows_(other.rows_.size(), nullptr),
      seed_(other.seed_) {
    pointRows_();
}

void ConstantCorrelationGaussianGenerator::pointRows_() {
    rows_.assign(dimension_, nullptr);
    for (std::size_t i = 0; i < dimension_ && i < scaled_.size1(); ++i) rows_[i] = &scaled_.data()[i * scaled_.size2()];
}

void ConstantCorrelationGaussianGenerator::requireMatrices(std::size_t n) {
    Utilities::MemoryLimit::require(3.0 * static_cast<double>(n) * static_cast<double>(n), sizeof(double),
                                    "ConstantCorrelationGaussianGenerator: the correlation matrix of " +
                                        std::to_string(n) + " dimensions with its Cholesky factor, scaled and not");
}

std::shared_ptr<ProcessRandomNumberGenerator> ConstantCorrelationGaussianGenerator::clone() const {
    requireMatrices(dimension_);
    return std::make_shared<ConstantCorrelationGaussianGenerator>(*this);
}

void ConstantCorrelationGaussianGenerator::set(std::size_t threadIndex, std::size_t numberOfThreads,
                                               const Numerics::Grid::Grid1D& timeGrid, std::size_t,
                                               const std::shared_ptr<const ProcessRandomNumberGenerator>&) {
    engine_.seed(shareSeed(threadIndex, numberOfThreads, seed_));
    sqrtDt_.assign(timeGrid.size() > 0 ? timeGrid.size() - 1 : 0, 0.0);
    for (std::size_t j = 0; j < sqrtDt_.size(); ++j) sqrtDt_[j] = std::sqrt(timeGrid[j + 1] - timeGrid[j]);
}

void ConstantCorrelationGaussianGenerator::setTime(std::size_t timeIndex, const StateAccess&) {
    ZUR_REQUIRE(timeIndex < sqrtDt_.size(), "Error invalid time index " << timeIndex << " " << sqrtDt_.size());
    const double s = sqrtDt_[timeIndex];
    for (std::size_t i = 0; i < dimension_; ++i)
        for (std::size_t j = 0; j <= i; ++j) scaled_(i, j) = cholesky_(i, j) * s;
}

namespace {

// One fresh correlated draw: n standard normals into z and, row by row, their
// products with the lower triangle of the scaled factor into out.
template <class Normal, class Engine>
inline void correlatedGaussianDraw(Normal& normal, Engine& engine, const double* const* rows, double* z,
                                   std::size_t n, double* out) {
    for (std::size_t i = 0; i < n; ++i) {
        z[i] = normal(engine);
        const double* row = rows[i];
        double sum = 0.0;
        for (std::size_t j = 0; j <= i; ++j) sum += z[j] * row[j];
        out[i] = sum;
    }
}

}  // namespace

inline void ConstantCorrelationGaussianGenerator::drawOne_(double* out) {
    const std::size_t n = dimension_;
    if (antithetic_ && antitheticPending_) {
        for (std::size_t i = 0; i < n; ++i) out[i] = -lastDraw_[i];
        antitheticPending_ = false;
        return;
    }
    correlatedGaussianDraw(normal_, engine_, rows_.data(), independent_.data(), n, out);
    for (std::size_t i = 0; i < n; ++i) lastDraw_[i] = out[i];
    antitheticPending_ = true;
}

void ConstantCorrelationGaussianGenerator::draw(double* out, std::size_t, const StateAccess&) { drawOne_(out); }

void ConstantCorrelationGaussianGenerator::drawPaths(double* out, std::size_t stride, std::size_t,
                                                     std::size_t count, const StateAccess&) {
    if (count == 0) return;
    if (antithetic_) {
        for (std::size_t k = 0; k < count; ++k) drawOne_(out + k * stride);
        return;
    }
    // Without antithetic draws every draw is fresh: the engine, the normal
    // distribution and the running sums stay in registers, and the members
    // that keep the last draw are written once, after the block.
    const std::size_t n = dimension_;
    if (n == 1) {
        const double scale = rows_[0][0];
        double z = 0.0, x = 0.0;
        for (std::size_t k = 0; k < count; ++k) {
            z = normal_(engine_);
            x = 0.0;
            x += z * scale;
            out[k * stride] = x;
        }
        independent_[0] = z;
        lastDraw_[0] = x;
    } else {
        for (std::size_t k = 0; k < count; ++k)
            correlatedGaussianDraw(normal_, engine_, rows_.data(), independent_.data(), n, out + k * stride);
        const double* last = out + (count - 1) * stride;
        for (std::size_t i = 0; i < n; ++i) lastDraw_[i] = last[i];
    }
    antitheticPending_ = true;
}

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
