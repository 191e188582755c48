// The quadratic programme of one fitted step of the local correlation
// calibration on its default grids (25 moneyness points, so 325 packed grid
// values, and 400 strikes), built from the calibration's public helpers as
// its fit builds it, with the positivity cuts of every path: the solver's
// answer against an independent primal active-set solve written here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <Eigen/Dense>
#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/MonteCarlo/UniversalPairLocalCorrelationCalibrationPricingFunction.h"
#include "Finance/PathGeneration/UniversalPairLocalCorrelationGaussianGenerator.h"
#include "Numerics/Optimization/ActiveSetQuadraticProgramming.h"
#include "support/LocalCorrelationBasketStates.h"

namespace {
namespace UniversalPairLocalCorrelationCalibrationProgrammeTestUnit {

using Zureduzad::Finance::DayCounter;
using Zureduzad::Finance::EquityForwardCurve;
using Zureduzad::Finance::VolatilitySurface;
using Zureduzad::Numerics::Optimization::ActiveSetQuadraticProgramming;
typedef Zureduzad::Finance::MonteCarlo::UniversalPairLocalCorrelationCalibrationPricingFunction Calibration;
typedef Calibration::Matrix Matrix;
typedef Calibration::Grid1D Grid1D;
typedef ActiveSetQuadraticProgramming QP;
using Eigen::MatrixXd;
using Eigen::VectorXd;

const boost::posix_time::ptime kVal(boost::gregorian::date(2024, 1, 15));

std::shared_ptr<const VolatilitySurface> flatSurface(const std::string& id, double vol) {
    auto curve = std::make_shared<EquityForwardCurve>(kVal, 100.0, nullptr, nullptr, nullptr, nullptr, false);
    return std::make_shared<VolatilitySurface>(id, kVal, curve, DayCounter::Act365Fixed, vol);
}

// The programme 1/2 y'Hy + c'y, lower <= y <= upper, A y + b >= 0 (each row
// measured against scale).
struct Programme {
    MatrixXd H, A;
    VectorXd c, lower, upper, b;
    std::vector<double> scale;
};

// The packed position of grid position (a, b).
std::size_t packedIndex(std::size_t a, std::size_t b) { return a >= b ? a * (a + 1) / 2 + b : b * (b + 1) / 2 + a; }

// The programme of fitted step k of the calibration, from its state after
// step k - 1: the fit to the index local variances (weighted by the index
// density) plus the smoothness penalty and the prior over the packed grid
// values, and one positivity cut per path for the calibration's current
// directions.
Programme stepProgramme(const Calibration& calibration, const Matrix& state, std::size_t k) {
    const Calibration::Parameters& params = calibration.parameters();
    const auto& generator = *calibration.generator();
    const Matrix& A = generator.corr0();
    const Matrix& B = generator.corr1();
    const std::vector<double>& F = generator.F();
    const Grid1D& moneyness = calibration.moneynessGrid();
    const Grid1D& strikes = calibration.strikeGrid();
    const std::size_t L = moneyness.size(), K = strikes.size(), q = L * L, m = L * (L + 1) / 2, n = A.size1();
    std::vector<double> indexValues, mass, w;
    Calibration::computeIndexValues(indexValues, state, calibration.pathWeights());
    Matrix PUA, PUB, PUD, PM;
    Calibration::buildPUandPM(PUA, PUB, PUD, PM, mass, state, calibration.constituentDividends()[k],
                              calibration.pathWeights(), A, B, F, moneyness, strikes, indexValues);
    Calibration::computeFittingWeights(w, mass, calibration.indexDensity()[k], strikes, params.fittingWeightExponent);

    Programme p;
    MatrixXd PM2 = MatrixXd::Zero(static_cast<Eigen::Index>(K), static_cast<Eigen::Index>(m));
    VectorXd target = VectorXd::Zero(static_cast<Eigen::Index>(K));
    for (std::size_t i = 0; i < K; ++i) {
        for (std::size_t a = 0; a < L; ++a)
            for (std::size_t b = 0; b < L; ++b)
                PM2(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(packedIndex(a, b))) += PM(i, a * L + b);
        const double lv = calibration.indexLocalVol()(k, i) * strikes[i];
        if (std::fabs(PUB(i, 0)) > 0.0)
            target(static_cast<Eigen::Index>(i)) =
                (calibration.varianceDefect()[i] * params.defectWeight * strikes[i] * strikes[i] + lv * lv -
                 PUB(i, 0)) *
                w[i];
    }
    VectorXd W(static_cast<Eigen::Index>(K));
    for (std::size_t i = 0; i < K; ++i) W(static_cast<Eigen::Index>(i)) = std::max(w[i], 0.0);
    p.H = PM2.transpose() * W.asDiagonal() * PM2;
    p.c = -(PM2.transpose() * target);
    const Matrix& penalty = calibration.penaltyMatrix();
    for (std::size_t r = 0; r < q; ++r)
        for (std::size_t s = 0; s < q; ++s)
            p.H(static_cast<Eigen::Index>(packedIndex(r / L, r % L)), static_cast<Eigen::Index>(packedIndex(s / L, s % L))) +=
                params.penaltyWeight * penalty(r, s);
    const std::vector<double>& previous = calibration.previousBeta();
    for (std::size_t j = 0; j < previous.size(); ++j) {
        const Eigen::Index e = static_cast<Eigen::Index>(packedIndex(j / L, j % L));
        p.H(e, e) += params.priorWeight;
        p.c(e) -= params.priorWeight * previous[j];
    }
    p.H = 0.5 * (p.H + p.H.transpose()).eval();
    p.lower = VectorXd::Constant(static_cast<Eigen::Index>(m), params.lowerBound);
    p.upper = VectorXd::Constant(static_cast<Eigen::Index>(m), params.upperBound);

    // The cuts z'rho(G)z >= 0.01 z'z of every path for the directions z.
    Matrix ZAZ, ZBZ, ZZ, MZ;
    const Matrix& Z = calibration.minimalVectors();
    Calibration::buildZandMZ(ZAZ, ZBZ, ZZ, MZ, Z, state, A, B, F, moneyness, params.pathStride);
    const std::size_t rows = MZ.size1();
    p.A = MatrixXd::Zero(static_cast<Eigen::Index>(rows), static_cast<Eigen::Index>(m));
    p.b.resize(static_cast<Eigen::Index>(rows));
    const double boundSize = std::max({std::fabs(params.lowerBound), std::fabs(params.upperBound), 1.0});
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t j = 0; j < q; ++j)
            p.A(static_cast<Eigen::Index>(r), static_cast<Eigen::Index>(packedIndex(j / L, j % L))) += MZ(r, j);
        const double offset = ZBZ(r, 0) - 0.01 * ZZ(r, 0);
        p.b(static_cast<Eigen::Index>(r)) = offset;
        double size = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) size += std::fabs((A(i, j) - B(i, j)) * Z(r, i) * Z(r, j));
        p.scale.push_back(std::fabs(offset) + size * boundSize);
    }
    return p;
}

// The primal active-set method from the feasible point start: each
// iteration solves the KKT system of the working set (fixed unknowns at
// their bounds, working rows as equations) by a dense LU and moves to the
// first blocking constraint, or releases the most negative multiplier.
VectorXd primalActiveSet(const Programme& p, const VectorXd& start) {
    const Eigen::Index m = p.H.rows(), rows = p.A.rows();
    VectorXd y = start;
    std::vector<int> bound(static_cast<std::size_t>(m), 0);  // -1 lower, +1 upper
    std::vector<Eigen::Index> working;
    std::vector<char> inWorking(static_cast<std::size_t>(rows), 0);
    const VectorXd rowNorms = p.A.rowwise().norm();
    for (int iteration = 0; iteration < 2000; ++iteration) {
        std::vector<Eigen::Index> free;
        for (Eigen::Index i = 0; i < m; ++i)
            if (bound[static_cast<std::size_t>(i)] == 0) free.push_back(i);
        const Eigen::Index f = static_cast<Eigen::Index>(free.size()), w = static_cast<Eigen::Index>(working.size());
        const VectorXd gradient = p.H * y + p.c;
        MatrixXd K = MatrixXd::Zero(f + w, f + w);
        VectorXd rhs = VectorXd::Zero(f + w);
        for (Eigen::Index a = 0; a < f; ++a) {
            for (Eigen::Index b = 0; b < f; ++b) K(a, b) = p.H(free[a], free[b]);
            rhs(a) = -gradient(free[a]);
        }
        for (Eigen::Index r = 0; r < w; ++r)
            for (Eigen::Index a = 0; a < f; ++a) {
                K(f + r, a) = p.A(working[r], free[a]) / rowNorms(working[r]);
                K(a, f + r) = -K(f + r, a);
            }
        const Eigen::PartialPivLU<MatrixXd> lu(K);
        VectorXd solution = lu.solve(rhs);
        solution += lu.solve(rhs - K * solution);
        VectorXd step = VectorXd::Zero(m);
        for (Eigen::Index a = 0; a < f; ++a) step(free[a]) = solution(a);
        if (step.lpNorm<Eigen::Infinity>() <= 1e-13 * (1.0 + y.lpNorm<Eigen::Infinity>())) {
            // Multipliers: of the rows from the system, of the bounds from
            // the gradient left at the fixed unknowns.
            VectorXd residual = gradient;
            for (Eigen::Index r = 0; r < w; ++r)
                residual -= solution(f + r) * p.A.row(working[r]).transpose() / rowNorms(working[r]);
            double most = -1e-12 * (1.0 + gradient.lpNorm<Eigen::Infinity>());
            int kind = 0;
            Eigen::Index which = 0;
            for (Eigen::Index i = 0; i < m; ++i) {
                const double multiplier = -bound[static_cast<std::size_t>(i)] * residual(i);
                if (bound[static_cast<std::size_t>(i)] != 0 && multiplier < most) most = multiplier, kind = 1, which = i;
            }
            for (Eigen::Index r = 0; r < w; ++r)
                if (solution(f + r) < most) most = solution(f + r), kind = 2, which = r;
            if (kind == 0) return y;
            if (kind == 1) {
                bound[static_cast<std::size_t>(which)] = 0;
            } else {
                inWorking[static_cast<std::size_t>(working[which])] = 0;
                working.erase(working.begin() + which);
            }
            continue;
        }
        // The longest step up to 1 that keeps every constraint.
        double alpha = 1.0;
        int kind = 0;
        Eigen::Index which = 0;
        for (Eigen::Index i = 0; i < m; ++i) {
            if (bound[static_cast<std::size_t>(i)] != 0) continue;
            if (step(i) < 0.0 && (y(i) - p.lower(i)) < -alpha * step(i))
                alpha = (y(i) - p.lower(i)) / -step(i), kind = -1, which = i;
            if (step(i) > 0.0 && (p.upper(i) - y(i)) < alpha * step(i))
                alpha = (p.upper(i) - y(i)) / step(i), kind = 1, which = i;
        }
        const VectorXd values = p.A * y + p.b, change = p.A * step;
        for (Eigen::Index r = 0; r < rows; ++r) {
            if (inWorking[static_cast<std::size_t>(r)] || change(r) >= 0.0) continue;
            const double slack = std::max(values(r), 0.0);
            if (slack < -alpha * change(r)) alpha = slack / -change(r), kind = 2, which = r;
        }
        y += alpha * step;
        if (kind == -1 || kind == 1) {
            bound[static_cast<std::size_t>(which)] = kind;
            y(which) = kind < 0 ? p.lower(which) : p.upper(which);
        } else if (kind == 2) {
            working.push_back(which);
            inWorking[static_cast<std::size_t>(which)] = 1;
        }
    }
    ADD_FAILURE() << "the primal active-set method did not finish";
    return y;
}

TEST(LocalCorrelationCalibrationProgramme, DefaultGridAgreesWithAnIndependentActiveSetSolve) {
    // Three constituents at 20 % with base correlation 0.3 under an index at
    // 17 %, above the basket's 14.6 %: the fit lowers the correlation, so
    // that grid values reach their upper bound and the cuts of the
    // directions found at the step before bind.
    const std::size_t n = 3, paths = 6000;
    std::vector<std::string> names;
    std::vector<std::shared_ptr<const VolatilitySurface> > surfaces;
    for (std::size_t i = 0; i < n; ++i) {
        names.push_back("S" + std::to_string(i));
        surfaces.push_back(flatSurface("V" + std::to_string(i), 0.2));
    }
    Matrix correlation(n, n, 0.3);
    for (std::size_t i = 0; i < n; ++i) correlation(i, i) = 1.0;
    const Calibration::Parameters params;  // every default
    ASSERT_EQ(params.numMoneynessPoints, 25u);
    ASSERT_EQ(params.numStrikePoints, 400u);
    Calibration calibration(kVal, std::make_shared<const DayCounter>(DayCounter::Act365Fixed), "INDEX", names,
                            std::vector<double>(n, 1.0 / n), false, 0.0, flatSurface("INDEX", 0.17), surfaces, params,
                            correlation, std::vector<double>(n, 100.0), paths);
    std::vector<double> times;
    for (std::size_t k = 0; k < 6; ++k) times.push_back(0.25 + 0.01 * k);
    times[0] = 0.0;
    const Grid1D grid(times);
    calibration.generator()->set(0, 1, grid, paths, nullptr);
    const Matrix state = TessrinTest::localCorrelationBasketStates(paths, n, 0.25);
    calibration.initialize(TessrinTest::localCorrelationBasketStates(paths, n, 0.0), grid, {}, {}, {0, paths});
    calibration.updateFwd(state, 1, Matrix());
    calibration.updateFwd(state, 2, Matrix());

    const Programme p = stepProgramme(calibration, state, 3);
    const Eigen::Index m = p.H.rows();
    ASSERT_EQ(m, 325);
    ASSERT_EQ(p.A.rows(), static_cast<Eigen::Index>(paths));
    QP::Rows rows = QP::denseRows(p.A, p.b);
    rows.scale = p.scale;
    VectorXd y;
    const QP::Report report = QP::solve(y, p.H, p.c, p.lower, p.upper, rows, 1e-12);
    ASSERT_EQ(report.status, QP::SOLVED);

    // All grid values at 1 (the base correlation) meet every cut.
    const VectorXd start = VectorXd::Ones(m);
    ASSERT_GE((p.A * start + p.b).minCoeff(), 0.0);
    const VectorXd expected = primalActiveSet(p, start);

    const VectorXd scale = Eigen::Map<const VectorXd>(p.scale.data(), static_cast<Eigen::Index>(p.scale.size()));
    const VectorXd cuts = (p.A * y + p.b).cwiseQuotient(scale), expectedCuts = (p.A * expected + p.b).cwiseQuotient(scale);
    // Both bind bounds and cuts; the solver's point is feasible to rounding.
    std::size_t boundsBinding = 0, cutsBinding = 0;
    for (Eigen::Index i = 0; i < m; ++i) {
        EXPECT_GE(y(i), p.lower(i));
        EXPECT_LE(y(i), p.upper(i));
        boundsBinding += expected(i) == p.lower(i) || expected(i) == p.upper(i) ? 1 : 0;
    }
    for (Eigen::Index r = 0; r < cuts.size(); ++r) cutsBinding += expectedCuts(r) < 1e-10 ? 1 : 0;
    EXPECT_GT(boundsBinding, 0u);
    EXPECT_GT(cutsBinding, 0u);
    EXPECT_GE(cuts.minCoeff(), -1e-12);
    EXPECT_EQ(report.activeBounds, boundsBinding);
    EXPECT_EQ(report.activeRows, cutsBinding);
    EXPECT_LT(report.boundProjection, 1e-12);
    // The two answers: grid values (whose bounds are 0 and 1.5) and cuts
    // relative to their size agree to 1e-10, and so do the objectives.
    EXPECT_LT((y - expected).lpNorm<Eigen::Infinity>(), 1e-10);
    EXPECT_LT((cuts - expectedCuts).lpNorm<Eigen::Infinity>(), 1e-10);
    const auto objective = [&p](const VectorXd& x) { return 0.5 * x.dot(p.H * x) + p.c.dot(x); };
    EXPECT_NEAR(objective(y), objective(expected), 1e-12 * std::fabs(objective(expected)));
}

}  // namespace UniversalPairLocalCorrelationCalibrationProgrammeTestUnit
}  // namespace
