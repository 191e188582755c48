// Term structure of discount factors: node date-times with the discount
// factor from the reference date, a day counter for year fractions and an
// interpolation with an extrapolation rule over them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <cereal/types/string.hpp>

#include "Finance/MarketData/BaseDatedCurve.h"
#include "Numerics/Extrapolation/ExtrapolationType.h"
#include "Numerics/Interpolation/Interpolation1D.h"
#include "Numerics/Interpolation/InterpolationType.h"
#include "Utilities/DataTable.h"

namespace Zureduzad {
namespace Finance {

class DiscountCurve : public BaseDatedCurve {
public:
    // The persisted part: the node table (columns "DATE" and "DF") and the
    // names of the day counter, the interpolation and the extrapolation.
    struct Data {
        // Empty table "DataTable_DEFAULT", empty names.
        Data();
        Data(const std::vector<boost::posix_time::ptime>& dates, const std::vector<double>& discountFactors,
             DayCounter::Type dc, Numerics::Interpolation::InterpolationType interType,
             Numerics::Extrapolation::ExtrapolationType extraType);

        // Refills the table and the names; checks nothing (init does).
        void set(const std::vector<boost::posix_time::ptime>& dates, const std::vector<double>& discountFactors,
                 DayCounter::Type dc, Numerics::Interpolation::InterpolationType interType,
                 Numerics::Extrapolation::ExtrapolationType extraType);

        Utilities::DataTable data;
        std::string dcType;
        std::string intType;
        std::string exType;

        template <class Archive>
        void serialize(Archive& ar) {
            ar(CEREAL_NVP(data), CEREAL_NVP(dcType), CEREAL_NVP(intType), CEREAL_NVP(exType));
        }
    };

    // Built from Data by init; never persisted.
    struct NonPersistent {
        std::shared_ptr<Numerics::Interpolation::Interpolation1D> interp;
        std::shared_ptr<const DayCounter> dc;
        // dc is Act/365 Fixed, the common case, whose year fraction skips the
        // day counter's dispatch.
        bool act365 = false;
        // Factor on every value of interp: the first stored discount factor
        // for HAGAN_DF, whose interpolation is 1 at time 0, else 1.
        double scale = 1.0;

        // Raises "Error initializing DiscountCurve from given data: " + the
        // cause; nothing is changed then.
        void init(const Data& data, const boost::posix_time::ptime& refDate);
    };

    // Archive target and start of derived curves: empty, not evaluable
    // before init.
    DiscountCurve();
    DiscountCurve(const std::string& objId, const boost::posix_time::ptime& refDate,
                  const std::vector<boost::posix_time::ptime>& dates, const std::vector<double>& discountFactors,
                  DayCounter::Type dc,
                  Numerics::Interpolation::InterpolationType interType = Numerics::Interpolation::LINEARLOG,
                  Numerics::Extrapolation::ExtrapolationType extraType = Numerics::Extrapolation::NONE);
    // Flat continuously compounded rate: nodes at the reference date (1.0) and
    // 50 years later (exp(-rate * T)).
    DiscountCurve(const std::string& objId, const boost::posix_time::ptime& refDate, double rate, DayCounter::Type dc,
                  Numerics::Interpolation::InterpolationType interType = Numerics::Interpolation::LINEARLOG,
                  Numerics::Extrapolation::ExtrapolationType extraType = Numerics::Extrapolation::NONE);
    ~DiscountCurve() override;

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override;  // DISCOUNT_CURVE

    // Discount factors seen from calcDate. A calculation date after the
    // reference date moves the curve by GlobalSettings::discountCurveTimeShiftType.
    double value(const boost::posix_time::ptime& calcDate, const boost::posix_time::ptime& date) const override;
    // Dates with strictly increasing year fractions; result is resized.
    void value(std::vector<double>& result, const boost::posix_time::ptime& calcDate,
               const std::vector<boost::posix_time::ptime>& dates) const override;
    // t a year fraction under dayCounter.
    double value(const boost::posix_time::ptime& calcDate, const std::shared_ptr<const DayCounter>& dayCounter,
                 double t) const override;
    void value(std::vector<double>& result, const boost::posix_time::ptime& calcDate,
               const std::shared_ptr<const DayCounter>& dayCounter, const Numerics::Grid::Grid1D& grid) const override;

    // Evaluation at the reference date (calcDate must equal it); a derived
    // curve overrides these and every evaluation follows.
    virtual double valueImpl(const boost::posix_time::ptime& calcDate, const boost::posix_time::ptime& date) const;
    virtual void valueImpl(std::vector<double>& result, const boost::posix_time::ptime& calcDate,
                           const std::vector<boost::posix_time::ptime>& dates) const;
    virtual double valueImpl(const boost::posix_time::ptime& calcDate,
                             const std::shared_ptr<const DayCounter>& dayCounter, double t) const;
    virtual void valueImpl(std::vector<double>& result, const boost::posix_time::ptime& calcDate,
                           const std::shared_ptr<const DayCounter>& dayCounter,
                           const Numerics::Grid::Grid1D& grid) const;

    // Validates data_ and rebuilds nonPersistent_.
    virtual void init();

    // Continuously compounded zero rates from calcDate under the curve's day
    // counter; 0 at a zero year fraction.
    double zeroRate(const boost::posix_time::ptime& calcDate, const boost::posix_time::ptime& date) const;
    void zeroRate(std::vector<double>& result, const boost::posix_time::ptime& calcDate,
                  const std::vector<boost::posix_time::ptime>& dates) const;
    double zeroRate(const boost::posix_time::ptime& calcDate, const std::shared_ptr<const DayCounter>& dayCounter,
                    double t) const;
    void zeroRate(std::vector<double>& result, const boost::posix_time::ptime& calcDate,
                  const std::shared_ptr<const DayCounter>& dayCounter, const Numerics::Grid::Grid1D& grid) const;

    // Forward discount factors P(d2) / P(d1) seen from valDate; d2 not before d1.
    double valueFwd(const boost::posix_time::ptime& valDate, const boost::posix_time::ptime& d1,
                    const boost::posix_time::ptime& d2) const;
    void valueFwd(std::vector<double>& df, const boost::posix_time::ptime& valDate, const boost::posix_time::ptime& d1,
                  const std::vector<boost::posix_time::ptime>& d2) const;

    // dP/dt of the interpolation at the reference date; calcDate must equal it.
    virtual double valueDerivative(const boost::posix_time::ptime& calcDate, const boost::posix_time::ptime& date) const;
    // Instantaneous forward rate -P'/P at the reference date.
    double forwardShortRate(const boost::posix_time::ptime& calcDate, const boost::posix_time::ptime& date) const;

    const std::vector<boost::posix_time::ptime>& getNodeDates() const;
    const std::vector<double>& getNodeValues() const;
    const std::shared_ptr<const DayCounter>& getDayCounter() const { return nonPersistent_.dc; }
    const std::string& getDayCounterType() const { return data_.dcType; }
    Numerics::Interpolation::InterpolationType getInterpolationType() const;
    Numerics::Extrapolation::ExtrapolationType getExtrapolationType() const;
    // "DISCOUNT_CURVE_" + id with the columns DATE, DF and RATE (zero rates; the first 0).
    std::shared_ptr<const Utilities::DataTable> getDataTable() const;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseDatedCurve", cereal::base_class<BaseDatedCurve>(this)), CEREAL_NVP(data_));
        // Writing leaves the curve as it is, so readers on other threads are safe.
        if (Archive::is_loading::value) init();
    }

protected:
    // The interpolation; raises on a curve that was never initialised.
    const Numerics::Interpolation::Interpolation1D& interp() const {
        if (!nonPersistent_.interp) raiseNotInitialised();
        return *nonPersistent_.interp;
    }
    // Year fraction from the reference date under the curve's day counter.
    double yearFraction(const boost::posix_time::ptime& date) const;
    [[noreturn]] void raiseNotInitialised() const;
    // Multiplies values of interp by nonPersistent_.scale.
    void scaleValues(std::vector<double>& values) const;

    Data data_;
    NonPersistent nonPersistent_;
};

}  // namespace Finance
}  // namespace Zureduzad
