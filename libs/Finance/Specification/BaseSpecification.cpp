#include "Finance/Specification/BaseSpecification.h"

#include <cctype>
#include <cmath>

#include "Finance/Definition/ValuationDateRule.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

BaseSpecification::BaseSpecification() = default;

BaseSpecification::BaseSpecification(const std::string& id, const boost::posix_time::ptime& expiry,
                                     const std::string& issuer, const Currency& currency,
                                     const SecuritizationLevel& secLvl, const StringMap& udlIds,
                                     const std::string& holidays, std::int32_t exSettle, std::int32_t tradeSettle,
                                     const StringMap& descriptionFields, const std::string& productType)
    : BaseObject(id),
      expiry_(expiry),
      issuer_(issuer),
      curr_(currency.toString()),
      secLvl_(secLvl.toString()),
      udlIds_(udlIds),
      holidays_(holidays),
      exSettle_(exSettle),
      tradeSettle_(tradeSettle),
      descriptionFields_(descriptionFields),
      productType_(productType) {}

namespace {

// The text of a column in the first row of the view.
std::string firstRowText(const Utilities::DataTableView& view, const std::string& column) {
    const auto columnView = view[column];
    return columnView.getString(0);
}

const Utilities::DataTableView& nonEmptyView(const std::shared_ptr<const Utilities::DataTableView>& view,
                                             const std::string& productType) {
    ZUR_REQUIRE(view, "Specification of type " << productType << " needs a table view, but got none");
    ZUR_REQUIRE(view->nRows() > 0, "Specification of type " << productType << " needs a table row, but the view is empty");
    return *view;
}

}  // namespace

BaseSpecification::BaseSpecification(const std::string& productType,
                                     const std::shared_ptr<const Utilities::DataTableView>& view)
    : BaseObject(firstRowText(nonEmptyView(view, productType), "id_internal")),
      curr_(firstRowText(*view, "currency")),
      secLvl_("None"),
      productType_(productType) {}

Utilities::ObjectType::Enum BaseSpecification::getObjectType() const { return Utilities::ObjectType::SPECIFICATION; }

std::shared_ptr<const BaseSpecification> BaseSpecification::apply(const std::shared_ptr<const BaseLifecycleEvent>&,
                                                                  bool) const {
    ZUR_THROW("Not yet implemented.");
}

void BaseSpecification::computeLifecycleEvents(std::vector<std::shared_ptr<const BaseLifecycleEvent>>&,
                                               const boost::posix_time::ptime&, const boost::posix_time::ptime&,
                                               const std::shared_ptr<const MarketDataManager>&,
                                               const boost::posix_time::time_duration&) const {
    ZUR_THROW("Not yet implemented.");
}

void BaseSpecification::getFixingDates(std::set<boost::posix_time::ptime>&, const boost::posix_time::ptime&) const {
    ZUR_THROW("Not implemented");
}

void BaseSpecification::getFixingDates(std::vector<boost::posix_time::ptime>&, const boost::posix_time::ptime&,
                                       const std::string&) const {
    ZUR_THROW("Not implemented");
}

void BaseSpecification::getCashFlowDates(std::set<boost::posix_time::ptime>&) const { ZUR_THROW("Not implemented"); }

void BaseSpecification::validate_() const {
    if (!issuer_.empty()) return;
    std::string level = secLvl_;
    for (auto& c : level) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (level == "NONE") return;
    ZUR_THROW("Invalid combination: Empty issuer and secLvl = " << secLvl_);
}

void BaseSpecification::checkShareRatio(double shareRatio) const {
    ZUR_REQUIRE(std::isfinite(shareRatio),
                getClassName() << " " << objId_ << ": shareRatio must be a finite number, not " << shareRatio);
}

Currency BaseSpecification::getCurrency() const { return Currency(curr_); }

bool BaseSpecification::isExpiredAt(const boost::posix_time::ptime& valDate) const {
    return ValuationDateRule::hasExpired(getLastPaymentDate(), valDate);
}

}  // namespace Finance
}  // namespace Zureduzad
