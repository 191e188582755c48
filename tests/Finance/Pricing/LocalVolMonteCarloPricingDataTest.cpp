#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <rapidjson/document.h>

#include "Finance/Model/CorrelationModelConstant.h"
#include "Finance/Model/CorrelationModelLocalPairwise.h"
#include "Finance/Pricing/LocalVolMonteCarloPricingData.h"
#include "Finance/Specification/RainbowSpecification.h"
#include "support/ArchiveRoundTrip.h"
#include "support/CompactJson.h"
#include "support/ErrorText.h"
#include "support/MonteCarloPricingDataSamples.h"
#include "Utilities/Clonable.h"

namespace {
namespace LocalVolMonteCarloPricingDataTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;
using Matrix = LocalVolMonteCarloPricingData::Matrix;
using Rows = LocalVolMonteCarloPricingData::Rows;

const ptime kRef = time_from_string("2024-01-02 00:00:00");
const ptime kExpiry = time_from_string("2025-06-30 00:00:00");

std::shared_ptr<const RainbowSpecification> rainbow() { return TessrinTest::basketRainbowAB(kExpiry); }

std::shared_ptr<const VolatilitySurface> surface(const std::string& id, double sigma) {
    return TessrinTest::flatSurface(id, kRef, sigma);
}

std::shared_ptr<const Matrix> matrixOf(const Rows& rows) { return TessrinTest::matrixOfRows(rows); }

std::shared_ptr<LocalVolMonteCarloPricingData> fullData() {
    auto d = std::make_shared<LocalVolMonteCarloPricingData>();
    d->valDate = kRef;
    d->pricingRequest = std::make_shared<PricingRequest>();
    d->spec = rainbow();
    d->vols = {surface("A", 0.2), surface("B", 0.3)};
    d->qtoCorrs = {0.0, -0.3};
    d->fxVols = {nullptr, surface("FX", 0.1)};
    d->dsc = std::make_shared<DiscountCurve>("DSC", kRef, 0.02, DayCounter::Act365Fixed);
    d->corr = matrixOf({{1.0, 0.4}, {0.4, 1.0}});
    auto param = std::make_shared<MonteCarloPricingParameter>("MC");
    param->mcParam.numberOfSimulations = 1234;
    d->param = param;
    return d;
}

TEST(LocalVolMonteCarloPricingData, DefaultsAndSpecification) {
    const LocalVolMonteCarloPricingData d;
    EXPECT_EQ(d.pricer, "LocalVolMonteCarloPricer");
    EXPECT_EQ(d.getClassName(), "LocalVolMonteCarloPricingData");
    EXPECT_TRUE(d.valDate.is_not_a_date_time());
    EXPECT_FALSE(d.pricingRequest || d.spec || d.dsc || d.corr || d.param || d.correlationModel);
    EXPECT_TRUE(d.vols.empty() && d.qtoCorrs.empty() && d.fxVols.empty());
    ASSERT_TRUE(d.fixingMap_);
    const auto full = fullData();
    ASSERT_TRUE(full->getSpecification());
    EXPECT_EQ(full->getSpecification()->getObjectId(), "RB");
}

TEST(LocalVolMonteCarloPricingData, ValidationInTheOrderOfItsChecks) {
    LocalVolMonteCarloPricingData none;
    EXPECT_RAISES(none.validate(), "Assertion failed PricingRequest must not be null!");
    struct Case {
        const char* missing;
        std::string error;
    };
    const std::vector<Case> cases = {{"spec", "Assertion failed spec must not be null!"},
                                     {"corr", "Assertion failed correlations must not be null!"},
                                     {"dsc", "Assertion failed dsc must not be null!"},
                                     {"param", "Assertion failed param must not be null!"},
                                     {"spec corr dsc param", "Assertion failed spec must not be null!"},
                                     {"dsc param", "Assertion failed dsc must not be null!"},
                                     {"vol", "Exception Volatility must not be empty."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        LocalVolMonteCarloPricingData d = *fullData();
        const std::string m = c.missing;
        if (m.find("spec") != std::string::npos) d.spec.reset();
        if (m.find("corr") != std::string::npos) d.corr.reset();
        if (m.find("dsc") != std::string::npos) d.dsc.reset();
        if (m.find("param") != std::string::npos) d.param.reset();
        if (m.find("vol") != std::string::npos) d.vols[1].reset();
        EXPECT_RAISES(d.validate(), c.error);
        const std::string what = TessrinTest::quietErrorOf([&] { d.validate(); });
        EXPECT_NE(what.find("LocalVolMonteCarloPricingData.cpp"), std::string::npos) << what;
    }
    // No underlyings at all is fine; a model does not stand in for corr.
    LocalVolMonteCarloPricingData noVols = *fullData();
    noVols.vols.clear();
    EXPECT_NO_THROW(noVols.validate());
    LocalVolMonteCarloPricingData model = *fullData();
    model.correlationModel = std::make_shared<CorrelationModelConstant>(*model.corr);
    model.corr.reset();
    EXPECT_RAISES(model.validate(), "Assertion failed correlations must not be null!");
}

// Each surface belongs to the underlying of its name, whatever the order of
// the list; the quanto inputs and the correlations follow the surfaces.
TEST(LocalVolMonteCarloPricingData, OrderedByTheNamesOfTheSurfaces) {
    const std::vector<std::string> ids{"A", "B", "Q"};
    LocalVolMonteCarloPricingData d = *fullData();
    d.vols = {surface("Q", 0.25), surface("A", 0.2), surface("B", 0.3)};
    d.qtoCorrs = {-0.3, 0.0, 0.1};
    d.fxVols = {surface("FX", 0.1), nullptr, nullptr};
    d.corr = matrixOf({{1.0, 0.2, -0.1}, {0.2, 1.0, 0.6}, {-0.1, 0.6, 1.0}});  // Q, A, B
    const auto o = d.orderedBy(ids);
    ASSERT_EQ(o.vols.size(), 3u);
    EXPECT_EQ(o.vols[0], d.vols[1]);
    EXPECT_EQ(o.vols[1], d.vols[2]);
    EXPECT_EQ(o.vols[2], d.vols[0]);
    EXPECT_EQ(o.qtoCorrs, (std::vector<double>{0.0, 0.1, -0.3}));
    EXPECT_EQ(o.fxVols[2], d.fxVols[0]);
    EXPECT_FALSE(o.fxVols[0] || o.fxVols[1]);
    Rows rows;
    LocalVolMonteCarloPricingData::matrixToVectorVector(rows, *o.corr);
    EXPECT_EQ(rows, (Rows{{1.0, 0.6, 0.2}, {0.6, 1.0, -0.1}, {0.2, -0.1, 1.0}}));  // A, B, Q
    EXPECT_EQ(rows[0][1], (*d.corr)(1, 2));

    // Named beside the surfaces, the names hold whatever the surfaces are called.
    LocalVolMonteCarloPricingData named = d;
    named.vols = {surface("Q-VOL", 0.25), surface("A-VOL", 0.2), surface("B-VOL", 0.3)};
    named.underlyings = {"Q", "A", "B"};
    const auto n = named.orderedBy(ids);
    EXPECT_EQ(n.vols[0], named.vols[1]);
    EXPECT_EQ(n.qtoCorrs, o.qtoCorrs);
    // Without the names the surfaces' ids must be the underlyings': the
    // refusal says how to mend the data.
    named.underlyings.clear();
    EXPECT_RAISES(named.orderedBy(ids), "Exception LocalVolMonteCarloPricingData: no volatility surface for "
                                        "underlying A of RB; the surfaces are for 'Q-VOL', 'A-VOL', 'B-VOL' (their "
                                        "own ids; set underlyings to the underlying of each surface, in the order "
                                        "of the surfaces)");

    // In order already: the data's own objects, the matrix not copied.
    LocalVolMonteCarloPricingData ordered = *fullData();
    const auto same = ordered.orderedBy({"A", "B"});
    EXPECT_EQ(same.corr, ordered.corr);
    EXPECT_EQ(same.vols, ordered.vols);
    // A surface that no underlying takes, and one underlying named twice.
    EXPECT_RAISES(ordered.orderedBy({"B"}),
                  "Exception LocalVolMonteCarloPricingData: the volatility surface for 'A' belongs to no underlying "
                  "of RB");
    ordered.underlyings = {"B", "B"};
    EXPECT_RAISES(ordered.orderedBy({"A", "B"}),
                  "Exception LocalVolMonteCarloPricingData: no volatility surface for underlying A of RB; the "
                  "surfaces are for 'B', 'B' (as underlyings names them; set underlyings to the underlying of each "
                  "surface, in the order of the surfaces)");
    EXPECT_RAISES(ordered.orderedBy({"B"}),
                  "Exception LocalVolMonteCarloPricingData: two volatility surfaces for underlying B of RB");
}

TEST(LocalVolMonteCarloPricingData, MatrixRowConversions) {
    Rows rows;
    LocalVolMonteCarloPricingData::matrixToVectorVector(rows, *matrixOf({{1, 2, 3}, {4, 5, 6}}));
    EXPECT_EQ(rows, (Rows{{1, 2, 3}, {4, 5, 6}}));
    Matrix m(5, 5, 9.0);
    // Rows longer than their count: the square block of the first values.
    LocalVolMonteCarloPricingData::vectorVectorToMatrix(m, Rows{{1, 2, 7}, {3, 4, 8}});
    ASSERT_EQ(m.size1(), 2u);
    ASSERT_EQ(m.size2(), 2u);
    EXPECT_EQ(m(0, 0), 1.0);
    EXPECT_EQ(m(0, 1), 2.0);
    EXPECT_EQ(m(1, 0), 3.0);
    EXPECT_EQ(m(1, 1), 4.0);
    LocalVolMonteCarloPricingData::vectorVectorToMatrix(m, Rows{});
    EXPECT_EQ(m.size1(), 0u);
    // A row too short to fill the square is refused instead of read past its end.
    EXPECT_RAISES(LocalVolMonteCarloPricingData::vectorVectorToMatrix(m, Rows{{1, 2}, {3}}),
                  "Exception Error correlation row 1 holds 1 values, expected 2");
}

TEST(LocalVolMonteCarloPricingData, PersistedForm) {
    const std::shared_ptr<const BasePricingData> full = fullData();
    const std::string text = TessrinTest::jsonText(full);
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    ASSERT_TRUE(doc.IsObject());
    EXPECT_STREQ(doc["v"]["polymorphic_name"].GetString(), "Finance::LocalVolMonteCarloPricingData");
    const auto& data = doc["v"]["ptr_wrapper"]["data"];
    std::vector<std::string> keys;
    for (auto m = data.MemberBegin(); m != data.MemberEnd(); ++m) keys.push_back(m->name.GetString());
    EXPECT_EQ(keys, (std::vector<std::string>{"cereal_class_version", "value0", "spec", "vols", "qtoCorrs", "fxVols",
                                              "dsc", "corr", "param", "correlationModel", "underlyings"}));
    EXPECT_EQ(data["cereal_class_version"].GetUint(), 1u);
    EXPECT_STREQ(data["spec"]["polymorphic_name"].GetString(), "Finance::RainbowSpecification");
    EXPECT_EQ(data["corr"].Size(), 2u);
    EXPECT_EQ(data["corr"][1][0].GetDouble(), 0.4);
    EXPECT_EQ(data["fxVols"][0]["polymorphic_id"].GetUint(), 0u);
    EXPECT_EQ(data["correlationModel"]["polymorphic_id"].GetUint(), 0u);

    // A second object of the class in the same archive carries no version.
    const std::vector<std::shared_ptr<const BasePricingData> > two{full, fullData()};
    const std::string both = TessrinTest::compactJson(TessrinTest::jsonText(two));
    EXPECT_EQ(both.find("\"cereal_class_version\":1,\"value0\":{\"cereal_class_version\":0,\"value0\""),
              both.rfind("\"cereal_class_version\":1,\"value0\":{\"cereal_class_version\":0,\"value0\""));

    // An empty corr is written as no rows and read back as a 0 x 0 matrix.
    auto empty = fullData();
    empty->corr.reset();
    const std::shared_ptr<const BasePricingData> emptyBase = empty;
    const std::string emptyText = TessrinTest::compactJson(TessrinTest::jsonText(emptyBase));
    EXPECT_NE(emptyText.find("\"corr\":[]"), std::string::npos);
    const auto back = std::dynamic_pointer_cast<const LocalVolMonteCarloPricingData>(
        TessrinTest::fromJsonText<std::shared_ptr<const BasePricingData> >(emptyText));
    ASSERT_TRUE(back && back->corr);
    EXPECT_EQ(back->corr->size1(), 0u);

    // Stored rows of three values under two rows read back as 2 x 2.
    std::string wide = TessrinTest::compactJson(text);
    const std::string rows = "\"corr\":[[1.0,0.4],[0.4,1.0]]";
    ASSERT_NE(wide.find(rows), std::string::npos) << wide;
    wide.replace(wide.find(rows), rows.size(), "\"corr\":[[1.0,0.4,7.0],[0.4,1.0,8.0]]");
    const auto fromWide = std::dynamic_pointer_cast<const LocalVolMonteCarloPricingData>(
        TessrinTest::fromJsonText<std::shared_ptr<const BasePricingData> >(wide));
    ASSERT_TRUE(fromWide);
    EXPECT_EQ(fromWide->corr->size2(), 2u);
    EXPECT_EQ((*fromWide->corr)(1, 0), 0.4);
}

TEST(LocalVolMonteCarloPricingData, JsonBinaryAndCloneRoundTrips) {
    const auto d = fullData();
    const std::shared_ptr<const BasePricingData> base = d;
    const auto check = [&](const std::shared_ptr<const BasePricingData>& read) {
        const auto back = std::dynamic_pointer_cast<const LocalVolMonteCarloPricingData>(read);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->pricer, "LocalVolMonteCarloPricer");
        EXPECT_EQ(back->valDate, kRef);
        ASSERT_TRUE(back->spec && back->dsc && back->param && back->corr);
        EXPECT_EQ(back->getSpecification()->getObjectId(), "RB");
        ASSERT_EQ(back->vols.size(), 2u);
        EXPECT_EQ(back->vols[1]->getObjectId(), "B");
        EXPECT_EQ(back->qtoCorrs, d->qtoCorrs);
        ASSERT_EQ(back->fxVols.size(), 2u);
        EXPECT_FALSE(back->fxVols[0]);
        EXPECT_EQ(back->fxVols[1]->getObjectId(), "FX");
        EXPECT_EQ(back->param->mcParam.numberOfSimulations, 1234u);
        ASSERT_EQ(back->corr->size1(), 2u);
        EXPECT_EQ((*back->corr)(0, 1), 0.4);
        EXPECT_FALSE(back->correlationModel);
        back->validate();
    };
    check(TessrinTest::fromJsonText<std::shared_ptr<const BasePricingData> >(TessrinTest::jsonText(base)));
    check(TessrinTest::binaryRoundTrip(base));
    check(Zureduzad::Utilities::Clonable::cloneObject<LocalVolMonteCarloPricingData>(d));

    // A registered correlation model travels with the data as its own class.
    auto withModel = fullData();
    withModel->correlationModel = std::make_shared<CorrelationModelLocalPairwise>(
        *withModel->corr, *matrixOf({{1.0, 0.1}, {0.1, 1.0}}), std::vector<std::string>{"A", "B"},
        Zureduzad::Numerics::Grid::Grid1D(std::vector<double>{0.9, 1.1}), std::vector<double>{100.0, 100.0});
    const std::shared_ptr<const BasePricingData> modelBase = withModel;
    for (const auto& read : {TessrinTest::fromJsonText<std::shared_ptr<const BasePricingData> >(
                                 TessrinTest::jsonText(modelBase)),
                             TessrinTest::binaryRoundTrip(modelBase)}) {
        const auto back = std::dynamic_pointer_cast<const LocalVolMonteCarloPricingData>(read);
        ASSERT_TRUE(back);
        EXPECT_TRUE(std::dynamic_pointer_cast<const CorrelationModelLocalPairwise>(back->correlationModel));
    }
}

}  // namespace LocalVolMonteCarloPricingDataTestUnit
}  // namespace
