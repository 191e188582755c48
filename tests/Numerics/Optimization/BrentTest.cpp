#include <gtest/gtest.h>

#include <cmath>

#include "Numerics/Optimization/Brent.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace BrentTestUnit {

using Zureduzad::Numerics::Optimization::Brent;

namespace {

double cube(double x) { return x * x * x; }
double line(double x) { return x - 1.0; }

}  // namespace

TEST(Brent, FindsRootsToTheToleranceInEitherBracketOrder) {
    struct Case {
        double (*f)(double);
        double y, a, b, tol, expected;
    };
    const Case cases[] = {
        {cube, 2.0, 0.0, 2.0, 1e-12, std::cbrt(2.0)},
        {cube, 2.0, 2.0, 0.0, 1e-12, std::cbrt(2.0)},
        {[](double x) { return std::exp(x); }, 3.0, -5.0, 5.0, 1e-10, std::log(3.0)},
        {[](double x) { return std::cos(x); }, 0.0, 0.0, 3.0, 1e-14, M_PI / 2.0},
        {[](double x) { return std::atan(x - 0.3); }, 0.0, -100.0, 1.0, 1e-9, 0.3},
    };
    for (const Case& c : cases) {
        double root = -99.0;
        std::uint64_t nIter = 0, nEval = 0;
        ASSERT_EQ(Brent::solve(c.f, 1000, c.y, c.a, c.b, c.tol, root, nIter, nEval), 0);
        EXPECT_NEAR(root, c.expected, c.tol + 4e-15 * std::fabs(c.expected));
        // k passes: k - 1 loop evaluations, nIter = 2k - 1, nEval = k + 1
        EXPECT_EQ(nIter, 2 * nEval - 3);
    }
}

TEST(Brent, RootAtAnEndReturnsAtOnce) {
    double root = -1.0;
    std::uint64_t nIter = 7, nEval = 7;
    EXPECT_EQ(Brent::solve(line, 10, 0.0, 0.0, 1.0, 1e-10, root, nIter, nEval), 0);  // g(b) = 0
    EXPECT_EQ(root, 1.0);
    EXPECT_EQ(nIter, 1u);
    EXPECT_EQ(nEval, 2u);
    root = -1.0;
    EXPECT_EQ(Brent::solve(line, 10, 0.0, 1.0, 3.0, 1e-10, root, nIter, nEval), 0);  // g(a) = 0
    EXPECT_EQ(root, 1.0);
    EXPECT_EQ(nIter, 1u);
    EXPECT_EQ(nEval, 2u);
}

TEST(Brent, IterationLimitCountsTwoPerEvaluation) {
    struct Case {
        std::uint64_t maxIter, nIter, nEval;
    };
    // tol = 0 on an irrational root: never converges within these limits
    for (const Case& c : {Case{0, 1, 2}, Case{1, 3, 3}, Case{2, 3, 3}, Case{10, 11, 7}, Case{11, 13, 8}}) {
        double root = 42.0;
        std::uint64_t nIter = 0, nEval = 0;
        EXPECT_EQ(Brent::solve(cube, c.maxIter, 2.0, 0.0, 2.0, 0.0, root, nIter, nEval), 1) << c.maxIter;
        EXPECT_EQ(root, 42.0);
        EXPECT_EQ(nIter, c.nIter) << c.maxIter;
        EXPECT_EQ(nEval, c.nEval) << c.maxIter;
    }
    // at most maxIter / 2 evaluations inside the loop
    std::uint64_t evaluations = 0;
    double root = 0.0;
    std::uint64_t nIter = 0, nEval = 0;
    const auto counting = [&evaluations](double x) {
        ++evaluations;
        return std::atan(1e6 * (x - 0.123456789));
    };
    Brent::solve(counting, 100, 0.0, -1e6, 1e6, 0.0, root, nIter, nEval);
    EXPECT_LE(evaluations, 52u);
    EXPECT_EQ(evaluations, nEval);
}

TEST(Brent, ZeroToleranceStopsWithinRounding) {
    double root = 0.0;
    std::uint64_t nIter = 0, nEval = 0;
    ASSERT_EQ(Brent::solve(cube, 1000, 2.0, 0.0, 2.0, 0.0, root, nIter, nEval), 0);
    EXPECT_NEAR(root, std::cbrt(2.0), 1e-14);
}

TEST(Brent, EndsThatDoNotBracketRaise) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    double root = 5.0;
    std::uint64_t nIter = 9, nEval = 9;
    try {
        Brent::solve([](double x) { return x + 2.0; }, 100, 0.0, 0.0, 1.0, 1e-8, root, nIter, nEval);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        const std::string text = e.what();
        EXPECT_EQ(text.rfind("Exception Error: function values at interval boundaries must have different sign but "
                             "are 2 3: Brent.cpp, (",
                             0),
                  0u)
            << text;
    }
    EXPECT_EQ(root, 5.0);
    EXPECT_EQ(nIter, 0u);
    EXPECT_EQ(nEval, 2u);
}

TEST(Brent, EndValuesThatAreNotNumbersRaiseTheBracketingError) {
    // Without the check the first pass accepts b (its bracket has width 0)
    // or the search bisects towards a, and either is reported as a root.
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    struct Case {
        double a, b;
        const char* values;
    };
    const auto f = [](double x) { return x > 1.5 ? std::nan("") : (x < -0.5 ? std::nan("") : x); };
    for (const Case& c : {Case{-1.0, 1.0, "nan 1"}, Case{-0.25, 2.0, "-0.25 nan"}, Case{-1.0, 2.0, "nan nan"}}) {
        double root = 5.0;
        std::uint64_t nIter = 9, nEval = 9;
        const std::string text =
            TessrinTest::errorOf([&] { Brent::solve(f, 100, 0.0, c.a, c.b, 1e-10, root, nIter, nEval); });
        EXPECT_EQ(text.rfind(std::string("Exception Error: function values at interval boundaries must have different "
                                         "sign but are ") +
                                 c.values + ": ",
                             0),
                  0u)
            << text;
        EXPECT_EQ(root, 5.0);
        EXPECT_EQ(nEval, 2u);
    }
    // an infinite end value still brackets, and a root at the other end is found
    double root = 5.0;
    std::uint64_t nIter = 0, nEval = 0;
    EXPECT_EQ(Brent::solve([](double x) { return x > 1.5 ? HUGE_VAL : x - 1.0; }, 100, 0.0, 1.0, 2.0, 1e-10, root,
                           nIter, nEval),
              0);
    EXPECT_EQ(root, 1.0);
}

TEST(Brent, EmptyFunctionFailsWithTheCallError) {
    double root = 0.0;
    std::uint64_t nIter = 9, nEval = 9;
    EXPECT_THROW(Brent::solve(boost::function<double(double)>(), 10, 0.0, 0.0, 1.0, 1e-8, root, nIter, nEval),
                 boost::bad_function_call);
    EXPECT_EQ(nIter, 0u);
    EXPECT_EQ(nEval, 0u);
}

}  // namespace BrentTestUnit
}  // namespace
