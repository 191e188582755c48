import math

import pytest

import tessrin_swig as ts


def d(y, m, day, hh=0):
    return ts.ptime(y, m, day, hh, 0, 0)


ISSUE = d(2024, 1, 15)
EXPIRY = d(2026, 1, 15)
NADT = ts.ptime()


def yf(a, b):
    return ts.DayCounter(ts.DayCounterType.Act365Fixed).yf(a, b)


def flat_curve(rate, ref=d(2024, 1, 1)):
    end = d(2040, 1, 1)
    return ts.DiscountCurve("FLAT", ref, [ref, end], [1.0, math.exp(-rate * yf(ref, end))],
                            ts.DayCounterType.Act365Fixed)


def explicit_bond(notional=100.0, **kw):
    args = dict(dates=[d(2025, 1, 15), EXPIRY], rates=[0.03, 0.04], udl="", periods=[], spreads=[])
    args.update(kw)
    return ts.BondSpecification("B1", "ISS", "senior_unsecured", "eur", EXPIRY, ISSUE, notional, "act365fixed",
                                args["dates"], args["rates"], args["udl"], args["periods"], args["spreads"])


def test_coupon_description_defaults_and_amounts():
    c = ts.CouponDescription(d(2024, 3, 1), d(2024, 9, 1), d(2024, 9, 1), "act360", 0.04)
    assert c.isFixedCoupon()
    assert c.getFixingUdl() == ""
    assert c.getFixingDate() == NADT
    assert c.getFloatingStart() == NADT and c.getFloatingEnd() == NADT
    assert c.getFloatingCap() == 1e10 and c.getFloatingFloor() == -1e10
    assert c.getFixedCoupon() == 0.04
    assert c.getAccrualStart() == d(2024, 3, 1) and c.getAccruelEnd() == d(2024, 9, 1)
    assert c.getAccrualPeriod() == pytest.approx(184 / 360, abs=1e-15)
    assert c.getCashflowFixedCoupon() == pytest.approx(184 / 360 * 0.04, abs=1e-15)
    assert c.getCashflowFloatCoupon(d(2024, 1, 1), None, 0.05) == 0.0

    start, end = d(2024, 7, 1), d(2025, 1, 1)
    f = ts.CouponDescription(start, end, end, "Act365Fixed", 0.0, start, start, end, 0.001, 0.05, -1e10, "EURIBOR6M")
    assert not f.isFixedCoupon()
    tau = yf(start, end)
    projected = (math.exp(0.03 * tau) - 1.0) / tau
    assert f.getCashflowFloatCoupon(d(2024, 1, 1), flat_curve(0.03), 0.0) == pytest.approx(tau * (projected + 0.001),
                                                                                               abs=1e-14)
    # A past fixing above the cap pays the cap.
    assert f.getCashflowFloatCoupon(d(2024, 8, 1), None, 0.07) == pytest.approx(tau * 0.05, abs=1e-15)
    assert f.getCashflowSpread() == pytest.approx(tau * 0.001, abs=1e-15)
    with pytest.raises(RuntimeError, match="^Exception No forward curve for underlying EURIBOR6M given"):
        f.getCashflowFloatCoupon(d(2024, 1, 1), None, 0.0)
    with pytest.raises(RuntimeError, match="^Exception Error: could not parse DayCounter::Type xyz"):
        ts.CouponDescription(start, end, end, "xyz", 0.0)


def test_explicit_and_amortizing_bonds():
    b = explicit_bond()
    assert b.getClassName() == "BondSpecification"
    assert b.getProductType() == "BOND"
    assert b.getCurrency() == "EUR"
    assert b.getNotional() == 100.0
    assert not b.hasFloat()
    coupons = b.getCouponSchedule()
    assert isinstance(coupons, tuple) and len(coupons) == 2
    assert all(isinstance(c, ts.CouponDescription) for c in coupons)
    assert [c.getPaymentDate() for c in coupons] == [d(2025, 1, 15), EXPIRY]
    assert coupons[0].getAccrualStart() == ISSUE
    assert coupons[1].getFixedCoupon() == 0.04
    # Rates beyond the dates are not used; fewer rates than dates are refused.
    assert len(explicit_bond(rates=[0.03, 0.04, 0.05]).getCouponSchedule()) == 2
    with pytest.raises(RuntimeError, match="1 fixed coupons for 2 fixed coupon dates"):
        explicit_bond(rates=[0.03])

    floater = explicit_bond(dates=[], rates=[], udl="EURIBOR6M", periods=[ISSUE, d(2024, 7, 15), EXPIRY],
                            spreads=[0.001])
    assert floater.hasFloat() and floater.getFloatingRateUnderlying() == "EURIBOR6M"
    fc = floater.getCouponSchedule()
    assert [c.getFixingDate() for c in fc] == [ISSUE, d(2024, 7, 15)]
    assert fc[0].getFloatingCap() == 1e10 and fc[1].getFloatingFloor() == -1e10

    amortizing = explicit_bond([100.0, 50.0])
    assert amortizing.getNotional() == 100.0
    a = amortizing.getCouponSchedule()
    assert a[0].getCashflowFixedCoupon() == pytest.approx(yf(ISSUE, d(2025, 1, 15)) * 0.03, abs=1e-15)
    assert a[1].getCashflowFixedCoupon() == pytest.approx(yf(d(2025, 1, 15), EXPIRY) * 0.04 * 0.5, abs=1e-15)
    single = explicit_bond([100.0]).getCouponSchedule()
    assert [c.getCashflowFixedCoupon() for c in single] == [c.getCashflowFixedCoupon() for c in b.getCouponSchedule()]
    with pytest.raises(RuntimeError, match="the list of notionals must not be empty"):
        explicit_bond([])
    with pytest.raises(RuntimeError, match="2 amortization factors for 3 coupons"):
        explicit_bond([100.0, 50.0], dates=[d(2024, 7, 15), d(2025, 1, 15), EXPIRY], rates=[0.01] * 3)
    with pytest.raises(RuntimeError, match=r"^Exception BondSpecification\(\): Notional must be positive!"):
        explicit_bond([0.0, 50.0])
    with pytest.raises(RuntimeError, match=r"Coupon exDates must not be after the Expiry!"):
        explicit_bond(dates=[d(2026, 1, 16)], rates=[0.01])


def test_schedule_bonds_and_parse_order():
    fixed = ts.BondSpecification("F", "ISS", "NONE", "USD", EXPIRY, ISSUE, 100.0, "act360", "sa", 0.05)
    assert [c.getPaymentDate() for c in fixed.getCouponSchedule()] == [d(2024, 7, 15), d(2025, 1, 15),
                                                                       d(2025, 7, 15), EXPIRY]
    floating = ts.BondSpecification("L", "ISS", "NONE", "USD", EXPIRY, ISSUE, 100.0, "act360", "A", "SOFR", 0.002,
                                    "ModifiedFollowing", "NYC")
    fl = floating.getCouponSchedule()
    assert floating.hasFloat() and len(fl) == 2
    assert fl[1].getFixingDate() == d(2025, 1, 15) and fl[1].getFloatingCap() == 1e10
    with pytest.raises(RuntimeError, match="^Exception Unknown rollconvention following"):
        ts.BondSpecification("F", "ISS", "NONE", "USD", EXPIRY, ISSUE, 100.0, "act360", "sa", 0.05, "following")
    with pytest.raises(RuntimeError, match="Start date of schedule is not before end date."):
        ts.BondSpecification("F", "ISS", "NONE", "USD", ISSUE, EXPIRY, 100.0, "nodc", "sa", 0.05)
    with pytest.raises(RuntimeError, match="Error: could not parse SecuritizationLevel bad"):
        ts.BondSpecification("F", "ISS", "bad", "xyz", EXPIRY, ISSUE, 100.0, "nodc", "sa", 0.05)
    with pytest.raises(RuntimeError, match="Unknown currency XYZ"):
        ts.BondSpecification("F", "ISS", "none", "xyz", EXPIRY, ISSUE, 100.0, "nodc", "sa", 0.05)
    with pytest.raises(RuntimeError, match="Conversion to Frequency was not possible"):
        ts.BondSpecification("F", "ISS", "none", "EUR", EXPIRY, ISSUE, 100.0, "act360", "W", 0.05)
    with pytest.raises(RuntimeError, match="Error: could not parse DayCounter::Type nodc"):
        ts.BondSpecification("F", "ISS", "none", "EUR", EXPIRY, ISSUE, 100.0, "nodc", "Q", 0.05)


def test_callable_bonds():
    explicit = ts.CallableBondSpecification("C", "ISS", "NONE", "EUR", EXPIRY, ISSUE, 250.0, "act365fixed",
                                            [d(2025, 1, 15)], [0.03], "", [],
                                            [d(2025, 7, 15), d(2024, 7, 15), d(2025, 1, 15)], [], [], [], [])
    assert explicit.getClassName() == "CallableBondSpecification"
    assert explicit.getProductType() == "CALLABLE_BOND"
    assert isinstance(explicit, ts.BondSpecification)
    with pytest.raises(RuntimeError, match="2 call prices for 3 call dates"):
        ts.CallableBondSpecification("C", "ISS", "NONE", "EUR", EXPIRY, ISSUE, 250.0, "act365fixed", [], [], "", [],
                                     [d(2025, 7, 15), d(2024, 7, 15), d(2025, 1, 15)], [1.0, 1.0], [], [], [])
    fixed = ts.CallableBondSpecification("CF", "ISS", "NONE", "EUR", EXPIRY, ISSUE, 100.0, "act360", "SA", 0.04)
    assert fixed.getProductType() == "CALLABLE_BOND" and len(fixed.getCouponSchedule()) == 4
    floating = ts.CallableBondSpecification("CL", "ISS", "NONE", "EUR", EXPIRY, ISSUE, 100.0, "act360", "SA",
                                            "EURIBOR6M", 0.001, 0.05, 0.0)
    fl = floating.getCouponSchedule()
    assert fl[0].getFloatingCap() == 0.05 and fl[0].getFloatingFloor() == 0.0
    assert floating.getProductType() == "CALLABLE_BOND"


def test_inflation_linked_bond():
    coupons = [ts.CouponDescription(d(2020, 3, 31), d(2021, 3, 31), d(2021, 3, 31), "ActAct", 0.01)]
    b = ts.InflationLinkedBondSpecification("IL", "TSY", "NONE", "EUR", d(2020, 3, 31, 12), d(2030, 3, 31), 1000.0,
                                            coupons, 1, "CONSTANT", "HICPxT")
    assert b.getClassName() == "InflationLinkedBondSpecification"
    assert b.getProductType() == "INFLATION_LINKED_BOND"
    assert isinstance(b, ts.BondSpecification)
    assert b.getReferenceInflationIndexDate() == d(2020, 2, 29, 12)
    assert b.getInflationLag() == 1
    assert b.getInflationInterpolation() == "CONSTANT"
    assert b.getInflationIndex() == "HICPxT"
    assert not b.getDeflationProtection()
    assert len(b.getCouponSchedule()) == 1
    given = ts.InflationLinkedBondSpecification("IL", "TSY", "NONE", "EUR", d(2020, 3, 31), d(2030, 3, 31), 1000.0,
                                                ts.vectorCouponDescription(), 3, "GERMAN", "CPI", True,
                                                d(2021, 1, 1), 1, 2)
    assert given.getReferenceInflationIndexDate() == d(2021, 1, 1)
    assert given.getDeflationProtection()
    # A negative lag matches no form of the constructor.
    with pytest.raises(TypeError):
        ts.InflationLinkedBondSpecification("IL", "TSY", "NONE", "EUR", d(2020, 3, 31), d(2030, 3, 31), 1000.0, [],
                                            -1, "GERMAN", "CPI")


def test_convertible_bond():
    bond = explicit_bond()
    conversions = [ts.ConvertibleBondSpecification_Conversion(False, 2.5, d(2024, 6, 1), d(2025, 6, 1))]
    calls = [ts.ConvertibleBondSpecification_CallPut(True, 105.0, d(2025, 1, 1), d(2025, 1, 1))]
    cb = ts.ConvertibleBondSpecification("CV", "SX5E", bond, conversions, calls)
    assert cb.getClassName() == "ConvertibleBondSpecification"
    assert cb.getProductType() == "OTHER"
    assert cb.getExpiry() == EXPIRY
    assert cb.getCurrency() == "EUR"
    assert cb.getSecuritizationLevel() == "SENIOR_UNSECURED"
    assert len(ts.vectorConversion(conversions)) == 1 and len(ts.vectorCallPut(calls)) == 1
    barrier = cb.convertToBarrierSpecification()
    assert barrier.getClassName() == "BarrierSpecification"
    assert barrier.getProductType() == "BARRIER_OTHER"
    assert barrier.getExpiry() == EXPIRY
    floating = ts.ConvertibleBondSpecification("CF", "SX5E", explicit_bond(udl="EURIBOR", periods=[ISSUE, EXPIRY],
                                                                            spreads=[0.0]), [], [])
    with pytest.raises(RuntimeError, match="^Exception Bond has floating rate but no forward curve specified."):
        floating.convertToBarrierSpecification()
    assert floating.convertToBarrierSpecification(flat_curve(0.03), 0.0).getProductType() == "BARRIER_OTHER"
    with pytest.raises(RuntimeError, match="bond specification must not be empty"):
        ts.ConvertibleBondSpecification("CV", "SX5E", None, [], [])


def test_save_and_load(tmp_path):
    products = [
        explicit_bond([100.0, 50.0]),
        ts.BondSpecification("L", "ISS", "NONE", "USD", EXPIRY, ISSUE, 100.0, "act360", "Q", "SOFR", 0.002),
        ts.CallableBondSpecification("C", "ISS", "NONE", "EUR", EXPIRY, ISSUE, 250.0, "act365fixed",
                                     [d(2025, 1, 15)], [0.03], "", [], [d(2025, 7, 15)], [1.01], [], [], []),
    ]
    for i, spec in enumerate(products):
        path = str(tmp_path / ("bond%d.json" % i))
        ts.BaseSpecification.save(path, spec)
        back = ts.BaseSpecification.load(path)
        assert back.getClassName() == spec.getClassName()
        assert back.getObjectId() == spec.getObjectId()
        assert back.getProductType() == spec.getProductType()
        with open(path) as f:
            text = f.read()
        assert '"polymorphic_name": "Finance::%s"' % spec.getClassName() in text
        assert '"couponSchedule_"' in text
        assert ts.Clonable.getString(back) == text
    linker = ts.InflationLinkedBondSpecification("IL", "TSY", "NONE", "EUR", ISSUE, EXPIRY, 1.0, [], 3, "GERMAN",
                                                 "CPI")
    with pytest.raises(RuntimeError, match="^Exception InflationLinkedBondSpecification has no file of its own: "
                                           "an instrument of this class is not saved alone"):
        ts.BaseSpecification.save(str(tmp_path / "linker.json"), linker)
