#include "Finance/MarketData/DiscountedFutureCashDivsCurve.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

DiscountedFutureCashDivsCurve::DiscountedFutureCashDivsCurve(const ptime& refDate, double spot,
                                                             std::shared_ptr<const DiscountCurve> ir,
                                                             std::shared_ptr<const DiscountCurve> bc,
                                                             std::shared_ptr<const DividendTable> div,
                                                             std::shared_ptr<const DiscountCurve> sc,
                                                             bool skipFutureDividendCheck)
    : ForwardCurve(refDate, spot, std::move(ir), std::move(bc), std::move(div), std::move(sc),
                   skipFutureDividendCheck) {}

DiscountedFutureCashDivsCurve::DiscountedFutureCashDivsCurve(const ForwardCurve& forward)
    : DiscountedFutureCashDivsCurve(forward.getRefDate(), forward.getRefSpot(), forward.getIR(), forward.getBC(),
                                    forward.getDIV(), forward.getSC(), forward.skipsFutureDividendCheck()) {}

DiscountedFutureCashDivsCurve::~DiscountedFutureCashDivsCurve() = default;

std::string DiscountedFutureCashDivsCurve::getClassName() const { return "DiscountedFutureCashDivsCurve"; }

double DiscountedFutureCashDivsCurve::value(const ptime& calcDate, const ptime& T) const {
    return discountedFutureCashDivs(calcDate, T);
}

void DiscountedFutureCashDivsCurve::value(std::vector<double>& result, const ptime& calcDate,
                                          const std::vector<ptime>& T) const {
    discountedFutureCashDivs(result, calcDate, T);
}

double DiscountedFutureCashDivsCurve::value(const ptime& calcDate, const std::shared_ptr<const DayCounter>& dayCounter,
                                            double t) const {
    ZUR_REQUIRE(dayCounter, "DiscountedFutureCashDivsCurve: the day counter must not be empty");
    return value(calcDate, dayCounter->date(calcDate, t));
}

void DiscountedFutureCashDivsCurve::value(std::vector<double>& result, const ptime& calcDate,
                                          const std::shared_ptr<const DayCounter>& dayCounter,
                                          const Numerics::Grid::Grid1D& grid) const {
    discountedFutureCashDivs(result, calcDate, dayCounter, grid);
}

}  // namespace Finance
}  // namespace Zureduzad
