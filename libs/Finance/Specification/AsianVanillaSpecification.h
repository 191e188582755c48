// Asian call or put on one underlying: the option payoff of the average of the
// underlying over the averaging dates, paid at expiry.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <cereal/types/base_class.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/Specification/BaseSpecification.h"
#include "Finance/Specification/LocalVolMonteCarloSpecification.h"
#include "Finance/Specification/OptionType.h"

namespace Zureduzad {
namespace Finance {

class AsianVanillaSpecification : public BaseSpecification, public LocalVolMonteCarloSpecification {
public:
    struct AsianingType {
        enum Type { ARITHMETIC = 0, GEOMETRIC = 1 };
        static std::string toString(Type type);
        static Type fromString(const std::string& text);
    };

    AsianVanillaSpecification() = default;
    // Product type "ASIAN_PV"; only calls and puts; no averaging date after the expiry.
    AsianVanillaSpecification(const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl,
                              const Currency& curr, const std::string& udlId, OptionType::Type type,
                              const boost::posix_time::ptime& expiry, double strike,
                              const std::vector<boost::posix_time::ptime>& asianDates, AsianingType::Type asianType,
                              double shareRatio, const std::string& holidays, std::int32_t exSettle,
                              std::int32_t tradeSettle, const StringMap& descriptionFields);

    std::string getClassName() const override { return "AsianVanillaSpecification"; }

    // One averaged underlying and one barrier at expiry paying the option
    // payoff of the arithmetic mean; a geometric average is refused.
    std::shared_ptr<RainbowSpecification> convertIntoRainbowSpecification(
        const std::shared_ptr<const FixingTable>& fixingTable) const override;

    const std::string& getOptionTypeText() const { return optionType_; }
    const std::string& getAsianType() const { return asianType_; }
    const std::vector<boost::posix_time::ptime>& getAsianDates() const { return asianDates_; }
    double getStrike() const { return strike_; }
    double getShareRatio() const { return shareRatio_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseSpecification", cereal::base_class<BaseSpecification>(this)),
           CEREAL_NVP(optionType_), CEREAL_NVP(asianType_), CEREAL_NVP(asianDates_), CEREAL_NVP(strike_),
           CEREAL_NVP(shareRatio_));
        if (Archive::is_loading::value) checkTerms();
    }

protected:
    // The constructor's checks, made again on reading: a call or a put, no
    // averaging date after the expiry, and a finite strike and share ratio
    // (a NaN strike would price NaN).
    void checkTerms() const;

    std::string optionType_;
    std::string asianType_;
    std::vector<boost::posix_time::ptime> asianDates_;
    double strike_ = 0.0;
    double shareRatio_ = 1.0;
};

}  // namespace Finance
}  // namespace Zureduzad
