import gc
import math

import pytest

import tessrin_swig as ts


def at(y, m, d):
    return ts.ptime(y, m, d, 0, 0, 0)


CALC = at(2024, 3, 1)
CURVES = at(2024, 1, 15)


def yf(a, b):
    return ts.DayCounter(ts.DayCounterType.Act365Fixed).yf(a, b)


def flat(obj_id, rate, ref=CURVES):
    end = at(2074, 1, 15)
    return ts.DiscountCurve(obj_id, ref, [ref, end], [1.0, math.exp(-rate * yf(ref, end))],
                            ts.DayCounterType.Act365Fixed)


class TableSpots(ts.SpotInterface):
    """A host's spot source: fixed spots, recording what the library asks."""

    def __init__(self, spots, fx_spots=None):
        super().__init__()
        self.spots = dict(spots)
        self.fx_spots = dict(fx_spots or {})
        self.asked = []

    def getReferenceSpot(self, udlKey, timeStamp):
        self.asked.append((udlKey, timeStamp.to_string()))
        return self.spots.get(udlKey, -1.0)

    def getReferenceFxSpot(self, baseCurr, quoteCurr, timeStamp):
        self.asked.append(("fx", baseCurr + ":" + quoteCurr))
        return self.fx_spots.get(baseCurr + ":" + quoteCurr, -1.0)


def market():
    mkt = ts.InMemoryInterface(False)
    env = ts.InMemoryInterface(False)
    mkt.addObject(flat("EUR-OIS", 0.03))
    mkt.addObject(flat("USD-OIS", 0.05))
    mkt.addObject(flat("SX5E-BORROW", 0.002))
    env.addObject(ts.DefaultCurrencyMapping("DefaultDiscountMapping_DEFAULT", {"EUR": "EUR-OIS", "USD": "USD-OIS"}))
    env.addObject(ts.IrUnderlying("EUR-OIS", "EUR-OIS", "A", "Act360", "ModifiedFollowing"))
    eq = ts.EquityUnderlying("SX5E")
    eq.setCurrency("EUR")
    eq.irKey = "EUR-OIS"
    eq.borrowKey = "SX5E-BORROW"
    env.addObject(eq)
    fx = ts.FxUnderlying("EURUSD")
    fx.setCurrency("USD")
    fx.setBaseCurrency("EUR")
    fx.quoteCurrIrKey = "USD-OIS"
    fx.baseCurrIrKey = "EUR-OIS"
    env.addObject(fx)
    env.addObject(ts.CurrencyFxUnderlyingMapping("EUR:USD", "EURUSD"))
    return mkt, env


def test_default_parameter_manager_hands_out_most_derived_parameters():
    pm = ts.ParameterManager()
    store = pm.getParameterInterface()
    assert isinstance(store, ts.BaseInterface)
    cases = [
        ("PdePricingParameter_DEFAULT", ts.PdePricingParameter),
        ("PdePricingParameter_ImpliedVol", ts.PdePricingParameter),
        ("PricingParameter_DEFAULT", ts.PricingParameter),
        ("MonteCarloPricingParameter_LVMC_MultiMemoryExpress", ts.MonteCarloPricingParameter),
        ("BondPricingParameter_DEFAULT", ts.BondPricingParameter),
        ("CallableBondPdePricingParameter_DEFAULT", ts.CallableBondPdePricingParameter),
        ("InterestRateSwapPricingParameter_DEFAULT", ts.InterestRateSwapPricingParameter),
    ]
    for obj_id, cls in cases:
        p = pm.getPricingParameter(obj_id)
        assert type(p) is cls, obj_id
        assert p.getObjectId() == obj_id
    # the callable-bond parameter is also found under the id earlier stores used
    assert pm.getPricingParameter("CalableBondPricingParameter_DEFAULT").getObjectId() == \
        "CallableBondPdePricingParameter_DEFAULT"
    implied = pm.getPricingParameter("PdePricingParameter_ImpliedVol")
    assert (implied.nSpotSteps, implied.nTimeStepsPerYear, implied.nStdDev) == (60, 20, 3.0)
    mc = pm.getPricingParameter("MonteCarloPricingParameter_HESTON_MultiMemoryExpress")
    assert mc.mcParam.numberOfSimulations == 50000
    assert mc.spotShift == 0.01 and mc.volShift == 0.01


def test_parameter_lookups_report_missing_ids_and_bad_factors():
    pm = ts.ParameterManager()
    with pytest.raises(RuntimeError, match="No object with id NOPE and object type PRICING_PARAMETER could be found"):
        pm.getPricingParameter("NOPE")
    with pytest.raises(RuntimeError, match="No object with id NOPE and object type CALIBRATION_PARAMETER"):
        pm.getCalibrationParameter("NOPE")
    for factor in (0.0, -2.0, float("nan")):
        with pytest.raises(RuntimeError, match="scenario factor must be a positive number"):
            ts.ParameterManager(None, None, factor)
    with pytest.raises(TypeError):
        pm.getPricingParameter(5)


def test_parameter_manager_over_a_callers_store():
    store = ts.InMemoryInterface(False)
    own = ts.PricingParameter("MY_PARAM")
    own.spotShift = 0.02
    store.addObject(own)
    store.addObject(ts.LevenbergMarquardtParameter("LM"))
    pm = ts.ParameterManager(store)
    assert pm.getPricingParameter("MY_PARAM").spotShift == 0.02
    # No default parameters in a store the caller gave.
    with pytest.raises(RuntimeError, match="PricingParameter_DEFAULT"):
        pm.getPricingParameter("PricingParameter_DEFAULT")
    lm = pm.getCalibrationParameter("LM")
    assert type(lm) is ts.BaseParameter
    assert lm.getClassName() == "LevenbergMarquardtParameter"
    # The environment went into the same store.
    assert store.getObject(":EUROPEAN_PV:", "PRODUCT_PRICER_MAPPING", CALC).getObjectId() == ":EUROPEAN_PV:"


def test_market_data_manager_reads_spots_and_curves():
    mkt, env = market()
    spots = TableSpots({"SX5E": 100.0, "EURUSD": 1.1})
    mdm = ts.MarketDataManager(mkt, env, spots, CALC)
    assert mdm.getSpot("SX5E") == 100.0
    assert spots.asked[-1] == ("SX5E", CALC.to_string())
    assert mdm.getDiscountCurve("EUR-OIS").getObjectId() == "EUR-OIS"
    assert mdm.getDefaultDiscountCurve("USD").getObjectId() == "USD-OIS"
    assert mdm.getDiscountCurve("ISS", "eur", "SENIOR_UNSECURED").getObjectId() == "EUR-OIS"
    assert mdm.getDividendTable("NONE") is None
    assert mdm.getCurrency("EURUSD") == "USD"
    assert mdm.getUnderlyingType("SX5E") == "EQUITY"
    assert mdm.getEquityUnderlying("SX5E").irKey == "EUR-OIS"
    assert mdm.getDefaultIrUnderlying("EUR").getObjectId() == "EUR-OIS"
    assert mdm.getFxUnderlying("EURUSD").getObjectId() == "EURUSD"
    assert mdm.getFxUnderlying(ts.Currency("EUR"), ts.Currency("USD")).getObjectId() == "EURUSD"
    with pytest.raises(RuntimeError, match="^Assertion failed Requested underlying is not of type FxUnderlying"):
        mdm.getFxUnderlying("SX5E")
    assert isinstance(mdm.getMarketDataInterface(), ts.BaseInterface)

    t = at(2025, 3, 1)
    T = yf(CALC, t)
    fwd = mdm.getForwardCurve("SX5E")
    assert fwd.value(CALC, t) == pytest.approx(100.0 * math.exp((0.03 - 0.002) * T), rel=1e-12)
    assert mdm.getForwardCurve("SX5E", 80.0).value(CALC, t) == pytest.approx(80.0 * math.exp((0.03 - 0.002) * T),
                                                                           rel=1e-12)
    fx = mdm.getForwardCurve("EURUSD")
    assert fx.value(CALC, t) == pytest.approx(1.1 * math.exp((0.05 - 0.03) * T), rel=1e-12)

    with pytest.raises(RuntimeError, match="No spot found for underlying DAX and calcDate_ 20240301T000000"):
        mdm.getSpot("DAX")
    mdm.setCalcDate(at(2024, 1, 1))  # before the curves' reference date
    with pytest.raises(RuntimeError, match="No valid object with id EUR-OIS"):
        mdm.getDiscountCurve("EUR-OIS")


def test_errors_in_the_python_spot_source_reach_python():
    mkt, env = market()

    class Failing(ts.SpotInterface):
        def getReferenceSpot(self, udlKey, timeStamp):
            raise KeyError(udlKey)

    class WrongKind(ts.SpotInterface):
        def getReferenceSpot(self, udlKey, timeStamp):
            return "a hundred"

    with pytest.raises(RuntimeError, match="KeyError: 'SX5E'"):
        ts.MarketDataManager(mkt, env, Failing(), CALC).getSpot("SX5E")
    with pytest.raises(RuntimeError, match="type mismatch"):
        ts.MarketDataManager(mkt, env, WrongKind(), CALC).getForwardCurve("SX5E")
    with pytest.raises(RuntimeError):
        ts.SpotInterface()  # abstract: only subclasses are made


def test_manager_keeps_the_spot_source_alive():
    mkt, env = market()
    mdm = ts.MarketDataManager(mkt, env, TableSpots({"SX5E": 42.0}), CALC)
    gc.collect()
    assert mdm.getSpot("SX5E") == 42.0


def test_market_data_manager_needs_all_sources():
    mkt, env = market()
    spots = TableSpots({})
    for args, message in [((None, env, spots), "mkt must not be NULL!"),
                          ((mkt, None, spots), "env must not be NULL!"),
                          ((mkt, env, None), "spot must not be NULL!")]:
        with pytest.raises(RuntimeError, match=message):
            ts.MarketDataManager(*args, CALC)


def test_specification_manager_adds_and_finds_specifications():
    store = ts.InMemoryInterface(False)
    sm = ts.SpecificationManager(store)
    spec = ts.EuropeanVanillaSpecification("E1", "ISS", "NONE", "EUR", "SX5E", "C", at(2025, 6, 20), 100.0)
    sm.addSpecification(spec)
    found = sm.getSpecification("E1", CALC)
    assert found.getObjectId() == "E1"
    sm.prepareObjects(["E1"], CALC)
    sm.prepareAllObjects(["E1"], CALC, at(2024, 6, 1))
    with pytest.raises(RuntimeError, match="No object with id E2 and object type SPECIFICATION"):
        sm.getSpecification("E2", CALC)
    specs = ts.vectorBaseSpecification()
    with pytest.raises(RuntimeError, match="Not yet implemented!"):
        sm.getSpecifications(specs, ".*", ".*", ".*", ".*")
    assert len(specs) == 0
    with pytest.raises(RuntimeError, match="specification interface must not be null"):
        ts.SpecificationManager(None)
    with pytest.raises(RuntimeError, match="read only"):
        ts.SpecificationManager(ts.InMemoryInterface(True)).addSpecification(spec)


def test_market_data_manager_hands_out_volatility_surfaces():
    mkt, env = market()
    stored = ts.VolatilitySurface("SX5E-VOL", CURVES, ts.EquityForwardCurve(CURVES, 100.0), "Act365Fixed",
                                  ts.VolatilityParametrizationFlat(0.25))
    mkt.addObject(stored)
    eq = ts.EquityUnderlying("VOLEQ")
    eq.setCurrency("EUR")
    eq.irKey = "EUR-OIS"
    eq.volKey = "SX5E-VOL"
    env.addObject(eq)
    mdm = ts.MarketDataManager(mkt, env, TableSpots({"VOLEQ": 120.0}), CALC)
    # The load-time stickiness binds the surface to the underlying's forward curve.
    surface = mdm.getVolatilitySurface("VOLEQ")
    assert surface.getClassName() == "VolatilitySurfaceShiftedFwd"
    assert surface.getObjectId() == "SX5E-VOL"
    assert surface.getForwardCurve().getRefDate() == CALC
    assert surface.calcImpliedVol(CALC, at(2025, 3, 1), 1.0) == pytest.approx(0.25, abs=1e-15)
    # A stored surface by its key comes as it is.
    plain = mdm.getVolatilityObject("SX5E-VOL")
    assert plain.getClassName() == "VolatilitySurface"
    assert plain.getForwardCurve().getRefDate() == CURVES
    with pytest.raises(RuntimeError, match="^Exception No object with id NOPE"):
        mdm.getVolatilityObject("NOPE")
    with pytest.raises(RuntimeError, match="^Exception No spot found for underlying VOLEQ"):
        ts.MarketDataManager(mkt, env, TableSpots({}), CALC).getVolatilitySurface("VOLEQ")
