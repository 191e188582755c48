#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/DiscountCurveShifted.h"
#include "Finance/MarketData/DividendTable.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/Model/BuehlerLocalVolParameters.h"
#include "Finance/Model/CorrelationModelConstant.h"
#include "Finance/PathGeneration/DiscretizedBuehlerLocalVolProcess.h"
#include "Finance/Pricing/Black76Pricer.h"
#include "Finance/Pricing/EquityGreeksScenarios.h"
#include "Finance/Pricing/LocalVolMonteCarloPricer.h"
#include "Finance/Pricing/LocalVolPdePricer.h"
#include "Finance/Pricing/PdePricingParameter.h"
#include "Finance/Pricing/SpotBumpedMarket.h"
#include "Finance/Specification/BarrierSpecification.h"
#include "Finance/Specification/EuropeanVanillaSpecification.h"
#include "Finance/Specification/PayoffStructure.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace SpotBumpedMarketTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;

// Curves dated kCurves, options valued 30 days later and expiring a year
// after the valuation date: the bumps must move the spot at kVal, not at the
// curves' date.
const ptime kCurves = time_from_string("2024-01-02 00:00:00");
const ptime kVal = kCurves + boost::gregorian::days(30);
const ptime kExpiry = kVal + boost::gregorian::days(365);
const double kLag = 30.0 / 365.0;
const double kSpot0 = 100.0, kRate = 0.03, kBorrow = 0.01, kDscRate = 0.02, kVol = 0.25;

double normCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
double normPdf(double x) { return std::exp(-0.5 * x * x) / std::sqrt(2.0 * M_PI); }

// Black-Scholes call at the valuation date on the spot S there, with flat
// funding r, borrow b, discount rate d over T years: price, delta, gamma and
// the forward's funding rho (per unit of rate).
struct BlackCall {
    double price, delta, gamma, rhoFunding;
    BlackCall(double S, double K, double T, double r, double b, double d, double sigma) {
        const double F = S * std::exp((r - b) * T), sd = sigma * std::sqrt(T), DF = std::exp(-d * T);
        const double d1 = std::log(F / K) / sd + 0.5 * sd, d2 = d1 - sd;
        price = DF * (F * normCdf(d1) - K * normCdf(d2));
        delta = DF * F / S * normCdf(d1);
        gamma = DF * F / S * normPdf(d1) / (S * sd);
        rhoFunding = DF * F * normCdf(d1) * T;
    }
};

struct Market {
    std::shared_ptr<const DiscountCurve> ir, bc, dsc;
    std::shared_ptr<const DividendTable> div;
    std::shared_ptr<const ForwardCurve> fwd;
    std::shared_ptr<const VolatilitySurface> vol;
    // The spot at the valuation date.
    double spot() const { return fwd->value(kVal, kVal); }
};

// Flat funding and borrow curves and a discount curve dated kCurves; a flat
// surface, or an SSVI one with a steep skew.
Market market(bool ssvi, const std::shared_ptr<const DividendTable>& div = nullptr) {
    Market m;
    m.ir = std::make_shared<DiscountCurve>("IR", kCurves, kRate, DayCounter::Act365Fixed);
    m.bc = std::make_shared<DiscountCurve>("BC", kCurves, kBorrow, DayCounter::Act365Fixed);
    m.dsc = std::make_shared<DiscountCurve>("DSC", kCurves, kDscRate, DayCounter::Act365Fixed);
    m.div = div;
    m.fwd = std::make_shared<EquityForwardCurve>(kCurves, kSpot0, m.ir, m.bc, div, nullptr, false);
    if (ssvi) {
        m.vol = std::make_shared<VolatilitySurface>(
            "VOL", kCurves, m.fwd, DayCounter::Act365Fixed,
            std::vector<ptime>{kCurves + boost::gregorian::days(91), kCurves + boost::gregorian::days(730)},
            std::vector<double>{0.28, 0.24}, -0.7, 1.1, 0.45);
    } else {
        m.vol = std::make_shared<VolatilitySurface>("VOL", kCurves, m.fwd, DayCounter::Act365Fixed, kVol);
    }
    return m;
}

// The market moved by hand: the reference spot that the flat curves grow to
// spotAtVal at kVal, with the funding and borrow rates raised by dr and db.
std::shared_ptr<const VolatilitySurface> movedByHand(const Market& m, double spotAtVal, double dr = 0.0,
                                                     double db = 0.0) {
    const auto ir = dr != 0.0 ? std::make_shared<DiscountCurveShifted>("", m.ir, dr) : m.ir;
    const auto bc = db != 0.0 ? std::make_shared<DiscountCurveShifted>("", m.bc, db) : m.bc;
    const double refSpot = spotAtVal * std::exp(-((kRate + dr) - (kBorrow + db)) * kLag);
    const auto fwd = std::make_shared<EquityForwardCurve>(kCurves, refSpot, ir, bc, nullptr, nullptr, false);
    return VolatilitySurface::createVolatilitySurfaceShiftedFwd(m.vol, fwd);
}

// The at-the-money call struck at 100 that expires a year after kVal.
std::shared_ptr<const EuropeanVanillaSpecification> europeanCall() {
    return std::make_shared<EuropeanVanillaSpecification>(
        "CALL", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency("EUR"), "UDL", OptionType::Call, kExpiry,
        100.0, 1.0, "", 0, 0, BaseSpecification::StringMap(), "EUROPEAN_PV");
}

double entry(const PricingResults& r, PricingResults::ResultType type, const std::string& f1,
             const std::string& f2 = "") {
    const auto found = r.getResults().find(PricingResults::makeKey(type, f1, f2));
    EXPECT_NE(found, r.getResults().end()) << PricingResults::makeKey(type, f1, f2);
    return found == r.getResults().end() ? std::nan("") : found->second.first;
}

// ---- the moved forward curve ----

// The moved curve starts from the given spot at the valuation date and grows
// it as the market does from there, also when a dividend goes ex between the
// curves' date and the valuation date; at the curves' date the spot is placed
// directly, as the reference spot.
TEST(SpotBumpedMarket, TheSpotMovesAtTheValuationDate) {
    const ptime exBefore = kCurves + boost::gregorian::days(10), exAfter = kVal + boost::gregorian::days(100);
    const auto div = std::make_shared<DividendTable>("DIV", kCurves, std::vector<ptime>{exBefore, exAfter},
                                                     std::vector<double>{0.0, 0.01}, std::vector<double>{2.0, 1.5},
                                                     std::vector<double>{}, std::vector<ptime>{});
    for (const auto& d : {std::shared_ptr<const DividendTable>(), std::shared_ptr<const DividendTable>(div)}) {
        const Market m = market(false, d);
        const double S = m.spot(), target = 1.03 * S;
        const auto moved = SpotBumpedMarket::movedForwardCurve(*m.vol, kVal, target);
        EXPECT_NEAR(moved->value(kVal, kVal), target, 1e-12 * target);
        EXPECT_EQ(moved->getRefDate(), kCurves);
        // From the valuation date on, the moved forward is the market's
        // forward moved by the spot's move, less the same dividends.
        const double D = m.fwd->discountedFutureCashDivs(kVal, kExpiry);
        const double g = m.fwd->proportionalGrowthFactor(kVal, kExpiry);
        EXPECT_NEAR(moved->value(kVal, kExpiry), m.fwd->value(kVal, kExpiry) + g * (target - S), 1e-10);
        EXPECT_NEAR(moved->discountedFutureCashDivs(kVal, kExpiry), D, 1e-12);

        // Raised funding and borrow rates keep the spot at the valuation date
        // and move the forward from there by exp(+-shift T).
        const double shift = 0.01;
        const auto ir = std::make_shared<DiscountCurveShifted>("", m.ir, shift);
        const auto bc = std::make_shared<DiscountCurveShifted>("", m.bc, shift);
        const auto fundingUp = SpotBumpedMarket::movedForwardCurve(*m.vol, kVal, S, ir);
        const auto borrowUp = SpotBumpedMarket::movedForwardCurve(*m.vol, kVal, S, nullptr, bc);
        EXPECT_NEAR(fundingUp->value(kVal, kVal), S, 1e-12 * S);
        EXPECT_NEAR(borrowUp->value(kVal, kVal), S, 1e-12 * S);
        if (!d) {
            EXPECT_NEAR(fundingUp->value(kVal, kExpiry), m.fwd->value(kVal, kExpiry) * std::exp(shift), 1e-9);
            EXPECT_NEAR(borrowUp->value(kVal, kExpiry), m.fwd->value(kVal, kExpiry) * std::exp(-shift), 1e-9);
        }
    }
    // Valued on the curves' date: the reference spot is the spot given.
    const Market m = market(false);
    const auto atCurves = std::dynamic_pointer_cast<const ForwardCurve>(
        SpotBumpedMarket::movedForwardCurve(*m.vol, kCurves, 101.5));
    EXPECT_EQ(atCurves->getRefSpot(), 101.5);
}

// ---- Black-76 ----

// Delta and gamma by spot bumps and rho by a raised funding curve agree with
// the Black-Scholes derivatives at the valuation date, 30 days after the
// curves' date.
TEST(SpotBumpedMarket, Black76GreeksAfterTheCurvesDate) {
    const Market m = market(false);
    const auto spec = europeanCall();
    PricingRequest request;
    request.delta_ = request.rho_ = true;
    request.rhoScale_ = 1.0;
    PricingResults r;
    Black76Pricer::price(r, kVal, spec, m.vol, m.dsc, request, PricingParameter());
    const double S = kSpot0 * std::exp((kRate - kBorrow) * kLag);
    const BlackCall exact(S, 100.0, 1.0, kRate, kBorrow, kDscRate, kVol);
    EXPECT_NEAR(r.getPrice(), exact.price, 1e-9);
    EXPECT_NEAR(entry(r, PricingResults::DELTA, "UDL"), exact.delta, 5e-5);
    EXPECT_NEAR(entry(r, PricingResults::GAMMA, "UDL", "UDL") / exact.gamma - 1.0, 0.0, 1e-3);
    // One-sided rate bump of one basis point.
    EXPECT_NEAR(r.getRho("IR") / exact.rhoFunding - 1.0, 0.0, 2e-3);
}

// ---- local-volatility PDE ----

std::shared_ptr<const BarrierSpecification> pdeCall(double K) {
    return std::make_shared<BarrierSpecification>("PDE", "ISS", SecuritizationLevel::SENIOR_UNSECURED,
                                                  Currency("EUR"), "UDL", kExpiry, nullptr,
                                                  std::make_shared<PayoffStructure>(OptionType::Call, K), 1.0,
                                                  nullptr, "", 0, 0, BarrierSpecification::StringMap(),
                                                  "BARRIER_OTHER");
}

// A spot bump of 5 %, so that the grid error of a repricing on its own grids
// stays small beside the second difference.
PdePricingParameter pdeParameter() {
    PdePricingParameter p;
    p.spotShift = 0.05;
    return p;
}

double pdePrice(const std::shared_ptr<const VolatilitySurface>& vol, const Market& m,
                const PricingRequest& request = PricingRequest(), PricingResults* out = nullptr,
                const PdePricingParameter& param = pdeParameter()) {
    PricingResults results;
    LocalVolPdePricer::price(results, kVal, pdeCall(100.0), vol, m.dsc, request, param, nullptr, 0.0);
    if (out) *out = results;
    return results.getPrice();
}

// On a flat surface the PDE's delta and gamma agree with Black-Scholes at
// the valuation date; on an SSVI surface delta, gamma and the funding and
// borrow rhos agree with repricings of the market moved by hand.
TEST(SpotBumpedMarket, LocalVolPdeGreeksAfterTheCurvesDate) {
    PricingRequest request;
    request.delta_ = request.rho_ = true;
    request.rhoScale_ = 1.0;
    {
        const Market m = market(false);
        PricingResults r;
        pdePrice(m.vol, m, request, &r, PdePricingParameter());
        const BlackCall exact(m.spot(), 100.0, 1.0, kRate, kBorrow, kDscRate, kVol);
        EXPECT_NEAR(entry(r, PricingResults::DELTA, "UDL") / exact.delta - 1.0, 0.0, 2e-3);
        EXPECT_NEAR(entry(r, PricingResults::GAMMA, "UDL", "UDL") / exact.gamma - 1.0, 0.0, 5e-3);
    }
    const Market m = market(true);
    PricingResults r;
    const double p = pdePrice(m.vol, m, request, &r);
    const double S = m.spot(), h = pdeParameter().spotShift * S, dr = pdeParameter().rateShift;
    const double up = pdePrice(movedByHand(m, S + h), m), down = pdePrice(movedByHand(m, S - h), m);
    const double delta = (up - down) / (2.0 * h), gamma = (up - 2.0 * p + down) / (h * h);
    EXPECT_NEAR(entry(r, PricingResults::DELTA, "UDL") / delta - 1.0, 0.0, 2e-3);
    EXPECT_NEAR(entry(r, PricingResults::GAMMA, "UDL", "UDL") / gamma - 1.0, 0.0, 2e-2);
    const double rhoFunding = (pdePrice(movedByHand(m, S, dr), m) - p) / dr;
    const double rhoBorrow = (pdePrice(movedByHand(m, S, 0.0, dr), m) - p) / dr;
    EXPECT_LT(rhoBorrow, 0.0);
    EXPECT_NEAR(r.getRho("IR") / rhoFunding - 1.0, 0.0, 1e-2);
    EXPECT_NEAR(r.getRho("BC") / rhoBorrow - 1.0, 0.0, 1e-2);
}

// ---- local-volatility Monte Carlo ----

// The spot-bump scenarios start their processes from the spot at the
// valuation date moved by the relative bump.
TEST(SpotBumpedMarket, MonteCarloScenariosStartFromTheBumpedSpot) {
    const Market m = market(false);
    MonteCarloPricingParameter param;
    param.spotShift = 0.02;
    PricingRequest request;
    request.delta_ = true;
    EquityGreeksScenarios::Scenarios scenarios;
    EquityGreeksScenarios::ScenarioIndexTable spot, vol;
    std::vector<double> shifts;
    EquityGreeksScenarios::createBuehlerLocalVolScenarios(
        scenarios, spot, shifts, vol, request, param, kVal, {"UDL"}, {m.vol}, {}, {}, kExpiry,
        std::make_shared<CorrelationModelConstant>(Zureduzad::Numerics::LinearAlgebra::Matrix(1, 1, 1.0)));
    ASSERT_EQ(scenarios.size(), 3u);
    const auto startOf = [&](std::size_t k) {
        const auto process =
            std::dynamic_pointer_cast<const PathGeneration::DiscretizedBuehlerLocalVolProcess>(scenarios[k].processes[0]);
        EXPECT_TRUE(process);
        return process ? process->parameters()->spot() : std::nan("");
    };
    const double S = m.spot();
    EXPECT_NEAR(startOf(0), S, 1e-12 * S);
    EXPECT_NEAR(startOf(spot[1][1].at({0, 0})), 1.02 * S, 1e-12 * S);
    EXPECT_NEAR(startOf(spot[0][0].at({0, 0})), 0.98 * S, 1e-12 * S);
    EXPECT_DOUBLE_EQ(shifts.at(0), 0.02 * S);
}

// Delta and gamma of the Monte Carlo scenarios agree with Black-Scholes at
// the valuation date within three standard errors.
TEST(SpotBumpedMarket, LocalVolMonteCarloGreeksAfterTheCurvesDate) {
    const Market m = market(false);
    const auto spec = europeanCall();
    MonteCarloPricingParameter param;
    param.mcParam.numberOfSimulations = 60000;
    param.mcParam.maxNumThreads = 2;
    param.mcParam.rngSeed = 11;
    param.spotShift = 0.02;
    PricingRequest request;
    request.delta_ = true;
    PricingResults r;
    LocalVolMonteCarloPricer::price(r, kVal, spec->convertIntoRainbowSpecification(nullptr), {m.vol}, {}, {}, m.dsc,
                                    std::make_shared<CorrelationModelConstant>(
                                        Zureduzad::Numerics::LinearAlgebra::Matrix(1, 1, 1.0)),
                                    request, param);
    const BlackCall exact(m.spot(), 100.0, 1.0, kRate, kBorrow, kDscRate, kVol);
    for (const auto& check : {std::make_pair(PricingResults::DELTA, exact.delta),
                              std::make_pair(PricingResults::GAMMA, exact.gamma)}) {
        const auto found = r.getResults().find(
            PricingResults::makeKey(check.first, "UDL", check.first == PricingResults::GAMMA ? "UDL" : ""));
        ASSERT_NE(found, r.getResults().end());
        EXPECT_GT(found->second.second, 0.0);
        EXPECT_LE(std::fabs(found->second.first - check.second), 3.0 * found->second.second)
            << found->second.first << " +- " << found->second.second << " against " << check.second;
    }
}

}  // namespace SpotBumpedMarketTestUnit
}  // namespace
