// Payoff of a single-underlying product as a piecewise-linear function of the
// spot: points, linear in between, end segments continued beyond the ends.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <cereal/types/base_class.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/Specification/OptionType.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/Interpolation/Interpolation1D.h"
#include "Utilities/Clonable.h"

namespace Zureduzad {
namespace Finance {

class PayoffStructure : public Utilities::Clonable {
public:
    // Spot point far beyond any realistic spot.
    static constexpr double farSpot = 1e11;

    // Archive constructor: no points; init() follows the load.
    PayoffStructure() = default;
    // Explicit points, option type "Complex".
    PayoffStructure(const Numerics::Grid::Grid1D& spots, const std::vector<double>& payoffs);
    PayoffStructure(const std::vector<double>& sPoints, const std::vector<double>& pPoints);
    // A rebate paid at every spot.
    explicit PayoffStructure(double rebate);
    PayoffStructure(OptionType::Type type, double a);
    PayoffStructure(OptionType::Type type, double a, double b);
    PayoffStructure(OptionType::Type type, double a, double b, double c);
    PayoffStructure(OptionType::Type type, double a, double b, double c, double d);

    std::string getClassName() const override { return "PayoffStructure"; }
    virtual void init();

    // Linear between the spot points, the end segments continued; a spot
    // point given twice is a jump, where the second payoff holds from the
    // point on.
    double value(double spot) const;
    // out[i] = value(grid point i); out is resized to the grid.
    void value(std::vector<double>& out, const Numerics::Grid::Grid1D& grid) const;

    std::vector<double> getPayoffSpots() const { return sPoints_; }
    std::vector<double> getPayoffValues() const { return pPoints_; }
    const std::string& getOptionType() const { return optionType_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("Clonable", cereal::base_class<Utilities::Clonable>(this)), CEREAL_NVP(optionType_),
           CEREAL_NVP(sPoints_), CEREAL_NVP(pPoints_));
        if (Archive::is_loading::value) {
            OptionType::checkStored(optionType_, getClassName(), "optionType_");
            init();
        }
    }

private:
    // Sets the type's name and returns the type parsed back from it.
    OptionType::Type setType(OptionType::Type type);
    // Refuses numbers that are not finite: a NaN strike would otherwise take
    // the branch of a strike not above 0.
    void requireFinite(std::initializer_list<double> numbers) const;
    [[noreturn]] void notImplemented() const;
    // Refuses payoffs that are not finite; whether the spot points hold a
    // jump (a point given twice, in a payoff of its own points), refusing
    // them when they are not a payoff (sizes, order, a point given thrice).
    bool checkJumps() const;
    double valueWithJumps(double spot) const;

    std::string optionType_;
    std::vector<double> sPoints_;
    std::vector<double> pPoints_;
    std::shared_ptr<Numerics::Interpolation::Interpolation1D> interpolation_;
    // Whether a spot point is given twice (then there is no interpolation).
    bool jumps_ = false;
};

}  // namespace Finance
}  // namespace Zureduzad
