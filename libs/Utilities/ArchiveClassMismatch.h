// The reader's refusal of an object whose class is not derived from the
// class the document is read as: "the class '<held>' stands where a
// '<expected>' is expected". Of cereal's kind, as the reader's other errors
// are; a caller that loads through a wider base than its own class tells it
// by its class and reads the two names from it, never from the text.
#pragma once

#include <string>

#include <cereal/details/helpers.hpp>

namespace Zureduzad {
namespace Utilities {

class ArchiveClassMismatch : public cereal::Exception {
public:
    // The full text of the error, the class the document holds and the one
    // it is read as, both as documents write them ("Finance::BondSpecification").
    ArchiveClassMismatch(const std::string& text, std::string held, std::string expected);

    const std::string& held() const { return held_; }
    const std::string& expected() const { return expected_; }

private:
    std::string held_;
    std::string expected_;
};

}  // namespace Utilities
}  // namespace Zureduzad
