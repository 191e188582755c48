#include "Finance/Configuration/IssuerCreditMapping.h"

#include "Finance/MarketData/BaseDatedCurve.h"
#include "Finance/MarketData/Rating.h"
#include "Finance/MarketData/RatingTransitionBase.h"
#include "Finance/MarketData/SurvivalCurve.h"
#include "Utilities/BaseInterface.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

namespace {
void requireIssuer(const std::shared_ptr<const Issuer>& issuer) {
    if (!issuer) ZUR_THROW("IssuerToCreditMapping: no issuer given");
}
const Utilities::BaseInterface& requireData(const std::shared_ptr<Utilities::BaseInterface>& data) {
    if (!data) ZUR_THROW("IssuerToCreditMapping: no market data given");
    return *data;
}
}  // namespace

CreditCluster::CreditCluster(const std::string& id, const std::string& transitionId, const std::string& survivalId,
                             const std::set<std::string>& ratingFilter, const std::set<std::string>& sectorFilter,
                             const std::set<std::string>& countryFilter)
    : id_(id),
      transitionId_(transitionId),
      survivalId_(survivalId),
      ratingFilter_(ratingFilter),
      sectorFilter_(sectorFilter),
      countryFilter_(countryFilter) {}

bool CreditCluster::applies(const std::shared_ptr<const Issuer>& issuer) const {
    requireIssuer(issuer);
    if (!ratingFilter_.empty() && ratingFilter_.count(IssuerToCreditMapping::ratingClassOf(*issuer)) == 0) return false;
    if (!sectorFilter_.empty() && sectorFilter_.count(issuer->getSector()) == 0) return false;
    if (!countryFilter_.empty()) return countryFilter_.count(issuer->getCountry()) > 0;
    return true;
}

std::string CreditCluster::getSurvivalId(const std::shared_ptr<const Issuer>& issuer) const {
    requireIssuer(issuer);
    const std::string ratingClass = IssuerToCreditMapping::ratingClassOf(*issuer);
    return survivalId_ + ":" + ratingClass;
}

IssuerToCreditMapping::IssuerToCreditMapping() : BaseObject("ISSUER_CREDIT_MAPPING") {}

std::string IssuerToCreditMapping::getClassName() const { return "IssuerToCreditMapping"; }

void IssuerToCreditMapping::addCluster(const std::shared_ptr<const CreditCluster>& cluster) {
    if (!cluster) ZUR_THROW("IssuerToCreditMapping::addCluster: no cluster given");
    clusters_[cluster->getId()] = cluster;
}

void IssuerToCreditMapping::checkClusters() const {
    for (const auto& entry : clusters_) {
        if (!entry.second)
            ZUR_THROW("IssuerToCreditMapping: the cluster stored under '" << entry.first << "' is empty");
        if (entry.second->getId() != entry.first)
            ZUR_THROW("IssuerToCreditMapping: the cluster stored under '" << entry.first << "' has the id '"
                                                                         << entry.second->getId() << "'");
    }
}

void IssuerToCreditMapping::removeCluster(const std::string& cluster) { clusters_.erase(cluster); }

std::shared_ptr<const CreditCluster> IssuerToCreditMapping::getCluster(const std::string& cluster) const {
    return clusters_.at(cluster);
}

std::vector<std::string> IssuerToCreditMapping::getClusterKeys() const {
    std::vector<std::string> keys;
    keys.reserve(clusters_.size());
    for (const auto& entry : clusters_) keys.push_back(entry.first);
    return keys;
}

std::string IssuerToCreditMapping::getTransitionId(const std::shared_ptr<const Issuer>& issuer) const {
    requireIssuer(issuer);
    for (const auto& entry : clusters_) {
        if (entry.second->applies(issuer)) return entry.second->getTransitionId();
    }
    return issuer->getSector() + ":" + issuer->getCountry();
}

std::string IssuerToCreditMapping::getSurvivalId(const std::shared_ptr<const Issuer>& issuer) const {
    requireIssuer(issuer);
    for (const auto& entry : clusters_) {
        if (entry.second->applies(issuer)) return entry.second->getSurvivalId(issuer);
    }
    const std::string ratingClass = ratingClassOf(*issuer);
    return getTransitionId(issuer) + ":" + ratingClass;
}

std::string IssuerToCreditMapping::getRecoveryId(const std::shared_ptr<const Issuer>& issuer, const Currency& curr,
                                                 const SecuritizationLevel& secLvl) const {
    const std::string level = secLvl.toString();
    requireIssuer(issuer);
    return curr.toString() + ":" + level + ":" + issuer->getSector();
}

std::string IssuerToCreditMapping::ratingClass(const std::vector<double>& weights,
                                               const std::vector<std::string>& scale) {
    std::size_t best = 0;
    for (std::size_t k = 1; k < weights.size(); ++k) {
        if (weights[k] > weights[best]) best = k;
    }
    if (best >= scale.size()) ZUR_THROW("Rating weight " << best << " has no entry on a scale of " << scale.size());
    return scale[best];
}

std::string IssuerToCreditMapping::ratingClassOf(const Issuer& issuer) {
    const std::shared_ptr<const Rating> rating = issuer.getRating();
    if (!rating) ZUR_THROW("Issuer " << issuer.getObjectId() << " has no rating");
    return ratingClass(rating->getWeights(), Rating::ratings_);
}

std::shared_ptr<const BaseDatedCurve> IssuerToCreditMapping::getRecovery(
    const std::shared_ptr<const Issuer>& issuer, const Currency& curr, const SecuritizationLevel& secLvl,
    const boost::posix_time::ptime& calcDate, const std::shared_ptr<Utilities::BaseInterface>& data) const {
    const std::string id = getRecoveryId(issuer, curr, secLvl);
    return requireData(data).getObject<BaseDatedCurve>(id, Utilities::ObjectType::RECOVERY_CURVE, calcDate, true);
}

std::shared_ptr<const RatingTransitionBase> IssuerToCreditMapping::getTransitionMatrix(
    const std::shared_ptr<const Issuer>& issuer, const boost::posix_time::ptime& calcDate,
    const std::shared_ptr<Utilities::BaseInterface>& data) const {
    const std::string id = getTransitionId(issuer);
    return requireData(data).getObject<RatingTransitionBase>(id, Utilities::ObjectType::RATING_TRANSITION, calcDate,
                                                             true);
}

std::shared_ptr<const SurvivalCurve> IssuerToCreditMapping::getSurvivalCurve(
    const std::shared_ptr<const Issuer>& issuer, const boost::posix_time::ptime& calcDate,
    const std::shared_ptr<Utilities::BaseInterface>& data) const {
    const std::string id = getSurvivalId(issuer);
    std::shared_ptr<const SurvivalCurve> stored =
        requireData(data).getObject<SurvivalCurve>(id, Utilities::ObjectType::SURVIVAL_CURVE, calcDate, false);
    if (stored) return stored;
    const std::shared_ptr<const RatingTransitionBase> transition = getTransitionMatrix(issuer, calcDate, data);
    return transition->computeSurvivalCurve(calcDate, *issuer->getRating(),
                                            "SURVIVAL_FROM_TRANSITION:" + transition->getObjectId(), {});
}

}  // namespace Finance
}  // namespace Zureduzad
