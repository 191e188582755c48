// A surface put on another forward curve: every x-strike under the new
// forward is turned into the x-strike under the unshifted surface's forward by
// the process-wide stickiness GlobalSettings::volStickyType, and the unshifted
// surface answers there. Forward shifts never nest: see
// VolatilitySurface::createVolatilitySurfaceShiftedFwd.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/MarketData/VolatilitySurface.h"

namespace Zureduzad {
namespace Finance {

class VolatilitySurfaceShiftedFwd : public VolatilitySurface {
public:
    // Archive target: empty id, null pointers.
    VolatilitySurfaceShiftedFwd();
    // Same id, day counter, parametrization and backbone as the unshifted
    // surface; the reference date is the later of the unshifted surface's and
    // the new forward curve's.
    VolatilitySurfaceShiftedFwd(const std::shared_ptr<const VolatilitySurface>& unshiftedVol,
                                const std::shared_ptr<const ForwardCurve>& fwdCurve);
    ~VolatilitySurfaceShiftedFwd() override;

    std::string getClassName() const override;
    // The unshifted surface's reference date.
    boost::posix_time::ptime getCalibrationDate() const override;

    // The unshifted volatility at the x-strike mapped for this expiry.
    double calcImpliedVol(const boost::posix_time::ptime& calcDate, const boost::posix_time::ptime& expiry,
                          double xStrike) const override;
    // Row i: the unshifted variances at the x-strikes mapped for the i-th time.
    void calcImpliedVar(Numerics::LinearAlgebra::Matrix& M, const boost::posix_time::ptime& calcDate,
                        const std::shared_ptr<const DayCounter>& dayCounter, const Numerics::Grid::Grid1D& timeGrid,
                        const std::vector<double>& xStrikes, const std::vector<double>& logXStrikes) const override;

    // Maps x-strikes and their logarithms in place from the new forward fwdNew
    // (discounted future cash dividends divNew) to the unshifted forward fwdOld
    // (divOld), for one expiry, by the current stickiness.
    void shiftedXStrikes(std::vector<double>& xStrikes, std::vector<double>& logXStrikes, double fwdNew, double divNew,
                         double fwdOld, double divOld) const;

    const std::shared_ptr<const VolatilitySurface>& getUnshiftedVol() const { return unshiftedVol_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("VolatilitySurface", cereal::base_class<VolatilitySurface>(this)),
           CEREAL_NVP(unshiftedVol_));
        if (Archive::is_loading::value) checkLoaded();
    }

private:
    // A file without an unshifted surface is refused.
    void checkLoaded() const;
    // Raises unless the unshifted surface filled a rows x columns grid.
    void checkGrid(const Numerics::LinearAlgebra::Matrix& M, std::size_t rows, std::size_t columns) const;

    std::shared_ptr<const VolatilitySurface> unshiftedVol_;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::VolatilitySurfaceShiftedFwd, 0)
