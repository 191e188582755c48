#include "Finance/Specification/PayoffStructure.h"

#include <cmath>
#include <sstream>

#include "Numerics/Interpolation/Interpolation1D_Factory.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

namespace {
constexpr double F = PayoffStructure::farSpot;
// Band factors around a digital strike and around a bonus barrier.
constexpr double digitalLow = 0.9995, digitalHigh = 1.0005;
constexpr double bonusLow = 0.9999, bonusHigh = 1.0001;
constexpr double sameLevel = 1e-10;
}  // namespace

PayoffStructure::PayoffStructure(const Numerics::Grid::Grid1D& spots, const std::vector<double>& payoffs)
    : optionType_("Complex"), sPoints_(spots.getGridPoints()), pPoints_(payoffs) {
    init();
}

PayoffStructure::PayoffStructure(const std::vector<double>& sPoints, const std::vector<double>& pPoints)
    : PayoffStructure(Numerics::Grid::Grid1D(sPoints), pPoints) {}

PayoffStructure::PayoffStructure(double rebate) : PayoffStructure(OptionType::Rebate, rebate) {}

OptionType::Type PayoffStructure::setType(OptionType::Type type) {
    optionType_ = OptionType::toString(type);
    return OptionType::fromString(optionType_);
}

void PayoffStructure::requireFinite(std::initializer_list<double> numbers) const {
    for (const double number : numbers) {
        if (std::isfinite(number)) continue;
        std::ostringstream list;
        const char* separator = "";
        for (const double each : numbers) {
            list << separator << each;
            separator = ", ";
        }
        ZUR_THROW("PayoffStructure(): option type " << optionType_ << " needs finite numbers, got " << list.str());
    }
}

void PayoffStructure::notImplemented() const {
    ZUR_THROW("PayoffStructure(): constructor for option type " << optionType_ << " is not yet implemented!");
}

PayoffStructure::PayoffStructure(OptionType::Type type, double a) {
    const OptionType::Type parsed = setType(type);
    requireFinite({a});
    switch (parsed) {
        case OptionType::Rebate:
        case OptionType::ShortRebate:
            sPoints_ = {0.0};
            pPoints_ = {a};
            break;
        case OptionType::Call:
            if (a > 0) {
                sPoints_ = {0.0, a, F};
                pPoints_ = {0.0, 0.0, F - a};
            } else {
                sPoints_ = {0.0, F};
                pPoints_ = {0.0, F};
            }
            break;
        case OptionType::Put:
            if (a > 0) {
                sPoints_ = {0.0, a, F};
                pPoints_ = {a, 0.0, 0.0};
            } else {
                sPoints_ = {0.0, F};
                pPoints_ = {0.0, 0.0};
            }
            break;
        case OptionType::DigitalCall:
            sPoints_ = {0.0, digitalLow * a, digitalHigh * a, F};
            pPoints_ = {0.0, 0.0, 1.0, 1.0};
            break;
        case OptionType::DigitalPut:
            sPoints_ = {0.0, digitalLow * a, digitalHigh * a, F};
            pPoints_ = {1.0, 1.0, 0.0, 0.0};
            break;
        case OptionType::LongStock:
        case OptionType::ShortStock:
            sPoints_ = {0.0, F};
            pPoints_ = {0.0, a * F};
            break;
        default:
            notImplemented();
    }
    init();
}

PayoffStructure::PayoffStructure(OptionType::Type type, double a, double b) {
    const OptionType::Type parsed = setType(type);
    requireFinite({a, b});
    switch (parsed) {
        case OptionType::PutSpread:
            if (a > 0) {
                sPoints_ = {0.0, a, b, F};
                pPoints_ = {b - a, b - a, 0.0, 0.0};
            } else {
                sPoints_ = {0.0, b, F};
                pPoints_ = {b, 0.0, 0.0};
            }
            break;
        case OptionType::CallSpread:
            if (a > 0) {
                sPoints_ = {0.0, a, b, F};
                pPoints_ = {0.0, 0.0, b - a, b - a};
            } else {
                sPoints_ = {0.0, b, F};
                pPoints_ = {0.0, b, b};
            }
            break;
        default:
            notImplemented();
    }
    init();
}

PayoffStructure::PayoffStructure(OptionType::Type type, double a, double b, double c) {
    const OptionType::Type parsed = setType(type);
    requireFinite({a, b, c});
    switch (parsed) {
        case OptionType::Bonus:
            sPoints_ = {a, bonusLow * b, bonusHigh * b, c, c + 1.0};
            pPoints_ = {0.0, bonusLow * b, c, c, c + 1.0};
            break;
        case OptionType::ReverseBonus:
            if (std::fabs(a - b) > sameLevel) {
                sPoints_ = {0.0, c, bonusLow * b, bonusHigh * b, a, a + 1.0};
                pPoints_ = {a, a - c, a - c, a - bonusHigh * b, 0.0, 0.0};
            } else {
                sPoints_ = {0.0, c, a};
                pPoints_ = {a, a - c, a - c};
            }
            break;
        default:
            notImplemented();
    }
    init();
}

PayoffStructure::PayoffStructure(OptionType::Type type, double a, double b, double c, double d) {
    const OptionType::Type parsed = setType(type);
    requireFinite({a, b, c, d});
    switch (parsed) {
        case OptionType::Bonus:
            if (std::fabs(d - c) > sameLevel) {
                sPoints_ = {a, bonusLow * b, bonusHigh * b, c, d, d + 1.0};
                pPoints_ = {0.0, bonusLow * b, c, c, d, d};
            } else {
                sPoints_ = {a, bonusLow * b, bonusHigh * b, c};
                pPoints_ = {0.0, bonusLow * b, c, c};
            }
            break;
        case OptionType::ReverseBonus:
            if (std::fabs(d - c) > sameLevel) {
                sPoints_ = {0.0, d, c, bonusLow * b, bonusHigh * b, a, a + 1.0};
                pPoints_ = {a - d, a - d, a - c, a - c, a - bonusHigh * b, 0.0, 0.0};
            } else if (std::fabs(a - b) > sameLevel) {
                sPoints_ = {0.0, bonusLow * b, bonusHigh * b, a, a + 1.0};
                pPoints_ = {a - c, a - c, a - bonusHigh * b, 0.0, 0.0};
            } else {
                sPoints_ = {0.0};
                pPoints_ = {a - c};
            }
            break;
        default:
            notImplemented();
    }
    init();
}

void PayoffStructure::init() {
    const Numerics::Grid::Grid1D grid(sPoints_);
    interpolation_ = Numerics::Interpolation::Interpolation1D_Factory::create(
        Numerics::Interpolation::LINEAR, grid, pPoints_, Numerics::Extrapolation::LINEAR);
}

double PayoffStructure::value(double spot) const {
    ZUR_REQUIRE(interpolation_, "PayoffStructure has no points");
    return interpolation_->compute(spot);
}

void PayoffStructure::value(std::vector<double>& out, const Numerics::Grid::Grid1D& grid) const {
    out.resize(grid.size());
    for (std::size_t i = 0; i < grid.size(); ++i) out[i] = value(grid[i]);
}

}  // namespace Finance
}  // namespace Zureduzad
