#include "Numerics/FiniteDifference/Pde1D.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>

#include "Numerics/FiniteDifference/FiniteDifferenceStencil.h"
#include "Numerics/Grid/GridGenerator1D.h"
#include "Numerics/LinearAlgebra/LU_Solver.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace FiniteDifference {

namespace {

typedef LinearAlgebra::Matrix PdeMatrix;

void checkPdeCoefficientShapes(const PdeMatrix& a, const PdeMatrix& b, const PdeMatrix& c, const PdeMatrix& e,
                               std::size_t nT, std::size_t nX) {
    if (a.size1() != nT) ZUR_THROW("Error: coefficient a.size1() != timeGrid.size() " << a.size1() << " " << nT);
    if (b.size1() != nT) ZUR_THROW("Error: coefficient b.size1() != timeGrid.size() " << b.size1() << " " << nT);
    if (c.size1() != nT) ZUR_THROW("Error: coefficient c.size1() != timeGrid.size() " << c.size1() << " " << nT);
    if (e.size1() != nT) ZUR_THROW("Error: coefficient e.size1() != timeGrid.size() " << e.size1() << " " << nT);
    if (a.size2() != nX) ZUR_THROW("Error: coefficient a.size2() != xGrid.size() " << a.size2() << " " << nX);
    if (b.size2() != nX) ZUR_THROW("Error: coefficient b.size2() != xGrid.size() " << b.size2() << " " << nX);
    if (c.size2() != nX) ZUR_THROW("Error: coefficient c.size2() != xGrid.size() " << c.size2() << " " << nX);
    if (e.size2() != nX) ZUR_THROW("Error: coefficient e.size2() != xGrid.size() " << e.size2() << " " << nX);
}

// Marks the steps first ... k implicit for a singularity at step k.
void markImplicitStepsAfterSingularity(std::vector<double>& theta, const Grid::Grid1D& t, std::size_t k,
                                       std::size_t nEuler, double minDomain) {
    std::size_t first = 0;
    if (k > nEuler) {
        const std::size_t lo = k - nEuler;
        if (t[k] - t[lo] >= minDomain) {
            first = lo;
        } else {
            for (std::size_t j = lo; j-- > 0;) {
                if (t[k] - t[j] >= minDomain) {
                    first = j;
                    break;
                }
            }
        }
    }
    for (std::size_t j = first; j <= k; ++j) theta[j] = 1.0;
}

// The operator rows of one time level (the stencil weights combined with the
// coefficients a, b, c of that time) and the rows of the implicit system
// 1 - theta dt L with cNew = theta dt.
struct PdeStepRows {
    const double *d1L, *d1C, *d1U, *d2L, *d2C, *d2U;
    const double *a, *b, *c;
    double *opLower, *opDiagonal, *opUpper;
    double *sysLower, *sysDiagonal, *sysUpper;
    double cNew;

    void operatorRow(std::size_t j) const {
        opLower[j] = b[j] * d1L[j] + c[j] * d2L[j];
        opDiagonal[j] = b[j] * d1C[j] + a[j] + c[j] * d2C[j];
        opUpper[j] = b[j] * d1U[j] + c[j] * d2U[j];
    }
    void systemRow(std::size_t j) const {
        sysLower[j] = -cNew * opLower[j];
        sysDiagonal[j] = 1.0 - cNew * opDiagonal[j];
        sysUpper[j] = -cNew * opUpper[j];
    }
};

// The Crank-Nicolson sweep over the inner nodes 1 ... n - 2 of one step: the
// right-hand side with the operator rows of the later time (read from op*
// before they are replaced), then the operator rows of the earlier time from
// its coefficients a, b, c and the rows of the implicit system. The arrays do
// not overlap, which lets the compiler run the sweep on vector registers.
void pdeCrankNicolsonSweep(std::size_t n, const double* __restrict__ u, const double* __restrict__ eNew,
                           const double* __restrict__ eOld, const double* __restrict__ a,
                           const double* __restrict__ b, const double* __restrict__ c,
                           const double* __restrict__ d1L, const double* __restrict__ d1C,
                           const double* __restrict__ d1U, const double* __restrict__ d2L,
                           const double* __restrict__ d2C, const double* __restrict__ d2U,
                           double* __restrict__ opLower, double* __restrict__ opDiagonal,
                           double* __restrict__ opUpper, double* __restrict__ sysLower,
                           double* __restrict__ sysDiagonal, double* __restrict__ sysUpper,
                           double* __restrict__ rhs, double cNew, double cOld) {
    for (std::size_t j = 1; j + 1 < n; ++j) {
        const double explicitPart = opLower[j] * u[j - 1] + opDiagonal[j] * u[j] + opUpper[j] * u[j + 1];
        rhs[j] = u[j] + cOld * explicitPart + cNew * eNew[j] + cOld * eOld[j];
        const double lower = b[j] * d1L[j] + c[j] * d2L[j];
        const double diagonal = b[j] * d1C[j] + a[j] + c[j] * d2C[j];
        const double upper = b[j] * d1U[j] + c[j] * d2U[j];
        opLower[j] = lower;
        opDiagonal[j] = diagonal;
        opUpper[j] = upper;
        sysLower[j] = -cNew * lower;
        sysDiagonal[j] = 1.0 - cNew * diagonal;
        sysUpper[j] = -cNew * upper;
    }
}

// The row of a matrix as contiguous doubles (row-major storage).
inline const double* pdeRow(const PdeMatrix& m, std::size_t k) { return &m.data()[k * m.size2()]; }
inline double* pdeRow(PdeMatrix& m, std::size_t k) { return &m.data()[k * m.size2()]; }

}  // namespace

std::vector<double> Pde1D::stepWeights(const Grid::Grid1D& timeGrid, std::size_t nX,
                                       const std::vector<BoundaryCondition1D>& downBCs,
                                       const std::vector<BoundaryCondition1D>& upBCs, const Modifiers& modifiers,
                                       std::size_t nEulerStepsAfterSingularity,
                                       double minEulerDomainAfterSingularity) {
    const std::size_t nSteps = timeGrid.empty() ? 0 : timeGrid.size() - 1;
    ZUR_REQUIRE(downBCs.size() == nSteps && upBCs.size() == nSteps,
                "Error: boundary conditions for " << downBCs.size() << " and " << upBCs.size() << " steps, expected "
                                                  << nSteps);
    std::vector<double> theta(nSteps, 0.5);
    int prevLowType = BoundaryConditionType::None;
    int prevUpType = BoundaryConditionType::None;
    std::size_t prevLowIndex = 0;
    std::size_t prevUpIndex = nX - 1;
    for (std::size_t k = nSteps; k-- > 0;) {
        const BoundaryCondition1D& down = downBCs[k];
        const BoundaryCondition1D& up = upBCs[k];
        const int downType = down.type;
        const int upType = up.type;
        if (down.gridIndex >= nX)
            ZUR_THROW("Error: downBCs[" << k << "] has invalid grid index " << down.gridIndex << " must be < " << nX);
        if (downType == BoundaryConditionType::None) ZUR_THROW("Error: downBCs[" << k << "] must be != None");
        if (downType == BoundaryConditionType::Dirichlet && down.values.size() != down.gridIndex + 1)
            ZUR_THROW("Error: downBCs[" << k << "] with Dirichlet conditions not the right number of values must be "
                                        << down.gridIndex + 1 << " is " << down.values.size());
        if (up.gridIndex >= nX)
            ZUR_THROW("Error: upBCs[" << k << "] has invalid grid index " << up.gridIndex << " must be < " << nX);
        if (upType == BoundaryConditionType::None) ZUR_THROW("Error: upBCs[" << k << "] must be != None");
        if (upType == BoundaryConditionType::Dirichlet && up.values.size() != nX - up.gridIndex)
            ZUR_THROW("Error: upBCs[" << k << "] with Dirichlet conditions not the right number of values must be "
                                      << nX - up.gridIndex << " is " << up.values.size());
        // Derivative conditions read values[0].
        auto readsValue = [](int type) {
            return type != BoundaryConditionType::Dirichlet && type != BoundaryConditionType::LinearInSpot;
        };
        if (readsValue(downType) && down.values.empty()) ZUR_THROW("Error: downBCs[" << k << "] needs a value");
        if (readsValue(upType) && up.values.empty()) ZUR_THROW("Error: upBCs[" << k << "] needs a value");
        if (up.gridIndex > down.gridIndex && up.gridIndex - down.gridIndex <= 2)
            ZUR_THROW("Error: not enough grid points between down and up barrier.");

        const bool singular = downType != prevLowType || upType != prevUpType || down.gridIndex != prevLowIndex ||
                              up.gridIndex != prevUpIndex || (!modifiers.empty() && modifiers[k]);
        if (singular)
            markImplicitStepsAfterSingularity(theta, timeGrid, k, nEulerStepsAfterSingularity,
                                              minEulerDomainAfterSingularity);

        if (down.gridIndex < prevLowIndex && prevLowType != BoundaryConditionType::Dirichlet)
            ZUR_THROW("Error impinging corners require Dirichlet conditions on the smaller domain.");
        if (up.gridIndex > prevUpIndex && prevUpType != BoundaryConditionType::Dirichlet)
            ZUR_THROW("Error impinging corners require Dirichlet conditions on the smaller domain.");
        prevLowType = downType;
        prevUpType = upType;
        prevLowIndex = down.gridIndex;
        prevUpIndex = up.gridIndex;
    }
    return theta;
}

void Pde1D::BackwardPde1DSolve(LinearAlgebra::Matrix& result, const Grid::Grid1D& timeGrid,
                               const Grid::Grid1D& xGrid, const LinearAlgebra::Matrix& a,
                               const LinearAlgebra::Matrix& b, const LinearAlgebra::Matrix& c,
                               const LinearAlgebra::Matrix& d, const LinearAlgebra::Matrix& e,
                               const std::vector<double>& g, const std::vector<BoundaryCondition1D>& downBCs,
                               const std::vector<BoundaryCondition1D>& upBCs, const std::vector<LUType::Type>& luTypes,
                               const Modifiers& modifiers, std::size_t nEulerStepsAfterSingularity,
                               double minEulerDomainAfterSingularity) {
    // 1. Sizes.
    if (timeGrid.empty()) ZUR_THROW("Error: empty timeGrid.");
    if (xGrid.size() < 4) ZUR_THROW("Error: xGrid.size() < 4.");
    const std::size_t nT = timeGrid.size();
    const std::size_t nX = xGrid.size();
    if (g.size() != nX) ZUR_THROW("Error: g.size() != " << nX);
    checkPdeCoefficientShapes(a, b, c, e, nT, nX);
    if (!luTypes.empty()) {
        if (luTypes.size() != nT - 1)
            ZUR_THROW("Error: if luTypes.size() >0 ist must be " << nT - 1 << " but is " << luTypes.size());
        const bool obstacle =
            std::any_of(luTypes.begin(), luTypes.end(), [](LUType::Type type) { return type != LUType::Regular; });
        if (obstacle) {
            if (d.size1() != nT - 1)
                ZUR_THROW("Error: coefficient d.size1() != timeGrid.size()-1 " << d.size1() << " " << nT - 1);
            if (d.size2() != nX) ZUR_THROW("Error: coefficient d.size2() != xGrid.size() " << d.size2() << " " << nX);
        }
    }
    if (downBCs.size() != nT - 1)
        ZUR_THROW("Error: downBCs.size() != timeGrid.size()-1 " << downBCs.size() << " " << nT - 1);
    if (upBCs.size() != nT - 1) ZUR_THROW("Error: upBCs.size() != timeGrid.size()-1 " << upBCs.size() << " " << nT - 1);
    if (!modifiers.empty() && modifiers.size() != nT - 1 && modifiers.size() != nT)
        ZUR_THROW("Error: modifiers must be either empty or have size " << nT - 1);

    // 2., 3. Step weights and the checks of the boundaries.
    const std::vector<double> theta = stepWeights(timeGrid, nX, downBCs, upBCs, modifiers,
                                                  nEulerStepsAfterSingularity, minEulerDomainAfterSingularity);

    // 4. Grids of the modifiers and the terminal slice.
    const std::shared_ptr<Grid::Grid1D> staggeredGrid = Grid::GridGenerator1D::createStaggeredGrid(xGrid);
    std::vector<double> spots(staggeredGrid->getGridPoints());
    for (double& s : spots) s = std::exp(s);
    const Grid::Grid1D spotGrid(spots);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    result.resize(nT, nX, false);
    // Every row is written whole below: the last from g, the others from the
    // work slice, whose unsolved points are not-a-number.
    std::copy(g.begin(), g.end(), pdeRow(result, nT - 1));

    std::vector<double> slice(nX, nan);
    // 5. Terminal modifier.
    if (modifiers.size() == nT && modifiers[nT - 1]) {
        std::copy(g.begin(), g.end(), slice.begin());
        modifiers[nT - 1]->modify(slice, xGrid, *staggeredGrid, spotGrid);
        std::copy(slice.begin(), slice.end(), pdeRow(result, nT - 1));
    }

    // 6. Stencil weights and work vectors, allocated once per call.
    const FiniteDifferenceStencil stencil(xGrid);
    const double* d1L = stencil.d1Lower().data();
    const double* d1C = stencil.d1Center().data();
    const double* d1U = stencil.d1Upper().data();
    const double* d2L = stencil.d2Lower().data();
    const double* d2C = stencil.d2Center().data();
    const double* d2U = stencil.d2Upper().data();
    std::vector<double> opLower(nX, nan), opDiagonal(nX, nan), opUpper(nX, nan);
    std::vector<double> sysLower(nX, nan), sysDiagonal(nX, nan), sysUpper(nX, nan), rhs(nX, nan), obstacle(nX, nan);
    double lowTerm = 0.0, upTerm = 0.0;
    std::size_t prevLowIndex = 0, prevUpIndex = nX - 1;
    int prevLowType = BoundaryConditionType::None, prevUpType = BoundaryConditionType::None;

    // Weights q of the nodes beyond a LinearInSpot boundary, for the index
    // the boundary had last (it rarely moves): the lower side's node beyond
    // is (1 + q) u[i] - q u[i + 1], the upper side's (1 + q) u[i] - q u[i - 1].
    std::size_t linearLowIndex = nX, linearUpIndex = nX;
    double linearLowWeight = 0.0, linearUpWeight = 0.0;
    auto linearLow = [&](std::size_t i) {
        if (i != linearLowIndex) {
            const double hL = i > 0 ? xGrid[i] - xGrid[i - 1] : xGrid[1] - xGrid[0];
            const double hR = i + 1 < nX ? xGrid[i + 1] - xGrid[i] : hL;
            linearLowWeight = -std::expm1(-hL) / std::expm1(hR);
            linearLowIndex = i;
        }
        return linearLowWeight;
    };
    auto linearUp = [&](std::size_t i) {
        if (i != linearUpIndex) {
            const double hR = i + 1 < nX ? xGrid[i + 1] - xGrid[i] : xGrid[nX - 1] - xGrid[nX - 2];
            const double hL = i > 0 ? xGrid[i] - xGrid[i - 1] : hR;
            linearUpWeight = std::expm1(hR) / -std::expm1(-hL);
            linearUpIndex = i;
        }
        return linearUpWeight;
    };

    // 7. Time loop.
    for (std::size_t k = nT - 1; k-- > 0;) {
        const double* u = pdeRow(result, k + 1);
        const double dt = timeGrid[k + 1] - timeGrid[k];
        const double th = theta[k];
        const double cNew = th * dt;
        const double cOld = (1.0 - th) * dt;
        const double* ak = pdeRow(a, k);
        const double* bk = pdeRow(b, k);
        const double* ck = pdeRow(c, k);
        const double* ek = pdeRow(e, k);
        const double* eOld = pdeRow(e, k + 1);
        double* oL = opLower.data();
        double* oD = opDiagonal.data();
        double* oU = opUpper.data();
        double* r = rhs.data();
        const PdeStepRows rows{d1L, d1C, d1U, d2L, d2C, d2U, ak, bk, ck, oL, oD, oU,
                               sysLower.data(), sysDiagonal.data(), sysUpper.data(), cNew};

        // Right-hand side with the rows of time k + 1, then the rows of time k
        // and the implicit system, in one sweep; row j reads only its own
        // previous row before replacing it.
        if (th >= 1.0) {
            for (std::size_t j = 0; j < nX; ++j) {
                r[j] = u[j] + cNew * ek[j] + cOld * eOld[j];
                rows.operatorRow(j);
                rows.systemRow(j);
            }
        } else {
            // The explicit half of a boundary row that is an equation (not
            // prescribed values), at the grid ends as at an inner index: the
            // row has no weight beyond the boundary, where the slice may not
            // be solved yet, so the product is taken over the domain only.
            double lowRowProduct = 0.0, upRowProduct = 0.0;
            const bool innerLow = prevLowType != BoundaryConditionType::Dirichlet &&
                                  prevLowType != BoundaryConditionType::None && prevLowIndex + 1 < nX;
            const bool innerUp = prevUpType != BoundaryConditionType::Dirichlet &&
                                 prevUpType != BoundaryConditionType::None && prevUpIndex > 0;
            if (innerLow) lowRowProduct = oD[prevLowIndex] * u[prevLowIndex] + oU[prevLowIndex] * u[prevLowIndex + 1];
            if (innerUp) upRowProduct = oL[prevUpIndex] * u[prevUpIndex - 1] + oD[prevUpIndex] * u[prevUpIndex];

            // The grid ends outside any boundary row keep their values.
            for (std::size_t j : {std::size_t(0), nX - 1}) {
                r[j] = u[j];
                rows.operatorRow(j);
                rows.systemRow(j);
            }
            pdeCrankNicolsonSweep(nX, u, ek, eOld, ak, bk, ck, d1L, d1C, d1U, d2L, d2C, d2U, oL, oD, oU,
                                  sysLower.data(), sysDiagonal.data(), sysUpper.data(), r, cNew, cOld);
            if (innerLow) {
                const std::size_t j = prevLowIndex;
                r[j] = u[j] + cOld * lowRowProduct + cNew * ek[j] + cOld * eOld[j];
            }
            if (innerUp) {
                const std::size_t j = prevUpIndex;
                r[j] = u[j] + cOld * upRowProduct + cNew * ek[j] + cOld * eOld[j];
            }
            r[prevLowIndex] += cOld * lowTerm;
            r[prevUpIndex] += cOld * upTerm;
        }

        // Lower boundary.
        const BoundaryCondition1D& down = downBCs[k];
        const std::size_t il = down.gridIndex;
        std::size_t from = il;
        switch (down.type) {
            case BoundaryConditionType::Neumann: {
                const double v = down.values[0];
                oL[il] = 0.0;
                oD[il] = ak[il] + ck[il] * (d2C[il] - d2L[il] * d1C[il] / d1L[il]);
                oU[il] = ck[il] * (d2U[il] - d2L[il] * d1U[il] / d1L[il]);
                lowTerm = v * (bk[il] + ck[il] * d2L[il] / d1L[il]);
                r[il] += cNew * lowTerm;
                break;
            }
            case BoundaryConditionType::SecondDerivative: {
                const double v = down.values[0];
                oL[il] = 0.0;
                oD[il] = ak[il] + bk[il] * (d1C[il] - d1L[il] * d2C[il] / d2L[il]);
                oU[il] = bk[il] * (d1U[il] - d1L[il] * d2U[il] / d2L[il]);
                lowTerm = v * (ck[il] + bk[il] * d1L[il] / d2L[il]);
                r[il] += cNew * lowTerm;
                break;
            }
            case BoundaryConditionType::LinearInSpot: {
                // The node beyond, at the stencil's left spacing, takes the
                // value of the line in e^x through the boundary node and its
                // right neighbour: (1 + q) u[il] - q u[il + 1].
                const double q = linearLow(il);
                oD[il] += oL[il] * (1.0 + q);
                oU[il] -= oL[il] * q;
                oL[il] = 0.0;
                lowTerm = 0.0;
                break;
            }
            case BoundaryConditionType::Dirichlet:
                for (std::size_t j = 0; j <= il; ++j) {
                    oL[j] = oD[j] = oU[j] = 0.0;
                    r[j] = down.values[j];
                }
                lowTerm = 0.0;
                from = 0;
                break;
            default: {
                const int type = down.type;
                ZUR_THROW("Error: unkown boundary condition type " << type << " for downBC[" << k << "]");
            }
        }
        // Upper boundary.
        const BoundaryCondition1D& up = upBCs[k];
        const std::size_t iu = up.gridIndex;
        std::size_t to = iu;
        switch (up.type) {
            case BoundaryConditionType::Neumann: {
                const double v = up.values[0];
                oU[iu] = 0.0;
                oL[iu] = ck[iu] * (d2L[iu] - d2U[iu] * d1L[iu] / d1U[iu]);
                oD[iu] = ak[iu] + ck[iu] * (d2C[iu] - d2U[iu] * d1C[iu] / d1U[iu]);
                upTerm = v * (bk[iu] + ck[iu] * d2U[iu] / d1U[iu]);
                r[iu] += cNew * upTerm;
                break;
            }
            case BoundaryConditionType::SecondDerivative: {
                const double v = up.values[0];
                oU[iu] = 0.0;
                oL[iu] = bk[iu] * (d1L[iu] - d1U[iu] * d2L[iu] / d2U[iu]);
                oD[iu] = ak[iu] + bk[iu] * (d1C[iu] - d1U[iu] * d2C[iu] / d2U[iu]);
                upTerm = v * (ck[iu] + bk[iu] * d1U[iu] / d2U[iu]);
                r[iu] += cNew * upTerm;
                break;
            }
            case BoundaryConditionType::LinearInSpot: {
                // The same beyond the upper node: (1 + q) u[iu] - q u[iu - 1].
                const double q = linearUp(iu);
                oD[iu] += oU[iu] * (1.0 + q);
                oL[iu] -= oU[iu] * q;
                oU[iu] = 0.0;
                upTerm = 0.0;
                break;
            }
            case BoundaryConditionType::Dirichlet:
                for (std::size_t j = iu; j < nX; ++j) {
                    oL[j] = oD[j] = oU[j] = 0.0;
                    r[j] = up.values[j - iu];
                }
                upTerm = 0.0;
                to = nX - 1;
                break;
            default: {
                const int type = up.type;
                ZUR_THROW("Error: unkown boundary condition type " << type << " for upBC[" << k << "]");
            }
        }
        // System rows of the boundaries (identity rows for Dirichlet ranges).
        if (down.type == BoundaryConditionType::Dirichlet) {
            for (std::size_t j = 0; j <= il; ++j) rows.systemRow(j);
        } else {
            rows.systemRow(il);
        }
        if (up.type == BoundaryConditionType::Dirichlet) {
            for (std::size_t j = iu; j < nX; ++j) rows.systemRow(j);
        } else {
            rows.systemRow(iu);
        }

        // Solve, with the exercise projection inside the solve.
        const int lu = luTypes.empty() ? LUType::Regular : static_cast<int>(luTypes[k]);
        if (lu == LUType::Regular) {
            LinearAlgebra::LU_Solver::solveTridiagonal(slice, sysLower, sysDiagonal, sysUpper, rhs, from, to);
        } else {
            if (lu < 0 || lu > 4) ZUR_THROW("Error: invalid lu type " << lu);
            std::copy(pdeRow(d, k), pdeRow(d, k) + nX, obstacle.begin());
            switch (lu) {
                case LUType::AmericanCall:
                    LinearAlgebra::LU_Solver::solveTridiagonalFromRight<std::less<double> >(
                        slice, sysLower, sysDiagonal, sysUpper, rhs, obstacle, from, to);
                    break;
                case LUType::AmericanPut:
                    LinearAlgebra::LU_Solver::solveTridiagonalFromLeft<std::less<double> >(
                        slice, sysLower, sysDiagonal, sysUpper, rhs, obstacle, from, to);
                    break;
                case LUType::UpperObstacleFromRight:
                    LinearAlgebra::LU_Solver::solveTridiagonalFromRight<std::greater<double> >(
                        slice, sysLower, sysDiagonal, sysUpper, rhs, obstacle, from, to);
                    break;
                default:
                    LinearAlgebra::LU_Solver::solveTridiagonalFromLeft<std::greater<double> >(
                        slice, sysLower, sysDiagonal, sysUpper, rhs, obstacle, from, to);
                    break;
            }
        }
        if (k < modifiers.size() && modifiers[k]) modifiers[k]->modify(slice, xGrid, *staggeredGrid, spotGrid);
        std::copy(slice.begin(), slice.end(), pdeRow(result, k));

        prevLowIndex = il;
        prevUpIndex = iu;
        prevLowType = down.type;
        prevUpType = up.type;
    }
}

}  // namespace FiniteDifference
}  // namespace Numerics
}  // namespace Zureduzad
