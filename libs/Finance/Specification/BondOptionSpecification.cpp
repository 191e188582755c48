#include "Finance/Specification/BondOptionSpecification.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

namespace {

const BondSpecification& requireOptionBond(const std::shared_ptr<const BondSpecification>& bond) {
    if (!bond) ZUR_THROW("BondOptionSpecification(): bond specification must not be empty");
    return *bond;
}

}  // namespace

BondOptionSpecification::BondOptionSpecification(const std::string& id, const boost::posix_time::ptime& expiry,
                                                 const std::shared_ptr<const BondSpecification>& bond, double strike,
                                                 bool isCall)
    // Arguments are evaluated in any order: each one checks the bond.
    : BaseSpecification(id, expiry, requireOptionBond(bond).getIssuer(),
                        Currency(Currency::fromString(requireOptionBond(bond).getCurrencyText())),
                        SecuritizationLevel::fromString(requireOptionBond(bond).getSecuritizationLevel()), StringMap(),
                        requireOptionBond(bond).getHolidays(), 0, 0, StringMap(), "OTHER"),
      bond_(bond),
      strike_(strike),
      isCall_(isCall) {
    if (!(expiry < bond->getExpiry()))
        ZUR_THROW("BondOptionSpecification(): option expiry " << boost::posix_time::to_iso_string(expiry)
                                                              << " must lie before the bond's expiry "
                                                              << boost::posix_time::to_iso_string(bond->getExpiry()));
    if (!(strike >= 0.0)) ZUR_THROW("BondOptionSpecification(): strike must be non-negative");
}

}  // namespace Finance
}  // namespace Zureduzad
