#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <gtest/gtest.h>

#include "Finance/Configuration/CurrencyFxUnderlyingMapping.h"
#include "Finance/Configuration/DefaultCurrencyMapping.h"
#include "Finance/Configuration/IssuerCreditMapping.h"
#include "Finance/Configuration/IssuerDiscountMapping.h"
#include "Finance/Configuration/IssuerLiborCurveMapping.h"
#include "Finance/Configuration/IssuerSwapCurveMapping.h"
#include "Finance/Definition/BaseUnderlying.h"
#include "Finance/Definition/EquityUnderlying.h"
#include "Finance/Definition/FxUnderlying.h"
#include "Finance/Definition/IrUnderlying.h"
#include "Finance/Definition/LiborIndex.h"
#include "Finance/Definition/SimpleHolidayCalendar.h"
#include "Finance/Definition/SwapIndex.h"
#include "Finance/Interface/InMemoryInterface.h"
#include "Finance/MarketData/DatedCurve.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/DividendTable.h"
#include "Finance/MarketData/ForwardCurve.h"
#include "Finance/MarketData/LiborCurve.h"
#include "Finance/MarketData/Rating.h"
#include "Finance/MarketData/RatingTransition.h"
#include "Finance/MarketData/SurvivalCurve.h"
#include "Finance/MarketData/SwapCurve.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/SpotInterface.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace MarketDataManagerTestUnit {

namespace {

namespace F = Zureduzad::Finance;
using boost::gregorian::date;
using boost::posix_time::ptime;
using Zureduzad::Utilities::Period;

ptime at(int y, int m, int d) { return ptime(date(y, m, d)); }

// Act/365 Fixed year fraction, as the flat curves below use it.
double yf(const ptime& a, const ptime& b) {
    return static_cast<double>((b - a).total_seconds()) / 86400.0 / 365.0;
}

// A host's spot source: fixed reference and FX spots; it records what was asked.
class TableSpots : public F::SpotInterface {
public:
    std::map<std::string, double> spots;
    std::map<std::string, double> fxSpots;  // "base:quote"
    mutable std::vector<std::string> asked;

    double getReferenceSpot(const std::string& udlKey, const ptime& timeStamp) const override {
        asked.push_back(udlKey + "@" + boost::posix_time::to_iso_string(timeStamp));
        const auto it = spots.find(udlKey);
        return it == spots.end() ? -1.0 : it->second;
    }
    double getReferenceFxSpot(const std::string& base, const std::string& quote, const ptime&) const override {
        asked.push_back("fx " + base + ":" + quote);
        const auto it = fxSpots.find(base + ":" + quote);
        return it == fxSpots.end() ? -1.0 : it->second;
    }
};

// A source that keeps the default FX answer.
class PlainSpots : public F::SpotInterface {
public:
    double getReferenceSpot(const std::string&, const ptime&) const override { return 1.25; }
};

std::shared_ptr<F::DiscountCurve> flat(const std::string& id, const ptime& ref, double rate) {
    return std::make_shared<F::DiscountCurve>(id, ref, rate, F::DayCounter::Act365Fixed);
}

std::shared_ptr<F::SimpleHolidayCalendar> weekends() {
    auto cal = std::make_shared<F::SimpleHolidayCalendar>("WEEKENDS");
    cal->setWeekdayAsHoliday(0);
    cal->setWeekdayAsHoliday(6);
    return cal;
}

// Stores of a small market: EUR and USD curves, an equity, an FX pair, a
// Libor and a swap index with their curve mappings, and issuer data.
class MarketDataManagerTest : public ::testing::Test {
protected:
    const ptime calcDate = at(2024, 3, 1);
    const ptime curveDate = at(2024, 1, 15);  // curves older than the calculation date
    std::shared_ptr<F::InMemoryInterface> mkt = std::make_shared<F::InMemoryInterface>(false);
    std::shared_ptr<F::InMemoryInterface> env = std::make_shared<F::InMemoryInterface>(false);
    std::shared_ptr<TableSpots> spots = std::make_shared<TableSpots>();
    std::shared_ptr<F::LiborIndex> libor;
    std::shared_ptr<F::SwapIndex> swap;

    void SetUp() override {
        mkt->addObject(flat("EUR-OIS", curveDate, 0.03));
        mkt->addObject(flat("USD-OIS", curveDate, 0.05));
        mkt->addObject(flat("ISS-SPREAD", curveDate, 0.01));
        mkt->addObject(flat("SX5E-BORROW", curveDate, 0.002));

        env->addObject(std::make_shared<F::DefaultCurrencyMapping>(
            "DefaultDiscountMapping_DEFAULT", std::map<std::string, std::string>{{"EUR", "EUR-OIS"}, {"USD", "USD-OIS"}}));
        env->addObject(std::make_shared<F::IrUnderlying>("EUR-OIS", "EUR-OIS", "A", "Act360", "ModifiedFollowing"));
        env->addObject(std::make_shared<F::IrUnderlying>("USD-OIS", "USD-OIS", "A", "Act360", "ModifiedFollowing"));

        auto equity = std::make_shared<F::EquityUnderlying>("SX5E");
        equity->setCurrency("EUR");
        equity->irKey = "EUR-OIS";
        equity->borrowKey = "SX5E-BORROW";
        env->addObject(equity);
        auto bare = std::make_shared<F::EquityUnderlying>("BARE");
        bare->setCurrency("EUR");
        env->addObject(bare);

        auto fx = std::make_shared<F::FxUnderlying>("EURUSD");
        fx->setCurrency("USD");
        fx->setBaseCurrency("EUR");
        fx->quoteCurrIrKey = "USD-OIS";
        fx->baseCurrIrKey = "EUR-OIS";
        env->addObject(fx);
        auto usdeur = std::make_shared<F::FxUnderlying>("USDEUR");
        usdeur->setCurrency("EUR");
        usdeur->setBaseCurrency("USD");
        env->addObject(usdeur);
        env->addObject(std::make_shared<F::CurrencyFxUnderlyingMapping>("EUR:USD", "EURUSD"));
        env->addObject(std::make_shared<F::CurrencyFxUnderlyingMapping>("USD:EUR", "USDEUR"));

        libor = std::make_shared<F::LiborIndex>("LiborIndex:EUR6M", Period(0, 6, 0), F::DayCounter::Act360,
                                                F::RollConvention(F::RollConvention::ModifiedFollowing), 2, weekends());
        swap = std::make_shared<F::SwapIndex>("SwapIndex:EUR10Y", libor, Period(1, 0, 0), F::DayCounter::ThirtyU360,
                                              F::RollConvention(F::RollConvention::ModifiedFollowing), Period(0, 6, 0),
                                              F::DayCounter::Act360,
                                              F::RollConvention(F::RollConvention::ModifiedFollowing), weekends());
        env->addObject(libor);
        env->addObject(swap);
        env->addObject(std::make_shared<F::IssuerLiborCurveMapping>(":EUR6M:NONE", "EUR-OIS"));
        env->addObject(std::make_shared<F::IssuerSwapCurveMapping>(":EUR10Y:NONE", "EUR-OIS"));

        spots->spots = {{"SX5E", 100.0}, {"BARE", 50.0}, {"EURUSD", 1.1}, {"USDEUR", 0.9}};
    }

    F::MarketDataManager manager(bool useDefaultDiscounting = true) const {
        return F::MarketDataManager(mkt, env, spots, calcDate, useDefaultDiscounting);
    }
};

TEST_F(MarketDataManagerTest, ConstructionNeedsAllThreeSources) {
    struct Case {
        bool withMkt, withEnv, withSpot;
        const char* message;
    };
    for (const Case& c : {Case{false, false, false, "MarketDataManager(): mkt must not be NULL!"},
                          Case{false, true, true, "MarketDataManager(): mkt must not be NULL!"},
                          Case{true, false, false, "MarketDataManager(): env must not be NULL!"},
                          Case{true, true, false, "MarketDataManager(): spot must not be NULL!"}}) {
        EXPECT_RAISES(F::MarketDataManager(c.withMkt ? mkt : nullptr, c.withEnv ? env : nullptr,
                                           c.withSpot ? spots : nullptr, calcDate),
                      std::string("Exception ") + c.message);
    }
    const auto m = manager();
    EXPECT_EQ(m.getMarketDataInterface(), mkt);
    EXPECT_EQ(m.getEnvironmentInterface(), env);
    EXPECT_EQ(m.getCalcDate(), calcDate);
    EXPECT_TRUE(m.useDefaultDiscounting());
}

TEST_F(MarketDataManagerTest, PlainLookups) {
    const auto m = manager();
    EXPECT_EQ(m.getDiscountCurve("EUR-OIS")->getObjectId(), "EUR-OIS");
    EXPECT_RAISES(m.getDiscountCurve("GBP-OIS"),
                  "Exception No object with id GBP-OIS and object type DISCOUNT_CURVE could be found.");
    EXPECT_FALSE(m.getDividendTable("NO-DIVS"));
    EXPECT_EQ(m.getEquityUnderlying("SX5E")->irKey, "EUR-OIS");
    EXPECT_RAISES(m.getEquityUnderlying("EURUSD"),
                  "Exception EURUSD was found but is not of requested type UNDERLYING");
    EXPECT_EQ(m.getIrUnderlying("USD-OIS")->getObjectId(), "USD-OIS");
    EXPECT_EQ(m.getLiborIndex("LiborIndex:EUR6M"), libor);
    EXPECT_EQ(m.getSwapIndex("SwapIndex:EUR10Y"), swap);
    EXPECT_EQ(m.getDefaultIrUnderlying(F::Currency(F::Currency::USD))->getObjectId(), "USD-OIS");
    EXPECT_EQ(m.getFxUnderlying(F::Currency(F::Currency::EUR), F::Currency(F::Currency::USD))->getObjectId(), "EURUSD");
    EXPECT_RAISES(m.getFxUnderlying(F::Currency(F::Currency::EUR), F::Currency(F::Currency::GBP)),
                  "Exception No object with id EUR:GBP and object type CURRENCY_FXUDL_MAPPING could be found.");

    struct TypeCase {
        const char* udl;
        const char* type;
    };
    for (const TypeCase& c : {TypeCase{"SX5E", "EQUITY"}, TypeCase{"EURUSD", "FX"}, TypeCase{"EUR-OIS", "IR"},
                              TypeCase{"LiborIndex:EUR6M", "LIBOR"}, TypeCase{"SwapIndex:EUR10Y", "SWAP"}})
        EXPECT_EQ(m.getUnderlyingType(c.udl), c.type) << c.udl;
}

TEST_F(MarketDataManagerTest, CurrenciesAreFoundWithoutACalculationDate) {
    const F::MarketDataManager m(mkt, env, spots, true);
    EXPECT_TRUE(m.getCalcDate().is_not_a_date_time());
    EXPECT_EQ(m.getCurrency("EURUSD").toString(), "USD");
    EXPECT_EQ(m.getForeignCurrency("EURUSD").toString(), "EUR");
    EXPECT_RAISES(m.getForeignCurrency("SX5E"), "Exception SX5E was found but is not of requested type UNDERLYING");
    // Dated market data is not valid before a date is set.
    EXPECT_RAISES(m.getDiscountCurve("EUR-OIS"),
                  "Exception No valid object with id EUR-OIS and object type DISCOUNT_CURVE could be found.");
    m.setCalcDate(calcDate);
    EXPECT_TRUE(m.getDiscountCurve("EUR-OIS"));
}

TEST(MarketDataManagerIndexIds, PrefixesAndNames) {
    EXPECT_EQ(F::MarketDataManager::getLiborIndexId("EUR6M"), "LiborIndex:EUR6M");
    EXPECT_EQ(F::MarketDataManager::getSwapIndexId("EUR10Y"), "SwapIndex:EUR10Y");
    EXPECT_EQ(F::MarketDataManager::getLiborUdlKey("LiborIndex:EUR6M"), "EUR6M");
    EXPECT_EQ(F::MarketDataManager::getSwapUdlKey("SwapIndex:EUR10Y"), "EUR10Y");
    EXPECT_EQ(F::MarketDataManager::getSwapUdlKey("SwapIndex:"), "");
    EXPECT_RAISES(F::MarketDataManager::getLiborUdlKey("EUR6M"), "Exception wrong libor index id: EUR6M");
    EXPECT_RAISES(F::MarketDataManager::getLiborUdlKey("LiborIndex"), "Exception wrong libor index id: LiborIndex");
    EXPECT_RAISES(F::MarketDataManager::getSwapUdlKey("LiborIndex:EUR6M"),
                  "Exception wrong swap index id: LiborIndex:EUR6M");
}

TEST_F(MarketDataManagerTest, SpotsOfUnderlyings) {
    spots->spots["ZERO"] = 0.0;
    spots->spots["NAN"] = std::numeric_limits<double>::quiet_NaN();
    const auto m = manager();
    EXPECT_EQ(m.getSpot("SX5E"), 100.0);
    EXPECT_EQ(spots->asked.back(), "SX5E@20240301T000000");
    EXPECT_EQ(m.getSpot("ZERO"), 0.0);
    EXPECT_RAISES(m.getSpot("DAX"), "Exception No spot found for underlying DAX and calcDate_ 20240301T000000");
    EXPECT_RAISES(m.getSpot("NAN"), "Exception No spot found for underlying NAN and calcDate_ 20240301T000000");
}

TEST_F(MarketDataManagerTest, FxSpotsAskTheSourceFirstOnlyAgainstEur) {
    const auto m = manager();
    const F::Currency eur(F::Currency::EUR), usd(F::Currency::USD);

    spots->fxSpots["USD:EUR"] = 0.92;
    spots->asked.clear();
    EXPECT_EQ(m.getSpot(usd, eur), 0.92);
    EXPECT_EQ(spots->asked, std::vector<std::string>{"fx USD:EUR"});

    // No FX spot from the source: the pair's FX underlying answers.
    spots->fxSpots.clear();
    spots->asked.clear();
    EXPECT_EQ(m.getSpot(usd, eur), 0.9);
    EXPECT_EQ(spots->asked, (std::vector<std::string>{"fx USD:EUR", "USDEUR@20240301T000000"}));

    // Against another currency the FX underlying answers directly.
    spots->fxSpots["EUR:USD"] = 7.0;
    spots->asked.clear();
    EXPECT_EQ(m.getSpot(eur, usd), 1.1);
    EXPECT_EQ(spots->asked, std::vector<std::string>{"EURUSD@20240301T000000"});

    // A zero rate from the source is no rate either.
    spots->fxSpots["USD:EUR"] = 0.0;
    EXPECT_EQ(m.getSpot(usd, eur), 0.9);

    // A source that keeps the default FX answer falls through as well.
    const F::MarketDataManager plain(mkt, env, std::make_shared<PlainSpots>(), calcDate);
    EXPECT_EQ(plain.getSpot(usd, eur), 1.25);
}

TEST_F(MarketDataManagerTest, MissingFxRateRaisesInsteadOfGivingZero) {
    const auto m = manager();
    const F::Currency eur(F::Currency::EUR), usd(F::Currency::USD);
    spots->spots["USDEUR"] = 0.0;
    EXPECT_RAISES_STARTING(m.getSpot(usd, eur), "Exception No FX spot found for currency pair USD:EUR");
    spots->spots.erase("USDEUR");
    EXPECT_RAISES(m.getSpot(usd, eur), "Exception No spot found for underlying USDEUR and calcDate_ 20240301T000000");
    spots->fxSpots["USD:EUR"] = std::numeric_limits<double>::infinity();
    EXPECT_RAISES(m.getSpot(usd, eur), "Exception No spot found for underlying USDEUR and calcDate_ 20240301T000000");
}

TEST_F(MarketDataManagerTest, DefaultDiscountingIgnoresIssuerAndLevel) {
    const auto m = manager(true);
    EXPECT_EQ(m.getDefaultDiscountCurve("USD")->getObjectId(), "USD-OIS");
    EXPECT_EQ(m.getDiscountCurve("ANY", F::Currency(F::Currency::EUR),
                                 F::SecuritizationLevel(F::SecuritizationLevel::SUBORDINATED))
                  ->getObjectId(),
              "EUR-OIS");
    EXPECT_RAISES_STARTING(m.getDefaultDiscountCurve("GBP"),
                           "Exception Cannot find currency GBP in currency DefaultCurrencyMapping. The mapping "
                           "'DefaultDiscountMapping_DEFAULT' holds ");

    // A curve that the mapping names but the market data lacks names the mapping.
    const auto gbpEnv = std::make_shared<F::InMemoryInterface>(false);
    gbpEnv->addObject(std::make_shared<F::DefaultCurrencyMapping>(
        "DefaultDiscountMapping_DEFAULT", std::map<std::string, std::string>{{"GBP", "GBP-OIS"}}));
    const F::MarketDataManager gbp(mkt, gbpEnv, spots, calcDate);
    const std::string missing =
        "Exception No object with id GBP-OIS and object type DISCOUNT_CURVE could be found valid on 20240301T000000, "
        "the discount curve that the currency mapping DefaultDiscountMapping_DEFAULT names for GBP: add it to the "
        "market data, or name in that mapping a curve that the market data holds.";
    EXPECT_RAISES(gbp.getDefaultDiscountCurve("GBP"), missing);
    EXPECT_RAISES(gbp.getDiscountCurve("ANY", F::Currency(F::Currency::GBP),
                                       F::SecuritizationLevel(F::SecuritizationLevel::SUBORDINATED)),
                  missing);
}

TEST_F(MarketDataManagerTest, IssuerDiscountCurvesFromMappings) {
    const auto m = manager(false);
    const F::Currency eur(F::Currency::EUR);
    struct Case {
        const char* issuer;
        const char* base;
        const char* shift;
        const char* expectedId;  // "" for no curve
    };
    const F::SecuritizationLevel senior(F::SecuritizationLevel::SENIOR_UNSECURED);
    for (const Case& c : {Case{"BASE", "EUR-OIS", "", "EUR-OIS"}, Case{"SHIFT", "", "ISS-SPREAD", "ISS-SPREAD"},
                          Case{"ISS", "EUR-OIS", "ISS-SPREAD", "DSC_ISS_SENIOR_UNSECURED_EUR"},
                          Case{"NONE", "", "", ""}}) {
        env->addObject(std::make_shared<F::IssuerDiscountMapping>(std::string(c.issuer) + ":EUR:SENIOR_UNSECURED",
                                                                  c.base, c.shift));
        const auto curve = m.getDiscountCurve(c.issuer, eur, senior);
        if (std::string(c.expectedId).empty()) {
            EXPECT_FALSE(curve) << c.issuer;
            continue;
        }
        ASSERT_TRUE(curve) << c.issuer;
        EXPECT_EQ(curve->getObjectId(), c.expectedId);
    }
    // The shifted curve multiplies the factors: 3% and 1% flat give 4%.
    const auto shifted = m.getDiscountCurve("ISS", eur, senior);
    const ptime t = at(2029, 1, 15);
    EXPECT_NEAR(shifted->value(curveDate, t), std::exp(-0.04 * yf(curveDate, t)), 1e-12);
    EXPECT_RAISES(m.getDiscountCurve("OTHER", eur, senior),
                  "Exception No object with id OTHER:EUR:SENIOR_UNSECURED and object type ISSUER_DSC_MAPPING "
                  "could be found.");
    env->addObject(std::make_shared<F::IssuerDiscountMapping>("BAD:EUR:SENIOR_UNSECURED", "EUR-OIS", "GONE"));
    EXPECT_RAISES(m.getDiscountCurve("BAD", eur, senior),
                  "Exception No object with id GONE and object type DISCOUNT_CURVE could be found valid on "
                  "20240301T000000, the discount curve that the issuer discount mapping BAD:EUR:SENIOR_UNSECURED "
                  "names: add it to the market data, or name in that mapping a curve that the market data holds.");
}

TEST_F(MarketDataManagerTest, LiborAndSwapCurvesFromStoredObjects) {
    const auto m = manager();
    const auto liborCurve = m.getLiborCurve("", "EUR6M", "NONE");
    ASSERT_TRUE(liborCurve);
    EXPECT_EQ(liborCurve->getObjectId(), "LiborCurve::EUR6M:NONE");
    EXPECT_EQ(liborCurve->getRefDate(), curveDate);  // the discount curve's date, not the calculation date
    EXPECT_EQ(liborCurve->getLiborIndex(), libor);
    EXPECT_EQ(liborCurve->getDiscountCurve(), m.getDiscountCurve("EUR-OIS"));

    const auto swapCurve = m.getSwapCurve("", "EUR10Y", "NONE");
    ASSERT_TRUE(swapCurve);
    EXPECT_EQ(swapCurve->getObjectId(), "SwapCurve::EUR10Y:NONE");
    EXPECT_EQ(swapCurve->getRefDate(), curveDate);
    EXPECT_EQ(swapCurve->getSwapIndex(), swap);
    // The Libor curve follows the swap index's Libor index (EUR6M), not the name EUR10Y.
    EXPECT_EQ(swapCurve->getLiborCurve()->getObjectId(), "LiborCurve::EUR6M:NONE");
    EXPECT_NE(swapCurve, m.getSwapCurve("", "EUR10Y", "NONE"));  // built anew on every call

    env->addObject(std::make_shared<F::IssuerLiborCurveMapping>("ISS:EUR6M:NONE", "GONE"));
    const std::string gone =
        "Exception No object with id GONE and object type DISCOUNT_CURVE could be found valid on 20240301T000000, "
        "the discount curve that the Libor curve mapping ISS:EUR6M:NONE names: add it to the market data, or name "
        "in that mapping a curve that the market data holds.";
    EXPECT_RAISES(m.getLiborCurve("ISS", "EUR6M", "NONE"), gone);
    EXPECT_RAISES(m.getSwapCurve("ISS", "EUR10Y", "NONE"),
                  "Exception No object with id ISS:EUR10Y:NONE and object type SWAP_CURVE_MAPPING could be found. The "
                  "swap curve of EUR10Y is found through the IssuerSwapCurveMapping 'ISS:EUR10Y:NONE' (issuer, index "
                  "and securitisation level joined by ':'): add it to the environment with the id of its curve in the "
                  "market data, e.g. env.addObject(IssuerSwapCurveMapping('ISS:EUR10Y:NONE', '<curve id>'))");
    env->addObject(std::make_shared<F::IssuerSwapCurveMapping>("ISS:EUR10Y:NONE", "EUR-OIS"));
    // The swap curve's own discount curve is found; its Libor curve is not.
    EXPECT_RAISES(m.getSwapCurve("ISS", "EUR10Y", "NONE"), gone);
}

TEST_F(MarketDataManagerTest, ForwardCurvesOfEquityAndFx) {
    const auto m = manager();
    const ptime t = at(2025, 3, 1);
    const double T = yf(calcDate, t);

    spots->asked.clear();
    const auto equity = m.getForwardCurve("SX5E");
    ASSERT_TRUE(equity);
    EXPECT_EQ(spots->asked, std::vector<std::string>{"SX5E@20240301T000000"});
    EXPECT_EQ(equity->getRefDate(), calcDate);
    EXPECT_EQ(equity->getIR(), m.getDiscountCurve("EUR-OIS"));
    EXPECT_EQ(equity->getBC(), m.getDiscountCurve("SX5E-BORROW"));
    EXPECT_FALSE(equity->getSC());
    EXPECT_FALSE(equity->getDIV());
    // Flat curves: F = S exp((r - b) T).
    EXPECT_NEAR(equity->value(calcDate, t), 100.0 * std::exp((0.03 - 0.002) * T), 1e-9);

    // An explicit spot, zero included, is used without asking.
    spots->asked.clear();
    EXPECT_NEAR(m.getForwardCurve("SX5E", 80.0)->value(calcDate, t), 80.0 * std::exp((0.03 - 0.002) * T), 1e-9);
    EXPECT_EQ(m.getForwardCurve("SX5E", 0.0)->value(calcDate, calcDate), 0.0);
    EXPECT_TRUE(spots->asked.empty());

    const auto bare = m.getForwardCurve("BARE");
    EXPECT_FALSE(bare->getIR() || bare->getBC() || bare->getSC() || bare->getDIV());
    EXPECT_NEAR(bare->value(calcDate, t), 50.0, 1e-12);

    // FX: F = S exp((r_quote - r_base) T).
    const auto fx = m.getForwardCurve("EURUSD");
    EXPECT_NEAR(fx->value(calcDate, t), 1.1 * std::exp((0.05 - 0.03) * T), 1e-12);

    EXPECT_RAISES(m.getForwardCurve("EUR-OIS"), "Exception Unknown underlying type IR");
    EXPECT_RAISES(m.getForwardCurve("DAX"), "Exception No object with id DAX and object type UNDERLYING could be found.");
    spots->spots.erase("SX5E");
    EXPECT_RAISES(m.getForwardCurve("SX5E"), "Exception No spot found for underlying SX5E and calcDate_ 20240301T000000");
}

// An underlying that reports a type its class does not have.
class PretendEquity : public F::BaseUnderlying {
public:
    explicit PretendEquity(const std::string& id) : F::BaseUnderlying(id) {}
    F::UnderlyingType::Enum getUnderlyingType() const override { return F::UnderlyingType::EQUITY; }
    std::string getClassName() const override { return "PretendEquity"; }
};

TEST_F(MarketDataManagerTest, UnderlyingOfAnUnexpectedClassIsReported) {
    env->addObject(std::make_shared<PretendEquity>("ODD"));
    EXPECT_RAISES(manager().getForwardCurve("ODD", 10.0), "Exception Strange bug!");
}

TEST_F(MarketDataManagerTest, EquityForwardChecksFutureDividendsAgainstSpot) {
    auto equity = std::make_shared<F::EquityUnderlying>("DIVS");
    equity->setCurrency("EUR");
    equity->divKey = "BIG-DIVS";
    env->addObject(equity);
    mkt->addObject(std::make_shared<F::DividendTable>("BIG-DIVS", curveDate, std::vector<ptime>{at(2024, 6, 3)},
                                                      std::vector<double>{}, std::vector<double>{40.0},
                                                      std::vector<double>{}, std::vector<ptime>{}));
    spots->spots["DIVS"] = 100.0;
    const auto m = manager();
    EXPECT_EQ(m.getDividendTable("BIG-DIVS")->getObjectId(), "BIG-DIVS");
    EXPECT_TRUE(TessrinTest::quietErrorOf([&] { m.getForwardCurve("DIVS"); }).find("sum of future cash dividends D=") !=
                std::string::npos);
}

TEST_F(MarketDataManagerTest, CreditDataThroughTheIssuerMapping) {
    const auto m = manager();
    const F::Currency eur(F::Currency::EUR);
    const F::SecuritizationLevel senior(F::SecuritizationLevel::SENIOR_UNSECURED);
    // Neither issuer nor mapping: the order of the lookups decides the error.
    EXPECT_RAISES(m.getSurvivalCurve("ISS"), "Exception No object with id ISS and object type ISSUER could be found.");
    EXPECT_RAISES(m.getRecovery("ISS", eur, senior),
                  "Exception No object with id ISS and object type ISSUER could be found.");
    EXPECT_RAISES(m.getTransitionMatrix("ISS"),
                  "Exception No object with id ISSUER_CREDIT_MAPPING and object type CREDIT_ISSUER_MAPPING could be "
                  "found.");

    mkt->addObject(std::make_shared<F::Issuer>("ISS", "Issuer", std::make_shared<const F::Rating>("R1", curveDate, "BBB"),
                                               "GER", "Financial"));
    mkt->addObject(std::make_shared<F::IssuerToCreditMapping>());
    Zureduzad::Numerics::LinearAlgebra::Matrix P = boost::numeric::ublas::identity_matrix<double>(18);
    auto transition = std::make_shared<F::RatingTransition>("Financial:GER", curveDate, P);
    auto survival = std::make_shared<F::SurvivalCurve>("Financial:GER:BBB", curveDate, std::vector<ptime>{at(2025, 1, 1)},
                                                       std::vector<double>{0.03});
    auto recovery = std::make_shared<F::DatedCurve>(
        "EUR:SENIOR_UNSECURED:Financial", curveDate, std::vector<ptime>{curveDate, at(2030, 1, 1)},
        std::vector<double>{0.4, 0.4}, std::make_shared<const F::DayCounter>(F::DayCounter::Act365Fixed),
        Zureduzad::Numerics::Interpolation::LINEAR, Zureduzad::Numerics::Extrapolation::NONE);
    mkt->addObject(transition);
    mkt->addObject(survival);
    mkt->addObject(recovery);
    EXPECT_EQ(m.getIssuer("ISS")->getCountry(), "GER");
    EXPECT_EQ(m.getIssuerToCreditMapping()->getObjectId(), "ISSUER_CREDIT_MAPPING");
    EXPECT_EQ(m.getSurvivalCurve("ISS"), survival);
    EXPECT_EQ(m.getRecovery("ISS", eur, senior), recovery);
    EXPECT_EQ(m.getTransitionMatrix("ISS"), transition);
}

TEST_F(MarketDataManagerTest, ClearCacheReachesTheMarketDataStoreOnly) {
    struct CountingStore : F::InMemoryInterface {
        CountingStore() : F::InMemoryInterface(false) {}
        void clearCache() const override { ++cleared; }
        mutable int cleared = 0;
    };
    auto counting = std::make_shared<CountingStore>();
    auto countingEnv = std::make_shared<CountingStore>();
    const F::MarketDataManager m(counting, countingEnv, spots, calcDate);
    m.clearMarketDataCache();
    EXPECT_EQ(counting->cleared, 1);
    EXPECT_EQ(countingEnv->cleared, 0);
}

TEST(SpotInterface, DefaultsOfTheHostInterface) {
    const PlainSpots spots;
    EXPECT_EQ(spots.getReferenceFxSpot("USD", "EUR", at(2024, 1, 1)), -1.0);
    std::vector<ptime> dates;
    std::vector<double> values;
    EXPECT_RAISES(spots.getTimeSeries(dates, values, "SX5E", at(2024, 1, 1), at(2024, 2, 1)),
                  "Exception No time series available for underlying SX5E");
}

}  // namespace

}  // namespace MarketDataManagerTestUnit
}  // namespace
