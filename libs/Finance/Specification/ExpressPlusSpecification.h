// Express certificate on a basket over n periods: per period a coupon and an
// early redemption, each armed or disarmed by trigger levels observed in a
// window and paid as a piecewise-linear payoff of the basket; optional coupon
// memory and an optional plus payment that replaces the last redemption.
// Priced by Monte Carlo through its rainbow description, in which the
// activation links of the barriers carry the whole payoff logic.
//
// Its members live in two units: ExpressPlusSpecificationFixings.cpp applies
// the past fixings (applyPastFixings and the checks of the past windows);
// ExpressPlusSpecification.cpp holds the rest.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <cereal/types/base_class.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/Specification/BaseSpecification.h"
#include "Finance/Specification/LocalVolMonteCarloSpecification.h"
#include "Finance/Specification/RainbowBarrierSpec.h"
#include "Finance/Specification/RainbowUnderlyingSpec.h"

namespace Zureduzad {
namespace Finance {

class ExpressPlusSpecification : public BaseSpecification, public LocalVolMonteCarloSpecification {
public:
    using Dates = std::vector<boost::posix_time::ptime>;
    using Barriers = std::vector<std::shared_ptr<RainbowBarrierSpec>>;
    using Underlyings = std::vector<std::shared_ptr<RainbowUnderlyingSpec>>;

    // How the basket members make the observed value.
    struct UnderlyingType {
        enum Type { PerformanceOfBasket = 0, BasketOfPerformances = 1, WorstOf = 2, BestOf = 3 };
        UnderlyingType(Type type) : type_(type) {}  // NOLINT: a value converts implicitly
        static std::string toString(Type type);
        std::string toString() const { return toString(type_); }
        // Any letter case.
        static Type fromString(const std::string& text);
        Type type_;
    };

    // Positions inside the barrier groups of the rainbow description.
    static constexpr std::uint64_t idxCpnUpper_ = 0, idxCpnLower_ = 1;
    static constexpr std::uint64_t idxPayArm_ = 0, idxPayBlock_ = 1, idxPayCoupon_ = 2;
    static constexpr std::uint64_t idxRedUpper_ = 0, idxRedLower_ = 1, idxRedPay_ = 2;
    static constexpr std::uint64_t idxPlusUpper_ = 0, idxPlusLower_ = 1, idxPlusPay_ = 2;

    // Archive constructor.
    ExpressPlusSpecification();
    // The number of periods is the number of coupon payoff grids; every other
    // per-period argument must have one entry per period; no number may be a NaN.
    ExpressPlusSpecification(
        const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl, const Currency& curr,
        const std::vector<std::string>& basket, const std::vector<double>& underlyingWeights,
        const boost::posix_time::ptime& expiry, bool fwdStart, const boost::posix_time::ptime& fwdStartDate,
        const std::vector<std::vector<double>>& couponPayoffX, const std::vector<std::vector<double>>& couponPayoffY,
        const std::vector<double>& couponLevelLower, const std::vector<double>& couponLevelUpper,
        const Dates& couponStart, const Dates& couponEnd, const Dates& couponPay,
        const std::vector<Dates>& couponObsDates, const std::vector<bool>& couponIn,
        const std::vector<std::vector<double>>& redemptionPayoffX,
        const std::vector<std::vector<double>>& redemptionPayoffY, const std::vector<double>& redemptionLevelLower,
        const std::vector<double>& redemptionLevelUpper, const Dates& redemptionStart, const Dates& redemptionEnd,
        const Dates& redemptionPay, const std::vector<Dates>& redemptionObsDates, const std::vector<bool>& redemptionIn,
        bool plus, const std::vector<double>& plusPayoffX, const std::vector<double>& plusPayoffY,
        double plusLevelLower, double plusLevelUpper, boost::posix_time::ptime plusStart,
        boost::posix_time::ptime plusEnd, boost::posix_time::ptime plusPay, const Dates& plusObsDates, bool plusIn,
        bool memory, bool floatCpnRelative, std::string basketType, const std::string& holidays,
        std::int32_t exSettle, std::int32_t tradeSettle, const StringMap& fields);

    std::string getClassName() const override { return "ExpressPlusSpecification"; }
    // The product reports no fixing dates.
    void getFixingDates(std::set<boost::posix_time::ptime>& dates, const boost::posix_time::ptime& date) const override;

    // Every basket id mapped to the empty fixing id.
    static StringMap createUdlWithoutFixingIds(const std::vector<std::string>& basket);

    // Layout of the rainbow description (P = 3 with the plus feature, else 0).
    std::uint64_t getIdxPlusBarrier() const { return 0; }
    std::uint64_t getIdxCpnBarriers(std::uint64_t i) const;
    // Coupon of period i paid at pay period p >= i.
    std::uint64_t getIdxCpnPayoffBarriers(std::uint64_t i, std::uint64_t p) const;
    std::uint64_t getIdxRedBarriers(std::uint64_t k) const;
    std::uint64_t getNBarriers() const;
    std::uint64_t getIdxBarrierUdl() const { return 0; }
    std::uint64_t getIdxCouponUdl(std::uint64_t i) const { return i + 1; }
    std::uint64_t getIdxRedemptionUdl(std::uint64_t k) const { return nPeriods_ + 1 + k; }
    std::uint64_t getNUdls() const { return 2 * nPeriods_ + 1; }

    // The certificate as barriers over 2n + 1 total underlyings, with the
    // table's rows (every one: the valuation decides which it sees) on each
    // total underlying and the observations they decide marked as hit. Needs
    // at least one period and one basket member.
    std::shared_ptr<RainbowSpecification> convertIntoRainbowSpecification(
        const std::shared_ptr<const FixingTable>& fixingTable) const override;
    // The same, valued on valuationDate, with the rows that date sees. A
    // trigger watched continuously over a window that began before the
    // valuation day is observed in its past by the rows on its days (the
    // days between two rows are not seen); one whose past has no row at all
    // is refused, naming the window, the members and the days, unless the
    // rows already decided it (hit, or switched off by a redemption).
    std::shared_ptr<RainbowSpecification> convertIntoRainbowSpecificationOn(
        const std::shared_ptr<const FixingTable>& fixingTable,
        const boost::posix_time::ptime& valuationDate) const override;
    // Each fills its slots of a vector already sized to getNBarriers() / getNUdls().
    void createRedemptionBarriers(Barriers& barriers) const;
    void createCouponBarriers(Barriers& barriers) const;
    void createPlusBarrier(Barriers& barriers) const;
    void createUnderlyings(Underlyings& underlyings) const;

    const std::vector<std::string>& getBasket() const { return basket_; }
    const std::vector<double>& getUnderlyingWeights() const { return underlyingWeights_; }
    const std::string& getUnderlyingType() const { return underlyingType_; }
    std::uint64_t getNPeriods() const { return nPeriods_; }
    double getShareRatio() const { return shareRatio_; }
    bool hasPlus() const { return plus_; }
    bool hasMemory() const { return memory_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseSpecification", cereal::base_class<BaseSpecification>(this)), CEREAL_NVP(secLvl_),
           CEREAL_NVP(basket_), CEREAL_NVP(underlyingWeights_), CEREAL_NVP(underlyingType_), CEREAL_NVP(fwdStart_),
           CEREAL_NVP(fwdStartDate_), CEREAL_NVP(nPeriods_), CEREAL_NVP(shareRatio_), CEREAL_NVP(plus_),
           CEREAL_NVP(memory_), CEREAL_NVP(floatCpnRelative_), CEREAL_NVP(couponPayoffX_), CEREAL_NVP(couponPayoffY_),
           CEREAL_NVP(couponLevelLower_), CEREAL_NVP(couponLevelUpper_), CEREAL_NVP(couponStart_),
           CEREAL_NVP(couponEnd_), CEREAL_NVP(couponPay_), CEREAL_NVP(couponObsDates_), CEREAL_NVP(couponIn_),
           CEREAL_NVP(redemptionPayoffX_), CEREAL_NVP(redemptionPayoffY_), CEREAL_NVP(redemptionLevelLower_),
           CEREAL_NVP(redemptionLevelUpper_), CEREAL_NVP(redemptionStart_), CEREAL_NVP(redemptionEnd_),
           CEREAL_NVP(redemptionPay_), CEREAL_NVP(redemptionObsDates_), CEREAL_NVP(redemptionIn_),
           CEREAL_NVP(plusPayoffX_), CEREAL_NVP(plusPayoffY_), CEREAL_NVP(plusLevelLower_),
           CEREAL_NVP(plusLevelUpper_), CEREAL_NVP(plusStart_), CEREAL_NVP(plusEnd_), CEREAL_NVP(plusPay_),
           CEREAL_NVP(plusObsDates_), CEREAL_NVP(plusIn_));
        // A stored product whose per-period lists do not fit its period count, or
        // that holds a NaN, is refused.
        if (Archive::is_loading::value) checkPeriods();
    }

private:
    // Every per-period list has nPeriods_ entries, and nPeriods_ is the number
    // of coupon payoff grids; no level, weight or payoff value is a NaN; the
    // share ratio is finite; and the plus window is checked.
    void checkPeriods() const;
    // With a plus: the window has a start and an end, in this order, and ends
    // on or before the expiry (a later end would be priced on a time grid
    // beyond the product's life).
    void checkPlusWindow() const;
    std::uint64_t plusOffset() const { return plus_ ? 3 : 0; }
    // The rows on every total underlying, and the observations they decide
    // replayed in date order: a barrier whose level band holds the value is
    // hit (with its payment as a past cash flow) and switches its links; from
    // the first observation without the rows it needs on, the paths decide.
    // Returns which barriers the replay leaves watched: switched on, or armed
    // by a barrier that is.
    std::vector<bool> applyPastFixings(Barriers& barriers, Underlyings& underlyings,
                                       const RainbowUnderlyingSpec::PastFixings& rows) const;
    // Refuses a watched continuous window that began before the valuation
    // day and that neither a row of its past days nor a hit decides.
    void requirePastWindowsObserved(const Barriers& barriers, const std::vector<bool>& watched,
                                    const RainbowUnderlyingSpec::PastFixings& rows,
                                    const boost::posix_time::ptime& valuationDate) const;
    void requirePastWindowObserved(const RainbowBarrierSpec& upper, const RainbowBarrierSpec& lower,
                                   const std::string& name, const RainbowUnderlyingSpec::PastFixings& rows,
                                   const boost::posix_time::ptime& valuationDate) const;

    std::vector<std::string> basket_;
    std::vector<double> underlyingWeights_;
    std::string underlyingType_;
    bool fwdStart_ = false;
    boost::posix_time::ptime fwdStartDate_;
    std::uint64_t nPeriods_ = 0;
    double shareRatio_ = 1.0;
    bool plus_ = false;
    bool memory_ = false;
    bool floatCpnRelative_ = false;
    std::vector<std::vector<double>> couponPayoffX_;
    std::vector<std::vector<double>> couponPayoffY_;
    std::vector<double> couponLevelLower_;
    std::vector<double> couponLevelUpper_;
    Dates couponStart_;
    Dates couponEnd_;
    Dates couponPay_;
    std::vector<Dates> couponObsDates_;
    std::vector<bool> couponIn_;
    std::vector<std::vector<double>> redemptionPayoffX_;
    std::vector<std::vector<double>> redemptionPayoffY_;
    std::vector<double> redemptionLevelLower_;
    std::vector<double> redemptionLevelUpper_;
    Dates redemptionStart_;
    Dates redemptionEnd_;
    Dates redemptionPay_;
    std::vector<Dates> redemptionObsDates_;
    std::vector<bool> redemptionIn_;
    std::vector<double> plusPayoffX_;
    std::vector<double> plusPayoffY_;
    double plusLevelLower_ = 0.0;
    double plusLevelUpper_ = 0.0;
    boost::posix_time::ptime plusStart_;
    boost::posix_time::ptime plusEnd_;
    boost::posix_time::ptime plusPay_;
    Dates plusObsDates_;
    bool plusIn_ = false;
};

}  // namespace Finance
}  // namespace Zureduzad
