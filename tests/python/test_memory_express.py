import pytest

import tessrin_swig as ts


def at(y, m, d):
    return ts.ptime(y, m, d, 0, 0, 0)


EXPIRY = at(2025, 12, 31)
DATES = [at(2025, 3, 31), at(2025, 6, 30)]
PAYMENTS = [at(2025, 4, 2), at(2025, 7, 2)]


def final_payoff():
    return ts.PayoffStructure([0.0, 60.0, 1e11], [0.0, 100.0, 100.0])


def memory_express(*extra, payoff="default", coupon_levels=(70.0, 75.0)):
    payoff = final_payoff() if payoff == "default" else payoff
    return ts.MemoryExpressSpecification(
        "ME", "ISS", "senior_unsecured", "eur", "SX5E", EXPIRY, payoff, 100.0, [100.0, 95.0], True, 5.0,
        list(coupon_levels), True, DATES, PAYMENTS, *extra)


def multi_memory_express(udl_type="worstof", basket=("A", "B")):
    return ts.MultiMemoryExpressSpecification(
        "MME", "", "NONE", "usd", list(basket), [1.0] * len(basket), udl_type, EXPIRY, final_payoff(), 100.0,
        [100.0, 95.0], True, 5.0, [70.0, 75.0], True, DATES, PAYMENTS)


def test_memory_express_builds_with_defaults_and_converts():
    me = memory_express()
    assert me.getClassName() == "MemoryExpressSpecification"
    assert me.getProductType() == "MEMORY_EXPRESS"
    assert me.getCurrency() == "EUR"
    assert me.getSecuritizationLevel() == "SENIOR_UNSECURED"
    assert isinstance(me, ts.BaseSpecification)
    assert memory_express(0.5, "TARGET", 2, 3).getObjectId() == "ME"

    rainbow = me.convertIntoRainbowSpecification()
    assert rainbow.getClassName() == "RainbowSpecification"
    assert rainbow.getProductType() == "OTHER"
    assert me.convertIntoRainbowSpecification(None).getObjectId() == "ME"

    combo = me.convertIntoComboSpecification()
    assert combo.getObjectId() == "MECOMBO"
    assert combo.getProductType() == "COMBO_OTHER"
    members = combo.getMemberSpecs()
    assert [m.getClassName() for m in members] == ["BarrierSpecification"] * 3
    assert list(combo.getMemberWeights()) == [1.0, 1.0, 1.0]


def test_fixing_table_leaves_out_paid_coupons():
    fixings = ts.FixingTable()
    fixings.add("OTHER", DATES[1], 1000.0)  # another underlying's row does not count
    fixings.add("SX5E", DATES[0], 70.0)     # exactly at the coupon level: paid
    me = memory_express()
    # Valued the day after: the paid coupon is owed, the later one's part remains with the final payoff's.
    combo = me.convertIntoComboSpecification(fixings, at(2025, 4, 1))
    assert len(combo.getMemberSpecs()) == 3
    assert me.convertIntoRainbowSpecification(fixings).getClassName() == "RainbowSpecification"
    # The rows mean nothing without the date that sees them.
    with pytest.raises(RuntimeError, match="ME: a fixing table needs the valuation date that sees it"):
        me.convertIntoComboSpecification(fixings)


def test_certificates_have_no_persisted_form(tmp_path):
    """Saved alone, a certificate is refused with where it is saved instead, logged as an ERROR record."""
    path, log = tmp_path / "me.json", tmp_path / "log.txt"
    ts.Logger.setLogFile(str(log))
    try:
        for spec, name in ((memory_express(), "MemoryExpressSpecification"),
                           (multi_memory_express(), "MultiMemoryExpressSpecification")):
            advice = (name + " has no file of its own: an instrument of this class is not saved alone but inside "
                      "the pricing data that prices it (BasePricer.getPricingData, then BasePricingData.save), "
                      "where that data has a file of its own: JsonArchive.cpp, (")
            with pytest.raises(RuntimeError) as raised:
                ts.BaseSpecification.save(str(path), spec)
            assert str(raised.value).startswith("Exception " + advice), str(raised.value)
            assert "CEREAL" not in str(raised.value)
            assert not path.exists()
            records = [line for line in log.read_text().splitlines() if advice in line]
            assert len(records) == 1 and "ERROR" in records[0], log.read_text()
    finally:
        ts.Logger.setLogFile("")


def test_memory_express_errors():
    with pytest.raises(RuntimeError, match="Error: could not parse SecuritizationLevel junior"):
        ts.MemoryExpressSpecification("ME", "", "junior", "EUR", "U", EXPIRY, final_payoff(), 100.0, [100.0], True,
                                      5.0, [70.0], True, [DATES[0]], [PAYMENTS[0]])
    with pytest.raises(RuntimeError, match="the same number of coupon dates and coupon levels is required"):
        memory_express(coupon_levels=(70.0,))
    with pytest.raises(RuntimeError, match="a memory express needs a final payoff"):
        memory_express(payoff=None)
    with pytest.raises(RuntimeError, match="a memory express needs at least one coupon date"):
        ts.MemoryExpressSpecification("ME", "", "NONE", "EUR", "U", EXPIRY, final_payoff(), 100.0, [], True, 5.0,
                                      [], True, [], [])
    with pytest.raises(TypeError):
        memory_express(1.0, "", 0, 0, 0)  # 20 arguments


def test_multi_memory_express_builds_and_converts():
    mme = multi_memory_express()
    assert mme.getClassName() == "MultiMemoryExpressSpecification"
    assert mme.getProductType() == "MULTI_MEMORY_EXPRESS"
    assert isinstance(mme, ts.BaseSpecification)
    assert not isinstance(mme, ts.MemoryExpressSpecification)
    assert not hasattr(mme, "convertIntoComboSpecification")
    rainbow = mme.convertIntoRainbowSpecification()
    assert rainbow.getProductType() == "MULTI_MEMORY_EXPRESS"

    fixings = ts.FixingTable()
    fixings.add("A", DATES[0], 80.0)
    with pytest.raises(RuntimeError, match="no fixing of B on 20250331T000000"):
        mme.convertIntoRainbowSpecification(fixings)
    fixings.add("B", DATES[0], 60.0)
    assert mme.convertIntoRainbowSpecification(fixings).getObjectId() == "MME"


def test_multi_memory_express_errors():
    # The accepted values follow the text that names none.
    with pytest.raises(RuntimeError, match=r"^Exception Could not parse underlying type Worst; accepted values \(in any "
                                           r"letter case\): Basket, WorstOf, BestOf: "):
        multi_memory_express("Worst")
    with pytest.raises(RuntimeError, match="a multi memory express needs at least one basket member"):
        multi_memory_express(basket=())
