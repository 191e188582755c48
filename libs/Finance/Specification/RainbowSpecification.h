// The generic product of the Monte Carlo pricers: total underlyings, barriers
// over them whose links carry the payoff logic, and a share ratio.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/Specification/BaseSpecification.h"
#include "Finance/Specification/LocalVolMonteCarloSpecification.h"
#include "Finance/Specification/RainbowBarrierSpec.h"
#include "Finance/Specification/RainbowUnderlyingSpec.h"

namespace Zureduzad {
namespace Finance {

class RainbowSpecification : public BaseSpecification, public LocalVolMonteCarloSpecification {
public:
    using Aggregation = std::function<double(const std::vector<double>&)>;
    using Barriers = std::vector<std::shared_ptr<RainbowBarrierSpec>>;
    using Underlyings = std::vector<std::shared_ptr<RainbowUnderlyingSpec>>;

    // The sum of the values, the aggregation of every producer.
    static Aggregation sum();

    RainbowSpecification() = default;
    // Every barrier must watch one of the total underlyings.
    RainbowSpecification(const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl,
                         const Currency& curr, const boost::posix_time::ptime& expiry, const Barriers& barriers,
                         const Underlyings& udls, const Aggregation& aggregation, bool isAmerican, double shareRatio,
                         const std::string& holidays, std::int32_t exSettle, std::int32_t tradeSettle,
                         const StringMap& descriptionFields, const std::string& productType);
    // Level and currency as texts; the sum, not American, product type "OTHER".
    RainbowSpecification(const std::string& id, const std::string& issuer, const std::string& secLvl,
                         const std::string& curr, const boost::posix_time::ptime& expiry, const Barriers& barriers,
                         const Underlyings& udls, double shareRatio = 1.0, const std::string& holidays = "",
                         std::int32_t exSettle = 0, std::int32_t tradeSettle = 0);

    std::string getClassName() const override { return "RainbowSpecification"; }
    // A rainbow description is used as it is: an empty pointer.
    std::shared_ptr<RainbowSpecification> convertIntoRainbowSpecification(
        const std::shared_ptr<const FixingTable>& fixingTable) const override;

    // The latest of the expiry and the barriers' payment dates.
    boost::posix_time::ptime getLastPaymentDate() const override;

    double getShareRatio() const { return shareRatio_; }
    const Barriers& getBarriers() const { return barriers_; }
    const Underlyings& getUnderlyings() const { return udls_; }
    const Aggregation& getAggregation() const { return aggregation_; }
    bool isAmerican() const { return isAmerican_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseSpecification", cereal::base_class<BaseSpecification>(this)),
           CEREAL_NVP(shareRatio_), CEREAL_NVP(barriers_), CEREAL_NVP(udls_), CEREAL_NVP(isAmerican_));
        if (Archive::is_loading::value) {
            aggregation_ = sum();
            checkBarriers();
            checkShareRatio(shareRatio_);
        }
    }

    double shareRatio_ = 1.0;
    Barriers barriers_;
    Underlyings udls_;

private:
    void checkBarriers() const;

    Aggregation aggregation_;
    bool isAmerican_ = false;
};

}  // namespace Finance
}  // namespace Zureduzad
