// Gaussian quadrature rules: the n-point rule of any orthogonal polynomial
// family by the Golub-Welsch method, and tabulated Gauss-Legendre rules.
#pragma once

#include <cstddef>

#include <Eigen/Core>

#include "Numerics/Integration/GaussianOrthogonalPolynomial.h"

namespace Zureduzad {
namespace Numerics {

class GaussianQuadrature {
public:
    // Nodes (in decreasing order) and weights of the n-point rule; the
    // weights are divided by the weight function at their node, so the rule
    // approximates the plain integral of f over the family's interval.
    GaussianQuadrature(std::size_t n, const GaussianOrthogonalPolynomial& polynomial);

    std::size_t order() const { return std::size_t(nodes_.size()); }
    const Eigen::VectorXd& nodes() const { return nodes_; }
    const Eigen::VectorXd& weights() const { return weights_; }

    // Sum of f(node) * weight, from the smallest node to the largest.
    template <class F>
    double operator()(const F& f) const {
        double sum = 0.0;
        for (Eigen::Index i = Eigen::Index(order()) - 1; i >= 0; --i) sum = f(nodes_[i]) * weights_[i] + sum;
        return sum;
    }

private:
    Eigen::VectorXd weights_;
    Eigen::VectorXd nodes_;
};

// Gauss-Legendre rules on [-1, 1] of orders 6, 7, 12 and 20. The tables hold
// the nodes x >= 0 in ascending order with their weights, rounded to 15
// decimal places; the full rule has the nodes +-x[i] with weight w[i] each,
// the node 0 of an odd order counted once.
class TabulatedGaussLegendre {
public:
    explicit TabulatedGaussLegendre(std::size_t n = 20) { order(n); }

    // Selects the rule of order n; other orders raise and keep the rule.
    void order(std::size_t n);
    std::size_t order() const { return order_; }
    const double* weights() const { return weights_; }
    const double* nodes() const { return nodes_; }
    std::size_t tableSize() const { return tableSize_; }

    // The full rule applied to f over [-1, 1].
    template <class F>
    double operator()(const F& f) const {
        double sum = 0.0;
        std::size_t i = 0;
        if (order_ % 2 == 1) sum += weights_[i] * f(nodes_[i]), ++i;
        for (; i < tableSize_; ++i) sum += weights_[i] * (f(nodes_[i]) + f(-nodes_[i]));
        return sum;
    }

    static const double w6[3], x6[3], w7[4], x7[4], w12[6], x12[6], w20[10], x20[10];
    static const std::size_t n6, n7, n12, n20;

private:
    std::size_t order_;
    const double* weights_;
    const double* nodes_;
    std::size_t tableSize_;
};

}  // namespace Numerics
}  // namespace Zureduzad
