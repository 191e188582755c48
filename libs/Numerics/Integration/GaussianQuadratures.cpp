#include "Numerics/Integration/GaussianQuadratures.h"

#include <cmath>

#include "Numerics/LinearAlgebra/TqrEigenDecomposition.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {

GaussianQuadrature::GaussianQuadrature(std::size_t n, const GaussianOrthogonalPolynomial& polynomial) {
    ZUR_ASSERT(n > 0, "GaussianQuadrature: the order must be at least 1");
    weights_.resize(Eigen::Index(n));
    nodes_.resize(Eigen::Index(n));
    Eigen::VectorXd e(Eigen::Index(n - 1));
    for (std::size_t i = 1; i < n; ++i) {
        nodes_[Eigen::Index(i)] = polynomial.alpha(i);
        e[Eigen::Index(i - 1)] = std::sqrt(polynomial.beta(i));
    }
    nodes_[0] = polynomial.alpha(0);

    const TqrEigenDecomposition tqr(nodes_, e, TqrEigenDecomposition::FirstRowEigenVectors,
                                    TqrEigenDecomposition::OverRelaxedShift);
    nodes_ = tqr.eigenvalues();
    const double m = polynomial.mu_0();
    for (Eigen::Index j = 0; j < Eigen::Index(n); ++j) {
        const double v = tqr.eigenvectors()(0, j);
        weights_[j] = (m * v * v) / polynomial.w(nodes_[j]);
    }
}

// Gauss-Legendre nodes and weights, computed as the eigenvalues of the Jacobi
// matrix refined by Newton steps on the Legendre polynomial in extended
// precision, rounded to 15 decimal places.
const std::size_t TabulatedGaussLegendre::n6 = 3;
const std::size_t TabulatedGaussLegendre::n7 = 4;
const std::size_t TabulatedGaussLegendre::n12 = 6;
const std::size_t TabulatedGaussLegendre::n20 = 10;
const double TabulatedGaussLegendre::w6[3] = {
    0.467913934572691,
    0.360761573048139,
    0.171324492379170};
const double TabulatedGaussLegendre::x6[3] = {
    0.238619186083197,
    0.661209386466265,
    0.932469514203152};
const double TabulatedGaussLegendre::w7[4] = {
    0.417959183673469,
    0.381830050505119,
    0.279705391489277,
    0.129484966168870};
const double TabulatedGaussLegendre::x7[4] = {
    0.000000000000000,
    0.405845151377397,
    0.741531185599394,
    0.949107912342759};
const double TabulatedGaussLegendre::w12[6] = {
    0.249147045813403,
    0.233492536538355,
    0.203167426723066,
    0.160078328543346,
    0.106939325995318,
    0.047175336386512};
const double TabulatedGaussLegendre::x12[6] = {
    0.125233408511469,
    0.367831498998180,
    0.587317954286617,
    0.769902674194305,
    0.904117256370475,
    0.981560634246719};
const double TabulatedGaussLegendre::w20[10] = {
    0.152753387130726,
    0.149172986472604,
    0.142096109318382,
    0.131688638449177,
    0.118194531961518,
    0.101930119817240,
    0.083276741576705,
    0.062672048334109,
    0.040601429800387,
    0.017614007139152};
const double TabulatedGaussLegendre::x20[10] = {
    0.076526521133497,
    0.227785851141645,
    0.373706088715420,
    0.510867001950827,
    0.636053680726515,
    0.746331906460151,
    0.839116971822219,
    0.912234428251326,
    0.963971927277914,
    0.993128599185095};

void TabulatedGaussLegendre::order(std::size_t n) {
    switch (n) {
        case 6: weights_ = w6, nodes_ = x6, tableSize_ = n6; break;
        case 7: weights_ = w7, nodes_ = x7, tableSize_ = n7; break;
        case 12: weights_ = w12, nodes_ = x12, tableSize_ = n12; break;
        case 20: weights_ = w20, nodes_ = x20, tableSize_ = n20; break;
        default: ZUR_THROW("Order " << n << " not supported");
    }
    order_ = n;
}

}  // namespace Numerics
}  // namespace Zureduzad
