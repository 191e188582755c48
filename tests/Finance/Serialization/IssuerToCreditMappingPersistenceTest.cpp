// The issuer-to-credit mapping persists with its clusters: through pointers
// declared as its bases, to a JSON file and text, and in the binary deep copy.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Finance/Configuration/IssuerCreditMapping.h"
#include "Utilities/BaseObject.h"
#include "Utilities/Clonable.h"
#include "Utilities/JsonArchive.h"
#include "support/ErrorText.h"
#include "support/JsonNodes.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace IssuerToCreditMappingPersistenceTestUnit {

using namespace Zureduzad::Finance;
using Zureduzad::Utilities::BaseObject;
using Zureduzad::Utilities::Clonable;
using Zureduzad::Utilities::JsonArchive;
using Strings = std::set<std::string>;

namespace {

std::shared_ptr<const Issuer> issuer(const std::string& sector, const std::string& country) {
    return std::make_shared<const Issuer>("ISS", "Issuer", nullptr, country, sector);
}

// Three clusters: by sector, by country, and one with all three filters
// (its id sorts last: the issuers below meet one of the first two, so its
// rating filter never needs their ratings).
std::shared_ptr<IssuerToCreditMapping> mapping() {
    auto m = std::make_shared<IssuerToCreditMapping>();
    m->addCluster(std::make_shared<const CreditCluster>("fin", "TR-FIN", "SURV-FIN", Strings{}, Strings{"Financial"},
                                                        Strings{}));
    m->addCluster(std::make_shared<const CreditCluster>("ger", "TR-GER", "SURV-GER", Strings{}, Strings{},
                                                        Strings{"AUT", "GER"}));
    m->addCluster(std::make_shared<const CreditCluster>("top", "TR-TOP", "SURV-TOP", Strings{"AA", "AAA"},
                                                        Strings{"Utilities"}, Strings{"FRA"}));
    return m;
}

// The loaded object is a mapping like the original: identity, clusters and
// the ids they decide, and the same JSON text.
void expectSameMapping(const std::shared_ptr<Clonable>& loaded,
                       const std::shared_ptr<const IssuerToCreditMapping>& original) {
    const auto back = std::dynamic_pointer_cast<IssuerToCreditMapping>(loaded);
    ASSERT_TRUE(back);
    EXPECT_NE(back, original);
    EXPECT_EQ(back->getObjectId(), original->getObjectId());
    EXPECT_EQ(back->getUID(), original->getUID());
    EXPECT_EQ(back->getClusterKeys(), original->getClusterKeys());
    EXPECT_EQ(back->getCluster("top")->getTransitionId(), "TR-TOP");
    EXPECT_EQ(back->getTransitionId(issuer("Financial", "GER")), "TR-FIN");
    EXPECT_EQ(back->getTransitionId(issuer("Utilities", "AUT")), "TR-GER");
    EXPECT_EQ(JsonArchive::getString(back), JsonArchive::getString(original));
}

// The mapping's JSON text with its cluster entry `index` changed by `edit`.
template <class Edit>
std::string edited(const std::string& text, rapidjson::SizeType index, Edit edit) {
    auto doc = TessrinTest::parseJson(text);
    edit(doc["value0"]["ptr_wrapper"]["data"]["clusters_"][index], doc.GetAllocator());
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    return buffer.GetString();
}

}  // namespace

TEST(IssuerToCreditMappingPersistence, JsonTextNamesTheClassAndHoldsTheClusters) {
    const auto original = mapping();
    const std::string text = JsonArchive::getString(original);
    const auto doc = TessrinTest::parseJson(text);
    const auto& root = doc["value0"];
    EXPECT_EQ(std::string(root["polymorphic_name"].GetString()), "Finance::IssuerToCreditMapping");
    const auto& data = root["ptr_wrapper"]["data"];
    EXPECT_EQ(TessrinTest::jsonKeysOf(data),
              (std::vector<std::string>{"cereal_class_version", "BaseObject", "clusters_"}));
    EXPECT_EQ(std::string(data["BaseObject"]["objId_"].GetString()), "ISSUER_CREDIT_MAPPING");
    const auto& clusters = data["clusters_"];
    ASSERT_EQ(clusters.Size(), 3u);
    EXPECT_EQ(std::string(clusters[2]["key"].GetString()), "top");
    // A cluster is written as its own class, without a registered name; its
    // class version comes with the first one.
    const auto& fin = clusters[0]["value"];
    EXPECT_EQ(fin["polymorphic_id"].GetUint(), 1073741824u);
    EXPECT_EQ(TessrinTest::jsonKeysOf(fin["ptr_wrapper"]["data"]),
              (std::vector<std::string>{"cereal_class_version", "id_", "transitionId_", "survivalId_", "ratingFilter_",
                                        "sectorFilter_", "countryFilter_"}));
    const auto& top = clusters[2]["value"]["ptr_wrapper"]["data"];
    EXPECT_EQ(TessrinTest::jsonKeysOf(top), (std::vector<std::string>{"id_", "transitionId_", "survivalId_",
                                                                      "ratingFilter_", "sectorFilter_",
                                                                      "countryFilter_"}));
    EXPECT_EQ(std::string(top["ratingFilter_"][1].GetString()), "AAA");
    EXPECT_EQ(std::string(top["countryFilter_"][0].GetString()), "FRA");

    expectSameMapping(JsonArchive::fromText<Clonable>(text), original);
}

TEST(IssuerToCreditMappingPersistence, FileAndDeepCopyGiveTheSameMapping) {
    const auto original = mapping();
    const std::string file = "issuer_credit_mapping.json";
    JsonArchive::save(file, std::shared_ptr<BaseObject>(original));
    const auto loaded = JsonArchive::load<BaseObject>(file);
    std::remove(file.c_str());
    expectSameMapping(loaded, original);
    expectSameMapping(Clonable::clone(original), original);

    // Without clusters too.
    const auto empty = std::make_shared<IssuerToCreditMapping>();
    const auto copy = std::dynamic_pointer_cast<IssuerToCreditMapping>(Clonable::clone(empty));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->getClusterKeys().empty());
    EXPECT_EQ(JsonArchive::getString(copy), JsonArchive::getString(empty));
}

// A file edited by hand could hold an empty cluster or one under another
// id: either would break the ids the mapping derives, so reading refuses it.
TEST(IssuerToCreditMappingPersistence, ReadingRefusesAnEmptyOrMisfiledCluster) {
    const std::string text = JsonArchive::getString(mapping());
    using Allocator = rapidjson::Document::AllocatorType;
    const std::string empty = edited(text, 1, [](rapidjson::Value& entry, Allocator& a) {
        entry["value"].SetObject();
        entry["value"].AddMember("polymorphic_id", 0u, a);
    });
    const std::string misfiled = edited(text, 2, [](rapidjson::Value& entry, Allocator&) {
        entry["key"].SetString(rapidjson::StringRef("zzz"));
    });
    const std::vector<std::pair<std::string, std::string>> cases = {
        {empty, "the cluster stored under 'ger' is empty"},
        {misfiled, "the cluster stored under 'zzz' has the id 'top'"}};
    for (const auto& c : cases)
        EXPECT_RAISES(JsonArchive::fromText<Clonable>(c.first), "JSON text: Exception IssuerToCreditMapping: " + c.second);
    // The unedited text reads.
    EXPECT_TRUE(std::dynamic_pointer_cast<IssuerToCreditMapping>(JsonArchive::fromText<Clonable>(text)));
}

}  // namespace IssuerToCreditMappingPersistenceTestUnit
}  // namespace
