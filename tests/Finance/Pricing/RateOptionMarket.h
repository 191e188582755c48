// Shared inputs of the swaption and cap pricer tests: legs with explicit
// dates on the rates-curve fixture, a store holding the curve, the Libor and
// swap indices with their curve mappings, a caplet surface and a swaption
// cube, and the normal distribution for the closed forms computed by hand.
#pragma once

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Finance/Configuration/DefaultCurrencyMapping.h"
#include "Finance/Configuration/IssuerLiborCurveMapping.h"
#include "Finance/Configuration/IssuerSwapCurveMapping.h"
#include "Finance/Definition/IrUnderlying.h"
#include "Finance/Interface/InMemoryInterface.h"
#include "Finance/MarketData/CapletVolatilitySurface.h"
#include "Finance/MarketData/RatesCurvesFixture.h"
#include "Finance/MarketData/RatesVolatilityCubeParametrizationFlat.h"
#include "Finance/MarketData/RatesVolatilityFixture.h"
#include "Finance/MarketData/RatesVolatilitySurfaceParametrizationFlat.h"
#include "Finance/MarketData/SwaptionVolatilityCube.h"
#include "Finance/Pricing/BaseFixingSpecification.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/SpotInterface.h"
#include "Finance/Specification/ConstNotionalStructure.h"
#include "Finance/Specification/IrFixedLegSpecification.h"
#include "Finance/Specification/IrFloatLegSpecification.h"

namespace RateOptionTest {

using namespace RatesVolatilityTest;
using Dates = std::vector<ptime>;

inline double normCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
inline double normPdf(double x) { return std::exp(-0.5 * x * x) / std::sqrt(2.0 * M_PI); }

// Black and Bachelier calls (sign +1) and puts (sign -1) on a forward, undiscounted.
inline double blackByHand(double sign, double f, double k, double vol, double t) {
    const double s = vol * std::sqrt(t);
    const double d1 = std::log(f / k) / s + 0.5 * s, d2 = d1 - s;
    return sign * (f * normCdf(sign * d1) - k * normCdf(sign * d2));
}
inline double bachelierByHand(double sign, double f, double k, double vol, double t) {
    const double s = vol * std::sqrt(t), d = (f - k) / s;
    return sign * (f - k) * normCdf(sign * d) + s * normPdf(d);
}

// Dates every `months` months from `first`, `count` + 1 of them.
inline Dates schedule(const ptime& first, int months, int count) {
    Dates d;
    for (int k = 0; k <= count; ++k) d.push_back(first + boost::gregorian::months(months * k));
    return d;
}
inline Dates head(const Dates& d) { return Dates(d.begin(), d.end() - 1); }
inline Dates tail(const Dates& d) { return Dates(d.begin() + 1, d.end()); }

inline std::shared_ptr<const F::NotionalStructure> notional(double amount) {
    return std::make_shared<const F::ConstNotionalStructure>(amount);
}

// Annual Act/365 fixed leg paid at period ends.
inline std::shared_ptr<const F::IrFixedLegSpecification> fixedLeg(const ptime& start, int years, double rate,
                                                                  double amount = 1.0) {
    const Dates d = schedule(start, 12, years);
    return std::make_shared<const F::IrFixedLegSpecification>(rate, notional(amount), head(d), tail(d), tail(d),
                                                              F::Currency::EUR, F::DayCounter::Act365Fixed);
}

// Floating leg on EURIBOR6M every `months` months, each rate over its own
// accrual period, fixed at `resetOffset` before the start and paid at the end.
inline std::shared_ptr<const F::IrFloatLegSpecification> floatLeg(
    const ptime& start, int months, int periods, double amount = 1.0, double spread = 0.0,
    const std::shared_ptr<const F::NotionalStructure>& notionalStructure = nullptr,
    const boost::posix_time::time_duration& resetOffset = boost::posix_time::hours(0),
    const std::string& fixingId = "EURIBOR6M-FIX") {
    const Dates d = schedule(start, months, periods);
    Dates resets;
    for (const auto& s : head(d)) resets.push_back(s - resetOffset);
    return std::make_shared<const F::IrFloatLegSpecification>(
        notionalStructure ? notionalStructure : notional(amount), resets, head(d), tail(d), head(d), tail(d), tail(d),
        F::Currency::EUR, "EURIBOR6M", fixingId, F::DayCounter::Act360, F::DayCounter::Act360, spread);
}

// Fixing of every date: a constant rate.
class ConstantFixings : public F::BaseFixingSpecification {
public:
    ConstantFixings(const std::string& id, double rate) : BaseFixingSpecification(id), rate_(rate) {}
    std::string getClassName() const override { return "ConstantFixings"; }
    double getFixing(const ptime&, const ptime&, const Zureduzad::Utilities::BaseInterface&) const override {
        return rate_;
    }

private:
    double rate_;
};

class NoSpots : public F::SpotInterface {
public:
    double getReferenceSpot(const std::string&, const ptime&) const override { return -1.0; }
};

// The fixture's curve as "EUR-OIS", the EURIBOR6M and EUR5Y indices mapped
// to it for the issuer "", a caplet surface "EURIBOR6M" and a swaption cube
// "EUR5Y" of the given types and flat volatilities, and EURIBOR6M fixings.
struct RateOptionMarket {
    std::shared_ptr<F::InMemoryInterface> mkt = std::make_shared<F::InMemoryInterface>(false);
    std::shared_ptr<F::InMemoryInterface> env = std::make_shared<F::InMemoryInterface>(false);
    std::shared_ptr<const F::DiscountCurve> curve = discountCurve("EUR-OIS");

    RateOptionMarket(F::VolatilityType type, double capletVol, double swaptionVol, double fixing = 0.031) {
        mkt->addObject(std::const_pointer_cast<F::DiscountCurve>(curve));
        env->addObject(std::make_shared<F::DefaultCurrencyMapping>(
            "DefaultDiscountMapping_DEFAULT", std::map<std::string, std::string>{{"EUR", "EUR-OIS"}}));
        env->addObject(std::make_shared<F::IrUnderlying>("EUR-OIS", "EUR-OIS", "A", "Act360", "ModifiedFollowing"));
        const auto libor = std::make_shared<F::LiborIndex>("LiborIndex:EURIBOR6M", Period(0, 6, 0),
                                                           F::DayCounter::Act360,
                                                           F::RollConvention(F::RollConvention::ModifiedFollowing), 2,
                                                           weekends());
        const auto swap = std::make_shared<F::SwapIndex>(
            "SwapIndex:EUR5Y", libor, Period(1, 0, 0), F::DayCounter::Act365Fixed,
            F::RollConvention(F::RollConvention::ModifiedFollowing), Period(0, 6, 0), F::DayCounter::Act360,
            F::RollConvention(F::RollConvention::ModifiedFollowing), weekends());
        env->addObject(libor);
        env->addObject(swap);
        env->addObject(std::make_shared<F::IssuerLiborCurveMapping>(":EURIBOR6M:", "EUR-OIS"));
        env->addObject(std::make_shared<F::IssuerSwapCurveMapping>(":EUR5Y:", "EUR-OIS"));
        const auto storedLibor = std::make_shared<F::LiborCurve>("STORED-LIBOR", refDate(), curve, libor);
        mkt->addObject(std::make_shared<F::CapletVolatilitySurface>(
            "EURIBOR6M", refDate(), type, act365dc(), storedLibor,
            std::make_shared<F::RatesVolatilitySurfaceParametrizationFlat>(capletVol)));
        mkt->addObject(std::make_shared<F::SwaptionVolatilityCube>(
            "EUR5Y", refDate(), type, act365dc(),
            std::make_shared<F::SwapCurve>("STORED-SWAP", refDate(), storedLibor, curve, swap),
            std::make_shared<F::RatesVolatilityCubeParametrizationFlat>(swaptionVol)));
        mkt->addObject(std::make_shared<ConstantFixings>("EURIBOR6M-FIX", fixing));
    }

    F::MarketDataManager manager(const ptime& calcDate) const {
        return F::MarketDataManager(mkt, env, std::make_shared<NoSpots>(), calcDate);
    }
};

}  // namespace RateOptionTest
