// Volatility scenario surfaces: the bucket-shifted surface, and the factory of
// forward-shifted surfaces, which Python reaches as a static method of
// VolatilitySurface and receives as a VolatilitySurface.
%{
#include "Finance/MarketData/VolatilitySurfaceBucketShifted.h"
#include "Finance/MarketData/VolatilitySurfaceShiftedFwd.h"
%}

%shared_ptr(Zureduzad::Finance::VolatilitySurfaceBucketShifted)

namespace Zureduzad {
namespace Finance {

%extend VolatilitySurface {
    // vol put on fwdCurve; a forward-shifted vol hands over its unshifted surface.
    static std::shared_ptr<const Zureduzad::Finance::VolatilitySurface> createVolatilitySurfaceShiftedFwd(
        const std::shared_ptr<const Zureduzad::Finance::VolatilitySurface>& vol,
        const std::shared_ptr<const Zureduzad::Finance::ForwardCurve>& fwdCurve) {
        return Zureduzad::Finance::VolatilitySurface::createVolatilitySurfaceShiftedFwd(vol, fwdCurve);
    }
}

class VolatilitySurfaceBucketShifted : public VolatilitySurface {
public:
    VolatilitySurfaceBucketShifted(const std::shared_ptr<const Zureduzad::Finance::VolatilitySurface>& vol,
                                   const std::vector<double>& strikeBuckets,
                                   const std::vector<double>& maturityBuckets, double shiftSize);
    void setRBF(double xScale, double tScale);
    void setSimpleExponentialLocalSupport(double xScale, double tScale);
    void setBucket(std::size_t i, std::size_t j);
    virtual std::string getClassName() const;
};

}  // namespace Finance
}  // namespace Zureduzad
