// Kinds of tridiagonal solve of one time step of the backward solve.
#pragma once

#include <string>

namespace Zureduzad {
namespace Numerics {
namespace FiniteDifference {

class LUType {
public:
    enum Type : int {
        // Plain tridiagonal solve.
        Regular = 0,
        // Elimination from the first row, substitution from the last row down,
        // values below the obstacle raised to it.
        AmericanCall = 1,
        // Elimination from the last row, substitution from the first row up,
        // values below the obstacle raised to it.
        AmericanPut = 2,
        // The orders of 1 and 2 with values above the obstacle lowered to it
        // (no text form).
        UpperObstacleFromRight = 3,
        UpperObstacleFromLeft = 4
    };

    // "Regular", "AmericanCall" or "AmericanPut"; other values raise an error.
    static std::string toString(Type type);
    // The value of one of the three texts, in any letter case.
    static Type fromString(const std::string& text);
};

}  // namespace FiniteDifference
}  // namespace Numerics
}  // namespace Zureduzad
