"""Quote tables from Python: read from JSON files and through the market-data
manager, the bond quote table and the option quote record."""
import json
import math

import pytest

import tessrin_swig as ts

REF = ts.ptime(2021, 1, 4, 0, 0, 0)


class NoSpots(ts.SpotInterface):
    def getReferenceSpot(self, udlKey, timeStamp):
        return -1.0


def date_node(text):
    return {"Date": text}


def column(name, data_type, values, first=False):
    node = {"cereal_class_version": 0} if first else {}
    node["name"] = name
    node["DataType"] = data_type
    node["dateV" if data_type == "DATE" else "dV"] = values
    return node


def quote_table_node(obj_id, udl, spot, currency, category, columns):
    """The base node of a quote table, as a saved file holds it."""
    return {
        "cereal_class_version": 0,
        "MarketDataObject": {
            "cereal_class_version": 1,
            "BaseObject": {
                "cereal_class_version": 0,
                "Clonable": {"cereal_class_version": 0},
                "objId_": obj_id,
                "UID_": "0f1e2d3c-4b5a-4697-8877-665544332211",
            },
            "validFrom_": date_node("20210104T000000"),
            "validTo_": date_node("99991231T235959.999999"),
        },
        "udlId_": udl,
        "refSpot_": spot,
        "issuer_": "ISSUER",
        "secLvl_": "SENIOR_UNSECURED",
        "currency_": currency,
        "quoteCategory_": category,
        "data_": {
            "polymorphic_id": 1073741824,
            "ptr_wrapper": {
                "id": 2147483650,
                "data": {"cereal_class_version": 0, "Clonable": {}, "columns_": columns},
            },
        },
    }


def saved(path, class_name, data):
    doc = {"value0": {"polymorphic_id": 2147483649, "polymorphic_name": "Finance::" + class_name,
                      "ptr_wrapper": {"id": 2147483649, "data": data}}}
    path.write_text(json.dumps(doc, indent=4))
    return str(path)


def equity_file(tmp_path):
    expiries = [date_node("20210618T173000"), date_node("20210319T173000"), date_node("20210618T173000")]
    columns = [
        column("EXPIRY", "DATE", expiries, first=True),
        column("STRIKE", "DOUBLE", [3250.0, 3100.0, 3250.0]),
        column("IS_CALL", "DOUBLE", [1.0, 0.0, 0.0]),
        column("IS_EUROPEAN", "DOUBLE", [1.0, 1.0, 1.0]),
        column("BID", "DOUBLE", [120.0, 40.0, 95.0]),
        column("ASK", "DOUBLE", [125.0, 42.0, 99.0]),
    ]
    data = {"cereal_class_version": 0,
            "QuoteTable": quote_table_node("SX5E_QUOTES", "SX5E", 3200.0, "EUR", "SETTLE", columns)}
    return saved(tmp_path / "equity.json", "EquityOptionQuoteTable", data)


def forward_file(tmp_path):
    columns = [
        column("EXPIRY", "DATE", [date_node("20210115T000000")], first=True),
        column("FWD_POINTS_BID", "DOUBLE", [0.001]),
        column("FWD_POINTS_ASK", "DOUBLE", [0.0012]),
    ]
    data = {"cereal_class_version": 0,
            "QuoteTable": quote_table_node("EURUSD_FWD", "EURUSD", 1.1, "usd", "LIVE", columns)}
    return saved(tmp_path / "forward.json", "FxForwardQuoteTable", data)


def option_file(tmp_path):
    names = ["ATM_BID", "ATM_ASK", "25D-SKEW-BID", "25D-SKEW-ASK", "25D-CONV-BID", "25D-CONV-ASK",
             "10D-SKEW-BID", "10D-SKEW-ASK", "10D-CONV-BID", "10D-CONV-ASK"]
    columns = [column("EXPIRY", "DATE", [date_node("20210204T000000")], first=True)]
    columns += [column(name, "DOUBLE", [0.1]) for name in names]
    data = {"cereal_class_version": 0,
            "QuoteTable": quote_table_node("EURUSD_VOL", "EURUSD", 1.2, "USD", "SETTLE", columns),
            "convexityType_": "BUT", "deltaType_": "PA", "spotDeltaBoundary_": 0.5}
    return saved(tmp_path / "option.json", "FxOptionQuoteTable", data)


def test_equity_table_from_a_file(tmp_path):
    table = ts.QuoteTable.load(equity_file(tmp_path))
    assert isinstance(table, ts.EquityOptionQuoteTable)
    assert table.getClassName() == "EquityOptionQuoteTable"
    assert table.getObjectId() == "SX5E_QUOTES"
    assert table.getUdlId() == "SX5E"
    assert table.getIssuer() == "ISSUER"
    assert table.getRefSpot() == 3200.0
    assert table.getCurrency() == "EUR"
    assert table.getSecLevel() == "SENIOR_UNSECURED"
    assert table.getType() == "EQ_OPTION_QUOTE_TABLE"
    assert table.getCategory() == "RAW_MARKET_DATA"
    # Distinct expiries, ascending.
    assert [e.to_string() for e in table.getExpiries()] == [ts.ptime(2021, 3, 19, 17, 30, 0).to_string(),
                                                            ts.ptime(2021, 6, 18, 17, 30, 0).to_string()]
    # The implied-volatility columns are added when the rows are read.
    data = table.getDataTable()
    assert data.nColumns() == 8
    assert data.getHeaderInformations() == "EXPIRY;STRIKE;IS_CALL;IS_EUROPEAN;BID;ASK;BID_IV;ASK_IV"

    # Saved and loaded again, and as JSON text.
    path = str(tmp_path / "again.json")
    ts.QuoteTable.save(path, table)
    again = ts.QuoteTable.load(path)
    assert again.getObjectId() == "SX5E_QUOTES"
    assert again.getDataTable().nColumns() == 8
    assert len(again.getExpiries()) == 2
    assert '"polymorphic_name": "Finance::EquityOptionQuoteTable"' in ts.Clonable.getString(table)


def test_fx_tables_from_files(tmp_path):
    forward = ts.QuoteTable.load(forward_file(tmp_path))
    assert isinstance(forward, ts.FxForwardQuoteTable)
    assert forward.getClassName() == "FxForwardQuoteTable"
    # The stored currency text is normalised on the way out.
    assert forward.getCurrency() == "USD"
    assert forward.getRefSpot() == 1.1
    option = ts.QuoteTable.load(option_file(tmp_path))
    assert (option.getConvexityType(), option.getDeltaType(), option.getSpotDeltaBoundary()) == ("BUT", "PA", 0.5)
    assert option.getDataTable().nRows() == 1
    assert isinstance(option, ts.FxOptionQuoteTable)
    # A file of another object is not read as a quote table: refused naming both classes.
    other = str(tmp_path / "table.json")
    ts.DataTable.save(other, ts.DataTable("T"))
    with pytest.raises(RuntimeError, match=r"table.json': the file holds an object of class DataTable, which is "
                                           r"neither QuoteTable nor a class derived from it; load it with "
                                           r"DataTable.load"):
        ts.QuoteTable.load(other)


def test_manager_finds_tables_by_id(tmp_path):
    mkt = ts.InMemoryInterface(False)
    env = ts.InMemoryInterface(False)
    mkt.addObject(ts.QuoteTable.load(equity_file(tmp_path)))
    mkt.addObject(ts.QuoteTable.load(forward_file(tmp_path)))
    mkt.addObject(ts.QuoteTable.load(option_file(tmp_path)))
    manager = ts.MarketDataManager(mkt, env, NoSpots(), ts.ptime(2021, 2, 1, 0, 0, 0))

    equity = manager.getEquityOptionQuoteTable("SX5E_QUOTES")
    assert isinstance(equity, ts.EquityOptionQuoteTable)
    assert len(equity.getExpiries()) == 2
    assert manager.getFxForwardQuoteTable("EURUSD_FWD").getUdlId() == "EURUSD"
    assert manager.getFxOptionQuoteTable("EURUSD_VOL").getDeltaType() == "PA"

    with pytest.raises(RuntimeError, match="No object with id NOPE and object type EQ_OPTION_QUOTE_TABLE could be found"):
        manager.getEquityOptionQuoteTable("NOPE")
    with pytest.raises(RuntimeError, match="EURUSD_FWD was found but is not of requested type FX_OPTION_QUOTE_TABLE"):
        manager.getFxOptionQuoteTable("EURUSD_FWD")


def test_tables_are_not_built_from_python():
    for cls in (ts.QuoteTable, ts.EquityOptionQuoteTable, ts.FxForwardQuoteTable, ts.FxOptionQuoteTable):
        with pytest.raises((AttributeError, TypeError)):
            cls()


def test_bond_quote_table():
    times = [ts.ptime(2021, 1, 4, 10, 0, 0), ts.ptime(2021, 1, 4, 11, 0, 0)]
    table = ts.BondQuoteTable("BONDS", REF, ["DE0001", "DE0001"], times, [99.5, 99.6], [99.7, 99.8])
    assert table.getClassName() == "BondQuoteTable"
    assert table.getType() == "BOND_QUOTE_TABLE"
    assert table.isValid(REF)
    with pytest.raises(RuntimeError, match="Number of rows does not equal number rows of new column"):
        ts.BondQuoteTable("BONDS", REF, ["A", "B"], times, [99.5], [99.7, 99.8])


def test_option_quote_and_its_marker():
    assert ts.cvar.OptionQuote_UNDEFINED == -1.0
    q = ts.OptionQuote()
    assert (q.bidCall, q.bidPut, q.askCall, q.askPut, q.strike) == (-1.0,) * 5
    q.bidCall, q.askCall = 2.0, 3.0
    assert q.midCall() == 2.5
    assert q.midPut() == -1.0
    assert not q.isValid()
    assert ts.OptionQuote.isValid(0.01)
    assert not ts.OptionQuote.isValid(0.0)
    assert not ts.OptionQuote.isValid(math.nan)
    with pytest.raises(TypeError, match=r"in variable 'OptionQuote::UNDEFINED' of type 'double'"):
        ts.cvar.OptionQuote_UNDEFINED = "x"
    assert ts.cvar.OptionQuote_UNDEFINED == -1.0
    try:
        ts.cvar.OptionQuote_UNDEFINED = -2.0
        assert q.midPut() == -2.0
        assert ts.OptionQuote().askPut == -2.0
    finally:
        ts.cvar.OptionQuote_UNDEFINED = -1.0
