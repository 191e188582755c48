// American call or put on one underlying: the European terms plus early
// exercise, optionally closed in the two days before each dividend ex-date.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <cereal/types/base_class.hpp>

#include "Finance/Specification/EuropeanVanillaSpecification.h"

namespace Zureduzad {
namespace Finance {

class AmericanVanillaSpecification : public EuropeanVanillaSpecification {
public:
    AmericanVanillaSpecification() = default;
    // Product type "AMERICAN_PV"; only calls and puts.
    AmericanVanillaSpecification(const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl,
                                 const Currency& curr, const std::string& udlId, OptionType::Type type,
                                 const boost::posix_time::ptime& expiry, double strike, double shareRatio,
                                 bool exerciseBeforeExDate, const std::string& holidays, std::int32_t exSettle,
                                 std::int32_t tradeSettle, const StringMap& descriptionFields);

    std::string getClassName() const override { return "AmericanVanillaSpecification"; }

    // A barrier product without barriers whose exercise windows pay the
    // option payoff; the ex-dates of the dividend table close exercise in the
    // two days before each (unless exercise before ex-dates is allowed).
    std::shared_ptr<const BarrierSpecification> convertIntoBarrierSpecification(
        const std::shared_ptr<const DividendTable>& dividends) const override;
    // The same from the ex-dividend dates themselves, in increasing order.
    std::shared_ptr<const BarrierSpecification> convertIntoBarrierSpecification(
        const std::vector<boost::posix_time::ptime>& exDates) const;
    // Refused: the rainbow description has no early exercise, so the option
    // would be priced as a European one.
    std::shared_ptr<RainbowSpecification> convertIntoRainbowSpecification(
        const std::shared_ptr<const FixingTable>& fixingTable) const override;

    bool getExerciseBeforeExDate() const { return exerciseBeforeExDate_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("EuropeanVanillaSpecification", cereal::base_class<EuropeanVanillaSpecification>(this)),
           CEREAL_NVP(exerciseBeforeExDate_));
    }

private:
    bool exerciseBeforeExDate_ = false;
};

}  // namespace Finance
}  // namespace Zureduzad
