// Test helper: JSON text without the layout whitespace, so that archive output
// can be compared with a hand-written sample on one line.
#pragma once

#include <string>

namespace TessrinTest {

// The text with every blank, tab and line break outside string literals removed.
inline std::string compactJson(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            out += c;
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') inString = true;
        if (c != ' ' && c != '\n' && c != '\t' && c != '\r') out += c;
    }
    return out;
}

}  // namespace TessrinTest
