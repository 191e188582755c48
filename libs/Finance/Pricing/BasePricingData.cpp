#include "Finance/Pricing/BasePricingData.h"

#include <boost/date_time/posix_time/time_formatters.hpp>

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

namespace {

// The text with every path separator, control character and '%' written as
// '%' and two upper-case hex digits: distinct texts stay distinct, and none
// leads out of the folder or breaks a line.
std::string escapedForDumpName(const std::string& text) {
    static const char kDumpNameHexDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == '%' || byte < 0x20 || byte == 0x7F) {
            out += '%';
            out += kDumpNameHexDigits[byte >> 4];
            out += kDumpNameHexDigits[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string BasePricingData::dumpFileName(const std::string& pricer, const std::string& insId,
                                          const boost::posix_time::ptime& valDate) {
    return escapedForDumpName(pricer) + "_" + escapedForDumpName(insId) + "_" +
           boost::posix_time::to_iso_string(valDate) + ".json";
}

}  // namespace Finance
}  // namespace Zureduzad
