// Test helper for files edited by hand or damaged: the JSON text of an
// archive with one number replaced.
#pragma once

#include <string>

#include <gtest/gtest.h>

namespace TessrinTest {

// The text with the number after the occurrence-th (from 0) key "key"
// replaced by `number`, written as JSON text ("NaN", "-Infinity", "-1e300").
inline std::string withNumber(const std::string& text, const std::string& key, const std::string& number,
                              std::size_t occurrence = 0) {
    const std::string quoted = "\"" + key + "\": ";
    std::size_t at = text.find(quoted);
    for (std::size_t k = 0; k < occurrence && at != std::string::npos; ++k) at = text.find(quoted, at + 1);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no key " << key << " (occurrence " << occurrence << ") in " << text;
        return text;
    }
    const std::size_t start = at + quoted.size();
    const std::size_t end = text.find_first_of(",}\n ", start);
    std::string edited = text;
    edited.replace(start, end - start, number);
    return edited;
}

}  // namespace TessrinTest
