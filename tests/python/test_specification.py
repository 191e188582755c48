import os

import pytest

import tessrin_swig as ts


def at(y, m, d, hh=0, mm=0, ss=0):
    return ts.ptime(y, m, d, hh, mm, ss)


EXPIRY = at(2025, 12, 15)


def european(*extra, type="C"):
    return ts.EuropeanVanillaSpecification("E1", "ISS", "senior_unsecured", "eur", "SX5E", type, EXPIRY, 100.0, *extra)


def saved_and_loaded(tmp_path, spec, name="spec.json"):
    path = str(tmp_path / name)
    ts.BaseSpecification.save(path, spec)
    return ts.BaseSpecification.load(path), path


def test_european_defaults_and_texts():
    e = european()
    assert e.getClassName() == "EuropeanVanillaSpecification"
    assert e.getOptionType() == "Call"
    assert european(type="p").getOptionType() == "Put"
    assert e.getShareRatio() == 1.0
    assert e.getStrike() == 100.0
    assert e.getUdlId() == "SX5E"
    assert e.getProductType() == "EUROPEAN_PV"
    assert e.getCurrency() == "EUR"
    assert e.getSecuritizationLevel() == "SENIOR_UNSECURED"
    assert e.getIssuer() == "ISS"
    assert e.getObjectId() == "E1"
    assert e.getExpiry().to_string() == EXPIRY.to_string()
    full = european(0.5, "TARGET", 2, 3)
    assert full.getShareRatio() == 0.5


def test_constructor_errors():
    with pytest.raises(RuntimeError, match="only option type Call or Put is allowed, but is DigitalCall"):
        european(type="DigitalCall")
    with pytest.raises(RuntimeError, match="Error: could not parse SecuritizationLevel junior"):
        ts.EuropeanVanillaSpecification("E", "", "junior", "xyz", "U", "C", EXPIRY, 1.0)
    with pytest.raises(RuntimeError, match="Unknown currency"):
        ts.EuropeanVanillaSpecification("E", "", "NONE", "xyz", "U", "C", EXPIRY, 1.0)
    with pytest.raises(RuntimeError, match="Error: could not parse Digital Call"):
        european(type="Digital Call")


def test_american_and_its_barrier_conversion():
    a = ts.AmericanVanillaSpecification("A1", "", "NONE", "USD", "SPX", "put", EXPIRY, 100.0)
    assert a.getClassName() == "AmericanVanillaSpecification"
    assert a.getProductType() == "AMERICAN_PV"
    assert a.getOptionType() == "Put"
    b = a.convertIntoBarrierSpecification()
    assert b.getClassName() == "BarrierSpecification"
    assert b.getProductType() == "AMERICAN_PV"
    assert b.getObjectId() == "A1"
    div = ts.DividendTable("D", at(2025, 1, 1), [at(2025, 3, 10)], [], [1.0], [], [])
    assert a.convertIntoBarrierSpecification(div).getExpiry().to_string() == EXPIRY.to_string()


def test_payoffs_barriers_and_barrier_product():
    call = ts.PayoffStructure([0.0, 100.0, 200.0], [0.0, 0.0, 100.0])
    assert call.getPayoffSpots() == (0.0, 100.0, 200.0)
    assert call.getPayoffValues() == (0.0, 0.0, 100.0)
    rebate = ts.PayoffStructure(2.5)
    assert rebate.getPayoffSpots() == (0.0,)
    with pytest.raises(RuntimeError, match="gridpoints are not monotonically increasing"):
        ts.PayoffStructure([1.0, 0.0], [0.0, 0.0])

    hit = ts.BarrierPayoff("R", EXPIRY, rebate)
    assert hit.getClassName() == "BarrierPayoff"
    with pytest.raises(RuntimeError, match="payoff must not be null!"):
        ts.BarrierPayoff("R", EXPIRY, None)
    with_exercise = ts.BarrierPayoff("R", EXPIRY, rebate, ts.ExerciseSchedule())
    assert with_exercise.getClassName() == "BarrierPayoff"
    up = ts.BarrierDefinition(at(2025, 1, 1), at(2025, 1, 31), hit, 120.0, True)
    down = ts.BarrierDefinition(at(2025, 2, 1), at(2025, 2, 28), hit, 80.0, False)
    schedule = ts.BarrierSchedule([up], [down])
    nested = ts.BarrierPayoff("N", EXPIRY, schedule, call)
    assert nested.getClassName() == "BarrierPayoff"
    with pytest.raises(RuntimeError, match="Two Up Barriers overlap!"):
        ts.BarrierSchedule([up, ts.BarrierDefinition(at(2025, 1, 10), at(2025, 1, 20), hit, 130.0, True)], [])
    unchecked = ts.BarrierSchedule()
    unchecked.addUpBarrier(up)
    unchecked.addDownBarrier(down)

    spec = ts.BarrierSpecification("B1", "ISS", "none", "eur", "SX5E", EXPIRY, schedule, call)
    assert spec.getClassName() == "BarrierSpecification"
    assert spec.getProductType() == "BARRIER_OTHER"
    with pytest.raises(TypeError):
        ts.BarrierSpecification("B1", "ISS", "none", "eur", "SX5E", EXPIRY, schedule)
    with pytest.raises(RuntimeError, match="Barrier end date > Expiry impossible!"):
        late = ts.BarrierDefinition(at(2026, 1, 1), at(2026, 2, 1), hit, 80.0, True)
        ts.BarrierSpecification("B1", "", "NONE", "EUR", "SX5E", EXPIRY, ts.BarrierSchedule([], [late]), call)


def test_combination_and_rainbow():
    members = [european(), ts.AmericanVanillaSpecification("A1", "ISS", "SENIOR_UNSECURED", "EUR", "DAX", "C",
                                                            at(2026, 6, 30), 90.0)]
    combo = ts.ComboSpecification("C1", members, [1.0, -0.5])
    assert combo.getClassName() == "ComboSpecification"
    assert combo.getProductType() == "COMBO_OTHER"
    assert list(combo.getMemberWeights()) == [1.0, -0.5]
    specs = combo.getMemberSpecs()
    assert [s.getClassName() for s in specs] == ["EuropeanVanillaSpecification", "AmericanVanillaSpecification"]
    assert combo.getExpiry().to_string() == at(2026, 6, 30).to_string()
    with pytest.raises(RuntimeError, match="Number of specs and weigths must be equal!"):
        ts.ComboSpecification("C1", members, [1.0])
    assert ts.ComboSpecification().getClassName() == "ComboSpecification"

    rainbow = ts.RainbowSpecification("R1", "", "NONE", "usd", EXPIRY, [], [])
    assert rainbow.getClassName() == "RainbowSpecification"
    assert rainbow.getProductType() == "OTHER"
    assert rainbow.getCurrency() == "USD"
    assert ts.AsianVanillaSpecification().getClassName() == "AsianVanillaSpecification"
    table = ts.FixingTable()
    table.add("SX5E", at(2025, 1, 2), 4000.0)
    assert table.getClassName() == "FixingTable"


def test_save_and_load_every_product(tmp_path):
    call = ts.PayoffStructure([0.0, 100.0, 200.0], [0.0, 0.0, 100.0])
    schedule = ts.BarrierSchedule(
        [ts.BarrierDefinition(at(2025, 1, 1), at(2025, 1, 31), ts.BarrierPayoff("R", EXPIRY, ts.PayoffStructure(1.0)),
                              120.0, True)], [])
    products = [
        european(0.5, "TARGET", 2, 3),
        ts.AmericanVanillaSpecification("A1", "ISS", "EQUITY", "USD", "SPX", "P", EXPIRY, 95.0, 1.0, True),
        ts.BarrierSpecification("B1", "ISS", "SUBORDINATED", "EUR", "SX5E", EXPIRY, schedule, call),
        ts.ComboSpecification("C1", [european(), european()], [1.0, 2.0]),
        ts.RainbowSpecification("R1", "", "NONE", "EUR", EXPIRY, [], [], 2.0),
    ]
    for i, spec in enumerate(products):
        back, path = saved_and_loaded(tmp_path, spec, "p%d.json" % i)
        assert back.getClassName() == spec.getClassName()
        assert back.getObjectId() == spec.getObjectId()
        assert back.getProductType() == spec.getProductType()
        assert back.getCurrency() == spec.getCurrency()
        assert back.getIssuer() == spec.getIssuer()
        # The securitisation level is kept in the file.
        assert back.getSecuritizationLevel() == spec.getSecuritizationLevel()
        assert back.getExpiry().to_string() == spec.getExpiry().to_string()
        with open(path) as f:
            text = f.read()
        assert '"polymorphic_name": "Finance::%s"' % spec.getClassName() in text
        assert ts.Clonable.getString(spec) == text
    empty = str(tmp_path / "none.json")
    ts.BaseSpecification.save(empty, None)
    with pytest.raises(RuntimeError, match="the file holds no object"):
        ts.BaseSpecification.load(empty)
    with pytest.raises(RuntimeError, match="^Exception AsianVanillaSpecification has no file of its own: an "
                                           "instrument of this class is not saved alone but inside the pricing data"):
        ts.BaseSpecification.save(str(tmp_path / "asian.json"), ts.AsianVanillaSpecification())
    assert not os.path.exists(str(tmp_path / "asian.json"))
