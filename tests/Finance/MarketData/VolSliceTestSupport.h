// Test helper: the JSON archive text of one polymorphic pointer, as the
// volatility parametrizations and slices are written, from its own fields.
#pragma once

#include <string>

namespace TessrinTest {

// {"v": pointer to "Finance::" + name, first in its archive, whose data node
// holds the class version, the empty base node and then fields}.
inline std::string pointerSample(const std::string& name, const std::string& base, const std::string& fields) {
    return R"({"v":{"polymorphic_id":2147483649,"polymorphic_name":"Finance::)" + name +
           R"(","ptr_wrapper":{"id":2147483649,"data":{"cereal_class_version":0,")" + base +
           R"(":{"cereal_class_version":0},)" + fields + "}}}}";
}

}  // namespace TessrinTest
