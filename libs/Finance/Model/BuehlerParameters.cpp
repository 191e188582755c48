#include "Finance/Model/BuehlerParameters.h"

#include <vector>

#include "Finance/MarketData/DiscountedFutureCashDivsCurve.h"
#include "Finance/MarketData/ForwardCurve.h"
#include "Finance/Model/DatedCurveConst.h"
#include "Finance/Model/DatedCurveSub.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

BuehlerParameters::BuehlerParameters(const boost::posix_time::ptime& refDate,
                                     const std::shared_ptr<const ForwardCurve>& forwardCurve,
                                     const std::shared_ptr<const DayCounter>& dayCounter, double qtoCorr,
                                     double fxVol) {
    bindCurves(refDate, forwardCurve, dayCounter, qtoCorr, fxVol, aCurve_, divCurve_, quantoCurve_);
}

void BuehlerParameters::bindCurves(const boost::posix_time::ptime& refDate,
                                   const std::shared_ptr<const ForwardCurve>& forwardCurve,
                                   const std::shared_ptr<const DayCounter>& dayCounter, double qtoCorr, double fxVol,
                                   GridCurveFunction& aCurve, GridCurveFunction& divCurve,
                                   GridCurveFunction& quantoCurve) {
    ZUR_REQUIRE(forwardCurve, "Buehler parameters: the forward curve must be set");
    ZUR_REQUIRE(dayCounter, "Buehler parameters: the day counter must be set");
    // The dividend check of the forward curve runs here, also for a curve
    // that was built without it.
    const std::shared_ptr<const DiscountedFutureCashDivsCurve> dividends =
        std::make_shared<const DiscountedFutureCashDivsCurve>(
            forwardCurve->getRefDate(), forwardCurve->getRefSpot(), forwardCurve->getIR(), forwardCurve->getBC(),
            forwardCurve->getDIV(), forwardCurve->getSC(), false);
    const std::shared_ptr<const DatedCurveSub> a = std::make_shared<const DatedCurveSub>(forwardCurve, dividends);
    aCurve = [a, refDate, dayCounter](std::vector<double>& values, const Numerics::Grid::Grid1D& grid) {
        a->value(values, refDate, dayCounter, grid);
    };
    divCurve = [dividends, refDate, dayCounter](std::vector<double>& values, const Numerics::Grid::Grid1D& grid) {
        dividends->value(values, refDate, dayCounter, grid);
    };
    quantoCurve = nullptr;
    if (fxVol > 0.0) {
        const std::shared_ptr<const DatedCurveConst> quanto = std::make_shared<const DatedCurveConst>(fxVol * qtoCorr);
        quantoCurve = [quanto, refDate, dayCounter](std::vector<double>& values, const Numerics::Grid::Grid1D& grid) {
            quanto->value(values, refDate, dayCounter, grid);
        };
    }
}

}  // namespace Finance
}  // namespace Zureduzad
