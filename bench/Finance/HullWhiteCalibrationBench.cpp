// Hull-White calibration to 30 and to 100 swaptions, constant and
// piecewise-constant kappa and sigma: random expiries and swap lengths (whole
// years from 1 to 10, fixed seed), quoted at the normal volatilities of a
// known Hull-White model, on a flat 3% curve.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Calibration/HullWhiteCalibrator.h"
#include "Finance/Definition/SimpleHolidayCalendar.h"
#include "Finance/Model/HullWhiteModel.h"
#include "Finance/Model/HullWhiteParametersConstCoeff.h"

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using Zureduzad::Utilities::Period;

namespace {

const ptime kHwCalibrationDate = boost::posix_time::time_from_string("2024-01-15 00:00:00");

struct HullWhiteCalibrationBenchMarket {
    std::shared_ptr<const DiscountCurve> curve =
        std::make_shared<const DiscountCurve>("FLAT", kHwCalibrationDate, 0.03, DayCounter::Act365Fixed);
    HullWhiteCalibrator::SwapCurves curves;
    HullWhiteCalibrator::Swaptions swaptions;
    std::vector<double> quotes, weights;

    explicit HullWhiteCalibrationBenchMarket(std::size_t n) {
        auto calendar = std::make_shared<SimpleHolidayCalendar>("WEEKENDS");
        calendar->setWeekdayAsHoliday(0);
        calendar->setWeekdayAsHoliday(6);
        const RollConvention mf(RollConvention::ModifiedFollowing);
        const auto liborIndex =
            std::make_shared<const LiborIndex>("EURIBOR6M", Period(0, 6, 0), DayCounter::Act360, mf, 2, calendar);
        const auto swapIndex = std::make_shared<const SwapIndex>("EUR-SWAP", liborIndex, Period(1, 0, 0),
                                                                 DayCounter::ThirtyU360, mf, Period(0, 6, 0),
                                                                 DayCounter::Act360, mf, calendar);
        const auto libor = std::make_shared<const LiborCurve>("LIBOR", kHwCalibrationDate, curve, liborIndex);
        std::shared_ptr<const SwapCurve> swapCurve =
            std::make_shared<const SwapCurve>("SWAP", kHwCalibrationDate, libor, curve, swapIndex);
        curves[Period(0, 6, 0)] = swapCurve;
        const HullWhiteModel model("true", kHwCalibrationDate,
                                   HullWhiteParametersConstCoeff::createFromMarketData(
                                       0.03, 0.008, curve, Zureduzad::Numerics::Interpolation::LINEAR, 0.0));
        std::mt19937 rng(20241214);
        std::uniform_int_distribution<int> years(1, 10);
        for (std::size_t i = 0; i < n; ++i) {
            const auto s = CalibrationSwaption::createSwaption(kHwCalibrationDate, *swapIndex, true,
                                                               Period(years(rng), 0, 0), Period(years(rng), 0, 0), 0.03);
            const double price = model.calcEuropeanSwaption(s->expiry_, true, s->fixedCashflows_, s->floatPeriods_, curve);
            swaptions.push_back(s);
            quotes.push_back(s->calcImpliedVola(kHwCalibrationDate, true, price, curve, swapCurve));
            weights.push_back(1.0);
        }
    }
};

void BM_HullWhiteCalibration(benchmark::State& state) {
    const HullWhiteCalibrationBenchMarket market(static_cast<std::size_t>(state.range(0)));
    const auto method = static_cast<HullWhiteCalibrator::Method>(state.range(1));
    const auto param = std::make_shared<const HullWhiteCalibrationParameter>();
    const HullWhiteCalibrator calibrator;
    for (auto _ : state) {
        const auto result = calibrator.calibrateImpl(method, kHwCalibrationDate, market.swaptions, market.quotes,
                                                     market.weights, market.curve, market.curves, param);
        benchmark::DoNotOptimize(result->getR2());
    }
    state.SetLabel(method == HullWhiteCalibrator::ConstantParameters ? "constant" : "piecewise constant");
}
BENCHMARK(BM_HullWhiteCalibration)
    ->ArgsProduct({{30, 100}, {0, 1}})
    ->ArgNames({"swaptions", "method"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
