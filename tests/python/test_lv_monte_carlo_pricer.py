"""The local-volatility Monte Carlo pricer from Python: pricing data gathered
by the framework, prices and sensitivities of a worst-of autocallable, a
European call against Black-Scholes, and repeatable results."""
import datetime
import json
import math
import os
import subprocess
import sys

import pytest

import tessrin_swig as ts


def at(y, m, d):
    return ts.ptime(y, m, d, 0, 0, 0)


VAL = at(2024, 3, 15)
SPOTS = {"A": 100.0, "B": 50.0, "Q": 200.0}


class Spots(ts.SpotInterface):
    def getReferenceSpot(self, udlKey, timeStamp):
        return SPOTS.get(udlKey, -1.0)


def flat_curve(obj_id, rate):
    end = at(2074, 1, 1)
    t = ts.DayCounter(ts.DayCounterType.Act365Fixed).yf(VAL, end)
    return ts.DiscountCurve(obj_id, VAL, [VAL, end], [1.0, math.exp(-rate * t)], ts.DayCounterType.Act365Fixed)


def days(n):
    out = ts.ptime()
    VAL.addDays(out, n)
    return out


@pytest.fixture
def road(tmp_path, monkeypatch):
    """A and B in EUR, Q in USD on flat surfaces; a working folder of its own."""
    monkeypatch.chdir(tmp_path)
    mkt, env = ts.InMemoryInterface(False), ts.InMemoryInterface(False)
    mkt.addObject(flat_curve("EUR-OIS", 0.02))
    mkt.addObject(flat_curve("USD-OIS", 0.04))
    placeholder = ts.EquityForwardCurve(VAL, 1.0)
    mkt.addObject(ts.VolatilitySurface("USDEUR-VOL", VAL, placeholder, "Act365Fixed",
                                       ts.VolatilityParametrizationFlat(0.1)))
    for name, sigma, ccy in (("A", 0.2, "EUR"), ("B", 0.3, "EUR"), ("Q", 0.25, "USD")):
        mkt.addObject(ts.VolatilitySurface(name + "-VOL", VAL, placeholder, "Act365Fixed",
                                           ts.VolatilityParametrizationFlat(sigma)))
        eq = ts.EquityUnderlying(name)
        eq.setCurrency(ccy)
        eq.irKey = ccy + "-OIS"
        eq.volKey = name + "-VOL"
        env.addObject(eq)
    fx = ts.FxUnderlying("USDEUR")
    fx.setCurrency("EUR")
    fx.setBaseCurrency("USD")
    fx.volKey = "USDEUR-VOL"
    env.addObject(fx)
    env.addObject(ts.CurrencyFxUnderlyingMapping("USD:EUR", "USDEUR"))
    env.addObject(ts.IssuerDiscountMapping("ISS:EUR:SENIOR_UNSECURED", "EUR-OIS", ""))
    env.addObject(ts.DefaultCurrencyMapping("DefaultDiscountMapping_DEFAULT", {"EUR": "EUR-OIS", "USD": "USD-OIS"}))
    spots = Spots()
    mdm = ts.MarketDataManager(mkt, env, spots, VAL)
    return dict(mdm=mdm, pm=ts.ParameterManager(), store=ts.CalibrationStorage(), spots=spots)


def autocallable():
    """Worst-of on A, B and Q: quarterly redemption at 100% and coupons of 2
    at 80% with memory, 100 at expiry unless the worst ends below 60%."""
    dates = [days(91 * q) for q in range(1, 5)]
    pays = [days(91 * q + 2) for q in range(1, 5)]
    final = ts.PayoffStructure([0.0, 0.6, 0.6000001, 1e6], [0.0, 60.0, 100.0, 100.0])
    names = ["A", "B", "Q"]
    return ts.MultiMemoryExpressSpecification(
        "WOA", "ISS", "SENIOR_UNSECURED", "EUR", names, [1.0 / SPOTS[n] for n in names], "WorstOf", dates[-1],
        final, 100.0, [1.0] * 4, True, 2.0, [0.8] * 4, True, dates, pays)


def mc_parameter(paths=4000, threads=2, seed=5):
    p = ts.MonteCarloPricingParameter("MC")
    p.spotShift = p.volShift = 0.01
    p.mcParam.numberOfSimulations = paths
    p.mcParam.maxNumThreads = threads
    p.mcParam.rngSeed = seed
    return p


def sensitivities():
    r = ts.PricingRequest()
    r.setDeltaGamma(True)
    r.setVega(True)
    return r


def entries(results):
    data = json.loads(ts.Clonable.getString(results))["value0"]["ptr_wrapper"]["data"]
    return {e["key"]: (e["value"]["first"], e["value"]["second"]) for e in data["results_"]}


def test_pricing_data_from_the_framework(road):
    data = ts.BasePricer.getPricingData(autocallable(), VAL, sensitivities(), road["mdm"], road["pm"],
                                        road["store"])
    assert type(data) is ts.LocalVolMonteCarloPricingData
    assert data.pricer == "LocalVolMonteCarloPricer"
    assert [v.calcImpliedVol(VAL, days(365), 1.0) for v in data.vols] == pytest.approx([0.2, 0.3, 0.25], abs=1e-14)
    assert list(data.qtoCorrs) == [0.0, 0.0, -0.3]
    assert data.fxVols[0] is None and data.fxVols[1] is None
    assert data.fxVols[2].calcImpliedVol(VAL, days(365), 1.0) == pytest.approx(0.1, abs=1e-14)
    rows = ts.vectorVectorDouble()
    data.getCorrelations(rows)
    assert [list(r) for r in rows] == [[1.0, 0.7, 0.7], [0.7, 1.0, 0.7], [0.7, 0.7, 1.0]]
    assert data.param.getObjectId() == "MonteCarloPricingParameter_LVMC_MultiMemoryExpress"
    assert data.param.mcParam.numberOfSimulations == 50000


def test_worst_of_autocallable_with_its_sensitivities(road):
    data = ts.BasePricer.getPricingData(autocallable(), VAL, sensitivities(), road["mdm"], road["pm"],
                                        road["store"])
    data.param = mc_parameter()
    results = ts.BasePricer.price(data)
    # Between the final 100 in a year and 100 plus all four coupons.
    assert 100.0 * math.exp(-0.02) < results.getPrice() < 108.0
    assert 0.0 < results.getPriceStdError() < 0.5
    assert set(results.getDeltas()) == {"A", "B", "Q"}
    assert set(results.getVegas()) == {"A", "B", "Q"}
    for name, spot in SPOTS.items():
        assert results.getSpot(name) == spot
    assert results.getForward("A") == pytest.approx(100.0 * math.exp(0.02 * 364 / 365), rel=1e-12)
    table = entries(results)
    for name in SPOTS:
        assert table["GAMMA__%s__%s" % (name, name)][1] > 0.0
        assert table["VOLGA__%s__%s" % (name, name)][1] > 0.0
    # No cross gamma without the request's cross flag.
    assert not [k for k in table if k.startswith("GAMMA__") and k.split("__")[1] != k.split("__")[2]]
    # The same data prices bit for bit the same again.
    again = ts.BasePricer.price(data)
    assert entries(again) == table


def test_the_full_road_prices_as_the_data_road(road):
    request = ts.PricingRequest()
    spec = autocallable()
    full = ts.BasePricer.price(spec, VAL, request, road["mdm"], road["pm"], road["store"])
    assert full.getInsId() == "WOA"
    data = ts.BasePricer.getPricingData(spec, VAL, request, road["mdm"], road["pm"], road["store"])
    assert ts.BasePricer.price(data).getPrice() == full.getPrice()
    assert full.getPriceStdError() > 0.0


def norm_cdf(x):
    return 0.5 * math.erfc(-x / math.sqrt(2.0))


def test_european_call_against_black_scholes():
    data = ts.LocalVolMonteCarloPricingData()
    data.valDate = VAL
    data.pricingRequest = sensitivities()
    # A call struck at 100 in a year: a certificate on U alone that is never
    # redeemed early, pays no coupon and pays the call at expiry, as its
    # rainbow description.
    expiry = days(365)
    call = ts.PayoffStructure([0.0, 100.0, 1e6], [0.0, 0.0, 1e6 - 100.0])
    spec = ts.MultiMemoryExpressSpecification("C", "", "NONE", "EUR", ["U"], [1.0], "Basket", expiry, call, 0.0,
                                              [1e9], True, 0.0, [1e9], True, [expiry], [expiry])
    data.spec = spec.convertIntoRainbowSpecification()
    data.vols = [ts.VolatilitySurface("U", VAL, ts.EquityForwardCurve(VAL, 100.0, flat_curve("IR", 0.03)),
                                      "Act365Fixed", ts.VolatilityParametrizationFlat(0.2))]
    data.qtoCorrs = [0.0]
    data.fxVols = [None]
    data.dsc = flat_curve("DSC", 0.03)
    data.setCorrelations([[1.0]])
    data.param = mc_parameter(paths=40000, seed=9)
    results = ts.BasePricer.price(data)
    d1 = (0.03 + 0.02) / 0.2
    price = 100.0 * norm_cdf(d1) - 100.0 * math.exp(-0.03) * norm_cdf(d1 - 0.2)
    vega = 100.0 * math.exp(-0.5 * d1 * d1) / math.sqrt(2.0 * math.pi) * 0.01
    table = entries(results)
    for key, exact in (("PRICE____", price), ("DELTA__U__", norm_cdf(d1)), ("VEGA__U__", vega)):
        value, error = table[key]
        assert abs(value - exact) < 3.0 * error, key
    assert results.getDelta1D() == table["DELTA__U__"][0]


def test_two_runs_give_bit_identical_results(tmp_path):
    """The worst-of with its sensitivities, rho and theta among them, priced in
    two separate processes with the same seed and thread count, gives the same
    numbers to the bit."""
    script = tmp_path / "run.py"
    script.write_text(
        "import sys, json\n"
        "sys.path[:0] = %r\n"
        "import test_lv_monte_carlo_pricer as t\n"
        "import tessrin_swig as ts\n"
        "data = t.ts.LocalVolMonteCarloPricingData()\n"
        "data.valDate = t.VAL\n"
        "data.pricingRequest = t.sensitivities()\n"
        "data.pricingRequest.setRho(True)\n"
        "data.pricingRequest.setTheta(True)\n"
        "data.spec = t.autocallable().convertIntoRainbowSpecification()\n"
        "curve = t.flat_curve('IR', 0.02)\n"
        "data.vols = [ts.VolatilitySurface(n, t.VAL, ts.EquityForwardCurve(t.VAL, t.SPOTS[n], curve), 'Act365Fixed',\n"
        "                                  ts.VolatilityParametrizationFlat(0.25)) for n in ('A', 'B', 'Q')]\n"
        "data.qtoCorrs = [0.0] * 3\n"
        "data.fxVols = [None] * 3\n"
        "data.dsc = curve\n"
        "data.setCorrelations([[1.0, 0.5, 0.5], [0.5, 1.0, 0.5], [0.5, 0.5, 1.0]])\n"
        "data.param = t.mc_parameter(paths=2000, threads=3, seed=17)\n"
        "print(json.dumps({k: [v[0].hex(), v[1].hex()] for k, v in t.entries(ts.BasePricer.price(data)).items()}))\n"
        % ([os.path.dirname(os.path.abspath(__file__))] + [p for p in sys.path if p],))
    runs = [subprocess.run([sys.executable, str(script)], capture_output=True, text=True, check=True).stdout
            for _ in range(2)]
    first = json.loads(runs[0])
    assert {k.split("__")[0] for k in first} >= {"PRICE", "DELTA", "GAMMA", "VEGA", "VOLGA", "RHO", "THETA"}
    assert runs[0] == runs[1]


def black_call(forward, strike, sigma, t, discount):
    s = sigma * math.sqrt(t)
    d1 = math.log(forward / strike) / s + 0.5 * s
    return discount * (forward * norm_cdf(d1) - strike * norm_cdf(d1 - s)), norm_cdf(d1)


def call_data(sigma, request, paths, expiry_days=365, strike=100.0):
    """A European call on U (spot 100, funding 3 %, borrow 1 %) discounted at
    2.5 %, on a flat surface, as rainbow data."""
    data = ts.LocalVolMonteCarloPricingData()
    data.valDate = VAL
    data.pricingRequest = request
    expiry = days(expiry_days)
    call = ts.PayoffStructure([0.0, strike, 1e9], [0.0, 0.0, 1e9 - strike])
    spec = ts.MultiMemoryExpressSpecification("C", "", "NONE", "EUR", ["U"], [1.0], "Basket", expiry, call, 0.0,
                                              [1e12], True, 0.0, [1e12], True, [expiry], [expiry])
    data.spec = spec.convertIntoRainbowSpecification()
    forward = ts.EquityForwardCurve(VAL, 100.0, flat_curve("U_IR", 0.03), flat_curve("U_BORROW", 0.01))
    data.vols = [ts.VolatilitySurface("U", VAL, forward, "Act365Fixed", ts.VolatilityParametrizationFlat(sigma))]
    data.qtoCorrs = [0.0]
    data.fxVols = [None]
    data.dsc = flat_curve("DSC", 0.025)
    data.setCorrelations([[1.0]])
    data.param = mc_parameter(paths=paths, seed=11)
    return data


def test_rho_per_curve_and_theta_against_black_on_flat_volatility():
    """Rho of the funding, borrow and discount curves (per basis point, each
    curve raised on its own) and theta (per day, forwards held) from scenarios
    on the same paths, against Black's formula on the same inputs."""
    request = ts.PricingRequest()
    request.setRho(True)
    request.setTheta(True)
    sigma, strike, t = 0.2, 105.0, 1.0
    data = call_data(sigma, request, 100000, strike=strike)
    results = ts.BasePricer.price(data)
    table = entries(results)
    forward = 100.0 * math.exp((0.03 - 0.01) * t)
    price, nd1 = black_call(forward, strike, sigma, t, math.exp(-0.025 * t))
    bp = 1e-4
    # One-sided bumps of one basis point: the forward grows by exp(bp t) for
    # the funding curve and shrinks so for the borrow curve; the discount
    # factor shrinks by exp(-bp t).
    up = black_call(forward * math.exp(bp * t), strike, sigma, t, math.exp(-0.025 * t))[0]
    down = black_call(forward * math.exp(-bp * t), strike, sigma, t, math.exp(-0.025 * t))[0]
    exact = {"RHO__U_IR__": up - price, "RHO__U_BORROW__": down - price,
             "RHO__DSC__": price * (math.exp(-bp * t) - 1.0)}
    # A day later the forward is held and the call has a day less, discounted
    # from that day.
    later = t - 1.0 / 365.0
    exact["THETA____"] = black_call(forward, strike, sigma, later, math.exp(-0.025 * later))[0] - price
    assert exact["RHO__U_IR__"] == pytest.approx(math.exp(-0.025) * forward * t * nd1 * bp, rel=1e-3)
    value, error = table["PRICE____"]
    assert abs(value - price) < 3.0 * error
    for key, reference in exact.items():
        value, error = table[key]
        # The common paths make each difference far more exact than the price.
        assert 0.0 < error < 0.05 * abs(reference), key
        assert abs(value - reference) < 3.0 * error, (key, value, reference, error)
    assert results.getRho("U_IR") == table["RHO__U_IR__"][0]
    assert results.getTheta() == table["THETA____"][0]
    # Without the request neither is there, and the price stays the same bit.
    plain = ts.BasePricer.price(call_data(sigma, ts.PricingRequest(), 100000, strike=strike))
    assert plain.getPrice() == results.getPrice()
    assert not [k for k in entries(plain) if k.startswith(("RHO", "THETA"))]


def sloped_curve(obj_id, zero_rate):
    """A curve of zero rates zero_rate(t), t in years, with monthly nodes
    over 32 years."""
    dc = ts.DayCounter(ts.DayCounterType.Act365Fixed)
    dates = [VAL] + [days(round(365.25 * m / 12.0)) for m in range(1, 12 * 32 + 1)]
    factors = [1.0] + [math.exp(-zero_rate(dc.yf(VAL, d)) * dc.yf(VAL, d)) for d in dates[1:]]
    return ts.DiscountCurve(obj_id, VAL, dates, factors, ts.DayCounterType.Act365Fixed)


@pytest.mark.parametrize("years, sigma, strike", [(10, 0.2, 110.0), (30, 0.1, 150.0)])
def test_rho_and_theta_on_sloped_curves_over_long_horizons(years, sigma, strike):
    """Rho per curve and theta on curves that are not flat, at 10 and 30
    years, against Black's formula on the curves' own forward and discount
    factors: the funding curve raised by a basis point moves the forward by
    exp(bp T), the borrow curve by exp(-bp T), the discount curve the value by
    exp(-bp T); a day later the forward is held and the discount is the
    curve's from that day."""
    request = ts.PricingRequest()
    request.setRho(True)
    request.setTheta(True)
    data = call_data(sigma, request, 40000, expiry_days=round(365.25 * years), strike=strike)
    funding = sloped_curve("U_IR", lambda t: 0.03 + 0.02 * (1.0 - math.exp(-t / 3.0)) - 0.004 * t * math.exp(-t))
    borrow = sloped_curve("U_BORROW", lambda t: 0.012 - 0.006 * (1.0 - math.exp(-t)))
    data.dsc = sloped_curve("DSC", lambda t: 0.02 + 0.012 * (1.0 - math.exp(-t / 2.0)))
    forward_curve = ts.EquityForwardCurve(VAL, 100.0, funding, borrow)
    data.vols = [ts.VolatilitySurface("U", VAL, forward_curve, "Act365Fixed", ts.VolatilityParametrizationFlat(sigma))]
    table = entries(ts.BasePricer.price(data))

    expiry = days(round(365.25 * years))
    dc = ts.DayCounter(ts.DayCounterType.Act365Fixed)
    t = dc.yf(VAL, expiry)
    forward, discount = forward_curve.value(VAL, expiry), data.dsc.value(VAL, expiry)
    assert forward / 100.0 == pytest.approx(borrow.value(VAL, expiry) / funding.value(VAL, expiry), rel=1e-12)
    price = black_call(forward, strike, sigma, t, discount)[0]
    bp = 1e-4
    exact = {"PRICE____": price,
             "RHO__U_IR__": black_call(forward * math.exp(bp * t), strike, sigma, t, discount)[0] - price,
             "RHO__U_BORROW__": black_call(forward * math.exp(-bp * t), strike, sigma, t, discount)[0] - price,
             "RHO__DSC__": price * (math.exp(-bp * t) - 1.0)}
    later = days(1)
    exact["THETA____"] = black_call(forward, strike, sigma, dc.yf(later, expiry), data.dsc.value(later, expiry))[0] - price
    for key, reference in exact.items():
        value, error = table[key]
        # Carry and decay nearly cancel in the 10-year theta: its error is
        # measured against a day's interest on the price (about 3e-3 there),
        # which a theta discounted wrongly by a day would miss by.
        band = 0.01 * price / 365.0 if key == "THETA____" else 0.05 * abs(reference)
        assert 0.0 < error < band, (key, value, reference, error)
        assert abs(value - reference) < 3.0 * error, (key, value, reference, error)


@pytest.fixture
def log_file(tmp_path):
    path = tmp_path / "log.txt"
    ts.Logger.setLogFile(str(path))
    ts.Logger.setLogLevel("WARNING")
    yield path
    ts.Logger.setLogLevel("ERROR")
    ts.Logger.setLogFile("")


@pytest.mark.parametrize("sigma, years, paths, warned", [
    (5.0, 1, 100000, True),     # total variance 25 > ln(1e5) / 2 = 5.76: a third of the value
    (9.0, 1, 10000, True),      # 81: priced 0.0 +- 0.0
    (2.5, 1, 10000, True),      # 6.25 > 4.61
    (2.0, 1, 10000, False),     # 4 < 4.61
    (0.2, 1, 10000, False),
    (0.6, 10, 10000, False),    # 3.6 over ten years
    (1.0, 10, 100000, True),    # 10 over ten years
])
def test_a_total_variance_beyond_the_paths_reach_is_reported(log_file, sigma, years, paths, warned):
    data = call_data(sigma, ts.PricingRequest(), paths, expiry_days=365 * years)
    ts.BasePricer.price(data)
    text = log_file.read_text()
    assert ("WARNING" in text) == warned, text
    if warned:
        assert "the volatility %g %% of U over the %g years to the expiry" % (100.0 * sigma, years) in text
        assert "total variance of %g" % (sigma * sigma * years) in text
        assert "for N = %d paths" % paths in text


def named_data(order, names=None, spec=None):
    """The worst-of on A, B and Q with its surfaces, quanto inputs and
    correlations listed in `order`: distinct spots and volatilities, Q quanto,
    correlations that differ by pair."""
    sigma = {"A": 0.2, "B": 0.35, "Q": 0.25}
    qto = {"A": 0.0, "B": 0.0, "Q": -0.3}
    rho = {("A", "B"): 0.6, ("A", "Q"): 0.2, ("B", "Q"): -0.1}
    curve = flat_curve("IR", 0.02)
    data = ts.LocalVolMonteCarloPricingData()
    data.valDate = VAL
    data.pricingRequest = sensitivities()
    data.spec = (spec or autocallable()).convertIntoRainbowSpecification()
    data.vols = [ts.VolatilitySurface(n if names is None else n + "-VOL", VAL,
                                      ts.EquityForwardCurve(VAL, SPOTS[n], curve), "Act365Fixed",
                                      ts.VolatilityParametrizationFlat(sigma[n])) for n in order]
    if names is not None:
        data.underlyings = names
    data.qtoCorrs = [qto[n] for n in order]
    fx = ts.VolatilitySurface("FX", VAL, ts.EquityForwardCurve(VAL, 1.0), "Act365Fixed",
                              ts.VolatilityParametrizationFlat(0.1))
    data.fxVols = [fx if qto[n] else None for n in order]
    data.dsc = curve
    data.setCorrelations([[1.0 if a == b else rho.get((a, b), rho.get((b, a))) for b in order] for a in order])
    data.param = mc_parameter(paths=3000, threads=2, seed=11)
    return data


def test_surfaces_belong_to_their_names_in_any_order():
    """Listed B, A, Q, a worst-of once priced at 0.0816 against 3.2027 for
    A, B, Q: the names were sorted and paired with the surfaces by position."""
    reference = entries(ts.BasePricer.price(named_data("ABQ")))
    for order in ("BAQ", "QBA", "BQA"):
        permuted = ts.BasePricer.price(named_data(order))
        assert entries(permuted) == reference, order
        assert [permuted.getSpot(n) for n in "ABQ"] == [SPOTS[n] for n in "ABQ"]
        # Surfaces named otherwise, their underlyings listed beside them.
        assert entries(ts.BasePricer.price(named_data(order, names=list(order)))) == reference, order


def test_a_name_without_its_surface_is_refused():
    xyz = ts.MultiMemoryExpressSpecification(
        "XYZ", "ISS", "SENIOR_UNSECURED", "EUR", ["X", "Y", "Z"], [0.01] * 3, "WorstOf", days(364),
        ts.PayoffStructure([0.0, 1e6], [0.0, 0.0]), 100.0, [1.0], True, 2.0, [0.8], True, [days(364)], [days(366)])
    with pytest.raises(RuntimeError, match=r"no volatility surface for underlying X of XYZ; the surfaces are for "
                                           r"'A', 'B', 'Q'"):
        ts.BasePricer.price(named_data("ABQ", spec=xyz))
    # Surfaces named by the market data's keys need their underlyings.
    with pytest.raises(RuntimeError, match=r"no volatility surface for underlying A of WOA; the surfaces are for "
                                           r"'A-VOL', 'B-VOL', 'Q-VOL' \(their own ids; set underlyings to the "
                                           r"underlying of each surface, in the order of the surfaces\)"):
        ts.BasePricer.price(named_data("ABQ", names=[]))
    with pytest.raises(RuntimeError, match="two volatility surfaces for underlying A of WOA"):
        ts.BasePricer.price(named_data("ABQ", names=["A", "A", "Q"]))
    with pytest.raises(RuntimeError, match="2 underlyings named for 3 volatility surfaces of WOA"):
        ts.BasePricer.price(named_data("ABQ", names=["A", "B"]))


def test_a_saved_file_of_the_earlier_form_keeps_its_order(tmp_path):
    """Files written before the names were kept hold the surfaces in the
    ascending order of the ids, whatever the surfaces are called."""
    data = named_data("ABQ", names=["A", "B", "Q"])
    path = tmp_path / "data.json"
    ts.BasePricingData.save(str(path), data)
    text = path.read_text()
    assert '"underlyings": [\n' in text
    doc = json.loads(text)
    node = doc["value0"]["ptr_wrapper"]["data"]
    assert node["cereal_class_version"] == 1 and node["underlyings"] == ["A", "B", "Q"]
    del node["underlyings"]
    node["cereal_class_version"] = 0
    path.write_text(json.dumps(doc, indent=4))
    back = ts.BasePricingData.load(str(path))
    assert list(back.underlyings) == ["A", "B", "Q"]
    assert entries(ts.BasePricer.price(back)) == entries(ts.BasePricer.price(data))


def stamp(n, hour=0, minute=0):
    """n days after VAL, at the given time of day."""
    day = datetime.date(2024, 3, 15) + datetime.timedelta(days=n)
    return ts.ptime(day.year, day.month, day.day, hour, minute, 0)


def certificate(observations):
    """The worst-of autocallable's terms on the given observation days (after
    VAL), each paid two days later; the last one is the expiry."""
    dates = [days(n) for n in observations]
    return ts.MultiMemoryExpressSpecification(
        "WOA", "ISS", "SENIOR_UNSECURED", "EUR", ["A", "B", "Q"], [1.0 / SPOTS[n] for n in "ABQ"], "WorstOf",
        dates[-1], ts.PayoffStructure([0.0, 0.6, 0.6000001, 1e6], [0.0, 60.0, 100.0, 100.0]), 100.0,
        [1.0] * len(dates), True, 2.0, [0.8] * len(dates), True, dates, [days(n + 2) for n in observations])


def valued(val, fixings=(), spec=None, paths=3000, seed=11):
    """The worst-of autocallable (or `spec`) valued at `val` on flat 25 %
    surfaces and a flat 2 % curve seen from that date, with the fixings
    [(date, {name: level})], levels as fractions of the spots."""
    table = ts.FixingTable()
    for when, levels in fixings:
        for n in "ABQ":
            table.add(n, when, levels[n] * SPOTS[n])
    data = named_data("ABQ")
    data.valDate = val
    data.pricingRequest = ts.PricingRequest()
    data.spec = (spec or autocallable()).convertIntoRainbowSpecification(table)
    data.param = mc_parameter(paths=paths, threads=2, seed=seed)
    end = at(2074, 1, 1)
    data.dsc = ts.DiscountCurve("IR2", val, [val, end],
                                [1.0, math.exp(-0.02 * ts.DayCounter(ts.DayCounterType.Act365Fixed).yf(val, end))],
                                ts.DayCounterType.Act365Fixed)
    data.vols = [ts.VolatilitySurface(n, val, ts.EquityForwardCurve(val, SPOTS[n], data.dsc),
                                      "Act365Fixed", ts.VolatilityParametrizationFlat(0.25)) for n in "ABQ"]
    data.qtoCorrs = [0.0] * 3
    data.fxVols = [None] * 3
    return ts.BasePricer.price(data), data


def priced_after_the_first_observation(levels, after=1, paths=3000):
    """The worst-of autocallable valued `after` days after its first
    observation, its members fixed there at `levels` times their spots (no
    fixing: None)."""
    return valued(days(91 + after), [] if levels is None else [(days(91), levels)], paths=paths)


def discounted(amount, val, pay):
    """amount paid at `pay`, discounted to `val` at the flat 2 % of valued()."""
    return amount * math.exp(-0.02 * ts.DayCounter(ts.DayCounterType.Act365Fixed).yf(val, pay))


def test_an_observation_before_the_valuation_date_needs_its_fixing():
    """Observed yesterday without a fixing, the autocallable once priced at
    96.62 against 99.95 with every observation ahead."""
    with pytest.raises(RuntimeError, match="WOA: the observation on 2024-06-14 lies before the valuation date "
                                           "2024-06-15, but no fixing of A, B, Q on that date is given; give the "
                                           "fixing"):
        priced_after_the_first_observation(None)


def test_a_past_observation_decides_with_its_fixing():
    """Valued three days after the first observation, whose payments fell two
    days after it: what the fixed path leaves is priced."""
    # Every member at or above its start: redeemed and paid, nothing is left.
    res, _ = priced_after_the_first_observation({"A": 1.05, "B": 1.0, "Q": 1.2}, after=3)
    assert res.getPrice() == 0.0 and res.getPriceStdError() == 0.0
    # Valued the day after, the redemption of 100 and the coupon of 2 are
    # still to be paid, the day after that: their discounted sum on every path.
    res, data = priced_after_the_first_observation({"A": 1.05, "B": 1.0, "Q": 1.2}, after=1)
    assert res.getPrice() == pytest.approx(102.0 * data.dsc.value(data.valDate, days(93)), rel=1e-14)
    assert res.getPriceStdError() == 0.0
    # The worst at 90%: the coupon was paid, no memory is carried, and the
    # certificate is the same one on the three later dates.
    res, data = priced_after_the_first_observation({"A": 1.05, "B": 0.9, "Q": 1.2}, after=3, paths=20000)
    dates = [days(91 * q) for q in range(2, 5)]
    later = ts.MultiMemoryExpressSpecification(
        "WOA", "ISS", "SENIOR_UNSECURED", "EUR", ["A", "B", "Q"], [1.0 / SPOTS[n] for n in "ABQ"], "WorstOf",
        dates[-1], ts.PayoffStructure([0.0, 0.6, 0.6000001, 1e6], [0.0, 60.0, 100.0, 100.0]), 100.0, [1.0] * 3, True,
        2.0, [0.8] * 3, True, dates, [days(91 * q + 2) for q in range(2, 5)])
    data.spec = later.convertIntoRainbowSpecification()
    data.param = mc_parameter(paths=20000, threads=2, seed=23)
    alone = ts.BasePricer.price(data)
    error = math.hypot(res.getPriceStdError(), alone.getPriceStdError())
    assert abs(res.getPrice() - alone.getPrice()) < 3.0 * error
    assert 0.0 < error < 0.2
    # The worst at 70%: no coupon, one remembered; the next coupon date pays
    # two coupons where the later certificate pays one, so it is worth more.
    res, _ = priced_after_the_first_observation({"A": 1.05, "B": 0.7, "Q": 1.2}, after=3, paths=20000)
    assert res.getPrice() > alone.getPrice() + 3.0 * math.hypot(res.getPriceStdError(), alone.getPriceStdError())


@pytest.mark.parametrize("paths, error", [
    # No path is refused where it is set.
    (0, "Assertion failed PathGeneratorParameter PathGeneratorParameter_DEFAULT: numberOfSimulations 0 must be from 1 "
        "to 100000000"),
    # One path gave the price with a standard error of 0.0; it has none.
    (1, "Exception numberOfSimulations is 1: one path has no standard error; at least 2 paths are needed."),
])
def test_fewer_than_two_paths_are_refused(tmp_path, monkeypatch, paths, error):
    monkeypatch.chdir(tmp_path)  # the failure dump
    with pytest.raises(RuntimeError, match="^" + error + ": "):
        ts.BasePricer.price(call_data(0.2, ts.PricingRequest(), paths))
    # Two paths give a standard error that is a number.
    results = ts.BasePricer.price(call_data(0.2, ts.PricingRequest(), 2))
    assert math.isfinite(results.getPriceStdError())


UP, AT90, AT70, AT50 = ({"A": 1.05, "B": w, "Q": 1.2} for w in (1.0, 0.9, 0.7, 0.5))


@pytest.mark.parametrize("observations, fixing, expected", [
    # Redeemed on the valuation day: 100 and the coupon of 2, two days later.
    ([91, 182, 273, 364], (0, UP), lambda v: discounted(102.0, v, days(93))),
    # The same fixing stamped at the close counts for the day.
    ([91, 182, 273, 364], (17, UP), lambda v: discounted(102.0, v, days(93))),
    # On the expiry: the coupon and the final payoff of the fixed level.
    ([91], (0, UP), lambda v: discounted(102.0, v, days(93))),
    ([91], (0, AT90), lambda v: 100.0 + discounted(2.0, v, days(93))),
    ([91], (0, AT70), lambda v: 100.0),
    ([91], (0, AT50), lambda v: 50.0),
    # Without its fixing the day is still ahead: the spots (all at their
    # start, the worst at 100 %) decide it.
    ([91], None, lambda v: discounted(102.0, v, days(93))),
])
def test_the_valuation_days_fixing_decides_its_observation(observations, fixing, expected):
    """Valued on an observation day whose fixing redeems it, the autocallable
    once priced the coupon alone (the redemption lost), and a fixing that
    missed the coupon was overruled by the spot: the fixing decides, exactly."""
    val = days(91)
    fixings = [] if fixing is None else [(stamp(91, hour=fixing[0], minute=30 if fixing[0] else 0), fixing[1])]
    res, _ = valued(val, fixings, spec=certificate(observations))
    assert res.getPrice() == pytest.approx(expected(val), rel=1e-13, abs=1e-12)
    assert res.getPriceStdError() == 0.0


@pytest.mark.parametrize("levels", [AT70, AT90])
def test_the_valuation_days_fixing_prices_as_a_fixing_of_the_morning(levels):
    """Valued at midnight of the first observation day with its fixing, the
    autocallable is the one valued at noon, when that observation has passed:
    with the coupon missed (and remembered) it once priced 103.08 against
    97.95."""
    midnight, _ = valued(days(91), [(days(91), levels)], paths=20000, seed=23)
    noon, _ = valued(stamp(91, hour=12), [(days(91), levels)], paths=20000, seed=29)
    error = math.hypot(midnight.getPriceStdError(), noon.getPriceStdError())
    assert 0.0 < error < 0.2
    assert abs(midnight.getPrice() - noon.getPrice()) < 3.0 * error


@pytest.mark.parametrize("later", [
    [(days(91), UP)],                      # a redemption on the next observation
    [(days(91), AT70), (days(182), UP)],   # a missed coupon, then a redemption
    [(days(40), AT50)],                    # a row on no observation day (read by nothing before either)
])
def test_fixings_after_the_valuation_date_are_not_used(later):
    """A fixing row of a later day once counted as a recorded barrier hit
    while the paths paid (98.21 without it, 21.11 with it). Valued on day 30
    of a full history, the product prices bit for bit as without the rows
    after that day."""
    history = [(days(30), UP)]
    without, _ = valued(days(30), history)
    with_later, _ = valued(days(30), history + later)
    assert entries(with_later) == entries(without)
    assert 95.0 < without.getPrice() < 108.0


@pytest.mark.parametrize("val", [days(365), stamp(364, hour=12), days(366)])
@pytest.mark.parametrize("last, expected", [
    (UP, 102.0),    # redeemed on the last observation: 100 and the coupon
    (AT90, 2.0),    # the coupon; the final payoff was paid on the expiry
    (AT70, 0.0),    # nothing: the coupon missed, the final payoff paid
])
def test_a_worst_of_past_its_last_observation_prices_what_it_still_pays(val, last, expected):
    """Valued the day after its last observation, or at noon on it, with the
    payments two days after it, the worst-of once priced 0.0 as expired; at
    00:00 on the payment day it failed for want of a date to simulate to, and
    is worth the payment itself."""
    fixings = [(days(91), AT90), (days(182), AT90), (days(273), AT90), (days(364), last)]
    res, _ = valued(val, fixings)
    assert res.getPrice() == pytest.approx(discounted(expected, val, days(366)), rel=1e-13, abs=1e-12)
    assert res.getPriceStdError() == 0.0
    assert res.getMessage() == ""


def test_a_worst_of_after_its_last_payment_is_worth_zero():
    fixings = [(days(91), AT90), (days(182), AT90), (days(273), AT90), (days(364), UP)]
    res, _ = valued(days(367), fixings)
    assert res.getPrice() == 0.0
    assert res.getMessage() == ("Valuation Date after the instrument expiry! WOA expired on 2025-Mar-14 00:00:00 "
                                "and made its last payment on 2025-Mar-16 00:00:00, before the valuation date "
                                "2025-Mar-17 00:00:00; priced at 0.")
    rainbow = autocallable().convertIntoRainbowSpecification()
    assert rainbow.getExpiry() == days(364) and rainbow.getLastPaymentDate() == days(366)
    assert autocallable().getLastPaymentDate() == days(366)


@pytest.mark.parametrize("level, shown", [(0.0, "0"), (-0.5, "-25")])
def test_a_member_fixed_at_or_below_zero_is_refused(level, shown):
    """A worst-of with B fixed at 0 or below once priced 103.30 with no
    message; a level of an equity must be above 0. B's spot is 50, so the
    level -0.5 of it is -25."""
    fixings = [(days(91), {"A": 1.05, "B": level, "Q": 1.2})]
    with pytest.raises(RuntimeError, match="the fixing of B on 2024-Jun-14 00:00:00 is %s: a level of an equity or "
                                           "index must be above 0" % shown):
        valued(days(92), fixings)
    # A tiny level is a level; a row after the valuation day is not read.
    res, _ = valued(days(92), [(days(91), {"A": 1.05, "B": 1e-9, "Q": 1.2})], paths=200)
    assert math.isfinite(res.getPrice())
    res, _ = valued(days(30), [(days(91), {"A": 1.05, "B": level, "Q": 1.2})], paths=200)
    assert math.isfinite(res.getPrice())
