// The rating-transition calibrator: the objective of a slice fit, the fit of
// one time slice to bond prices generated from a known transition, and the
// calibration step that fits the slices of the time grid.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Calibration/TransitionMatrixCalibrationRequest.h"
#include "Finance/Calibration/TransitionMatrixCalibrationResult.h"
#include "Finance/Calibration/TransitionMatrixCalibrator.h"
#include "Finance/MarketData/DatedCurve.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/PricingRequest.h"
#include "Finance/Pricing/PricingResults.h"
#include "Finance/Specification/BondSpecification.h"
#include "Finance/Specification/CouponSchedule.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "support/ErrorText.h"
#include "support/SolverVerdictArchive.h"
#include "Utilities/JsonArchive.h"

namespace {
namespace TransitionMatrixCalibratorTestUnit {

namespace F = Zureduzad::Finance;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;
using Zureduzad::Numerics::LinearAlgebra::Matrix;
using Zureduzad::Utilities::Clonable;
using Zureduzad::Utilities::JsonArchive;

ptime at(const std::string& day) { return time_from_string(day + " 00:00:00"); }
const ptime kVal = at("2024-01-02");

// Each grade keeps 0.9 and moves to the next worse grade with 0.06 and to
// default (the last grade) with 0.04; default is absorbing.
Matrix referenceMatrix() {
    const std::size_t n = F::RatingTransitionBase::numberOfRatings();
    Matrix m(n, n, 0.0);
    for (std::size_t i = 0; i + 2 < n; ++i) {
        m(i, i) = 0.9;
        m(i, i + 1) = 0.06;
        m(i, n - 1) = 0.04;
    }
    m(n - 2, n - 2) = 0.9;
    m(n - 2, n - 1) = 0.1;
    m(n - 1, n - 1) = 1.0;
    return m;
}

// An annual 5% bond of the issuer maturing after the given whole years.
std::shared_ptr<const F::BondSpecification> annualBond(const std::string& isin, const std::string& issuer, int years) {
    F::CouponSchedule s;
    ptime start = at("2023-07-01");
    for (int k = 0; k <= years; ++k) {
        const ptime end = start + boost::gregorian::years(1);
        s.add(start, end, end, F::DayCounter::Act365Fixed, 0.05, 1.0);
        start = end;
    }
    return std::make_shared<F::BondSpecification>(isin, issuer, F::SecuritizationLevel::SENIOR_UNSECURED,
                                                  F::Currency::EUR, start, at("2023-07-01"), 100.0, s.getCoupons(), 0,
                                                  0, F::BaseSpecification::StringMap(), "");
}

std::shared_ptr<F::BondPricingData> pricingData(const std::shared_ptr<const F::BondSpecification>& spec) {
    auto d = std::make_shared<F::BondPricingData>();
    d->valDate = kVal;
    d->pricer = "BondPricer";
    d->pricingRequest = std::make_shared<F::PricingRequest>();
    d->spec = spec;
    d->discountCurve = std::make_shared<F::DiscountCurve>("DSC", kVal, 0.03, F::DayCounter::Act365Fixed);
    d->recoveryCurve = std::make_shared<F::DatedCurve>(
        "REC", kVal, std::vector<ptime>{kVal, at("2074-01-02")}, std::vector<double>{0.4, 0.4},
        std::make_shared<const F::DayCounter>(F::DayCounter::Act365Fixed),
        Zureduzad::Numerics::Interpolation::LINEAR, Zureduzad::Numerics::Extrapolation::CONSTANT);
    auto param = std::make_shared<F::BondPricingParameter>();
    param->useJLT = true;
    d->param = param;
    return d;
}

// A transition of one time-scaled slice up to `end` years with the factor.
std::shared_ptr<F::TimeDependentRatingTransition> scaledTransition(double factor, double end) {
    auto slice = std::make_shared<F::TimeScaledRatingTransition>("", kVal, referenceMatrix());
    slice->setScaleFactor(factor);
    auto td = std::make_shared<F::TimeDependentRatingTransition>("TRUTH", kVal);
    td->addTransition(end, slice);
    return td;
}

double priceUnder(const F::RatingTransitionBase& transition, const F::BondPricingData& bond, const F::Rating& rating) {
    auto copy = std::make_shared<F::BondPricingData>(bond);
    copy->sc = transition.computeSurvivalCurve(kVal, rating, "", {});
    F::PricingResults res;
    F::BasePricer::price(res, copy);
    return res.getPrice();
}

struct Market {
    std::shared_ptr<F::TransitionMatrixCalibrationData> data;
    std::map<std::string, double> truePrice;
};

// Bonds of two issuers (A and BBB) maturing in 3, 5 and 7 years, quoted at
// their prices under the true transition (bid = ask).
Market marketFrom(const F::RatingTransitionBase& truth) {
    Market m;
    m.data = std::make_shared<F::TransitionMatrixCalibrationData>();
    m.data->calDate = kVal;
    m.data->calibrator = "TransitionMatrixCalibrator";
    m.data->calibrationRequest = std::make_shared<F::TransitionMatrixCalibrationRequest>();
    m.data->issuerRatings["ISS_A"] = std::make_shared<F::Rating>("ISS_A", kVal, "A");
    m.data->issuerRatings["ISS_B"] = std::make_shared<F::Rating>("ISS_B", kVal, "BBB");
    m.data->calibrationParameter = std::make_shared<F::TransitionMatrixCalibrationParameter>();
    m.data->transitionMatrixId = "TM";
    m.data->refTransition = std::make_shared<F::RatingTransition>("TM", kVal, referenceMatrix());
    const std::vector<std::pair<std::string, int>> bonds = {{"ISS_A", 3}, {"ISS_B", 5}, {"ISS_A", 7}};
    for (std::size_t k = 0; k < bonds.size(); ++k) {
        const std::string isin = "XS000" + std::to_string(k);
        auto d = pricingData(annualBond(isin, bonds[k].first, bonds[k].second));
        const double p = priceUnder(truth, *d, *m.data->issuerRatings.at(bonds[k].first));
        m.truePrice[isin] = p;
        m.data->bondPricingData[isin] = d;
        m.data->bondQuotes[isin] = {p, p};
    }
    return m;
}

TEST(TransitionMatrixCalibrator, ObjectiveMeasuresTheDistanceToTheQuotedRange) {
    const auto truth = scaledTransition(0.6, 10.0);
    const auto slice = std::dynamic_pointer_cast<F::TimeScaledRatingTransition>(truth->getTransitions().front());
    const Market m = marketFrom(*truth);
    const auto bond = std::dynamic_pointer_cast<F::BondPricingData>(m.data->bondPricingData.at("XS0000"));
    const double p = m.truePrice.at("XS0000");
    struct Case {
        double bid, ask, w, expected;
    };
    const std::vector<Case> cases = {
        {p - 1.0, p + 1.0, 1.0, 0.0},                              // inside the range
        {p + 1.0, p + 3.0, 1.0, 2.0 * 1.0 / (2.0 * p + 4.0)},      // below the bid
        {p - 3.0, p - 1.0, 0.5, 2.0 * 0.5 * 1.0 / (2.0 * p - 4.0)}, // above the ask, weighted
    };
    for (const auto& c : cases) {
        std::vector<double> errors;
        F::computeError(errors, {0.6}, {{c.bid, c.ask}}, {c.w}, slice, {bond}, truth, m.data->issuerRatings);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NEAR(errors[0], c.expected, 1e-12);
    }
    std::vector<double> errors;
    EXPECT_RAISES(F::computeError(errors, {0.5, 0.5}, {{p, p}}, {1.0}, slice, {bond}, truth, m.data->issuerRatings),
                  "Exception Up to now only implemented for optimization of only one factor equal for all rating "
                  "classes.");
}

TEST(TransitionMatrixCalibrator, SliceFitRecoversTheGeneratingFactor) {
    for (const double factor : {0.6, 1.7}) {
        SCOPED_TRACE(factor);
        const Market m = marketFrom(*scaledTransition(factor, 10.0));
        auto fitted = std::make_shared<F::TimeDependentRatingTransition>("TM", kVal);
        F::calibrateTimeSlice(fitted, 0.0, 10.0, m.data);
        ASSERT_EQ(fitted->getTransitions().size(), 1u);
        EXPECT_EQ(fitted->getTimes().front(), 10.0);
        const auto slice = std::dynamic_pointer_cast<F::TimeScaledRatingTransition>(fitted->getTransitions().front());
        ASSERT_TRUE(slice);
        for (const double s : slice->getScaleFactors()) EXPECT_NEAR(s, factor, 1e-5);
        // The data keep their own pricing data: no survival curve was written into them.
        for (const auto& entry : m.data->bondPricingData)
            EXPECT_FALSE(std::dynamic_pointer_cast<F::BondPricingData>(entry.second)->sc) << entry.first;
    }
}

TEST(TransitionMatrixCalibrator, FailedSliceLeavesTheTransitionAsItWas) {
    Market m = marketFrom(*scaledTransition(0.6, 10.0));
    auto fitted = std::make_shared<F::TimeDependentRatingTransition>("TM", kVal);
    EXPECT_RAISES(F::calibrateTimeSlice(fitted, 20.0, 30.0, m.data),
                  "Exception Cannot calibrate: No quotes given for time slice [20, 30], please adjust timegrid "
                  "inTransitionMatrix");
    EXPECT_TRUE(fitted->getTransitions().empty());
    // A bond whose issuer has no rating makes the fit itself fail.
    m.data->issuerRatings.erase("ISS_B");
    EXPECT_THROW(F::calibrateTimeSlice(fitted, 0.0, 10.0, m.data), std::out_of_range);
    EXPECT_TRUE(fitted->getTransitions().empty());
}

TEST(TransitionMatrixCalibrator, CalibrationFitsTheGridAndTheResultSaves) {
    const Market m = marketFrom(*scaledTransition(0.8, 10.0));
    auto param = std::make_shared<F::TransitionMatrixCalibrationParameter>();
    param->timeGrid = {10.0};
    m.data->calibrationParameter = param;

    const auto calibrator = F::BaseCalibrator::CalibratorFactory::Instance().get("TransitionMatrixCalibrator");
    EXPECT_EQ(calibrator->getClassName(), "TransitionMatrixCalibrator");
    const auto result =
        std::dynamic_pointer_cast<F::TransitionMatrixCalibrationResult>(calibrator->calibrateImpl(m.data));
    ASSERT_TRUE(result);
    const auto td = std::dynamic_pointer_cast<F::TimeDependentRatingTransition>(result->transitionMatrix);
    ASSERT_TRUE(td);
    ASSERT_EQ(td->getTransitions().size(), 1u);
    const auto slice = std::dynamic_pointer_cast<F::TimeScaledRatingTransition>(td->getTransitions().front());
    ASSERT_TRUE(slice);
    EXPECT_NEAR(slice->getScaleFactors().front(), 0.8, 1e-5);

    const auto back = std::dynamic_pointer_cast<F::TransitionMatrixCalibrationResult>(
        JsonArchive::fromText<Clonable>(JsonArchive::getString(std::shared_ptr<Clonable>(result))));
    ASSERT_TRUE(back);
    const auto backTd = std::dynamic_pointer_cast<F::TimeDependentRatingTransition>(back->transitionMatrix);
    ASSERT_TRUE(backTd);
    const auto backSlice = std::dynamic_pointer_cast<F::TimeScaledRatingTransition>(backTd->getTransitions().front());
    ASSERT_TRUE(backSlice);
    EXPECT_EQ(backSlice->getScaleFactors(), slice->getScaleFactors());
    EXPECT_TRUE(result->isConverged()) << result->getSolverMessage();
    EXPECT_TRUE(back->isConverged());
    EXPECT_EQ(back->getSolverMessage(), "converged");
    // A file written before results stored the verdict is not known to have converged.
    const auto old = std::dynamic_pointer_cast<F::TransitionMatrixCalibrationResult>(
        JsonArchive::fromText<Clonable>(TessrinTest::withoutSolverVerdict(
            JsonArchive::getString(std::shared_ptr<Clonable>(result)), "Finance::TransitionMatrixCalibrationResult")));
    ASSERT_TRUE(old);
    EXPECT_FALSE(old->isConverged());
    EXPECT_EQ(old->getSolverMessage(), "no solver verdict: not known to have converged");
    EXPECT_TRUE(std::dynamic_pointer_cast<F::TimeDependentRatingTransition>(old->transitionMatrix));

    // One iteration is not enough: the result says so and names the slice.
    param->lmParam = std::make_shared<Zureduzad::Numerics::Optimization::LevenbergMarquardtParameter>(*param->lmParam);
    param->lmParam->maxIter = 1;
    const auto stopped =
        std::dynamic_pointer_cast<F::TransitionMatrixCalibrationResult>(calibrator->calibrateImpl(m.data));
    ASSERT_TRUE(stopped);
    EXPECT_FALSE(stopped->isConverged());
    EXPECT_NE(stopped->getSolverMessage().find("time slices [0, 10] did not converge"), std::string::npos)
        << stopped->getSolverMessage();
    const auto stoppedBack = std::dynamic_pointer_cast<F::TransitionMatrixCalibrationResult>(
        JsonArchive::fromText<Clonable>(JsonArchive::getString(std::shared_ptr<Clonable>(stopped))));
    ASSERT_TRUE(stoppedBack);
    EXPECT_FALSE(stoppedBack->isConverged());
    EXPECT_EQ(stoppedBack->getSolverMessage(), stopped->getSolverMessage());

    // The solver reads only maxIter: a tolerance it would ignore is refused.
    param->lmParam->fTol = 0.5;
    EXPECT_RAISES(calibrator->calibrateImpl(m.data),
                  "Exception TransitionMatrixCalibrator: fTol 0.5 of LevenbergMarquardtParameter "
                  "LevenbergMarquardtParameter_DEFAULT has no effect in this fit, whose solver reads only maxIter; "
                  "leave fTol at 1e-07");
    param->lmParam->fTol = 1e-7;

    param->timeGrid = {5.0, 3.0};
    EXPECT_RAISES(calibrator->calibrateImpl(m.data),
                  "Exception TransitionMatrixCalibrator: the time grid of TransitionMatrix must increase from above 0.");
}

}  // namespace TransitionMatrixCalibratorTestUnit
}  // namespace
