// Test helpers for archive output read as a JSON document: the parsed text
// and the member names of a node in their written order.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

namespace TessrinTest {

// The parsed document; a text that does not parse fails the test.
inline rapidjson::Document parseJson(const std::string& text) {
    rapidjson::Document d;
    d.Parse(text.c_str());
    EXPECT_FALSE(d.HasParseError()) << text;
    return d;
}

// The keys of an object node, in their order.
inline std::vector<std::string> jsonKeysOf(const rapidjson::Value& node) {
    std::vector<std::string> keys;
    for (auto it = node.MemberBegin(); it != node.MemberEnd(); ++it) keys.emplace_back(it->name.GetString());
    return keys;
}

}  // namespace TessrinTest
