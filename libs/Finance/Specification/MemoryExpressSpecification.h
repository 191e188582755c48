// Memory-express certificate on one underlying: on each coupon date a coupon
// (with every coupon missed since the last payment) when the level meets the
// coupon level, early redemption when it meets the redemption level, and a
// final payoff at expiry. Priced after conversion into the rainbow description,
// into barrier products or into a combination of them.
//
// Its members live in two units: MemoryExpressSpecificationBarriers.cpp
// converts into barrier products and their combination
// (convertIntoBarrierSpecification, convertIntoComboSpecification and their
// parts); MemoryExpressSpecification.cpp holds the rest, the rainbow
// description included.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/Specification/BaseSpecification.h"
#include "Finance/Specification/LocalVolMonteCarloSpecification.h"
#include "Finance/Specification/RainbowSpecification.h"

namespace Zureduzad {
namespace Finance {

class BarrierDefinition;
class BarrierSchedule;
class FixingView;
class BarrierSpecification;
class ComboSpecification;
class PayoffStructure;

class MemoryExpressSpecification : public BaseSpecification, public LocalVolMonteCarloSpecification {
public:
    using Dates = std::vector<boost::posix_time::ptime>;
    using BarrierParts = std::vector<std::shared_ptr<const BarrierSpecification>>;

    // One payment date, coupon level and redemption level per coupon date, no
    // coupon date after the expiry, at least one coupon date, a final payoff
    // and no level or amount that is not a number.
    MemoryExpressSpecification(const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl,
                               const Currency& curr, const std::string& udlId, const boost::posix_time::ptime& expiry,
                               const std::shared_ptr<const PayoffStructure>& finalPayoff, double redemptionPrice,
                               const std::vector<double>& redemptionLevels, bool redemptionUp, double coupon,
                               const std::vector<double>& couponLevels, bool couponUp, const Dates& couponDates,
                               const Dates& couponPaymentDates, double shareRatio, const std::string& holidays,
                               std::int32_t exSettle, std::int32_t tradeSettle, const StringMap& descriptionFields);

    std::string getClassName() const override { return "MemoryExpressSpecification"; }

    using BaseSpecification::getFixingDates;
    // The coupon dates not after the cut-off, and the expiry when the cut-off
    // is not before it; an unset cut-off admits every date.
    void getFixingDates(std::set<boost::posix_time::ptime>& dates,
                        const boost::posix_time::ptime& date) const override;
    // The latest of the expiry and the coupon payment dates.
    boost::posix_time::ptime getLastPaymentDate() const override;

    // n coupon dates give n^2 + 2n barriers on one total underlying; the
    // coupon memory is carried by which barriers are switched on.
    std::shared_ptr<RainbowSpecification> convertIntoRainbowSpecification(
        const std::shared_ptr<const FixingTable>& fixingTable) const override;
    // The certificate as barrier products valued on valuationDate, with the
    // rows of the fixing table that date sees (FixingView): the observations
    // that those rows decide are history, the amounts they decided and that
    // are paid on or after the valuation date are owed (one part each, a
    // constant paid at its payment date), and the observations still ahead
    // make the parts: the final payoff with the early redemptions, the
    // redemption of the last date, and one part per coupon still owed. Every
    // amount is paid at its payment date. An observation before the
    // valuation date without the row of its day is refused; a table with
    // rows needs a valuation date.
    virtual BarrierParts convertIntoBarrierSpecification(const std::shared_ptr<const FixingTable>& fixingTable,
                                                         const boost::posix_time::ptime& valuationDate) const;
    // The barrier parts with unit weights; the id gets "COMBO" appended.
    virtual std::shared_ptr<const ComboSpecification> convertIntoComboSpecification(
        const std::shared_ptr<const FixingTable>& fixingTable, const boost::posix_time::ptime& valuationDate) const;

    // Building steps of the rainbow conversion; each appends to the list.
    // pastValues[d] is the fixing of coupon date d (not a number when there is
    // none), and a barrier of date d counts as hit in the past when its band
    // holds it.
    void createRedemptionBarriers(RainbowSpecification::Barriers& barriers,
                                  const std::vector<double>& pastValues) const;
    void createFinalPayoffBarrier(RainbowSpecification::Barriers& barriers) const;
    void createCouponBarriers(RainbowSpecification::Barriers& barriers, const std::vector<double>& pastValues) const;
    void createSwitchBarriers(RainbowSpecification::Barriers& barriers, const std::vector<double>& pastValues) const;
    // The single total underlying with the past fixings (pastDates[k], pastValues[k]),
    // put into the first entry of udls (appended when udls is empty).
    void createUnderlying(RainbowSpecification::Underlyings& udls, const std::vector<double>& pastValues,
                          const Dates& pastDates) const;

    // Index of the coupon barrier of date d for memory state j (j <= d).
    std::size_t couponBarrierIndex(std::size_t d, std::size_t j) const;
    // Index of the switching barrier of date d when its coupon was not paid (d <= n - 2).
    std::size_t notPaidBarrierIndex(std::size_t d, std::size_t j) const;
    // Index of the switching barrier of date f when its coupon was paid (f <= n - 2).
    std::size_t paidBarrierIndex(std::size_t f) const;
    // Number of barriers of the rainbow description: n^2 + 2n.
    std::size_t rainbowBarrierCount() const;
    // Number of barriers the redemption barrier of date d switches off: the
    // other redemption barriers, the final one and every barrier of the later
    // dates (about 5 n^3 / 6 in all).
    std::size_t redemptionLinkCount(std::size_t d) const;

    // Past fixings of the members on each date that any of them has, in date
    // order, one value per member. A member without a fixing on such a date,
    // two different fixings of one member on one date, or a fixing that is
    // not a number raises. An empty table gives none.
    static std::vector<std::pair<boost::posix_time::ptime, std::vector<double>>> fixingsByDate(
        const std::shared_ptr<const FixingTable>& fixingTable, const std::vector<std::string>& members);

    // The one underlying id (the first key of the underlying map).
    const std::string& getUdlId() const;
    const std::shared_ptr<const PayoffStructure>& getFinalPayoff() const { return finalPayoff_; }
    double getRedemptionPrice() const { return redemptionPrice_; }
    const std::vector<double>& getRedemptionLevels() const { return redemptionLevels_; }
    bool isRedemptionUp() const { return redemptionUp_; }
    double getCoupon() const { return coupon_; }
    const std::vector<double>& getCouponLevels() const { return couponLevels_; }
    bool isCouponUp() const { return couponUp_; }
    const Dates& getCouponDates() const { return couponDates_; }
    const Dates& getCouponPaymentDates() const { return couponPaymentDates_; }
    double getShareRatio() const { return shareRatio_; }

protected:
    // A closed band of levels [lower, upper].
    struct Band {
        double lower;
        double upper;
        bool contains(double v) const { return lower <= v && v <= upper; }
    };
    // At or beyond the coupon level of date d.
    Band couponBand(std::size_t d) const;
    // Strictly short of the coupon level of date d, so that a level exactly at
    // the coupon level lies in the coupon band only.
    Band missedCouponBand(std::size_t d) const;
    Band redemptionBand(std::size_t d) const;

    // For each coupon date the value on that date, not a number when there is none.
    std::vector<double> valuesOnCouponDates(const Dates& dates, const std::vector<double>& values) const;

    // The rainbow description: the barrier layout built from the past values
    // of the coupon dates, the total underlyings given, the product type given.
    std::shared_ptr<RainbowSpecification> rainbowSpecification(const std::vector<double>& pastValues,
                                                               const RainbowSpecification::Underlyings& udls,
                                                               const std::string& productType) const;
    // Refuses, before it is built, a rainbow description that the memory
    // left cannot hold.
    void requireRainbowMemory() const;

    std::shared_ptr<const PayoffStructure> finalPayoff_;
    double redemptionPrice_ = 0.0;
    std::vector<double> redemptionLevels_;
    bool redemptionUp_ = true;
    double coupon_ = 0.0;
    std::vector<double> couponLevels_;
    bool couponUp_ = true;
    Dates couponDates_;
    Dates couponStartDates_;
    Dates couponPaymentDates_;
    double shareRatio_ = 1.0;

private:
    // The underlying's past fixings in date order.
    void readFixings(const std::shared_ptr<const FixingTable>& fixingTable, Dates& pastDates,
                     std::vector<double>& fixings) const;
    // Start of the observation window of coupon date d.
    const boost::posix_time::ptime& windowStart(std::size_t d) const;
    // D_d when the past value of date d lies in the band, else not-a-date-time.
    boost::posix_time::ptime pastHit(std::size_t d, const std::vector<double>& pastValues, const Band& band) const;
    // What the path of the past values paid on each coupon date: the memory
    // state whose coupon barrier paid (-1 for none) and whether the
    // certificate was redeemed there. Dates after the first without a value,
    // or after the redemption, paid nothing.
    struct PastPayments {
        std::vector<long> couponState;
        std::vector<bool> redeemed;
    };
    PastPayments pastPayments(const std::vector<double>& pastValues) const;
    // What the rows seen on the valuation date decided.
    struct FixedPath {
        // The first coupon date that no row decides (n when every one is).
        std::size_t undecided = 0;
        // One past the last decided date whose coupon was paid: the coupons
        // from here on are still owed.
        std::size_t firstOwedCoupon = 0;
        bool redeemed = false;
        // The final payoff is decided by a row or lies behind the valuation date.
        bool finalDone = false;
        // Decided amounts paid on or after the valuation date, with their payment dates.
        std::vector<std::pair<boost::posix_time::ptime, double>> owed;
    };
    FixedPath fixedPath(const FixingView& view) const;
    // The parts of the observations that the fixed path leaves ahead.
    void appendPartsAhead(BarrierParts& parts, const FixedPath& path) const;
    // The level of the underlying on the day of date, not a number when no row has it.
    double levelOn(const boost::posix_time::ptime& date, const Dates& dates, const std::vector<double>& values) const;
    // Parts of the barrier conversion for the dates from `first` on: the
    // final payoff with the redemptions; coupon m, paid at the first date
    // from its own on that meets the coupon level.
    using Barriers = std::vector<std::shared_ptr<BarrierDefinition>>;
    std::shared_ptr<const BarrierSpecification> finalPart(std::size_t first) const;
    std::shared_ptr<const BarrierSpecification> couponPart(std::size_t m, std::size_t first) const;
    // Appends the barrier of date d at the level to the up or the down list,
    // paying amount at the payment date of d (nothing for an amount of 0).
    void addBarrier(Barriers& up, Barriers& down, bool isUp, std::size_t d, double level, const std::string& id,
                    double amount) const;
    // The redemption barrier of date d in a coupon's part when the coupon
    // level lies beyond it: it delivers the coupon where the level is met.
    void addRedemptionPayingTheCoupon(Barriers& up, Barriers& down, std::size_t d) const;
    std::shared_ptr<const BarrierSpecification> owedPart(const boost::posix_time::ptime& payDate,
                                                         double amount) const;
    std::shared_ptr<const BarrierSpecification> barrierPart(const boost::posix_time::ptime& expiry,
                                                            const std::shared_ptr<const BarrierSchedule>& barriers,
                                                            const std::shared_ptr<const PayoffStructure>& payoff) const;
};

}  // namespace Finance
}  // namespace Zureduzad
