#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/Model/CIRModel.h"
#include "Finance/PathGeneration/DiscretizedCIRProcess.h"
#include "support/ArchiveRoundTrip.h"
#include "support/EditedJson.h"
#include "support/ErrorText.h"

namespace {
namespace CIRModelTestUnit {

using namespace Zureduzad::Finance;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::Matrix;
using Zureduzad::Numerics::FiniteDifference::BoundaryConditionType;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;

const ptime kRef = time_from_string("2024-01-15 00:00:00");

std::shared_ptr<CIRParameters> params(double kappa = 0.5, double theta = 0.04, double sigma = 0.1, double r0 = 0.03) {
    auto p = std::make_shared<CIRParameters>();
    p->kappa_ = kappa;
    p->theta_ = theta;
    p->sigma_ = sigma;
    p->r0_ = r0;
    return p;
}

TEST(CIRModel, ZeroBondsSolveTheAffineEquations) {
    // P(tau, r) = exp(a(tau) - b(tau) r) solves the Riccati equations
    //   b' = 1 - kappa b - sigma^2 b^2 / 2,  a' = -kappa theta b,  a(0) = b(0) = 0.
    const double kappa = 0.5, theta = 0.04, sigma = 0.1;
    CIRModel model("cir", kRef, params(kappa, theta, sigma));
    auto logP = [&](double tau, double r) { return std::log(model.calcZeroBond(tau, 0.0, &r)); };
    const double r1 = 0.01, r2 = 0.07;
    auto b = [&](double tau) { return -(logP(tau, r2) - logP(tau, r1)) / (r2 - r1); };
    auto a = [&](double tau) { return logP(tau, r1) + b(tau) * r1; };
    const double h = 1e-4;
    for (double tau : {0.5, 2.0, 10.0}) {
        const double db = (b(tau + h) - b(tau - h)) / (2 * h), da = (a(tau + h) - a(tau - h)) / (2 * h);
        EXPECT_NEAR(db, 1.0 - kappa * b(tau) - 0.5 * sigma * sigma * b(tau) * b(tau), 1e-7) << tau;
        EXPECT_NEAR(da, -kappa * theta * b(tau), 1e-7) << tau;
    }
    EXPECT_EQ(model.calcZeroBond(2.0, 2.0, nullptr), 1.0);
    const double r0 = 0.03;
    EXPECT_EQ(model.calcZeroBond(4.0, 1.0, nullptr), model.calcZeroBond(4.0, 1.0, &r0));
    // long maturities: the yield tends to 2 kappa theta / (kappa + h)
    const double hh = std::sqrt(kappa * kappa + 2 * sigma * sigma);
    EXPECT_NEAR(-logP(400.0, r0) / 400.0, 2 * kappa * theta / (kappa + hh), 1e-4);
}

TEST(CIRModel, MomentsOfTheShortRate) {
    const double kappa = 0.5, theta = 0.04, sigma = 0.1, r0 = 0.03;
    CIRModel model("cir", kRef, params(kappa, theta, sigma, r0));
    EXPECT_EQ(model.calcExpectedShortRate(0.0), r0);
    EXPECT_EQ(model.calcVarianceShortRate(0.0), 0.0);
    EXPECT_NEAR(model.calcExpectedShortRate(200.0), theta, 1e-15);
    EXPECT_NEAR(model.calcVarianceShortRate(200.0), sigma * sigma * theta / (2 * kappa), 1e-15);

    // Monte Carlo of the model's own process agrees with the mean and variance.
    auto process = model.getDiscretizedProcess();
    const int steps = 200;
    const double T = 2.0, dt = T / steps;
    process->setSimulationTimeGrid(Grid1D(static_cast<std::size_t>(steps + 1), 0.0, T));
    const std::vector<std::size_t> offsets = {0};
    std::mt19937 rng(7);
    std::normal_distribution<double> normal;
    const int paths = 20000;
    double sum = 0.0, sum2 = 0.0;
    for (int n = 0; n < paths; ++n) {
        double r;
        process->getInitialState(&r);
        for (int e = 0; e < steps; ++e) {
            const double z = normal(rng) * std::sqrt(dt);
            double next, aux = 0.0;
            process->simulate(&next, &aux, &r, offsets, e, &z);
            r = next;
        }
        sum += r;
        sum2 += r * r;
    }
    const double mean = sum / paths, var = sum2 / paths - mean * mean;
    const double exactVar = model.calcVarianceShortRate(T);
    EXPECT_NEAR(mean, model.calcExpectedShortRate(T), 3.0 * std::sqrt(exactVar / paths) + 1e-4);
    EXPECT_NEAR(var, exactVar, 3.0 * exactVar * std::sqrt(2.0 / paths) + 0.02 * exactVar);
}

TEST(CIRModel, PdeCoefficientsBoundariesAndInitialValue) {
    CIRModel model("cir", kRef, params(0.5, 0.04, 0.1, 0.03));
    const Grid1D x(std::vector<double>{0.0, 0.05, 0.2});
    const Grid1D t(std::vector<double>{0.0, 1.0});
    Matrix reaction(7, 7), convection, diffusion;
    model.getPdeCoefficients(nullptr, reaction, convection, diffusion, kRef, x, t);
    ASSERT_EQ(reaction.size1(), 2u);
    ASSERT_EQ(reaction.size2(), 3u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(reaction(i, 0), 0.0);
        EXPECT_EQ(convection(i, 0), 0.5 * 0.04);
        EXPECT_EQ(diffusion(i, 0), 0.0);
        EXPECT_EQ(reaction(i, 2), -0.2);
        EXPECT_NEAR(convection(i, 2), 0.5 * (0.04 - 0.2), 1e-17);
        EXPECT_NEAR(diffusion(i, 2), 0.5 * 0.01 * 0.2, 1e-17);
    }
    BoundaryConditionType::Type lo, up;
    std::vector<double> lv, uv = {9.0};
    model.getPdeBoundaryConditions(nullptr, lo, lv, up, uv, kRef, x, t);
    EXPECT_EQ(lo, BoundaryConditionType::DegenerateEquation);
    EXPECT_EQ(up, BoundaryConditionType::Neumann);
    EXPECT_EQ(lv, (std::vector<double>{0.02, 0.02}));
    EXPECT_EQ(uv, (std::vector<double>{9.0, 0.0}));  // entries present keep their values
    EXPECT_EQ(model.getInitialValue(nullptr, ptime()), 0.03);
}

// The model places a PDE's rate nodes itself: over its state range, closest
// at zero and widening into the tail, r0 inside; fewer than 3 are refused.
TEST(CIRModel, PdeStateGridStretchesOverTheStateRange) {
    CIRModel model("cir", kRef, params(0.05, 0.06, 0.1, 0.001));
    const std::pair<double, double> range = model.getPdeStateRange(nullptr, kRef, 30.0, 5.0);
    std::vector<double> nodes{7.0};
    model.getPdeStateGrid(nullptr, kRef, 30.0, 5.0, 50, nodes);
    ASSERT_EQ(nodes.size(), 50u);
    EXPECT_EQ(nodes.front(), range.first);
    EXPECT_EQ(nodes.back(), range.second);
    EXPECT_TRUE(nodes.front() <= 0.001 && 0.001 <= nodes.back());
    for (std::size_t j = 2; j < nodes.size(); ++j) EXPECT_GT(nodes[j] - nodes[j - 1], nodes[j - 1] - nodes[j - 2]) << j;
    EXPECT_RAISES(model.getPdeStateGrid(nullptr, kRef, 30.0, 5.0, 2, nodes),
                  "Exception CIRModel cir: a state grid needs at least 3 nodes, not 2");
}

TEST(CIRModel, SharedRecordProcessCopiesAndPersistence) {
    auto p = params();
    CIRModel model("cir", kRef, p);
    auto before = std::dynamic_pointer_cast<PathGeneration::DiscretizedCIRProcess>(model.getDiscretizedProcess());
    ASSERT_TRUE(before);
    model.setFromSimulatedValues({0.05, 2.0}, ptime());
    EXPECT_EQ(p->r0_, 0.05);
    EXPECT_EQ(model.getInitialValue(nullptr, kRef), 0.05);
    const double r = 0.05;
    EXPECT_EQ(model.calcZeroBond(3.0, 0.0, nullptr), model.calcZeroBond(3.0, 0.0, &r));
    EXPECT_EQ(before->x0(), 0.03);  // made before: keeps its copy
    EXPECT_EQ(before->theta(), 0.04);
    Matrix corr;
    model.getCorrelationMatrix(corr);
    EXPECT_EQ(corr.size1(), 1u);
    EXPECT_RAISES(model.calcCouponBondOption(1.0, 2.0, 0.9, {}, {}, true, 0.0, nullptr), "Exception Not implemented!");

    EXPECT_EQ(CIRParameters().kappa_, 1.0e9);
    CIRModel empty;
    EXPECT_EQ(empty.getModelType(), ModelType::CIR);
    EXPECT_RAISES(empty.calcZeroBond(1.0, 0.0, nullptr), "Exception CIRModel: the model has no parameters");

    // Two models on one record: an archive keeps them sharing it.
    const std::vector<std::shared_ptr<BaseModel>> models = {std::make_shared<CIRModel>("a", kRef, p),
                                                            std::make_shared<CIRModel>("b", kRef, p)};
    const std::string text = TessrinTest::jsonText(models);
    EXPECT_NE(text.find("\"polymorphic_name\": \"Finance::CIRModel\""), std::string::npos);
    for (const auto& back : {TessrinTest::fromJsonText<std::vector<std::shared_ptr<BaseModel>>>(text),
                             TessrinTest::binaryRoundTrip(models)}) {
        auto a = std::dynamic_pointer_cast<CIRModel>(back.at(0));
        auto b = std::dynamic_pointer_cast<CIRModel>(back.at(1));
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->getParameters(), b->getParameters());
        EXPECT_EQ(a->getParameters()->r0_, 0.05);
        EXPECT_EQ(a->getParameters()->sigma_, 0.1);
        EXPECT_EQ(a->getModelType(), ModelType::CIR);
    }
}

// theta -1 priced a callable bond at 1,399.42; the closed forms divide by
// kappa and sigma^2. Such records are refused when a model is made, when one
// is read, and when a shared record changed since is simulated or solved.
TEST(CIRModel, RefusesParametersTheModelCannotHold) {
    const double nan = std::nan(""), inf = HUGE_VAL;
    const struct {
        double kappa, theta, sigma, r0;
        const char* message;
    } cases[] = {
        {0.5, -1.0, 0.1, 0.03, "Exception CIRModel cir: theta -1 must be a positive finite number"},
        {0.5, 0.0, 0.1, 0.03, "Exception CIRModel cir: theta 0 must be a positive finite number"},
        {0.0, 0.04, 0.1, 0.03, "Exception CIRModel cir: kappa 0 must be a positive finite number"},
        {-0.5, 0.04, 0.1, 0.03, "Exception CIRModel cir: kappa -0.5 must be a positive finite number"},
        {0.5, 0.04, 0.0, 0.03, "Exception CIRModel cir: sigma 0 must be a positive finite number"},
        {0.5, 0.04, inf, 0.03, "Exception CIRModel cir: sigma inf must be a positive finite number"},
        {nan, 0.04, 0.1, 0.03, "Exception CIRModel cir: kappa nan must be a positive finite number"},
        {0.5, 0.04, 0.1, -0.01, "Exception CIRModel cir: r0 -0.01 must be a finite number of at least 0"},
        {0.5, 0.04, 0.1, nan, "Exception CIRModel cir: r0 nan must be a finite number of at least 0"},
    };
    for (const auto& c : cases) EXPECT_RAISES(CIRModel("cir", kRef, params(c.kappa, c.theta, c.sigma, c.r0)), c.message);
    EXPECT_EQ(CIRModel("cir", kRef, params(0.5, 0.04, 0.1, 0.0)).getInitialValue(nullptr, kRef), 0.0);

    // A saved model edited by hand.
    const std::shared_ptr<BaseModel> model = std::make_shared<CIRModel>("cir", kRef, params());
    const std::string text = TessrinTest::jsonText(model);
    ASSERT_TRUE(TessrinTest::fromJsonText<std::shared_ptr<BaseModel>>(text));
    EXPECT_RAISES(TessrinTest::fromJsonText<std::shared_ptr<BaseModel>>(TessrinTest::withNumber(text, "theta_", "-1.0")),
                  "Exception CIRModel cir: theta -1 must be a positive finite number");
    EXPECT_RAISES(TessrinTest::fromJsonText<std::shared_ptr<BaseModel>>(TessrinTest::withNumber(text, "sigma_", "Infinity")),
                  "Exception CIRModel cir: sigma inf must be a positive finite number");

    // The record is shared: a holder that spoils it finds the model refusing to simulate or solve.
    auto shared = params();
    CIRModel cir("cir", kRef, shared);
    shared->kappa_ = -1.0;
    EXPECT_RAISES(cir.getDiscretizedProcess(), "Exception CIRModel cir: kappa -1 must be a positive finite number");
    Matrix a, b, c;
    const Zureduzad::Numerics::Grid::Grid1D grid(std::vector<double>{0.0, 0.1});
    EXPECT_RAISES(cir.getPdeCoefficients(nullptr, a, b, c, kRef, grid, grid),
                  "Exception CIRModel cir: kappa -1 must be a positive finite number");
}

}  // namespace CIRModelTestUnit
}  // namespace
