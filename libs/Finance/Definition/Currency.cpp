#include "Finance/Definition/Currency.h"

#include <locale>

#include <boost/algorithm/string/case_conv.hpp>

#include "Utilities/Exception.h"
#include "Utilities/TextCase.h"

namespace Zureduzad {
namespace Finance {

namespace {
const char* const kCodes[Currency::count] = {
    "AED", "AFN", "ALL", "AMD", "ANG", "AOA", "ARS", "AUD", "AWG", "AZN",
    "BAM", "BBD", "BDT", "BGN", "BHD", "BIF", "BMD", "BND", "BOB", "BRL",
    "BSD", "BTN", "BWP", "BYR", "BZD", "CAD", "CDF", "CHF", "CLP", "CNH",
    "CNY", "COP", "CRC", "CUC", "CUP", "CVE", "CZK", "DJF", "DKK", "DOP",
    "DZD", "EGP", "ERN", "ETB", "EUR", "FJD", "FKP", "GBP", "GEL", "GGP",
    "GHS", "GIP", "GMD", "GNF", "GTQ", "GYD", "HKD", "HNL", "HRK", "HTG",
    "HUF", "IDR", "ILS", "IMP", "INR", "IQD", "IRR", "ISK", "JEP", "JMD",
    "JOD", "JPY", "KES", "KGS", "KHR", "KMF", "KPW", "KRW", "KWD", "KYD",
    "KZT", "LAK", "LBP", "LKR", "LRD", "LSL", "LTL", "LVL", "LYD", "MAD",
    "MDL", "MGA", "MKD", "MMK", "MNT", "MOP", "MRO", "MUR", "MVR", "MWK",
    "MXN", "MYR", "MZN", "NAD", "NGN", "NIO", "NOK", "NPR", "NZD", "OMR",
    "PAB", "PEN", "PGK", "PHP", "PKR", "PLN", "PYG", "QAR", "RON", "RSD",
    "RUB", "RWF", "SAR", "SBD", "SCR", "SDG", "SEK", "SGD", "SHP", "SLL",
    "SOS", "SPL", "SRD", "STD", "SVC", "SYP", "SZL", "THB", "TJS", "TMT",
    "TND", "TOP", "TRY", "TTD", "TVD", "TWD", "TZS", "UAH", "UGX", "USD",
    "UYU", "UZS", "VEF", "VND", "VUV", "WST", "XAF", "XAG", "XAU", "XPD",
    "XPT", "XCD", "XDR", "XOF", "XPF", "YER", "ZAR", "ZMW", "ZWD"};
}  // namespace

std::string Currency::toString() const {
    const int code = static_cast<int>(curr_);
    if (code < 0 || code >= count) return "UNDEFINED";
    return kCodes[code];
}

Currency::Enum Currency::fromString(const std::string& text) {
    const std::string upper = boost::algorithm::to_upper_copy(text, std::locale());
    if (upper == "UNDEFINED") return UNDEFINED;
    for (int code = 0; code < count; ++code) {
        if (upper == kCodes[code]) return static_cast<Enum>(code);
    }
    ZUR_THROW("Unknown currency " << upper << Utilities::acceptedValues(kCodes, true) << ", UNDEFINED");
}

}  // namespace Finance
}  // namespace Zureduzad
