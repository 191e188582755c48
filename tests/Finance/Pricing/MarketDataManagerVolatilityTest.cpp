#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <gtest/gtest.h>

#include "Finance/Configuration/CurrencyFxUnderlyingMapping.h"
#include "Finance/Configuration/IssuerLiborCurveMapping.h"
#include "Finance/Configuration/IssuerSwapCurveMapping.h"
#include "Finance/Definition/EquityUnderlying.h"
#include "Finance/Definition/FxUnderlying.h"
#include "Finance/Definition/LiborIndex.h"
#include "Finance/Definition/SimpleHolidayCalendar.h"
#include "Finance/Definition/SwapIndex.h"
#include "Finance/Interface/InMemoryInterface.h"
#include "Finance/MarketData/CapletVolatilitySurface.h"
#include "Finance/MarketData/CapletVolatilitySurfaceShiftedCurve.h"
#include "Finance/MarketData/CorrelationObject.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/FlatVolObject.h"
#include "Finance/MarketData/ForwardCurve.h"
#include "Finance/MarketData/FxForwardCurve.h"
#include "Finance/MarketData/LiborCurve.h"
#include "Finance/MarketData/RatesVolatilityCubeParametrizationFlat.h"
#include "Finance/MarketData/RatesVolatilitySurfaceParametrizationFlat.h"
#include "Finance/MarketData/SwapCurve.h"
#include "Finance/MarketData/SwaptionVolatilityCube.h"
#include "Finance/MarketData/SwaptionVolatilityCubeShiftedCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/MarketData/VolatilitySurfaceShiftedFwd.h"
#include "Finance/Pricing/GlobalSettings.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/SpotInterface.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace MarketDataManagerVolatilityTestUnit {

namespace {

namespace F = Zureduzad::Finance;
using boost::gregorian::date;
using boost::gregorian::days;
using boost::posix_time::ptime;
using Zureduzad::Utilities::Period;
using TessrinTest::LogCapture;

ptime at(int y, int m, int d) { return ptime(date(y, m, d)); }

// Spots and spot histories of the host; records the periods it was asked for.
class HistorySpots : public F::SpotInterface {
public:
    std::map<std::string, double> spots;
    std::map<std::string, std::vector<double>> histories;
    mutable std::vector<std::pair<ptime, ptime>> asked;

    double getReferenceSpot(const std::string& udlKey, const ptime&) const override {
        const auto it = spots.find(udlKey);
        return it == spots.end() ? -1.0 : it->second;
    }
    void getTimeSeries(std::vector<ptime>& dates, std::vector<double>& values, const std::string& udlKey,
                       const ptime& from, const ptime& to) const override {
        asked.emplace_back(from, to);
        dates.clear();
        values.clear();
        const auto it = histories.find(udlKey);
        if (it == histories.end()) return;
        values = it->second;
        for (std::size_t i = 0; i < values.size(); ++i)
            dates.push_back(to - days(static_cast<long>(values.size() - 1 - i)));
    }
};

// Sets the volatility stickiness for one test and restores the load-time value.
class StickinessGuard {
public:
    explicit StickinessGuard(F::ForwardStickyType::Type type) : saved_(F::GlobalSettings::volStickyType.getType()) {
        F::GlobalSettings::volStickyType = F::ForwardStickyType(type);
    }
    ~StickinessGuard() { F::GlobalSettings::volStickyType = F::ForwardStickyType(saved_); }

private:
    F::ForwardStickyType::Type saved_;
};

std::shared_ptr<F::VolatilitySurface> flatSurface(const std::string& id, const ptime& ref, double vol) {
    return std::make_shared<F::VolatilitySurface>(
        id, ref, std::make_shared<F::FxForwardCurve>(ref, 1.0, nullptr, nullptr, nullptr), F::DayCounter::Act365Fixed,
        vol);
}

// An equity and an FX pair with surfaces, an FX pair whose surface is
// missing, a Libor and a swap index with their curve mappings, a caplet
// surface and a swaption cube.
class MarketDataManagerVolatilityTest : public ::testing::Test {
protected:
    const ptime calcDate = at(2024, 3, 1);
    const ptime curveDate = at(2024, 1, 15);
    std::shared_ptr<F::InMemoryInterface> mkt = std::make_shared<F::InMemoryInterface>(false);
    std::shared_ptr<F::InMemoryInterface> env = std::make_shared<F::InMemoryInterface>(false);
    std::shared_ptr<HistorySpots> spots = std::make_shared<HistorySpots>();
    std::shared_ptr<F::VolatilitySurface> equityVol = flatSurface("SX5E-VOL", curveDate, 0.25);
    std::shared_ptr<F::VolatilitySurface> fxVol = flatSurface("EURUSD-VOL", curveDate, 0.08);
    std::shared_ptr<F::CapletVolatilitySurface> caplets;
    std::shared_ptr<F::SwaptionVolatilityCube> swaptions;

    void SetUp() override {
        const auto ois = std::make_shared<F::DiscountCurve>("EUR-OIS", curveDate, 0.03, F::DayCounter::Act365Fixed);
        mkt->addObject(ois);
        mkt->addObject(equityVol);
        mkt->addObject(fxVol);

        auto equity = std::make_shared<F::EquityUnderlying>("SX5E");
        equity->setCurrency("EUR");
        equity->irKey = "EUR-OIS";
        equity->volKey = "SX5E-VOL";
        env->addObject(equity);

        auto fx = std::make_shared<F::FxUnderlying>("EURUSD");
        fx->setCurrency("USD");
        fx->setBaseCurrency("EUR");
        fx->volKey = "EURUSD-VOL";
        env->addObject(fx);
        auto noVol = std::make_shared<F::FxUnderlying>("EURGBP");
        noVol->setCurrency("GBP");
        noVol->setBaseCurrency("EUR");
        noVol->volKey = "EURGBP-VOL";
        env->addObject(noVol);
        env->addObject(std::make_shared<F::CurrencyFxUnderlyingMapping>("EUR:USD", "EURUSD"));
        env->addObject(std::make_shared<F::CurrencyFxUnderlyingMapping>("EUR:GBP", "EURGBP"));
        env->addObject(std::make_shared<F::CurrencyFxUnderlyingMapping>("EUR:CHF", "EURCHF"));  // no such underlying

        auto cal = std::make_shared<F::SimpleHolidayCalendar>("WEEKENDS");
        cal->setWeekdayAsHoliday(0);
        cal->setWeekdayAsHoliday(6);
        const F::RollConvention mf(F::RollConvention::ModifiedFollowing);
        const auto libor = std::make_shared<F::LiborIndex>("LiborIndex:EURIBOR6M", Period(0, 6, 0),
                                                           F::DayCounter::Act360, mf, 2, cal);
        const auto swap = std::make_shared<F::SwapIndex>("SwapIndex:EUR10Y", libor, Period(1, 0, 0),
                                                         F::DayCounter::ThirtyU360, mf, Period(0, 6, 0),
                                                         F::DayCounter::Act360, mf, cal);
        env->addObject(libor);
        env->addObject(swap);
        env->addObject(std::make_shared<F::IssuerLiborCurveMapping>(":EURIBOR6M:", "EUR-OIS"));
        env->addObject(std::make_shared<F::IssuerLiborCurveMapping>(":EURIBOR6M:NONE", "EUR-OIS"));
        env->addObject(std::make_shared<F::IssuerSwapCurveMapping>(":EUR10Y:NONE", "EUR-OIS"));

        const auto dc = std::make_shared<const F::DayCounter>(F::DayCounter::Act365Fixed);
        const auto storedLibor = std::make_shared<F::LiborCurve>("STORED-LIBOR", curveDate, ois, libor);
        caplets = std::make_shared<F::CapletVolatilitySurface>(
            "EURIBOR6M", curveDate, F::VolatilityType::LOGNORMAL, dc, storedLibor,
            std::make_shared<F::RatesVolatilitySurfaceParametrizationFlat>(0.3));
        const auto storedSwap = std::make_shared<F::SwapCurve>("STORED-SWAP", curveDate, storedLibor, ois, swap);
        swaptions = std::make_shared<F::SwaptionVolatilityCube>(
            "EUR10Y", curveDate, F::VolatilityType::LOGNORMAL, dc, storedSwap,
            std::make_shared<F::RatesVolatilityCubeParametrizationFlat>(0.35));
        mkt->addObject(caplets);
        mkt->addObject(swaptions);

        spots->spots = {{"SX5E", 100.0}, {"EURUSD", 1.1}};
    }

    F::MarketDataManager manager() const { return F::MarketDataManager(mkt, env, spots, calcDate); }
};

TEST_F(MarketDataManagerVolatilityTest, StickySurfacesFollowTheUnderlyingsForwardCurve) {
    StickinessGuard sticky(F::ForwardStickyType::StickyXStrike);
    const auto mdm = manager();

    const auto surface = mdm.getVolatilitySurface("SX5E");
    const auto shifted = std::dynamic_pointer_cast<const F::VolatilitySurfaceShiftedFwd>(surface);
    ASSERT_TRUE(shifted);
    EXPECT_EQ(shifted->getUnshiftedVol(), equityVol);
    EXPECT_EQ(shifted->getObjectId(), "SX5E-VOL");
    // Bound to a new forward curve of the underlying at the calculation date and spot.
    ASSERT_TRUE(shifted->getForwardCurve());
    EXPECT_EQ(shifted->getForwardCurve()->getRefDate(), calcDate);
    EXPECT_DOUBLE_EQ(shifted->getForwardCurve()->getRefSpot(), 100.0);
    EXPECT_DOUBLE_EQ(surface->calcImpliedVol(calcDate, at(2025, 3, 1), 1.0), 0.25);

    // Without a forward curve the stored surface itself.
    {
        LogCapture log(Zureduzad::DEBUG);
        EXPECT_EQ(mdm.getVolatilityObject("SX5E-VOL"), equityVol);
        EXPECT_NE(log.text().find("MarketDataStorage::getVolatility_(): ForwardStickyType!=NONE, fwd==nullptr -> "
                                  "return unshifted Volatility with key SX5E-VOL"),
                  std::string::npos);
    }
    const auto fwd = mdm.getForwardCurve("SX5E");
    const auto explicitFwd = std::dynamic_pointer_cast<const F::VolatilitySurfaceShiftedFwd>(
        mdm.getVolatility("SX5E-VOL", fwd));
    ASSERT_TRUE(explicitFwd);
    EXPECT_EQ(explicitFwd->getForwardCurve(), fwd);
}

TEST_F(MarketDataManagerVolatilityTest, WithoutStickinessTheStoredSurfaceIsHandedOut) {
    StickinessGuard none(F::ForwardStickyType::NONE);
    const auto mdm = manager();
    LogCapture log(Zureduzad::DEBUG);
    EXPECT_EQ(mdm.getVolatilitySurface("SX5E"), equityVol);
    EXPECT_EQ(mdm.getVolatilityObject("SX5E-VOL"), equityVol);
    const std::string text = log.text();
    EXPECT_NE(text.find("Retrieving volatility SX5E-VOL for reference date 20240301T000000"), std::string::npos);
    EXPECT_NE(text.find("ForwardStickyType==NONE, fwd!=nullptr -> return unshifted Volatility with key SX5E-VOL"),
              std::string::npos);
    EXPECT_NE(text.find("ForwardStickyType==NONE, eqFwd==nullptr -> return unshifted Volatility with key SX5E-VOL"),
              std::string::npos);
}

TEST_F(MarketDataManagerVolatilityTest, MissingSurfacesAndForwardsRaise) {
    const auto mdm = manager();
    EXPECT_RAISES_STARTING(mdm.getVolatilityObject("NOPE"), "Exception No object with id NOPE");
    // The forward curve comes first: a missing spot is reported before the surface.
    spots->spots.erase("SX5E");
    EXPECT_RAISES(mdm.getVolatilitySurface("SX5E"), "Exception No spot found for underlying SX5E and calcDate_ "
                                                    "20240301T000000");
}

TEST_F(MarketDataManagerVolatilityTest, CapletSurfacesAndSwaptionCubesOnTheMappedCurves) {
    {
        StickinessGuard sticky(F::ForwardStickyType::StickyXStrike);
        const auto mdm = manager();
        const auto caplet = mdm.getCapletVolatilitySurface("", "EURIBOR6M", "");
        const auto shiftedCaplet = std::dynamic_pointer_cast<const F::CapletVolatilitySurfaceShiftedCurve>(caplet);
        ASSERT_TRUE(shiftedCaplet);
        EXPECT_EQ(shiftedCaplet->getBaseVolaSurface(), caplets);
        EXPECT_EQ(caplet->getObjectId(), "EURIBOR6M");
        EXPECT_EQ(caplet->getLiborCurve()->getObjectId(), "LiborCurve::EURIBOR6M:");

        const auto cube = mdm.getSwaptionVolatilityCube("", "EUR10Y", "NONE");
        const auto shiftedCube = std::dynamic_pointer_cast<const F::SwaptionVolatilityCubeShiftedCurve>(cube);
        ASSERT_TRUE(shiftedCube);
        EXPECT_EQ(shiftedCube->getBaseVolaCube(), swaptions);
        EXPECT_EQ(cube->getSwapCurve()->getObjectId(), "SwapCurve::EUR10Y:NONE");

        // Without a curve the stored objects.
        EXPECT_EQ(mdm.getCapletVolatilitySurface(calcDate, "EURIBOR6M", nullptr), caplets);
        EXPECT_EQ(mdm.getSwaptionVolatilityCube(calcDate, "EUR10Y", nullptr), swaptions);
    }
    StickinessGuard none(F::ForwardStickyType::NONE);
    const auto mdm = manager();
    LogCapture log(Zureduzad::DEBUG);
    EXPECT_EQ(mdm.getCapletVolatilitySurface("", "EURIBOR6M", ""), caplets);
    EXPECT_EQ(mdm.getSwaptionVolatilityCube("", "EUR10Y", "NONE"), swaptions);
    const std::string text = log.text();
    EXPECT_NE(text.find("Retrieving caplet volatility surface EURIBOR6M for reference date 20240301T000000"),
              std::string::npos);
    EXPECT_NE(text.find("MarketDataStorage::getCapletVolatilitySurface_(): ForwardStickyType==NONE, fwd!=nullptr -> "
                        "return unshifted Volatility with key EURIBOR6M"),
              std::string::npos);
    EXPECT_NE(text.find("Retrieving swaption volatility cube EUR10Y for reference date 20240301T000000"),
              std::string::npos);
    EXPECT_NE(text.find("MarketDataStorage::getSwaptionVolatilityCube_(): ForwardStickyType==NONE, fwd!=nullptr -> "
                        "return unshifted Volatility with key EUR10Y"),
              std::string::npos);
    EXPECT_RAISES(mdm.getCapletVolatilitySurface(calcDate, "EUR10Y", nullptr),
                  "Exception EUR10Y was found but is not of requested type CAPLET_VOLATILITY");
    EXPECT_RAISES_STARTING(mdm.getSwaptionVolatilityCube(calcDate, "NOPE", nullptr), "Exception No object with id NOPE");
}

TEST_F(MarketDataManagerVolatilityTest, FxVolatilityOfAPairFallsBackToTenPercentWithAWarning) {
    const auto mdm = manager();
    EXPECT_EQ(mdm.getVolatilityTermStructure(F::Currency("EUR"), F::Currency("USD")), fxVol);

    struct Case {
        const char* base;
        const char* quote;
        const char* warning;
    };
    const Case cases[] = {
        {"USD", "EUR", "No CurrencyFxUnderlyingMapping available for currency pair USDEUR"},
        {"EUR", "CHF", "No FxUnderlying with id EURCHF available!"},
        {"EUR", "GBP", "VolatilitySurface with id EURGBP-VOL for FxUnderlying EURGBP is not available"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.base) + c.quote);
        LogCapture log(Zureduzad::WARNING);
        const auto vol = mdm.getVolatilityTermStructure(F::Currency(c.base), F::Currency(c.quote));
        const std::string text = log.text();
        EXPECT_NE(text.find(c.warning), std::string::npos) << text;
        EXPECT_NE(text.find("Using the flat FX volatility of 10% (DUMMY_FLAT_VOL_10Pct) for currency pair " +
                            std::string(c.base) + ":" + c.quote),
                  std::string::npos)
            << text;
        ASSERT_TRUE(vol);
        EXPECT_EQ(vol->getObjectId(), "DUMMY_FLAT_VOL_10Pct");
        EXPECT_EQ(vol->getRefDate(), calcDate);
        EXPECT_EQ(vol->getDayCounterType(), "Act365Fixed");
        for (const ptime& expiry : {at(2024, 3, 2), at(2025, 3, 1), at(2034, 3, 1)})
            for (const double x : {0.5, 1.0, 2.0}) EXPECT_DOUBLE_EQ(vol->calcImpliedVol(calcDate, expiry, x), 0.1);
    }
}

TEST_F(MarketDataManagerVolatilityTest, FlatVolatilityPerUnderlying) {
    const auto mdm = manager();
    {
        LogCapture log(Zureduzad::WARNING);
        EXPECT_EQ(mdm.getFlatVolatility("SX5E"), 0.2);
        EXPECT_NE(log.text().find("No flat volatility object could be retrieved! Return default flat vol 20% for "
                                  "underlying SX5E!"),
                  std::string::npos);
    }
    mkt->addObject(std::make_shared<F::FlatVolObject>(
        "DEFAULT_FLAT_VOL", at(2020, 1, 1),
        std::map<std::string, double>{{"SX5E", 0.35}, {"ZERO", 0.0}, {"NEG", -1.0}, {"NAN", std::nan("")}}));
    struct Case {
        const char* udl;
        double expected;
        bool fallback;
    };
    const Case cases[] = {{"SX5E", 0.35, false}, {"ZERO", 0.0, false}, {"NEG", 0.2, true},
                          {"NAN", 0.2, true},    {"NONE", 0.2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.udl);
        LogCapture log(Zureduzad::WARNING);
        EXPECT_EQ(mdm.getFlatVolatility(c.udl), c.expected);
        const bool logged = log.text().find("No flat volatility for underlying " + std::string(c.udl) +
                                            " could be retrieved, return default flat vol 20%!") != std::string::npos;
        EXPECT_EQ(logged, c.fallback);
    }
}

TEST_F(MarketDataManagerVolatilityTest, FixedCorrelationsWithoutACorrelationObject) {
    const auto mdm = manager();
    for (std::size_t n = 0; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const std::vector<std::string> all = {"A", "B", "C"};
        const std::vector<std::string> udls(all.begin(), all.begin() + static_cast<long>(n));
        Zureduzad::Numerics::LinearAlgebra::Matrix m(5, 5, 9.0);
        std::vector<double> quanto(4, 9.0);
        LogCapture log(Zureduzad::WARNING);
        mdm.getCorrelationMatrix(m, udls, "USD");
        mdm.getQuantoCorrelations(quanto, udls, "USD");
        ASSERT_EQ(m.size1(), n);
        ASSERT_EQ(m.size2(), n);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) EXPECT_EQ(m(i, j), i == j ? 1.0 : 0.7);
        EXPECT_EQ(quanto, std::vector<double>(n, -0.3));
        const std::string text = log.text();
        const bool warned = n > 0;
        EXPECT_EQ(text.find("No correlation object DEFAULT_CORRELATION available: using the fixed correlation matrix "
                            "(1 on the diagonal, 0.7 elsewhere) for underlyings A") != std::string::npos,
                  warned);
        EXPECT_EQ(text.find("No correlation object DEFAULT_CORRELATION available: using the fixed quanto correlation "
                            "-0.3 for underlyings A") != std::string::npos,
                  warned);
    }
    LogCapture log(Zureduzad::WARNING);
    EXPECT_EQ(mdm.getQuantoCorrelation("SX5E", "USD"), -0.3);
    EXPECT_NE(log.text().find("Using the fixed quanto correlation -0.3 for underlying SX5E and currency USD"),
              std::string::npos);
}

TEST_F(MarketDataManagerVolatilityTest, AStoredCorrelationObjectIsNotImplemented) {
    mkt->addObject(std::make_shared<F::CorrelationObject>("DEFAULT_CORRELATION", at(2020, 1, 1)));
    const auto mdm = manager();
    Zureduzad::Numerics::LinearAlgebra::Matrix m;
    std::vector<double> quanto;
    const std::vector<std::string> udls = {"A", "B"};
    EXPECT_RAISES(mdm.getCorrelationMatrix(m, udls, "EUR"), "Exception Not yet implemented!");
    EXPECT_RAISES(mdm.getQuantoCorrelations(quanto, udls, "EUR"), "Exception Not yet implemented!");
    // No underlyings: nothing is asked.
    mdm.getCorrelationMatrix(m, std::vector<std::string>(), "EUR");
    EXPECT_EQ(m.size1(), 0u);
}

TEST(MarketDataManagerObjects, ClassesAndTypes) {
    const F::CorrelationObject corr("DEFAULT_CORRELATION", at(2020, 1, 1));
    EXPECT_EQ(corr.getClassName(), "CorrelationObject");
    EXPECT_EQ(corr.getObjectType(), Zureduzad::Utilities::ObjectType::CORRELATION);
    EXPECT_TRUE(corr.isValid(F::MarketDataObject::maxValidTo()));
    EXPECT_FALSE(corr.isValid(at(2019, 12, 31)));
    const F::FlatVolObject flat("DEFAULT_FLAT_VOL", at(2020, 1, 1), {{"B", 0.3}, {"A", 0.2}});
    EXPECT_EQ(flat.getClassName(), "FlatVolObject");
    EXPECT_EQ(flat.getObjectType(), Zureduzad::Utilities::ObjectType::FLAT_VOL_OBJECT);
    EXPECT_EQ(flat.getFlatVols().begin()->first, "A");
}

TEST_F(MarketDataManagerVolatilityTest, HistoricalVolatilityOverTheMostRecentReturns) {
    const std::vector<double> x = {100.0, 101.0, 99.5, 102.0, 103.5, 101.0};
    spots->histories["SX5E"] = x;
    const auto mdm = manager();
    std::vector<double> vols = {7.0};
    mdm.getHistoricalVolatility(vols, "SX5E", {5, 2});
    ASSERT_EQ(spots->asked.size(), 1u);
    EXPECT_EQ(spots->asked[0].first, calcDate - days(10));
    EXPECT_EQ(spots->asked[0].second, calcDate);
    std::vector<double> r;  // most recent first
    for (std::size_t i = 0; i + 1 < x.size(); ++i) r.push_back(std::log(x[x.size() - 1 - i] / x[x.size() - 2 - i]));
    const double s2 = r[0] * r[0] + r[1] * r[1];
    const double s5 = s2 + r[2] * r[2] + r[3] * r[3] + r[4] * r[4];
    ASSERT_EQ(vols.size(), 2u);
    EXPECT_NEAR(vols[0], std::sqrt(s2 / 2.0 * 250.0), 1e-14);
    EXPECT_NEAR(vols[1], std::sqrt(s5 / 5.0 * 250.0), 1e-14);

    // A constant history has no volatility; a longer one uses its last returns only.
    spots->histories["FLAT"] = {5.0, 1.0, 1.0, 1.0};
    mdm.getHistoricalVolatility(vols, "FLAT", {1, 2});
    EXPECT_EQ(vols, std::vector<double>(2, 0.0));
}

TEST_F(MarketDataManagerVolatilityTest, HistoricalVolatilityRefusesUnusableInput) {
    spots->histories["SHORT"] = {100.0, 101.0, 99.5, 102.0, 103.5};
    spots->histories["ZERO"] = {100.0, 0.0, 99.5};
    spots->histories["NAN"] = {100.0, std::nan(""), 99.5};
    const auto mdm = manager();
    std::vector<double> vols;
    const std::set<unsigned int> twoAndFive = {2, 5}, withZero = {0, 2}, none, two = {2};
    EXPECT_RAISES(mdm.getHistoricalVolatility(vols, "SHORT", twoAndFive),
                  "Exception Time series found for underlying SHORT and calcDate_ 20240301T000000 but length is only "
                  "1: No volatility calculation possible!");
    EXPECT_RAISES(mdm.getHistoricalVolatility(vols, "NONE", twoAndFive),
                  "Exception No time series found for underlying NONE and calcDate_ 20240301T000000 and windowSize 5");
    EXPECT_RAISES(mdm.getHistoricalVolatility(vols, "SHORT", withZero),
                  "Exception Window sizes of the historical volatility of underlying SHORT must be positive");
    EXPECT_RAISES(mdm.getHistoricalVolatility(vols, "SHORT", none),
                  "Exception No window sizes given for the historical volatility of underlying SHORT");
    EXPECT_RAISES_STARTING(mdm.getHistoricalVolatility(vols, "ZERO", two),
                           "Exception Time series of underlying ZERO has a level that is not positive and finite");
    EXPECT_RAISES_STARTING(mdm.getHistoricalVolatility(vols, "NAN", two),
                           "Exception Time series of underlying NAN has a level that is not positive and finite");
}

}  // namespace

}  // namespace MarketDataManagerVolatilityTestUnit
}  // namespace
