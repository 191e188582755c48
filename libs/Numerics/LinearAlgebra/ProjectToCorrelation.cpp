#include "Numerics/LinearAlgebra/ProjectToCorrelation.h"

#include <cmath>
#include <algorithm>
#include <limits>
#include <string>

#include "Numerics/LinearAlgebra/SymmetricSchurDecomposition.h"
#include "Utilities/Exception.h"
#include "Utilities/MemoryLimit.h"

namespace Zureduzad {
namespace Numerics {
namespace LinearAlgebra {

namespace {

// A floor that is not a finite number would keep negative eigenvalues (every
// comparison with NaN is false) or make the result infinite.
void checkFloor(double floor, const char* name) {
    ZUR_ASSERT(std::isfinite(floor), name << ": eigenvalue floor " << floor << " is not a finite number");
}

void checkHeld(const ProjectToCorrelation::HeldElements& held, std::size_t n) {
    for (const auto& pair : held)
        ZUR_ASSERT(pair.first < n && pair.second < n, "projectToCorrelationMatrix: held element ("
                                                          << pair.first << ", " << pair.second
                                                          << ") outside the " << n << "x" << n << " matrix");
}

}  // namespace

void ProjectToCorrelation::projectToCorrelationMatrix(Matrix& out, const Matrix& A, unsigned long maxIter,
                                                      double tol, double minEigen, const HeldElements& held) {
    const std::size_t n = A.size1();
    ZUR_ASSERT(A.size1() == A.size2(), "projectToCorrelationMatrix: number of rows does not equal number of columns!");
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            ZUR_ASSERT(std::fabs(A(i, j) - A(j, i)) < 1e-16, "projectToCorrelationMatrix: matrix is not symmetric");
    checkHeld(held, n);
    checkFloor(minEigen, "projectToCorrelationMatrix");
    // A tolerance that is not a number or infinite would stop the iteration
    // after its first step, whose result need not be semidefinite.
    ZUR_ASSERT(std::isfinite(tol), "projectToCorrelationMatrix: tolerance " << tol << " is not a finite number");

    // The result, its correction, the previous iterate and the projected
    // matrix, and at the projection's peak its eigenvectors twice and the
    // working copy of the eigenvalue solver.
    Utilities::MemoryLimit::require(7.0 * static_cast<double>(n) * static_cast<double>(n), sizeof(double),
                                    "projectToCorrelationMatrix: the iterates of a " + std::to_string(n) + "x" +
                                        std::to_string(n) + " matrix");
    Matrix correction(n, n, 0.0);
    out = A;
    ZUR_ASSERT(maxIter > 0, "projectToCorrelationMatrix: algorithm did not converge!");
    Matrix previous, R;
    for (unsigned long iteration = 1;; ++iteration) {
        previous = out;
        R = out - correction;
        projectToPositiveDefinite(out, R, minEigen);
        correction = out - R;
        for (std::size_t i = 0; i < n; ++i) out(i, i) = 1.0;
        setElements(out, A, held);

        bool converged = true;
        for (std::size_t i = 0; i < n && converged; ++i)
            for (std::size_t j = 0; j < n; ++j) {
                const double y = previous(i, j);
                const double change = std::fabs(y) > 1e-16 ? std::fabs(out(i, j) / y - 1.0) : std::fabs(out(i, j));
                if (change > tol) {
                    converged = false;
                    break;
                }
            }
        if (converged) return;
        ZUR_ASSERT(iteration < maxIter, "projectToCorrelationMatrix: algorithm did not converge!");
    }
}

void ProjectToCorrelation::projectToPositiveDefinite(Matrix& out, const Matrix& R, double floor) {
    checkFloor(floor, "projectToPositiveDefinite");
    out.resize(R.size1(), R.size2(), false);
    Matrix V;
    std::vector<double> lambda;
    SymmetricSchurDecomposition::compute(V, lambda, R);
    const std::size_t n = lambda.size();
    Matrix scaled(n, n);  // diag(lambda') V^T
    for (std::size_t k = 0; k < n; ++k) {
        const double l = floor > lambda[k] ? floor : lambda[k];
        for (std::size_t j = 0; j < n; ++j) scaled(k, j) = l * V(j, k);
    }
    // The upper triangle of V (diag(lambda') V^T), mirrored so that the
    // result is exactly symmetric.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i; j < n; ++j) {
            double sum = 0.0;
            for (std::size_t k = 0; k < n; ++k) sum += V(i, k) * scaled(k, j);
            out(i, j) = out(j, i) = sum;
        }
}

void ProjectToCorrelation::setElements(Matrix& out, const Matrix& A, const HeldElements& held) {
    checkHeld(held, std::min({out.size1(), out.size2(), A.size1(), A.size2()}));
    for (const auto& pair : held) {
        const double value = A(pair.first, pair.second);
        out(pair.first, pair.second) = value;
        out(pair.second, pair.first) = value;
    }
}

double ProjectToCorrelation::projectToCorrelationMatrixCholesky(Matrix& B, std::vector<double>* v, const Matrix& A,
                                                                double floor) {
    CholeskyWorkspace workspace;
    return projectToCorrelationMatrixCholesky(B, v, A, floor, workspace);
}

double ProjectToCorrelation::projectToCorrelationMatrixCholesky(Matrix& B, std::vector<double>* v, const Matrix& A,
                                                                double floor, CholeskyWorkspace& workspace) {
    checkFloor(floor, "projectToCorrelationMatrixCholesky");
    std::vector<double>& lambda = workspace.lambda;
    SymmetricSchurDecomposition::compute(B, lambda, A, workspace.schur);
    const std::size_t n = lambda.size();

    double lambdaMin = std::numeric_limits<double>::max();
    double lambdaMax = -std::numeric_limits<double>::max();
    std::size_t d = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (lambda[k] < lambdaMin) {
            lambdaMin = lambda[k];
            d = k;
        }
        if (lambda[k] > lambdaMax) lambdaMax = lambda[k];
        if (floor > lambda[k]) lambda[k] = floor;
    }

    std::vector<double>& t = workspace.t;
    t.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        double q = 0.0;
        for (std::size_t k = 0; k < n; ++k) q += lambda[k] * B(i, k) * B(i, k);
        t[i] = q < 1e-15 ? 31622776.601683795 : 1.0 / std::sqrt(q);
    }
    for (std::size_t k = 0; k < n; ++k) lambda[k] = std::sqrt(lambda[k]);

    if (v != nullptr) {
        v->resize(n, 0.0);
        for (std::size_t k = 0; k < n; ++k) (*v)[k] = B(k, d);
    }
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k < n; ++k) B(i, k) = lambda[k] * t[i] * B(i, k);
    return lambdaMin / std::max(lambdaMax, 1e-10);
}

}  // namespace LinearAlgebra
}  // namespace Numerics
}  // namespace Zureduzad
