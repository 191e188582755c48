#include "Numerics/Optimization/LevenbergMarquardt/LevenbergMarquardtEngine.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <Eigen/Dense>

namespace Zureduzad {
namespace Numerics {
namespace Optimization {

namespace {

// Damping growth beyond this factor means no step can reduce the error.
const double maxDampingGrowth = 2147483648.0;
// Secant updates on a rejected step stop once the damping grew this much.
const double exactJacobianGrowth = 16.0;

struct Problem {
    LevenbergMarquardtEngine::Function func;
    int m, n;
    void* data;
    int evaluations = 0;

    void evaluate(Eigen::VectorXd& p, Eigen::VectorXd& hx) {
        func(p.data(), hx.data(), m, n, data);
        ++evaluations;
    }

    // Forward-difference Jacobian at p, whose residuals are hx.
    void jacobian(Eigen::VectorXd& p, const Eigen::VectorXd& hx, Eigen::MatrixXd& J, double delta) {
        Eigen::VectorXd shifted(n);
        for (int j = 0; j < m; ++j) {
            const double pj = p[j];
            const double h = std::max(delta, 1e-4 * std::fabs(pj));
            p[j] = pj + h;
            evaluate(p, shifted);
            p[j] = pj;
            J.col(j) = (shifted - hx) / h;
        }
    }
};

}  // namespace

int LevenbergMarquardtEngine::minimise(Function func, double* p, int m, int n, int maxIter, double info[INFO_SIZE],
                                       void* data) {
    return minimise(func, p, m, n, maxIter, info, data, Options());
}

int LevenbergMarquardtEngine::minimise(Function func, double* pOut, int m, int n, int maxIter,
                                       double info[INFO_SIZE], void* data, const Options& options) {
    if (m < 1 || n < m) return -1;

    Problem problem{func, m, n, data};
    Eigen::VectorXd p = Eigen::Map<Eigen::VectorXd>(pOut, m);
    Eigen::VectorXd hx(n), hxNew(n), pNew(m), dp = Eigen::VectorXd::Zero(m), Jte(m);
    Eigen::MatrixXd J(n, m), JtJ(m, m), damped(m, m);
    Eigen::LLT<Eigen::MatrixXd> llt(m);

    problem.evaluate(p, hx);
    double error = hx.squaredNorm();  // the measurements are zero: e = -hx
    const double errorAtStart = error;

    int stop = 0, iterations = 0, jacobians = 0, solves = 0, secantUpdates = 0;
    double mu = 0.0, nu = 2.0, gradientNorm = 0.0, stepNorm = 0.0, pNorm = 0.0;
    bool productsStale = true, exactJacobian = false;
    const int refreshInterval = std::max(m, 10);
    const double stepTol2 = options.stepTol * options.stepTol;

    // Finite residuals may still square to an infinite sum (every one 1e300):
    // no step can be judged against it, and it is no convergence.
    if (!hx.allFinite() || !std::isfinite(error)) stop = INVALID_VALUES;
    while (stop == 0) {
        if (error <= options.errorTol) {
            stop = SMALL_ERROR;
            break;
        }
        if (iterations >= maxIter) {
            stop = MAX_ITERATIONS;
            break;
        }
        if (productsStale) {
            if (!exactJacobian && (jacobians == 0 || secantUpdates >= refreshInterval || nu > exactJacobianGrowth)) {
                problem.jacobian(p, hx, J, options.delta);
                ++jacobians;
                secantUpdates = 0;
                exactJacobian = true;
            }
            JtJ.noalias() = J.transpose() * J;
            Jte.noalias() = -(J.transpose() * hx);
            gradientNorm = Jte.lpNorm<Eigen::Infinity>();
            pNorm = p.squaredNorm();
            productsStale = false;
            if (!JtJ.allFinite() || !Jte.allFinite()) {
                stop = INVALID_VALUES;
                break;
            }
        }
        if (gradientNorm <= options.gradientTol) {
            stop = SMALL_GRADIENT;
            break;
        }
        if (iterations == 0) mu = options.tau * JtJ.diagonal().maxCoeff();
        ++iterations;

        damped = JtJ;
        damped.diagonal().array() += mu;
        llt.compute(damped);
        ++solves;
        bool accepted = false;
        if (llt.info() == Eigen::Success) {
            dp = llt.solve(Jte);
            if (dp.allFinite()) {
                stepNorm = dp.squaredNorm();
                if (stepNorm <= stepTol2 * pNorm) {
                    stop = SMALL_STEP;
                    break;
                }
                if (stepNorm >= (pNorm + options.stepTol) / (DBL_EPSILON * DBL_EPSILON)) {
                    stop = SINGULAR_MATRIX;
                    break;
                }
                pNew = p + dp;
                problem.evaluate(pNew, hxNew);
                const double errorNew = hxNew.squaredNorm();
                if (!hxNew.allFinite() || !std::isfinite(errorNew)) {
                    stop = INVALID_VALUES;
                    break;
                }
                // secant update J += ((hxNew - hx) - J dp) dp^T / |dp|^2, skipped
                // on a rejected step once an exact Jacobian is wanted, and for
                // steps shorter than the difference step, whose quotients
                // carry more rounding error than the Jacobian they would update
                const double predicted = dp.dot(mu * dp + Jte);
                const double actual = error - errorNew;
                accepted = predicted > 0.0 && actual > 0.0;
                const bool longStep = stepNorm > options.delta * options.delta * std::max(1.0, pNorm);
                if (longStep && (accepted || nu <= exactJacobianGrowth)) {
                    J.noalias() += ((hxNew - hx) - J * dp) * (dp.transpose() / stepNorm);
                    ++secantUpdates;
                    exactJacobian = false;
                    productsStale = true;
                }
                if (accepted) {
                    const double rho = actual / predicted;
                    const double t = 2.0 * rho - 1.0;
                    mu *= std::max(1.0 / 3.0, 1.0 - t * t * t);
                    nu = 2.0;
                    p.swap(pNew);
                    hx.swap(hxNew);
                    error = errorNew;
                    productsStale = true;  // the gradient belongs to the new residuals
                }
            }
        }
        if (!accepted) {
            mu *= nu;
            nu *= 2.0;
            if (nu > maxDampingGrowth || !std::isfinite(mu)) {
                stop = NO_REDUCTION;
                break;
            }
            if (!exactJacobian && nu > exactJacobianGrowth) productsStale = true;
        }
    }

    Eigen::Map<Eigen::VectorXd>(pOut, m) = p;
    const double maxDiagonal = jacobians > 0 ? JtJ.diagonal().maxCoeff() : 0.0;
    info[ERROR_AT_START] = errorAtStart;
    info[ERROR_AT_END] = error;
    info[GRADIENT_NORM] = gradientNorm;
    info[STEP_NORM] = stepNorm;
    info[DAMPING] = maxDiagonal > 0.0 ? mu / maxDiagonal : 0.0;
    info[ITERATIONS] = iterations;
    info[STOP_REASON] = stop;
    info[FUNCTION_EVALUATIONS] = problem.evaluations;
    info[JACOBIAN_EVALUATIONS] = jacobians;
    info[LINEAR_SOLVES] = solves;
    return iterations;
}

}  // namespace Optimization
}  // namespace Numerics
}  // namespace Zureduzad
