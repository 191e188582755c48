// A bond whose coupons and redemption are scaled by an inflation index at each
// payment relative to the index at a base (reference) date: the bond from
// ready coupons with the index lag, interpolation rule, index id, base date
// and deflation floor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Finance/Specification/BondSpecification.h"

namespace Zureduzad {
namespace Finance {

class InflationLinkedBondSpecification : public BondSpecification {
public:
    InflationLinkedBondSpecification() = default;
    // Without a reference date the base date is the issue date moved back by
    // inflationLag months (month ends stay month ends; the time of day stays).
    InflationLinkedBondSpecification(const std::string& id, const std::string& issuer,
                                     const SecuritizationLevel& secLvl, const Currency& curr,
                                     const boost::posix_time::ptime& issueDate,
                                     const boost::posix_time::ptime& expiry, double notional,
                                     const std::vector<CouponDescription>& coupons, std::uint32_t inflationLag,
                                     const std::string& inflationInterpolation, const std::string& inflationIndex,
                                     bool deflationProtection = false,
                                     const boost::posix_time::ptime& referenceInflationIndexDate =
                                         boost::posix_time::ptime(),
                                     std::int32_t exSettle = 0, std::int32_t tradeSettle = 0,
                                     const StringMap& descriptionFields = StringMap());

    std::string getClassName() const override { return "InflationLinkedBondSpecification"; }

    std::uint32_t getInflationLag() const { return inflationLag_; }
    const std::string& getInflationInterpolation() const { return inflationInterpolation_; }
    const std::string& getInflationIndex() const { return inflationIndex_; }
    const boost::posix_time::ptime& getReferenceInflationIndexDate() const { return referenceInflationIndexDate_; }
    bool getDeflationProtection() const { return deflationProtection_; }

private:
    std::uint32_t inflationLag_ = 0;
    std::string inflationInterpolation_;
    std::string inflationIndex_;
    boost::posix_time::ptime referenceInflationIndexDate_;
    bool deflationProtection_ = false;
};

}  // namespace Finance
}  // namespace Zureduzad
