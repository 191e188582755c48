// Test helper for files edited by hand or damaged: the JSON text of an
// archive with one number replaced.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ArchiveRoundTrip.h"
#include "support/ErrorText.h"

namespace TessrinTest {

// Position just after `"key": ` at its occurrence-th (from 0) appearance, or
// npos (with a test failure) when there is none.
inline std::size_t afterKey(const std::string& text, const std::string& key, std::size_t occurrence) {
    const std::string quoted = "\"" + key + "\": ";
    std::size_t at = text.find(quoted);
    for (std::size_t k = 0; k < occurrence && at != std::string::npos; ++k) at = text.find(quoted, at + 1);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no key " << key << " (occurrence " << occurrence << ") in " << text;
        return at;
    }
    return at + quoted.size();
}

// The text with the characters from `start` to the end of that value replaced by `number`.
inline std::string replacedFrom(const std::string& text, std::size_t start, const std::string& number) {
    if (start == std::string::npos) return text;
    const std::size_t end = text.find_first_of(",]}\n ", start);
    std::string edited = text;
    edited.replace(start, end - start, number);
    return edited;
}

// The text with the number after the occurrence-th (from 0) key "key"
// replaced by `number`, written as JSON text ("NaN", "-Infinity", "-1e300").
inline std::string withNumber(const std::string& text, const std::string& key, const std::string& number,
                              std::size_t occurrence = 0) {
    return replacedFrom(text, afterKey(text, key, occurrence), number);
}

// The same for the first number after the key: the value of a number key, or
// the first element of an array of numbers.
inline std::string withFirstNumber(const std::string& text, const std::string& key, const std::string& number,
                                   std::size_t occurrence = 0) {
    const std::size_t at = afterKey(text, key, occurrence);
    return replacedFrom(text, at == std::string::npos ? at : text.find_first_of("-0123456789", at), number);
}

// One edit of a saved file: the number after the occurrence-th key `key`
// replaced by `stored`, and the error that reading the edited text raises.
struct NumberEdit {
    const char* key;
    std::size_t occurrence;
    const char* stored;
    std::string message;
};

// Expects reading each edited text as a T to raise the edit's message; with
// `firstNumber` the edit replaces the first number after the key (the first
// element of an array).
template <class T>
void expectEditsRefused(const std::string& text, const std::vector<NumberEdit>& edits, bool firstNumber = false) {
    for (const auto& e : edits) {
        const std::string edited = firstNumber ? withFirstNumber(text, e.key, e.stored, e.occurrence)
                                               : withNumber(text, e.key, e.stored, e.occurrence);
        EXPECT_RAISES(fromJsonText<T>(edited), e.message) << e.key << " " << e.occurrence << " " << e.stored;
    }
}

}  // namespace TessrinTest
