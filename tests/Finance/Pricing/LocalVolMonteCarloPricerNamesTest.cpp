// The local-volatility Monte Carlo pricer meets every input that belongs to
// an underlying by its name: surfaces, quanto inputs, the correlation matrix
// and a correlation model, whatever order each list comes in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Model/CorrelationModelConstant.h"
#include "Finance/Model/CorrelationModelLocalGuyon.h"
#include "Finance/Model/CorrelationModelLocalPairwise.h"
#include "Finance/Pricing/EquityGreeksScenarios.h"
#include "Finance/Pricing/LocalVolMonteCarloPricer.h"
#include "Finance/Pricing/LocalVolMonteCarloPricingData.h"
#include "Finance/Specification/RainbowSpecification.h"
#include "Numerics/Functions/GridFunction1D.h"
#include "Numerics/Grid/Grid1D.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace LocalVolMonteCarloPricerNamesTestUnit {

using namespace Zureduzad::Finance;
using Matrix = Zureduzad::Numerics::LinearAlgebra::Matrix;
using Zureduzad::Numerics::Grid::Grid1D;
using boost::posix_time::ptime;

const ptime kVal(boost::gregorian::date(2024, 1, 15));
const ptime kExpiry(boost::gregorian::date(2025, 1, 14));

// Three names far apart, so that a row read for the wrong name shows: spot,
// volatility, weight in the basket; correlations A-B 0.3, A-C 0.6, B-C -0.1
// at the base and 0.9 at the worst case.
struct Name {
    std::string id;
    double spot, vol, weight;
};
const std::vector<Name> kNames{{"A", 200.0, 0.2, 0.25}, {"B", 50.0, 0.4, 1.0}, {"C", 100.0, 0.3, 0.5}};
double baseCorrelation(const std::string& x, const std::string& y) {
    if (x == y) return 1.0;
    const std::string pair = x < y ? x + y : y + x;
    return pair == "AB" ? 0.3 : pair == "AC" ? 0.6 : -0.1;
}

// The names of `order` (positions in kNames) and what follows them.
std::vector<std::string> idsOf(const std::vector<std::size_t>& order) {
    std::vector<std::string> ids;
    for (const std::size_t i : order) ids.push_back(kNames[i].id);
    return ids;
}
Matrix baseOf(const std::vector<std::size_t>& order) {
    Matrix m(order.size(), order.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        for (std::size_t l = 0; l < order.size(); ++l) m(k, l) = baseCorrelation(kNames[order[k]].id, kNames[order[l]].id);
    return m;
}
Matrix worstOf(std::size_t n) {
    Matrix m(n, n, 0.9);
    for (std::size_t k = 0; k < n; ++k) m(k, k) = 1.0;
    return m;
}

std::shared_ptr<const VolatilitySurface> surfaceOf(const Name& n) {
    auto fwd = std::make_shared<EquityForwardCurve>(kVal, n.spot, nullptr, nullptr, nullptr, nullptr, false);
    return std::make_shared<VolatilitySurface>(n.id + "-VOL", kVal, fwd, DayCounter::Act365Fixed, n.vol);
}

// A function of the two moneyness values on the grid {0.7, 1, 1.4}: the
// base weight falls as both names fall. symmetric false adds a tilt that
// tells the row from the column.
Matrix function(bool symmetric) {
    Matrix g(3, 3);
    for (std::size_t a = 0; a < 3; ++a)
        for (std::size_t b = 0; b < 3; ++b) g(a, b) = 0.3 + 0.15 * (a + b) + (symmetric ? 0.0 : 0.2 * a);
    return g;
}

std::shared_ptr<CorrelationModelLocalPairwise> pairwise(const std::vector<std::size_t>& order, const Matrix& g) {
    std::vector<double> scales;
    for (const std::size_t i : order) scales.push_back(kNames[i].spot);
    auto model = std::make_shared<CorrelationModelLocalPairwise>(baseOf(order), worstOf(order.size()),
                                                                 idsOf(order), Grid1D(std::vector<double>{0.7, 1.0, 1.4}),
                                                                 scales);
    model->addLocalCorrelationFunction(0.0, g);
    model->addLocalCorrelationFunction(0.5, Matrix(g * 0.8));
    return model;
}

std::shared_ptr<CorrelationModelLocalGuyon> guyon(const std::vector<std::size_t>& order) {
    std::vector<double> weights;
    for (const std::size_t i : order) weights.push_back(kNames[i].weight);
    Matrix lambda(2, 3);
    for (std::size_t k = 0; k < 2; ++k)
        for (std::size_t j = 0; j < 3; ++j) lambda(k, j) = 0.9 - 0.3 * j + 0.05 * k;
    return std::make_shared<CorrelationModelLocalGuyon>(baseOf(order), worstOf(order.size()), lambda,
                                                        std::vector<double>{0.0, 0.5},
                                                        std::vector<double>{100.0, 150.0, 200.0}, "IDX", idsOf(order),
                                                        weights);
}

// Paid at the expiry: the call on the basket of the first `count` names at
// their weights, struck at the basket's spot, or the put on their worst
// performance struck at 1.
std::shared_ptr<const RainbowSpecification> product(std::size_t count, bool basketCall) {
    std::vector<std::string> ids;
    std::vector<double> weights, performance;
    double level = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        ids.push_back(kNames[i].id);
        weights.push_back(kNames[i].weight);
        performance.push_back(1.0 / kNames[i].spot);
        level += kNames[i].weight * kNames[i].spot;
    }
    const auto aggregation =
        basketCall ? RainbowUnderlyingSpec::createAsian(ids, weights, {kExpiry}, RainbowUnderlyingSpec::PastFixings())
                   : RainbowUnderlyingSpec::createWorstOf(ids, performance, ptime(boost::posix_time::pos_infin),
                                                          RainbowUnderlyingSpec::PastFixings());
    const double strike = basketCall ? level : 1.0;
    constexpr double max = std::numeric_limits<double>::max();
    auto payoff = std::make_shared<Zureduzad::Numerics::Functions::GridFunction1D>(
        Grid1D(std::vector<double>{strike - 1.0, strike}), std::vector<double>{basketCall ? -1.0 : 1.0, 0.0},
        Zureduzad::Numerics::Interpolation::LINEAR, Zureduzad::Numerics::Extrapolation::LINEAR);
    auto barrier = std::make_shared<RainbowBarrierSpec>(
        kExpiry, kExpiry, std::vector<ptime>(), basketCall ? strike : -max, basketCall ? max : strike, 0,
        RainbowBarrierSpec::Activations(), true, payoff, nullptr, kExpiry, ptime(), 0.0);
    return std::make_shared<RainbowSpecification>("NAMES", "ISS", "SENIOR_UNSECURED", "EUR", kExpiry,
                                                  RainbowSpecification::Barriers{barrier},
                                                  RainbowSpecification::Underlyings{aggregation});
}

// Pricing data with the surfaces, quanto inputs and matrix listed in
// `order` and named by `underlyings`; 4,000 paths, two threads, delta asked.
std::shared_ptr<LocalVolMonteCarloPricingData> data(const std::shared_ptr<const RainbowSpecification>& spec,
                                                    const std::vector<std::size_t>& order,
                                                    const std::shared_ptr<const CorrelationModel>& model) {
    auto d = std::make_shared<LocalVolMonteCarloPricingData>();
    d->valDate = kVal;
    auto request = std::make_shared<PricingRequest>();
    request->delta_ = true;
    d->pricingRequest = request;
    d->spec = spec;
    for (const std::size_t i : order) d->vols.push_back(surfaceOf(kNames[i]));
    d->underlyings = idsOf(order);
    d->qtoCorrs.assign(order.size(), 0.0);
    d->fxVols.assign(order.size(), nullptr);
    d->dsc = std::make_shared<DiscountCurve>("EUR-DSC", kVal, 0.0, DayCounter::Act365Fixed);
    d->corr = std::make_shared<const Matrix>(baseOf(order));
    auto param = std::make_shared<MonteCarloPricingParameter>();
    param->mcParam.numberOfSimulations = 4000;
    param->mcParam.maxNumThreads = 2;
    param->mcParam.rngSeed = 5;
    d->param = param;
    d->correlationModel = model;
    return d;
}

PricingResults priced(const std::shared_ptr<const LocalVolMonteCarloPricingData>& d) {
    TessrinTest::LogCapture quiet(Zureduzad::ERROR);
    PricingResults results;
    LocalVolMonteCarloPricer().priceImpl(results, d);
    return results;
}

// The orders of two and three names the table runs through: ascending,
// descending and mixed.
const std::vector<std::vector<std::size_t> > kOrders2{{0, 1}, {1, 0}};
const std::vector<std::vector<std::size_t> > kOrders3{{0, 1, 2}, {2, 1, 0}, {1, 0, 2}, {2, 0, 1}};

struct ModelCase {
    const char* name;
    std::size_t names;
    bool basketCall;
    std::function<std::shared_ptr<const CorrelationModel>(const std::vector<std::size_t>&)> model;
    // A model that names no rows is given in the surfaces' order.
    bool followsSurfaces = false;
};

class LocalVolMonteCarloPricerModelOrder : public testing::TestWithParam<ModelCase> {};

// The same model given with its constituents in any order, beside surfaces
// listed in any order, prices exactly as in the product's order: price and
// every delta (whose bumped scenarios move the model's scale or index level
// of the bumped name) bit for bit, the paths being drawn alike. Read by
// position, the pairwise model's rows of B applied to A moved the basket
// call by far more than its standard error.
TEST_P(LocalVolMonteCarloPricerModelOrder, PricesAlikeInEveryOrder) {
    const ModelCase& c = GetParam();
    const auto& orders = c.names == 2 ? kOrders2 : kOrders3;
    const auto spec = product(c.names, c.basketCall);
    const PricingResults ascending = priced(data(spec, orders[0], c.model(orders[0])));
    ASSERT_GT(ascending.getPrice(), 0.0);
    for (const auto& modelOrder : orders)
        for (const auto& dataOrder : {orders[0], orders.back()}) {
            SCOPED_TRACE(testing::Message() << "model " << testing::PrintToString(idsOf(modelOrder)) << ", surfaces "
                                            << testing::PrintToString(idsOf(dataOrder)));
            const auto model = c.model(c.followsSurfaces ? dataOrder : modelOrder);
            EXPECT_EQ(priced(data(spec, dataOrder, model)).getResults(), ascending.getResults());
        }
}

INSTANTIATE_TEST_SUITE_P(
    Models, LocalVolMonteCarloPricerModelOrder,
    testing::Values(
        ModelCase{"PairwiseTwoNames", 2, true, [](const std::vector<std::size_t>& o) { return pairwise(o, function(true)); }},
        // Two names reversed read an asymmetric function transposed.
        ModelCase{"PairwiseTwoNamesAsymmetric", 2, true,
                  [](const std::vector<std::size_t>& o) {
                      // The function as the ascending order holds it, read in order o.
                      const Matrix g = function(false);
                      if (o[0] == 0) return pairwise(o, g);
                      Matrix t(3, 3);
                      for (std::size_t a = 0; a < 3; ++a)
                          for (std::size_t b = 0; b < 3; ++b) t(b, a) = g(a, b);
                      return pairwise(o, t);
                  }},
        ModelCase{"PairwiseThreeNamesBasket", 3, true, [](const std::vector<std::size_t>& o) { return pairwise(o, function(true)); }},
        ModelCase{"PairwiseThreeNamesWorstOf", 3, false, [](const std::vector<std::size_t>& o) { return pairwise(o, function(true)); }},
        ModelCase{"GuyonThreeNames", 3, true, [](const std::vector<std::size_t>& o) { return guyon(o); }},
        // A constant matrix names no rows: it follows the surfaces' order.
        ModelCase{"ConstantFollowsTheSurfaces", 3, true,
                  [](const std::vector<std::size_t>& o) -> std::shared_ptr<const CorrelationModel> {
                      return std::make_shared<CorrelationModelConstant>(baseOf(o));
                  },
                  true},
        ModelCase{"MatrixFollowsTheSurfaces", 3, true,
                  [](const std::vector<std::size_t>&) -> std::shared_ptr<const CorrelationModel> { return nullptr; },
                  true}),
    [](const testing::TestParamInfo<ModelCase>& info) { return std::string(info.param.name); });

// A model whose names are not the product's underlyings is refused naming
// both lists, and so is an order an asymmetric function cannot be read in.
TEST(LocalVolMonteCarloPricerModelNames, ModelsThatDoNotNameTheUnderlyingsAreRefused) {
    const auto spec = product(3, true);
    const std::vector<std::size_t> ascending{0, 1, 2};
    auto other = pairwise(ascending, function(true));
    other->constituentsForBaseCorrelationMatrix = {"A", "D", "C"};
    EXPECT_RAISES(priced(data(spec, ascending, other)),
                  "Exception CorrelationModel: no constituent for underlying B of NAMES; the model's constituents are "
                  "'A', 'D', 'C'; the underlyings of NAMES are 'A', 'B', 'C'");
    EXPECT_RAISES(priced(data(product(2, true), {0, 1}, pairwise(ascending, function(true)))),
                  "Exception CorrelationModel: 3 constituents for the 2 underlyings of NAMES: the model's "
                  "constituents are 'A', 'B', 'C', the underlyings of NAMES 'A', 'B'");
    EXPECT_RAISES(priced(data(spec, ascending, pairwise({1, 0, 2}, function(false)))),
                  "Exception CorrelationModelLocalPairwise: the correlation function is not symmetric, so the "
                  "constituents 'B', 'A', 'C' cannot be read in the order 'A', 'B', 'C': each pair reads it with the "
                  "later constituent's moneyness as the row; give the constituents in that order or a symmetric "
                  "function");
    // The static entry point matches by name as well.
    PricingResults results;
    EXPECT_RAISES(LocalVolMonteCarloPricer::price(results, kVal, spec, {surfaceOf(kNames[0]), surfaceOf(kNames[1]),
                                                                        surfaceOf(kNames[2])},
                                                  {}, {}, std::make_shared<DiscountCurve>("D", kVal, 0.0, DayCounter::Act365Fixed),
                                                  other, PricingRequest(), *data(spec, ascending, nullptr)->param),
                  "Exception CorrelationModel: no constituent for underlying B of NAMES; the model's constituents are "
                  "'A', 'D', 'C'; the underlyings of NAMES are 'A', 'B', 'C'");
    // And so do the scenarios built for the pricer's paths.
    EquityGreeksScenarios::Scenarios scenarios;
    EquityGreeksScenarios::ScenarioIndexTable deltaGamma, vegaVolga;
    std::vector<double> shifts;
    EXPECT_RAISES(EquityGreeksScenarios::createBuehlerLocalVolScenarios(
                      scenarios, deltaGamma, shifts, vegaVolga, PricingRequest(), *data(spec, ascending, nullptr)->param,
                      kVal, idsOf(ascending), {surfaceOf(kNames[0]), surfaceOf(kNames[1]), surfaceOf(kNames[2])}, {},
                      {}, kExpiry, other),
                  "Exception CorrelationModel: no constituent for underlying B of the scenarios; the model's "
                  "constituents are 'A', 'D', 'C'; the underlyings of the scenarios are 'A', 'B', 'C'");
}

// The fixture tells a model read by position from one read by name: the
// mixed-order model's rows taken as if they were A, B, C move the price of
// the basket call, on the same paths, by several per cent.
TEST(LocalVolMonteCarloPricerModelNames, TheFixtureTellsTheRowsApart) {
    const auto spec = product(3, true);
    const std::vector<std::size_t> ascending{0, 1, 2}, mixed{1, 0, 2};
    const PricingResults byName = priced(data(spec, ascending, pairwise(ascending, function(true))));
    auto byPosition = pairwise(mixed, function(true));
    byPosition->constituentsForBaseCorrelationMatrix = idsOf(ascending);
    const PricingResults misread = priced(data(spec, ascending, byPosition));
    EXPECT_GT(std::fabs(misread.getPrice() / byName.getPrice() - 1.0), 0.02)
        << misread.getPrice() << " against " << byName.getPrice();
}

}  // namespace LocalVolMonteCarloPricerNamesTestUnit
}  // namespace
