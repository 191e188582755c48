// The time-slice volatility parametrization: one spline smile per expiry,
// interpolated in total variance between the expiries.
%{
#include "Finance/MarketData/VolatilityParametrizationTimeSlice.h"
%}

%shared_ptr(Zureduzad::Finance::VolatilityParametrizationTimeSlice)

namespace Zureduzad {
namespace Finance {

%nodefaultctor VolatilityParametrizationTimeSlice;
class VolatilityParametrizationTimeSlice : public VolatilityParametrization {
public:
    // Row i of strikes and volas is the smile at expiryTimes[i]; splineType is
    // "STANDARD" (natural cubic), "LINEAR", "MONOTONE" or "" (monotone).
    VolatilityParametrizationTimeSlice(const std::vector<double>& expiryTimes,
                                       const std::vector<std::vector<double> >& strikes,
                                       const std::vector<std::vector<double> >& volas,
                                       const std::string& splineType = "STANDARD");
    virtual double calcImpliedVol(double ttm, double xStrike) const;
    virtual std::string getClassName() const;
};

}  // namespace Finance
}  // namespace Zureduzad
