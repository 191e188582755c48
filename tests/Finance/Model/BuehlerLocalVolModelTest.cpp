// The Buehler local-volatility parameters and model: the spot, the quanto
// term, the dividends booked on a simulation grid, the model's type and
// correlation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/DividendTable.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Model/BuehlerLocalVolModel.h"
#include "Finance/Model/BuehlerLocalVolParameters.h"
#include "Finance/PathGeneration/DiscretizedBuehlerLocalVolProcess.h"
#include "support/ErrorText.h"

namespace {
namespace BuehlerLocalVolModelTestUnit {

using namespace Zureduzad::Finance;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::Matrix;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;
using boost::gregorian::days;

const ptime kRef = time_from_string("2024-01-02 00:00:00");

struct Dividend {
    int day;  // ex date, days after kRef
    double cash, yield, tax;
};

std::shared_ptr<const VolatilitySurface> surface(const std::vector<Dividend>& dividends) {
    auto ir = std::make_shared<DiscountCurve>("IR", kRef, 0.02, DayCounter::Act365Fixed);
    std::shared_ptr<DividendTable> div;
    if (!dividends.empty()) {
        std::vector<ptime> exDates;
        std::vector<double> cash, yield, tax;
        for (const Dividend& d : dividends) {
            exDates.push_back(kRef + days(d.day));
            cash.push_back(d.cash);
            yield.push_back(d.yield);
            tax.push_back(d.tax);
        }
        div = std::make_shared<DividendTable>("DIV", kRef - days(60), exDates, yield, cash, tax, std::vector<ptime>{});
    }
    auto fwd = std::make_shared<EquityForwardCurve>("FWD", kRef, 100.0, ir, nullptr, div, nullptr, false);
    return std::make_shared<VolatilitySurface>("VOL", kRef, fwd, DayCounter::Act365Fixed, 0.2);
}

double years(int d) { return d / 365.0; }

TEST(BuehlerLocalVolParameters, SpotAndQuantoTerm) {
    BuehlerLocalVolParameters plain(kRef, surface({}), 0.4, 0.0);
    EXPECT_EQ(plain.spot(), 100.0);
    EXPECT_FALSE(plain.quantoCurve());
    ASSERT_TRUE(plain.aCurve());
    ASSERT_TRUE(plain.divCurve());
    ASSERT_TRUE(plain.localVol());
    BuehlerLocalVolParameters quanto(kRef, surface({}), 0.4, 0.15);
    ASSERT_TRUE(quanto.quantoCurve());
    std::vector<double> q;
    quanto.quantoCurve()(q, Grid1D(std::vector<double>{0.0, 0.5, 3.0}));
    EXPECT_EQ(q.size(), 3u);
    for (double v : q) EXPECT_NEAR(v, 0.06, 1e-15);

    EXPECT_RAISES_STARTING(BuehlerLocalVolParameters(kRef, nullptr, 0.0, 0.0),
                           "Exception BuehlerLocalVolParameters: the volatility surface must be set");
}

// Grid times fall on the days 0, 30, 60, 90 and 180; a dividend at t is
// paid in the step e with t_e < t <= t_(e+1), the one that reaches the first
// grid time at which the spot has gone ex, and the dividends of one step
// compose as the spot drops (propDivs[e] S + cashDivs[e] of the step's start
// spot S).
TEST(BuehlerLocalVolParameters, DividendsBookedOnTheGrid) {
    const Grid1D grid(std::vector<double>{0.0, years(30), years(60), years(90), years(180)});
    const struct {
        const char* what;
        std::vector<Dividend> dividends;
        std::vector<double> cash, prop;
    } cases[] = {
        // A yield and a cash amount in one row: the yield first, as the forward curve takes them.
        {"on a grid time", {{60, 2.0, 0.01, 1.0}}, {0, 2, 0, 0, 0}, {0, 0.01, 0, 0, 0}},
        {"between grid times", {{75, 2.0, 0.0, 1.0}}, {0, 0, 2, 0, 0}, {0, 0, 0, 0, 0}},
        {"tax factor on both amounts", {{30, 1.0, 0.02, 0.5}}, {0.5, 0, 0, 0, 0}, {0.01, 0, 0, 0, 0}},
        {"two steps apart", {{30, 1.0, 0.01, 1.0}, {75, 2.0, 0.02, 1.0}}, {1, 0, 2, 0, 0}, {0.01, 0, 0.02, 0, 0}},
        // Two 5 % yields in one step take 1 - 0.95^2 of the spot, not 10 %.
        {"two yields in one step", {{65, 0.0, 0.05, 1.0}, {80, 0.0, 0.05, 1.0}}, {0, 0, 0, 0, 0},
         {0, 0, 0.0975, 0, 0}},
        // 2 then 10 % of what is left: 0.1 S + 1.8.
        {"cash then a yield", {{65, 2.0, 0.0, 1.0}, {80, 0.0, 0.1, 1.0}}, {0, 0, 1.8, 0, 0}, {0, 0, 0.1, 0, 0}},
        // 5 % and 1, then 5 % and 2: S - ((0.95 S - 1) 0.95 - 2).
        {"rows with both parts", {{65, 1.0, 0.05, 1.0}, {80, 2.0, 0.05, 1.0}}, {0, 0, 2.95, 0, 0},
         {0, 0, 0.0975, 0, 0}},
        // Gone ex before the paths start: the spot at the reference date is ex already.
        {"at the reference date", {{0, 1.5, 0.0, 1.0}}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {"before the reference date", {{-10, 1.0, 0.01, 1.0}}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {"at the last grid time", {{180, 1.0, 0.01, 1.0}}, {0, 0, 0, 1, 0}, {0, 0, 0, 0.01, 0}},
        {"after the last grid time", {{400, 1.0, 0.01, 1.0}}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {"inside the first step", {{10, 1.0, 0.01, 1.0}, {60, 2.0, 0.0, 1.0}}, {1, 2, 0, 0, 0}, {0.01, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        BuehlerLocalVolParameters p(kRef, surface(c.dividends), 0.0, 0.0);
        std::vector<double> cash = {7.0}, prop;
        p.computeDividends(cash, prop, grid);
        ASSERT_EQ(cash.size(), grid.size()) << c.what;
        ASSERT_EQ(prop.size(), grid.size()) << c.what;
        for (std::size_t i = 0; i < grid.size(); ++i) {
            EXPECT_NEAR(cash[i], c.cash[i], 1e-14) << c.what << " " << i;
            EXPECT_NEAR(prop[i], c.prop[i], 1e-14) << c.what << " " << i;
        }
    }
}

TEST(BuehlerLocalVolModel, TypeCorrelationProcessAndRefusals) {
    BuehlerLocalVolModel model("LV_SX5E", kRef, surface({}), 0.0, 0.0);
    EXPECT_EQ(model.getModelType(), ModelType::LV);
    EXPECT_EQ(model.getObjectId(), "LV_SX5E");
    for (std::size_t n : {0u, 1u, 3u}) {
        Matrix m(n, n, 0.5);
        model.getCorrelationMatrix(m);
        ASSERT_EQ(m.size1(), 1u);
        ASSERT_EQ(m.size2(), 1u);
        EXPECT_EQ(m(0, 0), 1.0);
    }
    auto process = model.getDiscretizedProcess();
    EXPECT_TRUE(std::dynamic_pointer_cast<PathGeneration::DiscretizedBuehlerLocalVolProcess>(process));
    EXPECT_EQ(process->stateDimension(), 2u);
    EXPECT_EQ(process->randomNumberDimension(), 1u);
    EXPECT_EQ(process->descriptions(), (std::vector<std::string>{"SPOT_", "VARIANCE_"}));
    std::vector<double> values;
    EXPECT_RAISES_STARTING(model.getParameters(values), "Exception Not implemented!");
    EXPECT_RAISES_STARTING(model.setFromSimulatedValues({1.0}, kRef), "Exception Not implemented!");
}

}  // namespace BuehlerLocalVolModelTestUnit
}  // namespace
