#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/DividendTable.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/Interface/InMemoryInterface.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Finance/Pricing/SpotInterface.h"
#include "Finance/Specification/ComboSpecification.h"
#include "Finance/Pricing/Black76Pricer.h"
#include "Finance/Pricing/Black76PricingData.h"
#include "Finance/Pricing/CalibrationStorage.h"
#include "Finance/Pricing/ComboPricer.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace Black76PricerTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;

namespace {

const ptime kVal = time_from_string("2024-01-02 00:00:00");
const ptime kExpiry = time_from_string("2025-07-02 00:00:00");

// Black-76 written out here on its own, with the normal distribution from erfc.
double normCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
double black(double K, double T, double F, double sigma, bool call) {
    const double sd = sigma * std::sqrt(T);
    const double d1 = std::log(F / K) / sd + 0.5 * sd, d2 = d1 - sd;
    return call ? F * normCdf(d1) - K * normCdf(d2) : K * normCdf(-d2) - F * normCdf(-d1);
}

struct Market {
    double spot = 100.0, r = 0.03, b = 0.01, hazard = 0.0, vol = 0.25, cashDiv = 0.0, dscRate = 0.02;
    bool withDsc = true;
};

struct Curves {
    std::shared_ptr<EquityForwardCurve> fwd;
    std::shared_ptr<VolatilitySurface> vol;
    std::shared_ptr<DiscountCurve> dsc;
};

Curves makeMarket(const Market& m) {
    Curves s;
    auto ir = std::make_shared<DiscountCurve>("IR", kVal, m.r, DayCounter::Act365Fixed);
    auto bc = std::make_shared<DiscountCurve>("BC", kVal, m.b, DayCounter::Act365Fixed);
    std::shared_ptr<DiscountCurve> sc;
    if (m.hazard > 0.0) sc = std::make_shared<DiscountCurve>("SC", kVal, m.hazard, DayCounter::Act365Fixed);
    std::shared_ptr<DividendTable> div;
    if (m.cashDiv > 0.0) {
        const ptime ex = time_from_string("2024-09-02 00:00:00");
        div = std::make_shared<DividendTable>("DIV", kVal, std::vector<ptime>{ex}, std::vector<double>{0.0},
                                              std::vector<double>{m.cashDiv}, std::vector<double>{},
                                              std::vector<ptime>{});
    }
    s.fwd = std::make_shared<EquityForwardCurve>(kVal, m.spot, ir, bc, div, sc, false);
    s.vol = std::make_shared<VolatilitySurface>("VOL", kVal, s.fwd, DayCounter::Act365Fixed, m.vol);
    if (m.withDsc) s.dsc = std::make_shared<DiscountCurve>("DSC", kVal, m.dscRate, DayCounter::Act365Fixed);
    return s;
}

std::shared_ptr<EuropeanVanillaSpecification> option(double K, OptionType::Type type, const ptime& expiry = kExpiry,
                                                     double ratio = 1.0) {
    return std::make_shared<EuropeanVanillaSpecification>(
        "OPT", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency("EUR"), "UDL", type, expiry, K, ratio, "", 0, 0,
        EuropeanVanillaSpecification::StringMap(), "EUROPEAN_PV");
}

// The value by the independent formula, from the curves' forward, dividends, survival and discount.
double reference(const Curves& s, double K, bool call, double spot, const ptime& val = kVal) {
    auto fwd = std::make_shared<EquityForwardCurve>(s.fwd->getRefDate(), spot, s.fwd->getIR(), s.fwd->getBC(),
                                                    s.fwd->getDIV(), s.fwd->getSC(), false);
    const double T = DayCounter(DayCounter::Act365Fixed).yf(val, kExpiry);
    const double F = fwd->value(val, kExpiry), D = fwd->discountedFutureCashDivs(val, kExpiry);
    const double SV = fwd->SV(val, kExpiry), DF = s.dsc ? s.dsc->value(val, kExpiry) : 1.0;
    const double sigma = s.vol->calcImpliedVol(val, kExpiry, 1.0);
    return (black(K - D, T, F - D, sigma, call) * SV + (call ? 0.0 : K * (1.0 - SV))) * DF;
}

PricingRequest allGreeks() {
    PricingRequest r;
    r.delta_ = r.vega_ = r.vanna_ = r.rho_ = r.theta_ = true;
    return r;
}

}  // namespace

// Vanna of Black-Scholes with a borrow rate, from its closed form
// d2V/dSdsigma = -DF * (F / S) * phi(d1) * d2 / sigma (calls and puts alike),
// per volatility point.
double closedFormVanna(const Market& m, double K, double T) {
    const double F = m.spot * std::exp((m.r - m.b) * T), sd = m.vol * std::sqrt(T);
    const double d1 = std::log(F / K) / sd + 0.5 * sd, d2 = d1 - sd;
    const double phi = std::exp(-0.5 * d1 * d1) / std::sqrt(2.0 * M_PI);
    return -std::exp(-m.dscRate * T) * F / m.spot * phi * d2 / m.vol * 0.01;
}

TEST(Black76Pricer, VannaAtTheDefaultBumpsIsTheClosedFormsWithinHalfAPercent) {
    // The one-sided cross difference was 1 to 17 % off on these; the central
    // one on the diagonal leaves the bumps' second-order error, below 0.1 %.
    const PricingParameter param;
    ASSERT_EQ(param.spotShift, 0.005);
    ASSERT_EQ(param.volShift, 0.001);
    PricingRequest req;
    req.delta_ = req.vega_ = req.vanna_ = true;
    auto vannaOf = [&](const Market& m, double K, bool call, const ptime& expiry) {
        PricingResults res;
        Black76Pricer::price(res, kVal, option(K, call ? OptionType::Call : OptionType::Put, expiry),
                             makeMarket(m).vol, makeMarket(m).dsc, req, param);
        return res.get(PricingResults::VANNA, "UDL", "VOL");
    };
    auto expiryIn = [](double years) {
        return kVal + boost::gregorian::days(static_cast<long>(std::lround(365.0 * years)));
    };
    const double act365 = 1.0 / 365.0;
    struct Case { double years, K, vol; bool call; };
    const Case cases[] = {{0.25, 90.0, 0.2, false}, {0.25, 110.0, 0.2, true}, {1.0, 80.0, 0.2, false},
                          {1.0, 105.0, 0.22, true}, {1.0, 120.0, 0.4, true}, {2.0, 90.0, 0.3, false},
                          {5.0, 105.0, 0.2, true},  {5.0, 80.0, 0.4, false}, {0.5, 100.0, 0.4, true}};
    for (const Case& c : cases) {
        Market m;
        m.vol = c.vol;
        const double T = std::lround(365.0 * c.years) * act365, expected = closedFormVanna(m, c.K, T);
        EXPECT_NEAR(vannaOf(m, c.K, c.call, expiryIn(c.years)), expected, 5e-3 * std::fabs(expected))
            << c.years << " years, strike " << c.K;
    }
    // At d2 = 0 vanna is 0: the bumps' error is what is left, within the
    // 1e-7 * S per point docs/conventions.md states there.
    Market m;
    m.vol = 0.2;
    const double T = 91 * act365, F = m.spot * std::exp((m.r - m.b) * T);
    const double K = F * std::exp(-0.5 * m.vol * m.vol * T);
    ASSERT_NEAR(closedFormVanna(m, K, T), 0.0, 1e-15);
    EXPECT_NEAR(vannaOf(m, K, true, expiryIn(0.25)), 0.0, 1e-7 * m.spot);
}

TEST(Black76Pricer, PricesAgreeWithTheBlackFormulaOnRandomInputs) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int i = 0; i < 200; ++i) {
        Market m;
        m.spot = 50.0 + 100.0 * u(gen);
        m.r = -0.01 + 0.06 * u(gen);
        m.b = 0.03 * u(gen);
        m.hazard = i % 2 ? 0.05 * u(gen) : 0.0;
        m.vol = 0.05 + 0.6 * u(gen);
        m.cashDiv = i % 3 == 0 ? 3.0 * u(gen) : 0.0;
        m.dscRate = 0.05 * u(gen);
        m.withDsc = i % 5 != 0;
        const Curves s = makeMarket(m);
        const double K = m.spot * (0.6 + 0.8 * u(gen));
        const bool call = i % 4 < 2;
        PricingResults res;
        PricingRequest req;
        req.impliedVol_ = true;
        Black76Pricer::price(res, kVal, option(K, call ? OptionType::Call : OptionType::Put), s.vol, s.dsc, req,
                             PricingParameter());
        const double expected = reference(s, K, call, m.spot);
        EXPECT_NEAR(res.getPrice(), expected, 1e-10 * std::max(1.0, expected)) << "case " << i;
        EXPECT_DOUBLE_EQ(res.getSpot("UDL"), m.spot);
        EXPECT_DOUBLE_EQ(res.getForward("UDL"), s.fwd->value(kVal, kExpiry));
        EXPECT_DOUBLE_EQ(res.get(PricingResults::IMPLIED_VOL, "", ""), m.vol);
    }
}

TEST(Black76Pricer, SensitivitiesAgreeWithIndependentFiniteDifferences) {
    const PricingParameter param;
    const PricingRequest req = allGreeks();
    for (const double cashDiv : {2.0, 0.0})
    for (const bool call : {true, false}) {
        Market m;
        m.hazard = 0.02;
        m.cashDiv = cashDiv;
        const Curves s = makeMarket(m);
        const double K = 105.0;
        PricingResults res;
        Black76Pricer::price(res, kVal, option(K, call ? OptionType::Call : OptionType::Put), s.vol, s.dsc, req,
                             param);
        const double h = m.spot * param.spotShift;
        const double up = reference(s, K, call, m.spot + h), down = reference(s, K, call, m.spot - h);
        const double p0 = reference(s, K, call, m.spot);
        EXPECT_NEAR(res.get(PricingResults::DELTA, "UDL", ""), (up - down) / (2 * h), 1e-8);
        EXPECT_NEAR(res.get(PricingResults::GAMMA, "UDL", "UDL"), (up + down - 2 * p0) / (h * h), 1e-6);

        // Volatility bumps on a flat surface.
        auto volAt = [&](double sigma) {
            Market mv = m;
            mv.vol = sigma;
            return reference(makeMarket(mv), K, call, m.spot);
        };
        const double hv = param.volShift;
        const double vu = volAt(m.vol + hv), vd = volAt(m.vol - hv);
        EXPECT_NEAR(res.get(PricingResults::VEGA, "VOL", ""), req.vegaScale_ * (vu - vd) / (2 * hv), 1e-9);
        EXPECT_NEAR(res.get(PricingResults::VOLGA, "VOL", "VOL"),
                    (vu + vd - 2 * p0) / (hv * hv) * req.vegaScale_ * req.vegaScale_, 1e-6);
        // Vanna: both bumps raised and both lowered, central on the diagonal.
        auto bothAt = [&](double sigma, double spot) {
            Market mvs = m;
            mvs.vol = sigma;
            return reference(makeMarket(mvs), K, call, spot);
        };
        const double uu = bothAt(m.vol + hv, m.spot + h), dd = bothAt(m.vol - hv, m.spot - h);
        EXPECT_NEAR(res.get(PricingResults::VANNA, "UDL", "VOL"),
                    (uu - up - vu + 2 * p0 - down - vd + dd) / (2 * h * hv) * req.vegaScale_, 1e-6);

        // Rates: each curve rebuilt with its rate moved by the bump. The rate
        // bumps move the forward only, the discounted dividends stay: compared
        // without dividends.
        if (cashDiv > 0.0) continue;
        auto rateUp = [&](double Market::*rate) {
            Market mr = m;
            mr.*rate += param.rateShift;
            return reference(makeMarket(mr), K, call, m.spot);
        };
        const double scale = req.rhoScale_ / param.rateShift;
        EXPECT_NEAR(res.getRho("IR"), (rateUp(&Market::r) - p0) * scale, 1e-9);
        EXPECT_NEAR(res.getRho("BC"), (rateUp(&Market::b) - p0) * scale, 1e-9);
        EXPECT_NEAR(res.getRho("DSC"), (rateUp(&Market::dscRate) - p0) * scale, 1e-9);
        // The borrow curve lowers the forward: its rho has the opposite sign of the funding rho.
        EXPECT_LT(res.getRho("IR") * res.getRho("BC"), 0.0);

        const ptime later = kVal + boost::gregorian::days(1);
        EXPECT_NEAR(res.getTheta(), reference(s, K, call, m.spot, later) - p0, 1e-9);
    }
}

TEST(Black76Pricer, PricedThroughThePricingDataAndTheRegistry) {
    const Curves s = makeMarket(Market());
    auto data = std::make_shared<Black76PricingData>();
    data->valDate = kVal;
    data->pricingRequest = std::make_shared<PricingRequest>(allGreeks());
    data->spec = option(95.0, OptionType::Put, kExpiry, 2.0);
    data->vol = s.vol;
    data->dsc = s.dsc;
    data->param = std::make_shared<PricingParameter>();
    PricingResults res;
    BasePricer::price(res, data);
    PricingResults direct;
    Black76Pricer::price(direct, kVal, data->spec, s.vol, s.dsc, *data->pricingRequest, *data->param);
    EXPECT_DOUBLE_EQ(res.getPrice(), direct.getPrice());
    EXPECT_NEAR(res.getPrice(), 2.0 * reference(s, 95.0, false, 100.0), 1e-10);
    // The share ratio scales the price but not the spot or the forward.
    EXPECT_DOUBLE_EQ(res.getSpot("UDL"), 100.0);
    EXPECT_DOUBLE_EQ(res.getForward("UDL"), s.fwd->value(kVal, kExpiry));
    EXPECT_EQ(BasePricer::PricerFactory::Instance().get("Black76Pricer")->getClassName(), "Black76Pricer");

    EXPECT_RAISES(Black76Pricer().priceImpl(res, nullptr), "Exception Cannot cast pricing data to specific pricing data.");
}

TEST(Black76Pricer, ExpiryRules) {
    const Curves s = makeMarket(Market());
    const PricingParameter param;
    PricingRequest req;
    req.delta_ = true;
    struct Case {
        ptime expiry;
        OptionType::Type type;
        double K, price, delta;
    } cases[] = {
        {ptime(), OptionType::Call, 90.0, 10.0, 1.0},
        {ptime(), OptionType::Put, 90.0, 0.0, -1.0},
        // Valued on the expiry date: the payoff on the spot.
        {kVal, OptionType::Call, 90.0, 10.0, 1.0},
        {kVal, OptionType::Put, 110.0, 10.0, -1.0},
        {kVal, OptionType::Put, 90.0, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        PricingResults res;
        Black76Pricer::price(res, kVal, option(c.K, c.type, c.expiry, 3.0), s.vol, s.dsc, req, param);
        EXPECT_DOUBLE_EQ(res.getPrice(), 3.0 * c.price);
        EXPECT_DOUBLE_EQ(res.get(PricingResults::DELTA, "UDL", ""), 3.0 * c.delta);
        EXPECT_DOUBLE_EQ(res.getForward("UDL"), 100.0);
    }
    // After the expiry: only the spot and the calibration date.
    PricingResults expired;
    {
        TessrinTest::LogCapture quiet(Zureduzad::ERROR);
        Black76Pricer::price(expired, kVal + boost::posix_time::seconds(1), option(90.0, OptionType::Call, kVal),
                             s.vol, s.dsc, req, param);
    }
    EXPECT_EQ(expired.getResults().size(), 1u);
    EXPECT_EQ(expired.volCalibDate_, kVal);
}

TEST(Black76Pricer, StrikeBelowTheDividendsNeverAsksTheSurface) {
    Market m;
    m.cashDiv = 5.0;
    m.hazard = 0.03;
    const Curves s = makeMarket(m);
    const double F = s.fwd->value(kVal, kExpiry), SV = s.fwd->SV(kVal, kExpiry), DF = s.dsc->value(kVal, kExpiry);
    const double K = 0.5 * s.fwd->discountedFutureCashDivs(kVal, kExpiry);
    PricingRequest req;
    req.impliedVol_ = true;
    PricingResults call, put;
    Black76Pricer::price(call, kVal, option(K, OptionType::Call), s.vol, s.dsc, req, PricingParameter());
    Black76Pricer::price(put, kVal, option(K, OptionType::Put), s.vol, s.dsc, req, PricingParameter());
    EXPECT_NEAR(call.getPrice(), (F - K) * SV * DF, 1e-10);
    EXPECT_NEAR(put.getPrice(), K * (1 - SV) * DF, 1e-12);
    EXPECT_EQ(call.get(PricingResults::IMPLIED_VOL, "", ""), 0.0);
}

TEST(Black76Pricer, ImpliedVolatilityInvertsThePriceForCallsAndPuts) {
    Market m;
    m.hazard = 0.04;
    m.cashDiv = 1.5;
    m.dscRate = 0.05;
    m.vol = 0.3;
    const Curves s = makeMarket(m);
    for (const auto type : {OptionType::Call, OptionType::Put}) {
        for (const double K : {80.0, 100.0, 125.0}) {
            const auto spec = option(K, type, kExpiry, 1.5);
            PricingResults res;
            Black76Pricer::price(res, kVal, spec, s.vol, s.dsc, PricingRequest(), PricingParameter());
            const double iv = Black76Pricer::calcImpliedVol(res.getPrice(), kVal, spec, s.fwd, s.dsc,
                                                            DayCounter::Act365Fixed, 0.0, 0.0);
            EXPECT_NEAR(iv, 0.3, 1e-3) << OptionType::toString(type) << " " << K;
        }
    }
    EXPECT_RAISES(Black76Pricer::calcImpliedVol(1.0, kVal, option(100.0, OptionType::Call), s.fwd, nullptr,
                                                DayCounter::Act365Fixed),
                  "Exception Black76Pricer::calcImpliedVol(): the discount curve must not be null.");
}

TEST(Black76Pricer, PriceSpline) {
    const Curves s = makeMarket(Market());
    PricingRequest req;
    req.spline_ = true;
    PricingParameter param;
    param.nSplinePoints = 5;  // spots 90, 95, 100, 105, 110
    struct Case {
        double K;
        std::vector<double> x;
    } cases[] = {
        {96.0, {90, 96, 100, 105, 110}},
        {97.5, {90, 97.5, 100, 105, 110}},  // equally near 95 and 100: the lower point moves
        {90.0, {90, 95, 100, 105, 110}},    // at the edge: unchanged
    };
    for (const auto& c : cases) {
        PricingResults res;
        Black76Pricer::price(res, kVal, option(c.K, OptionType::Call, kExpiry, 2.0), s.vol, s.dsc, req, param);
        ASSERT_TRUE(res.splineResults_);
        ASSERT_EQ(res.splineResults_->x.size(), 5u);
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_NEAR(res.splineResults_->x[i], c.x[i], 1e-12);
            EXPECT_NEAR(res.splineResults_->y[i], 2.0 * reference(s, c.K, true, c.x[i]), 1e-9);
        }
    }
    // A range reaching below spot 0, or not a range, is refused.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto& range : {std::make_pair(-0.5, 1.1), std::make_pair(0.0, 1.1), std::make_pair(1.1, 0.9),
                              std::make_pair(0.9, nan), std::make_pair(0.9, std::numeric_limits<double>::infinity())}) {
        PricingParameter bad = param;
        bad.spotMinSpline = range.first;
        bad.spotMaxSpline = range.second;
        PricingResults res;
        std::ostringstream expected;
        expected << "Exception Black76Pricer::price: OPT: the price spline needs 0 < spotMinSpline <= spotMaxSpline, "
                 << "both finite, got " << range.first << " and " << range.second << ".";
        EXPECT_RAISES(Black76Pricer::price(res, kVal, option(100.0, OptionType::Call), s.vol, s.dsc, req, bad),
                      expected.str());
    }
    for (const std::size_t n : {0u, 1u}) {
        param.nSplinePoints = n;
        PricingResults res;
        EXPECT_RAISES(Black76Pricer::price(res, kVal, option(100.0, OptionType::Call), s.vol, s.dsc, req, param),
                      "Exception Black76Pricer::price: OPT: the price spline needs at least 2 points, got " +
                          std::to_string(n) + ".");
    }
}

TEST(Black76Pricer, ErrorsAndRefusedBumps) {
    const Curves s = makeMarket(Market());
    const auto spec = option(100.0, OptionType::Call);
    PricingResults res;
    EXPECT_RAISES(Black76Pricer::price(res, kVal, nullptr, s.vol, s.dsc, PricingRequest(), PricingParameter()),
                  "Exception Null Pointer for EuropeanVanillaSpecification - don't know what to calculate!");
    EXPECT_RAISES(Black76Pricer::price(res, kVal, spec, nullptr, s.dsc, PricingRequest(), PricingParameter()),
                  "Exception Null Pointer for VolatilitySurface - don't know how to calculate!");
    // Vanna without delta: the price stays recorded.
    PricingRequest vannaOnly;
    vannaOnly.vanna_ = true;
    vannaOnly.vega_ = true;
    PricingResults partial;
    EXPECT_RAISES(Black76Pricer::price(partial, kVal, spec, s.vol, s.dsc, vannaOnly, PricingParameter()),
                  "Exception OPT, : Vanna calculation aborted! Vanna calculation needs delta/gamma and vega "
                  "calculation!");
    EXPECT_GT(partial.getPrice(), 0.0);

    struct Case {
        void (*setFlag)(PricingRequest&);
        void (*zero)(PricingParameter&);
        std::string message;
    } cases[] = {
        {[](PricingRequest& r) { r.delta_ = true; }, [](PricingParameter& p) { p.spotShift = 0.0; },
         "spotShift must be positive, got 0."},
        {[](PricingRequest& r) { r.vega_ = true; }, [](PricingParameter& p) { p.volShift = 0.0; },
         "volShift must be positive, got 0."},
        {[](PricingRequest& r) { r.rho_ = true; }, [](PricingParameter& p) { p.rateShift = 0.0; },
         "rateShift must be positive, got 0."},
        {[](PricingRequest& r) { r.theta_ = true; }, [](PricingParameter& p) { p.numDaysTimeShift = 0; },
         "numDaysTimeShift must be positive."},
    };
    for (const auto& c : cases) {
        PricingRequest req;
        c.setFlag(req);
        PricingParameter param;
        c.zero(param);
        PricingResults r;
        EXPECT_RAISES(Black76Pricer::price(r, kVal, spec, s.vol, s.dsc, req, param),
                      "Exception Black76Pricer::price: OPT: " + c.message);
    }
}

TEST(Black76Pricer, RefusesMarketDataAndTermsItCannotPrice) {
    // Prepared or loaded data reaches the pricer without the checks of the
    // constructors: every case fails with its reason instead of a price.
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const struct Case {
        double spot, vol, K, ratio;
        std::string message;
    } cases[] = {
        {-100.0, 0.25, 100.0, 1.0, "the spot of UDL must be a positive finite number, got -100."},
        {-2.0, 0.25, 100.0, 1.0, "the spot of UDL must be a positive finite number, got -2."},
        {0.0, 0.25, 100.0, 1.0, "the spot of UDL must be a positive finite number, got 0."},
        {100.0, 0.25, inf, 1.0, "the strike must be a finite number not below 0, got inf."},
        {100.0, 0.25, nan, 1.0, "the strike must be a finite number not below 0, got nan."},
        {100.0, 0.25, -5.0, 1.0, "the strike must be a finite number not below 0, got -5."},
        {100.0, 0.25, 100.0, nan, "the share ratio must be a finite number not below 0, got nan."},
        {100.0, 0.25, 100.0, -1.0, "the share ratio must be a finite number not below 0, got -1."},
        {100.0, 0.25, 100.0, inf, "the share ratio must be a finite number not below 0, got inf."},
        {100.0, inf, 100.0, 1.0, "the volatility surface VOL gives the volatility inf at the x-strike"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Market m;
        m.spot = c.spot;
        m.vol = c.vol;
        m.cashDiv = c.spot > 0 ? 2.0 : 0.0;
        // A negative spot or an infinite volatility is refused already by the
        // curve or the surface; data read from a file reaches the pricer unchecked.
        const std::string text = TessrinTest::quietErrorOf([&] { const Curves s = makeMarket(m); });
        if (c.spot < 0.0 || c.vol == inf) {
            EXPECT_NE(text, "");
            continue;
        }
        ASSERT_EQ(text, "");
        // A share ratio that is not finite the option itself refuses, made or read.
        if (!std::isfinite(c.ratio)) {
            EXPECT_RAISES_STARTING(option(c.K, OptionType::Call, kExpiry, c.ratio),
                                   "Exception EuropeanVanillaSpecification OPT: shareRatio must be a finite number");
            continue;
        }
        const Curves s = makeMarket(m);
        for (const auto type : {OptionType::Call, OptionType::Put})
            for (const ptime& expiry : {kExpiry, ptime(), kVal}) {
                PricingResults res;
                EXPECT_RAISES_STARTING(Black76Pricer::price(res, kVal, option(c.K, type, expiry, c.ratio), s.vol,
                                                            s.dsc, allGreeks(), PricingParameter()),
                                       "Exception Black76Pricer::price: OPT: " + c.message);
                // The intrinsic road never reads the surface.
                if (c.vol == inf) break;
            }
    }
}

TEST(Black76Pricer, AVeryLargeVolatilityPricesAtItsLimit) {
    // Without dividends and default risk the call tends to the discounted
    // forward and the put to the discounted strike.
    Market m;
    m.vol = 1e150;  // the largest volatilities whose variance is still a number
    const Curves s = makeMarket(m);
    const double F = s.fwd->value(kVal, kExpiry), DF = s.dsc->value(kVal, kExpiry);
    PricingResults call, put;
    Black76Pricer::price(call, kVal, option(95.0, OptionType::Call), s.vol, s.dsc, PricingRequest(), PricingParameter());
    Black76Pricer::price(put, kVal, option(95.0, OptionType::Put), s.vol, s.dsc, PricingRequest(), PricingParameter());
    EXPECT_NEAR(call.getPrice(), F * DF, 1e-12 * F);
    EXPECT_NEAR(put.getPrice(), 95.0 * DF, 1e-12 * F);
}

TEST(Black76Pricer, RefusesBumpsThatCannotBeResolved) {
    const Curves s = makeMarket(Market());
    const auto spec = option(100.0, OptionType::Call);
    const double inf = std::numeric_limits<double>::infinity();
    const struct Case {
        bool PricingRequest::*flag;
        double PricingParameter::*shift;
        double value;
        std::string message;
    } cases[] = {
        {&PricingRequest::delta_, &PricingParameter::spotShift, 5e-324,
         "spotShift 4.94066e-324 is too small to move the spot 100."},
        {&PricingRequest::delta_, &PricingParameter::spotShift, 1e-17, "spotShift 1e-17 is too small to move the spot 100."},
        {&PricingRequest::delta_, &PricingParameter::spotShift, 2.0, "spotShift must be below 1, got 2."},
        {&PricingRequest::delta_, &PricingParameter::spotShift, 1.0, "spotShift must be below 1, got 1."},
        {&PricingRequest::delta_, &PricingParameter::spotShift, inf, "spotShift must be below 1, got inf."},
        {&PricingRequest::vega_, &PricingParameter::volShift, 5e-324,
         "volShift 4.94066e-324 is too small to move the volatility 0.25."},
        {&PricingRequest::vega_, &PricingParameter::volShift, 1e-18, "volShift 1e-18 is too small to move the volatility 0.25."},
        {&PricingRequest::vega_, &PricingParameter::volShift, inf, "volShift must be finite, got inf."},
        {&PricingRequest::rho_, &PricingParameter::rateShift, inf, "rateShift must be finite, got inf."},
        {&PricingRequest::rho_, &PricingParameter::rateShift, 5e-324, "rateShift 4.94066e-324 is too small to move the forward"},
        {&PricingRequest::rho_, &PricingParameter::rateShift, 1e4, "rateShift 10000 moves the forward out of the range of doubles."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        PricingRequest req;
        req.*c.flag = true;
        PricingParameter param;
        param.*c.shift = c.value;
        PricingResults res;
        EXPECT_RAISES_STARTING(Black76Pricer::price(res, kVal, spec, s.vol, s.dsc, req, param),
                               "Exception Black76Pricer::price: OPT: " + c.message);
    }
    // Just above the resolution every sensitivity is a finite number.
    PricingParameter fine;
    fine.spotShift = 1e-15;
    fine.volShift = 1e-15;
    fine.rateShift = 1e-15;
    PricingResults res;
    Black76Pricer::price(res, kVal, spec, s.vol, s.dsc, allGreeks(), fine);
    for (const auto& entry : res.getResults()) EXPECT_TRUE(std::isfinite(entry.second.first)) << entry.first;
}

TEST(Black76Pricer, IntrinsicThetaNearExpiryAndRhoWithoutCurves) {
    Market m;
    m.withDsc = false;
    const Curves s = makeMarket(m);
    PricingParameter param;
    param.numDaysTimeShift = 10;
    PricingRequest req;
    req.theta_ = req.rho_ = true;
    req.thetaScale_ = 7.0;
    const ptime expiry = kVal + boost::gregorian::days(5);
    PricingResults res;
    {
        TessrinTest::LogCapture quiet(Zureduzad::ERROR);
        Black76Pricer::price(res, kVal, option(95.0, OptionType::Call, expiry), s.vol, nullptr, req, param);
    }
    const double intrinsic = s.fwd->value(expiry, expiry) - 95.0;
    EXPECT_NEAR(res.getTheta(), intrinsic - res.getPrice(), 1e-12);
    EXPECT_FALSE(TessrinTest::quietErrorOf([&] { res.getRho("DSC"); }).empty());
}

namespace {
class NoSpots : public SpotInterface {
public:
    double getReferenceSpot(const std::string&, const ptime&) const override { return -1.0; }
    void getTimeSeries(std::vector<ptime>&, std::vector<double>&, const std::string&, const ptime&,
                       const ptime&) const override {}
};
}  // namespace

TEST(Black76Pricer, GatheringRefusesOtherSpecifications) {
    const auto mkt = std::make_shared<InMemoryInterface>(false), env = std::make_shared<InMemoryInterface>(false);
    const MarketDataManager mdm(mkt, env, std::make_shared<NoSpots>(), kVal);
    const ParameterManager pm;
    const auto combo = std::make_shared<ComboSpecification>(
        "C", ComboSpecification::Members{option(100.0, OptionType::Call)}, std::vector<double>{1.0},
        BaseSpecification::StringMap(), "COMBO");
    CalibrationStorage storage;
    EXPECT_RAISES(Black76Pricer().getPricingData(storage, kVal, combo, mdm, pm, nullptr),
                  "Exception Cannot cast specification to  EuropeanVanillaSpecification.");
    EXPECT_RAISES(Black76Pricer::calcImpliedVol(1.0, kVal, std::shared_ptr<const BaseSpecification>(combo), mdm, pm,
                                                DayCounter::Act365Fixed),
                  "Exception Black76Pricer::calcImpliedVol(): Failed to cast specification into EuropeanVanilla");
    // The combination pricer refuses anything but a combination before gathering a member.
    for (const std::shared_ptr<const BaseSpecification>& spec :
         {std::shared_ptr<const BaseSpecification>(), std::shared_ptr<const BaseSpecification>(option(1.0, OptionType::Call))})
        EXPECT_RAISES(ComboPricer().getPricingData(storage, kVal, spec, mdm, pm, nullptr),
                      "Exception ComboPricer::price(): Unable to cast instrument specification into Combo specification!");
}

}  // namespace Black76PricerTestUnit
}  // namespace
