// Test helpers: write a value to an archive and read it back.
#pragma once

#include <sstream>
#include <string>

#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>

#include "Utilities/SharedReferenceCheck.h"

namespace TessrinTest {

// The value written to a binary archive and read back.
template <typename T>
T binaryRoundTrip(const T& value) {
    std::stringstream ss;
    {
        cereal::BinaryOutputArchive out(ss);
        out(value);
    }
    cereal::BinaryInputArchive in(ss);
    T back;
    in(back);
    return back;
}

// The JSON text of an archive holding the value under key.
template <typename T>
std::string jsonText(const T& value, const char* key = "v") {
    std::ostringstream os;
    {
        cereal::JSONOutputArchive out(os);
        out(cereal::make_nvp(key, value));
    }
    return os.str();
}

// The first value of a JSON archive text.
template <typename T>
T fromJsonText(const std::string& text) {
    std::istringstream is(text);
    cereal::JSONInputArchive in(is);
    T value;
    in(value);
    return value;
}

}  // namespace TessrinTest
