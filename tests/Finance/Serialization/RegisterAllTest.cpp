#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Serialization/RegisterAll.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace RegisterAllTestUnit {

using Zureduzad::Finance::RegisterAll;

namespace {

// Everything the persistence registry holds, as comparable values.
struct RegistrySnapshot {
    std::set<std::string> jsonInputs, binaryInputs;
    std::set<std::type_index> jsonOutputs, binaryOutputs;
    std::set<std::pair<std::type_index, std::type_index>> relations;

    static RegistrySnapshot take() {
        using namespace cereal::detail;
        RegistrySnapshot s;
        for (const auto& kv : StaticObject<InputBindingMap<cereal::JSONInputArchive>>::getInstance().map)
            s.jsonInputs.insert(kv.first);
        for (const auto& kv : StaticObject<InputBindingMap<cereal::BinaryInputArchive>>::getInstance().map)
            s.binaryInputs.insert(kv.first);
        for (const auto& kv : StaticObject<OutputBindingMap<cereal::JSONOutputArchive>>::getInstance().map)
            s.jsonOutputs.insert(kv.first);
        for (const auto& kv : StaticObject<OutputBindingMap<cereal::BinaryOutputArchive>>::getInstance().map)
            s.binaryOutputs.insert(kv.first);
        for (const auto& base : StaticObject<PolymorphicCasters>::getInstance().map)
            for (const auto& derived : base.second) s.relations.insert({base.first, derived.first});
        return s;
    }
    bool operator==(const RegistrySnapshot& o) const {
        return jsonInputs == o.jsonInputs && binaryInputs == o.binaryInputs && jsonOutputs == o.jsonOutputs &&
               binaryOutputs == o.binaryOutputs && relations == o.relations;
    }
};

}  // namespace

TEST(RegisterAll, WritesNothingBelowDebug) {
    TessrinTest::LogCapture log(Zureduzad::INFO);
    RegisterAll all;
    all.registerPricing();
    EXPECT_EQ(log.text(), "");
}

TEST(RegisterAll, DebugRecordsInOrderAndRegistryUnchanged) {
    const RegistrySnapshot before = RegistrySnapshot::take();
    std::string text;
    {
        TessrinTest::LogCapture log(Zureduzad::DEBUG);
        RegisterAll all;
        text = log.text();
    }
    EXPECT_TRUE(RegistrySnapshot::take() == before);

    const std::vector<std::string> units = {"MarketData",  "RawMarketData",  "Configuration", "Calibration",
                                            "Pricing",     "Specifications", "Model",         "Definition"};
    std::string pattern;
    for (const auto& unit : units)
        pattern += "\\d{4}-[A-Z][a-z]{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\t\t\t\t DEBUG: Register" + unit + "\\.cpp\t\\d+\t" +
                   unit + " registered\\.\n";
    EXPECT_TRUE(std::regex_match(text, std::regex(pattern))) << text;
}

TEST(RegisterAll, EachMethodWritesOneRecordPerCall) {
    using Method = void (RegisterAll::*)() const;
    const std::vector<std::pair<Method, std::string>> methods = {
        {&RegisterAll::registerMarketData, "MarketData"},   {&RegisterAll::registerRawMarketData, "RawMarketData"},
        {&RegisterAll::registerConfiguration, "Configuration"}, {&RegisterAll::registerCalibration, "Calibration"},
        {&RegisterAll::registerPricing, "Pricing"},         {&RegisterAll::registerSpecifications, "Specifications"},
        {&RegisterAll::registerModel, "Model"},             {&RegisterAll::registerDefinition, "Definition"}};
    const RegisterAll all;
    for (const auto& m : methods) {
        TessrinTest::LogCapture log(Zureduzad::FILE_OUTPUT);
        (all.*m.first)();
        (all.*m.first)();
        const std::string record = "Register" + m.second + ".cpp\t";
        const std::string text = log.text();
        const auto first = text.find(record);
        ASSERT_NE(first, std::string::npos) << text;
        EXPECT_NE(text.find(record, first + 1), std::string::npos) << text;
        EXPECT_EQ(text.find(record, text.find(record, first + 1) + 1), std::string::npos) << text;
        EXPECT_EQ(text.substr(text.size() - (m.second.size() + 13)), m.second + " registered.\n") << text;
    }
}

}  // namespace RegisterAllTestUnit
}  // namespace
