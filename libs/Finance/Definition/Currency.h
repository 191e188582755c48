// A currency as one of 169 three-letter codes (or UNDEFINED); persisted as its code text.
#pragma once

#include <cstdint>
#include <string>

#include <cereal/cereal.hpp>
#include <cereal/types/string.hpp>

namespace Zureduzad {
namespace Finance {

class Currency {
public:
    enum Enum : std::int32_t {
        UNDEFINED = -1,
        AED, AFN, ALL, AMD, ANG, AOA, ARS, AUD, AWG, AZN,
        BAM, BBD, BDT, BGN, BHD, BIF, BMD, BND, BOB, BRL,
        BSD, BTN, BWP, BYR, BZD, CAD, CDF, CHF, CLP, CNH,
        CNY, COP, CRC, CUC, CUP, CVE, CZK, DJF, DKK, DOP,
        DZD, EGP, ERN, ETB, EUR, FJD, FKP, GBP, GEL, GGP,
        GHS, GIP, GMD, GNF, GTQ, GYD, HKD, HNL, HRK, HTG,
        HUF, IDR, ILS, IMP, INR, IQD, IRR, ISK, JEP, JMD,
        JOD, JPY, KES, KGS, KHR, KMF, KPW, KRW, KWD, KYD,
        KZT, LAK, LBP, LKR, LRD, LSL, LTL, LVL, LYD, MAD,
        MDL, MGA, MKD, MMK, MNT, MOP, MRO, MUR, MVR, MWK,
        MXN, MYR, MZN, NAD, NGN, NIO, NOK, NPR, NZD, OMR,
        PAB, PEN, PGK, PHP, PKR, PLN, PYG, QAR, RON, RSD,
        RUB, RWF, SAR, SBD, SCR, SDG, SEK, SGD, SHP, SLL,
        SOS, SPL, SRD, STD, SVC, SYP, SZL, THB, TJS, TMT,
        TND, TOP, TRY, TTD, TVD, TWD, TZS, UAH, UGX, USD,
        UYU, UZS, VEF, VND, VUV, WST, XAF, XAG, XAU, XPD,
        XPT, XCD, XDR, XOF, XPF, YER, ZAR, ZMW, ZWD
    };
    static constexpr int count = 169;

    Currency() : curr_(UNDEFINED) {}
    Currency(Enum code) : curr_(code) {}  // NOLINT: a code converts to its currency
    explicit Currency(const std::string& text) : curr_(fromString(text)) {}

    Enum getCode() const { return curr_; }
    operator Enum() const { return curr_; }  // NOLINT: compares and switches by code

    // The three-letter code; "UNDEFINED" for UNDEFINED and any value outside the list.
    std::string toString() const;
    // The code named by the text in any letter case; raises "Unknown currency " + upper-cased text.
    static Enum fromString(const std::string& text);

    template <class Archive>
    void save(Archive& ar, const std::uint32_t /*version*/) const {
        ar(cereal::make_nvp("curr", toString()));
    }
    template <class Archive>
    void load(Archive& ar, const std::uint32_t /*version*/) {
        std::string text;
        ar(cereal::make_nvp("curr", text));
        curr_ = fromString(text);
    }

private:
    Enum curr_;
};

}  // namespace Finance
}  // namespace Zureduzad
