#include "Numerics/Optimization/ActiveSetQuadraticProgramming.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace Optimization {

namespace {

typedef ActiveSetQuadraticProgramming::Dense Dense;
typedef ActiveSetQuadraticProgramming::Vec Vec;
typedef Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor> RowMajorDense;
typedef Eigen::Index Index;

const double kInfinity = std::numeric_limits<double>::infinity();

// The ridge added to the unit-diagonal Hessian for the dual method; the
// proximal steps remove its effect.
const double kRidge = 1e-9;
// A violated constraint whose normal lies within this relative distance of
// the span of the active normals counts as dependent on them.
const double kDependent = 1e-12;
// Proximal steps per solve at most.
const std::size_t kMaxProximalSteps = 60;
// Searches for a ray of zero curvature per solve at most; and consecutive
// proximal steps that fail to shrink before a search.
const std::size_t kMaxRaySearches = 8;
const std::size_t kStalledSteps = 2;
// Constraints blocked without a certificate of infeasibility, and returns to
// those set aside that the refined point still violates, per solve at most.
const std::size_t kMaxBlockedConstraints = 200;
const std::size_t kMaxSetAsideRetries = 8;
const double kEpsilon = std::numeric_limits<double>::epsilon();

// The rotation (c, s) with c a + s b = h >= 0 and -s a + c b = 0.
inline void givens(double a, double b, double& c, double& s, double& h) {
    h = std::hypot(a, b);
    if (h == 0.0) {
        c = 1.0;
        s = 0.0;
    } else {
        c = a / h;
        s = b / h;
    }
}

// The plane rotations (c_j, s_j), j < count, applied in turn to columns
// from + j and from + j + 1 of M: each turns them into c M_a + s M_b and
// -s M_a + c M_b. The rows go in blocks that stay in the cache while every
// rotation passes over them.
inline void rotateAdjacentColumns(Dense& M, Index from, const double* c, const double* s, Index count) {
    const Index rows = M.rows(), block = 64;
    for (Index top = 0; top < rows; top += block) {
        const Index height = std::min(block, rows - top);
        for (Index j = 0; j < count; ++j) {
            double* x = M.col(from + j).data() + top;
            double* y = M.col(from + j + 1).data() + top;
            const double cj = c[j], sj = s[j];
            for (Index k = 0; k < height; ++k) {
                const double a = x[k], b = y[k];
                x[k] = cj * a + sj * b;
                y[k] = -sj * a + cj * b;
            }
        }
    }
}

}  // namespace

namespace dualActiveSetDetail {

// The dual active-set method of Goldfarb and Idnani on the programme in the
// scaled unknowns y = x / scale (unit Hessian diagonal), over the bounds and
// a cache of rows fetched from the oracle, followed by proximal steps that
// take the programme's own Hessian back from the ridged one.
//
// With G = H + ridge I = L L', the factors J = L^-T Q and R (upper
// triangular) satisfy J' N = [R; 0] for the matrix N of the active normals
// (columns); J1 and J2 are the first q and the other columns of J. Adding a
// constraint updates J by one reflection of its free columns, dropping one
// by plane rotations, each in O(n^2).
//
// Constraints are numbered: i < n the lower bound of unknown i, n + i its
// upper bound, 2 n + k the cached row k. Every constraint reads n'y >= e.
class DualActiveSet {
public:
    enum Outcome { DONE, INFEASIBLE, LIMIT, UNBOUNDED };

    DualActiveSet(const Dense& H, const Vec& c, const Vec& lower, const Vec& upper,
                  const ActiveSetQuadraticProgramming::Rows& rows, double tolerance)
        : n_(H.rows()), rows_(rows), tolerance_(tolerance), lowerX_(lower), upperX_(upper) {
        scale_.resize(n_);
        for (Index i = 0; i < n_; ++i) scale_(i) = H(i, i) > 0.0 ? 1.0 / std::sqrt(H(i, i)) : 1.0;
        H_ = scale_.asDiagonal() * H * scale_.asDiagonal();
        c_ = scale_.asDiagonal() * c;
        lower_ = lower.cwiseQuotient(scale_);
        upper_ = upper.cwiseQuotient(scale_);
        boundTolerance_.resize(2 * n_);
        for (Index i = 0; i < n_; ++i) {
            boundTolerance_(i) = tolerance * std::max(1.0, std::fabs(lower(i))) / scale_(i);
            boundTolerance_(n_ + i) = tolerance * std::max(1.0, std::fabs(upper(i))) / scale_(i);
        }
        multiplierTolerance_ = 1e-11 * (1.0 + c_.lpNorm<Eigen::Infinity>());

        // Only a positive semidefinite Hessian leaves the ridged one
        // definite. Its factor is formed in the storage of R.
        ridge_ = kRidge * std::max(1.0, H_.diagonal().maxCoeff());
        R_ = H_;
        R_.diagonal().array() += ridge_;
        {
            Eigen::LLT<Eigen::Ref<Dense> > llt(R_);
            ZUR_REQUIRE(llt.info() == Eigen::Success,
                        "Error: the Hessian of the quadratic programme is not positive semidefinite");
            J_.setIdentity(n_, n_);
            llt.matrixU().solveInPlace(J_);  // L^-T
        }
        R_.setZero();
        u_.setZero(n_ + 1);
        d_.resize(n_);
        z_.resize(n_);
        r_.resize(n_);
        step_.resize(n_);
        gradient_.resize(n_);
        work_.resize(n_);
        row_.resize(n_);
        essential_.resize(n_);
        cosines_.resize(n_);
        sines_.resize(n_);
        x_.resize(n_);
        active_.reserve(static_cast<std::size_t>(n_));
        boundActive_.assign(2 * static_cast<std::size_t>(n_), 0);
        boundSetAside_.assign(2 * static_cast<std::size_t>(n_), 0);
        combination_.resize(n_);
        inCache_.assign(rows.count, -1);
        values_.resize(static_cast<Index>(rows.count));
        // The minimum of the ridged objective without constraints.
        work_.noalias() = J_.transpose() * c_;
        y_.noalias() = -(J_ * work_);
    }

    // Runs the method; on DONE y holds the solution.
    Outcome run(ActiveSetQuadraticProgramming::Report& report) {
        bool needRows = rows_.count > 0, converged = false, firstSolve = true;
        double previousStep = kInfinity;
        std::size_t proximalSteps = 0, stalled = 0, raySearches = 0;
        for (;;) {
            const Outcome outcome = addViolated(report);
            if (outcome != DONE) return outcome;
            if (needRows) {
                const std::size_t added = fetchViolatedRows(report);
                if (added == kInfeasibleRow) return INFEASIBLE;
                needRows = added > 0;
                if (needRows) {
                    converged = false;
                    continue;
                }
            }
            if (converged || proximalSteps == kMaxProximalSteps) {
                if (!setAsideViolated()) return DONE;
                // A constraint set aside as implied by the active ones is
                // still violated at the refined point: it is looked at
                // again, a few times.
                clearSetAside();
                if (++setAsideRetries_ > kMaxSetAsideRetries) return LIMIT;
                converged = false;
                continue;
            }
            if (firstSolve) {
                firstSolve = false;
                changesBeforeRefinement_ = changes_;
            }
            const double step = proximalStep();
            ++proximalSteps;
            ++report.refinements;
            const double size = std::max(1.0, y_.lpNorm<Eigen::Infinity>());
            // Steps that do not shrink move along a direction of zero
            // curvature: either a ray that nothing blocks, or one that is
            // followed at once to the first constraint that blocks it.
            stalled = step > 1e-11 * size && step > 0.5 * previousStep ? stalled + 1 : 0;
            if (stalled >= kStalledSteps && raySearches < kMaxRaySearches) {
                ++raySearches;
                stalled = 0;
                const RaySearch search = followFlatRay(report);
                if (search == RAY) return UNBOUNDED;
                if (search == MOVED) {
                    converged = false;
                    needRows = rows_.count > 0;
                    previousStep = kInfinity;
                    continue;
                }
            }
            // Converged when the step is at rounding, or when it stalls at a
            // level that only rounding explains.
            if (step <= 1e-15 * size || (step <= 1e-11 * size && step > 0.7 * previousStep)) {
                converged = true;
                needRows = rows_.count > 0;
            }
            previousStep = step;
        }
    }

    // The point in the caller's unknowns: active bounds exactly, the others
    // projected onto the box; returns the size of the projection.
    double point(Vec& x) const {
        x = scale_.cwiseProduct(y_);
        for (Index id : active_) {
            if (id < n_) x(id) = lowerX_(id);
            else if (id < 2 * n_) x(id - n_) = upperX_(id - n_);
        }
        double projection = 0.0;
        for (Index i = 0; i < n_; ++i) {
            const double clipped = std::min(std::max(x(i), lowerX_(i)), upperX_(i));
            projection = std::max(projection, std::fabs(clipped - scale_(i) * y_(i)));
            x(i) = clipped;
        }
        return projection;
    }

    // The largest violation of a row at x relative to its scale (0 if none);
    // the values of the last evaluation serve again when x is its point.
    double rowViolation(const Vec& x, ActiveSetQuadraticProgramming::Report& report) {
        if (rows_.count == 0) return 0.0;
        if (!(evaluated_ && x == x_)) {
            evaluateRows(x);
            ++report.passes;
        }
        double worst = 0.0;
        for (std::size_t r = 0; r < rows_.count; ++r) worst = std::max(worst, -values_(static_cast<Index>(r)) / rowScale(r));
        return worst;
    }

    void count(ActiveSetQuadraticProgramming::Report& report) const {
        report.activeBounds = report.activeRows = 0;
        for (Index id : active_) (id < 2 * n_ ? report.activeBounds : report.activeRows) += 1;
        report.workingRows = cached_;
        report.corrections = changes_ - std::min(changes_, changesBeforeRefinement_);
        report.smallestMultiplier = active_.empty() ? 0.0 : u_.head(static_cast<Index>(active_.size())).minCoeff();
    }

    double infeasibility() const { return infeasibility_; }

    // Takes rows that extend the last ones (the same rows first, more after
    // them) for another run from the current active set and point: the
    // cached rows stay, the new ones are fetched when violated.
    void extendRows(const ActiveSetQuadraticProgramming::Rows& rows) {
        ZUR_REQUIRE(rows.count >= rows_.count,
                    "Error: " << rows.count << " rows cannot extend the " << rows_.count << " rows solved before");
        rows_ = rows;
        inCache_.resize(rows.count, -1);
        values_.conservativeResize(static_cast<Index>(rows.count));
        evaluated_ = false;
        blockedConstraints_ = 0;
        setAsideRetries_ = 0;
    }

    // The ray of an unbounded programme in the caller's unknowns; returns
    // the objective's change per unit step along it.
    double ray(Vec& ray) const {
        ray = ray_;
        return descent_;
    }

private:
    static const std::size_t kInfeasibleRow = static_cast<std::size_t>(-1);

    double rowScale(std::size_t r) const { return rows_.scale.empty() ? 1.0 : std::max(rows_.scale[r], 1e-300); }

    Index q() const { return static_cast<Index>(active_.size()); }

    // n'y - e of constraint id at y.
    double slack(Index id, const Vec& y) const {
        if (id < n_) return y(id) - lower_(id);
        if (id < 2 * n_) return upper_(id - n_) - y(id - n_);
        const Index k = id - 2 * n_;
        return cachedDot(k, y) + offset_(k);
    }

    // d = J' n of constraint id.
    void transformNormal(Index id) {
        if (id < n_) d_ = J_.row(id).transpose();
        else if (id < 2 * n_) d_ = -J_.row(id - n_).transpose();
        else {
            // The cached rows are sparse: d = sum of n_j times row j of J.
            const Index k = id - 2 * n_;
            d_.setZero();
            for (std::size_t e = sparseStart_[static_cast<std::size_t>(k)];
                 e < sparseStart_[static_cast<std::size_t>(k) + 1]; ++e)
                d_.noalias() += sparseValue_[e] * J_.row(sparseIndex_[e]).transpose();
        }
    }

    void setActive(Index id, char on) {
        if (id < 2 * n_) boundActive_[static_cast<std::size_t>(id)] = on;
        else cacheActive_[static_cast<std::size_t>(id - 2 * n_)] = on;
    }

    char& setAsideFlag(Index id) {
        return id < 2 * n_ ? boundSetAside_[static_cast<std::size_t>(id)]
                           : cacheSetAside_[static_cast<std::size_t>(id - 2 * n_)];
    }

    void setAside(Index id) {
        setAsideFlag(id) = 1;
        setAside_.push_back(id);
    }

    void clearSetAside() {
        for (Index id : setAside_) setAsideFlag(id) = 0;
        setAside_.clear();
    }

    // The rounding of a cached row's slack at a point of norm size: a
    // violation below it is none, however small the tolerance (far from the
    // origin, which the ridged steps of a semidefinite programme visit).
    double rowRounding(Index k, double size) const { return 16.0 * kEpsilon * (size + std::fabs(offset_(k))); }

    // Whether a constraint set aside is violated beyond its tolerance.
    bool setAsideViolated() const {
        const double size = y_.norm();
        for (Index id : setAside_) {
            const double violation = -slack(id, y_);
            if (violation > toleranceOf(id) && (id < 2 * n_ || violation > rowRounding(id - 2 * n_, size))) return true;
        }
        return false;
    }

    // The constraint id reads n'y >= target(id) in the scaled unknowns, with
    // a unit normal n; it counts as met when missed by toleranceOf(id).
    double target(Index id) const {
        if (id < n_) return lower_(id);
        if (id < 2 * n_) return -upper_(id - n_);
        return -offset_(id - 2 * n_);
    }

    double toleranceOf(Index id) const {
        return id < 2 * n_ ? boundTolerance_(id) : tolerance_ / relative_(id - 2 * n_);
    }

    // v += weight n of constraint id.
    void addNormal(Index id, double weight, Vec& v) const {
        if (id < n_) v(id) += weight;
        else if (id < 2 * n_) v(id - n_) -= weight;
        else {
            const std::size_t k = static_cast<std::size_t>(id - 2 * n_);
            for (std::size_t e = sparseStart_[k]; e < sparseStart_[k + 1]; ++e)
                v(sparseIndex_[e]) += weight * sparseValue_[e];
        }
    }

    // cache_ row k times y over the row's non-zero entries.
    double cachedDot(Index k, const Vec& y) const {
        double sum = 0.0;
        for (std::size_t e = sparseStart_[static_cast<std::size_t>(k)]; e < sparseStart_[static_cast<std::size_t>(k) + 1];
             ++e)
            sum += sparseValue_[e] * y(sparseIndex_[e]);
        return sum;
    }

    // Turns a shortfall of constraint id in the scaled unknowns into one
    // relative to its size.
    double relativeFactor(Index id) const {
        if (id < n_) return scale_(id) / std::max(1.0, std::fabs(lowerX_(id)));
        if (id < 2 * n_) return scale_(id - n_) / std::max(1.0, std::fabs(upperX_(id - n_)));
        return relative_(id - 2 * n_);
    }

    // Constraint p is violated, its normal depends on the active normals,
    // n_p = sum r_j n_j (r in r_), and no r_j is positive. With lambda_j =
    // -r_j >= 0 the combination n_p + sum lambda_j n_j is (nearly) zero,
    // so every point that meets them all has
    //   (n_p + sum lambda_j n_j)' y >= target_p + sum lambda_j target_j,
    // which no point meets when the right-hand side is positive beyond the
    // tolerances of the constraints involved (each may be missed by its own),
    // the rounding of the sum and the reach of the combination's residual.
    // Returns whether that certificate holds; sets the infeasibility.
    bool certifiesInfeasibility(Index p, Index q0) {
        combination_.setZero();
        addNormal(p, 1.0, combination_);
        double contradiction = target(p), size = std::fabs(target(p)), allowance = toleranceOf(p);
        for (Index j = 0; j < q0; ++j) {
            const double lambda = -r_(j);
            if (!(lambda > 0.0)) continue;
            const Index id = active_[static_cast<std::size_t>(j)];
            addNormal(id, lambda, combination_);
            contradiction += lambda * target(id);
            size += lambda * std::fabs(target(id));
            allowance += lambda * toleranceOf(id);
        }
        allowance += 64.0 * kEpsilon * size + combination_.norm() * y_.norm();
        infeasibility_ = std::max(contradiction, 0.0) * relativeFactor(p);
        return contradiction > allowance;
    }

    // The most violated constraint at y (by its distance in the scaled
    // unknowns), among those violated beyond the tolerance; -1 if none.
    Index mostViolated() {
        Index worst = -1;
        double largest = 0.0;
        for (Index i = 0; i < n_; ++i) {
            const double below = lower_(i) - y_(i), above = y_(i) - upper_(i);
            if (below > boundTolerance_(i) && below > largest && !boundActive_[static_cast<std::size_t>(i)] &&
                !boundSetAside_[static_cast<std::size_t>(i)])
                largest = below, worst = i;
            if (above > boundTolerance_(n_ + i) && above > largest && !boundActive_[static_cast<std::size_t>(n_ + i)] &&
                !boundSetAside_[static_cast<std::size_t>(n_ + i)])
                largest = above, worst = n_ + i;
        }
        if (cached_ > 0) {
            const Index w = static_cast<Index>(cached_);
            const double size = y_.norm();
            // Room for the rounding of the slacks and of the distance.
            const double margin = 1e-10 * (1.0 + size) + 8.0 * kEpsilon * travel_;
            for (Index k = 0; k < w; ++k) {
                const std::size_t ku = static_cast<std::size_t>(k);
                if (cacheActive_[ku]) continue;
                // A row whose slack at its last evaluation exceeds the
                // distance y travelled since (its normal is a unit vector)
                // cannot be violated now.
                if (slackEpoch_[ku] == epoch_ &&
                    slackAt_[ku] - (travel_ - travelAt_[ku]) > margin + 1e-10 * std::fabs(offset_(k)))
                    continue;
                const double slack = cachedDot(k, y_) + offset_(k);
                slackAt_[ku] = slack;
                travelAt_[ku] = travel_;
                slackEpoch_[ku] = epoch_;
                const double violation = -slack;
                if (violation * relative_(k) > tolerance_ && violation > rowRounding(k, size) && violation > largest &&
                    !cacheActive_[static_cast<std::size_t>(k)] && !cacheSetAside_[static_cast<std::size_t>(k)])
                    largest = violation, worst = 2 * n_ + k;
            }
        }
        return worst;
    }

    // Adds the constraint whose d = J' n is in d_: a reflection of the free
    // columns of J turns d's free part into a multiple of its first entry,
    // the new diagonal entry of R.
    void add(Index id, double multiplier) {
        const Index q0 = q(), free = n_ - q0;
        if (free > 1) {
            double tau = 0.0, beta = 0.0;
            Eigen::VectorBlock<Vec> essential = essential_.head(free - 1);
            d_.tail(free).makeHouseholder(essential, tau, beta);
            J_.rightCols(free).applyHouseholderOnTheRight(essential, tau, work_.data());
            d_(q0) = beta;
        }
        R_.col(q0).head(q0 + 1) = d_.head(q0 + 1);
        u_(q0) = multiplier;
        active_.push_back(id);
        setActive(id, 1);
        ++changes_;
    }

    // Drops active constraint l.
    void drop(Index l) {
        const Index q0 = q();
        setActive(active_[static_cast<std::size_t>(l)], 0);
        for (Index j = l; j + 1 < q0; ++j) {
            active_[static_cast<std::size_t>(j)] = active_[static_cast<std::size_t>(j + 1)];
            u_(j) = u_(j + 1);
            R_.col(j).head(j + 2) = R_.col(j + 1).head(j + 2);
        }
        active_.pop_back();
        // What followed from the active set before may not follow now.
        clearSetAside();
        // The rotations that make R triangular again, then the same
        // rotations of J's columns.
        for (Index j = l; j + 1 < q0; ++j) {
            double c, s, h;
            givens(R_(j, j), R_(j + 1, j), c, s, h);
            R_(j, j) = h;
            R_(j + 1, j) = 0.0;
            for (Index k = j + 1; k + 1 < q0; ++k) {
                const double a = R_(j, k), b = R_(j + 1, k);
                R_(j, k) = c * a + s * b;
                R_(j + 1, k) = -s * a + c * b;
            }
            cosines_(j - l) = c;
            sines_(j - l) = s;
        }
        if (q0 - 1 > l) rotateAdjacentColumns(J_, l, cosines_.data(), sines_.data(), q0 - 1 - l);
        ++changes_;
    }

    // The dual method's iterations: adds violated bounds and cached rows
    // until none is left.
    Outcome addViolated(ActiveSetQuadraticProgramming::Report& report) {
        const std::size_t limit = 20 * static_cast<std::size_t>(n_) + 2000;
        for (;;) {
            const Index p = mostViolated();
            if (p < 0) return DONE;
            double multiplier = 0.0, gap = slack(p, y_);
            for (;;) {
                if (++report.iterations > limit) return LIMIT;
                transformNormal(p);
                const Index q0 = q(), free = n_ - q0;
                z_.noalias() = J_.rightCols(free) * d_.tail(free);
                r_.head(q0) = d_.head(q0);
                R_.topLeftCorner(q0, q0).triangularView<Eigen::Upper>().solveInPlace(r_.head(q0));
                // The longest dual step that keeps the multipliers non-negative.
                double dualStep = kInfinity;
                Index leaving = -1;
                for (Index j = 0; j < q0; ++j) {
                    if (r_(j) <= 0.0) continue;
                    const double t = std::max(u_(j), 0.0) / r_(j);
                    if (t < dualStep) dualStep = t, leaving = j;
                }
                // The primal step that makes constraint p hold: n'z = |d2|^2.
                const double curvature = d_.tail(free).squaredNorm();
                const double primalStep =
                    curvature > kDependent * kDependent * d_.squaredNorm() ? -gap / curvature : kInfinity;
                if (primalStep == kInfinity && dualStep == kInfinity) {
                    // p depends on active constraints that block it: either
                    // no point meets them all (with a certificate), or p
                    // follows from them within their tolerances and its
                    // violation is the rounding of their slacks, which the
                    // refinements remove. Then p is set aside until a
                    // constraint leaves the active set; the dual steps
                    // towards p are undone in the multipliers: with n_p =
                    // N r, the part multiplier n_p of the gradient is N's.
                    if (certifiesInfeasibility(p, q0)) return INFEASIBLE;
                    if (++blockedConstraints_ > kMaxBlockedConstraints) return LIMIT;
                    u_.head(q0) += multiplier * r_.head(q0);
                    setAside(p);
                    break;
                }
                if (primalStep == kInfinity) {
                    u_.head(q0) -= dualStep * r_.head(q0);
                    multiplier += dualStep;
                    drop(leaving);
                    continue;
                }
                const double t = std::min(primalStep, dualStep);
                y_ += t * z_;
                travel_ += std::fabs(t) * z_.norm() * (1.0 + 1e-12) + snapBounds();
                u_.head(q0) -= t * r_.head(q0);
                multiplier += t;
                if (primalStep <= dualStep) {
                    add(p, multiplier);
                    travel_ += snapBounds();
                    break;
                }
                drop(leaving);
                gap = slack(p, y_);
            }
        }
    }

    enum RaySearch { NO_RAY, RAY, MOVED };

    // The objective's steepest descent at y within the directions of zero
    // curvature that keep the active constraints: if there is one, it is a
    // ray of the programme when no bound and no row blocks it (RAY), and
    // otherwise y moves along it to the first constraint that blocks it
    // (MOVED), which the proximal steps would reach only in many steps. Runs
    // in O(n^3) and O(rows) evaluations; only when the proximal steps stall.
    RaySearch followFlatRay(ActiveSetQuadraticProgramming::Report& report) {
        const Index q0 = q(), free = n_ - q0;
        if (free == 0) return NO_RAY;
        // An orthonormal basis of the directions that keep the active
        // constraints (the span of J2), and the Hessian on it.
        const Eigen::HouseholderQR<Dense> qr(J_.rightCols(free));
        const Dense basis = qr.householderQ() * Dense::Identity(n_, free);
        const Eigen::SelfAdjointEigenSolver<Dense> eigen(basis.transpose() * H_ * basis);
        if (eigen.info() != Eigen::Success) return NO_RAY;
        const double flat = 64.0 * kEpsilon * static_cast<double>(n_) * std::max(1.0, H_.diagonal().maxCoeff());
        gradient_.noalias() = H_ * y_;
        gradient_ += c_;
        const Vec reduced = basis.transpose() * gradient_;
        Vec direction = Vec::Zero(n_);
        for (Index k = 0; k < free && eigen.eigenvalues()(k) <= flat; ++k) {
            const auto w = eigen.eigenvectors().col(k);
            direction.noalias() -= w.dot(reduced) * (basis * w);
        }
        double descent = gradient_.dot(direction);
        if (!(std::sqrt(-descent) > multiplierTolerance_)) return NO_RAY;
        // The direction in the caller's unknowns, largest entry 1.
        Vec ray = scale_.cwiseProduct(direction);
        const double size = ray.lpNorm<Eigen::Infinity>();
        if (!(size > 0.0) || !std::isfinite(size)) return NO_RAY;
        ray /= size;
        direction /= size;
        descent /= size;
        // The longest step before a bound or a row stops the ray.
        double longest = kInfinity;
        const Vec x = scale_.cwiseProduct(y_);
        for (Index i = 0; i < n_; ++i) {
            if (ray(i) < -1e-12 && !boundActive_[static_cast<std::size_t>(i)] && std::isfinite(lowerX_(i)))
                longest = std::min(longest, std::max(0.0, x(i) - lowerX_(i)) / -ray(i));
            if (ray(i) > 1e-12 && !boundActive_[static_cast<std::size_t>(n_ + i)] && std::isfinite(upperX_(i)))
                longest = std::min(longest, std::max(0.0, upperX_(i) - x(i)) / ray(i));
        }
        if (rows_.count > 0) {
            // a_r ray from the values at the ray and at the origin (whose
            // rounding is that of b_r and a_r ray, not of a_r x).
            Vec atRay, atOrigin, atPoint;
            rows_.values(ray, atRay);
            rows_.values(Vec::Zero(n_), atOrigin);
            rows_.values(x, atPoint);
            report.passes += 3;
            for (std::size_t r = 0; r < rows_.count; ++r) {
                const Index k = static_cast<Index>(r);
                const double rate = atRay(k) - atOrigin(k);
                if (rate < -1e-10 * rowScale(r)) longest = std::min(longest, std::max(0.0, atPoint(k)) / -rate);
            }
        }
        if (longest == kInfinity) {
            ray_ = ray;
            descent_ = descent;
            return RAY;
        }
        y_ += longest * direction;
        snapBounds();
        ++epoch_;
        evaluated_ = false;
        return MOVED;
    }

    // The unknowns at their active bounds exactly.
    // Returns the length of the move.
    double snapBounds() {
        double moved = 0.0;
        for (Index id : active_) {
            if (id >= 2 * n_) continue;
            const Index i = id < n_ ? id : id - n_;
            const double at = id < n_ ? lower_(i) : upper_(i);
            moved += (y_(i) - at) * (y_(i) - at);
            y_(i) = at;
        }
        return std::sqrt(moved);
    }

    // Evaluates every row at y and caches the most violated ones that are
    // not cached yet; returns how many.
    std::size_t fetchViolatedRows(ActiveSetQuadraticProgramming::Report& report) {
        ++report.passes;
        x_ = scale_.cwiseProduct(y_);
        evaluateRows(x_);
        evaluated_ = true;
        violated_.clear();
        for (std::size_t r = 0; r < rows_.count; ++r) {
            const double v = -values_(static_cast<Index>(r)) / rowScale(r);
            if (v > tolerance_ && inCache_[r] < 0) violated_.push_back({v, r});
        }
        const std::size_t batch = std::max<std::size_t>(16, static_cast<std::size_t>(n_) / 2);
        if (violated_.size() > batch) {
            std::nth_element(violated_.begin(), violated_.begin() + static_cast<std::ptrdiff_t>(batch), violated_.end(),
                             std::greater<std::pair<double, std::size_t> >());
            violated_.resize(batch);
        }
        std::size_t added = 0;
        for (const auto& v : violated_) {
            double b = 0.0;
            row_.setZero();
            rows_.row(v.second, row_, b);
            row_.array() *= scale_.array();
            const double norm = row_.norm();
            if (!(norm > 0.0)) {
                // A row without unknowns that fails holds nowhere.
                infeasibility_ = v.first;
                return kInfeasibleRow;
            }
            if (cached_ == static_cast<std::size_t>(cache_.rows())) {
                const Index capacity = std::max<Index>(32, 2 * cache_.rows());
                cache_.conservativeResize(capacity, n_);
                offset_.conservativeResize(capacity);
                relative_.conservativeResize(capacity);
            }
            const Index k = static_cast<Index>(cached_++);
            cache_.row(k) = row_.transpose() / norm;
            for (Index j = 0; j < n_; ++j)
                if (cache_(k, j) != 0.0) {
                    sparseIndex_.push_back(j);
                    sparseValue_.push_back(cache_(k, j));
                }
            sparseStart_.push_back(sparseIndex_.size());
            offset_(k) = b / norm;
            relative_(k) = norm / rowScale(v.second);
            cacheActive_.push_back(0);
            slackAt_.push_back(0.0);
            travelAt_.push_back(0.0);
            slackEpoch_.push_back(0);
            cacheSetAside_.push_back(0);
            inCache_[v.second] = static_cast<std::ptrdiff_t>(k);
            ++added;
        }
        return added;
    }

    // The values of the rows at x into values_. With the rows' norms and
    // values of some rows, only the rows that may have turned violated are
    // evaluated again (those never evaluated, and those whose last value
    // does not exceed their norm times the distance x has moved since);
    // the others keep their last value, positive as their present one.
    void evaluateRows(const Vec& x) {
        if (!rows_.someValues || rows_.norms.size() != rows_.count) {
            rows_.values(x, values_);
            return;
        }
        if (rowTravel_.size() < rows_.count) rowTravel_.resize(rows_.count, -1.0);
        if (rowsEvaluated_) rowsTravel_ += (x - rowsPoint_).norm() * (1.0 + 1e-12);
        rowsPoint_ = x;
        rowsEvaluated_ = true;
        which_.clear();
        for (std::size_t r = 0; r < rows_.count; ++r) {
            if (rowTravel_[r] >= 0.0 &&
                values_(static_cast<Index>(r)) > rows_.norms[r] * (rowsTravel_ - rowTravel_[r]))
                continue;
            which_.push_back(r);
            rowTravel_[r] = rowsTravel_;
        }
        rows_.someValues(x, which_, values_);
    }

    // One proximal step from y: the minimum of the programme plus ridge/2
    // |y' - y|^2 over the active constraints as equations, which is also an
    // iterative refinement of the active set's KKT system from its true
    // residuals. Multipliers of the wrong sign leave the active set.
    // Returns the size of the step.
    double proximalStep() {
        gradient_.noalias() = H_ * y_;
        gradient_ += c_;
        for (;;) {
            const Index q0 = q(), free = n_ - q0;
            // step = -J2 J2' gradient - J1 R^-T slack
            for (Index j = 0; j < q0; ++j) r_(j) = slack(active_[static_cast<std::size_t>(j)], y_);
            R_.topLeftCorner(q0, q0).transpose().triangularView<Eigen::Lower>().solveInPlace(r_.head(q0));
            work_.head(free).noalias() = J_.rightCols(free).transpose() * gradient_;
            step_.noalias() = -(J_.rightCols(free) * work_.head(free));
            step_.noalias() -= J_.leftCols(q0) * r_.head(q0);
            // Multipliers at y + step: R^-1 J1' (gradient + G step).
            z_ = gradient_ + ridge_ * step_;
            z_.noalias() += H_ * step_;
            u_.head(q0).noalias() = J_.leftCols(q0).transpose() * z_;
            R_.topLeftCorner(q0, q0).triangularView<Eigen::Upper>().solveInPlace(u_.head(q0));
            Index wrong = -1;
            double most = -multiplierTolerance_;
            for (Index j = 0; j < q0; ++j)
                if (u_(j) < most) most = u_(j), wrong = j;
            if (wrong < 0) break;
            drop(wrong);
        }
        y_ += step_;
        snapBounds();
        ++epoch_;
        return step_.lpNorm<Eigen::Infinity>();
    }

    const Index n_;
    ActiveSetQuadraticProgramming::Rows rows_;
    const double tolerance_;
    const Vec& lowerX_;
    const Vec& upperX_;
    Vec scale_, c_, lower_, upper_, boundTolerance_;
    Dense H_, J_, R_;
    double ridge_ = 0.0, multiplierTolerance_ = 0.0, infeasibility_ = 0.0;
    bool evaluated_ = false;  // whether values_ holds the rows at x_
    // The distance x has moved between the evaluations of the rows, the
    // point of the last and, per row, the distance at its last evaluation
    // (-1: never); the rows to evaluate.
    double rowsTravel_ = 0.0;
    bool rowsEvaluated_ = false;
    Vec rowsPoint_;
    std::vector<double> rowTravel_;
    std::vector<std::size_t> which_;
    // The distance y has travelled in the dual steps, and the steps of
    // other kinds (epochs); each cached row's slack at its last evaluation
    // with the distance and epoch then (epoch 0: never evaluated).
    double travel_ = 0.0;
    std::uint64_t epoch_ = 1;
    std::vector<double> slackAt_, travelAt_;
    std::vector<std::uint64_t> slackEpoch_;
    std::size_t blockedConstraints_ = 0;  // blocked constraints without a certificate
    std::size_t setAsideRetries_ = 0;     // returns to constraints set aside
    Vec ray_, combination_;
    double descent_ = 0.0;
    // Constraints violated by rounding only, which follow from the active
    // ones: left alone until the active set loses a constraint.
    std::vector<char> boundSetAside_, cacheSetAside_;
    std::vector<Index> setAside_;
    Vec y_, u_, d_, z_, r_, step_, gradient_, work_, row_, x_, values_, essential_, cosines_, sines_;
    std::vector<Index> active_;
    std::vector<char> boundActive_, cacheActive_;
    std::vector<std::ptrdiff_t> inCache_;
    std::vector<std::pair<double, std::size_t> > violated_;
    // The cached rows, scaled to unit normals: cache_ y + offset_ >= 0, and
    // relative_ turning their slack into a violation relative to the row's scale.
    RowMajorDense cache_;
    // The same rows by their non-zero entries: row k has sparseValue_[e] at
    // unknown sparseIndex_[e] for e from sparseStart_[k] to sparseStart_[k + 1].
    std::vector<std::size_t> sparseStart_ = std::vector<std::size_t>(1, 0);
    std::vector<Index> sparseIndex_;
    std::vector<double> sparseValue_;
    Vec offset_, relative_;
    std::size_t cached_ = 0, changes_ = 0, changesBeforeRefinement_ = static_cast<std::size_t>(-1);
};

}  // namespace dualActiveSetDetail

// The method keeps external linkage: a session's state holds it, and a
// member of a named class may not have a type of an unnamed namespace.
using dualActiveSetDetail::DualActiveSet;

const char* ActiveSetQuadraticProgramming::statusName(Status status) {
    switch (status) {
        case SOLVED: return "solved";
        case INFEASIBLE: return "infeasible";
        case NOT_CONVERGED: return "not converged";
        case UNBOUNDED: return "unbounded";
    }
    return "unknown";
}

ActiveSetQuadraticProgramming::Rows ActiveSetQuadraticProgramming::denseRows(const Dense& A, const Vec& b) {
    ZUR_REQUIRE(A.rows() == b.size(), "Error: #rows " << A.rows() << " != #offsets " << b.size());
    Rows rows;
    rows.count = static_cast<std::size_t>(A.rows());
    // A row's violation counts against its own size, so that multiplying a
    // row and its offset by a factor changes nothing.
    rows.scale.resize(rows.count);
    for (Eigen::Index r = 0; r < A.rows(); ++r) {
        const double size = std::max(A.row(r).norm(), std::fabs(b(r)));
        rows.scale[static_cast<std::size_t>(r)] = size > 0.0 && std::isfinite(size) ? size : 1.0;
    }
    rows.values = [A, b](const Vec& x, Vec& values) { values.noalias() = A * x + b; };
    rows.row = [A, b](std::size_t r, Vec& a, double& offset) {
        a = A.row(static_cast<Eigen::Index>(r)).transpose();
        offset = b(static_cast<Eigen::Index>(r));
    };
    return rows;
}

namespace {

void checkQuadraticProgramme(const Dense& H, const Vec& c, const Vec& lower, const Vec& upper) {
    const Eigen::Index n = H.rows();
    ZUR_REQUIRE(H.cols() == n, "Error: the Hessian is " << n << " x " << H.cols() << ", not square");
    ZUR_REQUIRE(c.size() == n && lower.size() == n && upper.size() == n,
                "Error: the Hessian has " << n << " rows but the linear term " << c.size() << ", the lower bounds "
                                          << lower.size() << " and the upper bounds " << upper.size());
    ZUR_REQUIRE(H.allFinite() && c.allFinite(), "Error: the Hessian or the linear term holds a value that is not finite");
    for (Eigen::Index i = 0; i < n; ++i)
        ZUR_REQUIRE(!(lower(i) > upper(i)) && !std::isnan(lower(i)) && !std::isnan(upper(i)),
                    "Error: the bounds of unknown " << i << " are [" << lower(i) << ", " << upper(i) << "]");
}

void checkQuadraticProgrammeRows(const ActiveSetQuadraticProgramming::Rows& rows) {
    ZUR_REQUIRE(rows.scale.empty() || rows.scale.size() == rows.count,
                "Error: #row scales " << rows.scale.size() << " != #rows " << rows.count);
    ZUR_REQUIRE(rows.count == 0 || (rows.values && rows.row), "Error: the rows need their values and their entries");
    ZUR_REQUIRE(rows.norms.empty() || (rows.norms.size() == rows.count && rows.someValues),
                "Error: #row norms " << rows.norms.size() << " for " << rows.count
                                     << " rows, which need the values of some rows beside");
}

// Runs the method and writes its outcome into the report and x.
void runQuadraticProgramme(DualActiveSet& method, Vec& x, ActiveSetQuadraticProgramming::Report& report,
                           double tolerance, DualActiveSet::Outcome& outcome) {
    typedef ActiveSetQuadraticProgramming Programme;
    outcome = method.run(report);
    method.count(report);
    if (outcome == DualActiveSet::INFEASIBLE) {
        report.status = Programme::INFEASIBLE;
        report.infeasibility = method.infeasibility();
        return;
    }
    if (outcome == DualActiveSet::UNBOUNDED) {
        report.status = Programme::UNBOUNDED;
        report.descent = method.ray(report.ray);
        return;
    }
    report.boundProjection = method.point(x);
    report.rowViolation = method.rowViolation(x, report);
    report.status = outcome == DualActiveSet::DONE && report.rowViolation <= tolerance ? Programme::SOLVED
                                                                                      : Programme::NOT_CONVERGED;
}

}  // namespace

ActiveSetQuadraticProgramming::Report ActiveSetQuadraticProgramming::solve(Vec& x, const Dense& H, const Vec& c,
                                                                           const Vec& lower, const Vec& upper,
                                                                           const Rows& rows, double tolerance) {
    checkQuadraticProgramme(H, c, lower, upper);
    checkQuadraticProgrammeRows(rows);
    Report report;
    if (H.rows() == 0) {
        x.resize(0);
        return report;
    }
    DualActiveSet method(H, c, lower, upper, rows, tolerance);
    DualActiveSet::Outcome outcome = DualActiveSet::DONE;
    runQuadraticProgramme(method, x, report, tolerance, outcome);
    return report;
}

// The programme a session keeps (the method reads it by reference) and the
// method's state after its last solve, kept only after a solved one.
struct ActiveSetQuadraticProgramming::Session::State {
    Dense H;
    Vec c, lower, upper;
    double tolerance = 1e-12;
    std::unique_ptr<DualActiveSet> method;
};

ActiveSetQuadraticProgramming::Session::Session(const Dense& H, const Vec& c, const Vec& lower, const Vec& upper,
                                                double tolerance)
    : state_(new State) {
    checkQuadraticProgramme(H, c, lower, upper);
    state_->H = H;
    state_->c = c;
    state_->lower = lower;
    state_->upper = upper;
    state_->tolerance = tolerance;
}

ActiveSetQuadraticProgramming::Session::~Session() = default;

ActiveSetQuadraticProgramming::Report ActiveSetQuadraticProgramming::Session::solve(Vec& x, const Rows& rows) {
    checkQuadraticProgrammeRows(rows);
    State& state = *state_;
    Report report;
    if (state.H.rows() == 0) {
        x.resize(0);
        return report;
    }
    if (state.method) state.method->extendRows(rows);
    else state.method.reset(new DualActiveSet(state.H, state.c, state.lower, state.upper, rows, state.tolerance));
    DualActiveSet::Outcome outcome = DualActiveSet::DONE;
    try {
        runQuadraticProgramme(*state.method, x, report, state.tolerance, outcome);
    } catch (...) {
        state.method.reset();
        throw;
    }
    // Only a solved programme's state is a sound start; otherwise the next
    // solve starts afresh.
    if (outcome != DualActiveSet::DONE) state.method.reset();
    return report;
}

}  // namespace Optimization
}  // namespace Numerics
}  // namespace Zureduzad
