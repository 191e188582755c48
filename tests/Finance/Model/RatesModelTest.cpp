#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Interface/InMemoryInterface.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/Model/DiscountCurveGenerationDesription.h"
#include "Finance/Model/ShortRateModel1D.h"
#include "Finance/Pricing/BondPricer.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/PricingRequest.h"
#include "Finance/Pricing/PricingResults.h"
#include "Finance/Pricing/SpotInterface.h"
#include "Finance/Specification/BondOptionSpecification.h"
#include "Finance/Specification/BondSpecification.h"
#include "Finance/Specification/CouponDescription.h"
#include "support/ErrorText.h"

namespace {
namespace RatesModelTestUnit {

using namespace Zureduzad::Finance;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::Matrix;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;

ptime at(const std::string& d) { return time_from_string(d + " 00:00:00"); }
const ptime kRef = at("2024-01-15");

// Flat short rate r: P(t, T) = exp(-r (T - t)); the state is r.
class FlatRateModel : public ShortRateModel1D {
public:
    FlatRateModel() : ShortRateModel1D("flat", kRef, ModelType::VASICEK) {}
    double calcZeroBond(double T, double t, const double* state) const override {
        ++zeroBonds;
        return std::exp(-(state ? state[0] : 0.03) * (T - t));
    }
    using RatesModel::calcZeroBond;
    double calcCouponBondOption(double T, double TBond, double K, const std::vector<double>& times,
                                const std::vector<double>& amounts, bool isCall, double t,
                                const double* state) const override {
        seen = {T, TBond, K, isCall ? 1.0 : 0.0, t, state ? 1.0 : 0.0};
        seenTimes = times;
        seenAmounts = amounts;
        return 0.25;
    }
    mutable int zeroBonds = 0;
    mutable std::vector<double> seen, seenTimes, seenAmounts;
};

class NoSpots : public SpotInterface {
public:
    double getReferenceSpot(const std::string&, const ptime&) const override { return -1.0; }
};

struct Market {
    std::shared_ptr<InMemoryInterface> store = std::make_shared<InMemoryInterface>(true);
    MarketDataManager mdm{store, store, std::make_shared<NoSpots>(), kRef};
};

std::shared_ptr<const BondSpecification> bond(int settle = 0) {
    return std::make_shared<const BondSpecification>(
        "B", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency::EUR, at("2027-01-15"), at("2024-01-15"), 100.0,
        DayCounter::Act365Fixed,
        BondSpecification::FixedCoupons{{at("2025-01-15"), 0.05}, {at("2026-01-15"), 0.05}, {at("2027-01-15"), 0.05}},
        "", std::vector<ptime>(), std::vector<double>(), std::vector<double>(), std::vector<double>(), "TARGET",
        settle, 0, BaseSpecification::StringMap(), std::vector<double>());
}

// The 5 % bond maturing 2027-01-15 around its maturity date, on a flat 3 %
// (continuous, Act/365) short rate and curve: the model and the bond pricer
// read one rule, a flow on the valuation date counts as paid, so on the
// maturity date neither the last coupon nor the redemption is owed.
TEST(RatesModel, BondOnItsMaturityDateOwesWhatTheBondPricerOwes) {
    Market m;
    FlatRateModel model;
    const auto b = bond();
    struct Case {
        const char* when;
        ptime val;
        double price;
    };
    const Case cases[] = {{"the day before", at("2027-01-14"), 100.0 * 1.05 * std::exp(-0.03 / 365.0)},
                          {"on the maturity date", at("2027-01-15"), 0.0},
                          {"at noon of the maturity date", at("2027-01-15") + boost::posix_time::hours(12), 0.0},
                          {"the day after", at("2027-01-16"), 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        PricingResults byModel;
        model.computeAnalyticPrice(byModel, c.val, b, m.mdm);
        EXPECT_NEAR(byModel.get(PricingResults::PRICE, "", ""), c.price, 1e-12);
        PricingResults byPricer;
        BondPricer::price(byPricer, c.val, b, std::make_shared<const DiscountCurve>("FLAT", c.val, 0.03,
                                                                                  DayCounter::Act365Fixed),
                          PricingRequest(), nullptr, 0.0);
        EXPECT_NEAR(byPricer.getPrice(), c.price, 1e-12);
    }
}

TEST(RatesModel, ComputeAnalyticPriceChoosesByInstrument) {
    Market m;
    FlatRateModel model;
    PricingResults results;
    const auto b = bond();

    // A live fixed bond: coupons and principal discounted with model zero bonds.
    model.computeAnalyticPrice(results, at("2025-03-01"), b, m.mdm);
    double expected = 0.0;
    for (const auto& c : b->getCouponSchedule())
        if (c.getPaymentDate() > at("2025-03-01"))
            expected += c.getCashflowFixedCoupon() *
                        std::exp(-0.03 * DayCounter::yf_Act365Fixed(at("2025-03-01"), c.getPaymentDate()));
    expected += std::exp(-0.03 * DayCounter::yf_Act365Fixed(at("2025-03-01"), at("2027-01-15")));
    EXPECT_NEAR(results.get(PricingResults::PRICE, "", ""), 100.0 * expected, 1e-12);

    PricingResults expired;
    model.computeAnalyticPrice(expired, at("2027-01-16"), b, m.mdm);
    EXPECT_EQ(expired.get(PricingResults::PRICE, "", ""), 0.0);

    // A bond option: the coupons after the valuation date, times from it.
    auto option = std::make_shared<const BondOptionSpecification>("O", at("2025-06-01"), b, 0.97, false);
    PricingResults optionResults;
    model.computeAnalyticPrice(optionResults, at("2025-03-01"), option, m.mdm);
    EXPECT_DOUBLE_EQ(optionResults.get(PricingResults::PRICE, "", ""), 0.25 * 100.0);
    ASSERT_EQ(model.seenTimes.size(), 2u);
    EXPECT_DOUBLE_EQ(model.seen[0], DayCounter::yf_Act365Fixed(at("2025-03-01"), at("2025-06-01")));
    EXPECT_DOUBLE_EQ(model.seen[1], DayCounter::yf_Act365Fixed(at("2025-03-01"), at("2027-01-15")));
    EXPECT_EQ(model.seen[2], 0.97);
    EXPECT_EQ(model.seen[3], 0.0);  // a put
    EXPECT_EQ(model.seen[4], 0.0);  // at time 0 without state
    EXPECT_EQ(model.seen[5], 0.0);
    EXPECT_DOUBLE_EQ(model.seenTimes[0], DayCounter::yf_Act365Fixed(at("2025-03-01"), at("2026-01-15")));

    PricingResults atExpiry;
    model.computeAnalyticPrice(atExpiry, at("2025-06-01"), option, m.mdm);
    EXPECT_EQ(model.seen[0], 0.0);
    PricingResults late;
    model.computeAnalyticPrice(late, at("2025-06-01") + boost::posix_time::seconds(1), option, m.mdm);
    EXPECT_EQ(late.get(PricingResults::PRICE, "", ""), 0.0);

    auto lagged = std::make_shared<const BondOptionSpecification>("OL", at("2025-06-01"), bond(2), 0.97, true);
    EXPECT_RAISES(model.computeAnalyticPrice(results, at("2025-03-01"), lagged, m.mdm),
                  "Exception RatesModel: Cannot evaluate BondOption with exercise or trade settlemente != 0, spec: OL");
    EXPECT_RAISES(model.computeAnalyticPrice(results, kRef, nullptr, m.mdm),
                  "Exception No analytic formula implemented for given instrument");
}

// A bond whose last coupon (5 % of 100 over a year) is paid ten days after
// its maturity is not over at the maturity: the day after, the model prices
// that coupon alone, 5 discounted over the 9 days left (no redemption, which
// was paid); on the payment date it is paid (bonds count such a flow as
// paid); the day after that, the bond is over. It was once priced 0 as soon
// as it matured.
TEST(RatesModel, ABondPastItsMaturityOwesTheCouponsPaidAfterIt) {
    const std::vector<CouponDescription> coupons{
        CouponDescription(at("2025-01-15"), at("2026-01-15"), at("2026-01-15"), DayCounter::Act365Fixed, 0.05),
        CouponDescription(at("2026-01-15"), at("2027-01-15"), at("2027-01-25"), DayCounter::Act365Fixed, 0.05)};
    const auto late = std::make_shared<const BondSpecification>(
        "BL", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency::EUR, at("2027-01-15"), at("2025-01-15"), 100.0,
        coupons, 0, 0, BaseSpecification::StringMap(), "");
    Market m;
    FlatRateModel model;
    const std::pair<ptime, double> cases[] = {{at("2027-01-16"), 5.0 * std::exp(-0.03 * 9.0 / 365.0)},
                                              {at("2027-01-25"), 0.0},
                                              {at("2027-01-26"), 0.0}};
    for (const auto& c : cases) {
        PricingResults results;
        model.computeAnalyticPrice(results, c.first, late, m.mdm);
        EXPECT_NEAR(results.get(PricingResults::PRICE, "", ""), c.second, 1e-12) << c.first;
    }
}

TEST(RatesModel, PayerSwapFromModelZeroBonds) {
    FlatRateModel model;
    const std::vector<double> times = {1.0, 1.5, 2.0, 3.0};
    double par = 0.0;
    const double value = model.calcPayerSwapPrice(par, 0.02, times, 0.5, nullptr);
    auto P = [](double T) { return std::exp(-0.03 * (T - 0.5)); };
    const double annuity = 0.5 * P(1.5) + 0.5 * P(2.0) + 1.0 * P(3.0);
    EXPECT_NEAR(par, (P(1.0) - P(3.0)) / annuity, 1e-15);
    EXPECT_NEAR(value, P(1.0) - P(3.0) - 0.02 * annuity, 1e-15);

    // One period, current time equal to the start.
    const double one = model.calcPayerSwapPrice(par, 0.0, {1.0, 2.0}, 1.0, nullptr);
    EXPECT_NEAR(par, (1.0 - std::exp(-0.03)) / std::exp(-0.03), 1e-15);
    EXPECT_NEAR(one, 1.0 - std::exp(-0.03), 1e-15);

    // The matrix form agrees row by row with the single form.
    Matrix states(3, 1);
    states(0, 0) = 0.01;
    states(1, 0) = 0.05;
    states(2, 0) = -0.01;
    std::vector<double> values, pars;
    model.calcPayerSwapPrice(values, pars, 0.02, times, 0.5, states);
    ASSERT_EQ(values.size(), 3u);
    for (std::size_t r = 0; r < 3; ++r) {
        double p = 0.0;
        EXPECT_NEAR(values[r], model.calcPayerSwapPrice(p, 0.02, times, 0.5, &states(r, 0)), 1e-15);
        EXPECT_NEAR(pars[r], p, 1e-15);
    }

    struct Bad {
        std::vector<double> times;
        double t;
        std::string message;
    };
    const std::vector<Bad> bad = {{{1.0}, 0.0, "Exception Error not enough times for a swap"},
                                  {{1.0, 2.0}, 1.5, "Exception Error: fixed legs of a swap not supported here."},
                                  {{1.0, 2.0, 2.0}, 0.0, "Exception Error: times not sorted."},
                                  {{1.0, 3.0, 2.0}, 0.0, "Exception Error: times not sorted."}};
    for (const auto& b : bad) {
        model.zeroBonds = 0;
        EXPECT_RAISES(model.calcPayerSwapPrice(par, 0.0, b.times, b.t, nullptr), b.message);
        EXPECT_EQ(model.zeroBonds, 0);  // checked before any zero bond
        EXPECT_RAISES(model.calcPayerSwapPrice(values, pars, 0.0, b.times, b.t, states), b.message);
    }
}

TEST(RatesModel, DiscountCurveFromModelZeroBonds) {
    FlatRateModel model;
    const ptime c = at("2024-03-01");
    using boost::gregorian::days;
    auto spec = std::make_shared<DiscountCurveGenerationDesription>(
        "GEN", std::vector<boost::gregorian::date_duration>{days(0), days(365), days(730)}, "Act365Fixed");
    auto object = model.createMarketDataObject(spec, c);
    auto curve = std::dynamic_pointer_cast<DiscountCurve>(object);
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->getObjectId(), "GEN");
    EXPECT_EQ(curve->getRefDate(), c);
    ASSERT_EQ(curve->getNodeDates().size(), 3u);
    EXPECT_EQ(curve->getNodeDates()[2], c + days(730));
    EXPECT_DOUBLE_EQ(curve->getNodeValues()[0], 1.0);
    EXPECT_NEAR(curve->getNodeValues()[2], std::exp(-0.06), 1e-15);
    EXPECT_RAISES(model.createMarketDataObject(nullptr, c),
                  "Exception Up to now only discount curve contruction is implemented.");
}

TEST(ShortRateModel1D, DefaultsOfTheOneFactorModel) {
    FlatRateModel model;
    Matrix corr(3, 3);
    model.getCorrelationMatrix(corr);
    ASSERT_EQ(corr.size1(), 1u);
    ASSERT_EQ(corr.size2(), 1u);
    EXPECT_EQ(corr(0, 0), 1.0);

    auto curve = std::make_shared<DiscountCurve>("D", kRef, 0.04, DayCounter::Act365Fixed);
    EXPECT_NEAR(model.getInitialValue(curve, kRef), 0.04, 1e-12);

    Matrix a, b, c;
    std::vector<double> lo, up;
    Zureduzad::Numerics::FiniteDifference::BoundaryConditionType::Type lt, ut;
    const Grid1D g(std::vector<double>{0.0, 1.0});
    EXPECT_RAISES(model.getPdeCoefficients(curve, a, b, c, kRef, g, g), "Exception Not yet implemented");
    EXPECT_RAISES(model.getPdeBoundaryConditions(curve, lt, lo, ut, up, kRef, g, g), "Exception Not yet implemented.");
    EXPECT_RAISES(model.calcZeroBondOption(1.0, 2.0, 0.9, true, 0.0, nullptr), "Exception Not implemented!");
    EXPECT_EQ(model.getClassName(), "BaseModel");
    // dates become model times from the reference date
    EXPECT_NEAR(model.calcZeroBond(at("2025-01-14"), kRef, nullptr), std::exp(-0.03), 1e-15);
}

}  // namespace RatesModelTestUnit
}  // namespace
