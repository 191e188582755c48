// Callable-bond PDE pricing data: defaults, validation, the persisted form,
// gathering from the managers, and the framework's road to a price.
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CallableBondPdeTestSupport.h"
#include "Finance/Configuration/DefaultCurrencyMapping.h"
#include "Finance/Configuration/IssuerCreditMapping.h"
#include "Finance/Definition/Issuer.h"
#include "Finance/Definition/IrUnderlying.h"
#include "Finance/Interface/InMemoryInterface.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/Black76PricingData.h"
#include "Finance/Pricing/CalibrationStorage.h"
#include "Finance/Pricing/CallableBondPdePricingData.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Finance/Pricing/PdePricingParameter.h"
#include "Finance/Pricing/SpotInterface.h"
#include "InTempFolder.h"
#include "support/ArchiveRoundTrip.h"
#include "support/CompactJson.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace CallableBondPdePricingDataTestUnit {

using namespace CallableBondPdeTest;
using Data = F::CallableBondPdePricingData;

class NoSpots : public F::SpotInterface {
public:
    double getReferenceSpot(const std::string&, const ptime&) const override { return -1.0; }
};

std::shared_ptr<F::CallableBondPdePricingParameter> sharedParameter(bool includeTransition) {
    auto p = std::make_shared<F::CallableBondPdePricingParameter>(cbParameter(40, 101, includeTransition));
    return p;
}

// Complete data for the method the flag chooses.
std::shared_ptr<Data> completeData(bool includeTransition) {
    auto d = std::make_shared<Data>();
    d->valDate = kCbVal;
    d->pricer = "CallableBondPdePricer";
    d->pricingRequest = std::make_shared<F::PricingRequest>();
    d->spec = fixedBond(4, 0.04, {cbAt(2025, 1, 15)}, {1.0});
    d->riskfreeCurve = flatCurve(0.03);
    d->model = cir(0.03);
    d->recovery = flatRecovery(0.4);
    d->param = sharedParameter(includeTransition);
    if (includeTransition) {
        d->issuerRating = std::make_shared<const F::Rating>("R", kCbVal, "BBB");
        d->transition = noMigration();
    } else {
        d->sc = flatHazard(0.02);
    }
    d->pastFixing = 0.0125;
    return d;
}

TEST(CallableBondPdePricingData, DefaultsLeaveThePricerNameEmpty) {
    const Data d;
    EXPECT_EQ(d.getClassName(), "CallableBondPdePricingData");
    EXPECT_EQ(d.pricer, "");
    EXPECT_TRUE(std::isnan(d.pastFixing));  // not given
    EXPECT_TRUE(d.valDate.is_not_a_date_time());
    EXPECT_FALSE(d.spec || d.riskfreeCurve || d.model || d.recovery || d.sc || d.param || d.issuerRating ||
                 d.transition);
    EXPECT_TRUE(d.fixingMap_);
}

TEST(CallableBondPdePricingData, ValidationNamesTheFirstMissingMember) {
    struct Case {
        bool includeTransition;
        std::function<void(Data&)> edit;
        const char* message;
    };
    const std::vector<Case> cases{
        {false, [](Data& d) { d.spec.reset(); d.model.reset(); }, "spec must not be null!"},
        {false, [](Data& d) { d.riskfreeCurve.reset(); }, "riskFreeCurve must not be null!"},
        {false, [](Data& d) { d.model.reset(); }, "model must not be null!"},
        {false, [](Data& d) { d.recovery.reset(); }, "recovery must not be null!"},
        {true, [](Data& d) { d.param.reset(); d.transition.reset(); }, "param must not be null!"},
        {true, [](Data& d) { d.transition.reset(); d.issuerRating.reset(); }, "transition must not be null!"},
        {true, [](Data& d) { d.issuerRating.reset(); }, "issuerRating must not be null!"},
        {false, [](Data& d) { d.sc.reset(); }, "sc must not be null!"},
    };
    for (const auto& c : cases) {
        auto d = completeData(c.includeTransition);
        c.edit(*d);
        EXPECT_RAISES(d->validate(), std::string("Assertion failed ") + c.message);
    }
    // Each method needs only its own credit members.
    for (bool includeTransition : {false, true}) EXPECT_NO_THROW(completeData(includeTransition)->validate());
}

// A recovery of -0.5 priced the bond at 90.44. The recovery is a share of the
// notional: validation reads it where the bond can pay or be called and
// refuses values off [0, 1]; it also refuses bump sizes the greeks cannot use.
TEST(CallableBondPdePricingData, ValidationRefusesRecoveriesOffTheUnitRangeAndZeroBumps) {
    for (const auto& r : {std::make_pair(-0.5, "-0.5"), std::make_pair(1.2, "1.2")}) {
        auto d = completeData(false);
        d->recovery = flatRecovery(r.first);
        EXPECT_RAISES_STARTING(d->validate(), std::string("Assertion failed recovery EUR:SENIOR_UNSECURED:Financial gives ") +
                                                  r.second + " at ");
    }
    // Valid at the valuation date, below 0 before the expiry.
    auto falling = completeData(false);
    falling->recovery = std::make_shared<const F::DatedCurve>(
        "FALLING", kCbVal, Dates{kCbVal, cbAt(2026, 1, 1), cbAt(2080, 1, 1)}, Doubles{0.4, -0.2, -0.2},
        std::make_shared<const F::DayCounter>(F::DayCounter::Act365Fixed), Zureduzad::Numerics::Interpolation::LINEAR,
        Zureduzad::Numerics::Extrapolation::NONE);
    EXPECT_RAISES_STARTING(falling->validate(), "Assertion failed recovery FALLING gives -");
    for (double r : {0.0, 1.0}) {
        auto d = completeData(true);
        d->recovery = flatRecovery(r);
        EXPECT_NO_THROW(d->validate()) << r;
    }
    auto zeroBump = completeData(false);
    auto param = sharedParameter(false);
    param->spotShift = 0.0;
    zeroBump->param = param;
    EXPECT_RAISES_STARTING(zeroBump->validate(), "Assertion failed CallableBondPdePricingParameter ");
}

TEST(CallableBondPdePricingData, PersistedFormKeepsEveryMemberAndItsOrder) {
    for (bool includeTransition : {false, true}) {
        const std::shared_ptr<const F::BasePricingData> data = completeData(includeTransition);
        const std::string json = TessrinTest::compactJson(TessrinTest::jsonText(data));
        EXPECT_NE(json.find("\"polymorphic_name\":\"Finance::CallableBondPdePricingData\""), std::string::npos);
        // The past fixing stands between the parameter and the rating.
        std::size_t at = 0;
        for (const char* key : {"\"value0\":", "\"spec\":", "\"riskfreeCurve\":", "\"model\":", "\"recovery\":",
                                "\"sc\":", "\"param\":", "\"pastFixing\":", "\"issuerRating\":", "\"transition\":"}) {
            const std::size_t found = json.find(key, at);
            ASSERT_NE(found, std::string::npos) << key;
            at = found;
        }
        for (const auto& back : {std::dynamic_pointer_cast<const Data>(
                                     TessrinTest::fromJsonText<std::shared_ptr<const F::BasePricingData> >(
                                         TessrinTest::jsonText(data))),
                                 std::dynamic_pointer_cast<const Data>(TessrinTest::binaryRoundTrip(data))}) {
            ASSERT_TRUE(back);
            EXPECT_EQ(back->pricer, "CallableBondPdePricer");
            EXPECT_EQ(back->pastFixing, 0.0125);
            EXPECT_EQ(back->param->nTimeStepsPerYear, 40u);
            EXPECT_EQ(back->param->nSpotSteps, 101u);
            EXPECT_EQ(back->param->includeTransition, includeTransition);
            EXPECT_EQ(back->param->model, "CIR");
            EXPECT_EQ(back->spec->getCallDates(), Dates{cbAt(2025, 1, 15)});
            ASSERT_TRUE(std::dynamic_pointer_cast<const F::CIRModel>(back->model));
            EXPECT_EQ(back->model->getInitialValue(back->riskfreeCurve, kCbVal), 0.03);
            EXPECT_EQ(static_cast<bool>(back->sc), !includeTransition);
            EXPECT_EQ(static_cast<bool>(back->issuerRating), includeTransition);
            EXPECT_EQ(static_cast<bool>(back->transition), includeTransition);
            EXPECT_NO_THROW(back->validate());
            // It prices as the data it was written from.
            F::PricingResults a, b;
            F::CallableBondPdePricer().priceImpl(a, data);
            F::CallableBondPdePricer().priceImpl(b, back);
            EXPECT_EQ(a.getPrice(), b.getPrice());
        }
    }
}

TEST(CallableBondPdePricingData, PricerRefusesDataOfAnotherClass) {
    F::PricingResults results;
    EXPECT_RAISES(F::CallableBondPdePricer().priceImpl(results, std::make_shared<F::Black76PricingData>()),
                  "Exception Cannot cast pricing data to CallableBondPdePricingData.");
}

// ---------------------------------------------------------------- managers

// A market with the issuer's credit data, a default curve and the CIR model.
// A callable floater whose running coupon fixed on 2023-07-15, before the
// valuation date, without a fixing of it in the data's rows or pastFixing is
// refused by name (it was priced at 0 %); a pastFixing set by hand, 0
// included, or a row of that day at 17:00 prices as the sweep does with it.
TEST(CallableBondPdePricingData, AFloaterWithoutItsPastFixingIsRefused) {
    const auto seasoned = std::make_shared<const F::CallableBondSpecification>(
        "CL", "ISS", F::SecuritizationLevel::SENIOR_UNSECURED, F::Currency::EUR, cbAt(2026, 1, 15), cbAt(2023, 7, 15),
        100.0, F::DayCounter::Act365Fixed, F::BondSpecification::FixedCoupons(), "EURIBOR6M",
        Dates{cbAt(2023, 7, 15), cbAt(2025, 1, 15), cbAt(2026, 1, 15)}, Dates(), Doubles(), Doubles(), Doubles(),
        Doubles());
    for (const bool includeTransition : {false, true}) {
        SCOPED_TRACE(includeTransition ? "migration" : "survival");
        auto d = completeData(includeTransition);
        d->spec = seasoned;
        d->pastFixing = std::nan("");
        F::PricingResults res;
        EXPECT_RAISES(F::BasePricer::price(res, d),
                      "Exception CallableBondPdePricingData of CL: the floating coupon paid on 2025-Jan-15 00:00:00 "
                      "fixed on 2023-Jul-15 00:00:00, before the valuation date 2024-Jan-15 00:00:00, but no fixing of "
                      "EURIBOR6M is given for it; give it with setFixings(table) (a row of EURIBOR6M on 2023-07-15) or "
                      "set pastFixing, then price the data");
        for (const double given : {0.0, 0.021}) {
            SCOPED_TRACE(given);
            F::PricingResults direct, byHand, closing;
            if (includeTransition)
                F::CallableBondPdePricer::price(direct, kCbVal, seasoned, d->issuerRating, d->riskfreeCurve, d->model,
                                                d->recovery, d->transition, *d->pricingRequest, *d->param, given);
            else
                F::CallableBondPdePricer::price(direct, kCbVal, seasoned, d->riskfreeCurve, d->model, d->recovery,
                                                d->sc, *d->pricingRequest, *d->param, given);
            d->pastFixing = given;
            F::BasePricer::price(byHand, d);
            EXPECT_EQ(byHand.getPrice(), direct.getPrice());
            d->pastFixing = std::nan("");
            F::FixingMap::Table rows;
            rows["EURIBOR6M"] = {{cbAt(2023, 7, 15) + boost::posix_time::hours(17)}, {given}};
            d->fixingMap_ = std::make_shared<F::FixingMap>(rows);
            F::BasePricer::price(closing, d);
            EXPECT_EQ(closing.getPrice(), direct.getPrice());
            d->fixingMap_.reset();
        }
    }
}

class CallableBondPdeMarket : public ::testing::Test {
protected:
    std::shared_ptr<F::InMemoryInterface> mkt = std::make_shared<F::InMemoryInterface>(false);
    std::shared_ptr<F::InMemoryInterface> env = std::make_shared<F::InMemoryInterface>(false);
    std::shared_ptr<F::InMemoryInterface> models = std::make_shared<F::InMemoryInterface>(false);
    std::shared_ptr<F::InMemoryInterface> params = std::make_shared<F::InMemoryInterface>(false);
    std::shared_ptr<F::CallableBondPdePricingParameter> param =
        std::make_shared<F::CallableBondPdePricingParameter>("CallableBondPdePricingParameter_DEFAULT");
    std::unique_ptr<F::MarketDataManager> market;
    std::unique_ptr<F::ParameterManager> parameters;
    std::unique_ptr<F::CalibrationStorage> storage;

    void SetUp() override {
        mkt->addObject(std::make_shared<F::DiscountCurve>("EUR-OIS", kCbVal, 0.03, F::DayCounter::Act365Fixed));
        mkt->addObject(std::make_shared<F::DiscountCurve>("EUR-6M", kCbVal, 0.032, F::DayCounter::Act365Fixed));
        env->addObject(std::make_shared<F::DefaultCurrencyMapping>(
            "DefaultDiscountMapping_DEFAULT", std::map<std::string, std::string>{{"EUR", "EUR-OIS"}}));
        env->addObject(std::make_shared<F::IrUnderlying>("EUR-OIS", "EUR-OIS", "A", "Act360", "ModifiedFollowing"));
        env->addObject(std::make_shared<F::IrUnderlying>("EURIBOR6M", "EUR-6M", "SA", "Act360", "ModifiedFollowing"));
        mkt->addObject(std::make_shared<F::Issuer>("ISS", "Issuer", std::make_shared<const F::Rating>("R1", kCbVal, "BBB"),
                                                   "GER", "Financial"));
        mkt->addObject(std::make_shared<F::IssuerToCreditMapping>());
        mkt->addObject(std::make_shared<F::RatingTransition>("Financial:GER", kCbVal));
        mkt->addObject(std::make_shared<F::SurvivalCurve>("Financial:GER:BBB", kCbVal, Dates{cbAt(2090, 1, 1)},
                                                          Doubles{0.0}));
        mkt->addObject(std::const_pointer_cast<F::BaseDatedCurve>(flatRecovery(0.4)));
        param->nTimeStepsPerYear = 40;
        param->nSpotSteps = 101;
        params->addObject(param);
        market = std::make_unique<F::MarketDataManager>(mkt, env, std::make_shared<NoSpots>(), kCbVal);
        parameters = std::make_unique<F::ParameterManager>(params);
        storage = std::make_unique<F::CalibrationStorage>(kCbVal, models);
        storage->add("EUR-OIS", cir(0.03));
    }

    std::shared_ptr<F::BasePricingData> gather(const std::shared_ptr<const F::BaseSpecification>& bond) const {
        return F::CallableBondPdePricer().getPricingData(*storage, kCbVal, bond, *market, *parameters,
                                                         std::make_shared<F::PricingRequest>());
    }
};

TEST_F(CallableBondPdeMarket, GathersWhatTheParameterAsksFor) {
    for (bool includeTransition : {false, true}) {
        param->includeTransition = includeTransition;
        const auto d = std::dynamic_pointer_cast<Data>(gather(fixedBond(4, 0.04)));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->valDate, kCbVal);
        EXPECT_TRUE(d->pricingRequest);
        EXPECT_EQ(d->pricer, "");
        EXPECT_EQ(d->riskfreeCurve->getObjectId(), "EUR-OIS");
        EXPECT_EQ(d->model->getObjectId(), "CIR_EUR-OIS");
        EXPECT_EQ(d->recovery->getObjectId(), "EUR:SENIOR_UNSECURED:Financial");
        EXPECT_EQ(d->param, param);
        EXPECT_TRUE(std::isnan(d->pastFixing));  // none needed, none given
        EXPECT_EQ(static_cast<bool>(d->sc), !includeTransition);
        EXPECT_EQ(static_cast<bool>(d->issuerRating), includeTransition);
        EXPECT_EQ(static_cast<bool>(d->transition), includeTransition);
    }
}

TEST_F(CallableBondPdeMarket, GatheringFailures) {
    // A floating bond needs its underlying's curve although the sweep does not use it.
    const auto floating = std::make_shared<const F::CallableBondSpecification>(
        "CL", "ISS", F::SecuritizationLevel::SENIOR_UNSECURED, F::Currency::EUR, cbAt(2026, 1, 15), kCbVal, 100.0,
        F::DayCounter::Act365Fixed, F::BondSpecification::FixedCoupons(), "EURIBOR6M",
        Dates{kCbVal, cbAt(2025, 1, 15), cbAt(2026, 1, 15)}, Dates(), Doubles(), Doubles(), Doubles(), Doubles());
    EXPECT_TRUE(gather(floating));
    // Valued inside a period whose rate fixed on an earlier day: the framework has no fixing to give.
    const auto seasoned = std::make_shared<const F::CallableBondSpecification>(
        "CL", "ISS", F::SecuritizationLevel::SENIOR_UNSECURED, F::Currency::EUR, cbAt(2026, 1, 15), cbAt(2023, 7, 15),
        100.0, F::DayCounter::Act365Fixed, F::BondSpecification::FixedCoupons(), "EURIBOR6M",
        Dates{cbAt(2023, 7, 15), cbAt(2025, 1, 15), cbAt(2026, 1, 15)}, Dates(), Doubles(), Doubles(), Doubles(),
        Doubles());
    EXPECT_RAISES(gather(seasoned),
                  "Exception CallableBondPdePricer: the floating coupon of CL paid on 2025-Jan-15 00:00:00 fixed on "
                  "2023-Jul-15 00:00:00, before the valuation date 2024-Jan-15 00:00:00, and the pricing framework "
                  "gathers no fixings of EURIBOR6M for bonds; build the CallableBondPdePricingData yourself, give that "
                  "fixing with setFixings(table) (a row of EURIBOR6M on 2023-Jul-15 00:00:00) or pastFixing, then "
                  "price the data");
    env->addObject(std::make_shared<F::IrUnderlying>("EURIBOR6M", "EUR-NONE", "SA", "Act360", "ModifiedFollowing"));
    EXPECT_RAISES_STARTING(gather(floating), "Exception No object with id EUR-NONE");

    // A parameter of another class.
    params->addObject(std::make_shared<F::PdePricingParameter>("CallableBondPdePricingParameter_DEFAULT"));
    EXPECT_RAISES(gather(fixedBond(4, 0.04)), "Exception Cannot cast parameter to CallableBondPdePricingParameter.");

    // A specification of another class is refused before any lookup.
    const auto plain = std::make_shared<const F::BondSpecification>(
        "B", "ISS", F::SecuritizationLevel::SENIOR_UNSECURED, F::Currency::EUR, cbAt(2026, 1, 15), kCbVal, 100.0,
        F::DayCounter::Act365Fixed, F::BondSpecification::FixedCoupons{{cbAt(2026, 1, 15), 0.01}}, "", Dates(),
        Doubles(), Doubles(), Doubles(), "", 0, 0, F::BaseSpecification::StringMap(), Doubles());
    EXPECT_RAISES(gather(plain),
                  "Exception Cannot cast specification B of class BondSpecification to CallableBondSpecification.");
}

// The full road: the default mapping sends the callable bond to this pricer,
// which prices it with the stored model; the dump prices again the same.
TEST_F(CallableBondPdeMarket, PricesThroughTheFramework) {
    TessrinTest::InTempFolder folder;
    const auto bond = fixedBond(6, 0.04, {cbAt(2025, 1, 15), cbAt(2026, 1, 15)}, {1.0, 1.0});
    auto request = std::make_shared<F::PricingRequest>();
    request->setPricingData(true);
    F::PricingResults results;
    F::BasePricer::price(results, *storage, kCbVal, bond, *market, *parameters, request);
    const double expected =
        survivalPrice(bond, flatCurve(0.03), cir(0.03), 0.4, 0.0, cbParameter(40, 101));
    EXPECT_NEAR(results.getPrice(), expected, 1e-12);
    EXPECT_GT(results.getPrice(), 90.0);
    EXPECT_LT(results.getPrice(), 110.0);

    const auto dumped = F::BasePricingData::readJSON(
        folder.dir().file("CallableBondPdePricer_CB_" + boost::posix_time::to_iso_string(kCbVal) + ".json"));
    ASSERT_TRUE(std::dynamic_pointer_cast<const Data>(dumped));
    EXPECT_EQ(dumped->pricer, "CallableBondPdePricer");
    F::PricingResults again;
    F::BasePricer::price(again, dumped);
    EXPECT_EQ(again.getPrice(), results.getPrice());
}

}  // namespace CallableBondPdePricingDataTestUnit
}  // namespace
