// Past fixings of the market-data manager.
#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Pricing/BaseFixingSpecification.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

namespace {
std::shared_ptr<const BaseFixingSpecification> requireFixingSpecification(const Utilities::BaseInterface& mkt,
                                                                          const std::string& fixingId,
                                                                          const boost::posix_time::ptime& calcDate) {
    const auto spec =
        mkt.getObject<BaseFixingSpecification>(fixingId, Utilities::ObjectType::FIXING_SPECIFICATION, calcDate, false);
    if (!spec) ZUR_THROW("No FixingSpecification for fixingId " << fixingId << "could be found!");
    return spec;
}
}  // namespace

double MarketDataManager::getFixing(const std::string& fixingId, const boost::posix_time::ptime& date) const {
    return requireFixingSpecification(*mkt_, fixingId, calcDate_)->getFixing(calcDate_, date, *mkt_);
}

void MarketDataManager::getFixings(std::vector<double>& fixings, const std::string& fixingId,
                                   const std::vector<boost::posix_time::ptime>& dates) const {
    const auto spec = requireFixingSpecification(*mkt_, fixingId, calcDate_);
    fixings.resize(dates.size());
    for (std::size_t i = 0; i < dates.size(); ++i) fixings[i] = spec->getFixing(calcDate_, dates[i], *mkt_);
}

}  // namespace Finance
}  // namespace Zureduzad
