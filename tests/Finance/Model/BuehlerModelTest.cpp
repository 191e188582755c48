// The Buehler dividend model: its curves a = F - D and D, the quanto term,
// and the model around a driving model.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/DividendTable.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/Model/BuehlerModel.h"
#include "Finance/Model/BuehlerParameters.h"
#include "Finance/Model/HestonModel.h"
#include "Finance/PathGeneration/DiscretizedBuehlerProcess.h"
#include "Finance/PathGeneration/DiscretizedHestonProcess.h"
#include "support/ErrorText.h"

namespace {
namespace BuehlerModelTestUnit {

using namespace Zureduzad::Finance;
using namespace Zureduzad::Finance::PathGeneration;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::Matrix;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;

const ptime kRef = time_from_string("2024-01-02 00:00:00");
const ptime kExDate = time_from_string("2024-07-01 00:00:00");
const double kRate = 0.03;

// Spot 100, flat 3% rates and, when cashDiv > 0, one cash dividend paid on its ex date.
std::shared_ptr<const ForwardCurve> forward(double cashDiv, double spot = 100.0, const std::string& id = "FWD") {
    auto ir = std::make_shared<DiscountCurve>("IR", kRef, kRate, DayCounter::Act365Fixed);
    std::shared_ptr<DividendTable> div;
    if (cashDiv > 0.0)
        div = std::make_shared<DividendTable>("DIV", kRef, std::vector<ptime>{kExDate}, std::vector<double>{0.0},
                                              std::vector<double>{cashDiv}, std::vector<double>{},
                                              std::vector<ptime>{});
    return std::make_shared<EquityForwardCurve>(id, kRef, spot, ir, nullptr, div, nullptr, false);
}

std::shared_ptr<const DayCounter> act365() { return std::make_shared<DayCounter>(DayCounter::Act365Fixed); }

std::shared_ptr<HestonModel> heston() {
    return std::make_shared<HestonModel>("H", kRef, HestonParameters{100.0, 0.04, 0.04, 1.5, 0.3, -0.6});
}

std::vector<double> on(const GridCurveFunction& curve, const Grid1D& grid) {
    std::vector<double> values;
    curve(values, grid);
    return values;
}

const Grid1D kGrid(std::vector<double>{0.0, 0.25, 0.49, 0.5, 0.75, 2.0});

TEST(BuehlerParameters, CurvesWithAndWithoutDividends) {
    // Without dividends D = 0 and a = F.
    {
        BuehlerParameters p(kRef, forward(0.0), act365(), 0.0, 0.0);
        const std::vector<double> a = on(p.aCurve(), kGrid), D = on(p.divCurve(), kGrid);
        for (std::size_t i = 0; i < kGrid.size(); ++i) {
            EXPECT_EQ(D[i], 0.0);
            EXPECT_NEAR(a[i], 100.0 * std::exp(kRate * kGrid[i]), 1e-9) << i;
        }
        EXPECT_FALSE(p.quantoCurve());
    }
    // A cash dividend of 5: D is its value until it goes ex, and a = F - D
    // grows at the rate from a(0) = 100 - D(0) on both sides of the ex date.
    {
        BuehlerParameters p(kRef, forward(5.0), act365(), 0.0, 0.0);
        const double tEx = DayCounter::yf_Act365Fixed(kRef, kExDate);
        const std::vector<double> a = on(p.aCurve(), kGrid), D = on(p.divCurve(), kGrid);
        const double a0 = 100.0 - 5.0 * std::exp(-kRate * tEx);
        for (std::size_t i = 0; i < kGrid.size(); ++i) {
            const double t = kGrid[i];
            EXPECT_NEAR(D[i], t < tEx ? 5.0 * std::exp(-kRate * (tEx - t)) : 0.0, 1e-9) << t;
            EXPECT_NEAR(a[i], a0 * std::exp(kRate * t), 1e-9) << t;
        }
    }
}

TEST(BuehlerParameters, QuantoTermOnlyForPositiveFxVolatility) {
    const struct {
        double qtoCorr, fxVol;
        bool set;
    } cases[] = {{0.0, 0.0, false}, {0.5, -0.2, false}, {-0.5, 0.2, true}};
    for (const auto& c : cases) {
        BuehlerParameters p(kRef, forward(0.0), act365(), c.qtoCorr, c.fxVol);
        ASSERT_EQ(bool(p.quantoCurve()), c.set) << c.fxVol;
        if (c.set) {
            for (double q : on(p.quantoCurve(), kGrid)) EXPECT_NEAR(q, -0.1, 1e-15);
        }
    }
}

TEST(BuehlerParameters, Refusals) {
    EXPECT_RAISES_STARTING(BuehlerParameters(kRef, nullptr, act365(), 0.0, 0.0),
                           "Exception Buehler parameters: the forward curve must be set");
    // Cash dividends above 30% of the spot are refused even for a forward
    // curve that skipped the check.
    auto ir = std::make_shared<DiscountCurve>("IR", kRef, kRate, DayCounter::Act365Fixed);
    auto div = std::make_shared<DividendTable>("DIV", kRef, std::vector<ptime>{kExDate}, std::vector<double>{0.0},
                                               std::vector<double>{40.0}, std::vector<double>{}, std::vector<ptime>{});
    auto unchecked = std::make_shared<EquityForwardCurve>("FWD", kRef, 100.0, ir, nullptr, div, nullptr, true);
    EXPECT_ANY_THROW(BuehlerParameters(kRef, unchecked, act365(), 0.0, 0.0));
}

// Records what it is handed.
class RecordingModel : public BaseModel {
public:
    RecordingModel() : BaseModel("R", kRef, ModelType::CIR) {}
    void setFromSimulatedValues(const std::vector<double>& values, const ptime& date) override {
        received = values;
        receivedDate = date;
    }
    std::vector<double> received = {-1.0};
    ptime receivedDate;
};

TEST(BuehlerModel, TypeCorrelationAndSimulatedValuesOfTheBaseModel) {
    BuehlerModel model("BUEHLER", kRef, heston(), forward(5.0), 0.0, 0.0);
    EXPECT_EQ(model.getModelType(), ModelType::HESTON);
    EXPECT_EQ(model.getDayCounterName(), "Act365Fixed");
    Matrix m(3, 3, 0.0);
    model.getCorrelationMatrix(m);
    ASSERT_EQ(m.size1(), 2u);
    EXPECT_EQ(m(0, 1), -0.6);
    // Heston keeps refusing what it does not implement.
    EXPECT_RAISES_STARTING(model.setFromSimulatedValues({1.0, 2.0, 3.0}, kRef), "Exception Not implemented!");

    auto recording = std::make_shared<RecordingModel>();
    BuehlerModel over(std::string("B"), kRef, recording, forward(0.0), 0.0, 0.0);
    EXPECT_EQ(over.getModelType(), ModelType::CIR);
    over.setFromSimulatedValues({101.0, 1.01, 0.05}, kExDate);
    EXPECT_EQ(recording->received, (std::vector<double>{1.01, 0.05}));
    EXPECT_EQ(recording->receivedDate, kExDate);
    over.setFromSimulatedValues({101.0}, kRef);
    EXPECT_TRUE(recording->received.empty());
    EXPECT_RAISES_STARTING(over.setFromSimulatedValues({}, kRef), "Exception BuehlerModel: no simulated value given");
    EXPECT_RAISES_STARTING(over.getCorrelationMatrix(m), "Exception Not yet implemented.");
}

TEST(BuehlerModel, Refusals) {
    EXPECT_RAISES_STARTING(BuehlerModel("B", kRef, nullptr, forward(0.0), 0.0, 0.0), "Exception BaseModel not set.");
    EXPECT_RAISES_STARTING(BuehlerModel("B", kRef, heston(), nullptr, 0.0, 0.0),
                           "Exception BuehlerModel: the forward curve must be set");
}

TEST(BuehlerModel, ProcessesOfTheModelAndOfAnotherForward) {
    // The construction-time curves come from the model's forward, those of
    // another forward from that one.
    BuehlerModel model("BUEHLER", kRef, heston(), forward(0.0), 0.0, 0.0);
    const Grid1D grid(std::vector<double>{0.0, 1.0, 2.0});

    auto own = std::dynamic_pointer_cast<DiscretizedBuehlerProcess>(model.getDiscretizedProcess());
    ASSERT_TRUE(own);
    EXPECT_EQ(own->descriptions(), (std::vector<std::string>{"SPOT_", "X_SPOT_", "X_VARIANCE_"}));
    EXPECT_TRUE(std::dynamic_pointer_cast<DiscretizedHestonProcess>(own->inner()));
    own->setSimulationTimeGrid(grid);
    auto other = std::dynamic_pointer_cast<DiscretizedBuehlerProcess>(
        model.getDiscretizedProcess(forward(0.0, 120.0, "OTHER")));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->descriptions(), (std::vector<std::string>{"SPOT_OTHER", "X_SPOT_", "X_VARIANCE_"}));
    other->setSimulationTimeGrid(grid);
    for (std::size_t i = 0; i < grid.size(); ++i) {
        EXPECT_NEAR(own->aValues()[i], 100.0 * std::exp(kRate * grid[i]), 1e-9) << i;
        EXPECT_NEAR(other->aValues()[i], 120.0 * std::exp(kRate * grid[i]), 1e-9) << i;
    }

    // A Buehler model driven by a Buehler model nests the construction-time process.
    auto nested = std::make_shared<BuehlerModel>("INNER", kRef, heston(), forward(5.0), 0.0, 0.0);
    BuehlerModel outer("OUTER", kRef, nested, forward(0.0), 0.0, 0.0);
    EXPECT_EQ(outer.getModelType(), ModelType::HESTON);
    auto process = std::dynamic_pointer_cast<DiscretizedBuehlerProcess>(outer.getDiscretizedProcess());
    ASSERT_TRUE(process);
    EXPECT_EQ(process->stateDimension(), 4u);
    auto inner = std::dynamic_pointer_cast<DiscretizedBuehlerProcess>(process->inner());
    ASSERT_TRUE(inner);
    inner->setSimulationTimeGrid(Grid1D(std::vector<double>{0.0, 0.25}));
    EXPECT_GT(inner->dividendValues()[0], 4.0);  // the inner model's dividend
}

}  // namespace BuehlerModelTestUnit
}  // namespace
