"""What the Python boundary does with faults: None for a value member, Python
errors of a spot source, standard errors of the library, copies and hashes of
dates, and the file name of the extension module."""
import copy
import json
import re
import sysconfig

import pytest

import _tessrin_swig
import tessrin_swig as ts


def at(y, m, d):
    return ts.ptime(y, m, d, 0, 0, 0)


VAL = at(2024, 3, 15)


# ---- value members refuse None ----

@pytest.mark.parametrize("make, member, setter, declared", [
    (ts.Black76PricingData, "valDate", "BasePricingData_valDate_set", "ptime"),
    (ts.LocalVolPdePricingData, "valDate", "BasePricingData_valDate_set", "ptime"),
    (ts.ComboPricingData, "valDate", "BasePricingData_valDate_set", "ptime"),
    (ts.InterestRateSwapPricingParameter, "fixingGracePeriod", "InterestRateSwapPricingParameter_fixingGracePeriod_set",
     "time_duration"),
    (ts.CashflowSlices, "cashflowSlices", "CashflowSlices_cashflowSlices_set", "std::vector< std::vector< double,"),
])
def test_value_members_refuse_none(make, member, setter, declared):
    obj = make()
    before = repr(getattr(obj, member))
    with pytest.raises(ValueError, match="^invalid null reference in method '%s', argument 2 of type '%s" %
                       (setter, declared)):
        setattr(obj, member, None)
    assert repr(getattr(obj, member)) == before
    # A value is still taken, and copied into the member.
    if member == "valDate":
        value = at(2024, 3, 15)
        setattr(obj, member, value)
        value.addDays(value, 1)
        assert obj.valDate.to_string() == "20240315T000000"


def test_scalar_and_shared_members_keep_their_setters():
    p = ts.PdePricingParameter()
    p.nSpotSteps = 2
    assert p.nSpotSteps == 2
    p.spotShift = 0.01
    assert p.spotShift == 0.01
    # A value without meaning is refused where it is set, and the old one kept.
    with pytest.raises(RuntimeError, match=r"spotShift 0 must be a finite number in \[1e-06, 1\)"):
        p.spotShift = 0.0
    assert p.spotShift == 0.01
    with pytest.raises(TypeError, match="in method 'PricingParameter_spotShift_set', argument 2 of type 'double'"):
        p.spotShift = None
    d = ts.Black76PricingData()
    d.param = None  # an empty shared pointer
    assert d.param is None


# ---- Python errors raised or left by a Python spot source ----

def spot_market():
    """An equity SX5E whose spot the pricing road asks the host for."""
    mkt = ts.InMemoryInterface(False)
    env = ts.InMemoryInterface(False)
    mkt.addObject(ts.DiscountCurve("EUR-OIS", VAL, [VAL, at(2074, 1, 15)], [1.0, 0.5], ts.DayCounterType.Act365Fixed))
    env.addObject(ts.DefaultCurrencyMapping("DefaultDiscountMapping_DEFAULT", {"EUR": "EUR-OIS"}))
    env.addObject(ts.IrUnderlying("EUR-OIS", "EUR-OIS", "A", "Act360", "ModifiedFollowing"))
    eq = ts.EquityUnderlying("SX5E")
    eq.setCurrency("EUR")
    eq.irKey = "EUR-OIS"
    env.addObject(eq)
    return mkt, env


class AskedSpots(ts.SpotInterface):
    """Answers every spot request with the given value, or raises it."""

    def __init__(self, answer):
        super().__init__()
        self.answer = answer
        self.asked = 0

    def getReferenceSpot(self, udlKey, timeStamp):
        self.asked += 1
        if isinstance(self.answer, BaseException):
            raise self.answer
        return self.answer


def full_price(spots):
    mkt, env = spot_market()
    mdm = ts.MarketDataManager(mkt, env, spots, VAL)
    spec = ts.EuropeanVanillaSpecification("OPT1", "", "NONE", "EUR", "SX5E", "CALL", at(2025, 6, 30), 100.0)
    return ts.BasePricer.price(spec, VAL, ts.PricingRequest(), mdm, ts.ParameterManager(), ts.CalibrationStorage())


@pytest.fixture
def python_runs_while_results_are_made(monkeypatch):
    """Python code runs while the price call makes its results proxy; a Python
    error still pending there surfaces as SystemError."""
    monkeypatch.setattr(ts.PricingResults, "__new__", staticmethod(lambda cls, *args, **kwargs: object.__new__(cls)))


@pytest.mark.parametrize("answer", ["a hundred", None, [100.0], ValueError("no spot"), KeyError("SX5E")])
def test_full_price_clears_the_python_error_it_swallows(python_runs_while_results_are_made, answer):
    spots = AskedSpots(answer)
    for _ in range(2):
        results = full_price(spots)
        assert isinstance(results, ts.PricingResults)
        assert results.getInsId() == ""
    assert spots.asked == 2
    assert at(2020, 1, 1).to_string() == "20200101T000000"


@pytest.mark.parametrize("interrupt", [KeyboardInterrupt(), SystemExit(3)])
def test_an_interrupt_in_the_spot_source_reaches_the_caller(interrupt):
    spots = AskedSpots(interrupt)
    with pytest.raises(type(interrupt)):
        full_price(spots)
    assert spots.asked == 1
    mkt, env = spot_market()
    mdm = ts.MarketDataManager(mkt, env, spots, VAL)
    with pytest.raises(type(interrupt)):
        mdm.getSpot("SX5E")
    # Nothing is left over for the next call.
    spots.answer = 100.0
    assert mdm.getSpot("SX5E") == 100.0
    assert full_price(AskedSpots("wrong")).getInsId() == ""


def test_other_python_errors_of_the_spot_source_stay_runtime_errors():
    mkt, env = spot_market()
    mdm = ts.MarketDataManager(mkt, env, AskedSpots(ZeroDivisionError("no spot today")), VAL)
    with pytest.raises(RuntimeError, match="^ZeroDivisionError: no spot today$"):
        mdm.getSpot("SX5E")


# ---- standard errors of the library keep their text ----

@pytest.fixture
def saved_pricing_data(tmp_path):
    d = ts.Black76PricingData()
    d.valDate = VAL
    path = tmp_path / "data.json"
    ts.BasePricingData.save(str(path), d)
    return path


@pytest.mark.parametrize("date_text, message", [
    ("20241315T000000", "Month number is out of range 1..12"),
    ("13000315T000000", r"Year is out of valid range: 1400\.\.9999"),
    ("20240230T000000", "Day of month is not valid for year"),
])
def test_a_malformed_date_in_a_file_is_reported_with_its_text(saved_pricing_data, date_text, message):
    """The date library's own words, between the file and the member that holds the date."""
    text = saved_pricing_data.read_text()
    assert '"Date": "20240315T000000"' in text
    saved_pricing_data.write_text(text.replace("20240315T000000", date_text))
    json.loads(saved_pricing_data.read_text())
    with pytest.raises(RuntimeError, match="^JSON file '" + re.escape(str(saved_pricing_data)) + "': " + message +
                       r", at value0\.ptr_wrapper\.data\.value0\.valDate$"):
        ts.BasePricingData.load(str(saved_pricing_data))


def test_a_message_that_quotes_a_byte_that_is_not_utf8_keeps_its_text(tmp_path):
    """An interpolation name holding the byte 0xff in a file raised RuntimeError(''): the library logged
    "could not parse InterpolationType ...", but the text did not survive its way to Python."""
    d = ts.Black76PricingData()
    d.valDate = VAL
    d.dsc = ts.DiscountCurve("EUR-OIS", VAL, [VAL, at(2034, 3, 15)], [1.0, 0.7], ts.DayCounterType.Act365Fixed,
                             ts.InterpolationType.LINEARLOG, ts.ExtrapolationType.LINEARLOG)
    path = tmp_path / "data.json"
    ts.BasePricingData.save(str(path), d)
    raw = path.read_bytes()
    assert raw.count(b'"LINEARLOG"') == 2
    path.write_bytes(raw.replace(b'"LINEARLOG"', b'"LINEAR\xffLOG"', 1))
    with pytest.raises(RuntimeError) as caught:
        ts.BasePricingData.load(str(path))
    # The byte shows as an escape, the rest as it stands.
    assert str(caught.value).startswith("JSON file '" + str(path) + "': Exception Error: could not parse "
                                        "InterpolationType LINEAR\\xffLOG; accepted values (in any letter case): "
                                        "CONSTANT, LINEAR, LINEARLOG, ")


def test_the_date_types_say_what_is_out_of_range():
    with pytest.raises(RuntimeError, match="^Exception Invalid date: year 1399, month 1, day 1: the year must be "
                                           "from 1400 to 9999"):
        ts.ptime(1399, 1, 1, 0, 0, 0)
    with pytest.raises(RuntimeError, match="^Exception The date-time not-a-date-time has no month"):
        ts.ptime().month()


# ---- dates: copies and hashes ----

def test_copies_of_a_date_are_dates_of_their_own():
    for copier in (copy.copy, copy.deepcopy):
        p = at(2020, 3, 1)
        c = copier(p)
        assert c == p and c is not p
        p.addDays(p, 1)
        assert (p.to_string(), c.to_string()) == ("20200302T000000", "20200301T000000")
        c.addDays(c, -1)
        assert p.to_string() == "20200302T000000"
        assert copier(ts.ptime()).to_string() == "not-a-date-time"


def test_a_copy_of_a_date_member_does_not_follow_the_member():
    d = ts.Black76PricingData()
    d.valDate = VAL
    c = copy.copy(d.valDate)
    d.valDate = at(2030, 1, 1)
    assert c.to_string() == "20240315T000000"


def test_copies_of_durations_and_calendar_dates_are_values_of_their_own():
    param = ts.InterestRateSwapPricingParameter()
    param.fixingGracePeriod = ts.time_duration(1, 0, 0, 0)
    c = copy.copy(param.fixingGracePeriod)
    param.fixingGracePeriod = ts.time_duration(2, 0, 0, 0)
    assert repr(c) == "time_duration(01:00:00)"
    assert repr(copy.deepcopy(c)) == "time_duration(01:00:00)"
    g = ts.gregorian_date(2024, 2, 29)
    assert copy.copy(g) == g and copy.copy(g).this != g.this
    assert hash(copy.deepcopy(g)) == hash(g)


def test_a_date_that_changes_in_place_is_not_hashable():
    p = at(2020, 3, 1)
    with pytest.raises(TypeError, match="unhashable type: 'ptime'"):
        {p}
    with pytest.raises(TypeError):
        hash(p)
    keys = {p.to_string(): 1}  # the text is the key of a date
    p.addDays(p, 1)
    assert "20200301T000000" in keys
    assert p == at(2020, 3, 2) and p != at(2020, 3, 1)


# ---- the extension module ----

def test_the_module_file_carries_the_interpreters_abi_tag():
    suffix = sysconfig.get_config_var("EXT_SUFFIX")
    assert suffix.startswith(".cpython-")
    assert _tessrin_swig.__file__.endswith("/_tessrin_swig" + suffix)
