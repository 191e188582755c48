// Checks a fixed list of named values entry by entry against the table that
// defines it: entry i must hold the number firstValue + i, print as its name
// and parse back from it, so a swapped, misspelt or renumbered entry fails.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace TessrinTest {

template <class Enum, std::size_t N, class ToName, class FromName>
void expectNameTable(const std::pair<Enum, const char*> (&table)[N], int firstValue, ToName toName,
                     FromName fromName) {
    for (std::size_t i = 0; i < N; ++i) {
        SCOPED_TRACE(table[i].second);
        const int number = firstValue + static_cast<int>(i);
        EXPECT_EQ(static_cast<int>(table[i].first), number);
        EXPECT_EQ(std::string(toName(static_cast<Enum>(number))), table[i].second);
        EXPECT_EQ(fromName(table[i].second), table[i].first);
    }
}

}  // namespace TessrinTest
