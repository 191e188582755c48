// European call or put on one underlying; also the base of the American
// vanilla and of the tracker and open-end turbo kinds.
#pragma once

#include <cstdint>
#include <memory>

#include <cereal/types/base_class.hpp>
#include <cereal/types/string.hpp>

#include "Finance/Specification/BaseSpecification.h"
#include "Finance/Specification/LocalVolMonteCarloSpecification.h"
#include "Finance/Specification/OptionType.h"

namespace Zureduzad {
namespace Finance {

class BarrierSchedule;
class BarrierSpecification;
class ExerciseSchedule;
class PayoffStructure;
class DividendTable;

class EuropeanVanillaSpecification : public BaseSpecification, public LocalVolMonteCarloSpecification {
public:
    EuropeanVanillaSpecification() = default;
    // Only calls and puts.
    EuropeanVanillaSpecification(const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl,
                                 const Currency& curr, const std::string& udlId, OptionType::Type optionType,
                                 const boost::posix_time::ptime& expiry, double strike, double shareRatio,
                                 const std::string& holidays, std::int32_t exSettle, std::int32_t tradeSettle,
                                 const StringMap& descriptionFields, const std::string& productType);

    std::string getClassName() const override { return "EuropeanVanillaSpecification"; }

    // The one underlying id.
    virtual const std::string& getUdlId() const;
    // A barrier product without barriers paying the option payoff; the dividends are not read.
    virtual std::shared_ptr<const BarrierSpecification> convertIntoBarrierSpecification(
        const std::shared_ptr<const DividendTable>& dividends) const;
    // One barrier at expiry on the spot paying the option payoff; the fixings are not read.
    std::shared_ptr<RainbowSpecification> convertIntoRainbowSpecification(
        const std::shared_ptr<const FixingTable>& fixingTable) const override;

    double getStrike() const { return strike_; }
    double getShareRatio() const { return shareRatio_; }
    OptionType::Type getOptionType() const { return OptionType::fromString(optionType_); }
    const std::string& getOptionTypeText() const { return optionType_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseSpecification", cereal::base_class<BaseSpecification>(this)), CEREAL_NVP(strike_),
           CEREAL_NVP(optionType_), CEREAL_NVP(shareRatio_));
        if (Archive::is_loading::value) {
            checkShareRatio(shareRatio_);
            // A text that names no option type is refused here, not when the
            // option is priced. Stored options of another type than call or
            // put load as before: their conversions say what they can take.
            OptionType::checkStored(optionType_, getClassName() + " '" + objId_ + "'", "optionType_");
        }
    }

protected:
    // A barrier product with the terms of this option.
    std::shared_ptr<const BarrierSpecification> barrierSpecification(
        const std::shared_ptr<const BarrierSchedule>& barriers, const std::shared_ptr<const PayoffStructure>& payoff,
        const std::shared_ptr<const ExerciseSchedule>& exerciseSchedule, const std::string& productType) const;

    std::string optionType_;
    double strike_ = 0.0;
    double shareRatio_ = 1.0;
};

}  // namespace Finance
}  // namespace Zureduzad
