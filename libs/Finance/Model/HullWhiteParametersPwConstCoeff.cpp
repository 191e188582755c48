#include "Finance/Model/HullWhiteParametersPwConstCoeff.h"

#include <array>
#include <cmath>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

namespace {

// Taylor coefficients, relative to the leading term, of the elementary
// integrals in y = k x, evaluated by Horner's rule.
template <std::size_t N>
double hullWhiteSeries(const std::array<double, N>& c, double y) {
    double sum = c[N - 1];
    for (std::size_t i = N - 1; i-- > 0;) sum = sum * y + c[i];
    return sum;
}

double hullWhiteFactorial(int n) {
    double f = 1.0;
    for (int i = 2; i <= n; ++i) f *= i;
    return f;
}

// Coefficients of y^first ... y^(first + N - 1) of a power series, divided by
// the first one.
template <std::size_t N, class Coefficient>
std::array<double, N> hullWhiteRelativeSeries(int first, Coefficient coefficient) {
    std::array<double, N> c{};
    const double lead = coefficient(first);
    for (std::size_t i = 0; i < N; ++i) c[i] = coefficient(first + static_cast<int>(i)) / lead;
    return c;
}

double hullWhiteSign(int n) { return n % 2 == 0 ? 1.0 : -1.0; }

// (1 - e^-y) = sum_{n>=1} -(-1)^n y^n / n!          -> x (1 - y/2 + ...), up to y^5
const std::array<double, 6> kExpMKappa1Series =
    hullWhiteRelativeSeries<6>(1, [](int n) { return -hullWhiteSign(n) / hullWhiteFactorial(n); });
// 0.5 e^-2y + 0.5 - e^-y: (-1)^n (2^(n-1) - 1) / n!, from y^2, up to y^8 relative
const std::array<double, 9> kExpMKappa2Series = hullWhiteRelativeSeries<9>(
    2, [](int n) { return hullWhiteSign(n) * (std::ldexp(1.0, n - 1) - 1.0) / hullWhiteFactorial(n); });
// 2 e^-y - 1.5 - 0.5 e^-2y + y: (-1)^n (2 - 2^(n-1)) / n!, from y^3, up to y^14 relative
const std::array<double, 15> kExpMKappa3Series = hullWhiteRelativeSeries<15>(
    3, [](int n) { return hullWhiteSign(n) * (2.0 - std::ldexp(1.0, n - 1)) / hullWhiteFactorial(n); });
// e^y - 1.5 + e^-y - 0.5 e^-2y - y: (1 + (-1)^n - 0.5 (-2)^n) / n!, from y^3, up to y^14 relative
const std::array<double, 15> kExpMKappa4Series = hullWhiteRelativeSeries<15>(3, [](int n) {
    return (1.0 + hullWhiteSign(n) - 0.5 * hullWhiteSign(n) * std::ldexp(1.0, n)) / hullWhiteFactorial(n);
});

}  // namespace

double HullWhiteParametersPwConstCoeff::expMKappa1(double k, double x) {
    if (std::fabs(k) > 1e-4) return (1.0 - std::exp(-k * x)) / k;
    return x * hullWhiteSeries(kExpMKappa1Series, k * x);
}

double HullWhiteParametersPwConstCoeff::expMKappa2(double k, double x) {
    if (std::fabs(k) > 0.001) return (0.5 * std::exp(-2.0 * k * x) + (0.5 - std::exp(-k * x))) / (k * k);
    return x * x / 2.0 * hullWhiteSeries(kExpMKappa2Series, k * x);
}

double HullWhiteParametersPwConstCoeff::expMKappa3(double k, double x) {
    if (std::fabs(k) > 0.005)
        return (2.0 * std::exp(-k * x) - 1.5 - 0.5 * std::exp(-2.0 * k * x) + k * x) / (k * k * k);
    return x * x * x / 3.0 * hullWhiteSeries(kExpMKappa3Series, k * x);
}

double HullWhiteParametersPwConstCoeff::expMKappa4(double k, double x) {
    if (std::fabs(k) > 0.005)
        return (std::exp(k * x) - 1.5 + std::exp(-k * x) - 0.5 * std::exp(-2.0 * k * x) - k * x) / (k * k * k);
    return 2.0 * x * x * x / 3.0 * hullWhiteSeries(kExpMKappa4Series, k * x);
}

double HullWhiteParametersPwConstCoeff::expMKappa5(double k, double x) {
    if (std::fabs(k) > 0.001) return (1.0 - std::cosh(k * x)) / (k * k);
    const double a = k * x * k * x;
    return -0.5 * x * x * (1.0 + (a / 12.0) * (1.0 + (a / 30.0) * (1.0 + a / 56.0)));
}

HullWhiteParametersPwConstCoeff::HullWhiteParametersPwConstCoeff() = default;

HullWhiteParametersPwConstCoeff::HullWhiteParametersPwConstCoeff(const std::shared_ptr<const DiscountCurve>& curve,
                                                                 const Numerics::Grid::Grid1D& grid,
                                                                 const std::vector<double>& kappa,
                                                                 const std::vector<double>& sigma) {
    ZUR_REQUIRE(curve, "HullWhiteParametersPwConstCoeff: discount curve must not be nullptr");
    r0_ = curve->forwardShortRate(curve->getRefDate(), curve->getRefDate());
    dsc_ = curve;
    grid_ = grid;
    kappa_ = kappa;
    sigma_ = sigma;
    checkSizes();
    init();
}

HullWhiteParametersPwConstCoeff::~HullWhiteParametersPwConstCoeff() = default;

void HullWhiteParametersPwConstCoeff::checkSizes() const {
    if (grid_.size() != sigma_.size() || grid_.size() != kappa_.size())
        ZUR_THROW("sizes of grid, kappa, sigma do not match");
    ZUR_REQUIRE(!grid_.empty(), "HullWhiteParametersPwConstCoeff: the grid must hold at least one time");
}

void HullWhiteParametersPwConstCoeff::checkCoefficients() const {
    ZUR_REQUIRE(std::isfinite(r0_), "HullWhiteParametersPwConstCoeff: r0_ must be a finite number, not " << r0_);
    const auto requireFinite = [](const std::vector<double>& values, const char* name) {
        for (std::size_t i = 0; i < values.size(); ++i)
            ZUR_REQUIRE(std::isfinite(values[i]), "HullWhiteParametersPwConstCoeff: " << name << "[" << i
                                                                                       << "] must be a finite number, not "
                                                                                       << values[i]);
    };
    requireFinite(grid_.getGridPoints(), "grid_");
    requireFinite(kappa_, "kappa_");
    requireFinite(sigma_, "sigma_");
}

std::size_t HullWhiteParametersPwConstCoeff::idx(double s) const {
    const std::size_t i = grid_.getLeftIndex(s, 0);
    if (i >= grid_.size())
        ZUR_THROW("HullWhiteParametersPwConstCoeff: time " << s << " lies before the first grid time "
                                                           << (grid_.empty() ? 0.0 : grid_[0]));
    return i;
}

void HullWhiteParametersPwConstCoeff::init() {
    const std::size_t n = grid_.size();
    bTable_.resize(n);
    vTable_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        bTable_[i].resize(n, 0.0);
        vTable_[i].resize(n, 0.0);
    }
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            for (std::size_t k = i; k < j; ++k) {
                const double dk = grid_[k + 1] - grid_[k];
                bTable_[i][j] += expMKappa1(kappa_[k], dk) * std::exp(-K(grid_[i], grid_[k]));
                vTable_[i][j] +=
                    expMKappa1(2.0 * kappa_[k], dk) * std::exp(-2.0 * K(grid_[k + 1], grid_[j])) * sigma_[k] * sigma_[k];
            }
}

double HullWhiteParametersPwConstCoeff::K(double t, double T) const {
    if (t > T) return -K(T, t);
    const std::size_t i = idx(t), j = idx(T);
    double sum = -(t - grid_[i]) * kappa_[i];
    for (std::size_t k = i; k < j; ++k) sum += (grid_[k + 1] - grid_[k]) * kappa_[k];
    return sum + (T - grid_[j]) * kappa_[j];
}

double HullWhiteParametersPwConstCoeff::B(double t, double T) const {
    const std::size_t i = idx(t), j = idx(T);
    const double ti = grid_[i], tj = grid_[j];
    return (expMKappa1(kappa_[j], T - tj) * std::exp(-K(ti, tj)) + bTable_[i][j]) * std::exp(-kappa_[i] * (ti - t)) +
           expMKappa1(kappa_[i], ti - t);
}

double HullWhiteParametersPwConstCoeff::v(double t, double T) const {
    const std::size_t i = idx(t), j = idx(T);
    const double ti = grid_[i], tj = grid_[j];
    return expMKappa1(2.0 * kappa_[j], T - tj) * sigma_[j] * sigma_[j] +
           std::exp(-2.0 * kappa_[j] * (T - tj)) *
               (expMKappa1(2.0 * kappa_[i], ti - t) * sigma_[i] * sigma_[i] * std::exp(-2.0 * K(ti, tj)) +
                vTable_[i][j]);
}

template <class Piece>
double HullWhiteParametersPwConstCoeff::pieceSum(double t, double T, Piece piece) const {
    const std::size_t i = idx(t), j = idx(T);
    const double bj = expMKappa1(kappa_[j], T - grid_[j]);
    // E_k = exp(-K(t_k, T)), b_k = B(t_k, T), w_k = v(t_0, t_k).
    auto at = [&](std::size_t k, double s) {
        const double Ek = std::exp(-K(grid_[k], T));
        const double bk = std::exp(-K(grid_[k], grid_[j])) * bj + bTable_[k][j];
        return piece(kappa_[k], sigma_[k] * sigma_[k], grid_[k], s, Ek, bk, vTable_[0][k]);
    };
    double sum = at(i, t);
    for (std::size_t k = i; k < j; ++k) sum -= at(k, grid_[k + 1]);
    return sum - at(j, T);
}

double HullWhiteParametersPwConstCoeff::C(double t, double T) const {
    return pieceSum(t, T, [](double k, double s2, double tk, double s, double E, double b, double) {
        return s2 * E * (expMKappa2(k, tk - s) + expMKappa1(2.0 * k, tk - s) * b);
    });
}

double HullWhiteParametersPwConstCoeff::V(double t, double T) const {
    return pieceSum(t, T, [](double k, double s2, double tk, double s, double, double b, double) {
        return s2 * (expMKappa1(2.0 * k, tk - s) * b * b + 2.0 * expMKappa2(k, tk - s) * b + expMKappa3(k, tk - s));
    });
}

double HullWhiteParametersPwConstCoeff::m(double t, double T) const {
    return pieceSum(t, T, [](double k, double s2, double tk, double s, double E, double, double w) {
        return E * (s2 * expMKappa5(k, tk - s) - w * expMKappa1(k, s - tk));
    });
}

double HullWhiteParametersPwConstCoeff::mu(double t, double T) const {
    return pieceSum(t, T, [](double k, double s2, double tk, double s, double, double b, double w) {
        const double x = s - tk;
        return -w * b * expMKappa1(k, x) + 0.5 * s2 * expMKappa4(k, x) + s2 * b * expMKappa5(k, x) +
               w * expMKappa2(k, x);
    });
}

double HullWhiteParametersPwConstCoeff::meanRev(double t) const { return kappa_[idx(t)]; }

double HullWhiteParametersPwConstCoeff::sigma(double t) const { return sigma_[idx(t)]; }

double HullWhiteParametersPwConstCoeff::alpha(double t) const { return sixHourForward(curve(), t) + m(0.0, t); }

double HullWhiteParametersPwConstCoeff::var(double t, double T) const { return v(t, T); }

double HullWhiteParametersPwConstCoeff::mean(double x, double t, double T) const {
    return (x - alpha(t)) * std::exp(-K(t, T)) + alpha(T);
}

void HullWhiteParametersPwConstCoeff::getParameters(Utilities::DataTable&) const {}

void HullWhiteParametersPwConstCoeff::getPdeCoefficients(
    const std::shared_ptr<const DiscountCurve>&, Numerics::LinearAlgebra::Matrix& reaction,
    Numerics::LinearAlgebra::Matrix& convection, Numerics::LinearAlgebra::Matrix& diffusion,
    const boost::posix_time::ptime& valDate, const Numerics::Grid::Grid1D& stateGrid,
    const Numerics::Grid::Grid1D& timeGrid) const {
    const DiscountCurve& dsc = curve();
    const double offset = dsc.getDayCounter()->yf(dsc.getRefDate(), valDate);
    const std::size_t nt = timeGrid.size(), nx = stateGrid.size();
    std::vector<double> a(nt);
    for (std::size_t i = 0; i < nt; ++i) a[i] = alpha(offset + timeGrid[i]);
    const std::vector<double> da = discreteDifferentiation(a, timeGrid);
    reaction.resize(nt, nx, false);
    convection.resize(nt, nx, false);
    diffusion.resize(nt, nx, false);
    for (std::size_t i = 0; i < nt; ++i) {
        const double k = meanRev(offset + timeGrid[i]);
        const double s = sigma(offset + timeGrid[i]);
        for (std::size_t j = 0; j < nx; ++j) {
            reaction(i, j) = -stateGrid[j];
            convection(i, j) = da[i] + k * (a[i] - stateGrid[j]);
            diffusion(i, j) = 0.5 * s * s;
        }
    }
}

void HullWhiteParametersPwConstCoeff::getPdeBoundaryConditions(
    const std::shared_ptr<const DiscountCurve>&, Numerics::FiniteDifference::BoundaryConditionType::Type& lowerType,
    std::vector<double>& lowerValues, Numerics::FiniteDifference::BoundaryConditionType::Type& upperType,
    std::vector<double>& upperValues, const boost::posix_time::ptime&, const Numerics::Grid::Grid1D&,
    const Numerics::Grid::Grid1D& timeGrid) const {
    zeroCurvatureBoundaries(lowerType, lowerValues, upperType, upperValues, timeGrid.size());
}

}  // namespace Finance
}  // namespace Zureduzad
