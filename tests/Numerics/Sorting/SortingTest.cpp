#include <cstdint>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <gtest/gtest.h>

#include "support/ErrorText.h"
#include "Numerics/Sorting/Sorting.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace SortingTestUnit {

using Zureduzad::Numerics::Sorting::sortByReference;

TEST(Sorting, ValuesFollowTheAscendingReference) {
    const std::vector<double> reference{3.0, 1.0, 2.0};
    std::vector<std::uint64_t> values{10, 11, 12};
    sortByReference(reference, values);
    EXPECT_EQ(values, (std::vector<std::uint64_t>{11, 12, 10}));
    EXPECT_EQ(reference, (std::vector<double>{3.0, 1.0, 2.0}));

    std::vector<std::uint64_t> sorted{1, 2, 3};
    sortByReference(std::vector<double>{-1, 0, 5}, sorted);
    EXPECT_EQ(sorted, (std::vector<std::uint64_t>{1, 2, 3}));

    std::vector<std::uint64_t> none;
    sortByReference(std::vector<double>{}, none);
    EXPECT_TRUE(none.empty());

    // Date-time references with whole inner vectors as values.
    using boost::posix_time::time_from_string;
    const std::vector<boost::posix_time::ptime> expiries{time_from_string("2027-06-01 00:00:00"),
                                                          time_from_string("2026-12-01 00:00:00")};
    std::vector<std::vector<int> > quotes{{1, 2, 3}, {4}};
    sortByReference(expiries, quotes);
    EXPECT_EQ(quotes, (std::vector<std::vector<int> >{{4}, {1, 2, 3}}));
}

TEST(Sorting, LengthMismatch) {
    std::vector<int> values{1, 2};
    EXPECT_RAISES(sortByReference(std::vector<double>{1, 2, 3}, values),
                  "Assertion failed Reference vector and input array must have the same length in the first "
                  "dimension.");
    EXPECT_EQ(values, (std::vector<int>{1, 2}));
}

}  // namespace SortingTestUnit
}  // namespace
