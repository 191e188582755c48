// The survival probabilities of one credit, held as piecewise-constant hazard
// rates at node dates: S = exp(-H), H the cumulative hazard from the
// reference date.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <cereal/types/string.hpp>

#include "Finance/MarketData/BaseDatedCurve.h"
#include "Numerics/Interpolation/Interpolation1D.h"
#include "Utilities/DataTable.h"

namespace Zureduzad {
namespace Finance {

class SurvivalCurve : public BaseDatedCurve {
public:
    // The table "HAZARD_RATE_TABLE" with the columns DATE (dates) and HR
    // (the hazard rate on the interval that ends at the row's date), and the
    // name of the day counter.
    struct Data {
        Data();
        Data(const std::vector<boost::posix_time::ptime>& dates, const std::vector<double>& values,
             DayCounter::Type dcType);

        // Refills the table; checks nothing (init does).
        void set(const std::vector<boost::posix_time::ptime>& dates, const std::vector<double>& values,
                 DayCounter::Type dcType);

        Utilities::DataTable data;
        std::string dcType;

        template <class Archive>
        void serialize(Archive& ar) {
            ar(CEREAL_NVP(data), CEREAL_NVP(dcType));
        }
    };

    // Objects rebuilt from Data.
    struct NonPersistent {
        std::shared_ptr<const DayCounter> dc;
        // Cumulative hazard over year fractions from the reference date, to
        // at least 50 years; no extrapolation.
        std::shared_ptr<Numerics::Interpolation::Interpolation1D> interp;

        void init(const Data& data, const boost::posix_time::ptime& refDate);
    };

    // Archive target only: empty, not evaluable.
    SurvivalCurve();
    // With isHazard false the values are cumulative default probabilities at
    // the dates (each below 1), turned into hazard rates.
    SurvivalCurve(const std::string& objId, const boost::posix_time::ptime& refDate,
                  const std::vector<boost::posix_time::ptime>& dates, const std::vector<double>& values,
                  bool isHazard = true);
    ~SurvivalCurve() override;

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override;  // SURVIVAL_CURVE

    // Survival from calcDate to date; a calcDate after the reference date
    // conditions on survival to calcDate. date must not lie before calcDate.
    double value(const boost::posix_time::ptime& calcDate, const boost::posix_time::ptime& date) const override;
    void value(std::vector<double>& result, const boost::posix_time::ptime& calcDate,
               const std::vector<boost::posix_time::ptime>& dates) const override;
    // Survival from the reference date to t >= 0 years (calcDate is not read).
    double value(const boost::posix_time::ptime& calcDate, const std::shared_ptr<const DayCounter>& dc,
                 double t) const override;
    void value(std::vector<double>& result, const boost::posix_time::ptime& calcDate,
               const std::shared_ptr<const DayCounter>& dc, const Numerics::Grid::Grid1D& grid) const override;
    // Survival to end given survival to start, seen at calcDate.
    double value(const boost::posix_time::ptime& calcDate, const boost::posix_time::ptime& start,
                 const boost::posix_time::ptime& end) const;

    // Checks the table and rebuilds nonPersistent_.
    virtual void init();

    const std::shared_ptr<const DayCounter>& getDayCounter() const { return nonPersistent_.dc; }
    const std::string& getDayCounterType() const { return data_.dcType; }
    std::vector<boost::posix_time::ptime> getNodeDates() const;
    std::vector<double> getNodeValues() const;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseDatedCurve", cereal::base_class<BaseDatedCurve>(this)), CEREAL_NVP(data_));
        if (Archive::is_loading::value) init();
    }

protected:
    const Numerics::Interpolation::Interpolation1D& interp() const;
    // exp(-H(t)) for a year fraction t >= 0 in the curve's own day count.
    double survivalAt(double t) const;

    Data data_;
    NonPersistent nonPersistent_;
};

}  // namespace Finance
}  // namespace Zureduzad
