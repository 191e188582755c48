#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include <Eigen/Dense>

#include "Numerics/Optimization/LevenbergMarquardt/LevenbergMarquardt.h"
#include "Numerics/Optimization/LevenbergMarquardt/LevenbergMarquardtEngine.h"
#include "Numerics/Optimization/OptimizationTestSupport.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace LevenbergMarquardtTestUnit {

using namespace Zureduzad::Numerics::Optimization;
typedef std::vector<double> Vector;

using TessrinTest::errorOf;

namespace {

const Vector none;

void rosenbrock(Vector& f, const Vector& x) {
    f[0] = 10.0 * (x[1] - x[0] * x[0]);
    f[1] = 1.0 - x[0];
}

// exact data of 2.5 exp(-1.3 t) + 0.4 at 20 times
void decay(Vector& f, const Vector& x) {
    for (std::size_t i = 0; i < f.size(); ++i) {
        const double t = 0.2 * static_cast<double>(i);
        f[i] = x[0] * std::exp(-x[1] * t) + x[2] - (2.5 * std::exp(-1.3 * t) + 0.4);
    }
}

struct EngineRun {
    double info[LevenbergMarquardtEngine::INFO_SIZE];
    Vector x;
    int iterations;
    int calls = 0;
};

// Runs the engine on an objective and counts the callback calls.
EngineRun runEngine(const LevenbergMarquardt::Function& f, Vector x, int n, int maxIter) {
    struct Data {
        const LevenbergMarquardt::Function* f;
        int calls;
    } data{&f, 0};
    const LevenbergMarquardtEngine::Function callback = [](double* p, double* hx, int m, int nn, void* d) {
        Data& self = *static_cast<Data*>(d);
        ++self.calls;
        LevenbergMarquardt::helper(p, hx, m, nn, const_cast<LevenbergMarquardt::Function*>(self.f));
    };
    EngineRun run;
    run.iterations = LevenbergMarquardtEngine::minimise(callback, x.data(), static_cast<int>(x.size()), n, maxIter,
                                                        run.info, &data);
    run.x = x;
    run.calls = data.calls;
    return run;
}

}  // namespace

TEST(LevenbergMarquardt, LinearLeastSquaresMatchesTheNormalEquations) {
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 0.3);
    const int n = 40;
    Eigen::MatrixXd B(n, 3);
    Eigen::VectorXd y(n);
    for (int i = 0; i < n; ++i) {
        const double t = -1.0 + 2.0 * i / (n - 1.0);
        B.row(i) << 1.0, t, t * t;
        y[i] = 0.7 - 1.2 * t + 2.0 * t * t + noise(rng);
    }
    const Eigen::VectorXd expected = (B.transpose() * B).ldlt().solve(B.transpose() * y);
    const auto residuals = [&](Vector& f, const Vector& x) {
        for (int i = 0; i < n; ++i) f[i] = B(i, 0) * x[0] + B(i, 1) * x[1] + B(i, 2) * x[2] - y[i];
    };
    Vector x{0.0, 0.0, 0.0};
    LevenbergMarquardt lm;
    EXPECT_EQ(lm.solve(x, residuals, n, LevenbergMarquardtParameter(), none, none), 0);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(x[j], expected[j], 1e-9);

}

TEST(LevenbergMarquardt, FitsNonLinearProblems) {
    struct Case {
        const char* name;
        LevenbergMarquardt::Function f;
        std::uint64_t n;
        Vector start, expected;
    };
    const Case cases[] = {
        {"rosenbrock", rosenbrock, 2, {-1.2, 1.0}, {1.0, 1.0}},
        {"exponential decay", decay, 20, {1.0, 0.5, 0.0}, {2.5, 1.3, 0.4}},
    };
    for (const Case& c : cases) {
        Vector x = c.start;
        LevenbergMarquardt lm;
        EXPECT_EQ(lm.solve(x, c.f, c.n, LevenbergMarquardtParameter(), none, none), 0) << c.name;
        for (std::size_t j = 0; j < x.size(); ++j) EXPECT_NEAR(x[j], c.expected[j], 1e-8) << c.name;
    }
}

TEST(LevenbergMarquardt, StopReasonsAndInformationRecord) {
    // zero residuals reached exactly: small ||f||
    EngineRun run = runEngine([](Vector& f, const Vector& x) { f[0] = x[0] - 2.0; f[1] = 2.0 * (x[0] - 2.0); },
                              {0.0}, 2, 100);
    EXPECT_EQ(run.info[LevenbergMarquardtEngine::STOP_REASON], LevenbergMarquardtEngine::SMALL_ERROR);
    EXPECT_DOUBLE_EQ(run.info[LevenbergMarquardtEngine::ERROR_AT_START], 20.0);  // 4 + 16
    EXPECT_LE(run.info[LevenbergMarquardtEngine::ERROR_AT_END], 1e-17);
    EXPECT_NEAR(run.x[0], 2.0, 1e-9);
    EXPECT_EQ(run.info[LevenbergMarquardtEngine::FUNCTION_EVALUATIONS], run.calls);
    EXPECT_EQ(run.info[LevenbergMarquardtEngine::ITERATIONS], run.iterations);

    // start at the least-squares point of residuals that cannot vanish: zero gradient
    run = runEngine([](Vector& f, const Vector& x) { f[0] = x[0]; f[1] = 1.0; }, {0.0}, 2, 100);
    EXPECT_EQ(run.info[LevenbergMarquardtEngine::STOP_REASON], LevenbergMarquardtEngine::SMALL_GRADIENT);
    EXPECT_DOUBLE_EQ(run.info[LevenbergMarquardtEngine::ERROR_AT_END], 1.0);
    EXPECT_EQ(run.iterations, 0);

    // iteration limit
    run = runEngine(rosenbrock, {-1.2, 1.0}, 2, 3);
    EXPECT_EQ(run.info[LevenbergMarquardtEngine::STOP_REASON], LevenbergMarquardtEngine::MAX_ITERATIONS);
    EXPECT_EQ(run.iterations, 3);

    // converged with residuals left: the step becomes negligible
    run = runEngine(
        [](Vector& f, const Vector& x) {
            for (std::size_t i = 0; i < f.size(); ++i) f[i] = x[0] * std::exp(-x[1] * i) - (i % 2 ? 1.0 : 0.5);
        },
        {1.0, 0.1}, 8, 500);
    const double stop = run.info[LevenbergMarquardtEngine::STOP_REASON];
    EXPECT_TRUE(stop == LevenbergMarquardtEngine::SMALL_STEP || stop == LevenbergMarquardtEngine::SMALL_GRADIENT)
        << stop;
    EXPECT_GT(run.info[LevenbergMarquardtEngine::JACOBIAN_EVALUATIONS], 0.0);
    EXPECT_EQ(run.info[LevenbergMarquardtEngine::FUNCTION_EVALUATIONS], run.calls);
    EXPECT_LE(run.info[LevenbergMarquardtEngine::ERROR_AT_END], run.info[LevenbergMarquardtEngine::ERROR_AT_START]);

    // a step out of all proportion to the parameters: singular matrix
    const LevenbergMarquardt::Function flat = [](Vector& f, const Vector& x) { f[0] = 1e-8 * x[0] - 1.0; };
    run = runEngine(flat, {0.0}, 1, 100);
    EXPECT_EQ(run.info[LevenbergMarquardtEngine::STOP_REASON], LevenbergMarquardtEngine::SINGULAR_MATRIX);
    Vector start{0.0};
    EXPECT_EQ(LevenbergMarquardt().solve(start, flat, 1, LevenbergMarquardtParameter(), none, none), 1);

    // invalid residuals at the start
    run = runEngine([](Vector& f, const Vector&) { f[0] = std::nan(""); f[1] = 1.0; }, {3.0}, 2, 100);
    EXPECT_EQ(run.info[LevenbergMarquardtEngine::STOP_REASON], LevenbergMarquardtEngine::INVALID_VALUES);
    EXPECT_EQ(run.x, Vector{3.0});

    // refused: fewer residuals than parameters, nothing touched
    double info[LevenbergMarquardtEngine::INFO_SIZE] = {-5, -5, -5, -5, -5, -5, -5, -5, -5, -5};
    double p[2] = {1.0, 2.0};
    EXPECT_EQ(LevenbergMarquardtEngine::minimise(&LevenbergMarquardt::helper, p, 2, 1, 10, info, nullptr), -1);
    EXPECT_EQ(info[6], -5.0);
    EXPECT_EQ(p[0], 1.0);
}

TEST(LevenbergMarquardt, StatusOfSolve) {
    LevenbergMarquardtParameter oneIteration;
    oneIteration.maxIter = 1;
    struct Case {
        const char* name;
        LevenbergMarquardt::Function f;
        std::uint64_t n;
        int maxIter;
        int status;
        bool moved;
    };
    const Case cases[] = {
        {"iteration limit", rosenbrock, 2, 1, 1, true},
        {"zero residuals", [](Vector& f, const Vector& x) { f[0] = x[0] - 2.0; }, 1, 100, 0, true},
        {"NaN at the start", [](Vector& f, const Vector&) { f[0] = std::nan(""); }, 1, 100, 1, false},
        {"infinite at the start", [](Vector& f, const Vector&) { f[0] = HUGE_VAL; }, 1, 100, 1, false},
        // every residual finite, their sum of squares not: no convergence
        {"sum of squares overflows at the start",
         [](Vector& f, const Vector& x) { f[0] = 1e300 + x[0]; f[1] = 1e300; }, 2, 100, 1, false},
        // a step that lands where the squares overflow stops the fit as well
        {"sum of squares overflows after a step",
         [](Vector& f, const Vector& x) { f[0] = x[0] > 0.5 ? 1e300 : x[0] - 0.5 + 1e-3; f[1] = x[0] - 1.0; }, 2, 100, 1, false},
    };
    for (const Case& c : cases) {
        Vector x(c.n == 2 ? 2 : 1, 0.5);
        const Vector start = x;
        LevenbergMarquardtParameter parameter;
        parameter.maxIter = c.maxIter;
        LevenbergMarquardt lm;
        EXPECT_EQ(lm.solve(x, c.f, c.n, parameter, none, none), c.status) << c.name;
        EXPECT_EQ(x != start, c.moved) << c.name;
    }
}

TEST(LevenbergMarquardt, BoundsDoNotAffectSolve) {
    Vector free{-1.2, 1.0}, bounded{-1.2, 1.0};
    LevenbergMarquardt lm;
    lm.solve(free, rosenbrock, 2, LevenbergMarquardtParameter(), none, none);
    lm.solve(bounded, rosenbrock, 2, LevenbergMarquardtParameter(), {5.0, 5.0}, {6.0});
    EXPECT_EQ(free, bounded);
}

TEST(LevenbergMarquardt, RefusedProblemLeavesTheStartPoint) {
    TessrinTest::LogCapture log(Zureduzad::WARNING);
    Vector x{1.0, 2.0, 3.0};
    LevenbergMarquardt lm;
    EXPECT_EQ(lm.solve(x, [](Vector& f, const Vector& p) { f[0] = p[0]; f[1] = p[1]; }, 2,
                       LevenbergMarquardtParameter(), none, none),
              1);
    EXPECT_EQ(x, (Vector{1.0, 2.0, 3.0}));
    EXPECT_NE(log.text().find("WARNING"), std::string::npos);
}

TEST(LevenbergMarquardt, ErrorsOfTheObjectivePassThrough) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    LevenbergMarquardt lm;
    Vector x{0.5, 0.5};
    const std::string wrongLength = errorOf([&] {
        lm.solve(x, [](Vector& f, const Vector&) { f.assign(3, 1.0); }, 2, LevenbergMarquardtParameter(), none, none);
    });
    EXPECT_EQ(wrongLength.rfind("Assertion failed LevenbergMarquardt::fcn: Number of functions given does not equal "
                                "length of function vector!: ",
                                0),
              0u)
        << wrongLength;
    // a residual vector that changes length later in the run is caught as well
    int calls = 0;
    const std::string later = errorOf([&] {
        lm.solve(x, [&calls](Vector& f, const Vector& p) {
            if (++calls > 3) f.resize(1);
            else rosenbrock(f, p);
        }, 2, LevenbergMarquardtParameter(), none, none);
    });
    EXPECT_NE(later.find("Number of functions given does not equal length of function vector!"), std::string::npos);
    EXPECT_EQ(x, (Vector{0.5, 0.5}));

    EXPECT_THROW(lm.solve(x, [](Vector&, const Vector&) { throw std::runtime_error("objective failed"); }, 2,
                          LevenbergMarquardtParameter(), none, none),
                 std::runtime_error);
    EXPECT_THROW(lm.solve(x, LevenbergMarquardt::Function(), 2, LevenbergMarquardtParameter(), none, none),
                 boost::bad_function_call);
    EXPECT_EQ(x, (Vector{0.5, 0.5}));
}

TEST(LevenbergMarquardt, DebugRecords) {
    struct Case {
        Zureduzad::TLogLevel level;
        bool summary, reason;
    };
    for (const Case& c : {Case{Zureduzad::INFO, false, false}, Case{Zureduzad::DEBUG, true, true},
                          Case{Zureduzad::FILE_OUTPUT, true, false}}) {
        TessrinTest::LogCapture log(c.level);
        Vector x{-1.2, 1.0};
        LevenbergMarquardtParameter parameter;
        parameter.maxIter = 2;
        LevenbergMarquardt().solve(x, rosenbrock, 2, parameter, none, none);
        const std::string text = log.text();
        EXPECT_EQ(text.find("Finished LevenbergMarquardt after 2 iterations. ||f(x)||_2 at start 24.2  at end ") !=
                      std::string::npos,
                  c.summary)
            << text;
        EXPECT_EQ(text.find("LevenbergMarquardt stopped by itmax.") != std::string::npos, c.reason) << text;
        EXPECT_EQ(text.find("LevenbergMarquardt.cpp\t") != std::string::npos, c.summary) << text;
    }
}

TEST(LevenbergMarquardtBounded, FitsWithoutAndWithBounds) {
    LevenbergMarquardt lm;
    Vector x{-1.2, 1.0};
    EXPECT_EQ(lm.solve_old(x, rosenbrock, 2, LevenbergMarquardtParameter(), none, none), 0);
    EXPECT_NEAR(x[0], 1.0, 1e-6);
    EXPECT_NEAR(x[1], 1.0, 1e-6);

    Vector y{1.0, 0.5, 0.0};
    LevenbergMarquardtParameter tight;
    tight.fTol = tight.xTol = 1e-12;
    EXPECT_EQ(LevenbergMarquardt().solve_old(y, decay, 20, tight, none, none), 0);
    EXPECT_NEAR(y[0], 2.5, 1e-6);
    EXPECT_NEAR(y[1], 1.3, 1e-6);
    EXPECT_NEAR(y[2], 0.4, 1e-6);

    // the minimum x = 5 lies beyond the upper bound 3: the fit stays inside
    const auto target = [](Vector& f, const Vector& p) {
        f[0] = p[0] - 5.0;
        f[1] = 0.1 * (p[0] - 5.0);
    };
    for (const Vector& upper : {Vector{3.0}, Vector{3.0, 4.0}}) {
        Vector z{1.0};
        LevenbergMarquardt().solve_old(z, target, 2, LevenbergMarquardtParameter(), {0.0}, upper);
        if (upper.size() == 1) {
            EXPECT_LE(z[0], 3.0);
            EXPECT_GT(z[0], 2.5);
        } else {
            EXPECT_NEAR(z[0], 5.0, 1e-6);  // a bound vector of another length is ignored
        }
    }
    // a start point on the bound is admissible
    Vector onBound{3.0};
    EXPECT_NO_THROW(LevenbergMarquardt().solve_old(onBound, target, 2, LevenbergMarquardtParameter(), {0.0}, {3.0}));
    EXPECT_EQ(onBound[0], 3.0);
}

TEST(LevenbergMarquardtBounded, EvaluationLimitAndErrors) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    LevenbergMarquardtParameter few;
    few.maxFEval = 5;
    Vector x{-1.2, 1.0};
    EXPECT_EQ(LevenbergMarquardt().solve_old(x, rosenbrock, 2, few, none, none), 1);
    EXPECT_NE(x, (Vector{-1.2, 1.0}));

    const auto improper = [](LevenbergMarquardtParameter parameter, std::uint64_t n) {
        Vector x{0.5, 0.5};
        const std::string text = errorOf([&] {
            LevenbergMarquardt().solve_old(x, [](Vector& f, const Vector& p) { f.assign(f.size(), p[0]); }, n,
                                           parameter, none, none);
        });
        EXPECT_EQ(x, (Vector{0.5, 0.5}));
        return text;
    };
    LevenbergMarquardtParameter noEvaluations, negative;
    noEvaluations.maxFEval = 0;
    negative.fTol = -1.0;
    for (const std::string& text : {improper(noEvaluations, 3), improper(negative, 3),
                                    improper(LevenbergMarquardtParameter(), 1)}) {
        EXPECT_EQ(text.rfind("Exception LevenbergMarquardt::solve: Improper input arguments info = 0 e.g. #target "
                             "function values < #optimization parameters: ",
                             0),
                  0u)
            << text;
    }

    Vector outside{4.0};
    const std::string text = errorOf([&] {
        LevenbergMarquardt().solve_old(outside, [](Vector& f, const Vector& p) { f[0] = p[0]; }, 1,
                                       LevenbergMarquardtParameter(), {0.0}, {3.0});
    });
    EXPECT_NE(text.find("start point must lie within the lower and upper bounds"), std::string::npos) << text;
    EXPECT_EQ(outside, Vector{4.0});
}

TEST(LevenbergMarquardtBounded, FallbackResidualsFollowTheProblemSize) {
    // a second run with more residuals must not read the shorter fallback of the first
    LevenbergMarquardt lm;
    Vector x{1.0};
    lm.solve_old(x, [](Vector& f, const Vector& p) { f[0] = p[0] - 5.0; }, 1, LevenbergMarquardtParameter(), {0.0},
                 {3.0});
    Vector y{1.0};
    EXPECT_NO_THROW(lm.solve_old(y, [](Vector& f, const Vector& p) { f.assign(f.size(), p[0] - 5.0); }, 4,
                                 LevenbergMarquardtParameter(), {0.0}, {3.0}));
    EXPECT_LE(y[0], 3.0);
}

TEST(LevenbergMarquardtBounded, MinpackHelpers) {
    const double tiny[] = {1e-30, 2e-30, 2e-30};
    EXPECT_NEAR(LevenbergMarquardt::enorm(3, tiny), 3e-30, 1e-44);
    const double huge[] = {3e200, 4e200};
    EXPECT_NEAR(LevenbergMarquardt::enorm(2, huge) / 5e200, 1.0, 1e-15);
    const double mixed[] = {3.0, 1e-25, 4.0};
    EXPECT_DOUBLE_EQ(LevenbergMarquardt::enorm(3, mixed), 5.0);

    // QR with column pivoting reproduces A P = Q R: |R| column norms match
    double a[6] = {1, 2, 2, 0, 0, 3};  // 3 x 2 column-major: columns (1,2,2) and (0,0,3)
    std::int32_t ipvt[2];
    double rdiag[2], acnorm[2], wa[2];
    LevenbergMarquardt::qrfac(3, 2, a, 3, true, ipvt, 2, rdiag, acnorm, wa);
    EXPECT_DOUBLE_EQ(acnorm[0], 3.0);
    EXPECT_DOUBLE_EQ(acnorm[1], 3.0);
    EXPECT_NEAR(std::fabs(rdiag[0]) * std::fabs(rdiag[1]), std::sqrt(45.0), 1e-12);  // det A^T A = 45
}

TEST(LevenbergMarquardtBounded, DebugRecordAndTheFinalProgressCall) {
    TessrinTest::LogCapture log(Zureduzad::DEBUG);
    int calls = 0;
    LevenbergMarquardtParameter noEvaluations;
    noEvaluations.maxFEval = 0;
    Vector x{0.5};
    EXPECT_THROW(LevenbergMarquardt().solve_old(x, [&calls](Vector& f, const Vector& p) { ++calls; f[0] = p[0]; }, 1,
                                                noEvaluations, none, none),
                 std::runtime_error);
    EXPECT_EQ(calls, 1);  // only the progress call at the end
    EXPECT_NE(log.text().find("Levenberg Marquardt did converge after 0 iterations, info: 0"), std::string::npos)
        << log.text();

    Vector y{-1.2, 1.0};
    LevenbergMarquardt().solve_old(y, rosenbrock, 2, LevenbergMarquardtParameter(), none, none);
    const std::string text = log.text();
    const std::size_t second = text.rfind("Levenberg Marquardt did converge after ");
    EXPECT_NE(second, text.find("Levenberg Marquardt did converge after "));  // one record per run
    EXPECT_NE(text.find(" iterations, info: ", second), std::string::npos);
}

}  // namespace LevenbergMarquardtTestUnit
}  // namespace
