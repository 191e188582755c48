// Interface of the products that turn themselves into the generic Monte
// Carlo description.
#pragma once

#include <cstdint>
#include <memory>

#include <boost/date_time/posix_time/ptime.hpp>

namespace Zureduzad {
namespace Finance {

class FixingTable;
class RainbowSpecification;

class LocalVolMonteCarloSpecification {
public:
    // The product as a rainbow description; past fixings come from the table
    // where the product reads any (an empty pointer means none).
    virtual std::shared_ptr<RainbowSpecification> convertIntoRainbowSpecification(
        const std::shared_ptr<const FixingTable>& fixingTable) const = 0;
    // The same as valued on valuationDate: a product that replays its past
    // from the rows refuses here a past that the rows leave open. By default
    // the conversion above.
    virtual std::shared_ptr<RainbowSpecification> convertIntoRainbowSpecificationOn(
        const std::shared_ptr<const FixingTable>& fixingTable, const boost::posix_time::ptime& valuationDate) const {
        (void)valuationDate;
        return convertIntoRainbowSpecification(fixingTable);
    }

    virtual ~LocalVolMonteCarloSpecification() = default;

    template <class Archive>
    void serialize(Archive&, const std::uint32_t /*version*/) {}
};

}  // namespace Finance
}  // namespace Zureduzad
