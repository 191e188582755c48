#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Interface/InMemoryInterface.h"
#include "Finance/Model/BaseModel.h"
#include "Finance/Pricing/CalibrationStorage.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/PricingResults.h"
#include "Finance/Pricing/SpotInterface.h"
#include "support/ErrorText.h"

namespace {
namespace CalibrationStorageTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;

const ptime kDate = time_from_string("2020-06-01 00:00:00");

std::shared_ptr<BaseModel> model(ModelType::Enum type) {
    return std::make_shared<BaseModel>("original", kDate, type);
}

TEST(CalibrationStorage, FilesModelsUnderTypeAndUnderlying) {
    auto models = std::make_shared<InMemoryInterface>(false);
    CalibrationStorage store(kDate, models);
    CalibrationSpecification spec;
    spec.modelType = "CIR";
    spec.underlyingId = "EUR";
    EXPECT_EQ(store.getKey(spec), "CIR_EUR");

    auto cir = model(ModelType::CIR);
    store.add("EUR", cir);
    EXPECT_EQ(cir->getObjectId(), "CIR_EUR");  // the caller's object takes the key
    EXPECT_EQ(store.get("EUR", ModelType::CIR), cir);

    auto hw = model(ModelType::HULL_WHITE);
    store.add("EUR", hw);
    EXPECT_EQ(store.get("EUR", ModelType::HULL_WHITE)->getUID(), hw->getUID());
    EXPECT_EQ(store.get("EUR", ModelType::CIR)->getUID(), cir->getUID());

    auto second = model(ModelType::CIR);
    store.add("EUR", second);
    EXPECT_EQ(store.get("EUR", ModelType::CIR), second);

    EXPECT_RAISES(store.get("EUR", ModelType::HESTON),
                  "Exception No object with id HESTON_EUR and object type MODEL could be found.");
    EXPECT_RAISES(store.get("EUR", static_cast<ModelType::Enum>(11)), "Exception Error in Fancy Enum");
    EXPECT_RAISES(store.add("EUR", model(static_cast<ModelType::Enum>(-1))), "Exception Error in Fancy Enum");
}

TEST(CalibrationStorage, RefusesWhatItCannotStore) {
    CalibrationStorage readOnly(kDate, std::make_shared<InMemoryInterface>(true));
    auto m = model(ModelType::CIR);
    EXPECT_RAISES(readOnly.add("U", m), "Exception The interface is read only - objects cannot be added!");
    EXPECT_EQ(m->getObjectId(), "CIR_U");

    CalibrationStorage empty;
    EXPECT_RAISES(empty.add("U", model(ModelType::CIR)),
                  "Exception CalibrationStorage has no data interface for its models");
    EXPECT_RAISES(empty.get("U", ModelType::CIR), "Exception CalibrationStorage has no data interface for its models");
    EXPECT_RAISES(readOnly.add("U", nullptr), "Exception Model must not be nullptr");
    readOnly.calibrate(kDate, nullptr, nullptr, nullptr, nullptr);  // does nothing
}

// A model whose price of instrument i is x[0] + i.
class LinearModel : public BaseModel {
public:
    LinearModel() : BaseModel("lin", kDate, ModelType::GBM) {}
    void setParameters(const std::vector<double>& x) override { level_ = x.at(0); }
    void computeAnalyticPrice(PricingResults& results, const ptime&, const std::shared_ptr<const BaseSpecification>&,
                              const MarketDataManager&) const override {
        results.setPrice(level_ + calls_++);
    }
    double level_ = 0.0;
    mutable int calls_ = 0;
};

class NoSpots : public SpotInterface {
public:
    double getReferenceSpot(const std::string&, const ptime&) const override { return -1.0; }
};

TEST(CalibrationStorage, CostFunctionMeasuresDistanceToTheBand) {
    auto mkt = std::make_shared<InMemoryInterface>(true);
    auto marketData = std::make_shared<MarketDataManager>(mkt, mkt, std::make_shared<NoSpots>(), kDate);
    auto m = std::make_shared<LinearModel>();
    const std::vector<std::shared_ptr<const BaseSpecification>> instruments(5);
    // prices 1, 2, 3, 4, 5
    const std::vector<double> upper = {1.0, 1.5, 4.0, 5.0, 4.0};
    const std::vector<double> lower = {0.0, 1.0, 3.5, 4.0, 3.0};
    const std::vector<double> weights = {2.0, 3.0, 0.5, 1.0, 0.0};
    std::vector<double> r(6, -1.0);
    calibrationCostFunction(r, m, {1.0}, instruments, kDate, upper, lower, weights, marketData);
    EXPECT_DOUBLE_EQ(r[0], 0.0);        // at the upper bound
    EXPECT_DOUBLE_EQ(r[1], 3.0 * 0.5);  // above by 0.5
    EXPECT_DOUBLE_EQ(r[2], 0.5 * 0.5);  // below by 0.5
    EXPECT_DOUBLE_EQ(r[3], 0.0);        // at the lower bound
    EXPECT_DOUBLE_EQ(r[4], 0.0);        // weight 0
    EXPECT_DOUBLE_EQ(r[5], -1.0);       // not written

    std::vector<double> shortR(2);
    EXPECT_RAISES_STARTING(
        calibrationCostFunction(shortR, m, {1.0}, instruments, kDate, upper, lower, weights, marketData),
        "Exception calibrationCostFunction: residuals, instruments");
    auto plain = std::make_shared<BaseModel>();
    EXPECT_RAISES_STARTING(
        calibrationCostFunction(r, plain, {1.0}, instruments, kDate, upper, lower, weights, marketData),
        "Exception Not implemented! BaseModel '' has no ");
}

}  // namespace CalibrationStorageTestUnit
}  // namespace
