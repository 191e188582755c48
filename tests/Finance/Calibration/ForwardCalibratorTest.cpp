// The forward calibrator: equity forwards from put-call parity on quotes made
// from Black prices with a known forward and discount factor, the implied
// borrow curve, FX forwards from forward points, the settings, the errors and
// the persisted classes replayed through the calibration road.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <gtest/gtest.h>

#include "Finance/Calibration/BaseCalibrator.h"
#include "Finance/Calibration/ForwardCalibrationData.h"
#include "Finance/Calibration/ForwardCalibrationDatabaseRequest.h"
#include "Finance/Calibration/ForwardCalibrationRequest.h"
#include "Finance/Calibration/ForwardCalibrationResult.h"
#include "Finance/Calibration/ForwardCalibrator.h"
#include "Finance/Calibration/ForwardCalibratorParameter.h"
#include "Finance/Calibration/HullWhiteCalibrationData.h"
#include "Finance/Calibration/HullWhiteCalibrationRequest.h"
#include "Finance/MarketData/DividendTable.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/FxForwardCurve.h"
#include "Finance/MarketData/QuoteTableFixtures.h"
#include "Finance/Interface/InMemoryInterface.h"
#include "Finance/Pricing/CalibrationStorage.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Finance/Pricing/SpotInterface.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"
#include "Utilities/JsonArchive.h"
#include "Utilities/TempFolder.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace ForwardCalibratorTestUnit {

namespace F = Zureduzad::Finance;
using boost::posix_time::ptime;
using TessrinTest::at;
using TessrinTest::OptionRow;

const ptime kValDate = at(2021, 1, 4);
const double kSpot = 3200.0;
const double kRate = 0.02;    // discounting and funding
const double kBorrow = 0.015; // the borrow rate that generates the quotes

double yearsTo(const ptime& t) { return (t - kValDate).total_seconds() / (365.0 * 86400.0); }

double normalCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Undiscounted Black price of a call or put on the forward F.
double black(double F, double K, double vol, double t, bool isCall) {
    const double s = vol * std::sqrt(t);
    const double d1 = std::log(F / K) / s + 0.5 * s, d2 = d1 - s;
    return isCall ? F * normalCdf(d1) - K * normalCdf(d2) : K * normalCdf(-d2) - F * normalCdf(-d1);
}

std::shared_ptr<F::DiscountCurve> flat(const std::string& id, double rate) {
    return std::make_shared<F::DiscountCurve>(id, kValDate, rate, F::DayCounter::Act365Fixed);
}

// European calls and puts of every strike at every expiry, priced with the
// forward of `truth` and the discount factor exp(-kRate t); bid and ask lie
// 1% below and above the price, so that the mid is the price.
std::vector<OptionRow> blackRows(const F::ForwardCurve& truth, const std::vector<ptime>& expiries,
                                 const std::vector<double>& strikes, double vol = 0.25) {
    std::vector<OptionRow> rows;
    for (const ptime& T : expiries) {
        const double t = yearsTo(T), D = std::exp(-kRate * t), fwd = truth.value(kValDate, T);
        for (double K : strikes)
            for (bool isCall : {true, false}) {
                const double price = D * black(fwd, K, vol, t, isCall);
                rows.push_back(OptionRow{T, K, isCall ? 1.0 : 0.0, 1.0, 0.99 * price, 1.01 * price});
            }
    }
    return rows;
}

class ForwardCalibration : public ::testing::Test {
protected:
    std::shared_ptr<F::EquityForwardCurve> curve(const std::shared_ptr<const F::DiscountCurve>& bc,
                                                 const std::shared_ptr<const F::DividendTable>& div = nullptr) const {
        return std::make_shared<F::EquityForwardCurve>("UDL1_FWD", kValDate, kSpot, ir, bc, div, nullptr, true);
    }
    std::shared_ptr<F::EquityOptionQuoteTable> table(const std::vector<OptionRow>& rows) const {
        return TessrinTest::equityTable(TessrinTest::equityData(rows));
    }

    const std::shared_ptr<F::DiscountCurve> dsc = flat("DSC", kRate);
    const std::shared_ptr<F::DiscountCurve> ir = flat("IR", kRate);
    const std::vector<ptime> expiries{at(2021, 3, 19), at(2021, 6, 18), at(2021, 12, 17), at(2022, 12, 16)};
    const std::vector<double> strikes{2400, 2800, 3000, 3100, 3200, 3300, 3400, 3600, 4000};
    const std::shared_ptr<F::ForwardCalibratorParameter> param = std::make_shared<F::ForwardCalibratorParameter>();
};

TEST(ForwardCalibratorParameter, DefaultsAndChecks) {
    const F::ForwardCalibratorParameter p;
    EXPECT_EQ(p.getObjectId(), "ForwardCalibratorParameter_DEFAULT");
    EXPECT_EQ(p.getClassName(), "ForwardCalibratorParameter");
    EXPECT_EQ(p.getObjectType(), Zureduzad::Utilities::ObjectType::CALIBRATION_PARAMETER);
    EXPECT_EQ(p.scaler, 0.2);
    EXPECT_EQ(p.atmScoreMax, 1.0);
    EXPECT_EQ(p.maxIter, 20u);
    EXPECT_NO_THROW(p.validate());

    struct Case {
        double scaler, atmScoreMax;
        std::uint64_t maxIter;
        std::string error;
    };
    const double nan = std::nan(""), inf = HUGE_VAL;
    const std::vector<Case> cases{
        {0.0, 1.0, 5, "scaler 0 must be a finite number above 0"},
        {-0.2, 1.0, 5, "scaler -0.2 must be a finite number above 0"},
        {nan, 1.0, 5, "scaler nan must be a finite number above 0"},
        {inf, 1.0, 5, "scaler inf must be a finite number above 0"},
        {0.2, -1.0, 5, "atmScoreMax -1 must be a finite number of at least 0"},
        {0.2, nan, 5, "atmScoreMax nan must be a finite number of at least 0"},
        {0.2, 1.0, 0, "maxIter 0 must be at least 1"},
    };
    for (const Case& c : cases) {
        F::ForwardCalibratorParameter bad("P1");
        bad.scaler = c.scaler;
        bad.atmScoreMax = c.atmScoreMax;
        bad.maxIter = c.maxIter;
        EXPECT_RAISES(bad.validate(), "Assertion failed ForwardCalibratorParameter P1: " + c.error);
    }
}

TEST(ForwardCalibrationRequests, Defaults) {
    const F::ForwardCalibrationRequest request;
    EXPECT_EQ(request.getObjectId(), "CalibRequest_DEFAULT");
    EXPECT_EQ(request.calibrationType_, "FWD");
    EXPECT_EQ(request.getClassName(), "ForwardCalibrationRequest");
    EXPECT_EQ(F::ForwardCalibrationRequest("R1").getObjectId(), "R1");
    const F::ForwardCalibrationDatabaseRequest stored("R2");
    EXPECT_EQ(stored.getObjectId(), "R2");
    EXPECT_EQ(stored.calibrationType_, "FWD");
    EXPECT_EQ(stored.getClassName(), "ForwardCalibrationDatabaseRequest");
    EXPECT_EQ(stored.getObjectType(), Zureduzad::Utilities::ObjectType::FWD_CALIB_REQUEST);
    const F::ForwardCalibrationResult result;
    EXPECT_EQ(result.getObjectId(), "CalibResult_DEFAULT");
    EXPECT_EQ(F::ForwardCalibrationResult("FWD1").getObjectId(), "FWD1");
    EXPECT_FALSE(result.bc || result.fwd);
}

TEST_F(ForwardCalibration, ParityReproducesTheGeneratingForwardAndBorrowCurve) {
    // Forwards of spot 3200 grown at 2% and shrunk by a 1.5% borrow rate.
    const auto truth = curve(flat("BC_TRUE", kBorrow));
    const auto quotes = table(blackRows(*truth, expiries, strikes));
    // The search starts from a forward curve without borrow.
    const auto prior = curve(nullptr);
    const auto forwards = F::ForwardCalibrator::parityForwards(kValDate, *quotes, *dsc, *prior, *param);
    ASSERT_EQ(forwards.size(), expiries.size());
    for (std::size_t i = 0; i < expiries.size(); ++i) {
        const double t = yearsTo(expiries[i]);
        const double expected = kSpot * std::exp((kRate - kBorrow) * t);
        EXPECT_EQ(forwards[i].expiry, expiries[i]);
        EXPECT_NEAR(forwards[i].forward / expected, 1.0, 1e-12) << i;
        // Only strikes within one 20% standard deviation of the money.
        for (double K : forwards[i].strikes) EXPECT_LE(std::fabs(std::log(K / expected)), 0.2 * std::sqrt(t)) << K;
        EXPECT_FALSE(forwards[i].strikes.empty());
    }

    const auto result = F::ForwardCalibrator::calibrate(kValDate, "UDL1_CAL", quotes, dsc, prior, param);
    ASSERT_TRUE(result && result->fwd && result->bc);
    EXPECT_EQ(result->getObjectId(), "UDL1_CAL");
    EXPECT_EQ(result->fwd->getObjectId(), "UDL1_CAL");
    EXPECT_EQ(result->bc->getObjectId(), "UDL1_CAL_BC");
    EXPECT_EQ(result->fwd->getClassName(), "EquityForwardCurve");
    EXPECT_EQ(result->fwd->getBC(), result->bc);
    EXPECT_EQ(result->fwd->getIR(), ir);
    for (const ptime& T : expiries) {
        const double t = yearsTo(T);
        EXPECT_NEAR(result->bc->value(kValDate, T), std::exp(-kBorrow * t), 1e-12);
        EXPECT_NEAR(result->fwd->value(kValDate, T) / (kSpot * std::exp((kRate - kBorrow) * t)), 1.0, 1e-12);
    }
    // Between the expiries and beyond the last one the flat borrow rate holds.
    for (const ptime& T : {at(2021, 2, 1), at(2022, 3, 1), at(2030, 1, 4)})
        EXPECT_NEAR(result->bc->value(kValDate, T), std::exp(-kBorrow * yearsTo(T)), 1e-12);
}

TEST_F(ForwardCalibration, CashDividendsStayAndTheBorrowCurveIsImplied) {
    // A cash dividend of 40 between the first two expiries and one of 50
    // after the third: the generating curve and the calibrated one share them.
    const std::vector<ptime> exDates{at(2021, 4, 20), at(2022, 4, 20)};
    const auto div = std::make_shared<F::DividendTable>("DIVS", kValDate, exDates, std::vector<double>{0.0, 0.0},
                                                        std::vector<double>{40.0, 50.0},
                                                        std::vector<double>{1.0, 1.0}, exDates);
    const auto truth = curve(flat("BC_TRUE", kBorrow), div);
    const auto quotes = table(blackRows(*truth, expiries, strikes));
    const auto result = F::ForwardCalibrator::calibrate(kValDate, "UDL1_CAL", quotes, dsc, curve(nullptr, div), param);
    ASSERT_TRUE(result && result->fwd && result->bc);
    EXPECT_EQ(result->fwd->getDIV(), div);
    for (const ptime& T : expiries) {
        EXPECT_NEAR(result->fwd->value(kValDate, T) / truth->value(kValDate, T), 1.0, 1e-12);
        EXPECT_NEAR(result->bc->value(kValDate, T), std::exp(-kBorrow * yearsTo(T)), 1e-12);
    }

    // A dividend of 2900 on a spot of 3200: the first guess, which ignores
    // it, has no forward, and the search works up from there.
    const auto bigDiv = std::make_shared<F::DividendTable>("BIG", kValDate, std::vector<ptime>{at(2021, 2, 1)},
                                                           std::vector<double>{0.0}, std::vector<double>{2900.0},
                                                           std::vector<double>{1.0}, std::vector<ptime>{at(2021, 2, 1)});
    const auto bigTruth = curve(flat("BC_TRUE", kBorrow), bigDiv);
    const std::vector<double> lowStrikes{200, 260, 300, 340, 400};
    const auto bigQuotes = table(blackRows(*bigTruth, {expiries[0], expiries[1]}, lowStrikes));
    const auto big = F::ForwardCalibrator::calibrate(kValDate, "BIG_CAL", bigQuotes, dsc, curve(nullptr, bigDiv), param);
    for (const ptime& T : {expiries[0], expiries[1]}) {
        EXPECT_NEAR(big->fwd->value(kValDate, T) / bigTruth->value(kValDate, T), 1.0, 1e-12);
        EXPECT_NEAR(big->bc->value(kValDate, T), std::exp(-kBorrow * yearsTo(T)), 1e-12);
    }
}

TEST_F(ForwardCalibration, OnlyStrikesNearTheMoneyCount) {
    // A wide strike whose put is quoted far too high: parity there gives a
    // forward 100 too low. Within the default score it is left out; a score
    // that admits every strike takes it in.
    const auto truth = curve(flat("BC_TRUE", kBorrow));
    const ptime T = expiries[1];
    std::vector<OptionRow> rows = blackRows(*truth, {T}, strikes);
    const double D = std::exp(-kRate * yearsTo(T));
    for (OptionRow& row : rows)
        if (row.strike == 2400 && row.isCall == 0.0) {
            row.bid += 100.0 * D;
            row.ask += 100.0 * D;
        }
    const auto quotes = table(rows);
    const double expected = truth->value(kValDate, T);
    const auto prior = curve(nullptr);
    EXPECT_NEAR(F::ForwardCalibrator::parityForwards(kValDate, *quotes, *dsc, *prior, *param).at(0).forward, expected,
                1e-9);
    F::ForwardCalibratorParameter wide;
    wide.atmScoreMax = 1e6;
    const auto all = F::ForwardCalibrator::parityForwards(kValDate, *quotes, *dsc, *prior, wide);
    EXPECT_NEAR(all.at(0).forward, expected - 100.0 / strikes.size(), 1e-9);
    EXPECT_EQ(all.at(0).strikes.size(), strikes.size());
    // A score that no strike meets takes the nearest strike alone.
    F::ForwardCalibratorParameter narrow;
    narrow.atmScoreMax = 0.0;
    const auto nearest = F::ForwardCalibrator::parityForwards(kValDate, *quotes, *dsc, *prior, narrow);
    EXPECT_EQ(nearest.at(0).strikes, std::vector<double>{3200});
    EXPECT_NEAR(nearest.at(0).forward, expected, 1e-9);
}

TEST_F(ForwardCalibration, StrikesThatDoNotSettleRaise) {
    // The search starts at a forward of 10000: the nearest strike, 4000, is
    // the first choice; its forward moves the choice to the money, which a
    // single round cannot confirm.
    const auto truth = curve(flat("BC_TRUE", kBorrow));
    const auto quotes = table(blackRows(*truth, {expiries[0]}, strikes));
    const auto farAway = std::make_shared<F::EquityForwardCurve>("FAR", kValDate, 10000.0, ir, nullptr, nullptr,
                                                                 nullptr, true);
    F::ForwardCalibratorParameter once;
    once.maxIter = 1;
    EXPECT_RAISES(F::ForwardCalibrator::parityForwards(kValDate, *quotes, *dsc, *farAway, once),
                  "Exception ForwardCalibrator: the strikes near the money of expiry 20210319T000000 still changed "
                  "after maxIter = 1 rounds");
    once.maxIter = 2;
    EXPECT_NEAR(F::ForwardCalibrator::parityForwards(kValDate, *quotes, *dsc, *farAway, once).at(0).forward,
                truth->value(kValDate, expiries[0]), 1e-9);
}

TEST_F(ForwardCalibration, ExpiriesWithoutUsableQuotesAreLeftOut) {
    const auto truth = curve(flat("BC_TRUE", kBorrow));
    std::vector<OptionRow> rows = blackRows(*truth, {expiries[0], expiries[2]}, strikes);
    // An expiry at the calibration date, and one with calls only.
    rows.push_back(OptionRow{kValDate, 3200, 1.0, 1.0, 10.0, 11.0});
    rows.push_back(OptionRow{kValDate, 3200, 0.0, 1.0, 10.0, 11.0});
    rows.push_back(OptionRow{expiries[1], 3200, 1.0, 1.0, 100.0, 110.0});
    // A strike whose put has no ask is not a parity point.
    rows.push_back(OptionRow{expiries[2], 5000, 1.0, 1.0, 1.0, 2.0});
    rows.push_back(OptionRow{expiries[2], 5000, 0.0, 1.0, 1700.0, 0.0});
    const auto quotes = table(rows);
    TessrinTest::LogCapture log(Zureduzad::WARNING);
    const auto forwards = F::ForwardCalibrator::parityForwards(kValDate, *quotes, *dsc, *curve(nullptr), *param);
    ASSERT_EQ(forwards.size(), 2u);
    EXPECT_EQ(forwards[0].expiry, expiries[0]);
    EXPECT_EQ(forwards[1].expiry, expiries[2]);
    EXPECT_NEAR(forwards[1].forward, truth->value(kValDate, expiries[2]), 1e-9);
    const std::string text = log.text();
    EXPECT_NE(text.find("expiry 20210104T000000 of quote table EQ_TABLE is not after 20210104T000000 and is left out"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("expiry 20210618T000000 of quote table EQ_TABLE has no strike quoted for calls and puts"),
              std::string::npos)
        << text;

    // Nothing usable at all.
    const auto useless = table({OptionRow{expiries[1], 3200, 1.0, 1.0, 100.0, 110.0}});
    const auto prior = curve(nullptr);
    EXPECT_RAISES(F::ForwardCalibrator::calibrate(kValDate, "X", useless, dsc, prior, param),
                  "Exception ForwardCalibrator: quote table EQ_TABLE has no expiry after 20210104T000000 with a strike "
                  "quoted for calls and puts");
}

TEST_F(ForwardCalibration, InputErrors) {
    const auto quotes = table(blackRows(*curve(nullptr), {expiries[0]}, strikes));
    const auto prior = curve(nullptr);
    auto badParam = std::make_shared<F::ForwardCalibratorParameter>();
    badParam->maxIter = 0;
    const auto fxOptions = TessrinTest::fxOptionTable(TessrinTest::fxOptionData({expiries[0]}));
    struct Case {
        std::shared_ptr<const F::QuoteTable> qt;
        std::shared_ptr<const F::DiscountCurve> dsc;
        std::shared_ptr<const F::ForwardCurve> fwd;
        std::shared_ptr<const F::ForwardCalibratorParameter> param;
        std::string error;
    };
    const std::vector<Case> cases{
        {nullptr, dsc, prior, param, "no quote table given"},
        {quotes, nullptr, prior, param, "no discount curve given"},
        {quotes, dsc, prior, nullptr, "no ForwardCalibratorParameter given"},
        {quotes, dsc, nullptr, param, "no forward curve given for the equity option quote table EQ_TABLE"},
        {fxOptions, dsc, prior, param,
         "quote table FX_VOL is a FxOptionQuoteTable, neither an equity option nor an FX forward quote table"},
    };
    for (const Case& c : cases)
        EXPECT_RAISES(F::ForwardCalibrator::calibrate(kValDate, "X", c.qt, c.dsc, c.fwd, c.param),
                      "Exception ForwardCalibrator: " + c.error);
    EXPECT_RAISES(F::ForwardCalibrator::calibrate(kValDate, "X", quotes, dsc, prior, badParam),
                  "Assertion failed ForwardCalibratorParameter ForwardCalibratorParameter_DEFAULT: maxIter 0 must be at "
                  "least 1");
    EXPECT_RAISES(F::ForwardCalibrator::calibrate(ptime(), "X", quotes, dsc, prior, param),
                  "Exception ForwardCalibrator: the calibration date must be a date-time");

    // American options: parity gives no forward.
    const auto american = table({OptionRow{expiries[0], 3200, 1.0, 0.0, 100.0, 110.0},
                                 OptionRow{expiries[0], 3200, 0.0, 0.0, 100.0, 110.0}});
    EXPECT_RAISES(F::ForwardCalibrator::calibrate(kValDate, "X", american, dsc, prior, param),
                  "Exception ForwardCalibrator: quote table EQ_TABLE holds American options, for which put-call "
                  "parity does not give the forward");
    // Quotes that put the forward below zero.
    const auto negative = table({OptionRow{expiries[0], 100, 1.0, 1.0, 0.5, 0.5},
                                 OptionRow{expiries[0], 100, 0.0, 1.0, 500.0, 500.0}});
    EXPECT_RAISES_STARTING(F::ForwardCalibrator::calibrate(kValDate, "X", negative, dsc, prior, param),
                           "Exception ForwardCalibrator: put-call parity gives the forward -");
}

TEST_F(ForwardCalibration, FxForwardsReproduceTheQuotedOutrights) {
    // EURUSD 1.1 with points (bid, ask); USD discounting at 1%.
    const std::vector<TessrinTest::ForwardRow> rows{{at(2021, 1, 4), 0.0, 0.0},
                                                    {at(2021, 2, 4), 0.0010, 0.0012},
                                                    {at(2021, 7, 5), 0.0051, 0.0055},
                                                    {at(2022, 1, 4), 0.0102, 0.0106},
                                                    {at(2024, 1, 4), 0.0290, 0.0310}};
    const auto quotes = TessrinTest::forwardTable(TessrinTest::forwardData(rows), 1.1);
    const auto usd = flat("USD", 0.01);
    TessrinTest::LogCapture log(Zureduzad::WARNING);
    const auto result = F::ForwardCalibrator::calibrate(kValDate, "EURUSD_CAL", quotes, usd, nullptr, param);
    ASSERT_TRUE(result && result->fwd && result->bc);
    EXPECT_EQ(result->fwd->getClassName(), "FxForwardCurve");
    EXPECT_EQ(result->fwd->getObjectId(), "EURUSD_CAL");
    EXPECT_EQ(result->bc->getObjectId(), "EURUSD_CAL_BC");
    EXPECT_EQ(result->fwd->getIR(), usd);
    EXPECT_EQ(result->fwd->getBC(), result->bc);
    EXPECT_NE(log.text().find("forward EURUSD_20210104 of quote table FX_FWD does not expire after 20210104T000000"),
              std::string::npos)
        << log.text();
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const double outright = 1.1 + 0.5 * (rows[i].bid + rows[i].ask);
        // The bootstrapper solves each node to 1e-5 in the discount factor.
        EXPECT_NEAR(result->fwd->value(kValDate, rows[i].expiry), outright, 1.1e-5) << i;
        // Covered interest parity: the base-currency factor is F / S times the quote-currency one.
        EXPECT_NEAR(result->bc->value(kValDate, rows[i].expiry),
                    outright / 1.1 * std::exp(-0.01 * yearsTo(rows[i].expiry)), 1e-5)
            << i;
    }
    const auto stale = TessrinTest::forwardTable(TessrinTest::forwardData({rows[0]}), 1.1);
    EXPECT_RAISES(F::ForwardCalibrator::calibrate(kValDate, "X", stale, usd, nullptr, param),
                  "Exception ForwardCalibrator: quote table FX_FWD has no forward expiring after 20210104T000000");
}

TEST_F(ForwardCalibration, DataValidatesPersistsAndReplaysThroughTheRoad) {
    const auto quotes = table(blackRows(*curve(flat("BC_TRUE", kBorrow)), expiries, strikes));
    auto data = std::make_shared<F::ForwardCalibrationData>();
    data->calDate = kValDate;
    data->calibrator = "ForwardCalibrator";
    auto request = std::make_shared<F::ForwardCalibrationRequest>("REQ_FWD");
    request->udlId = "UDL1";
    request->quoteTableId = "EQ_TABLE";
    request->targetId = "UDL1_CAL";
    request->paramId = "FWD_PARAM";
    data->calibrationRequest = request;
    data->targetId = "UDL1_CAL";

    // Validation names what is missing, in order.
    EXPECT_RAISES(F::BaseCalibrator::calibrate(data), "Exception ForwardCalibrationData: no quote table given");
    data->quoteTable = quotes;
    EXPECT_RAISES(F::BaseCalibrator::calibrate(data), "Exception ForwardCalibrationData: no discount curve given");
    data->dsc = dsc;
    EXPECT_RAISES(F::BaseCalibrator::calibrate(data),
                  "Exception ForwardCalibrationData: no ForwardCalibratorParameter given");
    data->param = param;
    EXPECT_RAISES(F::BaseCalibrator::calibrate(data),
                  "Exception ForwardCalibrationData: no forward curve given for the equity option quote table EQ_TABLE");
    data->fwdCurve = curve(nullptr);

    // The base part stands under its own key; the request and parameter by name.
    const std::string text = Zureduzad::Utilities::JsonArchive::getString(
        std::shared_ptr<const Zureduzad::Utilities::Clonable>(data));
    for (const std::string part : {"\"polymorphic_name\": \"Finance::ForwardCalibrationData\"",
                                   "\"BaseCalibrationData\": {", "\"polymorphic_name\": \"Finance::ForwardCalibrationRequest\"",
                                   "\"param\": {",
                                   "\"polymorphic_name\": \"Finance::EquityOptionQuoteTable\"", "\"targetId\": \"UDL1_CAL\""})
        EXPECT_NE(text.find(part), std::string::npos) << part;

    TessrinTest::TempDir dir;
    const std::string path = dir.file("fwd.json");
    F::BaseCalibrationData::writeJSON(data, path);
    const auto back = std::dynamic_pointer_cast<F::ForwardCalibrationData>(F::BaseCalibrationData::readJSON(path));
    ASSERT_TRUE(back);
    const auto backRequest = std::dynamic_pointer_cast<const F::ForwardCalibrationRequest>(back->calibrationRequest);
    ASSERT_TRUE(backRequest);
    EXPECT_EQ(backRequest->udlId, "UDL1");
    EXPECT_EQ(backRequest->quoteTableId, "EQ_TABLE");
    EXPECT_EQ(backRequest->targetId, "UDL1_CAL");
    EXPECT_EQ(backRequest->paramId, "FWD_PARAM");
    EXPECT_EQ(back->param->maxIter, param->maxIter);
    EXPECT_EQ(std::dynamic_pointer_cast<const F::EquityForwardCurve>(back->fwdCurve) != nullptr, true);

    const auto replay = std::dynamic_pointer_cast<F::ForwardCalibrationResult>(F::BaseCalibrator::calibrate(back));
    ASSERT_TRUE(replay && replay->fwd);
    for (const ptime& T : expiries)
        EXPECT_NEAR(replay->fwd->value(kValDate, T) / (kSpot * std::exp((kRate - kBorrow) * yearsTo(T))), 1.0, 1e-12);

    // The result keeps both curves through a copy.
    const auto copy =
        Zureduzad::Utilities::Clonable::cloneObject<F::ForwardCalibrationResult>(replay);
    ASSERT_TRUE(copy && copy->fwd && copy->bc);
    EXPECT_EQ(copy->getObjectId(), "UDL1_CAL");
    EXPECT_EQ(copy->bc->value(kValDate, expiries[2]), replay->bc->value(kValDate, expiries[2]));
    EXPECT_EQ(copy->fwd->value(kValDate, expiries[2]), replay->fwd->value(kValDate, expiries[2]));
    // The copied forward uses the copied borrow curve: written once, shared again.
    EXPECT_EQ(copy->fwd->getBC(), copy->bc);
}

class NoSpots : public F::SpotInterface {
public:
    double getReferenceSpot(const std::string&, const ptime&) const override { return -1.0; }
};

TEST(ForwardCalibratorGathering, ReadsTheIdsOfEitherRequest) {
    const F::ForwardCalibrator calibrator;
    EXPECT_EQ(calibrator.getClassName(), "ForwardCalibrator");
    EXPECT_EQ(calibrator.create()->getClassName(), "ForwardCalibrator");
    F::MarketDataManager market(std::make_shared<F::InMemoryInterface>(false),
                                std::make_shared<F::InMemoryInterface>(false), std::make_shared<NoSpots>(), kValDate);
    F::ParameterManager parameters;
    F::CalibrationStorage storage;
    const auto gather = [&](const std::shared_ptr<const F::CalibrationRequest>& request) {
        calibrator.getCalibrationData(storage, kValDate, market, parameters, request, nullptr);
    };
    // Both request classes reach the market, which does not know the underlying.
    auto request = std::make_shared<F::ForwardCalibrationRequest>("R1");
    request->udlId = "UDL_FROM_REQUEST";
    auto stored = std::make_shared<F::ForwardCalibrationDatabaseRequest>("R2");
    stored->udlId = "UDL_FROM_STORE";
    for (const auto& r : std::vector<std::pair<std::shared_ptr<const F::CalibrationRequest>, std::string> >{
             {request, "UDL_FROM_REQUEST"}, {stored, "UDL_FROM_STORE"}}) {
        const std::string error = TessrinTest::quietErrorOf([&] { gather(r.first); });
        EXPECT_NE(error.find("No object with id " + r.second + " and object type UNDERLYING"), std::string::npos) << error;
    }
    // Another request class is refused.
    const auto other = std::make_shared<F::HullWhiteCalibrationRequest>();
    EXPECT_RAISES(gather(other), "Exception Cannot cast calibration request to forward calibration request.");
    EXPECT_RAISES(calibrator.calibrateImpl(std::make_shared<F::HullWhiteCalibrationData>()),
                  "Exception Cannot cast calibration data to forward calibration data.");
}

}  // namespace ForwardCalibratorTestUnit
}  // namespace
