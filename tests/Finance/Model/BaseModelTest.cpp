#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Model/BaseModel.h"
#include "Finance/Pricing/PricingResults.h"
#include "Utilities/DataTable.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ErrorText.h"

namespace {
namespace BaseModelTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;

TEST(ModelType, NamesBothWays) {
    const std::vector<std::string> names = {"NONE", "BLACK76", "CIR", "HULL_WHITE", "HESTON", "SCOTT_CHESNEY",
                                            "LV",   "GBM",     "G2PP", "VASICEK",   "EXP_OU"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(ModelType::toString(static_cast<ModelType::Enum>(i)), names[i]);
        EXPECT_EQ(ModelType::fromString(names[i]), static_cast<ModelType::Enum>(i));
    }
    EXPECT_RAISES(ModelType::toString(static_cast<ModelType::Enum>(11)), "Exception Error in Fancy Enum");
    EXPECT_RAISES(ModelType::toString(static_cast<ModelType::Enum>(-1)), "Exception Error in Fancy Enum");
    // A text that names no type is told with the names that would do.
    const std::string accepted = "; accepted values: NONE, BLACK76, CIR, HULL_WHITE, HESTON, SCOTT_CHESNEY, LV, GBM, G2PP, VASICEK, EXP_OU";
    EXPECT_RAISES(ModelType::fromString("Hull_White"), "Exception Error in Fancy Enum" + accepted);
    EXPECT_RAISES(ModelType::fromString(""), "Exception Error in Fancy Enum" + accepted);
}

TEST(BaseModel, DefaultsAndIdentity) {
    BaseModel m;
    EXPECT_EQ(m.getModelType(), ModelType::NONE);
    EXPECT_EQ(m.getClassName(), "BaseModel");
    EXPECT_EQ(m.getObjectType(), Zureduzad::Utilities::ObjectType::MODEL);
    EXPECT_EQ(m.getObjectCategory(), Zureduzad::Utilities::ObjectCategory::MODEL);
    EXPECT_EQ(m.getDayCounterName(), "Act365Fixed");
    EXPECT_TRUE(m.getReferenceDate().is_not_a_date_time());
    EXPECT_EQ(m.getObjectId(), "");
    EXPECT_EQ(m.getUID().size(), 36u);
    EXPECT_NE(BaseModel().getUID(), m.getUID());

    BaseModel dated("m1", time_from_string("2020-01-02 00:00:00"), ModelType::HESTON, "Act360");
    EXPECT_EQ(dated.getObjectId(), "m1");
    EXPECT_EQ(dated.getModelType(), ModelType::HESTON);
    EXPECT_EQ(dated.getDayCounter()->getType(), DayCounter::Act360);
    EXPECT_NE(dated.getDayCounter(), dated.getDayCounter());  // a new object per call
    dated.setDayCounter(DayCounter::ActAct);
    EXPECT_EQ(dated.getDayCounterName(), DayCounter::toString(DayCounter::ActAct));
}

TEST(BaseModel, DefaultOperationsRefuse) {
    BaseModel m;
    std::vector<double> v;
    Zureduzad::Numerics::LinearAlgebra::Matrix mat;
    Zureduzad::Utilities::DataTable table;
    PricingResults results;
    // Each names the model, the operation and what provides it.
    const std::string rates = "the rates models (HullWhiteModel, CIRModel) provide it";
    const std::string fitted =
        "HestonModel provides it; read another model's parameters through the getters of its class";
    EXPECT_RAISES(m.getDiscretizedProcess(),
                  "Exception Not implemented! BaseModel '' has no getDiscretizedProcess: simulate a BuehlerModel, "
                  "BuehlerLocalVolModel, HestonModel, HullWhiteModel or CIRModel");
    EXPECT_RAISES(m.setFromSimulatedValues(v, ptime()),
                  "Exception Not implemented! BaseModel '' has no setFromSimulatedValues: BuehlerModel, HullWhiteModel "
                  "and CIRModel provide it");
    EXPECT_RAISES(m.getSpot(v, mat, 0.0, "x"),
                  "Exception Not yet implemented. BaseModel '' has no getSpot: no model class provides it");
    EXPECT_RAISES(m.getParameters(v), "Exception Not implemented! BaseModel '' has no getParameters: " + fitted);
    EXPECT_RAISES(m.getParameters(table),
                  "Exception Not implemented! BaseModel '' has no getParameters into a table: no model class provides "
                  "it; read the parameters through the getters of the model's class");
    EXPECT_RAISES(m.setParameters(v), "Exception Not implemented! BaseModel '' has no setParameters: " + fitted);
    EXPECT_RAISES(m.getParameterDescripion(),
                  "Exception Not implemented! BaseModel '' has no getParameterDescripion: " + fitted);
    EXPECT_RAISES(m.getCorrelationMatrix(mat),
                  "Exception Not yet implemented. BaseModel '' has no getCorrelationMatrix: BuehlerModel, "
                  "BuehlerLocalVolModel, HestonModel and the one-factor rates models provide it");
    EXPECT_RAISES(m.createMarketDataObject(nullptr, ptime()),
                  "Exception Not yet implemented. BaseModel '' has no createMarketDataObject: " + rates);
}

TEST(BaseModel, PolymorphicRoundTripKeepsEverything) {
    auto m = std::make_shared<BaseModel>("m1", time_from_string("2021-03-04 12:00:00"), ModelType::VASICEK, "Act360");
    const std::shared_ptr<BaseModel> asBase = m;
    const std::string text = TessrinTest::jsonText(asBase);
    EXPECT_NE(text.find("\"polymorphic_id\": 1073741824"), std::string::npos) << text;
    EXPECT_NE(text.find("\"modelT_\": \"VASICEK\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"value0\""), std::string::npos) << text;
    for (const auto& back : {TessrinTest::fromJsonText<std::shared_ptr<BaseModel>>(text),
                             TessrinTest::binaryRoundTrip(asBase)}) {
        ASSERT_TRUE(back);
        EXPECT_EQ(back->getObjectId(), "m1");
        EXPECT_EQ(back->getUID(), m->getUID());
        EXPECT_EQ(back->getReferenceDate(), m->getReferenceDate());
        EXPECT_EQ(back->getModelType(), ModelType::VASICEK);
        EXPECT_EQ(back->getDayCounterName(), "Act360");
    }
}

TEST(BaseModel, StoredTypeNameIsParsedExactly) {
    const std::shared_ptr<BaseModel> m = std::make_shared<BaseModel>("m", ptime(), ModelType::NONE);
    std::string text = TessrinTest::jsonText(m);
    const auto pos = text.find("\"NONE\"");
    ASSERT_NE(pos, std::string::npos);
    std::string hw = text;
    hw.replace(pos, 6, "\"HULL_WHITE\"");
    EXPECT_EQ(TessrinTest::fromJsonText<std::shared_ptr<BaseModel>>(hw)->getModelType(), ModelType::HULL_WHITE);
    std::string mixed = text;
    mixed.replace(pos, 6, "\"Hull_White\"");
    EXPECT_RAISES(TessrinTest::fromJsonText<std::shared_ptr<BaseModel>>(mixed),
                  "Exception Error in Fancy Enum; accepted values: NONE, BLACK76, CIR, HULL_WHITE, HESTON, SCOTT_CHESNEY, LV, GBM, G2PP, VASICEK, EXP_OU");
}

}  // namespace BaseModelTestUnit
}  // namespace
