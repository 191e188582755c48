#include "Finance/Specification/BarrierSpecification.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Specification/BondSpecification.h"
#include "Finance/Specification/ComboSpecification.h"
#include "Utilities/DateTimeOrder.h"
#include "Finance/Specification/EuropeanVanillaSpecification.h"
#include "Finance/Specification/LifecycleBarrierHitEvent.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

BarrierSpecification::BarrierSpecification(const std::string& id, const std::string& issuer,
                                           const SecuritizationLevel& secLvl, const Currency& curr,
                                           const std::string& udlId, const boost::posix_time::ptime& expiry,
                                           const std::shared_ptr<const BarrierSchedule>& barriers,
                                           const std::shared_ptr<const PayoffStructure>& payoff, double shareRatio,
                                           const std::shared_ptr<const ExerciseSchedule>& exerciseSchedule,
                                           const std::string& holidays, std::int32_t exSettle,
                                           std::int32_t tradeSettle, const StringMap& descriptionFields,
                                           const std::string& productType)
    : BaseSpecification(id, expiry, issuer, curr, secLvl, {{udlId, ""}}, holidays, exSettle, tradeSettle,
                        descriptionFields, productType),
      barriers_(barriers ? barriers->copySchedules() : nullptr),
      exerciseSchedule_(exerciseSchedule),
      payoff_(payoff),
      shareRatio_(shareRatio) {
    checkPayoff();
    checkShareRatio(shareRatio_);
    checkConsistency();
}

void BarrierSpecification::checkPayoff() const { ZUR_REQUIRE(payoff_, "payoff must not be null"); }

void BarrierSpecification::checkConsistency() const {
    if (!barriers_) return;
    const auto checkList = [this](const BarrierSchedule::Barriers& list, const char* kind) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const auto& b = *list[i];
            const auto& bp = *b.getBarrierPayoff();
            const auto& payoffExpiry = bp.getExpiry();
            // A plain rebate may be paid at a payment date of its own, on or
            // after the end of its window (a coupon paid days after its
            // observation, also after the product's expiry).
            const bool paymentDate = !bp.getBarriers() && !bp.getExerciseSchedule() &&
                                     !Utilities::earlierByCount(payoffExpiry, b.getEndDate());
            if (!payoffExpiry.is_not_a_date_time() && payoffExpiry != expiry_ && !paymentDate)
                ZUR_THROW("Expiry of " << kind << " barrier " << i
                                       << " must equal the instrument expiry or not_a_date_time, or be the payment "
                                          "date of a rebate, not before the barrier ends");
            if (b.getStartDate() == expiry_) ZUR_THROW("Barrier start date = Expiry impossible -> use Payoff instead");
            if (Utilities::earlierByCount(expiry_, b.getEndDate())) ZUR_THROW("Barrier end date > Expiry impossible!");
            if (Utilities::earlierByCount(b.getEndDate(), b.getStartDate()))
                ZUR_THROW("Barrier end date < Barrier start date impossible!");
        }
    };
    checkList(barriers_->getDownBarriers(), "down");
    checkList(barriers_->getUpBarriers(), "up");
}

const std::string& BarrierSpecification::getUdlId() const {
    ZUR_REQUIRE(!udlIds_.empty(), "BarrierSpecification " << objId_ << " has no underlying");
    return udlIds_.begin()->first;
}

void BarrierSpecification::getFixingDates(std::set<boost::posix_time::ptime>& dates,
                                          const boost::posix_time::ptime& /*date*/) const {
    dates.insert(expiry_);
    if (barriers_) barriers_->getDates(dates, dates);
}

void BarrierSpecification::getCriticalSpotPoints(std::set<double>& points) const {
    checkPayoff();
    for (const double s : payoff_->getPayoffSpots()) points.insert(s);
    if (barriers_) barriers_->getCriticalSpotPoints(points);
}

namespace {

// The barriers that a spot S at time t hits and those it leaves standing: the
// payoff of the last one hit (up barriers before down barriers) and whether
// it ends the product.
struct BarrierHitOutcome {
    std::shared_ptr<BarrierPayoff> hitPayoff;
    bool callable = false;
    BarrierSchedule::Barriers remainingUp, remainingDown;
};

BarrierHitOutcome barriersHitAt(const BarrierSchedule* barriers, double S, const boost::posix_time::ptime& t) {
    const auto inWindow = [&t](const BarrierDefinition& b) {
        return !Utilities::earlierByCount(t, b.getStartDate()) && !Utilities::earlierByCount(b.getEndDate(), t);
    };
    BarrierHitOutcome outcome;
    if (!barriers) return outcome;
    for (const auto& b : barriers->getUpBarriers()) {
        if (inWindow(*b) && S >= b->getLevel()) {
            outcome.hitPayoff = b->getBarrierPayoff();
            outcome.callable = b->isCallable();
        } else {
            outcome.remainingUp.push_back(b);
        }
    }
    for (const auto& b : barriers->getDownBarriers()) {
        if (inWindow(*b) && S <= b->getLevel()) {
            outcome.hitPayoff = b->getBarrierPayoff();
            outcome.callable = b->isCallable();
        } else {
            outcome.remainingDown.push_back(b);
        }
    }
    return outcome;
}

}  // namespace

std::shared_ptr<const BaseSpecification> BarrierSpecification::apply(
    const std::shared_ptr<const BaseLifecycleEvent>& event, bool flag) const {
    const auto hit = std::dynamic_pointer_cast<const LifecycleBarrierHitEvent>(event);
    if (!hit) {
        if (flag) ZUR_THROW("Event given is not implemented for BarrierSpecification");
        return nullptr;
    }
    const std::string& udlId = getUdlId();
    const auto spot = hit->getSpots().find(udlId);
    if (spot == hit->getSpots().end()) {
        if (flag) return nullptr;
        ZUR_THROW("No relevant spot found.");
    }
    const BarrierHitOutcome outcome = barriersHitAt(barriers_.get(), spot->second, hit->getEventDate());
    const std::shared_ptr<BarrierPayoff>& hitPayoff = outcome.hitPayoff;
    const bool callable = outcome.callable;
    if (!hitPayoff) {
        if (flag) ZUR_THROW("The given event does not apply.");
        return nullptr;
    }

    const SecuritizationLevel level(SecuritizationLevel::fromString(secLvl_));
    const Currency curr(Currency::fromString(curr_));
    std::shared_ptr<const BaseSpecification> hitProduct;
    const auto& P = *hitPayoff;
    if (P.getBarriers()) {
        hitProduct = std::make_shared<BarrierSpecification>(
            objId_ + ":BarrierHit:BarrierSpec", getIssuer(), level, curr, udlId, P.getExpiry(), P.getBarriers(),
            P.getPayoff(), shareRatio_, P.getExerciseSchedule(), "", 0, 0, StringMap(), "BARRIER_OTHER");
    } else {
        const auto& structure = *P.getPayoff();
        const OptionType::Type type = OptionType::fromString(structure.getOptionType());
        if (type == OptionType::Rebate && !P.getExpiry().is_not_a_date_time()) {
            const auto values = structure.getPayoffValues();
            ZUR_REQUIRE(!values.empty(), "Rebate of barrier payoff " << P.getId() << " has no value");
            static const boost::posix_time::ptime issueDate(boost::gregorian::date(1980, 1, 1));
            hitProduct = std::make_shared<BondSpecification>(
                objId_ + ":BarrierHit:Bond", getIssuer(), level, curr, P.getExpiry(), issueDate,
                values.front() * shareRatio_, DayCounter::ActAct, BondSpecification::FixedCoupons(), "",
                std::vector<boost::posix_time::ptime>(), std::vector<double>(), std::vector<double>(),
                std::vector<double>(), "", 0, 0, StringMap(), std::vector<double>());
        } else if (type == OptionType::Call || type == OptionType::Put) {
            const auto spots = structure.getPayoffSpots();
            double strike = 0.0;
            if (spots.size() == 3)
                strike = spots[1];
            else if (spots.size() == 2)
                strike = spots[0];
            else
                ZUR_THROW("Optiontype Put but cannot determine strike.");
            hitProduct = std::make_shared<EuropeanVanillaSpecification>(
                objId_ + ":BarrierHit:PlainVanilla", getIssuer(), level, curr, udlId, type, P.getExpiry(), strike,
                shareRatio_, holidays_, exSettle_, tradeSettle_, StringMap(), "EUROPEAN_PV");
        }
    }
    if (callable) return hitProduct;

    auto schedule = std::make_shared<BarrierSchedule>(outcome.remainingUp, outcome.remainingDown);
    auto remaining = std::make_shared<BarrierSpecification>(objId_, getIssuer(), level, curr, udlId, expiry_, schedule,
                                                            payoff_, shareRatio_, exerciseSchedule_, holidays_,
                                                            exSettle_, tradeSettle_, descriptionFields_, productType_);
    return std::make_shared<ComboSpecification>(objId_ + ":BarrierHit:Combo",
                                                ComboSpecification::Members{remaining, hitProduct},
                                                std::vector<double>{1.0, 1.0}, StringMap(), "COMBO_OTHER");
}

}  // namespace Finance
}  // namespace Zureduzad
