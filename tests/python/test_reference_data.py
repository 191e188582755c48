import math
import re

import pytest

import tessrin_swig as ts


def at(y, m, d, hh=0, mm=0, ss=0):
    return ts.ptime(y, m, d, hh, mm, ss)


def test_constants_match_the_enum_classes():
    for name, member in ts.DayCounterType.__members__.items():
        assert getattr(ts, "DayCounter__Type_" + name) == member.value
    for name, member in ts.RollConventionType.__members__.items():
        assert getattr(ts, "RollConvention__Type_" + name) == member.value
    assert ts.DayCounter__Type_Act365Fixed == 2 and ts.RollConvention__Type_Unadjusted == 5


@pytest.mark.parametrize("arg, expected", [
    (2, ts.DayCounterType.Act365Fixed),
    (ts.DayCounterType.ActAct, ts.DayCounterType.ActAct),
    ("30u360", ts.DayCounterType.ThirtyU360),
    ("Act252", ts.DayCounterType.Act252),
    ("ThirtyE360", ts.DayCounterType.ThirtyE360),
])
def test_day_counter_types_cross_as_enum_members(arg, expected):
    t = ts.DayCounter(arg).getType()
    assert t is expected


def test_day_counter_errors():
    for bad in (0, 7):
        with pytest.raises(RuntimeError, match="Unknown daycounter type"):
            ts.DayCounter(bad)
    # A text that names no type is told with the texts that would do.
    accepted = ", ".join(list(ts.DayCounterType.__members__) + ["30U360", "30E360"])
    with pytest.raises(ValueError, match=r"^'Act999' is not a DayCounterType; accepted values: "
                                         + re.escape(accepted) + r" \(in any letter case\)$"):
        ts.DayCounter("Act999")
    with pytest.raises(ValueError):
        ts.DayCounter(-1)  # no member -1: the converter refuses it
    with pytest.raises(RuntimeError, match="fromYearFraction_Act365 for t<0 with t = -0.01 not yet supported"):
        ts.DayCounter.fromYf_Act365Fixed(at(2024, 1, 1), -0.01)
    with pytest.raises(RuntimeError, match="does not lead to a date"):
        ts.DayCounter.fromYf_Act365Fixed(at(2024, 1, 1), math.nan)


def test_year_fractions():
    dc = ts.DayCounter(ts.DayCounterType.Act360)
    assert dc.yf(at(2024, 1, 1), at(2024, 1, 2, 12)) == pytest.approx(1.5 / 360, abs=1e-15)
    results = ts.vectorDouble()
    dc.yf(results, at(2024, 1, 1), [at(2024, 1, 1), at(2024, 1, 31)])
    assert list(results) == pytest.approx([0.0, 30 / 360])
    with pytest.raises(TypeError):
        dc.yf([], at(2024, 1, 1), [at(2024, 1, 31)])
    assert ts.DayCounter.yf_Act365Fixed(at(2024, 1, 1), at(2025, 1, 1)) == pytest.approx(366 / 365)
    assert ts.DayCounter.fromYf_Act365Fixed(at(2024, 1, 1), 0.5) == at(2024, 7, 1, 12)
    assert ts.DayCounter(ts.DayCounterType.ActAct).yf(at(2019, 12, 31), at(2020, 1, 2)) == pytest.approx(1 / 365 + 1 / 366)


def test_roll_conventions():
    assert ts.RollConvention(ts.RollConventionType.ModifiedFollowingEOM).toString() == "ModifiedFollowingEOM"
    assert ts.RollConvention(5).toString() == "Unadjusted"
    assert ts.RollConvention("Preceding").toString() == "Preceding"
    assert ts.RollConvention(7).toString() == "Error"
    with pytest.raises(ValueError, match=r"^'following' is not a RollConventionType; accepted values: Following, "
                                         r"ModifiedFollowing, ModifiedFollowingEOM, Preceding, ModifiedPreceding, "
                                         r"Unadjusted$"):
        ts.RollConvention("following")


def test_currency_and_period():
    assert ts.Currency("eur").toString() == "EUR"
    assert ts.Currency("UNDEFINED").toString() == "UNDEFINED"
    for bad, shown in (("", ""), ("xyz", "XYZ")):
        with pytest.raises(RuntimeError, match="Unknown currency " + shown):
            ts.Currency(bad)
    p = ts.Period.buildFromString("2W")
    assert (p.getNumYears(), p.getNumMonths(), p.getNumDays()) == (0, 0, 14)
    assert ts.Period(0, 1, 0).calcBoostEndDate(at(2021, 1, 31, 10, 30)) == at(2021, 2, 28, 10, 30)
    with pytest.raises(RuntimeError, match="Error: unknown period 3Q"):
        ts.Period.buildFromString("3Q")


def test_holiday_calendars():
    cal = ts.SimpleHolidayCalendar("TARGET")
    cal.setWeekdayAsHoliday(0)
    cal.setWeekdayAsHoliday(6)
    dates = ts.setGregDate()
    dates.add(ts.gregorian_date(2024, 12, 25))
    cal.setHolidays(dates)
    assert cal.isHoliday(ts.gregorian_date(2024, 12, 25))
    assert cal.isHoliday(at(2024, 12, 28, 15))
    assert not cal.isHoliday(ts.gregorian_date(2024, 12, 24))
    cal.setHolidays([at(2024, 12, 26, 10)])
    assert not cal.isHoliday(ts.gregorian_date(2024, 12, 25))
    assert cal.isHoliday(ts.gregorian_date(2024, 12, 26))
    assert (cal.getClassName(), cal.getType(), cal.getCategory()) == (
        "SimpleHolidayCalendar", "CALENDAR", "RAW_MARKET_DATA")
    extra = ts.SimpleHolidayCalendar("X")
    extra.setHolidays([at(2024, 12, 24)])
    combined = ts.CombinedHolidayCalendar("C", [cal, extra])
    assert combined.getClassName() == "CombinedHolidayCalendar"
    assert combined.isHoliday(ts.gregorian_date(2024, 12, 24))
    assert combined.isHoliday(at(2024, 12, 26))
    assert not combined.isHoliday(ts.gregorian_date(2024, 12, 27))
    assert not ts.CombinedHolidayCalendar("E", ts.vectorHolidayCalendar()).isHoliday(ts.gregorian_date(2024, 12, 28))
    with pytest.raises(TypeError):
        ts.CombinedHolidayCalendar("B", [cal, None])
    with pytest.raises(RuntimeError):
        cal.setWeekdayAsHoliday(7)


def test_underlyings():
    eq = ts.EquityUnderlying("SX5E")
    eq.divKey = "SX5E-DIV"
    eq.irKey = "EUR-OIS"
    assert (eq.getType(), eq.getClassName(), eq.volDc, eq.divKey) == ("EQUITY", "EquityUnderlying", "Act365Fixed", "SX5E-DIV")
    assert eq.getObjectId() == "SX5E"
    fx = ts.FxUnderlying("EURUSD")
    fx.setCurrency("eur")
    fx.setBaseCurrency("USD")
    fx.quoteCurrIrKey = "EUR-OIS"
    assert fx.getType() == "FX"
    with pytest.raises(RuntimeError, match="Unknown currency EURO"):
        fx.setCurrency("euro")
    ir = ts.IrUnderlying("EUR", "EUR-OIS", "SA", "Act360", "ModifiedFollowing")
    assert (ir.getType(), ir.getClassName(), ir.getCategory()) == ("IR", "IrUnderlying", "CONFIGURATION")
    with pytest.raises(RuntimeError, match="Conversion to Frequency was not possible"):
        ts.IrUnderlying("EUR", "EUR-OIS", "W", "bad", "bad")
    with pytest.raises(RuntimeError, match="Unknown rollconvention modifiedFollowing"):
        ts.IrUnderlying("EUR", "EUR-OIS", "A", "act360", "modifiedFollowing")


def test_indices():
    cal = ts.SimpleHolidayCalendar("TARGET")
    libor = ts.LiborIndex("LiborIndex:EUR6M", ts.Period(0, 6, 0), ts.DayCounterType.Act360,
                          ts.RollConvention(ts.RollConventionType.ModifiedFollowing), 2, cal)
    swap = ts.SwapIndex("SwapIndex:EUR6M", libor, ts.Period(1, 0, 0), "30U360", ts.RollConvention(0),
                        ts.Period(0, 6, 0), ts.DayCounterType.Act360, ts.RollConvention(1), None)
    assert (libor.getType(), libor.getClassName()) == ("LIBOR", "LiborIndex")
    assert (swap.getType(), swap.getClassName()) == ("SWAP", "SwapIndex")
    with pytest.raises(RuntimeError, match="Unknown daycounter type"):
        ts.LiborIndex("L", ts.Period(0, 3, 0), 0, ts.RollConvention(0), 0, None)


def test_issuer_and_mappings():
    issuer = ts.Issuer("ISS1", "Issuer One", None, "GER", "Financial")
    assert (issuer.getFullName(), issuer.getCountry(), issuer.getSector()) == ("Issuer One", "GER", "Financial")
    assert issuer.getRating() is None
    assert (issuer.getClassName(), issuer.getType(), issuer.getCategory()) == ("Issuer", "ISSUER", "CONFIGURATION")
    assert ts.Issuer().getObjectId() == ""

    dflt = ts.DefaultCurrencyMapping("DefaultDiscountMapping_DEFAULT", {"EUR": "EUR-IR"})
    assert dflt.getIrUnderlyingKey("EUR") == "EUR-IR"
    with pytest.raises(RuntimeError, match="Cannot find currency eur in currency DefaultCurrencyMapping."):
        dflt.getIrUnderlyingKey("eur")
    cases = [
        (dflt, "DEFAULT_DSC_MAPPING"),
        (ts.CurrencyFxUnderlyingMapping("EUR:USD", "EURUSD"), "CURRENCY_FXUDL_MAPPING"),
        (ts.IssuerDiscountMapping("ISS1:EUR:SENIOR_UNSECURED", "EUR-OIS", ""), "ISSUER_DSC_MAPPING"),
        (ts.IssuerLiborCurveMapping("ISS1:EUR6M:", "EUR-OIS"), "LIBOR_CURVE_MAPPING"),
        (ts.IssuerSwapCurveMapping(":EUR6M:NONE", "EUR-OIS"), "SWAP_CURVE_MAPPING"),
    ]
    for mapping, objectType in cases:
        assert mapping.getType() == objectType
        assert mapping.getCategory() == "CONFIGURATION"
    assert cases[1][0].fxUnderlyingId_ == "EURUSD"
    assert cases[2][0].baseCurveId_ == "EUR-OIS" and cases[2][0].shiftCurveId_ == ""


def test_issuer_to_credit_mapping():
    mapping = ts.IssuerToCreditMapping()
    assert mapping.getObjectId() == "ISSUER_CREDIT_MAPPING"
    assert (mapping.getClassName(), mapping.getType()) == ("IssuerToCreditMapping", "CREDIT_ISSUER_MAPPING")
    issuer = ts.Issuer("ISS1", "Issuer One", None, "GER", "Financial")
    assert mapping.getTransitionId(issuer) == "Financial:GER"
    assert mapping.getRecoveryId(issuer, "eur", "senior_unsecured") == "EUR:SENIOR_UNSECURED:Financial"
    with pytest.raises(RuntimeError, match="Unknown currency XYZ"):
        mapping.getRecoveryId(issuer, "XYZ", "BAD")
    with pytest.raises(RuntimeError, match="Issuer ISS1 has no rating"):
        mapping.getSurvivalId(issuer)
    mapping.addCluster(ts.CreditCluster("fin", "TR-FIN", "SURV-FIN", [], ["Financial"], []))
    mapping.addCluster(ts.CreditCluster("ger", "TR-GER", "SURV-GER", [], [], ["GER"]))
    assert mapping.getClusterKeys() == ("fin", "ger")
    assert mapping.getTransitionId(issuer) == "TR-FIN"
    assert mapping.getCluster("ger").getTransitionId() == "TR-GER"
    mapping.removeCluster("fin")
    assert mapping.getTransitionId(issuer) == "TR-GER"
    with pytest.raises(RuntimeError):
        mapping.getCluster("fin")


def test_json_text_of_calendars_and_unregistered_underlyings():
    cal = ts.SimpleHolidayCalendar("TARGET")
    cal.setWeekdayAsHoliday(6)
    text = ts.Clonable.getString(cal)
    assert '"polymorphic_name": "Finance::SimpleHolidayCalendar"' in text
    assert '"objId_": "TARGET"' in text
    with pytest.raises(RuntimeError, match="unregistered polymorphic type"):
        ts.Clonable.getString(ts.EquityUnderlying("SX5E"))
    with pytest.raises(RuntimeError, match="unregistered polymorphic type"):
        ts.Clonable.getString(ts.CombinedHolidayCalendar("C", [cal]))


def test_special_dates_have_no_year_fraction():
    # Not-a-date-time used to give about -2.5e16 under Act/365F.
    for dc_type in ts.DayCounterType.__members__.values():
        if dc_type.value == 0:
            continue
        dc = ts.DayCounter(dc_type)
        with pytest.raises(RuntimeError, match="^Exception DayCounter: no year fraction between not-a-date-time and"):
            dc.yf(ts.ptime(), at(2024, 1, 1))
        results = ts.vectorDouble()
        with pytest.raises(RuntimeError, match="no year fraction between 2024-Jan-01 00:00:00 and not-a-date-time"):
            dc.yf(results, at(2024, 1, 1), [at(2024, 7, 1), ts.ptime()])
        assert len(results) == 2
    with pytest.raises(RuntimeError, match="no year fraction"):
        ts.DayCounter.yf_Act365Fixed(at(2024, 1, 1), ts.ptime())


def test_huge_tenors_raise_instead_of_wrapping():
    # 2147483647 years used to move 2020-01-01 to 2019-01-01. The date library's
    # range error arrives with its text.
    for p in (ts.Period(2147483647, 0, 0), ts.Period(0, -2147483648, 0), ts.Period(0, 0, 2147483647),
              ts.Period.buildFromString("2147483647Y"), ts.Period(65536, 0, 0)):
        with pytest.raises(RuntimeError, match=r"^Year is out of valid range: 1400\.\.9999$"):
            p.calcBoostEndDate(at(2020, 1, 1))
    with pytest.raises(RuntimeError, match="does not lead to a date"):
        ts.DayCounter.fromYf_Act365Fixed(at(2024, 1, 1), 213503982 / 365)
