#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Calibration/BaseCalibrator.h"
#include "Finance/Calibration/VolatilityCalibrationData.h"
#include "Finance/Calibration/VolatilityCalibrationRequest.h"
#include "Finance/Calibration/VolatilityCalibrationResult.h"
#include "Finance/MarketData/MarketDataQualityScore.h"
#include "Finance/Calibration/VolatilityCalibrator.h"
#include "Finance/Calibration/VolatilityCalibratorBackboneParameter.h"
#include "Finance/Calibration/VolatilityCalibratorGridParameter.h"
#include "Finance/Calibration/VolatilityCalibratorSSVIParameter.h"
#include "Finance/Configuration/IssuerDiscountMapping.h"
#include "Finance/Definition/EquityUnderlying.h"
#include "Finance/Interface/InMemoryInterface.h"
#include "Finance/MarketData/OptionQuote.h"
#include "Finance/MarketData/VolatilityParametrizationSSVI.h"
#include "Finance/Pricing/CalibrationStorage.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Finance/Pricing/PdePricingParameter.h"
#include "Finance/Pricing/SpotInterface.h"
#include "Finance/Calibration/SsviQuoteFixture.h"
#include "Utilities/JsonArchive.h"
#include "support/ErrorText.h"
#include "support/TempPath.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace VolatilityCalibratorTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using SsviQuoteFixture::calDate;
using SsviQuoteFixture::Market;
using SsviQuoteFixture::Rows;
using SsviQuoteFixture::Ssvi;

namespace {

ptime inDays(int days) { return calDate() + boost::posix_time::hours(24 * days); }

// A filter that keeps every quote of the fixture.
std::shared_ptr<VolatilityCalibratorSSVIParameter> keepAll(const std::string& id = "SSVI") {
    auto p = std::make_shared<VolatilityCalibratorSSVIParameter>(id);
    p->lmParam->maxIter = 500;
    p->prepParam->minExpiry = 0.0;
    p->prepParam->maxExpiry = 10.0;
    p->prepParam->minCallMoneyness = 0.0;
    p->prepParam->maxCallMoneyness = 10.0;
    p->prepParam->minPutMoneyness = 0.0;
    p->prepParam->maxPutMoneyness = 10.0;
    p->prepParam->minNumberOfQuotesPerExpiry = 0;
    return p;
}

const VolatilityParametrizationSSVI& ssviOf(const VolatilitySurface& s) {
    return dynamic_cast<const VolatilityParametrizationSSVI&>(*s.getVolParametrization());
}

std::vector<double> column(const EquityOptionQuoteTable& t, const char* name) {
    return (*t.getDataTable())[name].dV;
}

class FixedSpot : public SpotInterface {
public:
    double getReferenceSpot(const std::string& udl, const ptime&) const override {
        return udl == "UDL" ? 100.0 : -1.0;
    }
};

}  // namespace

TEST(VolatilityCalibrator, RegisteredForTheVolatilitySurfaceType) {
    const ParameterManager parameters;
    EXPECT_EQ(BaseCalibrator::CalibratorFactory::Instance().get(CalibrationType::VOLSURFACE, parameters)->getClassName(),
              "VolatilityCalibrator");
    const auto made = VolatilityCalibrator().create();
    EXPECT_EQ(made->getClassName(), "VolatilityCalibrator");

    // The default ids and settings of the persistent classes.
    const VolatilityCalibrationRequest archived;
    EXPECT_EQ(archived.getObjectId(), "VOL_CALIB_REQUEST");
    EXPECT_EQ(archived.calibrationType_, "OTHER");
    EXPECT_FALSE(archived.calibrationData_);
    for (const std::string* s : {&archived.udlId, &archived.quoteTableId, &archived.targetId, &archived.paramId,
                                 &archived.volType, &archived.borrowId, &archived.borrowParamId})
        EXPECT_TRUE(s->empty());
    EXPECT_EQ(VolatilityCalibrationRequest("R").calibrationType_, "VOLSURFACE");
    EXPECT_NE(VolatilityCalibrationRequest().getUID(), archived.getUID());
    const VolatilityCalibrationResult result;
    EXPECT_EQ(result.getObjectId(), "VOL_SURFACE_CALIBRATION_RESULT_DEFAULT");
    EXPECT_FALSE(result.vol || result.quoteTable || result.score);
    const VolatilityCalibrationData data;
    EXPECT_TRUE(data.calDate.is_not_a_date_time());
    EXPECT_TRUE(data.calibrator.empty());
    EXPECT_FALSE(data.quoteTable || data.fwdCurve || data.dsc || data.startVol || data.param || data.calibrationRequest);
}

TEST(VolatilityCalibrator, CalibrateDispatchesTheSsviParameter) {
    const Market m = SsviQuoteFixture::market();
    const Ssvi s;
    const auto quotes = SsviQuoteFixture::ssviRows(s, m).table();
    const auto result = VolatilityCalibrator::calibrate("SX5E-VOL", calDate(), quotes, m.dsc, m.fwd, keepAll(), nullptr);
    ASSERT_TRUE(result && result->vol && result->quoteTable);
    EXPECT_EQ(result->getObjectId(), "SX5E-VOL");
    EXPECT_EQ(result->vol->getObjectId(), "SX5E-VOL");
    EXPECT_TRUE(result->isConverged());
    EXPECT_EQ(result->quoteTable->getDataTable()->nRows(), quotes->getDataTable()->nRows());
    // Exact prices of an SSVI surface are met: the score of the fit is the
    // surface's, over every quote, with an RMS error that is sqrt(objective / n).
    ASSERT_TRUE(result->score);
    EXPECT_EQ(result->score, result->vol->getScore());
    EXPECT_EQ(result->score->getNumberOfQuotes(), quotes->getDataTable()->nRows());
    EXPECT_LT(result->score->getRmsError(), 1e-6);
    EXPECT_DOUBLE_EQ(result->score->getRmsError() * result->score->getRmsError() *
                         static_cast<double>(result->score->getNumberOfQuotes()),
                     result->score->getObjectiveValue());
    EXPECT_NEAR(ssviOf(*result->vol).getRho(), s.rho, 1e-6);
    EXPECT_NEAR(ssviOf(*result->vol).getGamma(), s.gamma, 1e-6);

    // The fits that are not built name their parameter class.
    const auto backbone = std::make_shared<VolatilityCalibratorBackboneParameter>();
    const auto grid = std::make_shared<VolatilityCalibratorGridParameter>("G");
    EXPECT_RAISES(VolatilityCalibrator::calibrate("V", calDate(), quotes, m.dsc, m.fwd, backbone, nullptr),
                  "Exception VolatilityCalibrator: the fit of VolatilityCalibratorBackboneParameter "
                  "(VolatilityCalibratorBackboneParameter_DEFAULT) is not implemented");
    EXPECT_RAISES(VolatilityCalibrator::calibrate("V", calDate(), quotes, m.dsc, m.fwd, grid, nullptr),
                  "Exception VolatilityCalibrator: the fit of VolatilityCalibratorGridParameter (G) is not implemented");
    EXPECT_RAISES(VolatilityCalibrator::calibrate("V", calDate(), nullptr, m.dsc, m.fwd, keepAll(), nullptr),
                  "Assertion failed quotes must not be null!");
    EXPECT_RAISES(VolatilityCalibrator::calibrate("V", calDate(), quotes, m.dsc, m.fwd, nullptr, nullptr),
                  "Assertion failed param must not be null!");
}

TEST(VolatilityCalibrator, ASecondRunThatFailsIsReportedAsNotConverged) {
    const Market m = SsviQuoteFixture::market();
    const auto quotes = SsviQuoteFixture::ssviRows(Ssvi(), m).table();
    auto param = keepAll();
    param->lmParam->maxIter = 1;
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    const auto result = VolatilityCalibrator::calibrate("V", calDate(), quotes, m.dsc, m.fwd, param, nullptr);
    ASSERT_TRUE(result->vol);
    EXPECT_FALSE(result->isConverged());
    EXPECT_NE(result->getSolverMessage().find("did not converge"), std::string::npos);
    // One step from the start cannot meet the quotes: the score says so.
    ASSERT_TRUE(result->score);
    EXPECT_GT(result->score->getRmsError(), 1e-4);
    param->prepParam->exceptionLMNotConverged = true;
    EXPECT_RAISES(VolatilityCalibrator::calibrate("V", calDate(), quotes, m.dsc, m.fwd, param, nullptr),
                  "Exception LevenbergMarquardt did not converge, calibration not successsful for targetId V");
}

TEST(VolatilityCalibrator, PreprocessingSelectsTheQuotesOfTheFilter) {
    const Market m = SsviQuoteFixture::market();
    const double F1 = m.fwd->value(calDate(), inDays(365));
    // One year: calls and puts at moneyness 0.5 .. 1.5 in steps of 0.1.
    Rows rows;
    for (int j = 0; j <= 10; ++j) {
        const double K = F1 * (0.5 + 0.1 * j);
        rows.add(inDays(365), K, true, 5.0, 0.1);
        rows.add(inDays(365), K, false, 5.0, 0.1);
    }
    // A short expiry outside the window, an expired one, one with too few
    // quotes, and rows that are not calibration quotes or have no price.
    const double F0 = m.fwd->value(calDate(), inDays(30));
    for (double mny : {0.8, 0.9, 0.97, 1.0, 1.04, 1.1, 1.2}) {
        rows.add(inDays(30), F0 * mny, true, 1.0, 0.1);
        rows.add(inDays(30), F0 * mny, false, 1.0, 0.1);
    }
    for (int j = 0; j < 6; ++j) rows.add(calDate(), 100.0 + j, true, 1.0, 0.1);
    rows.add(inDays(730), 100.0, true, 1.0, 0.1);
    rows.add(inDays(365), F1, true, 9.0, 0.1, 1.0, 0.0);  // not marked
    rows.add(inDays(365), F1 * 1.05, true, 0.0, 0.5);    // bid -0.5 and ask 0.5: kept (ask positive)
    rows.add(inDays(365), F1 * 1.07, true, -1.0, 0.0);   // neither side positive

    auto param = std::make_shared<VolatilityCalibratorSSVIParameter>("P");
    auto& f = *param->prepParam;
    f.minCallMoneyness = 0.95;
    f.maxCallMoneyness = 1.3;
    f.minPutMoneyness = 0.6;
    f.maxPutMoneyness = 1.05;
    f.targetNumberOfCallQuotesPerExpiry = 3;
    f.targetNumberOfPutQuotesPerExpiry = 50;
    f.minNumberOfQuotesPerExpiry = 5;
    const auto prepared = VolatilityCalibrator::preprocessQuotes(calDate(), rows.table(), m.fwd, param);
    EXPECT_EQ(prepared->getObjectId(), "QUOTES");
    EXPECT_EQ(prepared->getUdlId(), "UDL");

    const auto expiry = (*prepared->getDataTable())["EXPIRY"].dateV;
    const auto strike = column(*prepared, "STRIKE"), isCall = column(*prepared, "IS_CALL");
    std::vector<double> calls1y, puts1y, calls30d, puts30d;
    for (std::size_t i = 0; i < strike.size(); ++i) {
        ASSERT_TRUE(expiry[i] == inDays(365) || expiry[i] == inDays(30)) << expiry[i];
        auto& bucket = expiry[i] == inDays(365) ? (isCall[i] != 0.0 ? calls1y : puts1y)
                                                : (isCall[i] != 0.0 ? calls30d : puts30d);
        bucket.push_back(std::round((expiry[i] == inDays(365) ? strike[i] / F1 : strike[i] / F0) * 100.0) / 100.0);
    }
    for (auto* v : {&calls1y, &puts1y, &calls30d, &puts30d}) std::sort(v->begin(), v->end());
    // Calls in [0.95, 1.3]: 1.0, 1.05, 1.1, 1.2, 1.3, three of them spread evenly.
    EXPECT_EQ(calls1y, (std::vector<double>{1.0, 1.1, 1.3}));
    // Puts in [0.6, 1.05]: all five.
    EXPECT_EQ(puts1y, (std::vector<double>{0.6, 0.7, 0.8, 0.9, 1.0}));
    // Outside the window two of each side, nearest the money.
    EXPECT_EQ(calls30d, (std::vector<double>{0.97, 1.0}));
    EXPECT_EQ(puts30d, (std::vector<double>{0.97, 1.0}));
    for (double c : column(*prepared, "CALIB_QUOTE")) EXPECT_EQ(c, 1.0);

    // A parameter without filter uses the filter's defaults; the dilation
    // setting only warns.
    auto bare = std::make_shared<VolatilityCalibratorSSVIParameter>("B");
    bare->prepParam.reset();
    EXPECT_GT(VolatilityCalibrator::preprocessQuotes(calDate(), rows.table(), m.fwd, bare)->getDataTable()->nRows(), 0u);
    f.dilateSettleQuotes = true;
    TessrinTest::LogCapture log(Zureduzad::WARNING);
    const auto again = VolatilityCalibrator::preprocessQuotes(calDate(), rows.table(), m.fwd, param);
    std::size_t warnings = 0;
    const std::string text = log.text();
    for (auto at = text.find("dilateSettleQuotes is no longer supported!"); at != std::string::npos;
         at = text.find("dilateSettleQuotes is no longer supported!", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, again->getDataTable()->nRows());
}

TEST(VolatilityCalibrator, ImpliedVolsModelValuesReportAndVolFile) {
    // Discounted on the forward's own rate curve, as the check report does.
    Market m = SsviQuoteFixture::market();
    m.dsc = std::const_pointer_cast<DiscountCurve>(m.fwd->getIR());
    const Ssvi s;
    Rows rows = SsviQuoteFixture::ssviRows(s, m, 5, 0.8, 1.2, 0.0);
    // A 1 % spread around every price, an expired row and a row without bid.
    for (std::size_t i = 0; i < rows.bid.size(); ++i) {
        const double price = rows.bid[i];
        rows.bid[i] = 0.99 * price;
        rows.ask[i] = 1.01 * price;
    }
    rows.add(calDate(), 100.0, true, 5.0, 0.1);
    rows.add(inDays(365), 100.0, true, 30.0, 0.0);  // only an ask, far above the price
    rows.bid.back() = -1.0;
    const auto table = rows.table();
    const std::size_t n = rows.bid.size();
    const auto e = SsviQuoteFixture::expiries(s);
    const DayCounter act365(DayCounter::Act365Fixed);
    // The SSVI volatility of row i, from the independent formula.
    const auto ssviVol = [&](std::size_t i) {
        const std::size_t k = static_cast<std::size_t>(std::find(e.begin(), e.end(), rows.expiry[i]) - e.begin());
        const double T = act365.yf(calDate(), e[k]);
        return std::sqrt(s.w(k, T, std::log(rows.strike[i] / m.fwd->value(calDate(), e[k]))) / T);
    };
    const std::size_t nSsvi = n - 2;

    const auto withVols = VolatilityCalibrator::computeImpliedVols(calDate(), table, m.dsc, m.fwd,
                                                                   PdePricingParameter(), false);
    const auto bidIv = column(*withVols, "BID_IV"), askIv = column(*withVols, "ASK_IV");
    ASSERT_EQ(bidIv.size(), n);
    for (std::size_t i = 0; i < nSsvi; ++i) {
        // The mid price is the SSVI price; the bid lies below it, the ask above.
        EXPECT_LT(bidIv[i], ssviVol(i));
        EXPECT_GT(askIv[i], ssviVol(i));
        EXPECT_NEAR(0.5 * (bidIv[i] + askIv[i]), ssviVol(i), 2e-3);
    }
    EXPECT_EQ(bidIv[n - 2], OptionQuote::UNDEFINED);  // expired
    EXPECT_EQ(askIv[n - 2], OptionQuote::UNDEFINED);
    EXPECT_EQ(bidIv[n - 1], OptionQuote::UNDEFINED);  // no bid
    EXPECT_GT(askIv[n - 1], 0.0);
    EXPECT_EQ(column(*withVols, "STRIKE"), rows.strike);

    const auto surface = std::make_shared<VolatilitySurface>("SURF", calDate(), m.fwd, DayCounter::Act365Fixed, e,
                                                             s.atmVols, s.rho, s.eta, s.gamma);
    const auto modelled = VolatilityCalibrator::postprocessQuotes(calDate(), table, m.dsc, surface,
                                                                  PdePricingParameter());
    const auto price = column(*modelled, "MODEL_PRICE"), iv = column(*modelled, "MODEL_IV");
    for (std::size_t i = 0; i < nSsvi; ++i) {
        EXPECT_NEAR(price[i], 0.5 * (rows.bid[i] + rows.ask[i]), 1e-10);
        EXPECT_NEAR(iv[i], ssviVol(i), 1e-12);
    }
    EXPECT_EQ(price[n - 2], OptionQuote::UNDEFINED);

    // Every live quote inside its spread on the true surface; none on a
    // surface 5 points higher.
    const auto report = VolatilityCalibrator::generateCheckReport(surface, table);
    EXPECT_EQ((*report)["EXPIRY"].dateV, e);
    EXPECT_EQ((*report)["N_INSIDE"].dV, (*report)["N_QUOTES"].dV);
    EXPECT_EQ((*report)["MAX_OUTSIDE"].dV, std::vector<double>(e.size(), 0.0));
    const auto shifted = std::make_shared<VolatilitySurface>("UP", calDate(), m.fwd, DayCounter::Act365Fixed, e,
                                                             std::vector<double>{0.29, 0.27, 0.26, 0.25}, s.rho, s.eta,
                                                             s.gamma);
    const auto worse = VolatilityCalibrator::generateCheckReport(shifted, table);
    double quotes = 0.0;
    for (std::size_t j = 0; j < e.size(); ++j) {
        quotes += (*worse)["N_QUOTES"].dV[j];
        EXPECT_EQ((*worse)["N_INSIDE"].dV[j], e[j] == inDays(365) ? 1.0 : 0.0);  // the ask-only row
        EXPECT_GT((*worse)["MAX_OUTSIDE"].dV[j], (*worse)["RMS_OUTSIDE"].dV[j] - 1e-15);
        EXPECT_GT((*worse)["RMS_OUTSIDE"].dV[j], 0.0);
    }
    EXPECT_EQ(quotes, static_cast<double>(n - 1));  // the expired row left out

    std::vector<char> folder = TessrinTest::tempTemplate("tessrin_volfile_");
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string file = std::string(folder.data()) + "/vols.csv";
    VolatilityCalibrator::writeVolFile(file, surface, table);
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "EXPIRY;STRIKE;IS_CALL;X_STRIKE;IMPLIED_VOL");
    std::size_t lines = 0;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream cellStream(line);
        for (std::string cell; std::getline(cellStream, cell, ';');) cells.push_back(cell);
        ASSERT_EQ(cells.size(), 5u) << line;
        if (lines < nSsvi) {
            EXPECT_NEAR(std::stod(cells[4]), ssviVol(lines), 1e-12);
        }
        ++lines;
    }
    EXPECT_EQ(lines, n - 1);
    EXPECT_RAISES_STARTING(VolatilityCalibrator::writeVolFile(folder.data(), surface, table), "Exception Cannot open file");
    std::remove(file.c_str());
    rmdir(folder.data());
}

TEST(VolatilityCalibrator, CalibratesThroughTheRoadAndReplaysItsData) {
    auto mkt = std::make_shared<InMemoryInterface>(false);
    auto env = std::make_shared<InMemoryInterface>(false);
    auto params = std::make_shared<InMemoryInterface>(false);
    mkt->addObject(std::make_shared<DiscountCurve>("EUR-IR", calDate(), 0.03, DayCounter::Act365Fixed));
    mkt->addObject(std::make_shared<DiscountCurve>("EUR-DSC", calDate(), 0.025, DayCounter::Act365Fixed));
    auto equity = std::make_shared<EquityUnderlying>("UDL");
    equity->setCurrency("EUR");
    equity->irKey = "EUR-IR";
    env->addObject(equity);
    env->addObject(std::make_shared<IssuerDiscountMapping>("ISSUER:EUR:SENIOR_UNSECURED", "EUR-DSC", ""));
    const MarketDataManager mdm(mkt, env, std::make_shared<FixedSpot>(), calDate(), false);

    Market m;
    m.fwd = std::const_pointer_cast<EquityForwardCurve>(
        std::dynamic_pointer_cast<const EquityForwardCurve>(mdm.getForwardCurve("UDL")));
    ASSERT_TRUE(m.fwd);
    m.dsc = std::make_shared<DiscountCurve>("EUR-DSC", calDate(), 0.025, DayCounter::Act365Fixed);
    const Ssvi s;
    mkt->addObject(SsviQuoteFixture::ssviRows(s, m).table("EQ-QUOTES"));
    params->addObject(keepAll("SSVI-PARAM"));
    const ParameterManager pm(params);

    auto request = std::make_shared<VolatilityCalibrationRequest>("REQ");
    request->udlId = "UDL";
    request->quoteTableId = "EQ-QUOTES";
    request->targetId = "UDL-VOL";
    request->paramId = "SSVI-PARAM";
    CalibrationStorage storage;
    const auto data = BaseCalibrator::get(storage, calDate(), mdm, pm, request, nullptr);
    const auto vdata = std::dynamic_pointer_cast<const VolatilityCalibrationData>(data);
    ASSERT_TRUE(vdata);
    EXPECT_EQ(vdata->calibrator, "VolatilityCalibrator");
    EXPECT_EQ(vdata->targetId, "UDL-VOL");
    EXPECT_FALSE(vdata->startVol);
    EXPECT_EQ(vdata->param->getObjectId(), "SSVI-PARAM");

    const auto result = std::dynamic_pointer_cast<const VolatilityCalibrationResult>(
        BaseCalibrator::calibrate(storage, calDate(), mdm, pm, request, nullptr));
    ASSERT_TRUE(result && result->vol);
    EXPECT_NEAR(ssviOf(*result->vol).getEta(), s.eta, 1e-6);

    // The data written to JSON and read back calibrates to the same surface.
    const auto replayed = std::dynamic_pointer_cast<const VolatilityCalibrationResult>(BaseCalibrator::calibrate(
        Zureduzad::Utilities::JsonArchive::fromText<BaseCalibrationData>(
            Zureduzad::Utilities::JsonArchive::toText(data))));
    ASSERT_TRUE(replayed);
    EXPECT_NEAR(ssviOf(*replayed->vol).getRho(), ssviOf(*result->vol).getRho(), 1e-12);

    // A stored surface under the target id is the start surface; a parameter
    // of another kind is refused.
    mkt->addObject(result->vol);
    EXPECT_TRUE(std::dynamic_pointer_cast<const VolatilityCalibrationData>(
                    VolatilityCalibrator().getCalibrationData(storage, calDate(), mdm, pm, request, nullptr))
                    ->startVol);
    params->addObject(std::make_shared<PreprocessingParameter>("FILTER"));
    request->paramId = "FILTER";
    EXPECT_RAISES(VolatilityCalibrator().getCalibrationData(storage, calDate(), mdm, pm, request, nullptr),
                  "Exception VolatilityCalibrator: the calibration parameter FILTER is no volatility calibrator "
                  "parameter (it is a PreprocessingParameter)");
}

}  // namespace VolatilityCalibratorTestUnit
}  // namespace
