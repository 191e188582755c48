// Test helpers for the library's errors: the text an expression raises, and
// expectations on its start (which silence the error log while they run).
#pragma once

#include <exception>
#include <string>

#include <gtest/gtest.h>

#include "support/LogCapture.h"

namespace TessrinTest {

// what() of the exception raised by fn, or "" when it returns normally.
template <class Fn>
std::string errorOf(Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// A library error without its ": file, (line)" tail.
template <class Fn>
std::string messageOf(Fn&& fn) {
    const std::string what = errorOf(fn);
    const auto colon = what.rfind(": ");
    return colon == std::string::npos ? what : what.substr(0, colon);
}

// errorOf with the log silenced.
template <class Fn>
std::string quietErrorOf(Fn&& fn) {
    LogCapture quiet(Zureduzad::VERBOSE);
    return errorOf(fn);
}

// The error of a text that names no currency: the upper-cased text, then
// every code the library knows, in the order of its list.
inline std::string unknownCurrency(const std::string& upper) {
    return "Exception Unknown currency " + upper +
           "; accepted values (in any letter case): "
        "AED, AFN, ALL, AMD, ANG, AOA, ARS, AUD, AWG, AZN, BAM, BBD, BDT, BGN, BHD, BIF, BMD, BND, "
        "BOB, BRL, BSD, BTN, BWP, BYR, BZD, CAD, CDF, CHF, CLP, CNH, CNY, COP, CRC, CUC, CUP, CVE, "
        "CZK, DJF, DKK, DOP, DZD, EGP, ERN, ETB, EUR, FJD, FKP, GBP, GEL, GGP, GHS, GIP, GMD, GNF, "
        "GTQ, GYD, HKD, HNL, HRK, HTG, HUF, IDR, ILS, IMP, INR, IQD, IRR, ISK, JEP, JMD, JOD, JPY, "
        "KES, KGS, KHR, KMF, KPW, KRW, KWD, KYD, KZT, LAK, LBP, LKR, LRD, LSL, LTL, LVL, LYD, MAD, "
        "MDL, MGA, MKD, MMK, MNT, MOP, MRO, MUR, MVR, MWK, MXN, MYR, MZN, NAD, NGN, NIO, NOK, NPR, "
        "NZD, OMR, PAB, PEN, PGK, PHP, PKR, PLN, PYG, QAR, RON, RSD, RUB, RWF, SAR, SBD, SCR, SDG, "
        "SEK, SGD, SHP, SLL, SOS, SPL, SRD, STD, SVC, SYP, SZL, THB, TJS, TMT, TND, TOP, TRY, TTD, "
        "TVD, TWD, TZS, UAH, UGX, USD, UYU, UZS, VEF, VND, VUV, WST, XAF, XAG, XAU, XPD, XPT, XCD, "
        "XDR, XOF, XPF, YER, ZAR, ZMW, ZWD, UNDEFINED";
}

// The end of an option type's parse error: every type, in the order of the
// numbers, with the short forms of call and put.
inline std::string optionTypesAccepted() {
    return "; accepted values (in any letter case): Rebate, Call or C, Put or P, DigitalCall, DigitalPut, "
           "UndiscountedCall, UndiscountedPut, UndiscountedDigitalCall, UndiscountedDigitalPut, PutSpread, CallSpread, "
           "Bonus, ReverseBonus, LongStock, ShortStock, ShortRebate, Complex";
}

// The error is prefix + message, followed by the source location.
inline ::testing::AssertionResult raisesWith(const std::string& what, const std::string& expected) {
    if (what.rfind(expected + ": ", 0) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "error text: [" << what << "]\nexpected start: [" << expected << ": ]";
}

// The error text starts with the given part.
inline ::testing::AssertionResult raisesStarting(const std::string& what, const std::string& expected) {
    if (!what.empty() && what.rfind(expected, 0) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "error text: [" << what << "]\nexpected start: [" << expected << "]";
}

}  // namespace TessrinTest

#define EXPECT_RAISES(stmt, expected) \
    EXPECT_TRUE(::TessrinTest::raisesWith(::TessrinTest::quietErrorOf([&] { stmt; }), expected))
#define EXPECT_RAISES_STARTING(stmt, expected) \
    EXPECT_TRUE(::TessrinTest::raisesStarting(::TessrinTest::quietErrorOf([&] { stmt; }), expected))
