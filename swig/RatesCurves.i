// Rates curves: Libor curves and swap curves. A shifted discount curve reaches
// Python only as a DiscountCurve.
%{
#include "Finance/MarketData/DiscountCurveShifted.h"
#include "Finance/MarketData/LiborCurve.h"
#include "Finance/MarketData/SwapCurve.h"
%}

%shared_ptr(Zureduzad::Finance::DiscountCurveShifted)
%shared_ptr(Zureduzad::Finance::LiborCurve)
%shared_ptr(Zureduzad::Finance::SwapCurve)

namespace Zureduzad {
namespace Finance {

// Reached through its base only.
%nodefaultctor DiscountCurveShifted;
class DiscountCurveShifted : public DiscountCurve {};

%nodefaultctor LiborCurve;
class LiborCurve : public MarketDataObject {
public:
    // None for the curve or the index is refused.
    LiborCurve(const std::string& objId, const ptime& refDate,
               const std::shared_ptr<const Zureduzad::Finance::DiscountCurve>& curve,
               const std::shared_ptr<const Zureduzad::Finance::LiborIndex>& liborIndex);
    virtual std::string getClassName() const;
};

%nodefaultctor SwapCurve;
class SwapCurve : public MarketDataObject {
public:
    // None for a member, or a swap index on another Libor index object than the
    // Libor curve's, is refused.
    SwapCurve(const std::string& objId, const ptime& refDate,
              const std::shared_ptr<const Zureduzad::Finance::LiborCurve>& liborCurve,
              const std::shared_ptr<const Zureduzad::Finance::DiscountCurve>& discountCurve,
              const std::shared_ptr<const Zureduzad::Finance::SwapIndex>& swapIndex);
    virtual std::string getClassName() const;
    // The par rate of the swap over swapLength from the calendar date of startDate.
    double getSwapRate(const ptime& valDate, const ptime& startDate, Zureduzad::Utilities::Period swapLength) const;
};

}  // namespace Finance
}  // namespace Zureduzad
