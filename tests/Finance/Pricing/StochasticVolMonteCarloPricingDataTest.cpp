#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <rapidjson/document.h>

#include "Finance/Model/HestonModel.h"
#include "Finance/Pricing/StochasticVolMonteCarloPricingData.h"
#include "Finance/Specification/RainbowSpecification.h"
#include "support/ArchiveRoundTrip.h"
#include "support/CompactJson.h"
#include "support/ErrorText.h"
#include "support/MonteCarloPricingDataSamples.h"
#include "Utilities/Clonable.h"

namespace {
namespace StochasticVolMonteCarloPricingDataTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;
using Matrix = StochasticVolMonteCarloPricingData::Matrix;
using Rows = StochasticVolMonteCarloPricingData::Rows;

const ptime kRef = time_from_string("2024-01-02 00:00:00");
const ptime kExpiry = time_from_string("2025-06-30 00:00:00");

std::shared_ptr<const RainbowSpecification> rainbow() { return TessrinTest::basketRainbowAB(kExpiry); }

std::shared_ptr<const VolatilitySurface> surface(const std::string& id, double sigma) {
    return TessrinTest::flatSurface(id, kRef, sigma);
}

std::shared_ptr<const Matrix> matrixOf(const Rows& rows) { return TessrinTest::matrixOfRows(rows); }

std::shared_ptr<const BaseModel> heston(const std::string& id, double v0, double rho) {
    HestonParameters p;
    p.initialSpot = 1.0;
    p.shortVariance = v0;
    p.longVariance = 0.05;
    p.speedOfMeanReversion = 1.5;
    p.volOfVar = 0.4;
    p.correlation = rho;
    return std::make_shared<HestonModel>(id, kRef, p);
}

std::shared_ptr<StochasticVolMonteCarloPricingData> fullData() {
    auto d = std::make_shared<StochasticVolMonteCarloPricingData>();
    d->valDate = kRef;
    d->pricingRequest = std::make_shared<PricingRequest>();
    d->spec = rainbow();
    d->vols = {surface("A", 0.2), surface("B", 0.3)};
    d->qtoCorrs = {0.0, 0.0};
    d->fxVols = {nullptr, nullptr};
    d->dsc = std::make_shared<DiscountCurve>("DSC", kRef, 0.02, DayCounter::Act365Fixed);
    d->corr = matrixOf({{1.0, 0.4}, {0.4, 1.0}});
    auto param = std::make_shared<MonteCarloPricingParameter>("MC");
    param->mcParam.numberOfSimulations = 1234;
    d->param = param;
    d->models = {heston("HESTON_A", 0.04, -0.7), heston("HESTON_B", 0.09, -0.3)};
    d->sVCorrelations = matrixOf({{1.0, -0.2}, {-0.25, 1.0}});
    d->vVCorrelations = matrixOf({{1.0, 0.6}, {0.6, 1.0}});
    return d;
}

TEST(StochasticVolMonteCarloPricingData, DefaultsAndValidation) {
    const StochasticVolMonteCarloPricingData d;
    EXPECT_EQ(d.pricer, "StochasticVolMonteCarloPricer");
    // The class keeps the base's name and checks.
    EXPECT_EQ(d.getClassName(), "LocalVolMonteCarloPricingData");
    EXPECT_TRUE(d.models.empty());
    EXPECT_FALSE(d.corr || d.spec || d.dsc || d.param || d.pricingRequest || d.correlationModel);
    ASSERT_TRUE(d.sVCorrelations && d.vVCorrelations);
    EXPECT_EQ(d.sVCorrelations->size1(), 0u);
    EXPECT_EQ(d.vVCorrelations->size2(), 0u);
    // Two objects never share a matrix.
    EXPECT_NE(StochasticVolMonteCarloPricingData().sVCorrelations, d.sVCorrelations);

    EXPECT_RAISES(d.validate(), "Assertion failed PricingRequest must not be null!");
    StochasticVolMonteCarloPricingData withRequest;
    withRequest.pricingRequest = std::make_shared<PricingRequest>();
    EXPECT_RAISES(withRequest.validate(), "Assertion failed spec must not be null!");
    StochasticVolMonteCarloPricingData noCorr = *fullData();
    noCorr.corr.reset();
    EXPECT_RAISES(noCorr.validate(), "Assertion failed correlations must not be null!");
    StochasticVolMonteCarloPricingData noVol = *fullData();
    noVol.vols[0].reset();
    EXPECT_RAISES(noVol.validate(), "Exception Volatility must not be empty.");
    // Models and the cross matrices are not checked here.
    StochasticVolMonteCarloPricingData noModels = *fullData();
    noModels.models.clear();
    noModels.sVCorrelations.reset();
    EXPECT_NO_THROW(noModels.validate());
}

std::vector<std::string> keysOf(const rapidjson::Value& node) {
    std::vector<std::string> keys;
    for (auto m = node.MemberBegin(); m != node.MemberEnd(); ++m) keys.push_back(m->name.GetString());
    return keys;
}

TEST(StochasticVolMonteCarloPricingData, PersistedForm) {
    const std::shared_ptr<const BasePricingData> full = fullData();
    const std::string text = TessrinTest::jsonText(full);
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    ASSERT_TRUE(doc.IsObject());
    EXPECT_STREQ(doc["v"]["polymorphic_name"].GetString(), "Finance::StochasticVolMonteCarloPricingData");
    const auto& data = doc["v"]["ptr_wrapper"]["data"];
    EXPECT_EQ(keysOf(data), (std::vector<std::string>{"cereal_class_version", "value0", "models", "sVCorrelationsV",
                                                      "vVCorrelationsV"}));
    EXPECT_EQ(data["cereal_class_version"].GetUint(), 0u);
    const auto& base = data["value0"];
    EXPECT_EQ(keysOf(base), (std::vector<std::string>{"cereal_class_version", "value0", "spec", "vols", "qtoCorrs",
                                                      "fxVols", "dsc", "corr", "param", "correlationModel",
                                                      "underlyings"}));
    EXPECT_EQ(base["cereal_class_version"].GetUint(), 1u);
    ASSERT_EQ(data["models"].Size(), 2u);
    EXPECT_STREQ(data["models"][0]["polymorphic_name"].GetString(), "Finance::HestonModel");
    EXPECT_EQ(data["sVCorrelationsV"][1][0].GetDouble(), -0.25);
    EXPECT_EQ(data["vVCorrelationsV"][0][1].GetDouble(), 0.6);

    // A second object of the class in the same archive carries neither version.
    const std::vector<std::shared_ptr<const BasePricingData> > two{full, fullData()};
    rapidjson::Document twoDoc;
    const std::string twoText = TessrinTest::jsonText(two);
    twoDoc.Parse(twoText.c_str());
    ASSERT_TRUE(twoDoc.IsObject()) << twoText;
    const auto& list = twoDoc.MemberBegin()->value;
    ASSERT_TRUE(list.IsArray() && list.Size() == 2u) << twoText;
    const auto& first = list[0]["ptr_wrapper"]["data"];
    const auto& second = list[1]["ptr_wrapper"]["data"];
    EXPECT_TRUE(first.HasMember("cereal_class_version") && first["value0"].HasMember("cereal_class_version"));
    EXPECT_FALSE(second.HasMember("cereal_class_version"));
    EXPECT_FALSE(second["value0"].HasMember("cereal_class_version"));
    EXPECT_EQ(keysOf(second), (std::vector<std::string>{"value0", "models", "sVCorrelationsV", "vVCorrelationsV"}));

    // 0 x 0 matrices and empty pointers are written as no rows and read back
    // as present 0 x 0 matrices.
    auto empty = fullData();
    empty->sVCorrelations = std::make_shared<const Matrix>();
    empty->vVCorrelations.reset();
    const std::shared_ptr<const BasePricingData> emptyBase = empty;
    const std::string emptyText = TessrinTest::compactJson(TessrinTest::jsonText(emptyBase));
    EXPECT_NE(emptyText.find("\"sVCorrelationsV\":[],\"vVCorrelationsV\":[]"), std::string::npos) << emptyText;
    const auto back = std::dynamic_pointer_cast<const StochasticVolMonteCarloPricingData>(
        TessrinTest::fromJsonText<std::shared_ptr<const BasePricingData> >(emptyText));
    ASSERT_TRUE(back && back->sVCorrelations && back->vVCorrelations);
    EXPECT_EQ(back->sVCorrelations->size1(), 0u);
    EXPECT_EQ(back->vVCorrelations->size1(), 0u);

    // Stored rows too short for a square matrix are refused, not read past.
    std::string shortRows = TessrinTest::compactJson(text);
    const std::string rows = "\"vVCorrelationsV\":[[1.0,0.6],[0.6,1.0]]";
    ASSERT_NE(shortRows.find(rows), std::string::npos) << shortRows;
    shortRows.replace(shortRows.find(rows), rows.size(), "\"vVCorrelationsV\":[[1.0,0.6],[0.6]]");
    EXPECT_RAISES_STARTING(TessrinTest::fromJsonText<std::shared_ptr<const BasePricingData> >(shortRows),
                           "Exception Error correlation row 1 holds 1 values, expected 2");
}

TEST(StochasticVolMonteCarloPricingData, JsonBinaryAndCloneRoundTrips) {
    const auto d = fullData();
    const std::shared_ptr<const BasePricingData> base = d;
    const auto check = [&](const std::shared_ptr<const BasePricingData>& read) {
        // Read back as its own class, not as the base's.
        const auto back = std::dynamic_pointer_cast<const StochasticVolMonteCarloPricingData>(read);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->pricer, "StochasticVolMonteCarloPricer");
        EXPECT_EQ(back->valDate, kRef);
        ASSERT_TRUE(back->spec && back->dsc && back->param && back->corr);
        ASSERT_EQ(back->vols.size(), 2u);
        EXPECT_EQ(back->vols[1]->getObjectId(), "B");
        EXPECT_EQ(back->param->mcParam.numberOfSimulations, 1234u);
        EXPECT_EQ((*back->corr)(0, 1), 0.4);
        ASSERT_EQ(back->models.size(), 2u);
        const std::vector<std::string> ids{"HESTON_A", "HESTON_B"};
        const std::vector<double> v0{0.04, 0.09};
        for (std::size_t i = 0; i < 2; ++i) {
            const auto model = std::dynamic_pointer_cast<const HestonModel>(back->models[i]);
            ASSERT_TRUE(model) << i;
            EXPECT_EQ(model->getObjectId(), ids[i]);
            EXPECT_EQ(model->getHestonParameters()->shortVariance, v0[i]);
        }
        ASSERT_EQ(back->sVCorrelations->size1(), 2u);
        ASSERT_EQ(back->sVCorrelations->size2(), 2u);
        EXPECT_EQ((*back->sVCorrelations)(0, 1), -0.2);
        EXPECT_EQ((*back->sVCorrelations)(1, 0), -0.25);
        ASSERT_EQ(back->vVCorrelations->size1(), 2u);
        EXPECT_EQ((*back->vVCorrelations)(1, 0), 0.6);
        back->validate();
    };
    check(TessrinTest::fromJsonText<std::shared_ptr<const BasePricingData> >(TessrinTest::jsonText(base)));
    check(TessrinTest::binaryRoundTrip(base));
    check(Zureduzad::Utilities::Clonable::cloneObject<StochasticVolMonteCarloPricingData>(d));
}

}  // namespace StochasticVolMonteCarloPricingDataTestUnit
}  // namespace
