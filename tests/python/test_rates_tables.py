import pytest

import tessrin_swig as ts


def d(y, m, day):
    return ts.ptime(y, m, day, 0, 0, 0)


def view(columns, rows=None):
    """A view of a table of text columns, given as (name, cells) pairs."""
    table = ts.DataTable("T")
    for name, cells in columns:
        table.addStringColumn(name, list(cells))
    return ts.DataTableView(table) if rows is None else ts.DataTableView(table, rows)


SPEC = [("id_internal", ["SWP1"]), ("currency", ["EUR"])]
LEGS = [("id", ["10", "11"]), ("curr", ["EUR", "EUR"]), ("dc", ["30U360", "Act360"]), ("notional_id", ["1", "1"]),
        ("leg_type", ["FIXED", "FLOAT"]), ("pay", ["1", "0"])]
FIXED = [("leg_id", ["10"]), ("rate", ["0.03"])]
FLOATS = [("leg_id", ["11"]), ("spread", ["0"]), ("udl", ["EURIBOR6M"]), ("rate_dc", ["Act360"]),
          ("rate_frequency", ["6M"]), ("rate_fixing_lag", ["0"]), ("rate_roll_conv", ["Following"])]
PERIODS = [("leg_id", ["10", "11", "11"]),
           ("accr_start_date", ["2024-01-15 00:00:00", "2024-01-15 00:00:00", "2024-07-15 00:00:00"]),
           ("accr_end_date", ["2025-01-15 00:00:00", "2024-07-15 00:00:00", "2025-01-15 00:00:00"])]
NOTIONALS = [("id", ["1"]), ("type", ["CONST"]), ("amount", ["1"]), ("ref_curr", [""])]


def leg_views(legs=LEGS):
    return [view(legs), view(FIXED), view(FLOATS), view(PERIODS), None, view(NOTIONALS), None]


def test_table_swap_equals_the_field_built_swap(tmp_path):
    swap = ts.InterestRateSwapSpecification(view(SPEC), *leg_views())
    starts, ends = [d(2024, 1, 15), d(2024, 7, 15)], [d(2024, 7, 15), d(2025, 1, 15)]
    fixed = ts.IrFixedLegSpecification(0.03, [1.0], [d(2024, 1, 15)], [d(2025, 1, 15)], [d(2025, 1, 15)], "EUR",
                                       "30U360")
    floating = ts.IrFloatLegSpecification([1.0], starts, starts, ends, ends, "EUR", "EURIBOR6M", "Act360")
    by_fields = ts.InterestRateSwapSpecification("SWP1", "", "NONE", "EUR", d(2025, 1, 15), fixed, floating)

    assert swap.getClassName() == "InterestRateSwapSpecification"
    assert swap.getProductType() == "INTEREST_RATE_SWAP"
    assert swap.getExpiry().to_string() == "20250115T000000"
    assert swap.getPayLeg().getType() == "FIXED"
    assert swap.getReceiveLeg().getType() == "FLOAT"
    legs_of = lambda s: ts.Clonable.getString(s).split('"legs_"')[1]
    assert legs_of(swap) == legs_of(by_fields)

    path = str(tmp_path / "swap.json")
    ts.BaseSpecification.save(path, swap)
    back = ts.BaseSpecification.load(path)
    assert ts.Clonable.getString(back) == ts.Clonable.getString(swap)


def test_table_swaption_saves_and_loads(tmp_path):
    swaption = ts.SwaptionSpecification(
        view([("id_internal", ["SWO"]), ("currency", ["EUR"])]),
        view([("settlement_method", ["PHYSICAL"]), ("long", ["1"]), ("ul", [""]), ("fixing_spec_id", [""])]),
        None,
        view([("exercise_id", ["1", "1"]), ("exercise_date", ["2024-01-11 00:00:00"] * 2),
              ("swap_start_date", ["2024-01-15 00:00:00"] * 2), ("swap_leg_id", ["10", "11"])]),
        *leg_views())
    assert swaption.getClassName() == "SwaptionSpecification"
    assert swaption.getProductType() == "SWAPTION"
    assert swaption.getExpiry().to_string() == "20240111T000000"
    path = str(tmp_path / "swaption.json")
    ts.BaseSpecification.save(path, swaption)
    assert ts.Clonable.getString(ts.BaseSpecification.load(path)) == ts.Clonable.getString(swaption)

    with pytest.raises(RuntimeError, match="^Exception No exercise for swaption!"):
        ts.SwaptionSpecification(view(SPEC), view([("settlement_method", ["CASH"]), ("long", ["0"]), ("ul", [""]),
                                                   ("fixing_spec_id", [""])]), None, None, *leg_views())


def test_caps_from_fields_and_tables(tmp_path):
    starts, ends = [d(2024, 1, 15), d(2024, 7, 15)], [d(2024, 7, 15), d(2025, 1, 15)]
    leg = ts.IrFloatLegSpecification([1e6], starts, starts, ends, ends, "USD", "SOFR", "act360")
    cap = ts.CapSpecification("C1", "BANK", "senior_unsecured", leg, "call", 0.04)
    assert cap.getClassName() == "CapSpecification"
    assert cap.getProductType() == "CAP"
    assert cap.getOptionType() == "Call"
    assert cap.getStrike() == 0.04
    assert cap.isLongPosition()
    assert cap.getNumCaplets() == 2
    assert cap.getExpiry().to_string() == "20250115T000000"
    assert cap.getCurrency() == "USD"
    floor = ts.CapSpecification("F1", "", "NONE", leg, "P", 0.01, "", 0, 0, False)
    assert floor.getOptionType() == "Put"
    assert not floor.isLongPosition()
    with pytest.raises(RuntimeError, match="^Exception Cap/floor needs an underlying leg"):
        ts.CapSpecification("C1", "", "NONE", None, "Call", 0.04)

    options = view([("strike", ["0.02"]), ("option_type", ["Put"]), ("long", ["0"])])
    # Only the float leg's row of the legs table.
    tables = [view(LEGS, [1]), view(FLOATS), view(PERIODS), None, options, view(NOTIONALS), None]
    table_cap = ts.CapSpecification(view(SPEC), *tables)
    assert table_cap.getProductType() == "INTEREST_RATE_CAPFLOOR"
    assert table_cap.getNumCaplets() == 2
    assert table_cap.getStrike() == 0.02
    assert not table_cap.isLongPosition()
    assert table_cap.getExpiry().to_string() == "20250115T000000"

    with pytest.raises(RuntimeError, match="^Exception Need exactly one underlying leg for cap/floor but got 2"):
        ts.CapSpecification(view(SPEC), view(LEGS), *tables[1:])
    with pytest.raises(RuntimeError, match="^Exception Row -1 lies outside the table"):
        view(LEGS, [-1])
    # Not a registered class: it cannot be saved through the specification base.
    with pytest.raises(RuntimeError):
        ts.BaseSpecification.save(str(tmp_path / "cap.json"), cap)
    assert not (tmp_path / "cap.json").exists()
