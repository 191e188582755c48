#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <boost/lexical_cast.hpp>
#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/memory.hpp>

#include "Finance/Calibration/PreprocessingParameter.h"
#include "Finance/Calibration/VolatilityCalibratorBackboneParameter.h"
#include "Finance/Calibration/VolatilityCalibratorGridParameter.h"
#include "Finance/Calibration/VolatilityCalibratorSSVIParameter.h"
#include "Numerics/Optimization/LevenbergMarquardt/LevenbergMarquardtParameter.h"
#include "Utilities/DataTable.h"
#include "Utilities/JsonArchive.h"
#include "support/ArchiveRoundTrip.h"
#include "support/CompactJson.h"
#include "support/EditedJson.h"
#include "support/ErrorText.h"
#include "support/JsonNodes.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace VolatilityCalibratorParameterTestUnit {

using namespace Zureduzad::Finance;
using Zureduzad::Numerics::Optimization::LevenbergMarquardtParameter;
using Zureduzad::Utilities::BaseParameter;
using Zureduzad::Utilities::Clonable;
using Zureduzad::Utilities::DataTable;
using Zureduzad::Utilities::JsonArchive;
using Zureduzad::Utilities::ObjectCategory;
using Zureduzad::Utilities::ObjectType;

namespace {

using Row = std::vector<std::pair<std::string, std::string>>;

// A one-row table of text columns, in the given order.
std::shared_ptr<const DataTable> textTable(const Row& row) {
    auto t = std::make_shared<DataTable>("settings");
    for (const auto& cell : row) t->addColumn(cell.first, std::vector<std::string>{cell.second});
    return t;
}

Row without(Row row, const std::string& key) {
    for (auto it = row.begin(); it != row.end(); ++it)
        if (it->first == key) {
            row.erase(it);
            break;
        }
    return row;
}

Row with(Row row, const std::string& key, const std::string& text) {
    for (auto& cell : row)
        if (cell.first == key) cell.second = text;
    return row;
}

// The thirteen filter settings, shuffled, with a column no reader asks for.
const Row kPrepRow = {
    {"wing_vol_spread", "2.75"},
    {"max_expiry", "3"},
    {"comment", "ignored"},
    {"min_call_moneyness", "0.9"},
    {"min_expiry", "0.5"},
    {"max_call_moneyness", "4.5"},
    {"max_put_moneyness", "1.1"},
    {"min_put_moneyness", "-0.0"},
    {"min_number_of_quotes_per_expiry", "+7"},
    {"target_number_of_put_quotes_per_expiry", "40"},
    {"target_number_of_call_quotes_per_expiry", "30"},
    {"exception_lm_not_converged", "1"},
    {"dilate_settle_quotes", "0"},
    {"atmf_vol_spread", "1.5e-1"},
};

const Row kBaseRow = {
    {"spread_dependent_weights", "1"},
    {"american_as_european", "0"},
    {"n_spot_steps_implied_vol", "75"},
    {"n_time_steps_per_year_implied_vol", "-3"},
    {"calibrate_to_vols", "1"},
};

// The thirteen filter settings in declaration order (counts and flags as numbers).
std::vector<double> settingsOf(const PreprocessingParameter& p) {
    return {p.minExpiry,
            p.maxExpiry,
            p.maxCallMoneyness,
            p.minCallMoneyness,
            p.maxPutMoneyness,
            p.minPutMoneyness,
            static_cast<double>(p.minNumberOfQuotesPerExpiry),
            static_cast<double>(p.targetNumberOfPutQuotesPerExpiry),
            static_cast<double>(p.targetNumberOfCallQuotesPerExpiry),
            static_cast<double>(p.exceptionLMNotConverged),
            static_cast<double>(p.dilateSettleQuotes),
            p.atmfVolSpread,
            p.wingVolSpread};
}

const std::vector<double> kPrepDefaults = {0.25, 2.5, 5.0, 0.95, 1.05, 0.0, 5, 50, 50, 0, 0, 0.25, 3.0};

void expectPrepDefaults(const PreprocessingParameter& p) { EXPECT_EQ(settingsOf(p), kPrepDefaults); }

void expectPrepEqual(const PreprocessingParameter& a, const PreprocessingParameter& b) {
    EXPECT_EQ(a.getObjectId(), b.getObjectId());
    EXPECT_EQ(settingsOf(a), settingsOf(b));
    EXPECT_EQ(a.minNumberOfQuotesPerExpiry, b.minNumberOfQuotesPerExpiry);  // beyond the doubles' 53 bits
}

void expectLmEqual(const LevenbergMarquardtParameter& a, const LevenbergMarquardtParameter& b) {
    EXPECT_EQ(a.getObjectId(), b.getObjectId());
    EXPECT_EQ(a.maxIter, b.maxIter);
    EXPECT_EQ(a.fTol, b.fTol);
    EXPECT_EQ(a.xTol, b.xTol);
    EXPECT_EQ(a.gTol, b.gTol);
    EXPECT_EQ(a.epsfcn, b.epsfcn);
    EXPECT_EQ(a.maxFEval, b.maxFEval);
}

// Equal settings, ids and UUIDs; the nested objects equal but not shared.
void expectSameSSVI(const VolatilityCalibratorSSVIParameter& a, const VolatilityCalibratorSSVIParameter& b) {
    EXPECT_EQ(a.getClassName(), b.getClassName());
    EXPECT_EQ(a.getObjectId(), b.getObjectId());
    EXPECT_EQ(a.getUID(), b.getUID());
    EXPECT_EQ(a.americanAsEuropean, b.americanAsEuropean);
    EXPECT_EQ(a.nSpotStepsImpliedVol, b.nSpotStepsImpliedVol);
    EXPECT_EQ(a.nTimeStepsPerYearImpliedVol, b.nTimeStepsPerYearImpliedVol);
    EXPECT_EQ(a.calibrateToVols, b.calibrateToVols);
    EXPECT_EQ(a.spreadDependentWeights, b.spreadDependentWeights);
    ASSERT_EQ(static_cast<bool>(a.prepParam), static_cast<bool>(b.prepParam));
    if (a.prepParam) {
        EXPECT_NE(a.prepParam, b.prepParam);
        expectPrepEqual(*a.prepParam, *b.prepParam);
        EXPECT_EQ(a.prepParam->getUID(), b.prepParam->getUID());
    }
    ASSERT_EQ(static_cast<bool>(a.lmParam), static_cast<bool>(b.lmParam));
    if (a.lmParam) {
        EXPECT_NE(a.lmParam, b.lmParam);
        expectLmEqual(*a.lmParam, *b.lmParam);
        EXPECT_EQ(a.lmParam->getUID(), b.lmParam->getUID());
    }
}

// An SSVI parameter with every setting away from its default.
std::shared_ptr<VolatilityCalibratorSSVIParameter> changedSSVI() {
    auto p = std::make_shared<VolatilityCalibratorSSVIParameter>("SSVI_EQ");
    p->americanAsEuropean = false;
    p->nSpotStepsImpliedVol = 55;
    p->nTimeStepsPerYearImpliedVol = 33;
    p->calibrateToVols = true;
    p->spreadDependentWeights = true;
    p->prepParam->minExpiry = 0.125;
    p->prepParam->minNumberOfQuotesPerExpiry = 9;
    p->prepParam->exceptionLMNotConverged = true;
    p->lmParam->maxIter = 17;
    p->lmParam->epsfcn = 0.5;
    return p;
}

// The parsed document, for comparisons that ignore the layout, and the keys of a node.
rapidjson::Document parse(const std::string& text) { return TessrinTest::parseJson(text); }
std::vector<std::string> keysOf(const rapidjson::Value& node) { return TessrinTest::jsonKeysOf(node); }

}  // namespace

TEST(VolatilityCalibratorParameters, ClassTreeAnswers) {
    const VolatilityCalibratorSSVIParameter ssvi;
    const VolatilityCalibratorBackboneParameter backbone;
    const VolatilityCalibratorGridParameter grid;
    const PreprocessingParameter prep;
    const struct {
        const BaseParameter& p;
        const char* className;
        const char* defaultId;
    } cases[] = {
        {ssvi, "VolatilityCalibratorSSVIParameter", "VolatilityCalibratorSSVIParameter_DEFAULT"},
        {backbone, "VolatilityCalibratorBackboneParameter", "VolatilityCalibratorBackboneParameter_DEFAULT"},
        {grid, "VolatilityCalibratorGridParameter", "VolatilityCalibratorGridParameter_DEFAULT"},
        {prep, "PreprocessingParameter", "PreprocessingParameter_DEFAULT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        EXPECT_EQ(c.p.getClassName(), c.className);
        EXPECT_EQ(c.p.getObjectId(), c.defaultId);
        EXPECT_EQ(c.p.getObjectType(), ObjectType::CALIBRATION_PARAMETER);
        EXPECT_EQ(static_cast<int>(c.p.getObjectType()), 48);
        EXPECT_EQ(c.p.getObjectCategory(), ObjectCategory::PARAMETER);
        EXPECT_TRUE(c.p.isValid(boost::posix_time::ptime(boost::gregorian::date(2400, 1, 1))));
        EXPECT_EQ(c.p.getUID().size(), 36u);
    }
    EXPECT_EQ(ssvi.getCalibType(), VolCalibType::SSVI);
    EXPECT_EQ(backbone.getCalibType(), VolCalibType::BACKBONE);
    EXPECT_EQ(grid.getCalibType(), VolCalibType::GRID);
    EXPECT_EQ(static_cast<int>(VolCalibType::GRID), 0);
    EXPECT_EQ(static_cast<int>(VolCalibType::SSVI), 1);
    EXPECT_EQ(static_cast<int>(VolCalibType::BACKBONE), 4);
    // Through the base, as the calibrator asks.
    const VolatilityCalibratorParameter& asBase = backbone;
    EXPECT_EQ(asBase.getCalibType(), VolCalibType::BACKBONE);
    EXPECT_EQ(asBase.getClassName(), "VolatilityCalibratorBackboneParameter");
    EXPECT_NE(VolatilityCalibratorSSVIParameter().getUID(), ssvi.getUID());
}

TEST(VolatilityCalibratorParameters, IdConstructorDefaults) {
    const VolatilityCalibratorSSVIParameter ssvi("P");
    EXPECT_EQ(ssvi.getObjectId(), "P");
    ASSERT_TRUE(ssvi.lmParam);
    EXPECT_EQ(ssvi.lmParam->getObjectId(), "P");
    EXPECT_EQ(ssvi.lmParam->maxIter, 200);
    EXPECT_EQ(ssvi.lmParam->fTol, 1e-6);
    EXPECT_EQ(ssvi.lmParam->xTol, 1e-6);
    EXPECT_EQ(ssvi.lmParam->gTol, 1e-6);
    EXPECT_EQ(ssvi.lmParam->epsfcn, 1e-6);
    EXPECT_EQ(ssvi.lmParam->maxFEval, 1000);
    EXPECT_NE(ssvi.lmParam->getUID(), ssvi.getUID());
    EXPECT_EQ(ssvi.nSpotStepsImpliedVol, 40);
    EXPECT_EQ(ssvi.nTimeStepsPerYearImpliedVol, 20);
    EXPECT_TRUE(ssvi.americanAsEuropean);
    EXPECT_FALSE(ssvi.calibrateToVols);
    EXPECT_FALSE(ssvi.spreadDependentWeights);
    ASSERT_TRUE(ssvi.prepParam);
    EXPECT_EQ(ssvi.prepParam->getObjectId(), "P_prepParam");
    expectPrepDefaults(*ssvi.prepParam);

    const VolatilityCalibratorBackboneParameter backbone;
    const std::string id = "VolatilityCalibratorBackboneParameter_DEFAULT";
    ASSERT_TRUE(backbone.lmParam && backbone.prepParam);
    EXPECT_EQ(backbone.lmParam->getObjectId(), id);
    EXPECT_EQ(backbone.prepParam->getObjectId(), id + "_prepParam");
    EXPECT_EQ(backbone.lmParam->maxIter, 200);
    EXPECT_EQ(backbone.lmParam->maxFEval, 1000);
    EXPECT_EQ(backbone.nSpotStepsImpliedVol, 40);
    EXPECT_EQ(backbone.nTimeStepsPerYearImpliedVol, 20);
    EXPECT_TRUE(backbone.americanAsEuropean);
    expectPrepDefaults(*backbone.prepParam);

    // The grid keeps the shared defaults of the base.
    const VolatilityCalibratorGridParameter grid("G");
    EXPECT_EQ(grid.nSpotStepsImpliedVol, 120);
    EXPECT_EQ(grid.nTimeStepsPerYearImpliedVol, 60);
    EXPECT_TRUE(grid.americanAsEuropean);
    ASSERT_TRUE(grid.prepParam);
    EXPECT_EQ(grid.prepParam->getObjectId(), "G_prepParam");
    expectPrepDefaults(*grid.prepParam);

    const PreprocessingParameter prep("Q");
    EXPECT_EQ(prep.getObjectId(), "Q");
    expectPrepDefaults(prep);
}

TEST(VolatilityCalibratorParameters, PreprocessingFromTable) {
    const PreprocessingParameter p("FILTER", textTable(kPrepRow));
    EXPECT_EQ(p.getObjectId(), "FILTER");
    EXPECT_EQ(settingsOf(p), (std::vector<double>{0.5, 3.0, 4.5, 0.9, 1.1, 0.0, 7, 40, 30, 1, 0, 0.15, 2.75}));

    // Only the first row counts.
    auto twoRows = std::make_shared<DataTable>("two rows");
    for (const auto& cell : kPrepRow) twoRows->addColumn(cell.first, std::vector<std::string>{cell.second, "x"});
    EXPECT_EQ(PreprocessingParameter("F", twoRows).wingVolSpread, 2.75);

    // The words the conversion accepts and how it reads them.
    EXPECT_TRUE(PreprocessingParameter("F", textTable(with(kPrepRow, "dilate_settle_quotes", "1"))).dilateSettleQuotes);
    EXPECT_TRUE(PreprocessingParameter("F", textTable(with(kPrepRow, "dilate_settle_quotes", "+001")))
                    .dilateSettleQuotes);
    // Counts refuse a negative text instead of wrapping it to 2^64 - 1; a
    // signed zero is still zero.
    for (const char* key : {"min_number_of_quotes_per_expiry", "target_number_of_put_quotes_per_expiry",
                            "target_number_of_call_quotes_per_expiry"}) {
        SCOPED_TRACE(key);
        EXPECT_RAISES(PreprocessingParameter("F", textTable(with(kPrepRow, key, "-1"))),
                      std::string("Exception Column with name ") + key +
                          " holds the negative value -1 where a count is expected");
        EXPECT_RAISES(PreprocessingParameter("F", textTable(with(kPrepRow, key, "-18446744073709551615"))),
                      std::string("Exception Column with name ") + key +
                          " holds the negative value -18446744073709551615 where a count is expected");
    }
    EXPECT_EQ(PreprocessingParameter("F", textTable(with(kPrepRow, "min_number_of_quotes_per_expiry", "-0")))
                  .minNumberOfQuotesPerExpiry,
              0u);
    // A bound that is no number filters nothing meaningful: refused, naming it.
    EXPECT_RAISES(PreprocessingParameter("F", textTable(with(kPrepRow, "min_expiry", "NaN"))),
                  "Assertion failed PreprocessingParameter F: minExpiry nan must be a finite number");
    EXPECT_RAISES(PreprocessingParameter("F", textTable(with(kPrepRow, "max_put_moneyness", "-inf"))),
                  "Assertion failed PreprocessingParameter F: maxPutMoneyness -inf must be a finite number");
    // Out of order or out of range: accepted unchanged.
    EXPECT_EQ(PreprocessingParameter("F", textTable(with(kPrepRow, "min_expiry", "9"))).minExpiry, 9.0);
}

TEST(VolatilityCalibratorParameters, TableErrorsNameTheFirstBadKey) {
    const std::string missing = TessrinTest::messageOf([] {
        TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
        PreprocessingParameter("F", textTable(without(kPrepRow, "wing_vol_spread")));
    });
    EXPECT_EQ(missing, "Exception Column with name wing_vol_spread not found!");
    // Two keys missing: the one read first is reported.
    EXPECT_RAISES(PreprocessingParameter("F", textTable(without(without(kPrepRow, "wing_vol_spread"), "max_expiry"))),
                  "Exception Column with name max_expiry not found!");

    const std::string badLexicalCast = "bad lexical cast: source type value could not be interpreted as target";
    const struct {
        const char* key;
        const char* text;
    } bad[] = {
        {"dilate_settle_quotes", "true"}, {"exception_lm_not_converged", "2"}, {"min_expiry", "0.5 "},
        {"max_expiry", ""},               {"atmf_vol_spread", "1,5"},          {"target_number_of_put_quotes_per_expiry", "4.0"},
        {"dilate_settle_quotes", "-1"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(std::string(b.key) + "=" + b.text);
        EXPECT_EQ(TessrinTest::quietErrorOf([&] { PreprocessingParameter("F", textTable(with(kPrepRow, b.key, b.text))); }),
                  badLexicalCast);
    }
    EXPECT_THROW(PreprocessingParameter("F", textTable(with(kPrepRow, "dilate_settle_quotes", "true"))),
                 boost::bad_lexical_cast);

    // A column of numbers holds no text to read; no table at all is refused.
    auto numeric = std::make_shared<DataTable>("numbers");
    for (const auto& cell : kPrepRow)
        if (cell.first == "min_expiry") {
            numeric->addColumn(cell.first, std::vector<double>{0.5});
        } else {
            numeric->addColumn(cell.first, std::vector<std::string>{cell.second});
        }
    EXPECT_RAISES(PreprocessingParameter("F", numeric), "Exception Column with name min_expiry holds no text value");
    EXPECT_RAISES(PreprocessingParameter("F", nullptr), "Exception PreprocessingParameter: no table given for F");
    EXPECT_RAISES(VolatilityCalibratorSSVIParameter("S", nullptr),
                  "Exception VolatilityCalibratorParameter: no table given for S");
    EXPECT_RAISES(VolatilityCalibratorSSVIParameter("S", textTable(without(kBaseRow, "calibrate_to_vols"))),
                  "Exception Column with name calibrate_to_vols not found!");
    EXPECT_EQ(TessrinTest::quietErrorOf([] {
                  VolatilityCalibratorSSVIParameter("S", textTable(with(kBaseRow, "n_spot_steps_implied_vol", "3000000000")));
              }),
              badLexicalCast);
}

TEST(VolatilityCalibratorParameters, SSVIFromTableLeavesNestedSettingsEmpty) {
    const VolatilityCalibratorSSVIParameter p("S", textTable(kBaseRow));
    EXPECT_EQ(p.getObjectId(), "S");
    EXPECT_FALSE(p.americanAsEuropean);
    EXPECT_EQ(p.nSpotStepsImpliedVol, 75);
    EXPECT_EQ(p.nTimeStepsPerYearImpliedVol, -3);
    EXPECT_TRUE(p.calibrateToVols);
    EXPECT_TRUE(p.spreadDependentWeights);
    EXPECT_FALSE(p.prepParam);
    EXPECT_FALSE(p.lmParam);
    EXPECT_EQ(p.getCalibType(), VolCalibType::SSVI);
}

TEST(VolatilityCalibratorParameters, SettersInstallPrivateCopies) {
    VolatilityCalibratorSSVIParameter p("S", textTable(kBaseRow));

    auto prep = std::make_shared<PreprocessingParameter>("MY_FILTER");
    prep->minExpiry = 0.5;
    prep->targetNumberOfCallQuotesPerExpiry = 12;
    prep->dilateSettleQuotes = true;
    p.setPrepParams(prep);
    ASSERT_TRUE(p.prepParam);
    EXPECT_NE(p.prepParam, prep);
    expectPrepEqual(*p.prepParam, *prep);
    EXPECT_NE(p.prepParam->getUID(), prep->getUID());
    prep->minExpiry = 0.75;
    EXPECT_EQ(p.prepParam->minExpiry, 0.5);

    auto lm = std::make_shared<LevenbergMarquardtParameter>("MY_LM");
    lm->maxIter = 7;
    lm->fTol = 1e-3;
    lm->xTol = 2e-3;
    lm->gTol = 3e-3;
    lm->epsfcn = 4e-3;
    lm->maxFEval = 70;
    p.setLmParams(lm);
    ASSERT_TRUE(p.lmParam);
    EXPECT_NE(p.lmParam, lm);
    expectLmEqual(*p.lmParam, *lm);
    EXPECT_NE(p.lmParam->getUID(), lm->getUID());
    lm->maxIter = 8;
    EXPECT_EQ(p.lmParam->maxIter, 7);

    // Replacing releases the previous copy.
    const std::weak_ptr<PreprocessingParameter> previous = p.prepParam;
    p.setPrepParams(std::make_shared<PreprocessingParameter>("OTHER"));
    EXPECT_TRUE(previous.expired());
    EXPECT_EQ(p.prepParam->getObjectId(), "OTHER");

    // The backbone parameter inherits both setters.
    VolatilityCalibratorBackboneParameter backbone;
    backbone.setLmParams(lm);
    EXPECT_EQ(backbone.lmParam->maxIter, 8);

    // Nothing or an object of another class: refused, the member unchanged.
    const auto kept = p.lmParam;
    EXPECT_RAISES(p.setLmParams(prep),
                  "Exception setLmParams needs a LevenbergMarquardtParameter, got PreprocessingParameter MY_FILTER");
    EXPECT_RAISES(p.setLmParams(nullptr), "Exception setLmParams needs a LevenbergMarquardtParameter, got nothing");
    EXPECT_RAISES(p.setPrepParams(lm),
                  "Exception setPrepParams needs a PreprocessingParameter, got LevenbergMarquardtParameter MY_LM");
    EXPECT_EQ(p.lmParam, kept);
    EXPECT_EQ(p.prepParam->getObjectId(), "OTHER");
}

// ---- persisted form ----

// Written by hand after the documented layout: an SSVI parameter as the JSON
// text of a Clonable pointer, with both nested objects.
const char* const kSSVIDocument = R"({
    "value0": {
        "polymorphic_id": 2147483649,
        "polymorphic_name": "Finance::VolatilityCalibratorSSVIParameter",
        "ptr_wrapper": {
            "id": 2147483649,
            "data": {
                "cereal_class_version": 0,
                "VolatilityCalibratorParameter": {
                    "cereal_class_version": 0,
                    "BaseParameter": {
                        "cereal_class_version": 0,
                        "BaseObject": {
                            "cereal_class_version": 0,
                            "Clonable": {
                                "cereal_class_version": 0
                            },
                            "objId_": "SSVI_EQ",
                            "UID_": "0a1b2c3d-0000-4000-8000-000000000001"
                        }
                    },
                    "prepParam": {
                        "polymorphic_id": 1073741824,
                        "ptr_wrapper": {
                            "id": 2147483650,
                            "data": {
                                "cereal_class_version": 0,
                                "BaseParameter": {
                                    "BaseObject": {
                                        "Clonable": {},
                                        "objId_": "SSVI_EQ_prepParam",
                                        "UID_": "0a1b2c3d-0000-4000-8000-000000000002"
                                    }
                                },
                                "minExpiry": 0.125,
                                "maxExpiry": 2.5,
                                "minCallMoneyness": 0.95,
                                "maxCallMoneyness": 5.0,
                                "minPutMoneyness": 0.0,
                                "maxPutMoneyness": 1.05,
                                "minNumberOfQuotesPerExpiry": 9,
                                "targetNumberOfPutQuotesPerExpiry": 50,
                                "targetNumberOfCallQuotesPerExpiry": 50,
                                "exceptionLMNotConverged": true,
                                "dilateSettleQuotes": false,
                                "atmfVolSpread": 0.25,
                                "wingVolSpread": 3.0
                            }
                        }
                    },
                    "americanAsEuropean": false,
                    "nSpotStepsImpliedVol": 55,
                    "nTimeStepsPerYearImpliedVol": 33,
                    "calibrateToVols": true,
                    "spreadDependentWeights": true
                },
                "lmParam": {
                    "polymorphic_id": 1073741824,
                    "ptr_wrapper": {
                        "id": 2147483651,
                        "data": {
                            "cereal_class_version": 0,
                            "BaseParameter": {
                                "BaseObject": {
                                    "Clonable": {},
                                    "objId_": "SSVI_EQ",
                                    "UID_": "0a1b2c3d-0000-4000-8000-000000000003"
                                }
                            },
                            "maxIter": 17,
                            "fTol": 0.000001,
                            "xTol": 0.000001,
                            "gTol": 0.000001,
                            "epsfcn": 0.5,
                            "maxFEval": 1000
                        }
                    }
                }
            }
        }
    }
})";

TEST(VolatilityCalibratorParametersPersistence, SSVIMatchesTheHandWrittenDocument) {
    const auto read = std::dynamic_pointer_cast<VolatilityCalibratorSSVIParameter>(
        JsonArchive::fromText<Clonable>(kSSVIDocument));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getObjectId(), "SSVI_EQ");
    EXPECT_EQ(read->getUID(), "0a1b2c3d-0000-4000-8000-000000000001");
    ASSERT_TRUE(read->prepParam && read->lmParam);
    EXPECT_EQ(read->prepParam->getUID(), "0a1b2c3d-0000-4000-8000-000000000002");
    EXPECT_EQ(read->lmParam->getUID(), "0a1b2c3d-0000-4000-8000-000000000003");

    // The same settings as made in code; written again, the same document.
    const auto made = changedSSVI();
    EXPECT_EQ(read->americanAsEuropean, made->americanAsEuropean);
    EXPECT_EQ(read->nSpotStepsImpliedVol, made->nSpotStepsImpliedVol);
    EXPECT_EQ(read->nTimeStepsPerYearImpliedVol, made->nTimeStepsPerYearImpliedVol);
    EXPECT_EQ(read->calibrateToVols, made->calibrateToVols);
    EXPECT_EQ(read->spreadDependentWeights, made->spreadDependentWeights);
    expectPrepEqual(*read->prepParam, *made->prepParam);
    expectLmEqual(*read->lmParam, *made->lmParam);

    EXPECT_EQ(JsonArchive::getString(read), kSSVIDocument);
}

TEST(VolatilityCalibratorParametersPersistence, NodeKeysInTheirOrder) {
    const rapidjson::Document d = parse(JsonArchive::getString(changedSSVI()));
    const rapidjson::Value& data = d["value0"]["ptr_wrapper"]["data"];
    EXPECT_EQ(keysOf(data), (std::vector<std::string>{"cereal_class_version", "VolatilityCalibratorParameter", "lmParam"}));
    EXPECT_EQ(keysOf(data["VolatilityCalibratorParameter"]),
              (std::vector<std::string>{"cereal_class_version", "BaseParameter", "prepParam", "americanAsEuropean",
                                        "nSpotStepsImpliedVol", "nTimeStepsPerYearImpliedVol", "calibrateToVols",
                                        "spreadDependentWeights"}));
    EXPECT_EQ(keysOf(data["VolatilityCalibratorParameter"]["prepParam"]["ptr_wrapper"]["data"]),
              (std::vector<std::string>{"cereal_class_version", "BaseParameter", "minExpiry", "maxExpiry",
                                        "minCallMoneyness", "maxCallMoneyness", "minPutMoneyness", "maxPutMoneyness",
                                        "minNumberOfQuotesPerExpiry", "targetNumberOfPutQuotesPerExpiry",
                                        "targetNumberOfCallQuotesPerExpiry", "exceptionLMNotConverged",
                                        "dilateSettleQuotes", "atmfVolSpread", "wingVolSpread"}));

    auto grid = std::make_shared<VolatilityCalibratorGridParameter>("G");
    const rapidjson::Document g = parse(JsonArchive::getString(grid));
    EXPECT_EQ(std::string(g["value0"]["polymorphic_name"].GetString()), "Finance::VolatilityCalibratorGridParameter");
    const rapidjson::Value& gridData = g["value0"]["ptr_wrapper"]["data"];
    EXPECT_EQ(keysOf(gridData),
              (std::vector<std::string>{"cereal_class_version", "VolatilityCalibratorParameter", "problemType",
                                        "solverEps", "closeToBid", "useFixedGrid", "minVol", "maxVol",
                                        "strikeInterpolation", "minStrike", "maxStrike", "nStrikes", "nSmoothingSteps",
                                        "convexityCondition", "calendarSpreadCondition"}));
    EXPECT_TRUE(gridData["problemType"].IsString());
    EXPECT_TRUE(gridData["closeToBid"].IsInt());
    EXPECT_TRUE(gridData["useFixedGrid"].IsBool());
    EXPECT_TRUE(gridData["nStrikes"].IsUint64());

    auto backbone = std::make_shared<VolatilityCalibratorBackboneParameter>();
    const rapidjson::Document b = parse(JsonArchive::getString(backbone));
    EXPECT_EQ(std::string(b["value0"]["polymorphic_name"].GetString()), "Finance::VolatilityCalibratorBackboneParameter");
    const rapidjson::Value& backboneData = b["value0"]["ptr_wrapper"]["data"];
    EXPECT_EQ(keysOf(backboneData), (std::vector<std::string>{"cereal_class_version", "VolatilityCalibratorSSVIParameter"}));
    EXPECT_EQ(keysOf(backboneData["VolatilityCalibratorSSVIParameter"]),
              (std::vector<std::string>{"cereal_class_version", "VolatilityCalibratorParameter", "lmParam"}));
}

TEST(VolatilityCalibratorParametersPersistence, GridAndBackboneReadBackAsThemselves) {
    auto grid = std::make_shared<VolatilityCalibratorGridParameter>("G");
    grid->problemType = "LP";
    grid->solverEps = 1e-11;
    grid->minVol = 0.05;
    grid->maxVol = 1.5;
    grid->closeToBid = -2;
    grid->useFixedGrid = true;
    grid->minStrike = 0.4;
    grid->maxStrike = 1.9;
    grid->nStrikes = 77;
    grid->strikeInterpolation = "CUBIC";
    grid->nSmoothingSteps = 3;
    grid->convexityCondition = 1e-4;
    grid->calendarSpreadCondition = -1e-3;
    grid->calibrateToVols = true;
    grid->prepParam->maxPutMoneyness = 1.2;

    const auto checkGrid = [&grid](const std::shared_ptr<Clonable>& c) {
        const auto back = std::dynamic_pointer_cast<VolatilityCalibratorGridParameter>(c);
        ASSERT_TRUE(back);
        EXPECT_NE(back, grid);
        EXPECT_EQ(back->getObjectId(), "G");
        EXPECT_EQ(back->getUID(), grid->getUID());
        EXPECT_EQ(back->getCalibType(), VolCalibType::GRID);
        EXPECT_EQ(back->problemType, "LP");
        EXPECT_EQ(back->solverEps, 1e-11);
        EXPECT_EQ(back->minVol, 0.05);
        EXPECT_EQ(back->maxVol, 1.5);
        EXPECT_EQ(back->closeToBid, -2);
        EXPECT_TRUE(back->useFixedGrid);
        EXPECT_EQ(back->minStrike, 0.4);
        EXPECT_EQ(back->maxStrike, 1.9);
        EXPECT_EQ(back->nStrikes, 77u);
        EXPECT_EQ(back->strikeInterpolation, "CUBIC");
        EXPECT_EQ(back->nSmoothingSteps, 3u);
        EXPECT_EQ(back->convexityCondition, 1e-4);
        EXPECT_EQ(back->calendarSpreadCondition, -1e-3);
        EXPECT_TRUE(back->calibrateToVols);
        EXPECT_EQ(back->nSpotStepsImpliedVol, 120);
        ASSERT_TRUE(back->prepParam);
        EXPECT_NE(back->prepParam, grid->prepParam);
        expectPrepEqual(*back->prepParam, *grid->prepParam);
    };
    checkGrid(JsonArchive::fromText<Clonable>(JsonArchive::getString(grid)));
    checkGrid(Clonable::clone(grid));
    checkGrid(TessrinTest::binaryRoundTrip(std::shared_ptr<Clonable>(grid)));

    auto backbone = std::make_shared<VolatilityCalibratorBackboneParameter>();
    backbone->lmParam->maxIter = 3;
    backbone->prepParam->atmfVolSpread = 0.5;
    for (const auto& back : {JsonArchive::fromText<Clonable>(JsonArchive::getString(backbone)),
                             Clonable::clone(backbone),
                             TessrinTest::binaryRoundTrip(std::shared_ptr<Clonable>(backbone))}) {
        const auto b = std::dynamic_pointer_cast<VolatilityCalibratorBackboneParameter>(back);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->getCalibType(), VolCalibType::BACKBONE);
        expectSameSSVI(*b, *backbone);
    }

    // Through a pointer declared as the abstract base, as calibration data holds it.
    std::shared_ptr<VolatilityCalibratorParameter> asBase = backbone;
    const auto viaBase = TessrinTest::fromJsonText<std::shared_ptr<VolatilityCalibratorParameter>>(
        TessrinTest::jsonText(asBase));
    ASSERT_TRUE(viaBase);
    EXPECT_EQ(viaBase->getClassName(), "VolatilityCalibratorBackboneParameter");
    EXPECT_EQ(viaBase->getCalibType(), VolCalibType::BACKBONE);
}

TEST(VolatilityCalibratorParametersPersistence, CloneAndBinaryCopyDeeply) {
    const auto ssvi = changedSSVI();
    const auto clone = Clonable::cloneObject<VolatilityCalibratorSSVIParameter>(
        std::const_pointer_cast<const VolatilityCalibratorSSVIParameter>(ssvi));
    ASSERT_TRUE(clone);
    EXPECT_NE(clone, ssvi);
    expectSameSSVI(*clone, *ssvi);

    const auto binary = std::dynamic_pointer_cast<VolatilityCalibratorSSVIParameter>(
        TessrinTest::binaryRoundTrip(std::shared_ptr<BaseParameter>(ssvi)));
    ASSERT_TRUE(binary);
    expectSameSSVI(*binary, *ssvi);

    const auto prep = std::make_shared<PreprocessingParameter>("F", textTable(kPrepRow));
    const auto prepClone = Clonable::cloneObject<PreprocessingParameter>(
        std::const_pointer_cast<const PreprocessingParameter>(prep));
    ASSERT_TRUE(prepClone);
    expectPrepEqual(*prepClone, *prep);
    EXPECT_EQ(prepClone->getUID(), prep->getUID());
}

TEST(VolatilityCalibratorParametersPersistence, EmptyNestedPointersStayEmpty) {
    const auto fromTable = std::make_shared<VolatilityCalibratorSSVIParameter>("S", textTable(kBaseRow));
    const std::string text = JsonArchive::getString(fromTable);
    const rapidjson::Document d = parse(text);
    const rapidjson::Value& data = d["value0"]["ptr_wrapper"]["data"];
    EXPECT_EQ(keysOf(data["lmParam"]), std::vector<std::string>{"polymorphic_id"});
    EXPECT_EQ(data["lmParam"]["polymorphic_id"].GetUint(), 0u);
    EXPECT_EQ(keysOf(data["VolatilityCalibratorParameter"]["prepParam"]), std::vector<std::string>{"polymorphic_id"});

    for (const auto& back : {JsonArchive::fromText<Clonable>(text), Clonable::clone(fromTable)}) {
        const auto b = std::dynamic_pointer_cast<VolatilityCalibratorSSVIParameter>(back);
        ASSERT_TRUE(b);
        EXPECT_FALSE(b->prepParam);  // not the defaults of the default constructor
        EXPECT_FALSE(b->lmParam);
        EXPECT_EQ(b->nSpotStepsImpliedVol, 75);
    }
}

TEST(VolatilityCalibratorParametersPersistence, SharedFilterAndVersionsWrittenOnce) {
    auto first = std::make_shared<VolatilityCalibratorSSVIParameter>("A");
    auto second = std::make_shared<VolatilityCalibratorGridParameter>("B");
    second->prepParam = first->prepParam;  // one filter for both
    std::ostringstream os;
    {
        cereal::JSONOutputArchive out(os);
        out(cereal::make_nvp("first", std::shared_ptr<BaseParameter>(first)),
            cereal::make_nvp("second", std::shared_ptr<BaseParameter>(second)));
    }
    const rapidjson::Document d = parse(os.str());
    const rapidjson::Value& base2 = d["second"]["ptr_wrapper"]["data"]["VolatilityCalibratorParameter"];
    EXPECT_FALSE(base2.HasMember("cereal_class_version"));
    EXPECT_FALSE(base2["BaseParameter"].HasMember("cereal_class_version"));
    EXPECT_FALSE(base2["BaseParameter"]["BaseObject"].HasMember("cereal_class_version"));
    EXPECT_FALSE(base2["BaseParameter"]["BaseObject"]["Clonable"].HasMember("cereal_class_version"));
    EXPECT_TRUE(d["second"]["ptr_wrapper"]["data"].HasMember("cereal_class_version"));  // the grid's first occurrence
    EXPECT_EQ(keysOf(base2["prepParam"]["ptr_wrapper"]), std::vector<std::string>{"id"});  // the filter by its id only

    std::istringstream is(os.str());
    cereal::JSONInputArchive in(is);
    std::shared_ptr<BaseParameter> a, b;
    in(cereal::make_nvp("first", a), cereal::make_nvp("second", b));
    const auto ra = std::dynamic_pointer_cast<VolatilityCalibratorSSVIParameter>(a);
    const auto rb = std::dynamic_pointer_cast<VolatilityCalibratorGridParameter>(b);
    ASSERT_TRUE(ra && rb);
    EXPECT_EQ(ra->prepParam, rb->prepParam);
    EXPECT_EQ(ra->prepParam->getObjectId(), "A_prepParam");
}

TEST(VolatilityCalibratorParametersPersistence, PreprocessingReadsMoneynessInEitherOrder) {
    // Maximum before minimum, as the members are declared; unknown keys ignored.
    const std::string document = R"({"value0": {"polymorphic_id": 2147483649,
        "polymorphic_name": "Finance::PreprocessingParameter", "ptr_wrapper": {"id": 2147483649, "data": {
        "cereal_class_version": 0, "BaseParameter": {"cereal_class_version": 0, "BaseObject": {
        "cereal_class_version": 0, "Clonable": {"cereal_class_version": 0}, "objId_": "F", "UID_": "u"}},
        "minExpiry": 0.5, "maxExpiry": 3.0, "maxCallMoneyness": 4.5, "minCallMoneyness": 0.9,
        "maxPutMoneyness": 1.1, "minPutMoneyness": 0.0, "minNumberOfQuotesPerExpiry": 7,
        "targetNumberOfPutQuotesPerExpiry": 40, "targetNumberOfCallQuotesPerExpiry": 30,
        "exceptionLMNotConverged": true, "dilateSettleQuotes": false, "atmfVolSpread": 0.15,
        "wingVolSpread": 2.75, "note": "extra"}}}})";
    const auto read = std::dynamic_pointer_cast<PreprocessingParameter>(JsonArchive::fromText<Clonable>(document));
    ASSERT_TRUE(read);
    PreprocessingParameter expected("F", textTable(kPrepRow));
    expectPrepEqual(*read, expected);
    EXPECT_EQ(read->getUID(), "u");

    // A missing key fails the whole read, naming the key.
    std::string noWing = document;
    noWing.replace(noWing.find("\"wingVolSpread\""), std::strlen("\"wingVolSpread\""), "\"wingVolSpreadX\"");
    EXPECT_EQ(TessrinTest::quietErrorOf([&] { JsonArchive::fromText<Clonable>(noWing); }),
              "JSON text: member 'wingVolSpread' is missing, at value0.ptr_wrapper.data");
}

TEST(VolatilityCalibratorParametersPersistence, BinaryLayoutOfTheFilter) {
    auto p = std::make_shared<PreprocessingParameter>("ID");
    p->minNumberOfQuotesPerExpiry = 0x0102030405060708ull;
    p->exceptionLMNotConverged = true;
    std::stringstream ss;
    {
        cereal::BinaryOutputArchive out(ss);
        out(p);
    }
    const std::string bytes = ss.str();
    // Pointer: polymorphic id and object id (4 + 4); versions of the class,
    // BaseParameter, BaseObject and Clonable (4 each); id and UUID as 64-bit
    // length and bytes; six doubles, three 64-bit counts, two one-byte
    // booleans, two doubles.
    const std::size_t head = 4 + 4 + 4 * 4 + (8 + 2) + (8 + 36);
    ASSERT_EQ(bytes.size(), head + 6 * 8 + 3 * 8 + 2 + 2 * 8);
    std::uint32_t polymorphicId = 0;
    std::memcpy(&polymorphicId, bytes.data(), 4);
    EXPECT_EQ(polymorphicId, 1073741824u);
    double minExpiry = 0, minCallMoneyness = 0;
    std::memcpy(&minExpiry, bytes.data() + head, 8);
    std::memcpy(&minCallMoneyness, bytes.data() + head + 2 * 8, 8);
    EXPECT_EQ(minExpiry, 0.25);
    EXPECT_EQ(minCallMoneyness, 0.95);  // minimum first
    std::uint64_t minQuotes = 0;
    std::memcpy(&minQuotes, bytes.data() + head + 6 * 8, 8);
    EXPECT_EQ(minQuotes, 0x0102030405060708ull);
    EXPECT_EQ(bytes[head + 9 * 8], 1);
    EXPECT_EQ(bytes[head + 9 * 8 + 1], 0);
}

// NaN or infinity in a saved filter, grid or optimiser setting was read and
// left the calibration without a meaning; each is refused naming the object
// that holds it and the field.
TEST(VolatilityCalibratorParametersPersistence, NumbersThatAreNoNumbersAreRefusedOnReading) {
    using TessrinTest::NumberEdit;
    const std::string ssvi = TessrinTest::jsonText(VolatilityCalibratorSSVIParameter("S"));
    TessrinTest::expectEditsRefused<VolatilityCalibratorSSVIParameter>(
        ssvi, {NumberEdit{"wingVolSpread", 0, "NaN",
                          "Assertion failed PreprocessingParameter S_prepParam: wingVolSpread nan must be a finite number"},
               NumberEdit{"xTol", 0, "Infinity",
                          "Assertion failed LevenbergMarquardtParameter S: xTol inf must be a finite number of at least 0"}});
    const std::string grid = TessrinTest::jsonText(VolatilityCalibratorGridParameter("G"));
    TessrinTest::expectEditsRefused<VolatilityCalibratorGridParameter>(
        grid, {NumberEdit{"maxVol", 0, "Infinity",
                          "Assertion failed VolatilityCalibratorGridParameter G: maxVol inf must be a finite number"},
               NumberEdit{"minExpiry", 0, "-Infinity",
                          "Assertion failed PreprocessingParameter G_prepParam: minExpiry -inf must be a finite number"}});
    // Bounds in any order still read: the filter then keeps nothing.
    EXPECT_EQ(TessrinTest::fromJsonText<VolatilityCalibratorGridParameter>(TessrinTest::withNumber(grid, "minExpiry", "9"))
                  .prepParam->minExpiry,
              9.0);
}

}  // namespace VolatilityCalibratorParameterTestUnit
}  // namespace
