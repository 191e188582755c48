// Helpers shared by the product tests: dates and round trips of products
// through pointers to their base, as they are stored.
#pragma once

#include <memory>
#include <string>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Specification/BaseSpecification.h"
#include "support/ArchiveRoundTrip.h"

namespace SpecTest {

// "2025-06-30" or "2025-06-30 12:00:00".
inline boost::posix_time::ptime at(const std::string& text) {
    return boost::posix_time::time_from_string(text.size() == 10 ? text + " 00:00:00" : text);
}

using SpecPtr = std::shared_ptr<const Zureduzad::Finance::BaseSpecification>;

// The product written to JSON and read back, through a pointer to its base.
template <class T>
std::shared_ptr<const T> jsonBack(const std::shared_ptr<const T>& spec) {
    const SpecPtr base = spec;
    return std::dynamic_pointer_cast<const T>(
        TessrinTest::fromJsonText<SpecPtr>(TessrinTest::jsonText(base)));
}

// The same through the binary archive.
template <class T>
std::shared_ptr<const T> binaryBack(const std::shared_ptr<const T>& spec) {
    const SpecPtr base = spec;
    return std::dynamic_pointer_cast<const T>(TessrinTest::binaryRoundTrip(base));
}

inline void expectSameBase(const Zureduzad::Finance::BaseSpecification& a,
                           const Zureduzad::Finance::BaseSpecification& b) {
    EXPECT_EQ(a.getObjectId(), b.getObjectId());
    EXPECT_EQ(a.getUID(), b.getUID());
    EXPECT_EQ(a.getExpiry(), b.getExpiry());
    EXPECT_EQ(a.getIssuer(), b.getIssuer());
    EXPECT_EQ(a.getCurrencyText(), b.getCurrencyText());
    EXPECT_EQ(a.getSecuritizationLevel(), b.getSecuritizationLevel());
    EXPECT_EQ(a.getUdlIds(), b.getUdlIds());
    EXPECT_EQ(a.getHolidays(), b.getHolidays());
    EXPECT_EQ(a.getExSettle(), b.getExSettle());
    EXPECT_EQ(a.getTradeSettle(), b.getTradeSettle());
    EXPECT_EQ(a.getDescriptionFields(), b.getDescriptionFields());
    EXPECT_EQ(a.getProductType(), b.getProductType());
}

}  // namespace SpecTest
