// Test and benchmark fixture of the local correlation fit over five names
// (ALV 200/20 %/0.25, BAS 50/40 %/1.0, CSG 100/30 %/0.5, DTE 80/25 %/0.625,
// ENI 30/35 %/1.0: an index at 230 without rates or dividends, valued
// 2024-01-15) under an SSVI index smile with slices at 3, 6 and 12 months:
// the names, the index surface, the simulation dates, the basket's scenario
// and the index's out-of-the-money options repriced on simulated levels.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/PathGeneration/ProcessRandomNumberGenerator.h"
#include "Finance/PathGeneration/Scenario.h"
#include "Finance/Specification/OptionType.h"
#include "Finance/Utils/BlackScholesEuropean.h"
#include "support/GuyonBasketTestProcess.h"

namespace TessrinTest {

struct FiveNameIndex {
    struct Name {
        const char* id;
        double spot, vol, weight;
    };
    // The index's SSVI slices at 3, 6 and 12 months (gamma 0.5).
    struct Smile {
        std::vector<double> atm;
        double skew, eta;
    };
    typedef std::shared_ptr<const Zureduzad::Finance::VolatilitySurface> Surface;

    static const boost::posix_time::ptime& valuation() {
        static const boost::posix_time::ptime date(boost::gregorian::date(2024, 1, 15));
        return date;
    }
    static const std::vector<Name>& names() {
        static const std::vector<Name> out{{"ALV", 200.0, 0.2, 0.25},
                                           {"BAS", 50.0, 0.4, 1.0},
                                           {"CSG", 100.0, 0.3, 0.5},
                                           {"DTE", 80.0, 0.25, 0.625},
                                           {"ENI", 30.0, 0.35, 1.0}};
        return out;
    }
    static constexpr double kIndex = 230.0;
    // At the money 21.5/21/20.5 %, skew -0.4, eta 0.3; and 22/21.5/21 %,
    // skew -0.5, eta 0.5.
    static Smile mild() { return {{0.215, 0.21, 0.205}, -0.4, 0.3}; }
    static Smile steeper() { return {{0.22, 0.215, 0.21}, -0.5, 0.5}; }

    static Zureduzad::Finance::DayCounter act365() {
        return Zureduzad::Finance::DayCounter(Zureduzad::Finance::DayCounter::Act365Fixed);
    }
    static std::shared_ptr<const Zureduzad::Finance::EquityForwardCurve> curveAt(double spot) {
        return std::make_shared<Zureduzad::Finance::EquityForwardCurve>(valuation(), spot, nullptr, nullptr, nullptr,
                                                                       nullptr, false);
    }
    static Surface index(const Smile& smile) {
        const auto dc = act365();
        const std::vector<boost::posix_time::ptime> expiries{dc.date(valuation(), 0.25), dc.date(valuation(), 0.5),
                                                             dc.date(valuation(), 1.0)};
        return std::make_shared<const Zureduzad::Finance::VolatilitySurface>(
            "IDX", valuation(), curveAt(kIndex), Zureduzad::Finance::DayCounter::Act365Fixed, expiries, smile.atm,
            smile.skew, smile.eta, 0.5);
    }
    // The names' ids, weights, spots and flat surfaces, in the order above.
    static std::vector<std::string> ids() {
        std::vector<std::string> out;
        for (const Name& n : names()) out.push_back(n.id);
        return out;
    }
    static std::vector<double> weights() {
        std::vector<double> out;
        for (const Name& n : names()) out.push_back(n.weight);
        return out;
    }
    static std::vector<double> spots() {
        std::vector<double> out;
        for (const Name& n : names()) out.push_back(n.spot);
        return out;
    }
    static std::vector<Surface> surfaces() {
        std::vector<Surface> out;
        for (const Name& n : names())
            out.push_back(std::make_shared<const Zureduzad::Finance::VolatilitySurface>(
                n.id, valuation(), curveAt(n.spot), Zureduzad::Finance::DayCounter::Act365Fixed, n.vol));
        return out;
    }
    // The simulation dates: today and the slice expiries up to `months`.
    static std::vector<double> sliceDates(int months) {
        const auto dc = act365();
        std::vector<double> dates{0.0};
        for (const double t : {0.25, 0.5, 1.0})
            if (12.0 * t <= months + 1e-9) dates.push_back(dc.yf(valuation(), dc.date(valuation(), t)));
        return dates;
    }
    // The names as processes of spot, variance and total dividends (SPOT_id,
    // VARIANCE_id, TOTALDIVIDEND_id), drawn by rng.
    static Zureduzad::Finance::PathGeneration::Scenario basket(
        const std::shared_ptr<Zureduzad::Finance::PathGeneration::ProcessRandomNumberGenerator>& rng) {
        Zureduzad::Finance::PathGeneration::Scenario scenario;
        scenario.name = "basket";
        for (std::size_t i = 0; i < names().size(); ++i) {
            auto process = std::make_shared<GuyonBasketTestProcess>(names()[i].spot, names()[i].vol, 0.0);
            process->setRank(i);
            const std::string id = names()[i].id;
            process->setDescriptions({"SPOT_" + id, "VARIANCE_" + id, "TOTALDIVIDEND_" + id});
            scenario.processes.push_back(process);
        }
        scenario.rng = rng;
        return scenario;
    }

    // The out-of-the-money option at K (the put below the index's forward,
    // the call from it) on simulated index levels at T against the index
    // surface's, in volatility points: the price's miss over the vega, and
    // its standard error alike.
    struct Repriced {
        double miss, error;
    };
    static Repriced reprice(const std::vector<double>& levels, const Zureduzad::Finance::VolatilitySurface& index,
                            double K, double T) {
        using Zureduzad::Finance::BlackScholes::calcEuropeanPrice;
        using Zureduzad::Finance::OptionType;
        const bool call = K >= kIndex;
        double sum = 0.0, squares = 0.0;
        for (const double v : levels) {
            const double payoff = call ? std::max(v - K, 0.0) : std::max(K - v, 0.0);
            sum += payoff;
            squares += payoff * payoff;
        }
        const double N = static_cast<double>(levels.size()), price = sum / N;
        const double error = std::sqrt(std::max(squares / N - price * price, 0.0) / N);
        const double vol = index.calcImpliedVol(valuation(), act365().date(valuation(), T), K / kIndex);
        const OptionType::Type type = call ? OptionType::Call : OptionType::Put;
        const double market = calcEuropeanPrice(K, T, 1.0, kIndex, vol, type);
        const double vega = (calcEuropeanPrice(K, T, 1.0, kIndex, vol + 1e-4, type) - market) * 1e4;
        return {100.0 * (price - market) / vega, 100.0 * error / vega};
    }
};

}  // namespace TessrinTest
