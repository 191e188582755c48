// The FX forward and FX option quote tables.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Finance/MarketData/QuoteTableFixtures.h"
#include "Finance/Specification/FxSwapSpecification.h"
#include "support/ArchiveRoundTrip.h"
#include "support/CompactJson.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace FxQuoteTableTestUnit {

using namespace TessrinTest;
using Zureduzad::Finance::BaseSpecification;
using Zureduzad::Finance::FxForwardQuoteTable;
using Zureduzad::Finance::FxOptionQuoteTable;
using Zureduzad::Finance::FxSwapSpecification;
using Zureduzad::Finance::MarketDataObject;

namespace {

typedef std::vector<std::pair<double, double> > Quotes;
typedef std::vector<std::shared_ptr<const BaseSpecification> > Specs;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

TEST(FxForwardQuoteTable, FxSwapsAtTheMidForward) {
    const ptime jan = at(2021, 1, 15, 16, 0, 0), feb = at(2021, 2, 15), janLate = at(2021, 1, 15, 23, 0, 0);
    const auto t = forwardTable(forwardData({{feb, 0.0020, 0.0024}, {jan, 0.0010, 0.0012}, {janLate, 0.0, 0.0}}));
    EXPECT_EQ(t->getClassName(), "FxForwardQuoteTable");
    EXPECT_EQ(t->getObjectType(), Zureduzad::Utilities::ObjectType::FX_FORWARD_QUOTE_TABLE);

    Quotes quotes{{9.0, 9.0}};
    Specs specs{nullptr, nullptr};
    t->getQuoteData(quotes, specs);
    ASSERT_EQ(quotes.size(), 3u);
    ASSERT_EQ(specs.size(), 3u);
    // Table order, the quoted points unchanged.
    EXPECT_EQ(quotes[0], std::make_pair(0.0020, 0.0024));
    EXPECT_EQ(quotes[1], std::make_pair(0.0010, 0.0012));
    const auto swap = std::dynamic_pointer_cast<const FxSwapSpecification>(specs[1]);
    ASSERT_TRUE(swap);
    EXPECT_EQ(swap->getObjectId(), "EURUSD_20210115");
    EXPECT_EQ(specs[2]->getObjectId(), "EURUSD_20210115");  // same calendar day, same id
    EXPECT_EQ(specs[0]->getObjectId(), "EURUSD_20210215");
    EXPECT_NEAR(swap->getForwardRate(), 1.1011, 1e-15);
    EXPECT_EQ(swap->getSpotRate(), 1.1);
    EXPECT_EQ(swap->getNotional(), 1.0);
    EXPECT_EQ(swap->getExpiry(), jan);
    EXPECT_EQ(swap->getIssueDate(), at(2021, 1, 4));
    EXPECT_EQ(swap->getStartDate(), at(2021, 1, 4));
    EXPECT_EQ(swap->getUdlId(), "EURUSD");
    EXPECT_EQ(swap->getIssuer(), "ISSUER");
    EXPECT_EQ(swap->getProductType(), "FX_SWAP");

    // No rows: both vectors emptied.
    forwardTable(forwardData({}))->getQuoteData(quotes, specs);
    EXPECT_TRUE(quotes.empty());
    EXPECT_TRUE(specs.empty());
}

TEST(FxForwardQuoteTable, Checks) {
    const ptime e = at(2021, 1, 15);
    auto fourth = forwardData({{e, 0.001, 0.002}});
    fourth->addColumn("NOTE", std::vector<std::string>{"x"});
    EXPECT_RAISES(forwardTable(fourth), "Exception FxForwardQuoteTable(): data_ must have 3 columns!");

    auto otherCase = std::make_shared<DataTable>("T");
    otherCase->addColumn("EXPIRY", std::vector<ptime>{e});
    otherCase->addColumn("FWD_POINTS_BID", std::vector<double>{0.001});
    otherCase->addColumn("fwd_points_ask", std::vector<double>{0.002});
    EXPECT_RAISES(forwardTable(otherCase), "Exception Column with name FWD_POINTS_ASK not found!");

    auto noExpiry = forwardData({{e, 0.001, 0.002}});
    (*noExpiry)["EXPIRY"].name = "MATURITY";
    EXPECT_RAISES(forwardTable(noExpiry), "Exception Column with name EXPIRY not found!");

    // Outside input that would give a forward that is not a number.
    EXPECT_RAISES(forwardTable(forwardData({{e, 0.001, 0.002}, {e, kNaN, 0.002}})),
                  "Exception FxForwardQuoteTable(): column FWD_POINTS_BID holds nan in row 1, not a finite number!");
    auto textPoints = forwardData({{e, 0.001, 0.002}});
    (*textPoints)["FWD_POINTS_ASK"].type = DataTable::STRING;
    EXPECT_RAISES(forwardTable(textPoints),
                  "Exception FxForwardQuoteTable(): column FWD_POINTS_ASK must hold DOUBLE values but holds STRING "
                  "values!");
}

TEST(FxForwardQuoteTable, PersistedFormAndRoundTrips) {
    const auto t = forwardTable(forwardData({{at(2021, 1, 15), 0.001, 0.0012}}));
    const std::string text = jsonText(std::shared_ptr<const MarketDataObject>(t));
    const std::string expected = R"({
    "v": {
        "polymorphic_id": 2147483649,
        "polymorphic_name": "Finance::FxForwardQuoteTable",
        "ptr_wrapper": {
            "id": 2147483649,
            "data": {
                "cereal_class_version": 0,
                "QuoteTable": {
                    "cereal_class_version": 0,
                    "MarketDataObject": {
                        "cereal_class_version": 1,
                        "BaseObject": {
                            "cereal_class_version": 0,
                            "Clonable": {
                                "cereal_class_version": 0
                            },
                            "objId_": "FX_FWD",
                            "UID_": ")" + t->getUID() + R"("
                        },
                        "validFrom_": {
                            "Date": "20210104T000000"
                        },
                        "validTo_": {
                            "Date": "99991231T235959.999999"
                        }
                    },
                    "udlId_": "EURUSD",
                    "refSpot_": 1.1,
                    "issuer_": "ISSUER",
                    "secLvl_": "NONE",
                    "currency_": "USD",
                    "quoteCategory_": "LIVE",
                    "data_": {
                        "polymorphic_id": 1073741824,
                        "ptr_wrapper": {
                            "id": 2147483650,
                            "data": {
                                "cereal_class_version": 0,
                                "Clonable": {},
                                "columns_": [
                                    {
                                        "cereal_class_version": 0,
                                        "name": "EXPIRY",
                                        "DataType": "DATE",
                                        "dateV": [
                                            {
                                                "Date": "20210115T000000"
                                            }
                                        ]
                                    },
                                    {
                                        "name": "FWD_POINTS_BID",
                                        "DataType": "DOUBLE",
                                        "dV": [
                                            0.001
                                        ]
                                    },
                                    {
                                        "name": "FWD_POINTS_ASK",
                                        "DataType": "DOUBLE",
                                        "dV": [
                                            0.0012
                                        ]
                                    }
                                ]
                            }
                        }
                    }
                }
            }
        }
    }
})";
    EXPECT_EQ(text, expected);
    for (const auto& back :
         {std::dynamic_pointer_cast<const FxForwardQuoteTable>(fromJsonText<std::shared_ptr<MarketDataObject>>(text)),
          std::dynamic_pointer_cast<const FxForwardQuoteTable>(
              binaryRoundTrip(std::shared_ptr<const MarketDataObject>(t)))}) {
        ASSERT_TRUE(back);
        EXPECT_EQ(back->getUID(), t->getUID());
        EXPECT_EQ(back->getRefSpot(), 1.1);
        EXPECT_EQ(back->getCurrency(), ZF::Currency::USD);
        Quotes quotes;
        Specs specs;
        back->getQuoteData(quotes, specs);
        ASSERT_EQ(quotes.size(), 1u);
        EXPECT_EQ(quotes[0], std::make_pair(0.001, 0.0012));
    }

    // A table read back is not checked, but its rows are before they are used.
    std::string nanPoints = text;
    nanPoints.replace(nanPoints.find("0.0012"), 6, "NaN");
    const auto unchecked = fromJsonText<std::shared_ptr<MarketDataObject>>(nanPoints);
    Quotes quotes;
    Specs specs;
    EXPECT_RAISES(std::dynamic_pointer_cast<const FxForwardQuoteTable>(unchecked)->getQuoteData(quotes, specs),
                  "Exception FxForwardQuoteTable(): column FWD_POINTS_ASK holds nan in row 0, not a finite number!");
}

TEST(FxOptionQuoteTable, ConventionsAndChecks) {
    const std::vector<ptime> expiries{at(2021, 2, 4), at(2022, 1, 4)};
    const auto t = fxOptionTable(fxOptionData(expiries), "STG", "RAW");
    EXPECT_EQ(t->getConvexityType(), "STG");
    EXPECT_EQ(t->getDeltaType(), "RAW");
    EXPECT_EQ(t->getSpotDeltaBoundary(), 0.5);
    EXPECT_EQ(t->getClassName(), "FxOptionQuoteTable");
    EXPECT_EQ(t->getObjectType(), Zureduzad::Utilities::ObjectType::FX_OPTION_QUOTE_TABLE);
    EXPECT_NO_THROW(fxOptionTable(fxOptionData(expiries), "BUT", "PA"));

    const auto data = fxOptionData(expiries);
    EXPECT_RAISES(fxOptionTable(data, "but", "PA"), "Exception FxOptionQuoteTable(): convType must be either BUT or STG!");
    EXPECT_RAISES(fxOptionTable(data, "BUT", "PA "),
                  "Exception FxOptionQuoteTable(): deltaType must be either RAW or PA!");
    EXPECT_RAISES(fxOptionTable(data, "X", "Y"), "Exception FxOptionQuoteTable(): convType must be either BUT or STG!");

    auto ten = fxOptionData(expiries);
    auto twelve = fxOptionData(expiries);
    twelve->addColumn("EXTRA", std::vector<double>(2, 0.0));
    auto misspelt = fxOptionData(expiries);
    (*misspelt)["ATM_ASK"].name = "ATM_ASKK";
    auto tenColumns = std::make_shared<DataTable>("T");
    tenColumns->addColumn("EXPIRY", expiries);
    for (std::size_t i = 0; i + 1 < fxOptionQuoteColumns().size(); ++i)
        tenColumns->addColumn(fxOptionQuoteColumns()[i], std::vector<double>(2, 0.1));
    EXPECT_RAISES(fxOptionTable(tenColumns), "Exception FxOptionQuoteTable(): dataTable must have 11 columns!");
    EXPECT_RAISES(fxOptionTable(twelve), "Exception FxOptionQuoteTable(): dataTable must have 11 columns!");
    EXPECT_RAISES(fxOptionTable(misspelt), "Exception Column with name ATM_ASK not found!");

    // Quotes that are not finite numbers, and columns of another type.
    auto nanQuote = fxOptionData(expiries);
    (*nanQuote)["25D-CONV-ASK"].dV[1] = kNaN;
    EXPECT_RAISES(fxOptionTable(nanQuote),
                  "Exception FxOptionQuoteTable(): column 25D-CONV-ASK holds nan in row 1, not a finite number!");
    auto textExpiry = fxOptionData({});
    (*textExpiry)["EXPIRY"].type = DataTable::STRING;
    EXPECT_RAISES(fxOptionTable(textExpiry),
                  "Exception FxOptionQuoteTable(): column EXPIRY must hold DATE values but holds STRING values!");
}

TEST(FxOptionQuoteTable, PersistedFormAndRoundTrips) {
    const auto t = fxOptionTable(fxOptionData({at(2021, 2, 4)}), "STG", "RAW");
    const std::string text = jsonText(std::shared_ptr<const MarketDataObject>(t));
    const std::string compact = compactJson(text);
    // The derived fields follow the base node.
    EXPECT_NE(compact.find(R"("polymorphic_name":"Finance::FxOptionQuoteTable","ptr_wrapper":{"id":2147483649,)"
                           R"("data":{"cereal_class_version":0,"QuoteTable":{"cereal_class_version":0,)"),
              std::string::npos)
        << compact;
    EXPECT_NE(compact.find(R"(}]}}}},"convexityType_":"STG","deltaType_":"RAW","spotDeltaBoundary_":0.5}}}})"),
              std::string::npos)
        << compact;

    for (const auto& back :
         {std::dynamic_pointer_cast<const FxOptionQuoteTable>(fromJsonText<std::shared_ptr<MarketDataObject>>(text)),
          std::dynamic_pointer_cast<const FxOptionQuoteTable>(
              binaryRoundTrip(std::shared_ptr<const MarketDataObject>(t)))}) {
        ASSERT_TRUE(back);
        EXPECT_EQ(back->getConvexityType(), "STG");
        EXPECT_EQ(back->getDeltaType(), "RAW");
        EXPECT_EQ(back->getSpotDeltaBoundary(), 0.5);
        EXPECT_EQ(back->getUdlId(), "EURUSD");
        EXPECT_EQ(back->getDataTable()->nColumns(), 11u);
        EXPECT_EQ((*back->getDataTable())["10D-SKEW-BID"].dV, std::vector<double>{0.1});
    }
    // Reading does not check the conventions.
    std::string wrongDelta = text;
    wrongDelta.replace(wrongDelta.find("\"RAW\""), 5, "\"raw\"");
    const auto back = std::dynamic_pointer_cast<const FxOptionQuoteTable>(
        fromJsonText<std::shared_ptr<MarketDataObject>>(wrongDelta));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getDeltaType(), "raw");
}

}  // namespace FxQuoteTableTestUnit
}  // namespace
