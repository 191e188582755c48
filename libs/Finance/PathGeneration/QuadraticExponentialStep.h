// One step of Andersen's quadratic-exponential scheme for a square-root
// process dv = kappa (theta - v) dt + sigma sqrt(v) dW (a CIR short rate, a
// Heston variance). The next value matches the mean and the variance of the
// exact, non-central chi-squared transition: a scaled square of a shifted
// normal where the transition is narrow (psi = variance / mean^2 <= 1.5),
// else a mass at zero with an exponential tail, drawn by inverting the
// distribution at the normal's probability. Unlike an Euler or Milstein step
// it stays unbiased where the Feller condition 2 kappa theta >= sigma^2 fails.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

class QuadraticExponentialStep {
public:
    // How the last draw was made, with what a caller needs of its shape.
    struct Draw {
        enum Kind { Deterministic, Narrow, Wide };
        Kind kind;
        double next;  // the next value
        double mean;  // its conditional mean
        // Narrow: next = a (b + z)^2 with b2 = b^2.
        double a, b2;
        // Wide: mass 1 - oneMinusP at zero, density oneMinusP beta exp(-beta x).
        double oneMinusP, beta;
    };

    // A step of length 0: the value stays.
    QuadraticExponentialStep() = default;
    // A step of length dt > 0.
    QuadraticExponentialStep(double kappa, double theta, double sigma, double dt);

    // The next value from the value v >= 0 and a standard normal number z.
    void draw(Draw& d, double v, double z) const {
        const double m = thetaOneMinusE + E * v;
        const double s2 = c1 * v + c2;
        d.mean = m;
        if (s2 <= 1.5 * (m * m)) {
            if (s2 > 0.0) {
                const double x = 2.0 * (m * m) / s2;  // 2 / psi
                d.b2 = (x - 1.0) + std::sqrt(x * (x - 1.0));
                d.a = m / (1.0 + d.b2);
                const double w = std::sqrt(d.b2) + z;
                d.next = d.a * (w * w);
                d.kind = Draw::Narrow;
            } else {  // no volatility: the value follows its mean
                d.next = m;
                d.kind = Draw::Deterministic;
            }
            return;
        }
        // p = (psi - 1) / (psi + 1) and beta = (1 - p) / m.
        const double sum = s2 + m * m;
        d.oneMinusP = 2.0 * (m * m) / sum;
        d.beta = 2.0 * m / sum;
        const double oneMinusU = std::max(0.5 * std::erfc(z * M_SQRT1_2), std::numeric_limits<double>::min());
        d.next = oneMinusU >= d.oneMinusP ? 0.0 : std::log(d.oneMinusP / oneMinusU) / d.beta;
        d.kind = Draw::Wide;
    }

    // The next value alone.
    double next(double v, double z) const {
        Draw d;
        draw(d, v, z);
        return d.next;
    }

    // Conditional moments of the exact transition from v: mean
    // thetaOneMinusE + E v, variance c1 v + c2; invSqrtDt turns a number of
    // variance dt into a standard normal one.
    double E = 1.0, thetaOneMinusE = 0.0, c1 = 0.0, c2 = 0.0, invSqrtDt = 0.0;
};

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
