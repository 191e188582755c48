// Inputs and results of the rating-transition calibration: defaults, archive
// layout, round trips and the dump of the gathered data.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Calibration/TransitionMatrixCalibrationData.h"
#include "Finance/Calibration/TransitionMatrixCalibrationParameter.h"
#include "Finance/Calibration/TransitionMatrixCalibrationRequest.h"
#include "Finance/Calibration/TransitionMatrixCalibrationResult.h"
#include "Finance/MarketData/RatingTransition.h"
#include "Finance/MarketData/TimeDependentRatingTransition.h"
#include "Finance/MarketData/TimeScaledRatingTransition.h"
#include "Finance/Pricing/BondPricingData.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "support/CompactJson.h"
#include "support/ErrorText.h"
#include "Utilities/JsonArchive.h"
#include "Utilities/TempFolder.h"

namespace {
namespace TransitionMatrixCalibrationInputsTestUnit {

namespace F = Zureduzad::Finance;
using boost::gregorian::date;
using boost::posix_time::ptime;
using Zureduzad::Numerics::LinearAlgebra::Matrix;
using Zureduzad::Utilities::Clonable;
using Zureduzad::Utilities::JsonArchive;
using Zureduzad::Utilities::ObjectType;

// A valid one-year matrix: each grade stays with 0.9, moves to default
// (the last grade) with 0.1; default is absorbing.
Matrix slidingMatrix() {
    const std::size_t n = F::RatingTransitionBase::numberOfRatings();
    Matrix m(n, n, 0.0);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        m(i, i) = 0.9;
        m(i, n - 1) = 0.1;
    }
    m(n - 1, n - 1) = 1.0;
    return m;
}

TEST(TransitionMatrixCalibrationInputs, Defaults) {
    const F::TransitionMatrixCalibrationParameter p;
    EXPECT_EQ(p.getObjectId(), "TransitionMatrix");
    EXPECT_EQ(p.getClassName(), "TransitionMatrixCalibrationParameter");
    EXPECT_EQ(p.getObjectType(), ObjectType::CALIBRATION_PARAMETER);
    EXPECT_EQ(p.timeGrid, (std::vector<double>{1.0, 3.0, 5.0, 10.0}));
    ASSERT_TRUE(p.lmParam);
    EXPECT_EQ(p.lmParam->getObjectId(), "LevenbergMarquardtParameter_DEFAULT");
    EXPECT_EQ(p.lmParam->maxIter, 100);
    EXPECT_EQ(p.lmParam->maxFEval, 500);
    EXPECT_NE(F::TransitionMatrixCalibrationParameter().getUID(), p.getUID());

    const F::TransitionMatrixCalibrationRequest r;
    EXPECT_EQ(r.getObjectId(), "TransitionMatrixCalibRequest_DEFAULT");
    EXPECT_EQ(r.getClassName(), "TransitionMatrixCalibrationRequest");
    EXPECT_EQ(r.getObjectType(), ObjectType::TR_CALIB_REQUEST);
    EXPECT_EQ(r.calibrationType_, "OTHER");
    EXPECT_FALSE(r.getCalibrationData());
    EXPECT_TRUE(r.calibrationSetId_.empty() && r.transitionMatrixId_.empty() && r.paramId_.empty() &&
                r.bondPricingParameter_.empty());
    EXPECT_RAISES_STARTING(r.getObjectCategory(), "Exception Unknown objectType: TR_CALIB_REQUEST");

    const F::TransitionMatrixCalibrationResult res;
    EXPECT_EQ(res.getObjectId(), "CalibResult_DEFAULT");
    EXPECT_EQ(res.getClassName(), "TransitionMatrixCalibrationResult");
    EXPECT_FALSE(res.transitionMatrix);
    EXPECT_RAISES(res.getResultForRegression(), "Exception Not yet implemented.");

    const F::TransitionMatrixCalibrationData d;
    EXPECT_EQ(d.getClassName(), "BaseCalibrationData");
    EXPECT_TRUE(d.calDate.is_not_a_date_time());
    EXPECT_TRUE(d.bondPricingData.empty() && d.bondQuotes.empty() && d.issuerRatings.empty());
    EXPECT_FALSE(d.calibrationParameter || d.refTransition);
}

TEST(TransitionMatrixCalibrationInputs, ParameterAndRequestRoundTrip) {
    auto p = std::make_shared<F::TransitionMatrixCalibrationParameter>();
    p->timeGrid = {0.5, 2.0};
    p->lmParam->maxIter = 7;
    const auto pBack = std::dynamic_pointer_cast<F::TransitionMatrixCalibrationParameter>(
        JsonArchive::fromText<Clonable>(JsonArchive::getString(std::shared_ptr<Clonable>(p))));
    ASSERT_TRUE(pBack);
    EXPECT_EQ(pBack->getUID(), p->getUID());
    EXPECT_EQ(pBack->timeGrid, p->timeGrid);
    ASSERT_TRUE(pBack->lmParam);
    EXPECT_EQ(pBack->lmParam->maxIter, 7);

    auto r = std::make_shared<F::TransitionMatrixCalibrationRequest>();
    r->calibrationType_ = "TRANSITION_MATRIX";
    r->calibrationSetId_ = "BONDS";
    r->transitionMatrixId_ = "TM";
    r->paramId_ = "PARAM";
    r->bondPricingParameter_ = "BPP";
    const std::string text = TessrinTest::compactJson(JsonArchive::getString(std::shared_ptr<Clonable>(r)));
    // The four texts follow the base node, the pricing parameter first.
    const auto at = [&](const std::string& key) { return text.find("\"" + key + "\""); };
    ASSERT_NE(at("bondPricingParameter_"), std::string::npos);
    EXPECT_LT(at("calibrationData_"), at("bondPricingParameter_"));
    EXPECT_LT(at("bondPricingParameter_"), at("paramId_"));
    EXPECT_LT(at("paramId_"), at("calibrationSetId_"));
    EXPECT_LT(at("calibrationSetId_"), at("transitionMatrixId_"));
    EXPECT_NE(text.find("\"Finance::TransitionMatrixCalibrationRequest\""), std::string::npos);
    const auto rBack = std::dynamic_pointer_cast<F::TransitionMatrixCalibrationRequest>(
        JsonArchive::fromText<Clonable>(JsonArchive::getString(std::shared_ptr<Clonable>(r))));
    ASSERT_TRUE(rBack);
    EXPECT_EQ(rBack->calibrationType_, "TRANSITION_MATRIX");
    EXPECT_EQ(rBack->calibrationSetId_, "BONDS");
    EXPECT_EQ(rBack->transitionMatrixId_, "TM");
    EXPECT_EQ(rBack->paramId_, "PARAM");
    EXPECT_EQ(rBack->bondPricingParameter_, "BPP");
}

// A result saves and reads back whatever transition it holds, time-scaled
// slices included.
TEST(TransitionMatrixCalibrationInputs, ResultRoundTrips) {
    const ptime ref(date(2020, 1, 31));
    auto plain = std::make_shared<F::RatingTransition>("TM", ref, slidingMatrix());
    auto scaled = std::make_shared<F::TimeScaledRatingTransition>("", ref, slidingMatrix());
    scaled->setScaleFactor(0.75);
    auto layered = std::make_shared<F::TimeDependentRatingTransition>("TD", ref);
    layered->addTransition(0.0, plain);
    layered->addTransition(1.0, scaled);

    const std::vector<std::shared_ptr<F::RatingTransitionBase>> cases = {nullptr, plain, scaled, layered};
    for (const auto& held : cases) {
        SCOPED_TRACE(held ? held->getClassName() : std::string("none"));
        auto res = std::make_shared<F::TransitionMatrixCalibrationResult>();
        res->transitionMatrix = held;
        const auto back = std::dynamic_pointer_cast<F::TransitionMatrixCalibrationResult>(
            JsonArchive::fromText<Clonable>(JsonArchive::getString(std::shared_ptr<Clonable>(res))));
        ASSERT_TRUE(back);
        if (!held) {
            EXPECT_FALSE(back->transitionMatrix);
            continue;
        }
        ASSERT_TRUE(back->transitionMatrix);
        EXPECT_EQ(back->transitionMatrix->getClassName(), held->getClassName());
        Matrix expected, got;
        held->computeTransition(expected, 2.5);
        back->transitionMatrix->computeTransition(got, 2.5);
        ASSERT_EQ(got.size1(), expected.size1());
        for (std::size_t i = 0; i < got.size1(); ++i)
            for (std::size_t j = 0; j < got.size2(); ++j) EXPECT_NEAR(got(i, j), expected(i, j), 1e-14);
    }
}

// The gathered data is written to the dump file and read back whole.
TEST(TransitionMatrixCalibrationInputs, DataDumpReadsBack) {
    const ptime ref(date(2020, 1, 31));
    auto data = std::make_shared<F::TransitionMatrixCalibrationData>();
    data->calDate = ref;
    data->calibrator = "TransitionMatrixCalibrator";
    auto request = std::make_shared<F::TransitionMatrixCalibrationRequest>();
    request->transitionMatrixId_ = "TM";
    data->calibrationRequest = request;
    auto pricing = std::make_shared<F::BondPricingData>();
    pricing->pricer = "BondPricer";
    data->bondPricingData["XS0001"] = pricing;
    data->bondQuotes["XS0001"] = {99.5, 100.25};
    data->issuerRatings["ISSUER"] = std::make_shared<F::Rating>("ISSUER", ref, "BBB");
    data->calibrationParameter = std::make_shared<F::TransitionMatrixCalibrationParameter>();
    data->transitionMatrixId = "TM";
    data->refTransition = std::make_shared<F::RatingTransition>("TM", ref, slidingMatrix());

    TessrinTest::TempDir dir;
    const std::string path = dir.file("dump.json");
    F::BaseCalibrationData::writeJSON(data, path);
    const auto back = std::dynamic_pointer_cast<F::TransitionMatrixCalibrationData>(F::BaseCalibrationData::readJSON(path));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->calDate, ref);
    EXPECT_EQ(back->calibrator, "TransitionMatrixCalibrator");
    ASSERT_TRUE(back->calibrationRequest);
    EXPECT_EQ(back->calibrationRequest->getClassName(), "TransitionMatrixCalibrationRequest");
    ASSERT_EQ(back->bondPricingData.count("XS0001"), 1u);
    EXPECT_EQ(back->bondPricingData.at("XS0001")->getClassName(), "BondPricingData");
    EXPECT_EQ(back->bondQuotes.at("XS0001"), (std::pair<double, double>(99.5, 100.25)));
    ASSERT_EQ(back->issuerRatings.count("ISSUER"), 1u);
    EXPECT_EQ(back->issuerRatings.at("ISSUER")->getRatingValue(), data->issuerRatings.at("ISSUER")->getRatingValue());
    ASSERT_TRUE(back->calibrationParameter);
    EXPECT_EQ(back->calibrationParameter->timeGrid, (std::vector<double>{1.0, 3.0, 5.0, 10.0}));
    EXPECT_EQ(back->transitionMatrixId, "TM");
    ASSERT_TRUE(back->refTransition);
    EXPECT_EQ(back->refTransition->getObjectId(), "TM");
}

}  // namespace TransitionMatrixCalibrationInputsTestUnit
}  // namespace
