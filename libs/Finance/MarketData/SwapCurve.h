// Forward par swap rates and annuities from a Libor curve (floating rates), a
// discount curve (both legs) and a swap index (the standard swap's
// conventions), for a swap given by its legs, between two dates, or by a tenor.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/date_time/gregorian/greg_date.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Definition/Period.h"
#include "Finance/Definition/SwapIndex.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/LiborCurve.h"
#include "Finance/MarketData/MarketDataObject.h"
#include "Finance/Specification/IrFixedLegSpecification.h"
#include "Finance/Specification/IrFloatLegSpecification.h"

namespace Zureduzad {
namespace Finance {

class SwapCurve : public MarketDataObject {
public:
    typedef std::vector<boost::posix_time::ptime> Dates;

    // Archive constructor: empty id, no members.
    SwapCurve();
    // Valid from refDate on; runs validate.
    SwapCurve(const std::string& objId, const boost::posix_time::ptime& refDate,
              const std::shared_ptr<const LiborCurve>& liborCurve,
              const std::shared_ptr<const DiscountCurve>& discountCurve,
              const std::shared_ptr<const SwapIndex>& swapIndex);
    ~SwapCurve() override;

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override;  // SWAP_CURVE

    // No member is empty, and the swap index and the Libor curve hold the very
    // same Libor index ("Inconsistent swap curve" otherwise).
    void validate() const override;

    // Swap given by its legs; payment dates with their time of day, forward
    // rates over the calendar dates of the floating rate periods.
    double getAnnuity(const boost::posix_time::ptime& calcDate,
                      const std::shared_ptr<const IrFixedLegSpecification>& fixedLeg) const;
    // (par swap rate, annuity).
    std::pair<double, double> getSwapRateAndAnnuity(const boost::posix_time::ptime& calcDate,
                                                    const std::shared_ptr<const IrFixedLegSpecification>& fixedLeg,
                                                    const std::shared_ptr<const IrFloatLegSpecification>& floatLeg) const;

    // Swap on the index conventions from startDate to endDate.
    double getAnnuity(const boost::posix_time::ptime& calcDate, const boost::gregorian::date& startDate,
                      const boost::gregorian::date& endDate) const;
    std::pair<double, double> getSwapRateAndAnnuity(const boost::posix_time::ptime& calcDate,
                                                    const boost::gregorian::date& startDate,
                                                    const boost::gregorian::date& endDate) const;

    // Swap on the index conventions over a tenor from startDate; each leg ends at
    // startDate plus the tenor rolled by its own roll convention.
    double getAnnuity(const boost::posix_time::ptime& calcDate, const boost::gregorian::date& startDate,
                      Utilities::Period tenor) const;
    std::pair<double, double> getSwapRateAndAnnuity(const boost::posix_time::ptime& calcDate,
                                                    const boost::gregorian::date& startDate,
                                                    Utilities::Period tenor) const;
    // The rate of the tenor form from the calendar date of start.
    double getSwapRate(const boost::posix_time::ptime& calcDate, const boost::posix_time::ptime& start,
                       Utilities::Period tenor) const;

    // Sum of yearFractions[i] * P(payDates[i]); 0 without payment dates.
    double calculateAnnuity(const boost::posix_time::ptime& calcDate, const Dates& payDates,
                            const std::vector<double>& yearFractions) const;
    // Sum of rates[i] * yearFractions[i] * P(payDates[i]) over the annuity, which must not be 0.
    double calculateRate(const boost::posix_time::ptime& calcDate, double annuity, const Dates& payDates,
                         const std::vector<double>& rates, const std::vector<double>& yearFractions) const;

    const std::shared_ptr<const LiborCurve>& getLiborCurve() const { return liborCurve_; }
    const std::shared_ptr<const DiscountCurve>& getDiscountCurve() const { return discountCurve_; }
    const std::shared_ptr<const SwapIndex>& getSwapIndex() const { return swapIndex_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("MarketDataObject", cereal::base_class<MarketDataObject>(this)), CEREAL_NVP(liborCurve_),
           CEREAL_NVP(discountCurve_), CEREAL_NVP(swapIndex_));
        if (Archive::is_loading::value) validate();
    }

private:
    // Payment dates and year fractions of the periods of a schedule on the
    // index conventions (fixed or floating leg); raises for a schedule without a period.
    void indexPeriods(const boost::gregorian::date& startDate, const boost::gregorian::date& endDate,
                      const Utilities::Period& period, const RollConvention& roll,
                      const std::shared_ptr<const DayCounter>& dc, std::vector<boost::gregorian::date>& schedule,
                      Dates& payDates, std::vector<double>& yearFractions) const;
    // The end of a tenor from startDate under one leg's roll convention.
    boost::gregorian::date tenorEnd(const boost::gregorian::date& startDate, const Utilities::Period& tenor,
                                    const RollConvention& roll) const;
    std::pair<double, double> floatRateAndAnnuity(const boost::posix_time::ptime& calcDate, double annuity,
                                                  const boost::gregorian::date& startDate,
                                                  const boost::gregorian::date& endDate) const;

    std::shared_ptr<const LiborCurve> liborCurve_;
    std::shared_ptr<const DiscountCurve> discountCurve_;
    std::shared_ptr<const SwapIndex> swapIndex_;
};

}  // namespace Finance
}  // namespace Zureduzad
