// Globally adaptive integration of a smooth function over a finite interval by
// the 15-point Gauss-Kronrod rule: the piece with the largest error estimate
// is halved until the estimates add up to at most the tolerance. Nothing is
// allocated: the pieces live in a fixed array.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace Zureduzad {
namespace Numerics {

class AdaptiveGaussKronrod {
public:
    // Most pieces one integration may hold.
    static const std::size_t maxPieces_ = 512;

    struct Result {
        double value = 0.0;
        double error = 0.0;        // sum of the pieces' error estimates
        std::size_t evaluations = 0;
        bool converged = false;    // error <= tolerance
    };

    // Nodes x >= 0 of the rule on [-1, 1] (x[1], x[3], x[5], x[7] are those of
    // the embedded 7-point Gauss rule), the Kronrod weights of x[i] and the
    // Gauss weights of x[2i+1].
    static const double nodes_[8];
    static const double kronrodWeights_[8];
    static const double gaussWeights_[4];

    // The 15-point estimate of the integral of f over [a, b] and its error
    // estimate (the difference to the 7-point rule, scaled as is usual for
    // this pair when the function is smooth).
    template <class F>
    static double rule(const F& f, double a, double b, double& error) {
        const double centre = 0.5 * (a + b), half = 0.5 * (b - a);
        const double fc = f(centre);
        double kronrod = fc * kronrodWeights_[7], gauss = fc * gaussWeights_[3];
        double values[14];
        for (int i = 0; i < 7; ++i) {
            const double dx = half * nodes_[i];
            const double f1 = f(centre - dx), f2 = f(centre + dx);
            values[2 * i] = f1;
            values[2 * i + 1] = f2;
            kronrod += kronrodWeights_[i] * (f1 + f2);
            if (i % 2 == 1) gauss += gaussWeights_[i / 2] * (f1 + f2);
        }
        const double mean = 0.5 * kronrod;
        double spread = kronrodWeights_[7] * std::fabs(fc - mean);
        for (int i = 0; i < 7; ++i)
            spread += kronrodWeights_[i] * (std::fabs(values[2 * i] - mean) + std::fabs(values[2 * i + 1] - mean));
        spread *= std::fabs(half);
        error = std::fabs((kronrod - gauss) * half);
        if (spread != 0.0 && error != 0.0) error = spread * std::min(1.0, std::pow(200.0 * error / spread, 1.5));
        return kronrod * half;
    }

    // The integral of f over [breaks[0], breaks[count - 1]], starting from the
    // pieces between consecutive breaks (count >= 2, count - 1 <= maxPieces,
    // increasing), halving the worst piece while the error estimates add up
    // to more than the tolerance and fewer than maxPieces pieces are held
    // (maxPieces itself at most maxPieces_).
    template <class F>
    static Result integrate(const F& f, const double* breaks, std::size_t count, double tolerance,
                            std::size_t maxPieces = maxPieces_) {
        struct Piece {
            double a, b, value, error;
            bool operator<(const Piece& other) const { return error < other.error; }
        };
        std::array<Piece, maxPieces_> pieces;
        maxPieces = std::min(maxPieces, maxPieces_);
        Result result;
        std::size_t held = 0;
        for (std::size_t i = 0; i + 1 < count && held < maxPieces; ++i, ++held) {
            Piece& p = pieces[held];
            p.a = breaks[i];
            p.b = breaks[i + 1];
            p.value = rule(f, p.a, p.b, p.error);
            result.error += p.error;
        }
        result.evaluations = 15 * held;
        std::make_heap(pieces.begin(), pieces.begin() + held);
        while (result.error > tolerance && held + 1 <= maxPieces) {
            std::pop_heap(pieces.begin(), pieces.begin() + held);
            const Piece worst = pieces[held - 1];
            const double middle = 0.5 * (worst.a + worst.b);
            if (!(middle > worst.a && middle < worst.b)) {  // no room left to halve
                std::push_heap(pieces.begin(), pieces.begin() + held);
                break;
            }
            Piece& left = pieces[held - 1];
            Piece& right = pieces[held];
            left = Piece{worst.a, middle, 0.0, 0.0};
            right = Piece{middle, worst.b, 0.0, 0.0};
            left.value = rule(f, left.a, left.b, left.error);
            right.value = rule(f, right.a, right.b, right.error);
            result.error += left.error + right.error - worst.error;
            result.evaluations += 30;
            std::push_heap(pieces.begin(), pieces.begin() + held);
            std::push_heap(pieces.begin(), pieces.begin() + held + 1);
            ++held;
        }
        // Added afresh: the running sum of errors carries the rounding of
        // every update.
        result.error = 0.0;
        for (std::size_t i = 0; i < held; ++i) {
            result.value += pieces[i].value;
            result.error += pieces[i].error;
        }
        result.converged = result.error <= tolerance;
        return result;
    }
};

}  // namespace Numerics
}  // namespace Zureduzad
