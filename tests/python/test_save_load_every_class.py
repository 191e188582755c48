"""Every persistent class that Python can make goes through the save and load
of its declared class, and every declared class writes its files atomically.

The objects come from the builders of the tests of each area; each is saved
through its declared class, loaded back and compared by the proxy class that
the load hands out, by its JSON text and by a few fields."""
import json
import os
import re
import runpy

import pytest

import tessrin_swig as ts

import test_black76 as black76
import test_bond_pricers as bond_pricers
import test_bonds as bonds
import test_callable_bond_pde as callable_pde
import test_forward_calibration as forward_calibration
import test_local_vol_mc_data as lv_mc
import test_local_vol_pde_data as lv_pde
import test_models as models
import test_rate_options as rate_options
from test_rate_options import market  # noqa: F401 (the rates market fixture)
import test_rates_specification as rates_spec
import test_specification as specification
import test_structured_products as structured
import test_volatility as volatility
import test_volatility_calibration as vol_calibration


def tmp(request):
    return request.getfixturevalue("tmp_path")


def from_document(request, make_document):
    """A model that Python cannot construct, read from its persisted form."""
    folder = tmp(request)
    doc = make_document(folder)
    path = str(folder / "model-doc.json")
    with open(path, "w") as f:
        json.dump(doc, f)
    return ts.BaseModel.load(path)


def hull_white_document(folder):
    """A Hull-White model with constant coefficients, in the file form of the short-rate models (the CIR
    model's, with the Hull-White parameter set in place of the CIR one)."""
    doc = callable_pde.cir_document(folder)
    doc["value0"]["polymorphic_name"] = "Finance::HullWhiteModel"
    data = doc["value0"]["ptr_wrapper"]["data"]
    data["value0"]["value0"]["modelT_"] = "HULL_WHITE"
    data["value0"]["value0"]["value0"]["objId_"] = "HW"
    empty = {"polymorphic_id": 0}
    params = {"cereal_class_version": 0,
              "HullWhiteParameters": {"cereal_class_version": 0, "dsc_": empty, "r0_": 0.03},
              "x0_": 0.0, "meanRev_": 0.04, "sigma_": 0.0085, "alpha_": empty, "df_": empty}
    data["params_"] = {"polymorphic_id": 2147483650, "polymorphic_name": "Finance::HullWhiteParametersConstCoeff",
                       "ptr_wrapper": {"id": 2147483650, "data": params}}
    return doc


def volatility_calibration_data(folder):
    fwd, dsc = vol_calibration.market()
    data = ts.VolatilityCalibrationData()
    data.calDate, data.calibrator = vol_calibration.VAL, "VolatilityCalibrator"
    data.calibrationRequest = ts.VolatilityCalibrationRequest("REQ")
    data.quoteTable = ts.QuoteTable.load(vol_calibration.quote_file(folder / "quotes.json", fwd, dsc))
    data.fwdCurve, data.dsc, data.param = fwd, dsc, vol_calibration.keep_all()
    return data


def surface():
    return ts.VolatilitySurface("SX5E-VOL", volatility.REF, ts.EquityForwardCurve(volatility.REF, 100.0),
                                "Act365Fixed", ts.VolatilityParametrizationFlat(0.2))


def interest_rate_swap():
    return ts.InterestRateSwapSpecification("SW", "", "none", "eur", rates_spec.d(2025, 1, 15),
                                            rates_spec.fixed_leg(), rates_spec.float_leg())


def interest_rate_swap_data():
    data = ts.InterestRateSwapPricingData()
    data.valDate = rates_spec.d(2024, 1, 2)
    data.spec = interest_rate_swap()
    return data


def combo_data():
    combo = ts.ComboPricingData()
    combo.valDate = black76.REF
    combo.spec = ts.ComboSpecification("C1", [specification.european()], [2.0])
    return combo


def linker_data():
    # The linker's own specification has no file form; the data is saved with a plain bond.
    data = ts.InflationLinkedBondPricingData()
    data.valDate = bond_pricers.VAL
    data.spec = bond_pricers.fixed_bond()
    data.inflationFwdCurve = bond_pricers.index_curve(110.0)
    return data


def callable_data():
    data = callable_pde.market_data()
    data.spec = callable_pde.bond([callable_pde.at(2026, 1, 15)], [101.0])
    return data


def sv_data():
    data = ts.StochasticVolMonteCarloPricingData()
    data.valDate = lv_mc.VAL
    data.spec = ts.RainbowSpecification("R1", "", "NONE", "EUR", lv_mc.EXPIRY, [], [])
    return data


EXAMPLES = os.path.join(os.path.dirname(__file__), "..", "..", "examples")


def calibration_data(example, request, valuation):
    """The data that the calibration road gathers for the request of an example's market."""
    ex = runpy.run_path(os.path.join(EXAMPLES, example), run_name="example")
    market, parameters = request(ex, valuation)
    return ts.BaseCalibrator.getCalibrationData(valuation, market[0], market[1], parameters, ts.CalibrationStorage())


def hull_white_road(ex, valuation):
    market, _spots = ex["build_market"](valuation, ex["QUOTED_VOLS"])
    parameters = ts.InMemoryInterface(False)
    parameters.addObject(ts.HullWhiteCalibrationParameter())
    return (ex["request_for"](0), market), ts.ParameterManager(parameters)


def yield_curve_road(ex, valuation):
    store, _mids = ex["build_market"](valuation)
    market = ts.MarketDataManager(store, ts.InMemoryInterface(False), ex["NoSpots"](), valuation)
    request = ts.YieldCurveCalibRequest()
    request.calibrationSetId_ = 7
    request.paramId_ = "YieldCurveCalibrationParameter_DEFAULT"
    request.setCurve("EUR_DSC", ts.DayCounterType.Act365Fixed, ts.InterpolationType.LINEARLOG,
                     ts.ExtrapolationType.LINEARLOG, "")
    return (request, market), ts.ParameterManager()


def rates_option_data(request, spec):
    """The data that the pricing road gathers for a rates option in the rates market."""
    m = request.getfixturevalue("market")
    return ts.BasePricer.getPricingData(spec, rate_options.REF, m["pr"], m["mdm"], m["pm"], m["store"])


# (declared class, builder taking the test's request, class of the object, proxy class that load returns): a
# specification comes back as the proxy of its own class, so that it is taken wherever that class is.
CASES = [
    (ts.BaseModel, lambda p: ts.BaseModel(), "BaseModel", ts.BaseModel),
    (ts.BaseModel, lambda p: from_document(p, models.heston_document), "HestonModel", ts.BaseModel),
    (ts.BaseModel, lambda p: from_document(p, callable_pde.cir_document), "CIRModel", ts.BaseModel),
    (ts.BaseModel, lambda p: from_document(p, hull_white_document), "HullWhiteModel", ts.BaseModel),
    (ts.BaseSpecification, lambda p: specification.european(), "EuropeanVanillaSpecification",
     ts.EuropeanVanillaSpecification),
    (ts.BaseSpecification,
     lambda p: ts.AmericanVanillaSpecification("A1", "ISS", "EQUITY", "USD", "SPX", "P", specification.EXPIRY, 95.0),
     "AmericanVanillaSpecification", ts.AmericanVanillaSpecification),
    (ts.BaseSpecification, lambda p: lv_pde.barrier(), "BarrierSpecification", ts.BarrierSpecification),
    (ts.BaseSpecification, lambda p: structured.risk_control(), "AsianRiskControlSpecification",
     ts.AsianRiskControlSpecification),
    (ts.BaseSpecification, lambda p: ts.ExpressPlusSpecification(*structured.express_args()),
     "ExpressPlusSpecification", ts.ExpressPlusSpecification),
    (ts.BaseSpecification,
     lambda p: ts.RainbowSpecification("R1", "", "NONE", "EUR", specification.EXPIRY, [], [], 2.0),
     "RainbowSpecification", ts.RainbowSpecification),
    (ts.BaseSpecification,
     lambda p: ts.ComboSpecification("C1", [specification.european(), specification.european()], [1.0, 2.0]),
     "ComboSpecification", ts.ComboSpecification),
    (ts.BaseSpecification, lambda p: bonds.explicit_bond(), "BondSpecification", ts.BondSpecification),
    (ts.BaseSpecification, lambda p: callable_pde.bond([callable_pde.at(2026, 1, 15)], [101.0]),
     "CallableBondSpecification", ts.CallableBondSpecification),
    (ts.BaseSpecification, lambda p: interest_rate_swap(), "InterestRateSwapSpecification",
     ts.InterestRateSwapSpecification),
    (ts.BaseSpecification, lambda p: rate_options.swaption(), "SwaptionSpecification", ts.SwaptionSpecification),
    (ts.BaseSpecification,
     lambda p: ts.InterestRateBasisSwapSpecification("B", "", "NONE", "EUR", rates_spec.d(2025, 1, 15),
                                                     rates_spec.float_leg(), rates_spec.float_leg(),
                                                     rates_spec.fixed_leg(0.0025), "", 0, 0),
     "InterestRateBasisSwapSpecification", ts.InterestRateBasisSwapSpecification),
    (ts.BaseSpecification,
     lambda p: ts.DepositSpecification("D", "", "none", "eur", rates_spec.d(2023, 6, 29), rates_spec.d(2023, 7, 3),
                                       rates_spec.d(2023, 8, 3), 1.0, 0.035, "act360"),
     "DepositSpecification", ts.DepositSpecification),
    (ts.BasePricingData, lambda p: black76.pricing_data(104.0, "C", black76.full_request()), "Black76PricingData",
     ts.Black76PricingData),
    (ts.BasePricingData, lambda p: lv_pde.pde_data(), "LocalVolPdePricingData", ts.LocalVolPdePricingData),
    (ts.BasePricingData, lambda p: callable_data(), "CallableBondPdePricingData", ts.CallableBondPdePricingData),
    (ts.BasePricingData, lambda p: lv_mc.mc_data(), "LocalVolMonteCarloPricingData",
     ts.LocalVolMonteCarloPricingData),
    # Tried before the local-volatility Monte Carlo data it derives from, so it keeps its own proxy.
    (ts.BasePricingData, lambda p: sv_data(), "StochasticVolMonteCarloPricingData",
     ts.StochasticVolMonteCarloPricingData),
    (ts.BasePricingData, lambda p: combo_data(), "ComboPricingData", ts.ComboPricingData),
    (ts.BasePricingData, lambda p: interest_rate_swap_data(), "InterestRateSwapPricingData",
     ts.InterestRateSwapPricingData),
    (ts.BasePricingData, lambda p: bond_pricers.bond_data(), "BondPricingData", ts.BondPricingData),
    (ts.BasePricingData, lambda p: linker_data(), "InflationLinkedBondPricingData",
     ts.InflationLinkedBondPricingData),
    (ts.BasePricingData, lambda p: rates_option_data(p, rate_options.cap()), "AnalyticCapPricingData",
     ts.BasePricingData),
    (ts.BasePricingData, lambda p: rates_option_data(p, rate_options.swaption()), "ZureduzaDwaptionPricingData",
     ts.BasePricingData),
    (ts.BaseCalibrationData, lambda p: forward_calibration.forward_data(tmp(p)), "ForwardCalibrationData",
     ts.ForwardCalibrationData),
    (ts.BaseCalibrationData, lambda p: volatility_calibration_data(tmp(p)), "VolatilityCalibrationData",
     ts.VolatilityCalibrationData),
    (ts.BaseCalibrationData,
     lambda p: calibration_data("hull_white_calibration.py", hull_white_road, ts.ptime(2024, 1, 15, 0, 0, 0)),
     "HullWhiteCalibrationData", ts.BaseCalibrationData),
    (ts.BaseCalibrationData,
     lambda p: calibration_data("yield_curve_calibration.py", yield_curve_road, ts.ptime(2024, 1, 2, 0, 0, 0)),
     "YieldCurveCalibrationData", ts.BaseCalibrationData),
    (ts.PricingResults, lambda p: ts.BasePricer.price(black76.pricing_data(104.0, "C", black76.full_request())),
     "PricingResults", ts.PricingResults),
    (ts.VolatilitySurface, lambda p: surface(), "VolatilitySurface", ts.VolatilitySurface),
    (ts.VolatilitySurface,
     lambda p: ts.VolatilitySurface.createVolatilitySurfaceShiftedFwd(
         surface(), ts.EquityForwardCurve(volatility.REF, 110.0)),
     "VolatilitySurfaceShiftedFwd", ts.VolatilitySurface),
]


def root_class(text):
    """The class that a document names at its root, or None when it is the declared class."""
    return json.loads(text)["value0"].get("polymorphic_name")


@pytest.mark.parametrize("declared,build,class_name,proxy", CASES, ids=[c[2] for c in CASES])
def test_save_load_and_compare(request, tmp_path, declared, build, class_name, proxy):
    obj = build(request)
    path = str(tmp_path / "obj.json")
    declared.save(path, obj)
    with open(path) as f:
        saved = f.read()
    # The root names the class unless the object is exactly the declared class.
    expected = None if class_name == declared.__name__ else "Finance::" + class_name
    assert root_class(saved) == expected
    if expected:
        # Written through another declared class, the file is the object's JSON text.
        assert saved == ts.Clonable.getString(obj)
    back = declared.load(path)
    assert type(back) is proxy
    assert back.getClassName() == obj.getClassName()
    assert ts.Clonable.getString(back) == ts.Clonable.getString(obj)
    assert root_class(ts.Clonable.getString(back)) == "Finance::" + class_name
    # Saving what was loaded writes the same file again.
    again = str(tmp_path / "again.json")
    declared.save(again, back)
    with open(again) as f:
        assert f.read() == saved


def test_loaded_fields_match(request, tmp_path):
    """A few fields read through the loaded proxies, beyond the text."""
    path = str(tmp_path / "f.json")
    ts.BasePricingData.save(path, lv_mc.mc_data())
    back = ts.BasePricingData.load(path)
    assert back.param.mcParam.numberOfSimulations == 4321
    assert list(back.qtoCorrs) == [0.0, -0.3]
    assert back.valDate.to_string() == lv_mc.VAL.to_string()
    assert back.fxVols[0] is None and back.fxVols[1].getObjectId() == "FX"

    hull_white = from_document(request, hull_white_document)
    ts.BaseModel.save(path, hull_white)
    model = ts.BaseModel.load(path)
    assert (model.getObjectId(), model.getModelType()) == ("HW", "HULL_WHITE")

    spec = bonds.explicit_bond(250.0)
    ts.BaseSpecification.save(path, spec)
    loaded = ts.BaseSpecification.load(path)
    assert (loaded.getObjectId(), loaded.getCurrency(), loaded.getIssuer()) == ("B1", "EUR", "ISS")
    assert loaded.getExpiry().to_string() == spec.getExpiry().to_string()

    ts.VolatilitySurface.save(path, surface())
    # A flat surface gives its level at any strike and expiry.
    vol = ts.VolatilitySurface.load(path)
    assert vol.getObjectId() == "SX5E-VOL"
    assert vol.calcImpliedVol(volatility.REF, volatility.at(2025, 1, 2), 120.0) == 0.2

    results = ts.BasePricer.price(black76.pricing_data(104.0, "C", black76.full_request()))
    ts.PricingResults.save(path, results)
    assert ts.PricingResults.load(path).getPrice() == results.getPrice()


def edited(text, key, stored, occurrence=0):
    """The JSON text with the first number after the occurrence-th key `key` (its value, or the first element
    of its array) replaced by `stored`."""
    at = -1
    for _ in range(occurrence + 1):
        at = text.index('"%s": ' % key, at + 1)
    match = re.compile(r"-?[0-9][0-9.eE+-]*").search(text, at + len(key) + 3)
    return text[:match.start()] + stored + text[match.end():]


# (declared class, builder, key, occurrence, stored text, error the load raises): a value that the class's
# constructor or setter refuses is refused when a saved file brings it in, and the error names the field.
EDITED = [
    (ts.BaseSpecification, lambda p: bonds.explicit_bond(), "notional_", 0, "0.0",
     r"BondSpecification\(\): Notional must be positive"),
    (ts.BaseSpecification, lambda p: bonds.explicit_bond(), "notional_", 0, "-1.0",
     r"BondSpecification\(\): Notional must be positive"),
    (ts.BaseSpecification, lambda p: bonds.explicit_bond(), "amortizationFactor_", 1, "-1e300",
     r"Coupon amortization factor must not be negative, not -1e\+300"),
    (ts.BaseSpecification, lambda p: bonds.explicit_bond(), "accrualPeriodLength_", 0, "-1e300",
     r"Coupon accrual length must be positive, not -1e\+300"),
    (ts.BaseSpecification, lambda p: interest_rate_swap(), "notional_", 0, "NaN",
     r"notional must be a finite number, not nan"),
    (ts.BaseSpecification, lambda p: specification.european(), "shareRatio_", 0, "-Infinity",
     r"EuropeanVanillaSpecification E1: shareRatio must be a finite number, not -inf"),
    (ts.BaseSpecification, lambda p: ts.ExpressPlusSpecification(*structured.express_args()), "shareRatio_", 0,
     "-Infinity", r"ExpressPlusSpecification XP: shareRatio must be a finite number, not -inf"),
    (ts.BaseSpecification, lambda p: lv_pde.barrier(), "level_", 0, "NaN",
     r"BarrierDefinition: barrier level must be a number, not NaN"),
    (ts.BasePricingData, lambda p: black76.pricing_data(104.0, "C", black76.full_request()), "vegaScale_", 0,
     "Infinity", r"vegaScale must be a finite number, but is inf"),
    (ts.BasePricingData, lambda p: black76.pricing_data(104.0, "C", black76.full_request()), "thetaScale_", 0,
     "NaN", r"thetaScale must be a finite number, but is nan"),
    (ts.BasePricingData, lambda p: linker_data(), "values", 0, "-1.0",
     r"InflationIndexForwardCurve HICP: index level 0 is -1, not a positive finite number"),
    (ts.BaseModel, lambda p: from_document(p, hull_white_document), "meanRev_", 0, "NaN",
     r"HullWhiteParametersConstCoeff: meanRev_ must be a finite number, not nan"),
]


@pytest.mark.parametrize("declared,build,key,occurrence,stored,message", EDITED,
                         ids=["%s-%s" % (e[2], e[4]) for e in EDITED])
def test_edited_file_with_a_refused_value_is_refused(request, tmp_path, declared, build, key, occurrence, stored,
                                                     message):
    path = str(tmp_path / "obj.json")
    declared.save(path, build(request))
    with open(path) as f:
        text = f.read()
    declared.load(path)  # as saved, it loads
    with open(path, "w") as f:
        f.write(edited(text, key, stored, occurrence))
    # The object's own check, after the file and followed by the path to the object read.
    with pytest.raises(RuntimeError, match=r"^JSON file '" + re.escape(path) + r"': (Exception|Assertion failed) .*"
                                           + message + r".*, at value0\.ptr_wrapper\.data"):
        declared.load(path)


DECLARED = [ts.BaseModel, ts.BaseSpecification, ts.BasePricingData, ts.BaseCalibrationData, ts.PricingResults,
            ts.VolatilitySurface]


@pytest.mark.parametrize("declared", DECLARED, ids=[d.__name__ for d in DECLARED])
def test_save_into_a_missing_folder_raises_and_leaves_nothing(tmp_path, declared):
    missing = str(tmp_path / "missing" / "obj.json")
    with pytest.raises(RuntimeError, match="^Exception Cannot open file '.*' for writing"):
        declared.save(missing, None)
    assert os.listdir(str(tmp_path)) == []


def yield_curve_data_with_nul_key():
    data = ts.YieldCurveCalibrationData()
    quotes = ts.mapStringDouble()
    quotes["DEP\x003M"] = 0.03
    data.quotes = quotes
    return data


def results_with_nul_key():
    data = black76.pricing_data(104.0, "C", black76.full_request())
    data.dsc = black76.flat("E\x00UR", 0.02)
    return ts.BasePricer.price(data)


def linker_bond_data():
    data = ts.InflationLinkedBondPricingData()
    data.spec = bond_pricers.linker()
    return data


# An object of each declared class that its save cannot write: a class
# without registration, or a text that a JSON document cannot carry. (No model
# that Python can hold fails to save.)
UNWRITABLE = [
    (ts.BaseSpecification, lambda: ts.AsianVanillaSpecification(),
     "^Exception AsianVanillaSpecification has no file of its own: an instrument of this class is not saved alone"),
    (ts.BasePricingData, linker_bond_data,
     # the bond held inside the data has no file of its own
     "^Exception InflationLinkedBondSpecification has no file of its own: it cannot be saved, nor what holds it: "),
    (ts.BaseCalibrationData, yield_curve_data_with_nul_key, "^Exception Cannot write the text"),
    (ts.PricingResults, results_with_nul_key, "^Exception Cannot write the text"),
    (ts.VolatilitySurface, lambda: ts.VolatilitySurfaceBucketShifted(surface(), [90.0, 110.0], [0.5, 1.0], 0.01),
     "^Exception VolatilitySurfaceBucketShifted has no file of its own: it cannot be saved, nor what holds it: "),
]


@pytest.mark.parametrize("declared,build,message", UNWRITABLE, ids=[u[0].__name__ for u in UNWRITABLE])
def test_failed_save_keeps_the_old_file(tmp_path, declared, build, message):
    path = str(tmp_path / "old.json")
    declared.save(path, None)
    with open(path, "rb") as f:
        before = f.read()
    with pytest.raises(RuntimeError, match=message):
        declared.save(path, build())
    with open(path, "rb") as f:
        assert f.read() == before
    assert os.listdir(str(tmp_path)) == ["old.json"]


def test_issuer_to_credit_mapping_writes_its_clusters():
    """The issuer-to-credit mapping has a JSON text with its registered name and its clusters, each written as its
    own class."""
    mapping = ts.IssuerToCreditMapping()
    mapping.addCluster(ts.CreditCluster("fin", "TR-FIN", "SURV-FIN", [], ["Financial"], []))
    mapping.addCluster(ts.CreditCluster("ger", "TR-GER", "SURV-GER", ["AA", "A"], [], ["GER"]))
    root = json.loads(ts.Clonable.getString(mapping))["value0"]
    assert root["polymorphic_name"] == "Finance::IssuerToCreditMapping"
    data = root["ptr_wrapper"]["data"]
    assert data["BaseObject"]["objId_"] == "ISSUER_CREDIT_MAPPING"
    assert [c["key"] for c in data["clusters_"]] == ["fin", "ger"]
    ger = data["clusters_"][1]["value"]
    assert "polymorphic_name" not in ger
    fields = ger["ptr_wrapper"]["data"]
    assert (fields["id_"], fields["transitionId_"], fields["survivalId_"]) == ("ger", "TR-GER", "SURV-GER")
    assert (fields["ratingFilter_"], fields["sectorFilter_"], fields["countryFilter_"]) == (["A", "AA"], [], ["GER"])


def test_issuer_to_credit_mapping_saves_and_loads(tmp_path):
    """The mapping is saved and loaded as the other persisted classes are; the loaded one maps issuers as before."""
    mapping = ts.IssuerToCreditMapping()
    mapping.addCluster(ts.CreditCluster("fin", "TR-FIN", "SURV-FIN", [], ["Financial"], []))
    mapping.addCluster(ts.CreditCluster("ger", "TR-GER", "SURV-GER", ["AA", "A"], [], ["GER"]))
    path = str(tmp_path / "mapping.json")
    ts.IssuerToCreditMapping.save(path, mapping)
    back = ts.IssuerToCreditMapping.load(path)
    assert isinstance(back, ts.IssuerToCreditMapping)
    assert back.getObjectId() == "ISSUER_CREDIT_MAPPING"
    assert back.getClusterKeys() == ("fin", "ger")
    assert ts.Clonable.getString(back) == ts.Clonable.getString(mapping)
    financial = ts.Issuer("ISS1", "Issuer One", None, "GER", "Financial")
    assert back.getTransitionId(financial) == "TR-FIN"
    assert back.getCluster("ger").getTransitionId() == "TR-GER"
    ts.IssuerToCreditMapping.save(path, None)
    with pytest.raises(RuntimeError, match="the file holds no object"):
        ts.IssuerToCreditMapping.load(path)


# The objects that Python can make but that have no file form, as the README names them: underlyings, issuers,
# combined calendars, the rates quote tables, swap curves, the issuer-to-curve and currency mappings other than the
# credit one, bucket-shifted surfaces and these instruments.
NO_FILE_FORM = {
    "EquityUnderlying", "FxUnderlying", "IrUnderlying", "LiborIndex", "SwapIndex", "Issuer", "CombinedHolidayCalendar",
    "BondQuoteTable", "IrQuoteTable", "SwaptionQuoteTable", "SwapCurve", "IssuerDiscountMapping",
    "IssuerLiborCurveMapping", "IssuerSwapCurveMapping", "CurrencyFxUnderlyingMapping", "DefaultCurrencyMapping",
    "VolatilitySurfaceBucketShifted", "AsianVanillaSpecification", "CapSpecification", "ConvertibleBondSpecification",
    "InflationLinkedBondSpecification", "InterestRateFutureSpecification", "MemoryExpressSpecification",
    "MultiMemoryExpressSpecification"}


def test_the_objects_without_file_form_are_those_the_readme_names(tmp_path):
    """Every concrete proxy class of the instruments, pricing data, market data, calibration data and reference
    data is looked up by its file name: a class without a file form is an unknown class name on loading (and
    raises "... has no file of its own" on saving)."""
    import inspect
    bases = (ts.BaseSpecification, ts.BasePricingData, ts.MarketDataObject, ts.BaseCalibrationData, ts.BaseModel,
             ts.HolidayCalendar, ts.BaseUnderlying, ts.Issuer, ts.IssuerToCreditMapping, ts.IssuerDiscountMapping,
             ts.IssuerLiborCurveMapping, ts.IssuerSwapCurveMapping, ts.CurrencyFxUnderlyingMapping,
             ts.DefaultCurrencyMapping)
    # Abstract bases that no file names.
    abstract = {"BaseSpecification", "BasePricingData", "MarketDataObject", "BaseCalibrationData", "BaseModel",
                "HolidayCalendar", "BaseUnderlying", "ForwardCurve", "QuoteTable", "BaseDatedCurve",
                "AbstractCapletVolatilitySurface", "AbstractSwaptionVolatilityCube", "RatingTransitionBase"}
    path = str(tmp_path / "probe.json")
    unknown = set()
    for name, cls in sorted(vars(ts).items()):
        if not inspect.isclass(cls) or not issubclass(cls, bases) or name in abstract:
            continue
        with open(path, "w") as f:
            json.dump({"value0": {"polymorphic_id": 2147483649, "polymorphic_name": "Finance::" + name,
                                  "ptr_wrapper": {"id": 2147483649, "data": {}}}}, f)
        with pytest.raises(RuntimeError) as error:
            ts.BaseSpecification.load(path)
        if "unknown class name 'Finance::%s'" % name in str(error.value):
            unknown.add(name)
    assert unknown == NO_FILE_FORM


def data_table():
    table = ts.DataTable("T")
    table.addDoubleColumn("x", [1.0, 2.0])
    return table


# Files of one class each (saved through their declared class), the Python class that stands for the object, and
# the name of its class.
OTHER_CLASS_FILES = [
    (ts.DataTable, lambda p: data_table(), ts.DataTable, "DataTable"),
    (ts.BaseModel, lambda p: ts.BaseModel(), ts.BaseModel, "BaseModel"),
    (ts.PricingResults, lambda p: ts.PricingResults(), ts.PricingResults, "PricingResults"),
    (ts.VolatilitySurface, lambda p: surface(), ts.VolatilitySurface, "VolatilitySurface"),
    (ts.BaseSpecification, lambda p: specification.european(), ts.EuropeanVanillaSpecification,
     "EuropeanVanillaSpecification"),
    (ts.BasePricingData, lambda p: lv_mc.mc_data(), ts.LocalVolMonteCarloPricingData, "LocalVolMonteCarloPricingData"),
    (ts.BaseCalibrationData, lambda p: volatility_calibration_data(tmp(p)), ts.VolatilityCalibrationData,
     "VolatilityCalibrationData"),
    (ts.VolatilityCalibrationResult, lambda p: ts.VolatilityCalibrationResult("R"), ts.VolatilityCalibrationResult,
     "VolatilityCalibrationResult"),
]
# Every load: of a class saved as its own type, of a base, of a class that inherits its base's load, and the loads
# written for one class.
LOADERS = [ts.DataTable, ts.BaseModel, ts.PricingResults, ts.VolatilitySurface, ts.BaseSpecification,
           ts.EuropeanVanillaSpecification, ts.BasePricingData, ts.LocalVolMonteCarloPricingData,
           ts.LocalVolPdePricingData, ts.BaseCalibrationData, ts.VolatilityCalibrationData,
           ts.VolatilityCalibrationResult, ts.QuoteTable, ts.EquityOptionQuoteTable]


@pytest.mark.parametrize("declared,build,proxy,held", OTHER_CLASS_FILES, ids=[c[3] for c in OTHER_CLASS_FILES])
def test_a_file_of_another_class_is_refused_naming_both_classes(request, tmp_path, declared, build, proxy, held):
    """A DataTable file read by VolatilityCalibrationResult.load was refused as "member 'BaseObject' is missing, at
    value0.ptr_wrapper.data", naming neither class, and so were files that name no class read by the loads of a
    base and by the loads a class inherits; a file that names its class, read by a load a class inherits, was
    refused naming the base whose reader refused it, not the class loaded with."""
    path = str(tmp_path / "other.json")
    declared.save(path, build(request))
    for loader in LOADERS:
        if issubclass(proxy, loader):
            assert loader.load(path).getClassName() == held
            continue
        with pytest.raises(RuntimeError) as raised:
            loader.load(path)
        message = str(raised.value)
        # The class loaded with, whichever base's reader refuses the file.
        named = [c.__name__ for c in loader.__mro__ if c.__name__ in message.replace("'", " ").replace(":", " ")
                 .split()]
        assert re.search(r"\b" + held + r"\b", message) and named, loader.__name__ + ".load: " + message
        assert named[0] == loader.__name__, message
