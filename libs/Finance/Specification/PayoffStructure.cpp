#include "Finance/Specification/PayoffStructure.h"

#include <algorithm>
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

// Equal neighbouring spot points are a jump (see init), which a grid of
// strictly increasing nodes would refuse: the points are taken as they are.
PayoffStructure::PayoffStructure(const std::vector<double>& sPoints, const std::vector<double>& pPoints)
    : optionType_("Complex"), sPoints_(sPoints), pPoints_(pPoints) {
    init();
}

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

// A payoff of its own points (the Complex type) may give a spot point twice,
// a jump; any other order of points, and the sizes, are the grid's and the
// interpolation's to refuse, on the points without the repeated ones.
bool PayoffStructure::checkJumps() const {
    for (std::size_t i = 0; i < pPoints_.size(); ++i)
        if (!std::isfinite(pPoints_[i]))
            ZUR_THROW("PayoffStructure(): option type " << optionType_ << " needs finite payoffs, got " << pPoints_[i]
                                                        << " at position " << i);
    if (optionType_ != "Complex" || std::adjacent_find(sPoints_.begin(), sPoints_.end()) == sPoints_.end())
        return false;
    if (sPoints_.size() != pPoints_.size())
        ZUR_THROW("PayoffStructure(): option type " << optionType_ << " needs one payoff per spot point, got "
                                                    << sPoints_.size() << " spot points and " << pPoints_.size()
                                                    << " payoffs");
    for (std::size_t i = 2; i < sPoints_.size(); ++i)
        if (sPoints_[i - 2] == sPoints_[i])
            ZUR_THROW("PayoffStructure(): option type " << optionType_ << " takes a spot point at most twice (a jump), got "
                                                        << sPoints_[i] << " three times from position " << i - 2);
    std::vector<double> distinct(sPoints_);
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    Numerics::Grid::Grid1D::check(distinct);
    return true;
}

void PayoffStructure::init() {
    jumps_ = checkJumps();
    if (jumps_) {
        interpolation_.reset();
        return;
    }
    const Numerics::Grid::Grid1D grid(sPoints_);
    interpolation_ = Numerics::Interpolation::Interpolation1D_Factory::create(
        Numerics::Interpolation::LINEAR, grid, pPoints_, Numerics::Extrapolation::LINEAR);
}

// A spot point given twice is a jump: the payoff is continuous from the
// right there (at the point it pays the second payoff), and an end segment of
// no width is continued flat.
double PayoffStructure::valueWithJumps(double spot) const {
    const std::size_t n = sPoints_.size();
    const std::size_t above = static_cast<std::size_t>(std::upper_bound(sPoints_.begin(), sPoints_.end(), spot) -
                                                       sPoints_.begin());
    const std::size_t b = std::min(std::max<std::size_t>(above, 1), n - 1), a = b - 1;
    if (!(sPoints_[a] < sPoints_[b])) return spot < sPoints_[a] ? pPoints_[a] : pPoints_[b];
    return pPoints_[a] + (pPoints_[b] - pPoints_[a]) * (spot - sPoints_[a]) / (sPoints_[b] - sPoints_[a]);
}

double PayoffStructure::value(double spot) const {
    if (jumps_) return valueWithJumps(spot);
    ZUR_REQUIRE(interpolation_, "PayoffStructure has no points");
    return interpolation_->compute(spot);
}

void PayoffStructure::value(std::vector<double>& out, const Numerics::Grid::Grid1D& grid) const {
    out.resize(grid.size());
    for (std::size_t i = 0; i < grid.size(); ++i) out[i] = value(grid[i]);
}

}  // namespace Finance
}  // namespace Zureduzad
