#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/Black76Pricer.h"
#include "Finance/Pricing/Black76PricingData.h"
#include "Finance/Pricing/ComboPricer.h"
#include "Finance/Pricing/ComboPricingData.h"
#include "Finance/Pricing/InflationLinkedBondPricingData.h"
#include "Finance/MarketData/InflationIndexForwardCurve.h"
#include "Finance/Specification/InflationLinkedBondSpecification.h"
#include "Finance/Pricing/InTempFolder.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"
#include "Utilities/TempFolder.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace ComboPricerTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;

namespace {

const ptime kVal = time_from_string("2024-01-02 00:00:00");

struct ComboFixture : ::testing::Test {
    std::shared_ptr<VolatilitySurface> vol;
    std::shared_ptr<DiscountCurve> dsc;
    std::shared_ptr<PricingRequest> request = std::make_shared<PricingRequest>();

    void SetUp() override {
        auto ir = std::make_shared<DiscountCurve>("IR", kVal, 0.02, DayCounter::Act365Fixed);
        auto fwd = std::make_shared<EquityForwardCurve>(kVal, 100.0, ir, nullptr, nullptr, nullptr, true);
        vol = std::make_shared<VolatilitySurface>("VOL", kVal, fwd, DayCounter::Act365Fixed, 0.2);
        dsc = ir;
        request->delta_ = true;
    }

    std::shared_ptr<EuropeanVanillaSpecification> option(const std::string& id, double K, OptionType::Type type,
                                                         const ptime& expiry) const {
        return std::make_shared<EuropeanVanillaSpecification>(
            id, "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency("EUR"), "UDL", type, expiry, K, 1.0, "", 0, 0,
            EuropeanVanillaSpecification::StringMap(), "EUROPEAN_PV");
    }
    std::shared_ptr<Black76PricingData> memberData(const std::shared_ptr<EuropeanVanillaSpecification>& spec) const {
        auto d = std::make_shared<Black76PricingData>();
        d->valDate = kVal;
        d->pricingRequest = request;
        d->spec = spec;
        d->vol = vol;
        d->dsc = dsc;
        d->param = std::make_shared<PricingParameter>();
        return d;
    }
    double single(const std::shared_ptr<EuropeanVanillaSpecification>& spec, PricingResults& res) const {
        Black76Pricer::price(res, kVal, spec, vol, dsc, *request, PricingParameter());
        return res.getPrice();
    }
    // A call spread with weights 1 and -2 over two members, its data complete.
    std::shared_ptr<ComboPricingData> spread(const ptime& expiry2 = time_from_string("2025-01-02 00:00:00")) const {
        const auto a = option("A", 95.0, OptionType::Call, time_from_string("2025-01-02 00:00:00"));
        const auto b = option("B", 110.0, OptionType::Call, expiry2);
        auto data = std::make_shared<ComboPricingData>();
        data->spec = std::make_shared<ComboSpecification>("SPREAD", ComboSpecification::Members{a, b},
                                                          std::vector<double>{1.0, -2.0},
                                                          BaseSpecification::StringMap(), "COMBO");
        data->addPricingData(memberData(a));
        data->addPricingData(memberData(b));
        data->valDate = kVal;
        data->pricingRequest = request;
        return data;
    }
};


}  // namespace

TEST_F(ComboFixture, AddsTheMembersWithTheirWeights) {
    const auto data = spread();
    PricingResults res;
    BasePricer::price(res, data);
    PricingResults ra, rb;
    const double pa = single(option("A", 95.0, OptionType::Call, time_from_string("2025-01-02 00:00:00")), ra);
    const double pb = single(option("B", 110.0, OptionType::Call, time_from_string("2025-01-02 00:00:00")), rb);
    EXPECT_NEAR(res.getPrice(), pa - 2.0 * pb, 1e-12);
    EXPECT_NEAR(res.get(PricingResults::DELTA, "UDL", ""),
                ra.get(PricingResults::DELTA, "UDL", "") - 2.0 * rb.get(PricingResults::DELTA, "UDL", ""), 1e-12);
    EXPECT_EQ(res.curr_, "EUR");
    EXPECT_EQ(BasePricer::PricerFactory::Instance().get("ComboPricer")->getClassName(), "ComboPricer");
    EXPECT_EQ(data->getClassName(), "BasePricingData");
    EXPECT_EQ(data->pricer, "ComboPricer");
}

TEST_F(ComboFixture, ExpiredMemberContributesNothing) {
    // The second member expired yesterday; the first is priced alone.
    const auto data = spread(kVal - boost::gregorian::days(1));
    PricingResults res;
    {
        TessrinTest::LogCapture quiet(Zureduzad::ERROR);
        BasePricer::price(res, data);
    }
    PricingResults ra;
    EXPECT_NEAR(res.getPrice(), single(option("A", 95.0, OptionType::Call, time_from_string("2025-01-02 00:00:00")), ra),
                1e-12);
}

namespace {
ptime day(const std::string& d) { return time_from_string(d + " 00:00:00"); }

// An inflation-linked bond maturing on 1 March 2025 whose last coupon, 2 % of
// 1000 over one year, is paid 9 days later; its data valued at `val` with a
// flat 1 % curve, the index of December 2022 at 100 and of December 2024 at 113.
std::shared_ptr<InflationLinkedBondPricingData> lateCouponLinker(const ptime& val,
                                                                 const std::shared_ptr<const PricingRequest>& request) {
    const std::vector<CouponDescription> coupons{
        CouponDescription(day("2023-03-01"), day("2024-03-01"), day("2024-03-01"), DayCounter::Act365Fixed, 0.02),
        CouponDescription(day("2024-03-01"), day("2025-03-01"), day("2025-03-10"), DayCounter::Act365Fixed, 0.02)};
    auto d = std::make_shared<InflationLinkedBondPricingData>();
    d->valDate = val;
    d->pricingRequest = request;
    d->spec = std::make_shared<const InflationLinkedBondSpecification>(
        "IL9", "TSY", SecuritizationLevel::NONE, Currency::EUR, day("2023-03-01"), day("2025-03-01"), 1000.0, coupons,
        3, "CONSTANT", "HICP", false, day("2022-12-01"));
    d->discountCurve = std::make_shared<DiscountCurve>("DSC", val, 0.01, DayCounter::Act365Fixed);
    d->param = std::make_shared<BondPricingParameter>();
    d->inflationFwdCurve = std::make_shared<InflationIndexForwardCurve>(
        "HICP", val, std::vector<ptime>{val, val + boost::gregorian::years(8)}, std::vector<double>{120.0, 120.0});
    d->inflationFixingReference1 = 100.0;
    d->inflationFixingReference2 = 101.0;
    d->inflationFixing1 = 113.0;
    d->inflationFixing2 = 114.0;
    return d;
}
}  // namespace

// Valued the day after its maturity, a bond whose last coupon is still to be
// paid is priced inside a combination as on its own: 20 x 113 / 100
// discounted over the 8 days to its payment. A member whose only payment was
// its expiry, the day before, adds nothing. The bond was once skipped as
// expired, and the combination had no price at all.
TEST_F(ComboFixture, AMemberPastItsExpiryThatStillPaysIsPriced) {
    const ptime val = day("2025-03-02");
    const auto bondData = lateCouponLinker(val, request);
    // Members share issuer, level and currency: the call is written by the bond's issuer.
    const auto expiredCall = std::make_shared<EuropeanVanillaSpecification>(
        "C", "TSY", SecuritizationLevel::NONE, Currency("EUR"), "UDL", OptionType::Call, day("2025-03-01"), 95.0, 1.0,
        "", 0, 0, EuropeanVanillaSpecification::StringMap(), "EUROPEAN_PV");
    auto callData = memberData(expiredCall);
    callData->valDate = val;
    const double owed = 20.0 * 1.13 * std::exp(-0.01 * 8.0 / 365.0);
    struct Case {
        const char* name;
        ComboSpecification::Members members;
        std::vector<double> weights;
        std::vector<std::shared_ptr<BasePricingData> > data;
        double price;
    };
    const Case cases[] = {
        {"the bond alone", {bondData->spec}, {1.0}, {bondData}, owed},
        {"with an expired call", {expiredCall, bondData->spec}, {-2.0, 0.5}, {callData, bondData}, 0.5 * owed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto combo = std::make_shared<ComboPricingData>();
        combo->spec = std::make_shared<ComboSpecification>("COMBO", c.members, c.weights,
                                                           BaseSpecification::StringMap(), "COMBO");
        for (const auto& d : c.data) combo->addPricingData(d);
        combo->valDate = val;
        combo->pricingRequest = request;
        PricingResults res;
        {
            TessrinTest::LogCapture quiet(Zureduzad::ERROR);
            BasePricer::price(res, combo);
        }
        EXPECT_NEAR(res.getPrice(), c.price, 1e-12);
        // Nothing says the call expired; the delta asked for is named once,
        // for the member whose pricer computes none.
        const std::string pages = ", though the request asks for it; docs/limitations.md lists the greeks each "
                                  "pricer leaves out.";
        EXPECT_EQ(res.message_, "IL9: InflationLinkedBondPricer computes no delta for IL9" + pages);
    }
    PricingResults alone;
    BasePricer::price(alone, bondData);
    EXPECT_NEAR(alone.getPrice(), owed, 1e-12);
}

TEST_F(ComboFixture, MembersDumpUnderTheirOwnIds) {
    TessrinTest::InTempFolder folder;
    request->setPricingData(true);
    PricingResults res;
    res.insId_ = "SPREAD";
    BasePricer::price(res, spread());
    const std::string stamp = boost::posix_time::to_iso_string(kVal);
    for (const std::string name : {"ComboPricer_SPREAD_", "Black76Pricer_A_", "Black76Pricer_B_"})
        EXPECT_TRUE(std::ifstream(folder.dir().file(name + stamp + ".json")).good()) << name;
}

TEST_F(ComboFixture, ValidationAndErrors) {
    ComboPricingData empty;
    empty.pricingRequest = request;
    EXPECT_RAISES(empty.validate(), "Assertion failed spec must not be null!");
    auto data = spread();
    data->pricingData.pop_back();
    EXPECT_RAISES(data->validate(),
                  "Assertion failed pricingData must have the same size as the number of combo constituents!");
    data->pricingData.push_back(nullptr);
    EXPECT_RAISES(data->validate(), "Assertion failed pricingData[1] must not be null!");
    PricingResults res;
    EXPECT_RAISES(ComboPricer().priceImpl(res, memberData(option("A", 1.0, OptionType::Call, kVal))),
                  "Exception Cannot cast pricing data to ComboPricingData.");
}

TEST_F(ComboFixture, RoundTripsAndPricesTheSame) {
    const auto data = spread();
    PricingResults before;
    BasePricer::price(before, data);
    TessrinTest::TempDir dir;
    BasePricingData::writeJSON(data, dir.file("combo.json"));
    const auto json = std::dynamic_pointer_cast<ComboPricingData>(BasePricingData::readJSON(dir.file("combo.json")));
    ASSERT_TRUE(json);
    ASSERT_EQ(json->pricingData.size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<Black76PricingData>(json->pricingData[1]));
    PricingResults after;
    BasePricer::price(after, json);
    EXPECT_DOUBLE_EQ(after.getPrice(), before.getPrice());

    const std::shared_ptr<BasePricingData> base = data;
    const auto binary = std::dynamic_pointer_cast<ComboPricingData>(TessrinTest::binaryRoundTrip(base));
    ASSERT_TRUE(binary);
    PricingResults again;
    BasePricer::price(again, binary);
    EXPECT_DOUBLE_EQ(again.getPrice(), before.getPrice());
}

TEST_F(ComboFixture, AnExpiredMemberAddsNothingToThePriceSpline) {
    request->setSpline(true);
    const auto data = spread(kVal - boost::gregorian::days(1));
    PricingResults res;
    {
        TessrinTest::LogCapture quiet(Zureduzad::ERROR);
        BasePricer::price(res, data);
    }
    PricingResults ra;
    const double pa = single(option("A", 95.0, OptionType::Call, time_from_string("2025-01-02 00:00:00")), ra);
    EXPECT_NEAR(res.getPrice(), pa, 1e-12);
    ASSERT_TRUE(res.splineResults_ && ra.splineResults_);
    // The one priced member has weight 1: the sum is its spline, read on a
    // uniform grid over its range (its own nodes add the strike).
    const auto& own = *ra.splineResults_;
    const auto& sum = *res.splineResults_;
    ASSERT_EQ(sum.x.size(), own.x.size());
    const std::size_t n = own.x.size();
    std::size_t shared = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const double x = own.x.front() + (own.x.back() - own.x.front()) * static_cast<double>(k) / (n - 1.0);
        EXPECT_NEAR(sum.x[k], x, 1e-9) << k;
        const auto node = std::find_if(own.x.begin(), own.x.end(), [&](double v) { return std::abs(v - x) < 1e-9; });
        if (node == own.x.end()) continue;
        ++shared;
        EXPECT_NEAR(sum.y[k], own.y[static_cast<std::size_t>(node - own.x.begin())], 1e-9) << k;
    }
    EXPECT_GE(shared, n - 1);
}

TEST_F(ComboFixture, DataThatHoldsItselfIsRefused) {
    const std::string loop = "Assertion failed The pricing data of a combination must not contain itself!";
    // Directly, as data->pricingData = [data] from Python.
    auto data = spread();
    data->pricingData[0] = data;
    PricingResults res;
    EXPECT_RAISES(data->validate(), loop);
    EXPECT_RAISES(BasePricer::price(res, data), loop);
    EXPECT_RAISES(BasePricingData::writeJSON(data, "never-written.json"), loop);
    // Through nested combination data.
    auto outer = spread();
    auto inner = std::make_shared<ComboPricingData>();
    inner->spec = outer->spec;
    inner->pricingData = {outer, outer->pricingData[1]};
    inner->valDate = kVal;
    inner->pricingRequest = request;
    outer->pricingData[0] = inner;
    EXPECT_RAISES(BasePricer::price(res, outer), loop);
    // Calling the pricer directly ends as well: each member is validated first.
    EXPECT_RAISES(ComboPricer().priceImpl(res, data), loop);
    data->pricingData[0].reset();  // let go of the loops
    inner->pricingData.clear();
}

TEST_F(ComboFixture, ElementIMustBelongToMemberI) {
    // Swapped, weights 1 and -2 would price -2 times the first member.
    auto swapped = spread();
    std::swap(swapped->pricingData[0], swapped->pricingData[1]);
    PricingResults res;
    EXPECT_RAISES(BasePricer::price(res, swapped),
                  "Assertion failed pricingData[0] prices B, not member 0 (A) of the combination!");
    // Data of another option with the member's id is not the member's either.
    auto other = spread();
    other->pricingData[1] = memberData(option("B", 120.0, OptionType::Put, time_from_string("2025-01-02 00:00:00")));
    EXPECT_RAISES(other->validate(), "Assertion failed pricingData[1] prices B, not member 1 (B) of the combination!");
    // A copy of the member (as read back from a file) is the member.
    auto copied = spread();
    const auto& members = copied->spec->getMemberSpecs();
    copied->pricingData[1] = memberData(std::const_pointer_cast<EuropeanVanillaSpecification>(
        Zureduzad::Utilities::Clonable::cloneObject(
            std::dynamic_pointer_cast<const EuropeanVanillaSpecification>(members[1]))));
    copied->validate();
}

}  // namespace ComboPricerTestUnit
}  // namespace
