#include "Numerics/Optimization/ActiveSetQuadraticProgramming.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "Numerics/Optimization/LinearQuadraticProgramming.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace Optimization {

namespace {

typedef ActiveSetQuadraticProgramming::Dense Dense;
typedef ActiveSetQuadraticProgramming::Vec Vec;

const double kInfinity = std::numeric_limits<double>::infinity();

// Where each constraint of the active set stands: -1 at its lower bound, +1
// at its upper bound, 0 free; the active rows by their place in the
// working set.
struct ActiveSet {
    std::vector<int> bound;
    std::vector<std::size_t> rows;
};

// The programme restricted to the bounds and the working rows.
struct Restricted {
    const Dense& H;
    const Vec& c;
    const Vec& lower;
    const Vec& upper;
    const Vec& scale;               // diagonal scaling of the unknowns
    std::vector<Vec> a;             // working rows
    std::vector<double> b;
    std::vector<double> rowScale;   // their violation scales
};

// Solves the KKT system of the active set: the fixed unknowns at their
// bounds, the active rows as equations. Returns false when the system is
// singular. x receives the point, mu the multipliers of the active rows.
bool solveKkt(const Restricted& p, const ActiveSet& set, Vec& x, Vec& mu) {
    const std::size_t n = static_cast<std::size_t>(p.H.rows());
    std::vector<std::size_t> free;
    for (std::size_t i = 0; i < n; ++i) {
        if (set.bound[i] < 0) x(i) = p.lower(i);
        else if (set.bound[i] > 0) x(i) = p.upper(i);
        else free.push_back(i);
    }
    const std::size_t f = free.size(), w = set.rows.size();
    Dense K = Dense::Zero(f + w, f + w);
    Vec rhs(f + w), D(f + w);
    for (std::size_t k = 0; k < f; ++k) D(k) = p.scale(free[k]);
    Vec fixedPart = p.c;  // c + H x over the fixed unknowns
    for (std::size_t j = 0; j < n; ++j)
        if (set.bound[j] != 0) fixedPart += p.H.col(j) * x(j);
    for (std::size_t k = 0; k < f; ++k) {
        for (std::size_t l = 0; l < f; ++l) K(k, l) = p.H(free[k], free[l]) * D(k) * D(l);
        rhs(k) = -fixedPart(free[k]) * D(k);
    }
    for (std::size_t r = 0; r < w; ++r) {
        const Vec& a = p.a[set.rows[r]];
        double norm = 0.0, fixed = p.b[set.rows[r]];
        for (std::size_t k = 0; k < f; ++k) norm += std::pow(a(free[k]) * D(k), 2);
        for (std::size_t j = 0; j < n; ++j)
            if (set.bound[j] != 0) fixed += a(j) * x(j);
        if (!(norm > 0.0)) return false;  // a row of fixed unknowns only
        D(f + r) = 1.0 / std::sqrt(norm);
        for (std::size_t k = 0; k < f; ++k) {
            const double v = a(free[k]) * D(k) * D(f + r);
            K(f + r, k) = v;
            K(k, f + r) = v;
        }
        rhs(f + r) = -fixed * D(f + r);
    }
    if (f + w == 0) {
        mu.resize(0);
        return true;
    }
    const Eigen::PartialPivLU<Dense> lu(K);
    Vec z = lu.solve(rhs);
    for (int refinement = 0; refinement < 2; ++refinement) z += lu.solve(rhs - K * z);
    const double residual = (rhs - K * z).lpNorm<Eigen::Infinity>();
    if (!z.allFinite() || residual > 1e-8 * (1.0 + rhs.lpNorm<Eigen::Infinity>())) return false;
    for (std::size_t k = 0; k < f; ++k) x(free[k]) = z(k) * D(k);
    mu.resize(static_cast<Eigen::Index>(w));
    for (std::size_t r = 0; r < w; ++r) mu(r) = -z(f + r) * D(f + r);
    return true;
}

// Corrects the active set from the dual method's one change at a time: adds
// the worst violated constraint, else releases the worst multiplier of the
// wrong sign. Returns true with x the solution of the restricted programme.
bool correctActiveSet(const Restricted& p, ActiveSet& set, Vec& x, double tolerance, std::size_t& changes) {
    const std::size_t n = static_cast<std::size_t>(p.H.rows()), w = p.a.size();
    const double dualScale = 1.0 + (p.scale.asDiagonal() * p.c).lpNorm<Eigen::Infinity>();
    std::vector<bool> refused(w, false);  // rows that made the system singular
    std::vector<double> scaledNorm(w);     // of each working row in the scaled unknowns
    for (std::size_t r = 0; r < w; ++r) scaledNorm[r] = (p.scale.asDiagonal() * p.a[r]).norm();
    // Nearly parallel binding rows make the system singular again and again;
    // after a few such refusals the dual method's point stands.
    const std::size_t maxRefusals = 3;
    std::size_t refusals = 0;
    Vec trial(x), mu;
    for (std::size_t iteration = 0; iteration < 60; ++iteration) {
        if (!solveKkt(p, set, trial, mu)) {
            if (set.rows.empty() || ++refusals > maxRefusals) return false;
            refused[set.rows.back()] = true;
            set.rows.pop_back();
            ++changes;
            continue;
        }
        // Primal: free unknowns outside their bounds, working rows violated.
        double worst = tolerance;
        int kind = 0;
        std::size_t which = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (set.bound[i] != 0) continue;
            const double below = (p.lower(i) - trial(i)) / (1.0 + std::fabs(p.lower(i)));
            const double above = (trial(i) - p.upper(i)) / (1.0 + std::fabs(p.upper(i)));
            if (below > worst) worst = below, kind = -1, which = i;
            if (above > worst) worst = above, kind = 1, which = i;
        }
        std::vector<bool> active(w, false);
        for (std::size_t r : set.rows) active[r] = true;
        for (std::size_t r = 0; r < w; ++r) {
            if (active[r] || refused[r]) continue;
            const double violation = -(p.a[r].dot(trial) + p.b[r]) / p.rowScale[r];
            if (violation > worst) worst = violation, kind = 2, which = r;
        }
        if (kind != 0) {
            if (kind == 2) set.rows.push_back(which);
            else set.bound[which] = kind;
            ++changes;
            continue;
        }
        // Dual: the gradient of the Lagrangian at the fixed unknowns, and the
        // multipliers of the rows, must have their signs.
        Vec gradient = p.H * trial + p.c;
        for (std::size_t r = 0; r < set.rows.size(); ++r) gradient -= mu(r) * p.a[set.rows[r]];
        double wrong = 1e-11 * dualScale;
        int release = 0;
        std::size_t index = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // At a lower bound the gradient must not be negative, at an upper bound not positive.
            const double signedValue = set.bound[i] * gradient(i) * p.scale(i);
            if (set.bound[i] != 0 && signedValue > wrong) wrong = signedValue, release = 1, index = i;
        }
        for (std::size_t r = 0; r < set.rows.size(); ++r) {
            const double norm = scaledNorm[set.rows[r]];
            if (-mu(r) * norm > wrong) wrong = -mu(r) * norm, release = 2, index = r;
        }
        if (release == 1) {
            set.bound[index] = 0;
        } else if (release == 2) {
            set.rows.erase(set.rows.begin() + static_cast<std::ptrdiff_t>(index));
        } else {
            x = trial;
            return true;
        }
        ++changes;
    }
    return false;
}

}  // namespace

const char* ActiveSetQuadraticProgramming::statusName(Status status) {
    switch (status) {
        case SOLVED: return "solved";
        case INFEASIBLE: return "infeasible";
        case NOT_CONVERGED: return "not converged";
    }
    return "unknown";
}

ActiveSetQuadraticProgramming::Rows ActiveSetQuadraticProgramming::denseRows(const Dense& A, const Vec& b) {
    ZUR_REQUIRE(A.rows() == b.size(), "Error: #rows " << A.rows() << " != #offsets " << b.size());
    Rows rows;
    rows.count = static_cast<std::size_t>(A.rows());
    rows.values = [A, b](const Vec& x, Vec& values) { values = A * x + b; };
    rows.row = [A, b](std::size_t r, Vec& a, double& offset) {
        a = A.row(static_cast<Eigen::Index>(r)).transpose();
        offset = b(static_cast<Eigen::Index>(r));
    };
    return rows;
}

ActiveSetQuadraticProgramming::Report ActiveSetQuadraticProgramming::solve(Vec& x, const Dense& H, const Vec& c,
                                                                           const Vec& lower, const Vec& upper,
                                                                           const Rows& rows, double tolerance) {
    const Eigen::Index n = H.rows();
    ZUR_REQUIRE(H.cols() == n, "Error: the Hessian is " << n << " x " << H.cols() << ", not square");
    ZUR_REQUIRE(c.size() == n && lower.size() == n && upper.size() == n,
                "Error: the Hessian has " << n << " rows but the linear term " << c.size() << ", the lower bounds "
                                          << lower.size() << " and the upper bounds " << upper.size());
    ZUR_REQUIRE(H.allFinite() && c.allFinite(), "Error: the Hessian or the linear term holds a value that is not finite");
    for (Eigen::Index i = 0; i < n; ++i)
        ZUR_REQUIRE(!(lower(i) > upper(i)) && !std::isnan(lower(i)) && !std::isnan(upper(i)),
                    "Error: the bounds of unknown " << i << " are [" << lower(i) << ", " << upper(i) << "]");
    ZUR_REQUIRE(rows.scale.empty() || rows.scale.size() == rows.count,
                "Error: #row scales " << rows.scale.size() << " != #rows " << rows.count);
    ZUR_REQUIRE(rows.count == 0 || (rows.values && rows.row), "Error: the rows need their values and their entries");

    Report report;
    if (n == 0) {
        x.resize(0);
        return report;
    }
    const auto rowScale = [&rows](std::size_t r) { return rows.scale.empty() ? 1.0 : std::max(rows.scale[r], 1e-300); };
    Vec scale(n);
    for (Eigen::Index i = 0; i < n; ++i) scale(i) = H(i, i) > 0.0 ? 1.0 / std::sqrt(H(i, i)) : 1.0;

    // The scaled Hessian with a ridge small enough to leave the active set
    // alone: the dual method needs a definite matrix; the corrections below
    // solve the programme without it.
    Dense scaled = scale.asDiagonal() * H * scale.asDiagonal();
    double ridge = 1e-9;
    for (;; ridge *= 100.0) {
        ZUR_REQUIRE(ridge < 1.0, "Error: the Hessian of the quadratic programme is not positive semidefinite");
        Dense trial = scaled;
        trial.diagonal().array() += ridge;
        Eigen::LLT<Dense> llt(trial);
        if (llt.info() == Eigen::Success && (llt.matrixL().toDenseMatrix().diagonal().array() > 1e-7).all()) break;
    }

    Restricted programme{H, c, lower, upper, scale, {}, {}, {}};
    std::vector<std::size_t> working;
    std::vector<bool> inWorking(rows.count, false);
    Vec values(static_cast<Eigen::Index>(rows.count)), candidate(n), a(n);
    std::vector<std::size_t> lowerRows, upperRows;
    for (Eigen::Index i = 0; i < n; ++i) {
        if (std::isfinite(lower(i))) lowerRows.push_back(static_cast<std::size_t>(i));
        if (std::isfinite(upper(i))) upperRows.push_back(static_cast<std::size_t>(i));
    }
    // Rows join the working set in batches of at most this many.
    const std::size_t batch = std::max<std::size_t>(20, static_cast<std::size_t>(n) / 4);
    bool haveCandidate = false, haveBest = false;
    Vec best;
    Report bestReport;
    for (std::size_t pass = 0; pass < 50; ++pass) {
        report.passes = pass + 1;
        // The dual method on the scaled programme over the bounds and the
        // working rows: y = x / scale.
        const std::size_t w = working.size(), nn = static_cast<std::size_t>(n);
        const std::size_t m = lowerRows.size() + upperRows.size() + w;
        LinearQuadraticProgramming::Matrix G(nn, nn), CE(0, nn),
            CI = boost::numeric::ublas::zero_matrix<double>(m, nn);
        LinearQuadraticProgramming::Vector g0(nn), ce0, ci0(m), y(nn, 0.0);
        for (std::size_t i = 0; i < nn; ++i) {
            for (std::size_t j = 0; j < nn; ++j) G(i, j) = scaled(i, j);
            G(i, i) += ridge;
            g0[i] = c(i) * scale(i);
        }
        std::size_t row = 0;
        for (std::size_t i : lowerRows) {
            CI(row, i) = 1.0;
            ci0[row++] = -lower(i) / scale(i);
        }
        for (std::size_t i : upperRows) {
            CI(row, i) = -1.0;
            ci0[row++] = upper(i) / scale(i);
        }
        for (std::size_t k = 0; k < w; ++k, ++row) {
            double norm = 0.0;
            for (std::size_t j = 0; j < nn; ++j) norm += std::pow(programme.a[k](j) * scale(j), 2);
            const double unit = norm > 0.0 ? 1.0 / std::sqrt(norm) : 1.0;
            for (std::size_t j = 0; j < nn; ++j) CI(row, j) = programme.a[k](j) * scale(j) * unit;
            ci0[row] = programme.b[k] * unit;
        }
        std::vector<std::int32_t> activeRows;
        const double objective =
            LinearQuadraticProgramming::solve_quadprog(G, g0, CE, ce0, CI, ci0, y, &activeRows);
        for (std::size_t i = 0; i < nn; ++i) candidate(i) = y[i] * scale(i);
        if (std::isinf(objective)) {
            double violation = 0.0;
            for (std::size_t i : lowerRows) violation = std::max(violation, lower(i) - candidate(i));
            for (std::size_t i : upperRows) violation = std::max(violation, candidate(i) - upper(i));
            for (std::size_t k = 0; k < w; ++k)
                violation = std::max(violation, -(programme.a[k].dot(candidate) + programme.b[k]) / programme.rowScale[k]);
            report.status = INFEASIBLE;
            report.infeasibility = violation;
            report.workingRows = w;
            return report;
        }
        ActiveSet set;
        set.bound.assign(nn, 0);
        for (std::int32_t r : activeRows) {
            const std::size_t k = static_cast<std::size_t>(r);
            if (k < lowerRows.size()) set.bound[lowerRows[k]] = -1;
            else if (k < lowerRows.size() + upperRows.size()) set.bound[upperRows[k - lowerRows.size()]] = 1;
            else set.rows.push_back(k - lowerRows.size() - upperRows.size());
        }
        Vec corrected = candidate;
        const bool correctedOk = correctActiveSet(programme, set, corrected, tolerance, report.corrections);
        if (correctedOk) {
            candidate = corrected;
            report.activeBounds = 0;
            for (int s : set.bound) report.activeBounds += s != 0 ? 1 : 0;
            report.activeRows = set.rows.size();
        }
        haveCandidate = true;

        // The bounds exactly; then the rows outside the working set.
        report.boundProjection = 0.0;
        for (Eigen::Index i = 0; i < n; ++i) {
            const double clipped = std::min(std::max(candidate(i), lower(i)), upper(i));
            report.boundProjection = std::max(report.boundProjection, std::fabs(clipped - candidate(i)));
            candidate(i) = clipped;
        }
        std::vector<std::pair<double, std::size_t> > violated;
        report.rowViolation = 0.0;
        if (rows.count > 0) {
            rows.values(candidate, values);
            for (std::size_t r = 0; r < rows.count; ++r) {
                const double violation = -values(static_cast<Eigen::Index>(r)) / rowScale(r);
                report.rowViolation = std::max(report.rowViolation, violation);
                if (violation > tolerance && !inWorking[r]) violated.push_back({violation, r});
            }
        }
        report.workingRows = w;
        // The point with the smallest row violation so far is the answer
        // when the passes run out.
        if (!haveBest || report.rowViolation < bestReport.rowViolation) {
            haveBest = true;
            best = candidate;
            bestReport = report;
        }
        if (violated.empty()) break;
        std::sort(violated.begin(), violated.end(), std::greater<std::pair<double, std::size_t> >());
        if (violated.size() > batch) violated.resize(batch);
        for (const auto& v : violated) {
            double offset = 0.0;
            rows.row(v.second, a, offset);
            programme.a.push_back(a);
            programme.b.push_back(offset);
            programme.rowScale.push_back(rowScale(v.second));
            working.push_back(v.second);
            inWorking[v.second] = true;
        }
    }
    if (haveBest && bestReport.rowViolation < report.rowViolation) {
        const std::size_t passes = report.passes, corrections = report.corrections;
        report = bestReport;
        report.passes = passes;
        report.corrections = corrections;
        candidate = best;
    }
    if (haveCandidate) x = candidate;
    report.status = report.rowViolation <= tolerance ? SOLVED : NOT_CONVERGED;
    return report;
}

}  // namespace Optimization
}  // namespace Numerics
}  // namespace Zureduzad
