// Rows of packed flags, each row padded to whole 64-bit words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Utilities/vectorBool.h"

namespace Zureduzad {
namespace Utilities {

class matrixBool {
public:
    static constexpr std::size_t length_ = vectorBool::length_;
    static constexpr std::size_t length1_ = vectorBool::length1_;
    static constexpr std::size_t lengthLog2_ = vectorBool::lengthLog2_;

    matrixBool(std::size_t rows, std::size_t cols)
        : words_(rows * ((cols + length1_) >> lengthLog2_), 0),
          nWordsPerRow_((cols + length1_) >> lengthLog2_),
          nRows_(rows),
          nCols_(cols) {}

    matrixBool(std::size_t rows, const vectorBool& row)
        : nWordsPerRow_(row.words_.size()), nRows_(rows), nCols_(row.nBits_) {
        words_.reserve(rows * nWordsPerRow_);
        for (std::size_t r = 0; r < rows; ++r) words_.insert(words_.end(), row.words_.begin(), row.words_.end());
    }

    bool test(std::size_t r, std::size_t c) const {
        return (words_[r * nWordsPerRow_ + (c >> lengthLog2_)] >> (c & length1_)) & 1u;
    }
    void set(std::size_t r, std::size_t c) {
        words_[r * nWordsPerRow_ + (c >> lengthLog2_)] |= std::uint64_t(1) << (c & length1_);
    }
    void reset(std::size_t r, std::size_t c) {
        words_[r * nWordsPerRow_ + (c >> lengthLog2_)] &= ~(std::uint64_t(1) << (c & length1_));
    }

    std::vector<std::uint64_t> words_;
    std::size_t nWordsPerRow_;
    std::size_t nRows_;
    std::size_t nCols_;
};

}  // namespace Utilities
}  // namespace Zureduzad
