// Root of every product description: the terms all products share, the
// operations pricers call on any product and the check of issuer and level.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/map.hpp>
#include <cereal/types/string.hpp>

#include "Finance/Definition/Currency.h"
#include "Finance/Definition/Issuer.h"
#include "Finance/Specification/BaseLifecycleEvent.h"
#include "Utilities/BaseObject.h"
#include "Utilities/DataTableView.h"
#include "Utilities/DateTimeSerialization.h"

namespace Zureduzad {
namespace Finance {

class MarketDataManager;

class BaseSpecification : public Utilities::BaseObject {
public:
    using StringMap = std::map<std::string, std::string>;

    // Archive constructor: empty id, no expiry, empty texts and maps, lags 0.
    BaseSpecification();
    // Field constructor; checks nothing (validate_ does).
    BaseSpecification(const std::string& id, const boost::posix_time::ptime& expiry, const std::string& issuer,
                      const Currency& currency, const SecuritizationLevel& secLvl, const StringMap& udlIds,
                      const std::string& holidays, std::int32_t exSettle, std::int32_t tradeSettle,
                      const StringMap& descriptionFields, const std::string& productType);
    // From the first row of a table view: "id_internal" and "currency"; no
    // expiry, no issuer, level "None", lags 0. A view without rows raises.
    BaseSpecification(const std::string& productType, const std::shared_ptr<const Utilities::DataTableView>& view);

    Utilities::ObjectType::Enum getObjectType() const override;

    // The product that remains after the event; the base raises "Not yet implemented.".
    virtual std::shared_ptr<const BaseSpecification> apply(const std::shared_ptr<const BaseLifecycleEvent>& event,
                                                           bool flag) const;
    // The base raises "Not yet implemented.".
    virtual void computeLifecycleEvents(std::vector<std::shared_ptr<const BaseLifecycleEvent>>& events,
                                        const boost::posix_time::ptime& date1,
                                        const boost::posix_time::ptime& date2,
                                        const std::shared_ptr<const MarketDataManager>& marketData,
                                        const boost::posix_time::time_duration& duration) const;
    // Fixing dates of the product; the base raises "Not implemented".
    virtual void getFixingDates(std::set<boost::posix_time::ptime>& dates, const boost::posix_time::ptime& date) const;
    // Fixing dates of one underlying; the base raises "Not implemented".
    virtual void getFixingDates(std::vector<boost::posix_time::ptime>& dates, const boost::posix_time::ptime& date,
                                const std::string& udlId) const;
    // Cash-flow dates of the product; the base raises "Not implemented".
    virtual void getCashFlowDates(std::set<boost::posix_time::ptime>& dates) const;

    virtual const std::string& getIssuer() const { return issuer_; }
    virtual std::int32_t getExSettle() const { return exSettle_; }
    virtual std::int32_t getTradeSettle() const { return tradeSettle_; }

    // Valid with an issuer, or without one at level NONE (in any letter case).
    virtual void validate_() const;

    const boost::posix_time::ptime& getExpiry() const { return expiry_; }
    // The date of the product's last payment: the expiry here, later for
    // products that pay after their last observation. A product is over only
    // once this date lies before the valuation date.
    virtual boost::posix_time::ptime getLastPaymentDate() const { return expiry_; }
    // Whether every payment lies before valDate: the one rule by which every
    // road calls the product expired (worth 0, priced by no pricer). A
    // payment on valDate is still owed on the roads that count it; an unset
    // valuation date or last payment date decides nothing (false).
    bool isExpiredAt(const boost::posix_time::ptime& valDate) const;
    // The currency parsed from its text; an unknown code raises here.
    Currency getCurrency() const;
    const std::string& getCurrencyText() const { return curr_; }
    const std::string& getSecuritizationLevel() const { return secLvl_; }
    const std::string& getProductType() const { return productType_; }
    const StringMap& getUdlIds() const { return udlIds_; }
    const std::string& getHolidays() const { return holidays_; }
    const StringMap& getDescriptionFields() const { return descriptionFields_; }

    // Version 1 adds "secLvl_" after "productType_"; a version-0 node reads as level "NONE".
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t version) {
        ar(cereal::make_nvp("BaseObject", cereal::base_class<Utilities::BaseObject>(this)), CEREAL_NVP(expiry_),
           CEREAL_NVP(issuer_), CEREAL_NVP(curr_), CEREAL_NVP(udlIds_), CEREAL_NVP(holidays_), CEREAL_NVP(exSettle_),
           CEREAL_NVP(tradeSettle_), CEREAL_NVP(descriptionFields_), CEREAL_NVP(productType_));
        if (version >= 1)
            ar(CEREAL_NVP(secLvl_));
        else
            secLvl_ = "NONE";
    }

protected:
    // Raises unless a product's share ratio (the number of underlying units
    // one product refers to) is a finite number; the products that have one
    // check it when made and when read.
    void checkShareRatio(double shareRatio) const;
    // Moves last on to date when both are ordinary date-times and date is
    // later: an expiry that is not a date stays as it is.
    static void keepLater(boost::posix_time::ptime& last, const boost::posix_time::ptime& date) {
        if (!last.is_special() && !date.is_special() && date > last) last = date;
    }

    boost::posix_time::ptime expiry_;
    std::string issuer_;
    std::string curr_;
    std::string secLvl_;
    StringMap udlIds_;
    std::string holidays_;
    std::int32_t exSettle_ = 0;
    std::int32_t tradeSettle_ = 0;
    StringMap descriptionFields_;
    std::string productType_;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::BaseSpecification, 1)
