// Shared inputs of the rates volatility tests: Libor and swap curves over the
// rates-curve fixture, parametrizations that record the numbers they are asked
// at, and smiles whose volatility is their abscissa or a constant.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Finance/MarketData/LiborCurve.h"
#include "Finance/MarketData/RatesCurvesFixture.h"
#include "Finance/MarketData/RatesVolatilityCubeParametrization.h"
#include "Finance/MarketData/RatesVolatilitySurfaceParametrization.h"
#include "Finance/MarketData/SwapCurve.h"
#include "Finance/MarketData/VolSliceParametrization.h"

namespace RatesVolatilityTest {

using namespace RatesCurvesTest;

// A flat continuously compounded curve, for a second set of forwards.
inline std::shared_ptr<const F::DiscountCurve> flatCurve(double rate, const std::string& id = "FLAT") {
    std::vector<double> dfs;
    for (const auto& d : nodeDates()) dfs.push_back(std::exp(-rate * act365(refDate(), d)));
    return std::make_shared<F::DiscountCurve>(id, refDate(), nodeDates(), dfs, F::DayCounter::Act365Fixed,
                                              Zureduzad::Numerics::Interpolation::LINEARLOG,
                                              Zureduzad::Numerics::Extrapolation::NONE);
}

inline std::shared_ptr<const F::LiborCurve> liborCurveOn(const std::shared_ptr<const F::DiscountCurve>& curve,
                                                         const std::string& id = "LiborCurve:EUR6M") {
    return std::make_shared<F::LiborCurve>(id, refDate(), curve, liborIndex());
}

inline std::shared_ptr<const F::SwapCurve> swapCurveOn(const std::shared_ptr<const F::DiscountCurve>& curve,
                                                       const std::string& id = "SwapCurve:EUR") {
    const auto libor = liborCurveOn(curve);
    return std::make_shared<F::SwapCurve>(id, refDate(), libor, curve, swapIndex(libor->getLiborIndex()));
}

inline std::shared_ptr<const F::DayCounter> act365dc() {
    return std::make_shared<const F::DayCounter>(F::DayCounter::Act365Fixed);
}

// Returns its id and keeps the numbers of the last query.
class RecordingCube : public F::RatesVolatilityCubeParametrization {
public:
    explicit RecordingCube(double answer) : answer_(answer) {}
    std::string getClassName() const override { return "RecordingCube"; }
    double calcImpliedVol(double ttm, double tenor, double strike, double forward) const override {
        last = {ttm, tenor, strike, forward};
        return answer_;
    }
    mutable std::vector<double> last;

private:
    double answer_;
};

class RecordingSurface : public F::RatesVolatilitySurfaceParametrization {
public:
    explicit RecordingSurface(double answer) : answer_(answer) {}
    std::string getClassName() const override { return "RecordingSurface"; }
    double calcImpliedVol(double ttm, double strike, double forward) const override {
        last = {ttm, strike, forward};
        return answer_;
    }
    mutable std::vector<double> last;

private:
    double answer_;
};

// A smile whose volatility is level + slope * x.
class LinearSmile : public F::VolSliceParametrization {
public:
    LinearSmile(double level, double slope = 0.0) : level_(level), slope_(slope) {}
    std::string getClassName() const override { return "LinearSmile"; }
    double calcVol(double x) const override { return level_ + slope_ * x; }
    double calcVar(double x) const override { return calcVol(x) * calcVol(x); }
    void init() override {}

private:
    double level_, slope_;
};

inline std::shared_ptr<const F::VolSliceParametrization> smile(double level, double slope = 0.0) {
    return std::make_shared<LinearSmile>(level, slope);
}

}  // namespace RatesVolatilityTest
