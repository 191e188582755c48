#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <sstream>

#include <boost/numeric/ublas/matrix.hpp>
#include <cereal/types/memory.hpp>

#include "Finance/MarketData/CurveTestSupport.h"
#include "Finance/MarketData/Rating.h"
#include "Finance/MarketData/RatingTransition.h"
#include "Finance/MarketData/SurvivalCurve.h"
#include "Finance/MarketData/TimeDependentRatingTransition.h"
#include "Finance/MarketData/TimeScaledRatingTransition.h"
#include "Numerics/LinearAlgebra/MatrixTestUtils.h"
#include "Numerics/LinearAlgebra/TransitionMatrix.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace RatingTransitionTestUnit {

using namespace Zureduzad::Finance;
using Zureduzad::Numerics::LinearAlgebra::Matrix;
using Zureduzad::Numerics::LinearAlgebra::TransitionMatrixBase;
using boost::posix_time::ptime;
using TessrinTest::day;
using TessrinTest::quietErrorOf;
using TessrinTest::raisesStarting;
using TessrinTest::raisesWith;

namespace {

const std::size_t n = 18;
const ptime kRef = day(2024, 1, 2);
typedef std::shared_ptr<MarketDataObject> MarketPtr;

// A generator with up- and downgrades to the neighbouring grades and a default
// intensity growing with the grade; "D" absorbs.
Matrix migrationGenerator() {
    Matrix G(n, n, 0.0);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (i > 0) G(i, i - 1) = 0.01;
        if (i + 2 < n) G(i, i + 1) = 0.02 + 0.001 * i;
        G(i, n - 1) += 0.0005 * (i + 1) * (i + 1);
        double sum = 0.0;
        for (std::size_t j = 0; j < n; ++j) sum += G(i, j);
        G(i, i) = -sum;
    }
    return G;
}

Matrix oneYear() {
    Matrix P;
    TransitionMatrixBase::exp(P, migrationGenerator(), 1.0);
    return P;
}

// Only defaults: grade i defaults with intensity lambda(i), so P(t)(i, D) = 1 - exp(-lambda(i) t).
double lambda(std::size_t i) { return 0.003 * (i + 1); }
Matrix defaultOnlyOneYear() {
    Matrix P = boost::numeric::ublas::identity_matrix<double>(n);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        P(i, i) = std::exp(-lambda(i));
        P(i, n - 1) = 1.0 - std::exp(-lambda(i));
    }
    return P;
}

double maxDifference(const Matrix& a, const Matrix& b) {
    EXPECT_EQ(a.size1(), b.size1());
    EXPECT_EQ(a.size2(), b.size2());
    double d = 0.0;
    for (std::size_t i = 0; i < a.size1(); ++i)
        for (std::size_t j = 0; j < a.size2(); ++j) d = std::max(d, std::fabs(a(i, j) - b(i, j)));
    return d;
}

Matrix at(const RatingTransitionBase& model, double t) {
    Matrix M;
    model.computeTransition(M, t);
    return M;
}

Matrix product(const Matrix& a, const Matrix& b) { return boost::numeric::ublas::prod(a, b); }

}  // namespace

TEST(RatingTransition, ExpLogRoundTripRowSumsAndSemigroup) {
    const Matrix P = oneYear();
    const RatingTransition model("TM", kRef, P);
    EXPECT_EQ(model.getClassName(), "RatingTransition");
    EXPECT_EQ(model.getObjectType(), Zureduzad::Utilities::ObjectType::RATING_TRANSITION);
    EXPECT_LT(maxDifference(at(model, 1.0), P), 1e-12) << "exp(log P) = P";
    for (double t : {0.0, 0.25, 1.0, 2.5, 7.0}) {
        const Matrix M = at(model, t);
        for (std::size_t i = 0; i < n; ++i) {
            double sum = 0.0;
            for (std::size_t j = 0; j < n; ++j) {
                sum += M(i, j);
                EXPECT_GE(M(i, j), -1e-14);
            }
            EXPECT_NEAR(sum, 1.0, 1e-12) << "t " << t << " row " << i;
        }
        EXPECT_NEAR(M(n - 1, n - 1), 1.0, 1e-14);
    }
    EXPECT_LT(maxDifference(product(at(model, 0.75), at(model, 1.5)), at(model, 2.25)), 1e-12);
    Matrix M;
    model.computeTransition(M, 2.0, 1.0);
    EXPECT_LT(maxDifference(M, at(model, 1.0)), 1e-15) << "time-homogeneous";
}

TEST(RatingTransition, DefaultProbabilitiesAgainstClosedForm) {
    const RatingTransition model("TM", kRef, defaultOnlyOneYear());
    const std::vector<double> times{0.5, 1.0, 3.0, 10.0};
    for (const char* grade : {"AAA", "A-", "BBB", "B-"}) {
        const Rating rating("R", kRef, grade);
        std::vector<double> p;
        model.computeDefaultProb(p, rating, times);
        ASSERT_EQ(p.size(), times.size());
        const std::size_t g = Rating::getIndexForRating(grade);
        for (std::size_t k = 0; k < times.size(); ++k)
            EXPECT_NEAR(p[k], 1.0 - std::exp(-lambda(g) * times[k]), 1e-12) << grade << " " << times[k];
    }
    // The identity: no grade defaults but "D".
    const RatingTransition identity("ID", kRef);
    std::vector<double> p;
    identity.computeDefaultProb(p, Rating("R", kRef, "BBB"), {1.0, 5.0});
    EXPECT_EQ(p, (std::vector<double>{0.0, 0.0}));
    identity.computeDefaultProb(p, Rating("R", kRef, "D"), {1.0});
    EXPECT_NEAR(p[0], 1.0, 1e-12);
}

TEST(RatingTransition, SurvivalCurveFromTheModel) {
    const RatingTransition model("TM", day(2024, 1, 31), defaultOnlyOneYear());
    const Rating rating("R1", day(2024, 1, 31), "BBB");
    const auto curve = model.computeSurvivalCurve(day(2024, 1, 31), rating, "", {});
    EXPECT_EQ(curve->getObjectId(), "SC_TM_R1");
    const std::vector<ptime> nodes = curve->getNodeDates();
    ASSERT_EQ(nodes.size(), 11u);
    EXPECT_EQ(nodes[0], day(2024, 2, 29)) << "month end stays month end";
    EXPECT_EQ(nodes[3], day(2025, 1, 31));
    EXPECT_EQ(nodes[10], day(2054, 1, 31));
    const double g = lambda(Rating::getIndexForRating("BBB"));
    for (const ptime& d : {day(2024, 7, 1), day(2030, 3, 3), day(2050, 1, 1)}) {
        const double t = (d - day(2024, 1, 31)).hours() / (24.0 * 365.0);
        EXPECT_NEAR(curve->value(day(2024, 1, 31), d), std::exp(-g * t), 1e-10);
    }
    const auto named = model.computeSurvivalCurve(kRef, rating, "MY", {day(2025, 1, 2)});
    EXPECT_EQ(named->getObjectId(), "MY");
    EXPECT_TRUE(raisesStarting(
        quietErrorOf([&] { model.computeSurvivalCurve(kRef, rating, "X", {day(2025, 1, 1), day(2024, 6, 1)}); }),
        "Exception Dates must be sorted: "));
}

TEST(RatingTransition, SetProbabilityAndInvalidMatrices) {
    RatingTransition model("TM", kRef);
    EXPECT_LT(maxDifference(at(model, 3.0), boost::numeric::ublas::identity_matrix<double>(n)), 1e-15);
    EXPECT_TRUE(raisesWith(quietErrorOf([&] { model.setTransitionProbability(n, 0, 0.1); }),
                           "Exception Inidzes for row and column exceed number of ratings."));
    EXPECT_TRUE(raisesWith(quietErrorOf([&] { model.setTransitionProbability(0, n, 0.1); }),
                           "Exception Inidzes for row and column exceed number of ratings."));
    // The generator is derived again after a change.
    model.setTransitionProbability(0, 0, 0.9);
    EXPECT_TRUE(raisesWith(quietErrorOf([&] { at(model, 1.0); }), "Exception Given matrix is not a valid transition matrix."));
    model.setTransitionProbability(0, n - 1, 0.1);
    EXPECT_NEAR(at(model, 1.0)(0, n - 1), 0.1, 1e-12);
    EXPECT_TRUE(raisesStarting(quietErrorOf([] { RatingTransition("TM", kRef, Matrix(3, 3, 0.0)); }),
                               "Exception Rating transition TM: the transition matrix has 3 rows and 3 columns"));
}

// A matrix shaped like an agency's, whose low grades migrate fast: the
// survival curves of the speculative grades reach 30 years (the issuer
// fallback's default dates) with default probabilities in [0, 1], growing in
// time and with the grade, and rows of probabilities that sum to one.
TEST(RatingTransition, SpeculativeGradesOverThirtyYears) {
    const RatingTransition model("AG", kRef, TessrinTest::agencyLikeOneYearMatrix(n));
    const Matrix P30 = at(model, 30.0);
    for (std::size_t i = 0; i < n; ++i) {
        double sum = 0.0;
        for (std::size_t j = 0; j < n; ++j) {
            EXPECT_GE(P30(i, j), 0.0) << i << " " << j;
            sum += P30(i, j);
        }
        EXPECT_NEAR(sum, 1.0, 1e-15) << i;
    }
    EXPECT_LT(maxDifference(product(at(model, 12.5), at(model, 17.5)), P30), 1e-14) << "semigroup";
    std::vector<double> previousGrade;
    for (const char* grade : {"BB", "BB-", "B+", "B", "B-"}) {
        SCOPED_TRACE(grade);
        const Rating rating("R", kRef, grade);
        std::shared_ptr<SurvivalCurve> curve;
        EXPECT_EQ(quietErrorOf([&] { curve = model.computeSurvivalCurve(kRef, rating, "", {}); }), "");
        std::vector<double> p;
        model.computeDefaultProb(p, rating, {1.0, 5.0, 10.0, 20.0, 30.0});
        EXPECT_NEAR(p[0], TessrinTest::agencyLikeOneYearMatrix(n)(Rating::getIndexForRating(grade), n - 1), 1e-12);
        for (std::size_t k = 0; k < p.size(); ++k) {
            EXPECT_LE(p[k], 1.0);
            if (k > 0) {
                EXPECT_GT(p[k], p[k - 1]) << k;
            }
            if (!previousGrade.empty()) {
                EXPECT_GT(p[k], previousGrade[k]) << k;
            }
        }
        previousGrade = p;
    }
}

TEST(RatingTransition, NegativeHorizonsAndScaleFactorsRaise) {
    const RatingTransition plain("TM", kRef, oneYear());
    TimeScaledRatingTransition scaled("TS", kRef, oneYear());
    TimeDependentRatingTransition sliced("TD", kRef);
    sliced.addTransition(1.0, std::make_shared<RatingTransition>("P0", kRef, oneYear()));
    Matrix M;
    for (const RatingTransitionBase* model : std::initializer_list<const RatingTransitionBase*>{&plain, &scaled, &sliced})
        for (double t : {-0.5, std::numeric_limits<double>::quiet_NaN()}) {
            std::ostringstream text;
            text << "Exception Rating transition " << model->getObjectId()
                 << ": the horizon must be a finite number of years >= 0, but is " << t;
            EXPECT_TRUE(raisesWith(quietErrorOf([&] { model->computeTransition(M, t); }), text.str()));
        }
    EXPECT_TRUE(raisesWith(quietErrorOf([&] { scaled.setScaleFactor(-0.5); }),
                           "Exception Rating transition TS: scale factors must be finite numbers >= 0, but one is -0.5"));
    EXPECT_EQ(scaled.getScaleFactors(), std::vector<double>(n, 1.0)) << "unchanged";
}

TEST(TimeScaledRatingTransition, FactorsScaleTime) {
    TimeScaledRatingTransition scaled("TS", kRef, oneYear());
    const RatingTransition plain("TM", kRef, oneYear());
    EXPECT_EQ(scaled.getClassName(), "TimeScaledRatingTransition");
    EXPECT_EQ(scaled.getScaleFactors(), std::vector<double>(n, 1.0));
    EXPECT_LT(maxDifference(at(scaled, 1.3), at(plain, 1.3)), 1e-14);
    scaled.setScaleFactor(2.0);
    EXPECT_LT(maxDifference(at(scaled, 1.0), at(plain, 2.0)), 1e-12);
    // Per-grade factors scale each generator row.
    std::vector<double> factors(n, 1.0);
    factors[3] = 0.0;
    scaled.setScaleFactors(factors);
    EXPECT_NEAR(at(scaled, 5.0)(3, 3), 1.0, 1e-15);
    EXPECT_TRUE(raisesStarting(quietErrorOf([&] { scaled.setScaleFactors({1.0, 2.0}); }),
                               "Exception Rating transition TS: 2 scale factors given"));
}

TEST(TimeDependentRatingTransition, SlicesCompose) {
    auto first = std::make_shared<RatingTransition>("P0", kRef, oneYear());
    auto second = std::make_shared<TimeScaledRatingTransition>("P1", kRef, defaultOnlyOneYear());
    TimeDependentRatingTransition model("TD", kRef);
    EXPECT_EQ(model.getClassName(), "TimeDependentRatingTransition");
    EXPECT_LT(maxDifference(at(model, 2.0), boost::numeric::ublas::identity_matrix<double>(n)), 0.0 + 1e-300)
        << "no slices: identity";
    model.addTransition(1.0, first);
    model.addTransition(2.0, second);
    EXPECT_LT(maxDifference(at(model, 0.4), at(*first, 0.4)), 1e-15);
    EXPECT_LT(maxDifference(at(model, 1.5), product(at(*first, 1.0), at(*second, 0.5))), 1e-14);
    EXPECT_LT(maxDifference(at(model, 3.0), product(at(*first, 1.0), at(*second, 1.0))), 1e-14);
    EXPECT_LT(maxDifference(at(model, 3.0), at(model, 2.0)), 1e-15) << "nothing beyond the last slice";
    EXPECT_TRUE(raisesWith(quietErrorOf([&] { model.addTransition(2.0, first); }),
                           "Exception Time added must be after the last time already in object, old time: 2 new "
                           "time: 2"));
    Matrix M;
    EXPECT_TRUE(raisesWith(quietErrorOf([&] { model.computeTransition(M, 1.0, 1.0); }), "Exception Not yet implemented."));
    TimeDependentRatingTransition early("TD2", kRef);
    early.addTransition(0.5, first);
    EXPECT_EQ(early.getTimes(), std::vector<double>{0.5});
}

TEST(RatingTransitionPersistence, RoundTripsSharedSlicesAndScaledSlices) {
    auto plain = std::make_shared<RatingTransition>("P0", kRef, oneYear());
    auto scaled = std::make_shared<TimeScaledRatingTransition>("P1", kRef, oneYear());
    scaled->setScaleFactor(1.5);
    auto inner = std::make_shared<TimeDependentRatingTransition>("IN", kRef);
    inner->addTransition(1.0, plain);
    auto model = std::make_shared<TimeDependentRatingTransition>("TD", kRef);
    model->addTransition(1.0, plain);
    model->addTransition(2.0, plain);
    model->addTransition(3.0, scaled);
    model->addTransition(4.0, inner);
    const MarketPtr stored = model;
    const std::string text = TessrinTest::jsonText(stored);
    for (const char* name : {"Finance::TimeDependentRatingTransition", "Finance::RatingTransition",
                             "Finance::TimeScaledRatingTransition"})
        EXPECT_NE(text.find(std::string("\"polymorphic_name\": \"") + name + "\""), std::string::npos) << name;
    EXPECT_NE(text.find("\"transition_\""), std::string::npos);
    EXPECT_NE(text.find("\"scaleFactors_\""), std::string::npos);
    for (const MarketPtr& back : {TessrinTest::fromJsonText<MarketPtr>(text), TessrinTest::binaryRoundTrip(stored)}) {
        const auto loaded = std::dynamic_pointer_cast<TimeDependentRatingTransition>(back);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->getTimes(), model->getTimes());
        ASSERT_EQ(loaded->getTransitions().size(), 4u);
        EXPECT_EQ(loaded->getTransitions()[0], loaded->getTransitions()[1]) << "one shared slice";
        const auto loadedScaled = std::dynamic_pointer_cast<TimeScaledRatingTransition>(loaded->getTransitions()[2]);
        ASSERT_TRUE(loadedScaled);
        EXPECT_EQ(loadedScaled->getScaleFactors(), std::vector<double>(n, 1.5));
        for (double t : {0.5, 2.5, 3.7, 5.0}) EXPECT_LT(maxDifference(at(*loaded, t), at(*model, t)), 1e-15) << t;
    }
}

TEST(RatingTransitionPersistence, LoadedMatricesAreChecked) {
    const MarketPtr stored = std::make_shared<RatingTransition>("P0", kRef, oneYear());
    const std::string text = TessrinTest::jsonText(stored);
    // The last row loses its last entry: a ragged matrix.
    const auto last = text.rfind("1.0");
    ASSERT_NE(last, std::string::npos);
    std::string ragged = text;
    const auto comma = ragged.rfind(',', last);
    ragged.erase(comma, last + 3 - comma);
    EXPECT_NE(quietErrorOf([&] { TessrinTest::fromJsonText<MarketPtr>(ragged); }), "");
    // A square matrix of another size than the scale.
    std::string tiny = text;
    const auto open = tiny.find('[', tiny.find("\"transition_\""));
    std::size_t close = open;
    for (int depth = 0; close < tiny.size(); ++close) {
        if (tiny[close] == '[') ++depth;
        if (tiny[close] == ']' && --depth == 0) break;
    }
    ASSERT_LT(close, tiny.size());
    tiny.replace(open, close + 1 - open, "[[1.0, 0.0], [0.0, 1.0]]");
    EXPECT_TRUE(raisesStarting(quietErrorOf([&] { TessrinTest::fromJsonText<MarketPtr>(tiny); }),
                               "Exception Rating transition P0: the transition matrix has 2 rows and 2 columns"));
}

}  // namespace RatingTransitionTestUnit
}  // namespace
