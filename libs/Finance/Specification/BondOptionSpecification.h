// European option on a bond: the right to buy (call) or sell (put) the bond at
// its expiry for a strike per unit of the bond's notional. Priced by the rates
// models on the bond's coupons; not persisted.
#pragma once

#include <memory>
#include <string>

#include "Finance/Specification/BaseSpecification.h"
#include "Finance/Specification/BondSpecification.h"

namespace Zureduzad {
namespace Finance {

class BondOptionSpecification : public BaseSpecification {
public:
    // The bond must be given and mature after the option's expiry; issuer,
    // currency and level come from the bond; product type "OTHER".
    BondOptionSpecification(const std::string& id, const boost::posix_time::ptime& expiry,
                            const std::shared_ptr<const BondSpecification>& bond, double strike, bool isCall);

    std::string getClassName() const override { return "BondOptionSpecification"; }

    const std::shared_ptr<const BondSpecification>& getBond() const { return bond_; }
    double getStrike() const { return strike_; }
    bool isCall() const { return isCall_; }

private:
    std::shared_ptr<const BondSpecification> bond_;
    double strike_ = 0.0;
    bool isCall_ = true;
};

}  // namespace Finance
}  // namespace Zureduzad
