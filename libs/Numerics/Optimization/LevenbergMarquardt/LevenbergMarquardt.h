// Non-linear least squares: fits parameters so that the sum of squared
// residuals becomes as small as possible.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/function.hpp>

#include "Numerics/Optimization/LevenbergMarquardt/LevenbergMarquardtParameter.h"

namespace Zureduzad {
namespace Numerics {

// Machine constants of the bounded engine: relative precision and the
// smallest positive magnitude.
extern double MACHEP;
extern double DWARF;

namespace Optimization {

class LevenbergMarquardt {
public:
    // f(residuals, parameters): fills the residual vector in place, keeping its length.
    typedef boost::function<void(std::vector<double>&, const std::vector<double>&)> Function;

    // Minimises from the start point x (overwritten with the best point found)
    // with at most parameter.maxIter iterations; the bounds are not read.
    // Returns 0 when converged, 1 when stopped by the iteration limit, a
    // singular matrix, no possible error reduction or invalid residuals, and 1
    // with x unchanged for a problem with fewer residuals than parameters.
    std::int32_t solve(std::vector<double>& x, const Function& f, std::uint64_t nFunctions,
                       const LevenbergMarquardtParameter& parameter, const std::vector<double>& lowerBounds,
                       const std::vector<double>& upperBounds);

    // What a fit that runs solve checks before it starts: the settings in
    // their ranges (parameter.validate()), and the settings that solve does
    // not read (fTol, xTol, gTol, epsfcn, maxFEval) at the fit's own
    // defaults, `fitDefaults`. Any other value, those of a fresh
    // LevenbergMarquardtParameter included where they differ, would have no
    // effect and is refused, naming `fit`.
    static void checkSettingsOfSolve(const LevenbergMarquardtParameter& parameter, const std::string& fit,
                                     const LevenbergMarquardtParameter& fitDefaults);

    // Residual callback of the engine; data points at the objective.
    static void helper(double* p, double* hx, int m, int n, void* data);

    // Bounded fit by the trust-region engine below, with the tolerances and
    // the evaluation limit of the parameter; bounds of a length other than the
    // number of parameters are ignored. Returns 1 when the evaluation limit
    // stopped the run, else 0.
    std::int32_t solve_old(std::vector<double>& x, const Function& f, std::uint64_t nFunctions,
                           const LevenbergMarquardtParameter& parameter, const std::vector<double>& lowerBounds,
                           const std::vector<double>& upperBounds);

    void fcn(std::int32_t m, std::int32_t n, double* x, double* fvec, std::int32_t& iflag);
    bool checkConstraints(const double* x, std::int32_t n) const;

    void lmdif(std::int32_t m, std::int32_t n, double* x, double* fvec, double ftol, double xtol, double gtol,
               std::int32_t maxfev, double epsfcn, double* diag, std::int32_t mode, double factor,
               std::int32_t nprint, std::int32_t& info, std::int32_t& nfev, double* fjac, std::int32_t ldfjac,
               std::int32_t* ipvt, double* qtf, double* wa1, double* wa2, double* wa3, double* wa4,
               std::int32_t& iterations);
    void fdjac2(std::int32_t m, std::int32_t n, double* x, const double* fvec, double* fjac, std::int32_t ldfjac,
                std::int32_t& iflag, double epsfcn, double* wa);
    static void lmpar(std::int32_t n, double* r, std::int32_t ldr, const std::int32_t* ipvt, const double* diag,
                      const double* qtb, double delta, double& par, double* x, double* sdiag, double* wa1,
                      double* wa2);
    static void qrfac(std::int32_t m, std::int32_t n, double* a, std::int32_t lda, bool pivot, std::int32_t* ipvt,
                      std::int32_t lipvt, double* rdiag, double* acnorm, double* wa);
    static void qrsolv(std::int32_t n, double* r, std::int32_t ldr, const std::int32_t* ipvt, const double* diag,
                       const double* qtb, double* x, double* sdiag, double* wa);
    static double enorm(std::int32_t n, const double* x);
    static double dmax1(double a, double b);
    static double dmin1(double a, double b);
    static std::int32_t min0(std::int32_t a, std::int32_t b);
    static std::int32_t mod(std::int32_t k, std::int32_t m);

private:
    Function func_;
    std::vector<double> x_;
    std::vector<double> fvec_;
    std::vector<double> lowerBound_;
    std::vector<double> upperBound_;
    std::vector<double> fvecFallback_;
};

}  // namespace Optimization
}  // namespace Numerics
}  // namespace Zureduzad
