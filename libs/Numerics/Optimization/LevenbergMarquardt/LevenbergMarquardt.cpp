#include "Numerics/Optimization/LevenbergMarquardt/LevenbergMarquardt.h"

#include <algorithm>
#include <cmath>

#include "Numerics/Optimization/LevenbergMarquardt/LevenbergMarquardtEngine.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {

double MACHEP = 1.2e-16;
double DWARF = 1.0e-38;

namespace Optimization {

namespace {

const char* stopReasonText(double code) {
    static const char* const texts[] = {"stopped by small gradient.",
                                        "stopped by small Dp.",
                                        "stopped by itmax.",
                                        "stopped by singular matrix.",
                                        "stopped because no further error reduction possible.",
                                        "stopped by small ||f||_2.",
                                        "stopped by invalid (i.e. NaN or Inf) function values."};
    for (int k = 1; k <= 7; ++k) {
        if (std::fabs(code - k) < 1e-10) return texts[k - 1];
    }
    return "";
}

bool isFailure(double code) {
    for (int k : {LevenbergMarquardtEngine::MAX_ITERATIONS, LevenbergMarquardtEngine::SINGULAR_MATRIX,
                  LevenbergMarquardtEngine::NO_REDUCTION, LevenbergMarquardtEngine::INVALID_VALUES}) {
        if (std::fabs(code - k) < 1e-10) return true;
    }
    return false;
}

// Entry (i, j) of a column-major array with leading dimension ld.
inline double& at(double* a, std::int32_t ld, std::int32_t i, std::int32_t j) { return a[i + j * ld]; }

}  // namespace

void LevenbergMarquardt::checkSettingsOfSolve(const LevenbergMarquardtParameter& parameter, const std::string& fit,
                                              const LevenbergMarquardtParameter& fitDefaults) {
    parameter.validate();
    // Only the fit's own default is the value that has no effect by design:
    // another one (the default of a fresh LevenbergMarquardtParameter among
    // them) would be taken silently at a value the fit never uses.
    const auto unread = [&](const char* field, double value, double fitDefault) {
        if (value == fitDefault) return;
        ZUR_THROW(fit << ": " << field << " " << value << " of LevenbergMarquardtParameter " << parameter.getObjectId()
                      << " has no effect in this fit, whose solver reads only maxIter; leave " << field << " at "
                      << fitDefault);
    };
    unread("fTol", parameter.fTol, fitDefaults.fTol);
    unread("xTol", parameter.xTol, fitDefaults.xTol);
    unread("gTol", parameter.gTol, fitDefaults.gTol);
    unread("epsfcn", parameter.epsfcn, fitDefaults.epsfcn);
    unread("maxFEval", parameter.maxFEval, fitDefaults.maxFEval);
}

std::int32_t LevenbergMarquardt::solve(std::vector<double>& x, const Function& f, std::uint64_t nFunctions,
                                       const LevenbergMarquardtParameter& parameter,
                                       const std::vector<double>& /*lowerBounds*/,
                                       const std::vector<double>& /*upperBounds*/) {
    Function objective = f;
    const int m = static_cast<int>(x.size());
    std::vector<double> p(x);
    double info[LevenbergMarquardtEngine::INFO_SIZE] = {};
    const int result = LevenbergMarquardtEngine::minimise(&LevenbergMarquardt::helper, p.data(), m,
                                                          static_cast<int>(nFunctions), parameter.maxIter, info,
                                                          &objective);
    if (result < 0) {
        ZUR_LOG(WARNING) << "LevenbergMarquardt cannot solve a problem with " << nFunctions << " residuals and " << m
                         << " parameters: at least as many residuals as parameters are needed.";
        return 1;
    }
    ZUR_LOG(DEBUG) << "Finished LevenbergMarquardt after " << info[LevenbergMarquardtEngine::ITERATIONS]
                   << " iterations. ||f(x)||_2 at start " << info[LevenbergMarquardtEngine::ERROR_AT_START]
                   << "  at end " << info[LevenbergMarquardtEngine::ERROR_AT_END] << "  number function evals "
                   << info[LevenbergMarquardtEngine::FUNCTION_EVALUATIONS] << "  number jacobian evaluations "
                   << info[LevenbergMarquardtEngine::JACOBIAN_EVALUATIONS];
    const double code = info[LevenbergMarquardtEngine::STOP_REASON];
    if (Log<Output2FILE>::messageLevel_ == DEBUG) {
        ZUR_LOG(DEBUG) << "LevenbergMarquardt " << stopReasonText(code);
    }
    std::copy(p.begin(), p.end(), x.begin());
    return isFailure(code) ? 1 : 0;
}

void LevenbergMarquardt::helper(double* p, double* hx, int m, int n, void* data) {
    const Function& objective = *static_cast<const Function*>(data);
    const std::vector<double> parameters(p, p + m);
    std::vector<double> residuals(static_cast<std::size_t>(n), 0.0);
    objective(residuals, parameters);
    ZUR_ASSERT(residuals.size() == static_cast<std::size_t>(n),
               "LevenbergMarquardt::fcn: Number of functions given does not equal length of function vector!");
    std::copy(residuals.begin(), residuals.end(), hx);
}

std::int32_t LevenbergMarquardt::solve_old(std::vector<double>& x, const Function& f, std::uint64_t nFunctions,
                                           const LevenbergMarquardtParameter& parameter,
                                           const std::vector<double>& lowerBounds,
                                           const std::vector<double>& upperBounds) {
    func_ = f;
    x_ = x;
    fvec_.assign(static_cast<std::size_t>(nFunctions), 0.0);
    lowerBound_ = lowerBounds;
    upperBound_ = upperBounds;
    const std::int32_t k = static_cast<std::int32_t>(x.size());
    const std::int32_t m = static_cast<std::int32_t>(nFunctions);
    // Points outside the bounds take the residuals of the first admissible
    // point, so the start point must be admissible, and residuals kept from a
    // run of another size cannot serve.
    ZUR_REQUIRE(checkConstraints(x.data(), k),
                "LevenbergMarquardt::solve_old: the start point must lie within the lower and upper bounds");
    if (fvecFallback_.size() != fvec_.size()) fvecFallback_.clear();

    std::vector<double> p(x), fvec(fvec_.size()), diag(k), qtf(k), wa1(k), wa2(k), wa3(k), wa4(fvec_.size()),
        fjac(static_cast<std::size_t>(k) * fvec_.size());
    std::vector<std::int32_t> ipvt(k);
    std::int32_t info = 0, nfev = 0, iterations = 0;
    lmdif(m, k, p.data(), fvec.data(), parameter.fTol, parameter.xTol, parameter.gTol, parameter.maxFEval,
          parameter.epsfcn, diag.data(), 1, 100.0, 1, info, nfev, fjac.data(), m, ipvt.data(), qtf.data(),
          wa1.data(), wa2.data(), wa3.data(), wa4.data(), iterations);
    if (info == 0) {
        ZUR_THROW("LevenbergMarquardt::solve: Improper input arguments info = "
                  << info << " e.g. #target function values < #optimization parameters");
    }
    x = p;
    return info == 5 ? 1 : 0;
}

void LevenbergMarquardt::fcn(std::int32_t m, std::int32_t n, double* x, double* fvec, std::int32_t& /*iflag*/) {
    ZUR_ASSERT(static_cast<std::size_t>(m) == fvec_.size(),
               "LevenbergMarquardt::fcn: Number of functions given does not equal length of function vector!");
    ZUR_ASSERT(static_cast<std::size_t>(n) == x_.size(),
               "LevenbergMarquardt::fcn: number of unknowns must equal number of unknowns of initial guess");
    if (!checkConstraints(x, n)) {
        ZUR_REQUIRE(fvecFallback_.size() == fvec_.size(),
                    "LevenbergMarquardt::fcn: no admissible residuals to use outside the bounds");
        std::copy(fvecFallback_.begin(), fvecFallback_.end(), fvec);
        return;
    }
    std::copy(x, x + n, x_.begin());
    func_(fvec_, x_);
    ZUR_ASSERT(static_cast<std::size_t>(m) == fvec_.size(),
               "LevenbergMarquardt::fcn: Number of functions given does not equal length of function vector!");
    std::copy(fvec_.begin(), fvec_.end(), fvec);
    if (fvecFallback_.empty()) fvecFallback_ = fvec_;
}

bool LevenbergMarquardt::checkConstraints(const double* x, std::int32_t n) const {
    const std::size_t size = static_cast<std::size_t>(n);
    if (lowerBound_.size() == size) {
        for (std::size_t i = 0; i < size; ++i)
            if (lowerBound_[i] > x[i]) return false;
    }
    if (upperBound_.size() == size) {
        for (std::size_t i = 0; i < size; ++i)
            if (x[i] > upperBound_[i]) return false;
    }
    return true;
}

double LevenbergMarquardt::dmax1(double a, double b) { return a > b ? a : b; }
double LevenbergMarquardt::dmin1(double a, double b) { return a < b ? a : b; }
std::int32_t LevenbergMarquardt::min0(std::int32_t a, std::int32_t b) { return a < b ? a : b; }
std::int32_t LevenbergMarquardt::mod(std::int32_t k, std::int32_t m) { return k % m; }

double LevenbergMarquardt::enorm(std::int32_t n, const double* x) {
    // Sums of squares kept in three ranges (small, intermediate, large) so
    // that neither overflow nor destructive underflow can occur.
    const double rdwarf = 3.834e-20, rgiant = 1.304e19;
    double small = 0.0, mid = 0.0, large = 0.0, smallMax = 0.0, largeMax = 0.0;
    const double giant = rgiant / static_cast<double>(n);
    for (std::int32_t i = 0; i < n; ++i) {
        const double v = std::fabs(x[i]);
        if (v > rdwarf && v < giant) {
            mid += v * v;
        } else if (v <= rdwarf) {
            if (v > smallMax) {
                const double r = smallMax / v;
                small = 1.0 + small * r * r;
                smallMax = v;
            } else if (v != 0.0) {
                const double r = v / smallMax;
                small += r * r;
            }
        } else {
            if (v > largeMax) {
                const double r = largeMax / v;
                large = 1.0 + large * r * r;
                largeMax = v;
            } else {
                const double r = v / largeMax;
                large += r * r;
            }
        }
    }
    if (large != 0.0) return largeMax * std::sqrt(large + (mid / largeMax) / largeMax);
    if (mid != 0.0) {
        if (mid >= smallMax) return std::sqrt(mid * (1.0 + (smallMax / mid) * (smallMax * small)));
        return std::sqrt(smallMax * ((mid / smallMax) + (smallMax * small)));
    }
    return smallMax * std::sqrt(small);
}

void LevenbergMarquardt::qrfac(std::int32_t m, std::int32_t n, double* a, std::int32_t lda, bool pivot,
                               std::int32_t* ipvt, std::int32_t /*lipvt*/, double* rdiag, double* acnorm,
                               double* wa) {
    for (std::int32_t j = 0; j < n; ++j) {
        acnorm[j] = enorm(m, &at(a, lda, 0, j));
        rdiag[j] = acnorm[j];
        wa[j] = rdiag[j];
        if (pivot) ipvt[j] = j;
    }
    const std::int32_t minmn = min0(m, n);
    for (std::int32_t j = 0; j < minmn; ++j) {
        if (pivot) {
            // bring the column of largest remaining norm into the pivot position
            std::int32_t kmax = j;
            for (std::int32_t k = j; k < n; ++k)
                if (rdiag[k] > rdiag[kmax]) kmax = k;
            if (kmax != j) {
                for (std::int32_t i = 0; i < m; ++i) std::swap(at(a, lda, i, j), at(a, lda, i, kmax));
                rdiag[kmax] = rdiag[j];
                wa[kmax] = wa[j];
                std::swap(ipvt[j], ipvt[kmax]);
            }
        }
        // Householder reflection reducing column j below the diagonal
        double ajnorm = enorm(m - j, &at(a, lda, j, j));
        if (ajnorm != 0.0) {
            if (at(a, lda, j, j) < 0.0) ajnorm = -ajnorm;
            for (std::int32_t i = j; i < m; ++i) at(a, lda, i, j) /= ajnorm;
            at(a, lda, j, j) += 1.0;
            for (std::int32_t k = j + 1; k < n; ++k) {
                double sum = 0.0;
                for (std::int32_t i = j; i < m; ++i) sum += at(a, lda, i, j) * at(a, lda, i, k);
                const double t = sum / at(a, lda, j, j);
                for (std::int32_t i = j; i < m; ++i) at(a, lda, i, k) -= t * at(a, lda, i, j);
                if (pivot && rdiag[k] != 0.0) {
                    const double r = at(a, lda, j, k) / rdiag[k];
                    rdiag[k] *= std::sqrt(dmax1(0.0, 1.0 - r * r));
                    const double ratio = rdiag[k] / wa[k];
                    if (0.05 * ratio * ratio <= MACHEP) {
                        rdiag[k] = enorm(m - j - 1, &at(a, lda, j + 1, k));
                        wa[k] = rdiag[k];
                    }
                }
            }
        }
        rdiag[j] = -ajnorm;
    }
}

void LevenbergMarquardt::qrsolv(std::int32_t n, double* r, std::int32_t ldr, const std::int32_t* ipvt,
                                const double* diag, const double* qtb, double* x, double* sdiag, double* wa) {
    // copy R to its lower triangle and save its diagonal
    for (std::int32_t j = 0; j < n; ++j) {
        for (std::int32_t i = j; i < n; ++i) at(r, ldr, i, j) = at(r, ldr, j, i);
        x[j] = at(r, ldr, j, j);
        wa[j] = qtb[j];
    }
    // eliminate the diagonal matrix D by Givens rotations
    for (std::int32_t j = 0; j < n; ++j) {
        const std::int32_t l = ipvt[j];
        if (diag[l] != 0.0) {
            for (std::int32_t k = j; k < n; ++k) sdiag[k] = 0.0;
            sdiag[j] = diag[l];
            double qtbpj = 0.0;
            for (std::int32_t k = j; k < n; ++k) {
                if (sdiag[k] == 0.0) continue;
                double sn, cs;
                const double rkk = at(r, ldr, k, k);
                if (std::fabs(rkk) < std::fabs(sdiag[k])) {
                    const double cotan = rkk / sdiag[k];
                    sn = 0.5 / std::sqrt(0.25 + 0.25 * cotan * cotan);
                    cs = sn * cotan;
                } else {
                    const double tn = sdiag[k] / rkk;
                    cs = 0.5 / std::sqrt(0.25 + 0.25 * tn * tn);
                    sn = cs * tn;
                }
                at(r, ldr, k, k) = cs * rkk + sn * sdiag[k];
                const double t = cs * wa[k] + sn * qtbpj;
                qtbpj = -sn * wa[k] + cs * qtbpj;
                wa[k] = t;
                for (std::int32_t i = k + 1; i < n; ++i) {
                    const double u = cs * at(r, ldr, i, k) + sn * sdiag[i];
                    sdiag[i] = -sn * at(r, ldr, i, k) + cs * sdiag[i];
                    at(r, ldr, i, k) = u;
                }
            }
        }
        sdiag[j] = at(r, ldr, j, j);
        at(r, ldr, j, j) = x[j];
    }
    // back substitution; a singular system gets a least-squares solution
    std::int32_t nsing = n;
    for (std::int32_t j = 0; j < n; ++j) {
        if (sdiag[j] == 0.0 && nsing == n) nsing = j;
        if (nsing < n) wa[j] = 0.0;
    }
    for (std::int32_t j = nsing - 1; j >= 0; --j) {
        double sum = 0.0;
        for (std::int32_t i = j + 1; i < nsing; ++i) sum += at(r, ldr, i, j) * wa[i];
        wa[j] = (wa[j] - sum) / sdiag[j];
    }
    for (std::int32_t j = 0; j < n; ++j) x[ipvt[j]] = wa[j];
}

void LevenbergMarquardt::lmpar(std::int32_t n, double* r, std::int32_t ldr, const std::int32_t* ipvt,
                               const double* diag, const double* qtb, double delta, double& par, double* x,
                               double* sdiag, double* wa1, double* wa2) {
    const double p1 = 0.1, p001 = 0.001;
    // Gauss-Newton direction (least-squares solution when R is singular)
    std::int32_t nsing = n;
    for (std::int32_t j = 0; j < n; ++j) {
        wa1[j] = qtb[j];
        if (at(r, ldr, j, j) == 0.0 && nsing == n) nsing = j;
        if (nsing < n) wa1[j] = 0.0;
    }
    for (std::int32_t j = nsing - 1; j >= 0; --j) {
        wa1[j] /= at(r, ldr, j, j);
        const double t = wa1[j];
        for (std::int32_t i = 0; i < j; ++i) wa1[i] -= at(r, ldr, i, j) * t;
    }
    for (std::int32_t j = 0; j < n; ++j) x[ipvt[j]] = wa1[j];

    std::int32_t iter = 0;
    for (std::int32_t j = 0; j < n; ++j) wa2[j] = diag[j] * x[j];
    double dxnorm = enorm(n, wa2);
    double fp = dxnorm - delta;
    if (fp <= p1 * delta) {
        par = 0.0;
        return;
    }
    // lower bound of the parameter (zero when the Jacobian is rank deficient)
    double parl = 0.0;
    if (nsing >= n) {
        for (std::int32_t j = 0; j < n; ++j) {
            const std::int32_t l = ipvt[j];
            wa1[j] = diag[l] * (wa2[l] / dxnorm);
        }
        for (std::int32_t j = 0; j < n; ++j) {
            double sum = 0.0;
            for (std::int32_t i = 0; i < j; ++i) sum += at(r, ldr, i, j) * wa1[i];
            wa1[j] = (wa1[j] - sum) / at(r, ldr, j, j);
        }
        const double t = enorm(n, wa1);
        parl = ((fp / delta) / t) / t;
    }
    // upper bound
    for (std::int32_t j = 0; j < n; ++j) {
        double sum = 0.0;
        for (std::int32_t i = 0; i <= j; ++i) sum += at(r, ldr, i, j) * qtb[i];
        wa1[j] = sum / diag[ipvt[j]];
    }
    const double gnorm = enorm(n, wa1);
    double paru = gnorm / delta;
    if (paru == 0.0) paru = DWARF / dmin1(delta, p1);

    par = dmax1(par, parl);
    par = dmin1(par, paru);
    if (par == 0.0) par = gnorm / dxnorm;

    for (;;) {
        ++iter;
        if (par == 0.0) par = dmax1(DWARF, p001 * paru);
        const double sq = std::sqrt(par);
        for (std::int32_t j = 0; j < n; ++j) wa1[j] = sq * diag[j];
        qrsolv(n, r, ldr, ipvt, wa1, qtb, x, sdiag, wa2);
        for (std::int32_t j = 0; j < n; ++j) wa2[j] = diag[j] * x[j];
        dxnorm = enorm(n, wa2);
        const double previous = fp;
        fp = dxnorm - delta;
        if (std::fabs(fp) <= p1 * delta || (parl == 0.0 && fp <= previous && previous < 0.0) || iter == 10) break;
        // Newton correction
        for (std::int32_t j = 0; j < n; ++j) {
            const std::int32_t l = ipvt[j];
            wa1[j] = diag[l] * (wa2[l] / dxnorm);
        }
        for (std::int32_t j = 0; j < n; ++j) {
            wa1[j] /= sdiag[j];
            const double t = wa1[j];
            for (std::int32_t i = j + 1; i < n; ++i) wa1[i] -= at(r, ldr, i, j) * t;
        }
        const double t = enorm(n, wa1);
        const double parc = ((fp / delta) / t) / t;
        if (fp > 0.0) parl = dmax1(parl, par);
        if (fp < 0.0) paru = dmin1(paru, par);
        par = dmax1(parl, par + parc);
    }
}

void LevenbergMarquardt::fdjac2(std::int32_t m, std::int32_t n, double* x, const double* fvec, double* fjac,
                                std::int32_t ldfjac, std::int32_t& iflag, double epsfcn, double* wa) {
    const double eps = std::sqrt(dmax1(epsfcn, MACHEP));
    for (std::int32_t j = 0; j < n; ++j) {
        const double xj = x[j];
        const double h = dmax1(eps * std::fabs(xj), eps * eps);
        x[j] = xj + h;
        fcn(m, n, x, wa, iflag);
        x[j] = xj;
        if (iflag < 0) return;
        for (std::int32_t i = 0; i < m; ++i) at(fjac, ldfjac, i, j) = (wa[i] - fvec[i]) / h;
    }
}

void LevenbergMarquardt::lmdif(std::int32_t m, std::int32_t n, double* x, double* fvec, double ftol, double xtol,
                               double gtol, std::int32_t maxfev, double epsfcn, double* diag, std::int32_t mode,
                               double factor, std::int32_t nprint, std::int32_t& info, std::int32_t& nfev,
                               double* fjac, std::int32_t ldfjac, std::int32_t* ipvt, double* qtf, double* wa1,
                               double* wa2, double* wa3, double* wa4, std::int32_t& iterations) {
    const double p1 = 0.1, p5 = 0.5, p25 = 0.25, p75 = 0.75, p0001 = 1.0e-4;
    info = 0;
    std::int32_t iflag = 0;
    nfev = 0;
    iterations = 0;
    double par = 0.0, delta = 0.0, xnorm = 0.0, fnorm = 0.0;

    bool proper = !(n <= 0 || m < n || ldfjac < m || ftol < 0.0 || xtol < 0.0 || gtol < 0.0 || maxfev <= 0 ||
                    factor <= 0.0);
    if (proper && mode == 2) {
        for (std::int32_t j = 0; j < n; ++j)
            if (diag[j] <= 0.0) proper = false;
    }
    if (proper) {
        iflag = 1;
        fcn(m, n, x, fvec, iflag);
        nfev = 1;
        fnorm = enorm(m, fvec);
        iterations = 1;
        bool done = iflag < 0;
        while (!done) {
            // Jacobian and its QR factorisation
            iflag = 2;
            fdjac2(m, n, x, fvec, fjac, ldfjac, iflag, epsfcn, wa4);
            nfev += n;
            if (iflag < 0) break;
            if (nprint > 0) {
                iflag = 0;
                if (mod(iterations - 1, nprint) == 0) fcn(m, n, x, fvec, iflag);
                if (iflag < 0) break;
            }
            qrfac(m, n, fjac, ldfjac, true, ipvt, n, wa1, wa2, wa3);
            if (iterations == 1) {
                if (mode != 2) {
                    for (std::int32_t j = 0; j < n; ++j) diag[j] = wa2[j] != 0.0 ? wa2[j] : 1.0;
                }
                for (std::int32_t j = 0; j < n; ++j) wa3[j] = diag[j] * x[j];
                xnorm = enorm(n, wa3);
                delta = factor * xnorm;
                if (delta == 0.0) delta = factor;
            }
            // Q^T fvec and its first n components
            for (std::int32_t i = 0; i < m; ++i) wa4[i] = fvec[i];
            for (std::int32_t j = 0; j < n; ++j) {
                if (at(fjac, ldfjac, j, j) != 0.0) {
                    double sum = 0.0;
                    for (std::int32_t i = j; i < m; ++i) sum += at(fjac, ldfjac, i, j) * wa4[i];
                    const double t = -sum / at(fjac, ldfjac, j, j);
                    for (std::int32_t i = j; i < m; ++i) wa4[i] += at(fjac, ldfjac, i, j) * t;
                }
                at(fjac, ldfjac, j, j) = wa1[j];
                qtf[j] = wa4[j];
            }
            // scaled gradient cosine
            double gnorm = 0.0;
            if (fnorm != 0.0) {
                for (std::int32_t j = 0; j < n; ++j) {
                    const std::int32_t l = ipvt[j];
                    if (wa2[l] != 0.0) {
                        double sum = 0.0;
                        for (std::int32_t i = 0; i <= j; ++i) sum += at(fjac, ldfjac, i, j) * (qtf[i] / fnorm);
                        gnorm = dmax1(gnorm, std::fabs(sum / wa2[l]));
                    }
                }
            }
            if (gnorm <= gtol) info = 4;
            if (info != 0) break;
            if (mode != 2) {
                for (std::int32_t j = 0; j < n; ++j) diag[j] = dmax1(diag[j], wa2[j]);
            }
            // inner loop: trial steps until one is accepted
            for (;;) {
                lmpar(n, fjac, ldfjac, ipvt, diag, qtf, delta, par, wa1, wa2, wa3, wa4);
                for (std::int32_t j = 0; j < n; ++j) {
                    wa1[j] = -wa1[j];
                    wa2[j] = x[j] + wa1[j];
                    wa3[j] = diag[j] * wa1[j];
                }
                const double pnorm = enorm(n, wa3);
                if (iterations == 1) delta = dmin1(delta, pnorm);
                iflag = 1;
                fcn(m, n, wa2, wa4, iflag);
                ++nfev;
                if (iflag < 0) {
                    done = true;
                    break;
                }
                const double fnorm1 = enorm(m, wa4);
                double actred = -1.0;
                if (p1 * fnorm1 < fnorm) actred = 1.0 - (fnorm1 / fnorm) * (fnorm1 / fnorm);
                // predicted reduction and directional derivative
                for (std::int32_t j = 0; j < n; ++j) {
                    wa3[j] = 0.0;
                    const double t = wa1[ipvt[j]];
                    for (std::int32_t i = 0; i <= j; ++i) wa3[i] += at(fjac, ldfjac, i, j) * t;
                }
                const double temp1 = enorm(n, wa3) / fnorm;
                const double temp2 = (std::sqrt(par) * pnorm) / fnorm;
                const double prered = temp1 * temp1 + temp2 * temp2 / p5;
                const double dirder = -(temp1 * temp1 + temp2 * temp2);
                const double ratio = prered != 0.0 ? actred / prered : 0.0;
                // trust-region update
                if (ratio <= p25) {
                    double t = actred >= 0.0 ? p5 : p5 * dirder / (dirder + p5 * actred);
                    if (p1 * fnorm1 >= fnorm || t < p1) t = p1;
                    delta = t * dmin1(delta, pnorm / p1);
                    par /= t;
                } else if (par == 0.0 || ratio >= p75) {
                    delta = pnorm / p5;
                    par *= p5;
                }
                if (ratio >= p0001) {
                    for (std::int32_t j = 0; j < n; ++j) {
                        x[j] = wa2[j];
                        wa2[j] = diag[j] * x[j];
                    }
                    for (std::int32_t i = 0; i < m; ++i) fvec[i] = wa4[i];
                    xnorm = enorm(n, wa2);
                    fnorm = fnorm1;
                    ++iterations;
                }
                const bool smallReduction = std::fabs(actred) <= ftol && prered <= ftol && p5 * ratio <= 1.0;
                if (smallReduction) info = 1;
                if (delta <= xtol * xnorm) info = smallReduction ? 3 : 2;
                if (info != 0) {
                    done = true;
                    break;
                }
                if (nfev >= maxfev) info = 5;
                if (std::fabs(actred) <= MACHEP && prered <= MACHEP && p5 * ratio <= 1.0) info = 6;
                if (delta <= MACHEP * xnorm) info = 7;
                if (gnorm <= MACHEP) info = 8;
                if (info != 0) {
                    done = true;
                    break;
                }
                if (ratio >= p0001) break;
            }
        }
    }
    if (iflag < 0) info = iflag;
    ZUR_LOG(DEBUG) << "Levenberg Marquardt did converge after " << iterations << " iterations, info: " << info;
    iflag = 0;
    if (nprint > 0) fcn(m, n, x, fvec, iflag);
}

}  // namespace Optimization
}  // namespace Numerics
}  // namespace Zureduzad
