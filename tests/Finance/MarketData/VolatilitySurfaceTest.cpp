// Volatility surfaces: dates to times, the backbone multiplier, variance
// grids, checks, persisted forms and the sparse export.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/MarketData/CurveTestSupport.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/EquityForwardCurveDescription.h"
#include "Finance/MarketData/FxForwardCurve.h"
#include "Finance/MarketData/FxForwardCurveDescription.h"
#include "Finance/MarketData/VolatilityParametrizationFlat.h"
#include "Finance/MarketData/VolatilityParametrizationSSVI.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/MarketData/VolatilitySurfaceSparse.h"
#include "support/ArchiveRoundTrip.h"
#include "support/CompactJson.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace VolatilitySurfaceTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::hours;
using boost::posix_time::ptime;
using TessrinTest::day;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::Matrix;

namespace {

Grid1D grid(const std::vector<double>& times) { return Grid1D(times); }

typedef std::shared_ptr<VolatilitySurface> SurfacePtr;
typedef std::shared_ptr<const VolatilityParametrization> ParamPtr;
typedef std::shared_ptr<const VolatilityParametrizationTerm> TermPtr;

const ptime kRef = day(2024, 1, 2);

// Under Act365Fixed, n days are n / 365 years.
ptime afterYears(const ptime& from, double years) { return from + hours(static_cast<long>(years * 365 * 24)); }

class VolatilitySurfaceTest : public ::testing::Test {
protected:
    std::shared_ptr<const ForwardCurve> fwd = std::make_shared<EquityForwardCurve>(
        kRef, 100.0, std::make_shared<DiscountCurve>("IR", kRef, 0.02, DayCounter::Act365Fixed), nullptr, nullptr,
        nullptr, true);
    ParamPtr ssvi = std::make_shared<VolatilityParametrizationSSVI>(std::vector<double>{0.2, 1.0, 2.0},
                                                                    std::vector<double>{0.3, 0.25, 0.22}, -0.6, 0.9,
                                                                    0.4);
    // A backbone at other volatilities than the SSVI term structure.
    TermPtr backBone = std::make_shared<VolatilityParametrizationTerm>(std::vector<double>{0.2, 1.0, 2.0},
                                                                       std::vector<double>{0.33, 0.26, 0.2});

    SurfacePtr surface(const TermPtr& bb = nullptr) const {
        return std::make_shared<VolatilitySurface>("VOL", kRef, fwd, DayCounter::Act365Fixed, ssvi, bb);
    }

    // The backbone multiplier from its definition: linear between the
    // backbone times, flat outside.
    double multiplier(double t) const {
        const std::vector<double> bt = backBone->getExpiryTimes(), bv = backBone->getAtmfVols();
        std::vector<double> m;
        for (std::size_t i = 0; i < bt.size(); ++i) m.push_back(bv[i] / ssvi->calcImpliedVol(bt[i], 1.0));
        if (t <= bt.front()) return m.front();
        if (t >= bt.back()) return m.back();
        std::size_t i = 1;
        while (t > bt[i]) ++i;
        return m[i - 1] + (m[i] - m[i - 1]) * (t - bt[i - 1]) / (bt[i] - bt[i - 1]);
    }
};

const std::vector<double> kX{0.5, 0.8, 1.0, 1.2, 2.0};

}  // namespace

TEST_F(VolatilitySurfaceTest, WithoutBackboneAnswersTheParametrizationAtTheTimeFromTheCalculationDate) {
    const SurfacePtr vol = surface();
    EXPECT_EQ("VolatilitySurface", vol->getClassName());
    EXPECT_EQ(Zureduzad::Utilities::ObjectType::VOLATILITY, vol->getObjectType());
    EXPECT_EQ(kRef, vol->getCalibrationDate());
    EXPECT_EQ("Act365Fixed", vol->getDayCounterType());
    EXPECT_EQ(ssvi, vol->getVolParametrization());
    EXPECT_FALSE(vol->getBackBone());
    for (const ptime& calcDate : {kRef, day(2024, 6, 3), day(2025, 1, 2)})
        for (const ptime& expiry : {day(2025, 1, 2), day(2025, 7, 1), day(2027, 1, 4)})
            for (double x : kX) {
                const double t = DayCounter::yf_Act365Fixed(calcDate, expiry);
                EXPECT_EQ(ssvi->calcImpliedVol(t, x), vol->calcImpliedVol(calcDate, expiry, x));
            }
    // An expiry on the calculation date asks at t = 0.
    EXPECT_EQ(ssvi->calcImpliedVol(0.0, 1.1), vol->calcImpliedVol(day(2025, 1, 2), day(2025, 1, 2), 1.1));
}

TEST_F(VolatilitySurfaceTest, BackboneRescalesTheAtTheMoneyVolatilities) {
    const SurfacePtr vol = surface(backBone);
    EXPECT_EQ(backBone, vol->getBackBone());
    // At the backbone times the ATMF volatility is the backbone's.
    const std::vector<double> bt = backBone->getExpiryTimes(), bv = backBone->getAtmfVols();
    for (std::size_t i = 0; i < bt.size(); ++i)
        EXPECT_NEAR(bv[i], vol->calcImpliedVol(kRef, afterYears(kRef, bt[i]), 1.0), 1e-14) << bt[i];
    // Elsewhere the parametrization times the multiplier, flat outside.
    for (double t : {0.05, 0.2, 0.6, 1.0, 1.7, 2.0, 3.0, 10.0})
        for (double x : kX)
            EXPECT_NEAR(ssvi->calcImpliedVol(t, x) * multiplier(t), vol->calcImpliedVol(kRef, afterYears(kRef, t), x),
                        1e-14)
                << t << " " << x;
}

TEST_F(VolatilitySurfaceTest, BackboneMultiplierStaysPositiveFarFromItsTimes) {
    // Multipliers 2 and 1 at times 1 and 2: a straight line through them
    // would reach 0 at time 3 and turn negative; the flat end keeps it at 1.
    const ParamPtr flat = std::make_shared<VolatilityParametrizationFlat>(0.2);
    const TermPtr falling = std::make_shared<VolatilityParametrizationTerm>(
        std::vector<double>{1.0, 2.0}, std::vector<double>{0.4, std::sqrt(0.08)});
    const VolatilitySurface vol("VOL", kRef, fwd, DayCounter::Act365Fixed, flat, falling);
    EXPECT_NEAR(0.4, vol.calcImpliedVol(kRef, afterYears(kRef, 0.1), 1.0), 1e-15);
    EXPECT_NEAR(0.2 * std::sqrt(0.08) / 0.2, vol.calcImpliedVol(kRef, afterYears(kRef, 5.0), 1.0), 1e-15);
    EXPECT_GT(vol.calcImpliedVol(kRef, afterYears(kRef, 50.0), 1.0), 0.0);
    // A backbone that would make the multiplier 0 is refused.
    const TermPtr zero =
        std::make_shared<VolatilityParametrizationTerm>(std::vector<double>{1.0}, std::vector<double>{0.0});
    EXPECT_RAISES(VolatilitySurface("VOL", kRef, fwd, DayCounter::Act365Fixed, flat, zero),
                  "Assertion failed Error: backbone multiplier at time 1 must be positive and finite, is 0");
}

TEST_F(VolatilitySurfaceTest, VarianceGridIsTheSquareOfTheVolatilities) {
    const std::vector<double> times{0.0, 0.1, 0.5, 1.0, 2.5, 6.0};
    std::vector<double> logX;
    for (double x : kX) logX.push_back(std::log(x));
    const auto dc = TessrinTest::dayCounter(DayCounter::Act365Fixed);
    const ptime calcDate = day(2024, 3, 1);
    for (const SurfacePtr& vol : {surface(), surface(backBone)}) {
        Matrix M;
        vol->calcImpliedVar(M, calcDate, dc, Grid1D(times), kX, logX);
        ASSERT_EQ(times.size(), M.size1());
        ASSERT_EQ(kX.size(), M.size2());
        for (std::size_t i = 0; i < times.size(); ++i)
            for (std::size_t j = 0; j < kX.size(); ++j) {
                const double v = vol->calcImpliedVol(calcDate, afterYears(calcDate, times[i]), kX[j]);
                EXPECT_NEAR(v * v, M(i, j), 1e-13) << i << " " << j;
            }
    }
}

TEST_F(VolatilitySurfaceTest, ConstructorsFromNumbersAndDates) {
    const VolatilitySurface flat("F", kRef, fwd, DayCounter::Act365Fixed, 0.27);
    EXPECT_EQ(0.27, flat.calcImpliedVol(kRef, day(2030, 1, 1), 3.0));
    EXPECT_EQ("VolatilityParametrizationFlat", flat.getVolParametrization()->getClassName());

    const std::vector<ptime> expiries{day(2024, 7, 2), day(2025, 1, 2), day(2026, 1, 2)};
    const std::vector<double> vols{0.3, 0.25, 0.22};
    std::vector<double> times;
    for (const ptime& e : expiries) times.push_back(DayCounter::yf_Act365Fixed(kRef, e));
    const VolatilitySurface term("T", kRef, fwd, DayCounter::Act365Fixed, expiries, vols);
    const VolatilitySurface ssviSurface("S", kRef, fwd, DayCounter::Act365Fixed, expiries, vols, -0.6, 0.9, 0.4);
    const VolatilityParametrizationTerm termParam(times, vols);
    const VolatilityParametrizationSSVI ssviParam(times, vols, -0.6, 0.9, 0.4);
    for (std::size_t i = 0; i < expiries.size(); ++i)
        EXPECT_NEAR(vols[i], term.calcImpliedVol(kRef, expiries[i], 0.9), 1e-15);
    for (double t : {0.3, 1.2, 4.0})
        for (double x : kX) {
            EXPECT_EQ(termParam.calcImpliedVol(t, x), term.calcImpliedVol(kRef, afterYears(kRef, t), x));
            EXPECT_EQ(ssviParam.calcImpliedVol(t, x), ssviSurface.calcImpliedVol(kRef, afterYears(kRef, t), x));
        }
}

TEST_F(VolatilitySurfaceTest, Errors) {
    const SurfacePtr vol = surface();
    Matrix M;
    const auto act365 = TessrinTest::dayCounter(DayCounter::Act365Fixed);
    EXPECT_RAISES(VolatilitySurface("V", kRef, nullptr, DayCounter::Act365Fixed, nullptr, nullptr),
                  "Assertion failed ForwardCurve cannot be NULL");
    EXPECT_RAISES(VolatilitySurface("V", day(2023, 12, 29), fwd, DayCounter::Act365Fixed, ssvi, nullptr),
                  "Assertion failed VolatilitySurface(): refDate >= refDate of fwdCurve required!");
    EXPECT_NO_THROW(VolatilitySurface("V", day(2024, 2, 1), fwd, DayCounter::Act365Fixed, ssvi, nullptr));
    EXPECT_RAISES(VolatilitySurface("V", kRef, fwd, DayCounter::Act365Fixed, nullptr, nullptr),
                  "Assertion failed volatility parametrization must not be null!");
    // A flat volatility that is not positive: the surface, the value, what to give.
    for (const auto& c : {std::make_pair(0.0, "0"), std::make_pair(-0.2, "-0.2")})
        EXPECT_RAISES(VolatilitySurface("V", kRef, fwd, DayCounter::Act365Fixed, c.first),
                      std::string("Assertion failed volatility must be positive! The VolatilityParametrizationFlat of "
                                  "surface 'V' is given the volatility ") +
                          c.second + "; give a volatility above 0 as a decimal (0.2 for 20 %)");
    // A calculation date before the surface's own: the surface, both dates, what to do.
    const std::string before =
        " VolatilitySurface 'VOL' is dated 20240102T000000, after the calculation date 20240101T000000: use it on or "
        "after 20240102T000000, or use a surface dated on or before the calculation date";
    EXPECT_RAISES(vol->calcImpliedVol(day(2024, 1, 1), day(2025, 1, 1), 1.0),
                  "Assertion failed VolatilitySurface::calcImpliedVol(): calcDate<refDate not possible!" + before);
    EXPECT_RAISES(vol->calcImpliedVol(day(2025, 1, 2), day(2025, 1, 1), 1.0),
                  "Assertion failed VolatilitySurface::calcImpliedVol(): calcDate>expiry not possible!");
    EXPECT_RAISES_STARTING(vol->calcImpliedVol(kRef, ptime(), 1.0), "Assertion failed VolatilitySurface::calcImpliedVol(): calcDate");
    EXPECT_RAISES(vol->calcImpliedVar(M, day(2024, 1, 1), act365, grid({1.0}), {1.0}, {0.0}),
                  "Assertion failed calcDate<refDate not possible!" + before);
    // Another day counter fails before the grid is looked at.
    EXPECT_RAISES(vol->calcImpliedVar(M, kRef, TessrinTest::dayCounter(DayCounter::Act360), grid({}), {}, {}),
                  "Assertion failed inconsistent day counter!");
    EXPECT_RAISES(vol->calcImpliedVar(M, kRef, nullptr, grid({1.0}), {1.0}, {0.0}),
                  "Assertion failed day counter must not be null!");
    // The parametrization's own errors pass through.
    EXPECT_RAISES(vol->calcImpliedVol(kRef, day(2025, 1, 1), 0.0),
                  "Exception Error: xStrike must be positive, xStrike is 0");
}

TEST_F(VolatilitySurfaceTest, PersistedForm) {
    const SurfacePtr vol = std::make_shared<VolatilitySurface>(
        "VOL", kRef, fwd, DayCounter::Act365Fixed,
        std::make_shared<VolatilityParametrizationTerm>(std::vector<double>{1.0, 2.0}, std::vector<double>{0.2, 0.3}),
        nullptr);
    const std::string json = TessrinTest::compactJson(TessrinTest::jsonText(vol));
    // Keys in order, the parametrization behind its registered name, the
    // empty backbone as a null pointer.
    std::size_t at = 0;
    for (const std::string& key :
         {R"({"v":{"polymorphic_id":1073741824,"ptr_wrapper":{"id":2147483649,"data":{"cereal_class_version":0,)"
          R"("MarketDataObject":{"cereal_class_version":1,"BaseObject":{"cereal_class_version":0,)"
          R"("Clonable":{"cereal_class_version":0},"objId_":"VOL","UID_":")" +
              vol->getUID() + R"("},"validFrom_":{"Date":"20240102T000000"},)"
                              R"("validTo_":{"Date":"99991231T235959.999999"}},"fwdCurve_":{"polymorphic_id":2147483649,)"
                              R"("polymorphic_name":"Finance::EquityForwardCurve",)",
          std::string(R"("dcType_":"Act365Fixed","volParam_":{"polymorphic_id":2147483650,)"
                      R"("polymorphic_name":"Finance::VolatilityParametrizationTerm","ptr_wrapper":{"id":)"),
          std::string(R"("data":{"cereal_class_version":0,"VolatilityParametrization":{"cereal_class_version":0},)"
                      R"("expiryTimes_":[1.0,2.0],"atmfVols_":[0.2,0.3]}}},"backBone_":{"polymorphic_id":0}}}}})")}) {
        const std::size_t found = json.find(key, at);
        ASSERT_NE(std::string::npos, found) << key << "\nin\n" << json;
        at = found + key.size();
    }
    EXPECT_EQ(json.size(), at);
}

TEST_F(VolatilitySurfaceTest, RoundTripsKeepEveryMember) {
    for (const SurfacePtr& vol : {surface(), surface(backBone)}) {
        const SurfacePtr fromJson = TessrinTest::fromJsonText<SurfacePtr>(TessrinTest::jsonText(vol));
        const SurfacePtr fromBinary = TessrinTest::binaryRoundTrip(vol);
        const SurfacePtr cloned = std::const_pointer_cast<VolatilitySurface>(
            Zureduzad::Utilities::Clonable::cloneObject<VolatilitySurface>(vol));
        ASSERT_TRUE(cloned);
        for (const SurfacePtr& back : {fromJson, fromBinary, cloned}) {
            EXPECT_EQ(vol->getObjectId(), back->getObjectId());
            EXPECT_EQ(vol->getUID(), back->getUID());
            EXPECT_EQ(kRef, back->getCalibrationDate());
            EXPECT_EQ("Act365Fixed", back->getDayCounterType());
            EXPECT_EQ(vol->getForwardCurve()->value(kRef, day(2026, 1, 2)),
                      back->getForwardCurve()->value(kRef, day(2026, 1, 2)));
            EXPECT_EQ("VolatilityParametrizationSSVI", back->getVolParametrization()->getClassName());
            EXPECT_EQ(static_cast<bool>(vol->getBackBone()), static_cast<bool>(back->getBackBone()));
            for (double t : {0.1, 1.0, 3.0})
                for (double x : kX)
                    EXPECT_EQ(vol->calcImpliedVol(kRef, afterYears(kRef, t), x),
                              back->calcImpliedVol(kRef, afterYears(kRef, t), x));
        }
    }
}

TEST_F(VolatilitySurfaceTest, LoadRefusesMissingMembers) {
    const std::string json = TessrinTest::compactJson(TessrinTest::jsonText(surface()));
    // Cut one member's value out of the document and put the replacement in.
    const auto replaced = [&](const std::string& key, const std::string& next, const std::string& value) {
        const std::size_t from = json.find("\"" + key + "\":") + key.size() + 3;
        const std::size_t to = json.find(",\"" + next + "\":", from);
        return json.substr(0, from) + value + json.substr(to);
    };
    EXPECT_RAISES(TessrinTest::fromJsonText<SurfacePtr>(replaced("fwdCurve_", "dcType_", R"({"polymorphic_id":0})")),
                  "Assertion failed ForwardCurve cannot be NULL");
    EXPECT_RAISES(TessrinTest::fromJsonText<SurfacePtr>(replaced("volParam_", "backBone_", R"({"polymorphic_id":0})")),
                  "Assertion failed volatility parametrization must not be null!");
    EXPECT_RAISES_STARTING(TessrinTest::fromJsonText<SurfacePtr>(replaced("dcType_", "volParam_", R"("")")),
                           "Exception Error: could not parse DayCounter::Type");
    // A day-counter name in another case is read.
    const SurfacePtr upper =
        TessrinTest::fromJsonText<SurfacePtr>(replaced("dcType_", "volParam_", R"("ACT365FIXED")"));
    EXPECT_EQ("Act365Fixed", upper->getDayCounterType());
}

TEST_F(VolatilitySurfaceTest, SparseExport) {
    const SurfacePtr vol = surface();
    const std::shared_ptr<VolatilitySurfaceSparse> sparse = vol->getVolatilitySurfaceSparse();
    EXPECT_EQ("VolatilitySurfaceSparse", sparse->getClassName());
    EXPECT_EQ(Zureduzad::Utilities::ObjectType::VOLATILITY, sparse->getObjectType());
    EXPECT_EQ("VOL", sparse->getObjectId());
    EXPECT_NE(vol->getUID(), sparse->getUID());
    EXPECT_EQ(kRef, sparse->getRefDate());
    EXPECT_TRUE(sparse->isValid(day(9999, 12, 31)));
    EXPECT_EQ(vol->getVolParametrization(), sparse->getVolParametrization());
    EXPECT_FALSE(sparse->getBackBone());
    EXPECT_EQ("Act365Fixed", sparse->getDayCounterType());
    const auto description =
        std::dynamic_pointer_cast<const EquityForwardCurveDescription>(sparse->getForwardCurveDescription());
    ASSERT_TRUE(description);
    EXPECT_EQ(100.0, description->spot);
    EXPECT_EQ(fwd->getIR()->getUID(), description->ycUID);
    EXPECT_EQ(backBone, surface(backBone)->getVolatilitySurfaceSparse()->getBackBone());

    // A surface over an FX forward, loaded with its day counter in capitals.
    const auto fxFwd = std::make_shared<const FxForwardCurve>(kRef, 1.1, nullptr, nullptr, nullptr);
    const SurfacePtr fx = std::make_shared<VolatilitySurface>("FXV", kRef, fxFwd, DayCounter::Act365Fixed, 0.1);
    std::string text = TessrinTest::jsonText(fx);
    text.replace(text.find("\"Act365Fixed\""), 13, "\"ACT365FIXED\"");
    const auto fxSparse = TessrinTest::fromJsonText<SurfacePtr>(text)->getVolatilitySurfaceSparse();
    EXPECT_EQ("Act365Fixed", fxSparse->getDayCounterType());
    EXPECT_TRUE(std::dynamic_pointer_cast<const FxForwardCurveDescription>(fxSparse->getForwardCurveDescription()));
}

TEST_F(VolatilitySurfaceTest, SparsePersistedForm) {
    typedef std::shared_ptr<Zureduzad::Finance::MarketDataObject> MdPtr;
    const MdPtr sparse = surface(backBone)->getVolatilitySurfaceSparse();
    const std::string json = TessrinTest::compactJson(TessrinTest::jsonText(sparse));
    std::size_t at = 0;
    for (const char* key : {R"("polymorphic_name":"Finance::VolatilitySurfaceSparse")", R"("MarketDataObject":{)",
                            R"("fwdDescription_":{"polymorphic_id":2147483650,)"
                            R"("polymorphic_name":"Finance::EquityForwardCurveDescription")",
                            R"("dcType_":"Act365Fixed")", R"("volParam_":{)",
                            R"("polymorphic_name":"Finance::VolatilityParametrizationSSVI")", R"("backBone_":{"polymorphic_id":1073741824,"ptr_wrapper")"}) {
        const std::size_t found = json.find(key, at);
        ASSERT_NE(std::string::npos, found) << key << "\nin\n" << json;
        at = found;
    }
    for (const MdPtr& back : {TessrinTest::fromJsonText<MdPtr>(json), TessrinTest::binaryRoundTrip(sparse)}) {
        const auto s = std::dynamic_pointer_cast<VolatilitySurfaceSparse>(back);
        ASSERT_TRUE(s);
        EXPECT_EQ("VOL", s->getObjectId());
        EXPECT_EQ(sparse->getUID(), s->getUID());
        EXPECT_EQ("Act365Fixed", s->getDayCounterType());
        EXPECT_TRUE(std::dynamic_pointer_cast<const EquityForwardCurveDescription>(s->getForwardCurveDescription()));
        EXPECT_EQ(ssvi->calcImpliedVol(1.5, 1.2), s->getVolParametrization()->calcImpliedVol(1.5, 1.2));
        ASSERT_TRUE(s->getBackBone());
        EXPECT_EQ(backBone->getAtmfVols(), s->getBackBone()->getAtmfVols());
    }
    // An export without its description has lost its forward: refused at load.
    const std::size_t from = json.find("\"fwdDescription_\":") + 18;
    const std::size_t to = json.find(",\"dcType_\":", from);
    EXPECT_RAISES(TessrinTest::fromJsonText<MdPtr>(json.substr(0, from) + R"({"polymorphic_id":0})" + json.substr(to)),
                  "Assertion failed VolatilitySurfaceSparse VOL: forward curve description must not be null!");
}

}  // namespace VolatilitySurfaceTestUnit
}  // namespace
