#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <cereal/types/memory.hpp>

#include "Finance/Pricing/GlobalSettings.h"
#include "Finance/Pricing/PricingRequest.h"
#include "support/ArchiveRoundTrip.h"
#include "support/EditedJson.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace PricingRequestTestUnit {

using Zureduzad::Finance::ForwardStickyType;
using Zureduzad::Finance::GlobalSettings;
using Zureduzad::Finance::PricingRequest;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;

namespace {

// Key positions in a JSON text must increase in the given order.
void expectKeyOrder(const std::string& text, const std::vector<std::string>& keys) {
    std::size_t last = 0;
    for (const auto& k : keys) {
        const auto at = text.find("\"" + k + "\"", last);
        ASSERT_NE(at, std::string::npos) << "key " << k << " missing or out of order";
        last = at;
    }
}

// Sets the three settings for the life of a test and restores them.
class SettingsGuard {
public:
    SettingsGuard()
        : sticky_(GlobalSettings::volStickyType.getType()),
          curve_(GlobalSettings::discountCurveTimeShiftType.getType()),
          vol_(GlobalSettings::volatilityTimeShiftType.getType()) {}
    ~SettingsGuard() {
        GlobalSettings::volStickyType = ForwardStickyType(sticky_);
        GlobalSettings::discountCurveTimeShiftType = Zureduzad::Finance::DiscountCurveTimeShiftType(curve_);
        GlobalSettings::volatilityTimeShiftType = Zureduzad::Finance::VolatilitySurfaceTimeShiftType(vol_);
    }

private:
    ForwardStickyType::Type sticky_;
    Zureduzad::Finance::DiscountCurveTimeShiftType::Type curve_;
    Zureduzad::Finance::VolatilitySurfaceTimeShiftType::Type vol_;
};

}  // namespace

TEST(PricingRequest, DefaultRequest) {
    const PricingRequest r;
    EXPECT_EQ(r.getObjectId(), "Default-Request");
    EXPECT_EQ(r.getClassName(), "PricingRequest");
    EXPECT_EQ(r.getObjectType(), Zureduzad::Utilities::ObjectType::PRICING_REQUEST);
    for (bool flag : {r.delta_, r.crossGamma_, r.clean_, r.rho_, r.vega_, r.crossVolga_, r.vanna_, r.theta_,
                      r.spline_, r.gridSizes_, r.impliedVol_, r.pricingData_, r.expectedCashflows_, r.simulationData_,
                      r.additionalInformation_, r.zSpread_, r.ytm_, r.convexity_, r.macaulayDuration_}) {
        EXPECT_FALSE(flag);
    }
    EXPECT_DOUBLE_EQ(r.vegaScale_, 0.01);
    EXPECT_DOUBLE_EQ(r.rhoScale_, 0.0001);
    EXPECT_DOUBLE_EQ(r.thetaScale_, 1.0);
    EXPECT_TRUE(r.maxExpectedCashflowDate_.is_not_a_date_time());
    EXPECT_TRUE(r.cashflowTimes_.empty());
    EXPECT_NE(r.getUID(), PricingRequest().getUID());
}

TEST(PricingRequest, SettersSetOneMemberEach) {
    PricingRequest r;
    r.setDeltaGamma(true);
    r.setTheta(true);
    r.setVega(true);
    r.setVanna(true);
    r.setRho(true);
    r.setCleanPrice(true);
    r.setSpline(true);
    r.setGridSizes(true);
    r.setPricingData(true);
    r.setAdditionalInformation(true);
    r.setZSpread(true);
    r.setYTM(true);
    r.setConvexity(true);
    r.setMacaulayDuration(true);
    r.setVegaScale(0.5);
    r.setRhoScale(0.25);
    r.setThetaScale(2.0);
    r.setCashflowTimes({time_from_string("2027-01-04 00:00:00")});
    for (bool flag : {r.delta_, r.theta_, r.vega_, r.vanna_, r.rho_, r.clean_, r.spline_, r.gridSizes_,
                      r.pricingData_, r.additionalInformation_, r.zSpread_, r.ytm_, r.convexity_,
                      r.macaulayDuration_}) {
        EXPECT_TRUE(flag);
    }
    // Members without a setter stay as they were.
    for (bool flag : {r.crossGamma_, r.crossVolga_, r.impliedVol_, r.expectedCashflows_, r.simulationData_}) {
        EXPECT_FALSE(flag);
    }
    EXPECT_DOUBLE_EQ(r.vegaScale_, 0.5);
    EXPECT_DOUBLE_EQ(r.rhoScale_, 0.25);
    EXPECT_DOUBLE_EQ(r.thetaScale_, 2.0);
    ASSERT_EQ(r.cashflowTimes_.size(), 1u);
}

TEST(PricingRequest, GuardedSettersUnderSettingsNone) {
    SettingsGuard guard;
    GlobalSettings::volStickyType = ForwardStickyType(ForwardStickyType::NONE);
    PricingRequest r;
    // The check does not look at the argument.
    EXPECT_RAISES(r.setDeltaGamma(false),
                  "Exception Global forward stickyness setting does not allow a spotshift, cannot compute delta");
    EXPECT_RAISES(r.setDeltaGamma(true),
                  "Exception Global forward stickyness setting does not allow a spotshift, cannot compute delta");
    EXPECT_FALSE(r.delta_);

    const std::string theta = "Exception Global curve timeshift setting does not allow a timehsift, cannot compute theta";
    GlobalSettings::discountCurveTimeShiftType =
        Zureduzad::Finance::DiscountCurveTimeShiftType(Zureduzad::Finance::DiscountCurveTimeShiftType::NONE);
    EXPECT_RAISES(r.setTheta(true), theta);
    EXPECT_FALSE(r.theta_);
    GlobalSettings::discountCurveTimeShiftType = Zureduzad::Finance::DiscountCurveTimeShiftType(
        Zureduzad::Finance::DiscountCurveTimeShiftType::StickyFwdConsistent);
    GlobalSettings::volatilityTimeShiftType =
        Zureduzad::Finance::VolatilitySurfaceTimeShiftType(Zureduzad::Finance::VolatilitySurfaceTimeShiftType::NONE);
    EXPECT_RAISES(r.setTheta(false), theta);
    EXPECT_FALSE(r.theta_);
}

TEST(PricingRequest, ScalesMustBeFinite) {
    PricingRequest r;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_RAISES(r.setVegaScale(nan), "Assertion failed vegaScale must be a finite number, but is nan");
    EXPECT_RAISES(r.setRhoScale(std::numeric_limits<double>::infinity()),
                  "Assertion failed rhoScale must be a finite number, but is inf");
    EXPECT_RAISES(r.setThetaScale(nan), "Assertion failed thetaScale must be a finite number, but is nan");
    EXPECT_DOUBLE_EQ(r.vegaScale_, 0.01);
    EXPECT_DOUBLE_EQ(r.rhoScale_, 0.0001);
    EXPECT_DOUBLE_EQ(r.thetaScale_, 1.0);
}

// A saved request edited by hand: a scale its setter refuses is refused on
// reading (a NaN or infinite vegaScale or thetaScale gave NaN greeks).
TEST(PricingRequest, ReadingRefusesScalesThatAreNotFinite) {
    const std::string text = TessrinTest::jsonText(PricingRequest());
    TessrinTest::expectEditsRefused<PricingRequest>(
        text, {
                  {"vegaScale_", 0, "Infinity", "Assertion failed vegaScale must be a finite number, but is inf"},
                  {"vegaScale_", 0, "-Infinity", "Assertion failed vegaScale must be a finite number, but is -inf"},
                  {"vegaScale_", 0, "NaN", "Assertion failed vegaScale must be a finite number, but is nan"},
                  {"thetaScale_", 0, "NaN", "Assertion failed thetaScale must be a finite number, but is nan"},
                  {"rhoScale_", 0, "-Infinity", "Assertion failed rhoScale must be a finite number, but is -inf"},
              });
    EXPECT_DOUBLE_EQ(
        TessrinTest::fromJsonText<PricingRequest>(TessrinTest::withNumber(text, "vegaScale_", "-1e300")).vegaScale_,
        -1e300);
}

TEST(PricingRequest, JsonLayoutAndRoundTrips) {
    auto r = std::make_shared<PricingRequest>();
    r->setVega(true);
    r->setThetaScale(3.5);
    r->setCashflowTimes({time_from_string("2027-01-04 00:00:00"), time_from_string("2028-01-04 12:30:00")});
    r->crossGamma_ = true;
    r->managementDeltaLimit_ = 7.5;
    r->maxExpectedCashflowDate_ = time_from_string("2030-06-30 00:00:00");
    const std::string text = TessrinTest::jsonText(*r);
    expectKeyOrder(text, {"cereal_class_version", "BaseObject", "delta_", "crossGamma_", "theta_", "vega_",
                          "crossVolga_", "vanna_", "rho_", "clean_", "gridSizes_", "vegaScale_", "rhoScale_",
                          "thetaScale_", "spline_", "impliedVol_", "managementDeltaLimit_", "pricingData_",
                          "additionalInformation_", "expectedCashflows_", "simulationData_",
                          "maxExpectedCashflowDate_", "cashflowTimes_", "macaulayDuration_", "zSpread_", "ytm_",
                          "convexity_"});
    for (const PricingRequest& back :
         {TessrinTest::fromJsonText<PricingRequest>(text), TessrinTest::binaryRoundTrip(*r)}) {
        EXPECT_EQ(back.getUID(), r->getUID());
        EXPECT_TRUE(back.vega_);
        EXPECT_TRUE(back.crossGamma_);
        EXPECT_DOUBLE_EQ(back.thetaScale_, 3.5);
        EXPECT_DOUBLE_EQ(back.managementDeltaLimit_, 7.5);
        EXPECT_EQ(back.maxExpectedCashflowDate_, r->maxExpectedCashflowDate_);
        EXPECT_EQ(back.cashflowTimes_, r->cashflowTimes_);
    }
    const auto copy = Zureduzad::Utilities::Clonable::cloneObject<PricingRequest>(r);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->cashflowTimes_, r->cashflowTimes_);
}

TEST(PricingRequest, IntegerScaleReadsAsDouble) {
    std::string text = TessrinTest::jsonText(PricingRequest());
    const auto at = text.find("\"thetaScale_\": ");
    ASSERT_NE(at, std::string::npos);
    const auto end = text.find(',', at);
    text.replace(at, end - at, "\"thetaScale_\": 2");
    EXPECT_DOUBLE_EQ(TessrinTest::fromJsonText<PricingRequest>(text).thetaScale_, 2.0);
}

TEST(PricingRequest, MissingKeyIsRefused) {
    std::string text = TessrinTest::jsonText(PricingRequest());
    const auto at = text.find("\"ytm_\"");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 6, "\"ytmX\"");
    EXPECT_TRUE(TessrinTest::raisesStarting(TessrinTest::quietErrorOf([&] {
                                                TessrinTest::fromJsonText<PricingRequest>(text);
                                            }),
                                            "JSON Parsing failed - provided NVP (ytm_) not found"));
}

}  // namespace PricingRequestTestUnit
}  // namespace
