// A weighted list of products priced as their weighted sum; the members agree
// on currency, level, issuer, calendar and settlement lags.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/Specification/BaseSpecification.h"

namespace Zureduzad {
namespace Finance {

class ComboSpecification : public BaseSpecification {
public:
    using Members = std::vector<std::shared_ptr<const BaseSpecification>>;

    ComboSpecification() = default;
    ComboSpecification(const std::string& id, const Members& specs, const std::vector<double>& weights,
                       const StringMap& descriptionFields, const std::string& productType);

    std::string getClassName() const override { return "ComboSpecification"; }

    using BaseSpecification::getFixingDates;
    // The union of the members' fixing dates.
    void getFixingDates(std::set<boost::posix_time::ptime>& dates, const boost::posix_time::ptime& date) const override;
    // The latest of the members' last payment dates and the expiry.
    boost::posix_time::ptime getLastPaymentDate() const override;

    const Members& getMemberSpecs() const { return specs_; }
    const std::vector<double>& getMemberWeights() const { return weights_; }

    // Raises when the combination holds itself, as a member or as a member
    // of a nested combination (a loop that only a loaded file can make).
    void checkNoLoop() const;

    // What cannot be loaded is not saved: both directions run the member checks.
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        if (Archive::is_saving::value) checkMembers();
        ar(cereal::make_nvp("BaseSpecification", cereal::base_class<BaseSpecification>(this)), CEREAL_NVP(specs_),
           CEREAL_NVP(weights_));
        if (Archive::is_loading::value) checkLoaded();
    }

private:
    // At least one member, one finite weight per member, no empty member, and
    // no member that leads back to the combination.
    void checkMembers() const;
    // The member checks of a loaded combination; a refused one lets go of its
    // members, so that a loop read from a file does not keep itself alive.
    void checkLoaded();

    Members specs_;
    std::vector<double> weights_;
};

}  // namespace Finance
}  // namespace Zureduzad
