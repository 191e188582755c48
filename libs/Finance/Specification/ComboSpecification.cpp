#include "Finance/Specification/ComboSpecification.h"

#include <cmath>

#include "Utilities/DateTimeOrder.h"
#include "Utilities/Exception.h"
#include "Utilities/LoopFinder.h"

namespace Zureduzad {
namespace Finance {

ComboSpecification::ComboSpecification(const std::string& id, const Members& specs,
                                       const std::vector<double>& weights, const StringMap& descriptionFields,
                                       const std::string& productType)
    : BaseSpecification(id, boost::posix_time::ptime(), "", Currency(), SecuritizationLevel::NONE, {}, "", 0, 0,
                        descriptionFields, productType),
      specs_(specs),
      weights_(weights) {
    checkMembers();
    const auto& first = *specs_.front();
    const Currency curr(first.getCurrencyText());
    const SecuritizationLevel level(SecuritizationLevel::fromString(first.getSecuritizationLevel()));
    for (std::size_t j = 1; j < specs_.size(); ++j) {
        const auto& m = *specs_[j];
        ZUR_ASSERT(Currency(m.getCurrencyText()).getCode() == curr.getCode(),
                   "Members of a Combo Specification need to have the same currency");
        ZUR_ASSERT(SecuritizationLevel::fromString(m.getSecuritizationLevel()) == level.getCode(),
                   "Members of a Combo Specification need to have the same securitization level");
        ZUR_ASSERT(m.getIssuer() == first.getIssuer(), "Members of a Combo Specification need to have the same issuer");
        ZUR_ASSERT(m.getHolidays() == first.getHolidays(),
                   "Members of a Combo Specification need to have the same holiday schedule");
        ZUR_ASSERT(m.getExSettle() == first.getExSettle(),
                   "Members of a Combo Specification need to have the same exercise settlement offset");
        ZUR_ASSERT(m.getTradeSettle() == first.getTradeSettle(),
                   "Members of a Combo Specification need to have the trade settlement offset");
    }
    issuer_ = first.getIssuer();
    curr_ = curr.toString();
    secLvl_ = level.toString();
    holidays_ = first.getHolidays();
    exSettle_ = first.getExSettle();
    tradeSettle_ = first.getTradeSettle();
    // The latest member expiry; a running value that is still not a date is
    // replaced by the next member's.
    expiry_ = boost::posix_time::ptime();
    for (const auto& m : specs_)
        if (expiry_.is_not_a_date_time() || Utilities::earlierByCount(expiry_, m->getExpiry()))
            expiry_ = m->getExpiry();
    for (const auto& m : specs_)
        for (const auto& kv : m->getUdlIds()) udlIds_.insert(kv);
}

void ComboSpecification::checkMembers() const {
    ZUR_ASSERT(!specs_.empty(), "ComboSpecs needs at least one member!");
    ZUR_ASSERT(specs_.size() == weights_.size(), "Number of specs and weigths must be equal!");
    for (const auto& m : specs_) ZUR_ASSERT(m, "Members of ComboSpec must not be NULL!");
    for (std::size_t i = 0; i < weights_.size(); ++i)
        ZUR_ASSERT(std::isfinite(weights_[i]),
                   "Weights of a Combo Specification must be finite numbers, weight " << i << " is " << weights_[i]);
    checkNoLoop();
}

void ComboSpecification::checkLoaded() {
    try {
        checkMembers();
    } catch (...) {
        specs_.clear();
        throw;
    }
}

void ComboSpecification::checkNoLoop() const {
    const ComboSpecification* const loop =
        Utilities::LoopFinder<ComboSpecification>::find(*this, [](const ComboSpecification& combo, const auto& visit) {
            // Empty members (of a combination still being read) are passed over.
            for (const auto& m : combo.getMemberSpecs())
                if (const auto* nested = dynamic_cast<const ComboSpecification*>(m.get())) visit(*nested);
        });
    ZUR_ASSERT(!loop, "Combo Specification " << loop->getObjectId() << " contains itself!");
}

void ComboSpecification::getFixingDates(std::set<boost::posix_time::ptime>& dates,
                                        const boost::posix_time::ptime& date) const {
    checkNoLoop();
    for (const auto& m : specs_) m->getFixingDates(dates, date);
}

boost::posix_time::ptime ComboSpecification::getLastPaymentDate() const {
    boost::posix_time::ptime last = expiry_;
    for (const auto& m : specs_)
        if (m) keepLater(last, m->getLastPaymentDate());
    return last;
}

}  // namespace Finance
}  // namespace Zureduzad
