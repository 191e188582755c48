// The cash-dividend part of an equity forward as a dated curve: every value
// operation answers the discounted future cash dividends of the forward-curve
// data (the value at T of the cash dividends that go ex after T).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Finance/MarketData/ForwardCurve.h"

namespace Zureduzad {
namespace Finance {

class DiscountedFutureCashDivsCurve : public ForwardCurve {
public:
    // The forward-curve constructor without id.
    DiscountedFutureCashDivsCurve(const boost::posix_time::ptime& refDate, double spot,
                                  std::shared_ptr<const DiscountCurve> ir, std::shared_ptr<const DiscountCurve> bc,
                                  std::shared_ptr<const DividendTable> div, std::shared_ptr<const DiscountCurve> sc,
                                  bool skipFutureDividendCheck);
    // Over the data of a forward curve: its reference date, spot, curves and
    // dividend table, and its choice of the future-dividend check.
    explicit DiscountedFutureCashDivsCurve(const ForwardCurve& forward);
    ~DiscountedFutureCashDivsCurve() override;

    std::string getClassName() const override;

    // discountedFutureCashDivs(calcDate, T).
    double value(const boost::posix_time::ptime& calcDate, const boost::posix_time::ptime& T) const override;
    void value(std::vector<double>& result, const boost::posix_time::ptime& calcDate,
               const std::vector<boost::posix_time::ptime>& T) const override;
    // The value at the date t years after calcDate under dayCounter.
    double value(const boost::posix_time::ptime& calcDate, const std::shared_ptr<const DayCounter>& dayCounter,
                 double t) const override;
    void value(std::vector<double>& result, const boost::posix_time::ptime& calcDate,
               const std::shared_ptr<const DayCounter>& dayCounter, const Numerics::Grid::Grid1D& grid) const override;
};

}  // namespace Finance
}  // namespace Zureduzad
