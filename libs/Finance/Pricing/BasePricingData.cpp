#include "Finance/Pricing/BasePricingData.h"

#include <exception>

#include <boost/date_time/posix_time/time_formatters.hpp>

#include "Finance/Specification/BaseSpecification.h"
#include "Utilities/DumpFile.h"
#include "Utilities/Exception.h"
#include "Utilities/JsonArchive.h"

namespace Zureduzad {
namespace Finance {

BasePricingData::BasePricingData() : fixingMap_(std::make_shared<FixingMap>()) {}

BasePricingData::~BasePricingData() = default;

std::shared_ptr<const BaseSpecification> BasePricingData::getSpecification() const { return nullptr; }

void BasePricingData::validate() const {
    ZUR_ASSERT(pricingRequest, "PricingRequest must not be null!");
    validateImpl();
}

void BasePricingData::writeJSON(const std::shared_ptr<const BasePricingData>& data, const std::string& fileName) {
    ZUR_ASSERT(data, "pricingData must not be null!");
    data->validate();
    Utilities::JsonArchive::save(fileName, data);
}

std::shared_ptr<BasePricingData> BasePricingData::readJSON(const std::string& fileName) {
    return Utilities::JsonArchive::load<BasePricingData>(fileName);
}

std::string BasePricingData::dumpFileName(const std::string& pricer, const std::string& insId,
                                          const boost::posix_time::ptime& valDate) {
    return Utilities::DumpFile::namePart(pricer) + "_" + Utilities::DumpFile::namePart(insId) + "_" +
           boost::posix_time::to_iso_string(valDate) + ".json";
}

std::string BasePricingData::dumpFileName(const std::shared_ptr<const BasePricingData>& data,
                                          const std::string& insId) {
    ZUR_ASSERT(data, "pricingData must not be null!");
    const std::shared_ptr<const BaseSpecification> spec = data->getSpecification();
    std::string id = insId.empty() && spec ? spec->getObjectId() : insId;
    if (id.empty()) {
        std::string content;
        try {
            content = spec ? Utilities::JsonArchive::getString(spec) : Utilities::JsonArchive::getString(data);
        } catch (const std::exception&) {
            // Data that cannot be written gives no dump either (its failure is
            // logged there): its class names it.
            content = data->getClassName();
        }
        id = "noid-" + Utilities::DumpFile::digest(content);
    }
    return dumpFileName(data->pricer, id, data->valDate);
}

}  // namespace Finance
}  // namespace Zureduzad
