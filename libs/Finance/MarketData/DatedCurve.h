// A curve of values at node dates, interpolated over the year fractions of
// the nodes from the reference date in the curve's own day count.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/MarketData/BaseDatedCurve.h"
#include "Numerics/Extrapolation/ExtrapolationType.h"
#include "Numerics/Interpolation/Interpolation1D.h"
#include "Numerics/Interpolation/InterpolationType.h"

namespace Zureduzad {
namespace Finance {

class DatedCurve : public BaseDatedCurve {
public:
    // The persisted description: nodes and the canonical names of the day
    // counter, the interpolation and the extrapolation.
    struct Data {
        std::vector<boost::posix_time::ptime> dates;
        std::vector<double> values;
        std::string dayCounter;
        std::string interpolation;
        std::string extrapolation;

        template <class Archive>
        void serialize(Archive& ar, const std::uint32_t /*version*/) {
            ar(CEREAL_NVP(dates), CEREAL_NVP(values), CEREAL_NVP(dayCounter), CEREAL_NVP(interpolation),
               CEREAL_NVP(extrapolation));
        }
    };

    // Objects rebuilt from Data.
    struct NonPersistent {
        std::shared_ptr<Numerics::Interpolation::Interpolation1D> interp;
        std::shared_ptr<const DayCounter> curveDc;

        // Raises when the sizes differ, a name does not parse, the year
        // fractions do not increase strictly or the interpolation refuses the
        // extrapolation; nothing is changed then.
        // Refuses a single node without extrapolation, naming the curve.
        void init(const std::string& curveId, const boost::posix_time::ptime& refDate, const Data& data);
    };

    // Archive target only: empty, not evaluable.
    DatedCurve();
    // The day counter is not kept: a new one of its type is built. An empty
    // day counter raises.
    DatedCurve(const std::string& objId, const boost::posix_time::ptime& refDate,
               const std::vector<boost::posix_time::ptime>& dates, const std::vector<double>& values,
               const std::shared_ptr<const DayCounter>& dc, const Numerics::Interpolation::InterpolationType& interpolation,
               const Numerics::Extrapolation::ExtrapolationType& extrapolation);
    ~DatedCurve() override;

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override;  // RECOVERY_CURVE

    // Every form requires the calculation date to equal the reference date.
    double value(const boost::posix_time::ptime& calcDate, const boost::posix_time::ptime& date) const override;
    // Dates giving strictly increasing year fractions; result is resized.
    void value(std::vector<double>& result, const boost::posix_time::ptime& calcDate,
               const std::vector<boost::posix_time::ptime>& dates) const override;
    double value(const boost::posix_time::ptime& calcDate, const std::shared_ptr<const DayCounter>& dc,
                 double t) const override;
    void value(std::vector<double>& result, const boost::posix_time::ptime& calcDate,
               const std::shared_ptr<const DayCounter>& dc, const Numerics::Grid::Grid1D& grid) const override;

    std::shared_ptr<const DayCounter> getDayCounter() const { return nonPersistent_.curveDc; }
    const std::string& getDayCounterType() const { return data_.dayCounter; }
    std::vector<boost::posix_time::ptime> getNodeDates() const { return data_.dates; }
    std::vector<double> getNodeValues() const { return data_.values; }
    Numerics::Interpolation::InterpolationType getInterpolationType() const;
    Numerics::Extrapolation::ExtrapolationType getExtrapolationType() const;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseDatedCurve", cereal::base_class<BaseDatedCurve>(this)), CEREAL_NVP(data_));
        if (Archive::is_loading::value) nonPersistent_.init(objId_, validFrom_, data_);
    }

protected:
    const Numerics::Interpolation::Interpolation1D& interp() const;
    void requireCalcDate(const boost::posix_time::ptime& calcDate, const char* which) const;

    Data data_;
    NonPersistent nonPersistent_;
};

}  // namespace Finance
}  // namespace Zureduzad
