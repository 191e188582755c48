// Flags packed 64 to a machine word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Zureduzad {
namespace Utilities {

class vectorBool {
public:
    static constexpr std::size_t length_ = 64;
    static constexpr std::size_t length1_ = 63;
    static constexpr std::size_t lengthLog2_ = 6;

    vectorBool() : nBits_(0) {}
    explicit vectorBool(std::size_t n) : nBits_(n), words_((n + length1_) >> lengthLog2_, 0) {}
    vectorBool(const vectorBool&) = default;
    vectorBool& operator=(const vectorBool&) = default;

    std::size_t size() const { return nBits_; }
    void set(std::size_t j) { words_[j >> lengthLog2_] |= std::uint64_t(1) << (j & length1_); }
    void reset(std::size_t j) { words_[j >> lengthLog2_] &= ~(std::uint64_t(1) << (j & length1_)); }
    bool test(std::size_t j) const { return (words_[j >> lengthLog2_] >> (j & length1_)) & 1u; }

    std::size_t nBits_;
    std::vector<std::uint64_t> words_;
};

}  // namespace Utilities
}  // namespace Zureduzad
