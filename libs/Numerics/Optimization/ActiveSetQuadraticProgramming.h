// A convex quadratic programme with bounds and many inequality rows, solved
// to rounding:
//
//   minimise 1/2 x'Hx + c'x  subject to  lower <= x <= upper,  a_r x + b_r >= 0.
//
// The rows are handed over as an oracle (all values at a point, one row on
// demand), so that a programme with tens of thousands of rows, of which a
// few bind, never forms them all: the rows that the current point violates
// most are fetched once and cached. The dual active-set method of Goldfarb
// and Idnani runs on the diagonally scaled programme with a tiny ridge over
// the bounds and the cached rows, adding and dropping constraints by plane
// rotations of its factors (O(n^2) each). Proximal steps over the final
// active set then remove the ridge: each solves the active set's KKT system
// for the true Hessian from its true residuals (an iterative refinement),
// releases multipliers of the wrong sign, and the dual method takes up any
// constraint the step violates. The bounds are met exactly by a last
// projection, whose size is reported.
//
// A programme is reported infeasible only with a certificate: a violated
// constraint that the active ones block, whose normal is a non-negative
// combination of theirs (to rounding) while its right-hand side asks more
// than the combination of theirs by more than the tolerances of all the
// constraints involved allow. It is reported unbounded only with a ray: a
// direction of zero curvature along which the objective falls and which
// no bound and no row blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <Eigen/Dense>

namespace Zureduzad {
namespace Numerics {
namespace Optimization {

class ActiveSetQuadraticProgramming {
public:
    typedef Eigen::MatrixXd Dense;
    typedef Eigen::VectorXd Vec;

    // The inequality rows a_r x + b_r >= 0, r < count.
    struct Rows {
        std::size_t count = 0;
        // values[r] = a_r x + b_r for every row (values has count entries).
        std::function<void(const Vec& x, Vec& values)> values;
        // a (n entries, overwritten) and b of row r.
        std::function<void(std::size_t r, Vec& a, double& b)> row;
        // A size per row against which its violation is measured (|b_r| plus
        // the size of a_r x over the box, say); empty means 1 for every row.
        // denseRows gives max(|a_r|, |b_r|) (1 for a row of zeros).
        std::vector<double> scale;
        // Optional, both or neither: the Euclidean norm of every a_r, and
        // the values of the rows listed only (values[r] for r in which; the
        // others untouched). With them an evaluation of all rows looks again
        // only at the rows that may have turned violated: a row whose value
        // at its last evaluation exceeds its norm times the distance x has
        // moved since holds still.
        std::vector<double> norms;
        std::function<void(const Vec& x, const std::vector<std::size_t>& which, Vec& values)> someValues;
    };

    enum Status {
        SOLVED = 0,         // feasible to rounding, multipliers of the right sign
        INFEASIBLE = 1,     // no point meets the bounds and the rows
        NOT_CONVERGED = 2,  // the dual method ran out of steps: its last point, with the violation reported
        UNBOUNDED = 3,      // the objective falls without bound along a ray that every bound and row allow
    };
    static const char* statusName(Status status);

    struct Report {
        Status status = SOLVED;
        // Largest move of the final projection onto the bounds.
        double boundProjection = 0.0;
        // Largest violation of a row after the projection, relative to its scale.
        double rowViolation = 0.0;
        // For INFEASIBLE: the shortfall, relative to its size, that the
        // certificate proves for the constraint that the active constraints
        // block (what it lacks at any point that meets them; a bound relative
        // to max(1, |bound|), a row to its scale).
        double infeasibility = 0.0;
        std::size_t activeBounds = 0;
        std::size_t activeRows = 0;
        std::size_t workingRows = 0;  // rows fetched from the oracle
        std::size_t passes = 0;       // evaluations of all rows
        std::size_t corrections = 0;  // changes of the active set during the proximal steps
        std::size_t iterations = 0;   // steps of the dual method
        std::size_t refinements = 0;  // proximal steps
        // The smallest multiplier of the active set (negative only by rounding).
        double smallestMultiplier = 0.0;
        // For UNBOUNDED: the ray (in the caller's unknowns, largest entry 1 in
        // absolute value; H ray = 0 to rounding) and the objective's change
        // per unit step along it (negative).
        Vec ray;
        double descent = 0.0;
    };

    // H symmetric positive semidefinite (n x n; one of several minimisers
    // where it is singular on the feasible set); lower <= upper, entries may
    // be infinite. x receives the solution (also for NOT_CONVERGED;
    // unchanged for INFEASIBLE and UNBOUNDED). Rows whose violation is at most `tolerance` times their
    // scale, and bounds missed by at most `tolerance` max(1, |bound|), count
    // as met; the bounds then hold exactly after the projection.
    static Report solve(Vec& x, const Dense& H, const Vec& c, const Vec& lower, const Vec& upper, const Rows& rows,
                        double tolerance = 1e-12);

    // The rows of a dense matrix A (rows x n) and offsets b.
    static Rows denseRows(const Dense& A, const Vec& b);

    // One programme solved again as rows are added: each solve after the
    // first takes rows that extend those of the last (the same rows, in the
    // same order, then more) and goes on from the last solution's active set
    // and point, so that a few added rows cost a few steps, not a solve
    // from the start. The rows of a solve need live only during it. After a
    // solve that ends otherwise than solved, the next one starts afresh.
    class Session {
    public:
        Session(const Dense& H, const Vec& c, const Vec& lower, const Vec& upper, double tolerance = 1e-12);
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;
        ~Session();
        Report solve(Vec& x, const Rows& rows);

    private:
        struct State;
        std::unique_ptr<State> state_;
    };
};

}  // namespace Optimization
}  // namespace Numerics
}  // namespace Zureduzad
