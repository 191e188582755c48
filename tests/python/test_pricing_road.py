import math
import os
import re

import pytest

import tessrin_swig as ts

import test_asian_risk_control as asian
import test_black76 as black76
import test_bond_pricers as bond_pricers
import test_callable_bond_pde as callable_pde
import test_local_vol_mc_data as lv_mc
import test_local_vol_pde_data as lv_pde
import test_rate_options as rate_options
from test_rate_options import market  # noqa: F401 (the rates market fixture)


def at(y, m, d):
    return ts.ptime(y, m, d, 0, 0, 0)


VAL = at(2024, 3, 15)


class FxSpots(ts.SpotInterface):
    """Only USD has a spot to EUR."""

    def getReferenceSpot(self, udlKey, timeStamp):
        return -1.0

    def getReferenceFxSpot(self, baseCurr, quoteCurr, timeStamp):
        return 0.9 if (baseCurr, quoteCurr) == ("USD", "EUR") else -1.0


@pytest.fixture
def road(tmp_path, monkeypatch):
    """An empty market, the default parameters and a working folder of its own."""
    monkeypatch.chdir(tmp_path)
    spots = FxSpots()
    mdm = ts.MarketDataManager(ts.InMemoryInterface(False), ts.InMemoryInterface(False), spots, VAL)
    return dict(mdm=mdm, pm=ts.ParameterManager(), store=ts.CalibrationStorage(), pr=ts.PricingRequest(),
                folder=tmp_path)


def option(curr="EUR", expiry=at(2025, 6, 30)):
    return ts.EuropeanVanillaSpecification("OPT1", "", "NONE", curr, "NOUDL", "CALL", expiry, 100.0)


def black76_data(pricer):
    d = ts.Black76PricingData()
    d.spec = option()
    d.vol = ts.VolatilitySurface("VOL", VAL, ts.EquityForwardCurve(VAL, 100.0), "Act365Fixed",
                                 ts.VolatilityParametrizationFlat(0.2))
    d.dsc = ts.DiscountCurve("EUR-OIS", VAL, [VAL, at(2034, 3, 15)], [1.0, math.exp(-0.3)],
                             ts.DayCounterType.Act365Fixed)
    d.param = ts.PricingParameter("P")
    d.pricingRequest = ts.PricingRequest()
    d.valDate = VAL
    d.pricer = pricer
    return d


def test_full_price_of_an_expired_instrument_only_reports_it(road):
    results = ts.BasePricer.price(option(expiry=at(2024, 3, 14)), VAL, road["pr"], road["mdm"], road["pm"],
                                  road["store"])
    assert isinstance(results, ts.PricingResults)
    assert results.getInsId() == "OPT1"
    assert results.getCurrency() == "EUR"
    with pytest.raises(RuntimeError):
        results.getPrice()
    # The same valuation date through the flat module function.
    import _tessrin_swig
    again = _tessrin_swig.BasePricer_price(option(expiry=at(2024, 3, 14)), VAL, road["pr"], road["mdm"], road["pm"],
                                           road["store"])
    assert again.getInsId() == "OPT1"


@pytest.mark.parametrize("spec_of", [
    lambda: option(),             # no market data for the underlying
    lambda: option(curr="GBP"),   # no FX spot to EUR
    lambda: None,                 # no specification
])
def test_full_price_failures_give_empty_results(road, spec_of):
    results = ts.BasePricer.price(spec_of(), VAL, road["pr"], road["mdm"], road["pm"], road["store"])
    assert isinstance(results, ts.PricingResults)
    assert results.getInsId() == ""
    assert results.getCurrency() == "UNDEFINED"


def test_results_of_a_failed_or_expired_pricing_raise_with_the_cause(road):
    """The cause was in the log alone; then the getters gave it after "No result of type PRICE found.", so
    that every failure of the full road began with those words: the cause now comes first."""
    expired = ts.BasePricer.price(option(expiry=at(2024, 3, 14)), VAL, road["pr"], road["mdm"], road["pm"],
                                  road["store"])
    with pytest.raises(RuntimeError, match="^Exception OPT1: Valuation Date after the instrument expiry! So there is "
                                           "no result of type PRICE\\.: "):
        expired.getPrice()
    failed = ts.BasePricer.price(option(), VAL, road["pr"], road["mdm"], road["pm"], road["store"])
    cause = ("^Exception " + re.escape("Pricing of OPT1 failed: Exception No object with id "
                                       "DefaultDiscountMapping_DEFAULT and object type DEFAULT_DSC_MAPPING could be "
                                       "found") + ".* ")
    for getter, missing in [("getPrice", "result of type PRICE"), ("getTheta", "result of type THETA"),
                            ("getDelta1D", "Delta in the results"), ("getGamma1D", "Gamma in the results")]:
        with pytest.raises(RuntimeError, match=cause + "So there is no " + missing + r"\.: "):
            getattr(failed, getter)()
    # The cause travels with the results: a saved and loaded record raises the same.
    path = str(road["folder"] / "failed.json")
    ts.PricingResults.save(path, failed)
    with pytest.raises(RuntimeError, match=cause + "So there is no result of type PRICE"):
        ts.PricingResults.load(path).getPrice()
    missing_spec = ts.BasePricer.price(None, VAL, road["pr"], road["mdm"], road["pm"], road["store"])
    with pytest.raises(RuntimeError, match="^Exception Pricing failed: Exception spec must not be null!.* So there is "
                                           "no result of type PRICE\\."):
        missing_spec.getPrice()


def test_full_price_with_missing_managers_gives_empty_results(road):
    for i in range(2, 6):
        args = [option(), VAL, road["pr"], road["mdm"], road["pm"], road["store"]]
        args[i] = None
        assert ts.BasePricer.price(*args).getInsId() == ""


def test_get_pricing_data_failures_reach_python(road):
    with pytest.raises(RuntimeError, match="^Exception No object with id DefaultDiscountMapping_DEFAULT and object type "
                                          "DEFAULT_DSC_MAPPING could be found"):
        ts.BasePricer.getPricingData(option(), VAL, road["pr"], road["mdm"], road["pm"], road["store"])
    with pytest.raises(RuntimeError, match="^Exception calibStore must not be None!"):
        ts.BasePricer.getPricingData(option(), VAL, road["pr"], road["mdm"], road["pm"], None)
    with pytest.raises(RuntimeError, match="^Exception spec must not be None!"):
        ts.BasePricer.getPricingData(None, VAL, road["pr"], road["mdm"], road["pm"], road["store"])
    with pytest.raises(ValueError, match="invalid null reference"):
        ts.BasePricer.getPricingData(option(), None, road["pr"], road["mdm"], road["pm"], road["store"])


def test_price_overloads_refuse_other_argument_lists(road):
    full = [option(), VAL, road["pr"], road["mdm"], road["pm"], road["store"]]
    for args in (full[:2], full[:3], full[:4], full[:5], full + [None], [option()], full[:1] + [None] + full[2:]):
        with pytest.raises(TypeError, match="BasePricer_price"):
            ts.BasePricer.price(*args)


def test_price_from_data_raises_and_dumps_after_validation(road):
    with pytest.raises(RuntimeError, match="^Assertion failed pricingData must not be null!"):
        ts.BasePricer.price(None)
    # Refused by validation: nothing is dumped.
    incomplete = black76_data("NoSuchPricer")
    incomplete.vol = None
    with pytest.raises(RuntimeError, match="^Assertion failed vol must not be null!"):
        ts.BasePricer.price(incomplete)
    assert os.listdir(road["folder"]) == []
    # A pricer name that is not registered fails after validation: the data is dumped.
    with pytest.raises(RuntimeError, match="^Exception No pricer for pricer type NoSuchPricer defined."):
        ts.BasePricer.price(black76_data("NoSuchPricer"))
    assert os.listdir(road["folder"]) == ["NoSuchPricer_OPT1_20240315T000000.json"]
    # The dump loads back as Black-76 data and fails the same way again.
    back = ts.BasePricingData.load(str(road["folder"] / "NoSuchPricer_OPT1_20240315T000000.json"))
    assert type(back) is ts.Black76PricingData
    assert back.spec.getStrike() == 100.0
    with pytest.raises(RuntimeError, match="No pricer for pricer type NoSuchPricer defined."):
        ts.BasePricer.price(back)


def test_failure_dumps_of_different_instruments_keep_their_own_files(road):
    # Data priced without the road names its dump by the id of the
    # specification it holds; an id that would leave the folder is escaped.
    names = []
    for ins_id in ("OPT1", "OPT2", "../up/OPT3"):
        data = black76_data("NoSuchPricer")
        data.spec = ts.EuropeanVanillaSpecification(ins_id, "", "NONE", "EUR", "NOUDL", "CALL", at(2025, 6, 30),
                                                    100.0)
        with pytest.raises(RuntimeError, match="No pricer for pricer type NoSuchPricer defined."):
            ts.BasePricer.price(data)
        names.append("NoSuchPricer_%s_20240315T000000.json" % ins_id.replace("/", "%2F"))
    assert sorted(os.listdir(road["folder"])) == sorted(names)
    assert names[2] == "NoSuchPricer_..%2Fup%2FOPT3_20240315T000000.json"
    for name, ins_id in zip(names, ("OPT1", "OPT2", "../up/OPT3")):
        assert ts.BasePricingData.load(str(road["folder"] / name)).spec.getObjectId() == ins_id


def test_pricing_data_downcast_and_create_from(tmp_path):
    d = black76_data("Black76Pricer")
    path = str(tmp_path / "data.json")
    ts.BasePricingData.save(path, d)
    loaded = ts.BasePricingData.load(path)
    assert type(loaded) is ts.Black76PricingData
    # create_from shares the object.
    same = ts.Black76PricingData.create_from(loaded)
    same.pricer = "Changed"
    assert loaded.pricer == "Changed"
    assert ts.Black76PricingData.create_from(None) is None
    with pytest.raises(TypeError, match="create_from"):
        ts.Black76PricingData.create_from(ts.PricingRequest())


def test_cashflow_slices_of_results():
    assert ts.PricingResults().getCashflowSlices() is None
    slices = ts.CashflowSlices()
    slices.cashflowSlices = ts.vectorVectorDouble([[1.0, 2.0], [3.0]])
    assert [list(s) for s in slices.cashflowSlices] == [[1.0, 2.0], [3.0]]


def combination_data():
    """A combination of two Black-76 options with complete member data."""
    first, second = black76_data("Black76Pricer"), black76_data("Black76Pricer")
    second.spec = ts.EuropeanVanillaSpecification("OPT2", "", "NONE", "EUR", "NOUDL", "CALL", at(2025, 6, 30), 110.0)
    data = ts.ComboPricingData()
    data.spec = ts.ComboSpecification("C", [first.spec, second.spec], [1.0, 0.0])
    data.pricingData = [first, second]
    data.pricingRequest = ts.PricingRequest()
    data.valDate = VAL
    return data, first, second


def test_combination_data_that_holds_itself_or_comes_in_another_order_is_refused(road):
    data, first, second = combination_data()
    alone = ts.BasePricer.price(first).getPrice()
    assert ts.BasePricer.price(data).getPrice() == pytest.approx(alone, abs=1e-12)
    # Element i belongs to member i: swapped, weights [1, 0] would price the second option.
    data.pricingData = [second, first]
    with pytest.raises(RuntimeError, match=r"^Assertion failed pricingData\[0\] prices OPT2, not member 0 \(OPT1\)"):
        ts.BasePricer.price(data)
    # A combination holding its own data ends in an error, not in a crash.
    data.pricingData = [data, second]
    with pytest.raises(RuntimeError, match="^Assertion failed The pricing data of a combination must not contain itself!"):
        ts.BasePricer.price(data)
    data.pricingData = []
    assert os.listdir(road["folder"]) == []


def test_a_combination_file_that_holds_itself_does_not_load(tmp_path):
    member = option()
    combo = ts.ComboSpecification("C", [member, member], [1.0, 1.0])
    path = tmp_path / "combo.json"
    ts.BaseSpecification.save(str(path), combo)
    text = path.read_text()
    # The second member refers back to the first (pointer 2, class 2); pointed
    # at the combination itself (pointer 1, class 1), the file holds a loop.
    looped = re.sub(r'"polymorphic_id": 2,(\s*"ptr_wrapper": \{\s*"id": )2(\s*\})', r'"polymorphic_id": 1,\g<1>1\2',
                    text)
    assert looped != text
    path.write_text(looped)
    with pytest.raises(RuntimeError, match="^JSON file '" + re.escape(str(path))
                                           + "': Assertion failed Combo Specification C contains itself!"):
        ts.BaseSpecification.load(str(path))
    # What cannot be loaded is not saved.
    with pytest.raises(RuntimeError, match="^Assertion failed ComboSpecs needs at least one member!"):
        ts.BaseSpecification.save(str(tmp_path / "empty.json"), ts.ComboSpecification())
    for weight in (math.nan, math.inf):
        with pytest.raises(RuntimeError, match="must be finite numbers"):
            ts.ComboSpecification("C", [member], [weight])


def test_a_planted_link_at_the_dump_name_is_left_alone(road, tmp_path_factory):
    outside = tmp_path_factory.mktemp("outside")
    (outside / "kept").write_text("outside")
    os.symlink(outside / "kept", road["folder"] / "NoSuchPricer_OPT1_20240315T000000.json")
    with pytest.raises(RuntimeError, match="^Exception No pricer for pricer type NoSuchPricer defined."):
        ts.BasePricer.price(black76_data("NoSuchPricer"))
    assert os.path.islink(road["folder"] / "NoSuchPricer_OPT1_20240315T000000.json")
    assert (outside / "kept").read_text() == "outside"
    assert os.listdir(outside) == ["kept"]


def rates_data(request, spec):
    m = request.getfixturevalue("market")
    return ts.BasePricer.getPricingData(spec, rate_options.REF, m["pr"], m["mdm"], m["pm"], m["store"])


def callable_data(request):
    data = callable_pde.market_data()
    data.spec = callable_pde.bond([callable_pde.at(2026, 1, 15)], [101.0])
    return callable_pde.with_model(data, request.getfixturevalue("tmp_path"))


@pytest.mark.parametrize("make", [
    lambda r: black76.pricing_data(104.0, "C", black76.full_request()),
    lambda r: lv_pde.pde_data(),
    lambda r: lv_mc.mc_data(),
    lambda r: asian.data(),
    lambda r: bond_pricers.bond_data(),
    lambda r: bond_pricers.bond_data(jlt=True),
    callable_data,
    lambda r: rates_data(r, rate_options.cap()),
    lambda r: rates_data(r, rate_options.swaption()),
], ids=["black76", "local-vol-pde", "local-vol-mc", "asian-risk-control", "bond", "jlt-bond", "callable-bond", "cap",
        "swaption"])
def test_an_expired_trade_priced_from_its_data_is_worth_zero_with_a_note(request, make):
    """Priced from its data after its expiry, a trade gave results that said only "No result of type PRICE found."
    (the JLT bond, the swap and the cap gave 0.0): every pricer now gives 0 and says why."""
    data = make(request)
    data.valDate = at(2100, 1, 1)
    results = ts.BasePricer.price(data)
    assert results.getPrice() == 0.0
    note = re.match(r"^Valuation Date after the instrument expiry! (.+) expired on (\d{4}-\w{3}-\d\d [0-9:]{8}), "
                    r"before the valuation date 2100-Jan-01 00:00:00; priced at 0\.$", results.getMessage())
    assert note, results.getMessage()
    assert note.group(1) == results.getInsId() != ""
    with pytest.raises(RuntimeError, match="^Exception " + re.escape(results.getInsId() + ": " + results.getMessage())
                                           + " So there is no result of type THETA\\."):
        results.getTheta()
