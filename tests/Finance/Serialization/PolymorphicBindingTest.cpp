// The bindings of the registration units serve objects held by shared
// pointers; one held by a single-owner pointer is refused with a clear error,
// on writing and on reading.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Finance/Configuration/IssuerCreditMapping.h"
#include "Utilities/Clonable.h"
#include "Utilities/JsonArchive.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace PolymorphicBindingTestUnit {

using Zureduzad::Finance::IssuerToCreditMapping;
using Zureduzad::Utilities::Clonable;
using Zureduzad::Utilities::JsonArchive;

const std::string kRefused =
    "Objects held by a single-owner pointer are not persisted (declared as Zureduzad::Utilities::Clonable)";

TEST(PolymorphicBinding, SingleOwnerPointersAreRefused) {
    const std::unique_ptr<const Clonable> owned = std::make_unique<IssuerToCreditMapping>();
    const auto write = [&owned](cereal::JSONOutputArchive& ar) { ar(owned); };
    EXPECT_EQ(TessrinTest::errorOf([&] { JsonArchive::writeText(write); }), kRefused);

    const std::string text = JsonArchive::getString(std::make_shared<IssuerToCreditMapping>());
    std::unique_ptr<Clonable> read;
    const auto readInto = [&read](cereal::JSONInputArchive& ar) { ar(read); };
    // Reading errors name where they were read from before the cause.
    EXPECT_EQ(TessrinTest::errorOf([&] { JsonArchive::readText(text, readInto); }), "JSON text: " + kRefused + ", at value0");
    EXPECT_FALSE(read);
}

}  // namespace PolymorphicBindingTestUnit
}  // namespace
