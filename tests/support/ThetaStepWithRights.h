// Test helper: one backward theta step of V_t + L V = 0 on a uniform grid,
// L V_j = down_j V_{j-1} + centre_j V_j + up_j V_{j+1} on the inner nodes and
// V'' = 0 at both ends, with rights that bind inside the solve: the rows are
// eliminated away from the side where the rights bind and the values found
// back from there, each handed to `solved(j, v)` as it is found (rights
// binding at high spots from the top, at low spots from the bottom).
#pragma once

#include <cstddef>
#include <vector>

namespace TessrinTest {

class ThetaStepWithRights {
public:
    // coefficients(j, down, centre, up) fills row j of L.
    template <class Coefficients, class Solved>
    void operator()(std::vector<double>& V, double theta, double dt, bool fromTop, const Coefficients& coefficients,
                    const Solved& solved) {
        const std::size_t n = V.size();
        lo_.resize(n);
        mid_.resize(n);
        hi_.resize(n);
        rhs_.resize(n);
        for (std::size_t j = 1; j + 1 < n; ++j) {
            double down = 0.0, centre = 0.0, up = 0.0;
            coefficients(j, down, centre, up);
            rhs_[j] = V[j] + (1.0 - theta) * dt * (down * V[j - 1] + centre * V[j] + up * V[j + 1]);
            lo_[j] = -theta * dt * down;
            mid_[j] = 1.0 - theta * dt * centre;
            hi_[j] = -theta * dt * up;
        }
        mid_[1] += 2.0 * lo_[1];
        hi_[1] -= lo_[1];
        mid_[n - 2] += 2.0 * hi_[n - 2];
        lo_[n - 2] -= hi_[n - 2];
        if (fromTop) {
            for (std::size_t j = 2; j + 1 < n; ++j) {
                const double m = lo_[j] / mid_[j - 1];
                mid_[j] -= m * hi_[j - 1];
                rhs_[j] -= m * rhs_[j - 1];
            }
            V[n - 2] = solved(n - 2, rhs_[n - 2] / mid_[n - 2]);
            for (std::size_t j = n - 2; j-- > 1;) V[j] = solved(j, (rhs_[j] - hi_[j] * V[j + 1]) / mid_[j]);
        } else {
            for (std::size_t j = n - 3; j >= 1; --j) {
                const double m = hi_[j] / mid_[j + 1];
                mid_[j] -= m * lo_[j + 1];
                rhs_[j] -= m * rhs_[j + 1];
            }
            V[1] = solved(1, rhs_[1] / mid_[1]);
            for (std::size_t j = 2; j + 1 < n; ++j) V[j] = solved(j, (rhs_[j] - lo_[j] * V[j - 1]) / mid_[j]);
        }
        V[0] = 2.0 * V[1] - V[2];
        V[n - 1] = 2.0 * V[n - 2] - V[n - 3];
    }

private:
    std::vector<double> lo_, mid_, hi_, rhs_;  // room reused from step to step
};

}  // namespace TessrinTest
