// The inputs of one pricing gathered into one object: valuation date, request,
// the name of the pricer that prices it and the past fixings; derived classes
// add the pricer's own inputs. A complete object can be written to a dump file
// and priced again from it without any manager.
#pragma once

#include <memory>
#include <string>

#include <boost/date_time/posix_time/ptime.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Definition/FixingMap.h"
#include "Finance/Pricing/PricingRequest.h"
#include "Utilities/Clonable.h"
#include "Utilities/DateTimeSerialization.h"

namespace Zureduzad {
namespace Finance {

class BaseSpecification;

class BasePricingData : public Utilities::Clonable {
public:
    BasePricingData();
    ~BasePricingData() override;

    std::string getClassName() const override { return "BasePricingData"; }
    // Refuses data without a request, then runs the derived class's checks.
    void validate() const override;

    // The specification that the data prices, for data that holds one (a
    // combination checks its members' data by it); empty otherwise.
    virtual std::shared_ptr<const BaseSpecification> getSpecification() const;

    // Validates the data and writes it to the file; a file that cannot be
    // written raises an error naming it and leaves an existing file as it was.
    static void writeJSON(const std::shared_ptr<const BasePricingData>& data, const std::string& fileName);
    static std::shared_ptr<BasePricingData> readJSON(const std::string& fileName);

    // pricer + "_" + instrument id + "_" + ISO valuation date + ".json". In
    // the pricer name and the id (which may come from a loaded file) '/',
    // backslash, '%' and control characters are written as '%' and two hex digits
    // ("a/b" gives "a%2Fb"), so the name stays in the working folder, holds
    // no line break, and two different ids never share a name.
    static std::string dumpFileName(const std::string& pricer, const std::string& insId,
                                    const boost::posix_time::ptime& valDate);
    // The dump name of the data priced for the instrument `insId` (the id the
    // pricing road knows, which may be empty): without it, the id of the
    // specification the data prices. Without any id, "noid-" and the digest
    // (DumpFile::digest) of the specification's JSON text, or of the data's
    // own for data that holds no specification (a swap's holds its legs), so
    // that the dumps of different instruments never replace one another.
    static std::string dumpFileName(const std::shared_ptr<const BasePricingData>& data, const std::string& insId);

    boost::posix_time::ptime valDate;
    std::string pricer;
    std::shared_ptr<const PricingRequest> pricingRequest;
    std::shared_ptr<FixingMap> fixingMap_;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::base_class<Utilities::Clonable>(this), CEREAL_NVP(valDate), CEREAL_NVP(pricingRequest),
           CEREAL_NVP(pricer), CEREAL_NVP(fixingMap_));
    }

protected:
    virtual void validateImpl() const = 0;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::BasePricingData, 0)
