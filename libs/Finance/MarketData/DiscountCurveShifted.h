// A discount curve whose factor at every date is the product of its own nodes'
// factor (copied from a base curve) and the factor of a shift curve that it
// holds: a spread over the base, flat, per tenor bucket or a whole curve.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Definition/Period.h"
#include "Finance/MarketData/DiscountCurve.h"

namespace Zureduzad {
namespace Finance {

class DiscountCurveShifted : public DiscountCurve {
public:
    typedef std::shared_ptr<const DiscountCurve> CurvePtr;

    // Archive constructor: empty, no shift curve.
    DiscountCurveShifted();
    // Own nodes and a shift curve "<objId>_shiftCurve", both built by the
    // node constructor of DiscountCurve with the same conventions.
    DiscountCurveShifted(const std::string& objId, const boost::posix_time::ptime& refDate,
                         const std::vector<boost::posix_time::ptime>& dates, const std::vector<double>& discountFactors,
                         const std::vector<boost::posix_time::ptime>& shiftDates,
                         const std::vector<double>& shiftDiscountFactors, DayCounter::Type dc,
                         Numerics::Interpolation::InterpolationType interType,
                         Numerics::Extrapolation::ExtrapolationType extraType);
    // The base's nodes (a factor of 1 everywhere when the base is empty) times
    // the given shift curve, which is held, not copied; it must not be empty.
    DiscountCurveShifted(const std::string& objId, const CurvePtr& baseCurve, const CurvePtr& shiftCurve);
    // The base's nodes times a flat continuously compounded rate s.
    DiscountCurveShifted(const std::string& objId, const CurvePtr& baseCurve, double s);
    // The base's nodes times a curve of zero-rate shifts per tenor bucket:
    // factor exp(-t_i * shifts_i) at the reference date moved by periods_i.
    // The curve is named "<base id>_shifted", its shift curve "<objId>_shiftCurve".
    DiscountCurveShifted(const std::string& objId, const CurvePtr& baseCurve,
                         const std::vector<Utilities::Period>& periods, const std::vector<double>& shifts,
                         Numerics::Interpolation::InterpolationType interType,
                         Numerics::Extrapolation::ExtrapolationType extraType);
    ~DiscountCurveShifted() override;

    std::string getClassName() const override;

    // Own factor times the shift curve's value from the reference date; the
    // shift enters exactly once in every form.
    double valueImpl(const boost::posix_time::ptime& calcDate, const boost::posix_time::ptime& date) const override;
    void valueImpl(std::vector<double>& result, const boost::posix_time::ptime& calcDate,
                   const std::vector<boost::posix_time::ptime>& dates) const override;
    double valueImpl(const boost::posix_time::ptime& calcDate, const std::shared_ptr<const DayCounter>& dayCounter,
                     double t) const override;
    void valueImpl(std::vector<double>& result, const boost::posix_time::ptime& calcDate,
                   const std::shared_ptr<const DayCounter>& dayCounter,
                   const Numerics::Grid::Grid1D& grid) const override;

    // The own nodes' interpolator; the shift curve is complete already.
    void init() override;

    // d/dt of the product under the curve's day counter at the reference date:
    // own slope times shift factor plus own factor times shift slope. The shift
    // curve must count time like the own nodes (same day counter and reference
    // date). Through a DiscountCurve reference the discount curve's own forms apply.
    double valueDerivative(const boost::posix_time::ptime& calcDate, const boost::posix_time::ptime& date) const override;
    // Instantaneous forward rate of the product: -P'/P.
    double forwardShortRate(const boost::posix_time::ptime& calcDate, const boost::posix_time::ptime& date) const;

    // The shift curve's zero rates: the spread over the own nodes in zero-rate terms.
    double zeroRateSpread(const boost::posix_time::ptime& calcDate, const boost::posix_time::ptime& date) const;
    void zeroRateSpread(std::vector<double>& result, const boost::posix_time::ptime& calcDate,
                        const std::vector<boost::posix_time::ptime>& dates) const;
    double zeroRateSpread(const boost::posix_time::ptime& calcDate, const std::shared_ptr<const DayCounter>& dayCounter,
                          double t) const;
    void zeroRateSpread(std::vector<double>& result, const boost::posix_time::ptime& calcDate,
                        const std::shared_ptr<const DayCounter>& dayCounter, const Numerics::Grid::Grid1D& grid) const;

    const CurvePtr& getShiftCurve() const { return shiftCurve_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("DiscountCurve", cereal::base_class<DiscountCurve>(this)),
           cereal::make_nvp("ShiftCurve", shiftCurve_));
    }

private:
    // Copies the base's reference date, conventions and own nodes. A shifted
    // base hands over its shift curve, which the new shift is multiplied onto.
    CurvePtr copyBase(const DiscountCurve& base);
    // The shift curve: `shift`, multiplied onto the base's own shift when there is one.
    void setShift(const CurvePtr& shift, const CurvePtr& baseShift);
    // Nodes of the base part only, never through this curve's own slots.
    double ownValue(const boost::posix_time::ptime& calcDate, const std::shared_ptr<const DayCounter>& dayCounter,
                    double t) const;
    void ownValue(std::vector<double>& result, const boost::posix_time::ptime& calcDate,
                  const std::shared_ptr<const DayCounter>& dayCounter, const Numerics::Grid::Grid1D& grid) const;
    const DiscountCurve& shift() const;

    CurvePtr shiftCurve_;
};

}  // namespace Finance
}  // namespace Zureduzad
