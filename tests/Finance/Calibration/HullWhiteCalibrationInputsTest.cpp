// Hull-White calibration request, data and result: defaults, checks and
// their persisted forms.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <cereal/archives/json.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Calibration/HullWhiteCalibrationData.h"
#include "Finance/Calibration/HullWhiteCalibrationRequest.h"
#include "Finance/Calibration/HullWhiteCalibrationResult.h"
#include "Finance/MarketData/RatesVolatilityFixture.h"
#include "Finance/Model/HullWhiteParametersConstCoeff.h"
#include "support/ArchiveRoundTrip.h"
#include "support/EditedJson.h"
#include "support/ErrorText.h"
#include "support/SolverVerdictArchive.h"
#include "Utilities/TempFolder.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace HullWhiteCalibrationInputsTestUnit {

using namespace RatesVolatilityTest;
using F::HullWhiteCalibrationData;
using F::HullWhiteCalibrationRequest;
using F::HullWhiteCalibrationResult;
using Zureduzad::Utilities::ObjectCategory;
using Zureduzad::Utilities::ObjectType;

std::shared_ptr<HullWhiteCalibrationRequest> request() {
    auto r = std::make_shared<HullWhiteCalibrationRequest>();
    r->calibrationSetId_ = 17;
    r->paramId_ = "HullWhiteCalibrationParameter_DEFAULT";
    r->discountCurveId_ = "EUR-OIS";
    r->swapCurveIds_ = {{Period(0, 6, 0), "EUR-SWAP"}, {Period(0, 3, 0), "EUR-SWAP-3M"}};
    r->method_ = 1;
    return r;
}

TEST(HullWhiteCalibrationRequest, DefaultsAndPersistedForm) {
    const HullWhiteCalibrationRequest r;
    EXPECT_EQ(r.getObjectId(), "CalibRequest_DEFAULT");
    EXPECT_EQ(r.getClassName(), "HullWhiteCalibrationRequest");
    EXPECT_EQ(r.calibrationType_, "HULLWHITE");
    EXPECT_EQ(r.getObjectType(), ObjectType::HULLWHITE_CALIB_REQUEST);
    EXPECT_EQ(static_cast<int>(r.getObjectType()), 40);
    EXPECT_EQ(r.getObjectCategory(), ObjectCategory::REQUEST);
    EXPECT_EQ(r.method_, 0);
    EXPECT_TRUE(r.swapCurveIds_.empty());

    const std::string empty = TessrinTest::jsonText(std::make_shared<const HullWhiteCalibrationRequest>());
    EXPECT_NE(empty.find("\"swapCurveIds_\": []"), std::string::npos) << empty;

    const std::shared_ptr<const F::CalibrationRequest> written = request();
    const std::string json = TessrinTest::jsonText(written);
    EXPECT_NE(json.find("\"Finance::HullWhiteCalibrationRequest\""), std::string::npos);
    EXPECT_NE(json.find("\"CalibrationRequest\""), std::string::npos);
    const auto back = std::dynamic_pointer_cast<const HullWhiteCalibrationRequest>(
        TessrinTest::fromJsonText<std::shared_ptr<const F::CalibrationRequest>>(json));
    const auto fromBinary = std::dynamic_pointer_cast<const HullWhiteCalibrationRequest>(
        TessrinTest::binaryRoundTrip(written));
    for (const auto& b : {back, fromBinary}) {
        ASSERT_TRUE(b);
        EXPECT_EQ(b->calibrationSetId_, 17);
        EXPECT_EQ(b->paramId_, "HullWhiteCalibrationParameter_DEFAULT");
        EXPECT_EQ(b->discountCurveId_, "EUR-OIS");
        EXPECT_EQ(b->swapCurveIds_, request()->swapCurveIds_);
        EXPECT_EQ(b->method_, 1);
        EXPECT_EQ(b->calibrationType_, "HULLWHITE");
    }
}

std::shared_ptr<HullWhiteCalibrationData> data() {
    const auto curve = discountCurve();
    const auto swap6m = swapCurveOn(curve, "SWAP6M");
    const auto libor3m = liborCurveOn(flatCurve(0.02), "LiborCurve:EUR3M");
    const auto swap3m = std::make_shared<const F::SwapCurve>("SWAP3M", refDate(), libor3m, curve,
                                                             swapIndex(libor3m->getLiborIndex()));
    const F::SwapIndex& index = *swap6m->getSwapIndex();
    HullWhiteCalibrationData::Swaptions swaptions{
        F::CalibrationSwaption::createSwaption(refDate(), index, true, Period(1, 0, 0), Period(2, 0, 0), 0.03),
        F::CalibrationSwaption::createSwaption(refDate(), index, true, Period(2, 0, 0), Period(3, 0, 0), 0.035)};
    auto d = std::make_shared<HullWhiteCalibrationData>(
        refDate(), 1, std::vector<double>{0.008, 0.0075}, std::vector<double>{1.0, 0.5}, swaptions, curve,
        HullWhiteCalibrationData::SwapCurves{{Period(0, 6, 0), swap6m}, {Period(0, 3, 0), swap3m}},
        std::make_shared<const F::HullWhiteCalibrationParameter>());
    d->calibrator = "HullWhiteCalibrator";
    d->calibrationRequest = request();
    return d;
}

TEST(HullWhiteCalibrationData, DumpAndReadBack) {
    const HullWhiteCalibrationData empty;
    EXPECT_EQ(empty.getClassName(), "HullWhiteCalibrationData");
    EXPECT_TRUE(empty.calDate.is_not_a_date_time());
    EXPECT_TRUE(empty.calibrator.empty());
    EXPECT_FALSE(empty.calibrationRequest);

    TessrinTest::TempDir dir;
    const auto d = data();
    const std::string path = dir.file("hw.json");
    F::BaseCalibrationData::writeJSON(d, path);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // The base without a key of its own, the parameter without a name.
    EXPECT_NE(text.str().find("\"value0\""), std::string::npos);
    EXPECT_NE(text.str().find("\"Finance::HullWhiteCalibrationData\""), std::string::npos);
    EXPECT_NE(text.str().find("\"lmParams_\""), std::string::npos);

    const auto back = std::dynamic_pointer_cast<HullWhiteCalibrationData>(F::BaseCalibrationData::readJSON(path));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->calDate, d->calDate);
    EXPECT_EQ(back->calibrator, "HullWhiteCalibrator");
    EXPECT_EQ(back->method_, 1);
    EXPECT_EQ(back->quotes_, d->quotes_);
    EXPECT_EQ(back->weights_, d->weights_);
    ASSERT_EQ(back->swaptions_.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back->swaptions_[i]->expiry_, d->swaptions_[i]->expiry_);
        EXPECT_EQ(back->swaptions_[i]->swapRate_, d->swaptions_[i]->swapRate_);
        EXPECT_EQ(back->swaptions_[i]->swapLength_, d->swaptions_[i]->swapLength_);
        EXPECT_EQ(back->swaptions_[i]->floatFreq_, d->swaptions_[i]->floatFreq_);
        EXPECT_EQ(back->swaptions_[i]->fixedCashflows_, d->swaptions_[i]->fixedCashflows_);
        EXPECT_EQ(back->swaptions_[i]->floatPeriods_, d->swaptions_[i]->floatPeriods_);
    }
    const ptime probe = at(2027, 3, 1);
    EXPECT_EQ(back->discountCurve_->value(refDate(), probe), d->discountCurve_->value(refDate(), probe));
    ASSERT_EQ(back->swapCurves_.size(), 2u);
    for (const auto& entry : d->swapCurves_) {
        const auto& other = back->swapCurves_.at(entry.first);
        EXPECT_EQ(other->getObjectId(), entry.second->getObjectId());
        EXPECT_EQ(other->getSwapRate(refDate(), at(2025, 1, 15), Period(3, 0, 0)),
                  entry.second->getSwapRate(refDate(), at(2025, 1, 15), Period(3, 0, 0)));
    }
    EXPECT_EQ(back->param_->getObjectId(), "HullWhiteCalibrationParameter_DEFAULT");
    EXPECT_EQ(back->param_->lmParams_.maxIter, d->param_->lmParams_.maxIter);
    const auto req = std::dynamic_pointer_cast<const HullWhiteCalibrationRequest>(back->calibrationRequest);
    ASSERT_TRUE(req);
    EXPECT_EQ(req->calibrationSetId_, 17);
}

// Empty inputs that a fit could not run on are refused before any dump or fit.
TEST(HullWhiteCalibrationData, RefusesEmptyInputs) {
    struct Case {
        void (*spoil)(HullWhiteCalibrationData&);
        const char* message;
    };
    const Case cases[] = {
        {[](HullWhiteCalibrationData& d) { d.discountCurve_.reset(); },
         "Exception HullWhiteCalibrationData: no discount curve given"},
        {[](HullWhiteCalibrationData& d) { d.param_.reset(); },
         "Exception HullWhiteCalibrationData: no HullWhiteCalibrationParameter given"},
        {[](HullWhiteCalibrationData& d) { d.swaptions_[1].reset(); },
         "Exception HullWhiteCalibrationData: swaption 1 is empty"},
        {[](HullWhiteCalibrationData& d) { d.swapCurves_[Period(0, 1, 0)] = nullptr; },
         "Exception HullWhiteCalibrationData: the swap curve of tenor 1M is empty"},
    };
    for (const Case& c : cases) {
        auto d = data();
        c.spoil(*d);
        EXPECT_EQ(TessrinTest::messageOf([&] { d->validate(); }), c.message);
    }
    EXPECT_NO_THROW(data()->validate());
}

TEST(HullWhiteCalibrationResult, AccessorsAndPersistedForm) {
    const auto curve = std::make_shared<const F::DiscountCurve>("FLAT", refDate(), 0.03, F::DayCounter::Act365Fixed);
    const std::vector<HullWhiteCalibrationResult::SwaptionData> rows{{0.010, 0.011, 0.008, 0.0085},
                                                                    {0.020, 0.019, 0.009, 0.0088}};
    const std::shared_ptr<const F::CalibrationResult> written = std::make_shared<HullWhiteCalibrationResult>(
        F::HullWhiteParametersConstCoeff::createFromMarketData(0.05, 0.01, curve,
                                                               Zureduzad::Numerics::Interpolation::LINEAR, 0.0),
        2e-6, rows);
    const auto& r = dynamic_cast<const HullWhiteCalibrationResult&>(*written);
    EXPECT_EQ(r.getObjectId(), "CalibResult_DEFAULT");
    EXPECT_EQ(r.getClassName(), "HullWhiteCalibrationResult");
    EXPECT_EQ(TessrinTest::messageOf([&] { r.getResultForRegression(); }), "Exception Not yet implemented.");
    EXPECT_EQ(TessrinTest::messageOf([&] { r.getSwaptionMarketVola(2); }),
              "Exception HullWhiteCalibrationResult: swaption index 2 out of range (2 swaptions)");

    const std::string json = TessrinTest::jsonText(written);
    EXPECT_NE(json.find("\"Finance::HullWhiteParametersConstCoeff\""), std::string::npos);
    const auto back = std::dynamic_pointer_cast<const HullWhiteCalibrationResult>(
        TessrinTest::fromJsonText<std::shared_ptr<const F::CalibrationResult>>(json));
    ASSERT_TRUE(back);
    for (const HullWhiteCalibrationResult* x : {&r, back.get()}) {
        EXPECT_EQ(x->getR2(), 2e-6);
        ASSERT_EQ(x->getNSwaptions(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(x->getSwaptionMarketPrice(i), rows[i].marketPrice);
            EXPECT_EQ(x->getSwaptionCalibratedPrice(i), rows[i].calibratedPrice);
            EXPECT_EQ(x->getSwaptionMarketVola(i), rows[i].marketVola);
            EXPECT_EQ(x->getSwaptionCalibratedVola(i), rows[i].calibratedVola);
        }
        const auto params = std::dynamic_pointer_cast<const F::HullWhiteParametersConstCoeff>(x->getParams());
        ASSERT_TRUE(params);
        EXPECT_EQ(params->getKappa(), 0.05);
        EXPECT_EQ(params->getSigma(), 0.01);
    }
    const HullWhiteCalibrationResult empty;
    EXPECT_FALSE(empty.getParams());
    EXPECT_EQ(empty.getNSwaptions(), 0u);
}

// The verdict survives saving and loading; a result without one, and a file
// written before results stored it, are not known to have converged.
TEST(HullWhiteCalibrationResult, VerdictIsPersistedAndAnOldFileLoadsAsNotConverged) {
    const auto curve = std::make_shared<const F::DiscountCurve>("FLAT", refDate(), 0.03, F::DayCounter::Act365Fixed);
    const auto params = F::HullWhiteParametersConstCoeff::createFromMarketData(
        0.05, 0.01, curve, Zureduzad::Numerics::Interpolation::LINEAR, 0.0);
    EXPECT_FALSE(HullWhiteCalibrationResult().isConverged());
    EXPECT_FALSE(HullWhiteCalibrationResult(params, 0.0, {}).isConverged());
    const auto load = [](const std::string& json) {
        return std::dynamic_pointer_cast<const HullWhiteCalibrationResult>(
            TessrinTest::fromJsonText<std::shared_ptr<const F::CalibrationResult>>(json));
    };
    for (const bool converged : {true, false}) {
        auto written = std::make_shared<HullWhiteCalibrationResult>(params, 1e-9, std::vector<HullWhiteCalibrationResult::SwaptionData>{{0.01, 0.011, 0.008, 0.0085}});
        written->setSolverOutcome(converged, converged ? "converged" : "stopped after 2 iterations");
        const std::string json = TessrinTest::jsonText(std::shared_ptr<const F::CalibrationResult>(written));
        const auto back = load(json);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->isConverged(), converged);
        EXPECT_EQ(back->getSolverMessage(), written->getSolverMessage());

        const std::string old = TessrinTest::withoutSolverVerdict(json, "Finance::HullWhiteCalibrationResult");
        ASSERT_EQ(old.find("converged_"), std::string::npos) << old;
        const auto oldBack = load(old);
        ASSERT_TRUE(oldBack);
        EXPECT_FALSE(oldBack->isConverged());
        EXPECT_EQ(oldBack->getSolverMessage(), "no solver verdict: not known to have converged");
        EXPECT_EQ(oldBack->getR2(), 1e-9);
        EXPECT_EQ(oldBack->getSwaptionCalibratedVola(0), 0.0085);
    }
}

// The record of fitted and held parameters is saved with the result; a file
// written before it was kept loads with an empty record and its verdict.
TEST(HullWhiteCalibrationResult, ParameterFitsArePersisted) {
    const auto curve = std::make_shared<const F::DiscountCurve>("FLAT", refDate(), 0.03, F::DayCounter::Act365Fixed);
    auto written = std::make_shared<HullWhiteCalibrationResult>(
        F::HullWhiteParametersConstCoeff::createFromMarketData(0.05, 0.01, curve,
                                                               Zureduzad::Numerics::Interpolation::LINEAR, 0.0),
        1e-9, std::vector<HullWhiteCalibrationResult::SwaptionData>{});
    written->setSolverOutcome(true, "converged");
    HullWhiteCalibrationResult::ParameterFit kappa, sigma;
    kappa.parameter = "kappa";
    kappa.reachedBy = 1;
    kappa.value = 0.01;
    sigma.parameter = "sigma";
    sigma.start = 2.5;
    sigma.reachedBy = 3;
    sigma.fitted = true;
    sigma.value = 0.008;
    written->setParameterFits({kappa, sigma});
    EXPECT_EQ(written->getUndeterminedParameters(), std::vector<std::string>{"kappa from 0 years on"});

    const std::string json = TessrinTest::jsonText(std::shared_ptr<const F::CalibrationResult>(written));
    const auto back = std::dynamic_pointer_cast<const HullWhiteCalibrationResult>(
        TessrinTest::fromJsonText<std::shared_ptr<const F::CalibrationResult>>(json));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->getParameterFits().size(), 2u);
    for (std::size_t j = 0; j < 2; ++j) {
        const auto &a = back->getParameterFits()[j], &b = written->getParameterFits()[j];
        EXPECT_EQ(a.parameter, b.parameter);
        EXPECT_EQ(a.start, b.start);
        EXPECT_EQ(a.reachedBy, b.reachedBy);
        EXPECT_EQ(a.fitted, b.fitted);
        EXPECT_EQ(a.value, b.value);
    }

    const std::string old = TessrinTest::withoutParameterFits(json);
    ASSERT_EQ(old.find("parameterFits_"), std::string::npos) << old;
    const auto oldBack = std::dynamic_pointer_cast<const HullWhiteCalibrationResult>(
        TessrinTest::fromJsonText<std::shared_ptr<const F::CalibrationResult>>(old));
    ASSERT_TRUE(oldBack);
    EXPECT_TRUE(oldBack->getParameterFits().empty());
    EXPECT_TRUE(oldBack->isConverged());
}

// A verdict of convergence is checked against the stored sum of squared
// errors: a file claiming convergence with r2_ infinite, NaN or negative
// loaded as converged. The setter refuses such a verdict too.
TEST(HullWhiteCalibrationResult, ConvergenceNeedsAFiniteSumOfSquares) {
    const auto curve = std::make_shared<const F::DiscountCurve>("FLAT", refDate(), 0.03, F::DayCounter::Act365Fixed);
    const auto params = F::HullWhiteParametersConstCoeff::createFromMarketData(
        0.05, 0.01, curve, Zureduzad::Numerics::Interpolation::LINEAR, 0.0);
    const std::string message =
        "Exception HullWhiteCalibrationResult: the result claims convergence, but its sum of squared errors r2_ is ";
    HullWhiteCalibrationResult nan(params, std::nan(""), {});
    EXPECT_RAISES(nan.setSolverOutcome(true, "converged"), message + "nan, not a finite number of at least 0");
    EXPECT_FALSE(nan.isConverged());
    nan.setSolverOutcome(false, "stopped");
    EXPECT_EQ(nan.getSolverMessage(), "stopped");

    auto written = std::make_shared<HullWhiteCalibrationResult>(params, 1e-9, std::vector<HullWhiteCalibrationResult::SwaptionData>{});
    written->setSolverOutcome(true, "converged");
    const std::string json = TessrinTest::jsonText(std::shared_ptr<const F::CalibrationResult>(written));
    for (const auto& r2 : {std::make_pair("Infinity", "inf"), std::make_pair("NaN", "nan"), std::make_pair("-1e-9", "-1e-09")})
        EXPECT_RAISES(TessrinTest::fromJsonText<std::shared_ptr<const F::CalibrationResult>>(
                          TessrinTest::withNumber(json, "r2_", r2.first)),
                      message + r2.second + ", not a finite number of at least 0")
            << r2.first;
    // Not claiming convergence, any stored sum reads.
    std::string notConverged = json;
    notConverged.replace(notConverged.find("\"converged_\": true"), 18, "\"converged_\": false");
    EXPECT_TRUE(TessrinTest::fromJsonText<std::shared_ptr<const F::CalibrationResult>>(
        TessrinTest::withNumber(notConverged, "r2_", "NaN")));
}

}  // namespace HullWhiteCalibrationInputsTestUnit
}  // namespace
