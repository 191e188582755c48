// An interest-rate cap or floor: one option per period of a floating leg, all
// struck at one rate; calls on the rate make a cap ("Call"), puts a floor
// ("Put").
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/string.hpp>

#include "Finance/Specification/BaseSpecification.h"
#include "Finance/Specification/IrFloatLegSpecification.h"
#include "Finance/Specification/OptionType.h"

namespace Zureduzad {
namespace Finance {

class CapSpecification : public BaseSpecification {
public:
    typedef std::shared_ptr<const Utilities::DataTableView> TablePtr;

    // Archive constructor: no leg, strike 0, no option type, long.
    CapSpecification();
    // A cap on the leg's periods, expiring at its last payment, in its
    // currency, with the leg's underlying as the one underlying (no fixing
    // id). The leg must be given and the strike be finite. Product type "CAP".
    CapSpecification(const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl,
                     const std::shared_ptr<const IrFloatLegSpecification>& underlyingLeg,
                     OptionType::Type optionType, double strike, const std::string& holidays, int exSettle,
                     int tradeSettle, bool longPosition = true);
    // From tables: id and currency from the specification table, the one
    // FLOAT leg of the legs table (built by IrSwapLegSpecification::buildLeg),
    // strike, option type and side from the first option-data row. Expiry and
    // underlying as for the field constructor. Product type
    // "INTEREST_RATE_CAPFLOOR".
    CapSpecification(const TablePtr& specification, const TablePtr& legs, const TablePtr& floatLegs,
                     const TablePtr& periods, const TablePtr& fifth, const TablePtr& optionData,
                     const TablePtr& notionals, const TablePtr& notionalSchedules);

    std::string getClassName() const override { return "CapSpecification"; }

    // One caplet per accrual period of the leg.
    std::uint64_t getNumCaplets() const;

    // The reset dates of the leg's caplets that are fixed by `date` and not
    // yet paid, for the leg's underlying; none for any other underlying.
    using BaseSpecification::getFixingDates;
    void getFixingDates(std::vector<boost::posix_time::ptime>& dates, const boost::posix_time::ptime& date,
                        const std::string& udlId) const override;

    // Reads row `row` of an option-data table: "strike" (a number), "option_type"
    // (kept as written, once it names an option type) and "long" ("1" or "0"), each written before the next
    // is read.
    static void parseOptionData(double& strike, std::string& optionType, bool& longPosition,
                                const TablePtr& optionData, std::uint64_t row);

    const std::shared_ptr<const IrFloatLegSpecification>& getUnderlyingLeg() const { return underlyingLeg_; }
    double getStrike() const { return strike_; }
    const std::string& getOptionType() const { return optionType_; }
    bool isLongPosition() const { return longPosition_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseSpecification", cereal::base_class<BaseSpecification>(this)),
           CEREAL_NVP(underlyingLeg_), CEREAL_NVP(strike_), CEREAL_NVP(optionType_), CEREAL_NVP(longPosition_));
        if (Archive::is_loading::value) checkLoaded();
    }

private:
    // The constructor's checks on what was read: a leg, a finite strike and
    // an option type.
    void checkLoaded() const;
    // Expiry and underlying map from the leg.
    void takeTermsFromLeg();

    std::shared_ptr<const IrFloatLegSpecification> underlyingLeg_;
    double strike_ = 0.0;
    std::string optionType_;
    bool longPosition_ = true;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::CapSpecification, 0)
