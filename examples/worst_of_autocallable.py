"""A worst-of autocallable on three equities priced by Monte Carlo simulation
under local volatility, with every equity sensitivity.

The certificate observes the worst of the three performances every quarter
for a year: at or above 100% it is redeemed at 100 plus the coupon of the
date, at or above 80% the coupon of 2 is paid together with every coupon
missed before (memory), and at expiry it repays 100 unless the worst
performance ends below 60%, when the holder gets that performance times 100.

The market (curves, volatility surfaces, underlyings) is put into object
stores, the pricing framework gathers the pricing data from them, and the
local-volatility Monte Carlo pricer simulates the base scenario and every
bumped scenario on the same paths in one run.
"""
import json
import math
import os
import tempfile

import tessrin_swig as ts

VALUATION = ts.ptime(2026, 12, 14, 0, 0, 0)
MEMBERS = {"SX5E": (4900.0, 0.18, "EUR"), "DAX": (19800.0, 0.20, "EUR"), "SPX": (6000.0, 0.17, "USD")}


class Spots(ts.SpotInterface):
    """The spots of the valuation date."""

    def getReferenceSpot(self, udlKey, timeStamp):
        return MEMBERS[udlKey][0] if udlKey in MEMBERS else -1.0

    def getReferenceFxSpot(self, baseCurr, quoteCurr, timeStamp):
        return 0.95 if (baseCurr, quoteCurr) == ("USD", "EUR") else -1.0


def days(n):
    out = ts.ptime()
    VALUATION.addDays(out, n)
    return out


def flat_curve(obj_id, rate):
    end = ts.ptime(VALUATION.year() + 50, 1, 1, 0, 0, 0)
    t = ts.DayCounter(ts.DayCounterType.Act365Fixed).yf(VALUATION, end)
    return ts.DiscountCurve(obj_id, VALUATION, [VALUATION, end], [1.0, math.exp(-rate * t)],
                            ts.DayCounterType.Act365Fixed)


def market():
    """Stores with the curves and surfaces, the underlyings, the USD/EUR
    volatility, the issuer's discount curve and the default discount curve of
    each currency."""
    mkt, env = ts.InMemoryInterface(False), ts.InMemoryInterface(False)
    mkt.addObject(flat_curve("EUR-OIS", 0.022))
    mkt.addObject(flat_curve("USD-OIS", 0.040))
    placeholder = ts.EquityForwardCurve(VALUATION, 1.0)
    mkt.addObject(ts.VolatilitySurface("USDEUR-VOL", VALUATION, placeholder, "Act365Fixed",
                                       ts.VolatilityParametrizationFlat(0.08)))
    for name, (_, sigma, currency) in MEMBERS.items():
        mkt.addObject(ts.VolatilitySurface(name + "-VOL", VALUATION, placeholder, "Act365Fixed",
                                           ts.VolatilityParametrizationFlat(sigma)))
        equity = ts.EquityUnderlying(name)
        equity.setCurrency(currency)
        equity.irKey = currency + "-OIS"
        equity.volKey = name + "-VOL"
        env.addObject(equity)
    fx = ts.FxUnderlying("USDEUR")
    fx.setCurrency("EUR")
    fx.setBaseCurrency("USD")
    fx.volKey = "USDEUR-VOL"
    env.addObject(fx)
    env.addObject(ts.CurrencyFxUnderlyingMapping("USD:EUR", "USDEUR"))
    env.addObject(ts.IssuerDiscountMapping("ISS:EUR:SENIOR_UNSECURED", "EUR-OIS", ""))
    env.addObject(ts.DefaultCurrencyMapping("DefaultDiscountMapping_DEFAULT", {"EUR": "EUR-OIS", "USD": "USD-OIS"}))
    return ts.MarketDataManager(mkt, env, Spots(), VALUATION)


def autocallable():
    names = list(MEMBERS)
    dates = [days(91 * q) for q in range(1, 5)]
    payments = [days(91 * q + 2) for q in range(1, 5)]
    final = ts.PayoffStructure([0.0, 0.6, 0.6000001, 1e6], [0.0, 60.0, 100.0, 100.0])
    # Each member's weight is one over its spot: the basket value is the worst performance.
    weights = [1.0 / MEMBERS[n][0] for n in names]
    return ts.MultiMemoryExpressSpecification(
        "WORST_OF_AC", "ISS", "SENIOR_UNSECURED", "EUR", names, weights, "WorstOf", dates[-1], final, 100.0,
        [1.0] * 4, True, 2.0, [0.8] * 4, True, dates, payments)


def request_all_sensitivities():
    request = ts.PricingRequest()
    request.setDeltaGamma(True)
    request.setVega(True)
    return request


def with_cross_sensitivities(data, spec):
    """The pricing data with a request that also asks for the gammas and
    volgas between different underlyings. These two flags have no setter:
    they are set in the saved pricing data, which loads back for pricing. The
    certificate class has no saved form, its rainbow description has: the
    data holds that description instead, which the pricer takes as it is."""
    def switch_on(node):
        if isinstance(node, dict):
            for key in ("crossGamma_", "crossVolga_"):
                if key in node:
                    node[key] = True
            for value in node.values():
                switch_on(value)
        elif isinstance(node, list):
            for value in node:
                switch_on(value)

    data.spec = spec.convertIntoRainbowSpecification()
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "worst_of_autocallable.json")
        ts.BasePricingData.save(path, data)
        with open(path) as f:
            text = json.load(f)
        switch_on(text)
        with open(path, "w") as f:
            json.dump(text, f)
        return ts.BasePricingData.load(path)


def entries(results):
    """Every result of the record as {key: (value, standard error)}."""
    text = json.loads(ts.Clonable.getString(results))
    data = text["value0"]["ptr_wrapper"]["data"]
    return {e["key"]: (e["value"]["first"], e["value"]["second"]) for e in data["results_"]}


def main(paths=20000, threads=2, seed=1):
    mdm, pm, store = market(), ts.ParameterManager(), ts.CalibrationStorage()
    spec = autocallable()

    # The framework gathers the pricing data: surfaces, quanto inputs of SPX,
    # the correlation matrix and the product type's Monte Carlo parameter.
    data = ts.BasePricer.getPricingData(spec, VALUATION, request_all_sensitivities(), mdm, pm, store)
    print("pricing data     : %s, quanto correlations %s" % (data.getClassName(), list(data.qtoCorrs)))
    param = ts.MonteCarloPricingParameter("WorstOfAutocallable")
    param.spotShift, param.volShift = 0.01, 0.01
    param.mcParam.numberOfSimulations = paths
    param.mcParam.numberOfTimeStepsPerYear = 52
    param.mcParam.maxNumThreads = threads
    param.mcParam.rngSeed = seed
    data.param = param
    data = with_cross_sensitivities(data, spec)

    results = ts.BasePricer.price(data)
    print("price            : %.4f  (standard error %.4f, %d paths)" % (results.getPrice(),
                                                                       results.getPriceStdError(), paths))
    for name in MEMBERS:
        print("spot, forward    : %-5s %10.2f %10.2f" % (name, results.getSpot(name), results.getForward(name)))
    table = entries(results)
    for kind in ("DELTA", "GAMMA", "VEGA", "VOLGA"):
        for key in sorted(k for k in table if k.startswith(kind + "__")):
            first, second = key.split("__")[1:3]
            label = first if not second else first + "/" + second
            value, error = table[key]
            print("%-6s %-11s: %12.6g  (standard error %.2g)" % (kind.lower(), label, value, error))
    return results


if __name__ == "__main__":
    main()
