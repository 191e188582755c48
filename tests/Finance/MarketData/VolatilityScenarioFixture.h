// Shared pieces of the scenario-surface tests: a smile that the tests can
// evaluate by hand, forward curves without rates (so that forwards and
// dividends are plain sums), surfaces over them and a guard for the
// process-wide stickiness.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/DividendTable.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/VolatilityParametrization.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Pricing/GlobalSettings.h"

namespace VolScenarioTest {

using boost::posix_time::ptime;
using Zureduzad::Finance::DayCounter;
using Zureduzad::Finance::ForwardCurve;
using Zureduzad::Finance::VolatilitySurface;
typedef std::shared_ptr<const VolatilitySurface> SurfacePtr;

inline ptime at(int y, int m, int d) { return ptime(boost::gregorian::date(y, m, d)); }
inline ptime refDate() { return at(2024, 1, 15); }

// sigma(t, x) = a + b ln x + c t. calcImpliedVar reads the logarithms it is
// given, so that a grid shows which logarithms reached the parametrization.
class LogLinearSmile : public Zureduzad::Finance::VolatilityParametrization {
public:
    LogLinearSmile(double a, double b, double c) : a_(a), b_(b), c_(c) {}
    std::string getClassName() const override { return "LogLinearSmile"; }
    double calcImpliedVol(double ttm, double xStrike) const override { return vol(ttm, std::log(xStrike)); }
    void calcImpliedVar(Zureduzad::Numerics::LinearAlgebra::Matrix& M, const Zureduzad::Numerics::Grid::Grid1D& grid,
                        const std::vector<double>& xStrikes, const std::vector<double>& logXStrikes) const override {
        M.resize(grid.size(), xStrikes.size(), false);
        for (std::size_t i = 0; i < grid.size(); ++i)
            for (std::size_t j = 0; j < xStrikes.size(); ++j) M(i, j) = std::pow(vol(grid[i], logXStrikes[j]), 2);
    }
    void init() override {}
    double vol(double t, double logX) const { return a_ + b_ * logX + c_ * t; }

private:
    double a_, b_, c_;
};

// Cash dividends on 2024-07-15 and 2025-07-15, paid on their ex dates.
inline std::shared_ptr<const Zureduzad::Finance::DividendTable> dividends(double first, double second) {
    return std::make_shared<const Zureduzad::Finance::DividendTable>(
        "DIV", refDate(), std::vector<ptime>{at(2024, 7, 15), at(2025, 7, 15)}, std::vector<double>{},
        std::vector<double>{first, second}, std::vector<double>{}, std::vector<ptime>{});
}

// No rates: the forward at T is the spot less the dividends that went ex up
// to T, and the discounted future cash dividends are those that go ex after T.
inline std::shared_ptr<const ForwardCurve> forward(double spot, double firstDiv = 2.0, double secondDiv = 3.0,
                                                   const ptime& ref = refDate()) {
    return std::make_shared<const Zureduzad::Finance::EquityForwardCurve>(
        "FWD", ref, spot, nullptr, nullptr, dividends(firstDiv, secondDiv), nullptr, true);
}

inline std::shared_ptr<const LogLinearSmile> smile() { return std::make_shared<const LogLinearSmile>(0.2, -0.1, 0.01); }

inline SurfacePtr surface(const std::shared_ptr<const ForwardCurve>& fwd,
                          const std::shared_ptr<const Zureduzad::Finance::VolatilityParametrization>& param = smile(),
                          const std::string& id = "SX5E") {
    return std::make_shared<const VolatilitySurface>(id, refDate(), fwd, DayCounter::Act365Fixed, param, nullptr);
}

inline double act365(const ptime& a, const ptime& b) { return (b - a).total_seconds() / (365.0 * 86400.0); }

// Sets the process-wide stickiness for one test and restores it.
class StickyRule {
public:
    explicit StickyRule(Zureduzad::Finance::ForwardStickyType::Type rule)
        : saved_(Zureduzad::Finance::GlobalSettings::volStickyType.getType()) {
        Zureduzad::Finance::GlobalSettings::volStickyType = Zureduzad::Finance::ForwardStickyType(rule);
    }
    ~StickyRule() { Zureduzad::Finance::GlobalSettings::volStickyType = Zureduzad::Finance::ForwardStickyType(saved_); }
    StickyRule(const StickyRule&) = delete;
    StickyRule& operator=(const StickyRule&) = delete;

private:
    Zureduzad::Finance::ForwardStickyType::Type saved_;
};

}  // namespace VolScenarioTest
