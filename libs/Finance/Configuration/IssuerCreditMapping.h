// Which stored credit data describe an issuer: transition, survival and
// recovery ids derived from its sector, country and rating class, optionally
// through credit clusters that group issuers.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <cereal/access.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/map.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/set.hpp>
#include <cereal/types/string.hpp>

#include "Finance/Definition/Currency.h"
#include "Finance/Definition/Issuer.h"
#include "Utilities/BaseObject.h"
#include <boost/date_time/posix_time/ptime.hpp>

namespace Zureduzad {
namespace Utilities {
class BaseInterface;
}
}  // namespace Zureduzad

namespace Zureduzad {
namespace Finance {

// A group of issuers (by rating class, sector and country; an empty filter
// admits all) with its own transition id and survival-id prefix.
class CreditCluster {
public:
    CreditCluster(const std::string& id, const std::string& transitionId, const std::string& survivalId,
                  const std::set<std::string>& ratingFilter, const std::set<std::string>& sectorFilter,
                  const std::set<std::string>& countryFilter);
    virtual ~CreditCluster() = default;

    const std::string& getId() const { return id_; }

    virtual bool applies(const std::shared_ptr<const Issuer>& issuer) const;
    virtual const std::string& getTransitionId() const { return transitionId_; }
    // survivalId_ + ":" + the issuer's rating class.
    virtual std::string getSurvivalId(const std::shared_ptr<const Issuer>& issuer) const;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(CEREAL_NVP(id_), CEREAL_NVP(transitionId_), CEREAL_NVP(survivalId_), CEREAL_NVP(ratingFilter_),
           CEREAL_NVP(sectorFilter_), CEREAL_NVP(countryFilter_));
    }

private:
    // An empty cluster, made only by the archive before it reads the fields.
    friend class cereal::access;
    CreditCluster() = default;

    std::string id_;
    std::string transitionId_;
    std::string survivalId_;
    std::set<std::string> ratingFilter_;
    std::set<std::string> sectorFilter_;
    std::set<std::string> countryFilter_;
};

class BaseDatedCurve;
class RatingTransitionBase;
class SurvivalCurve;

class IssuerToCreditMapping : public Utilities::BaseObject {
public:
    // Id "ISSUER_CREDIT_MAPPING", no clusters.
    IssuerToCreditMapping();

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override {
        return Utilities::ObjectType::CREDIT_ISSUER_MAPPING;
    }

    // The recovery curve stored under getRecoveryId, valid at calcDate; raises when missing.
    virtual std::shared_ptr<const BaseDatedCurve> getRecovery(const std::shared_ptr<const Issuer>& issuer,
                                                              const Currency& curr, const SecuritizationLevel& secLvl,
                                                              const boost::posix_time::ptime& calcDate,
                                                              const std::shared_ptr<Utilities::BaseInterface>& data) const;
    // The rating transition stored under getTransitionId, valid at calcDate; raises when missing.
    virtual std::shared_ptr<const RatingTransitionBase> getTransitionMatrix(
        const std::shared_ptr<const Issuer>& issuer, const boost::posix_time::ptime& calcDate,
        const std::shared_ptr<Utilities::BaseInterface>& data) const;
    // The survival curve stored under getSurvivalId and valid at calcDate; else
    // a new one from the issuer's transition model and rating, with the id
    // "SURVIVAL_FROM_TRANSITION:" + the transition's id.
    virtual std::shared_ptr<const SurvivalCurve> getSurvivalCurve(const std::shared_ptr<const Issuer>& issuer,
                                                                  const boost::posix_time::ptime& calcDate,
                                                                  const std::shared_ptr<Utilities::BaseInterface>& data) const;
    // Stores the cluster under its id, replacing one of the same id; raises for an empty cluster.
    virtual void addCluster(const std::shared_ptr<const CreditCluster>& cluster);
    virtual void removeCluster(const std::string& cluster);
    virtual std::string getRecoveryId(const std::shared_ptr<const Issuer>& issuer, const Currency& curr,
                                      const SecuritizationLevel& secLvl) const;
    virtual std::string getTransitionId(const std::shared_ptr<const Issuer>& issuer) const;
    virtual std::string getSurvivalId(const std::shared_ptr<const Issuer>& issuer) const;
    // Raises std::out_of_range ("map::at") for an unknown id.
    virtual std::shared_ptr<const CreditCluster> getCluster(const std::string& cluster) const;

    // Cluster ids in ascending order.
    std::vector<std::string> getClusterKeys() const;

    // Index of the greatest weight (the first of equal ones) named on the scale.
    static std::string ratingClass(const std::vector<double>& weights, const std::vector<std::string>& scale);
    // The rating class of the issuer's rating; raises when the issuer has no rating.
    static std::string ratingClassOf(const Issuer& issuer);

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseObject", cereal::base_class<Utilities::BaseObject>(this)), CEREAL_NVP(clusters_));
        if (Archive::is_loading::value) checkClusters();
    }

private:
    // Raises unless every cluster read is there and stored under its own id.
    void checkClusters() const;

    std::map<std::string, std::shared_ptr<const CreditCluster>> clusters_;
};

}  // namespace Finance
}  // namespace Zureduzad
