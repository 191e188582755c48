import json
import os
import re
import subprocess
import sys

import pytest

import tessrin_swig as ts

NULL_DOCUMENT = '{\n    "value0": {\n        "polymorphic_id": 0\n    }\n}'


def read(path):
    with open(path) as f:
        return f.read()


@pytest.fixture
def log_file(tmp_path):
    path = str(tmp_path / "log.txt")
    ts.Logger.setLogFile(path)
    yield path
    ts.Logger.setLogLevel("ERROR")
    ts.Logger.setLogFile("")  # back to standard error


@pytest.fixture
def table():
    t = ts.DataTable("quotes")
    t.addDoubleColumn("x", [1.5, 2.0])
    t.addStringColumn("y", ["p", "q"])
    t.addDateColumn("d", [ts.ptime(2024, 1, 31, 0, 0, 0), ts.ptime()])
    return t


def test_data_table_shape_and_cells(table):
    assert ts.DataTable().getObjectId() == "DataTable_DEFAULT"
    assert table.getObjectId() == "quotes"
    assert table.getClassName() == "DataTable"
    assert (table.nRows(), table.nColumns()) == (2, 3)
    assert table.getHeaderInformations() == "x;y;d"
    assert [table.getColumnDataType(i) for i in range(3)] == ["DOUBLE", "STRING", "DATE"]
    assert table.getCellInformation(1, 0) == "2.000000"
    assert table.getCellInformation(0, 1) == "p"
    assert table.getCellInformation(0, 2) == "2024-Jan-31 00:00:00"
    assert table.getCellInformation(1, 2) == "not-a-date-time"
    empty = ts.DataTable()
    assert (empty.nRows(), empty.nColumns(), empty.getHeaderInformations()) == (0, 0, "")


def test_data_table_errors(table, log_file):
    with pytest.raises(RuntimeError) as err:
        table.addStringColumn("z", ["only one"])
    assert re.match(
        r"^Exception DataTable::addColumn: Number of rows does not equal number rows of new column\.: "
        r"DataTable\.cpp, \(\d+\)$",
        str(err.value),
    )
    assert table.nColumns() == 3
    for row, column in [(2, 0), (0, 3), (-1, 0)]:
        with pytest.raises(RuntimeError, match=r"^Exception Cell \("):
            table.getCellInformation(row, column)
    with pytest.raises(RuntimeError, match=r"^Exception Column index 3 lies outside the table of 3 columns"):
        table.getColumnDataType(3)
    with pytest.raises(TypeError):
        table.addDoubleColumn("z", ["a", "b"])


def test_data_table_csv_file(table, tmp_path, log_file):
    path = str(tmp_path / "table.csv")
    table.writeCSV(path)
    assert read(path) == "1.50000000;p;20240131T000000\n2.00000000;q;not-a-date-time"
    only = ts.DataTable()
    only.addStringColumn("z", ["a"])
    only.writeCSV(path)
    assert read(path) == "a"
    missing = str(tmp_path / "missing" / "table.csv")
    with pytest.raises(RuntimeError, match="^Exception Cannot open file '" + re.escape(missing) + "' for writing"):
        table.writeCSV(missing)
    assert sorted(os.listdir(str(tmp_path))) == ["log.txt", "table.csv"]


def test_get_string_of_a_table(table):
    text = ts.Clonable.getString(table)
    assert text.startswith(
        '{\n    "value0": {\n        "polymorphic_id": 2147483649,\n'
        '        "polymorphic_name": "Utilities::DataTable",\n        "ptr_wrapper": {\n'
        '            "id": 2147483649,\n            "data": {\n                "cereal_class_version": 0,\n'
        '                "Clonable": {\n                    "cereal_class_version": 0\n                },\n'
        '                "columns_": [\n'
    )
    assert '"Date": "20240131T000000"' in text and '"Date": "not_a_date_time"' in text
    assert text.endswith("}") and not text.endswith("\n")
    assert ts.Clonable.getString(None) == NULL_DOCUMENT
    assert len(NULL_DOCUMENT) == 53
    with pytest.raises(TypeError, match="in method 'Clonable_getString', argument 1 of type"):
        ts.Clonable.getString(5)


def test_save_and_load(table, tmp_path):
    path = str(tmp_path / "table.json")
    ts.DataTable.save(path, table)
    # Declared as itself, the table is written without a class name.
    saved = read(path)
    assert saved.startswith('{\n    "value0": {\n        "polymorphic_id": 1073741824,\n        "ptr_wrapper": {\n')
    back = ts.DataTable.load(path)
    assert isinstance(back, ts.DataTable)
    assert back.getObjectId() == "DataTable_DEFAULT"
    assert back.getHeaderInformations() == "x;y;d"
    assert [back.getCellInformation(r, c) for r in range(2) for c in range(3)] == [
        table.getCellInformation(r, c) for r in range(2) for c in range(3)
    ]
    again = str(tmp_path / "again.json")
    ts.DataTable.save(again, back)
    assert read(again) == saved

    # None saves the empty pointer; loading it gives nothing to use and is
    # refused, naming the file.
    ts.DataTable.save(path, None)
    assert read(path) == NULL_DOCUMENT
    with pytest.raises(RuntimeError, match="^Exception JSON file '" + re.escape(path) +
                       r"': the file holds no object \(it was saved from an empty pointer\)"):
        ts.DataTable.load(path)


def test_load_accepts_another_root_key(table, tmp_path):
    path = str(tmp_path / "renamed.json")
    ts.DataTable.save(path, table)
    text = read(path).replace('"value0"', '"table"', 1)
    with open(path, "w") as f:
        f.write(text[:-1] + ',\n    "extra": 1\n}')
    assert ts.DataTable.load(path).nRows() == 2


def test_truncated_and_mutated_files_name_the_file_and_the_place(table, tmp_path):
    """A truncated or edited file used to give the parser's bare text, without the file."""
    path = str(tmp_path / "table.json")
    ts.DataTable.save(path, table)
    text = read(path)
    cut = str(tmp_path / "cut.json")
    with open(cut, "w") as f:
        f.write(text[:len(text) // 2])
    with pytest.raises(RuntimeError, match=r"^JSON file '" + re.escape(cut)
                                           + r"': not well-formed JSON at line \d+, column \d+ \(byte \d+\): "):
        ts.DataTable.load(cut)
    # A number where the file had an object: the member is named.
    edited = str(tmp_path / "edited.json")
    with open(edited, "w") as f:
        f.write(text.replace('"ptr_wrapper": {', '"ptr_wrapper": 7, "was": {', 1))
    with pytest.raises(RuntimeError, match=r"^JSON file '" + re.escape(edited) + r"': member 'ptr_wrapper' holds "
                                           r"the number 7 where an object or a list is expected, at "
                                           r"value0\.ptr_wrapper$"):
        ts.DataTable.load(edited)


def european_file(tmp_path, edit):
    """A saved European option whose text `edit` changes, and the path of the file."""
    spec = ts.EuropeanVanillaSpecification("E1", "ISS", "senior_unsecured", "eur", "SX5E", "C",
                                           ts.ptime(2025, 6, 20, 0, 0, 0), 100.0)
    path = str(tmp_path / "european.json")
    ts.BaseSpecification.save(path, spec)
    text = read(path)
    with open(path, "w") as f:
        f.write(edit(text))
    return path, text


# An edited file is told in the user's terms: the file, the line and column of a syntax error, the member
# that is missing or holds the wrong kind of value, the class name that is unknown; no reader internals.
@pytest.mark.parametrize("edit, message", [
    # A comma taken out after the strike: the place is the next member's line.
    (lambda t: t.replace('"strike_": 100.0,', '"strike_": 100.0', 1),
     r"not well-formed JSON at line (\d+), column \d+ \(byte (\d+)\): Missing a comma or '}' after an object "
     r"member\.$"),
    (lambda t: t.replace('"strike_": 100.0', '"strike_": "100"', 1),
     r"member 'strike_' holds the text \"100\" where a number is expected, at value0\.ptr_wrapper\.data\.strike_$"),
    (lambda t: t.replace('"strike_": 100.0', '"strike_": true', 1),
     r"member 'strike_' holds true where a number is expected, at value0\.ptr_wrapper\.data\.strike_$"),
    (lambda t: t.replace('"strike_": 100.0', '"strike_": [100.0]', 1),
     r"member 'strike_' holds a list where a number is expected, at value0\.ptr_wrapper\.data\.strike_$"),
    (lambda t: t.replace('"strike_"', '"strike"', 1), r"member 'strike_' is missing, at value0\.ptr_wrapper\.data$"),
    (lambda t: t.replace('"objId_": "E1"', '"objId_": 1', 1),
     r"member 'objId_' holds the number 1 where a text is expected, at value0\.ptr_wrapper\.data\.BaseSpecification\.BaseObject\.objId_$"),
    (lambda t: t.replace("Finance::EuropeanVanillaSpecification", "Finance::EuropeanVanilaSpecification", 1),
     r"unknown class name 'Finance::EuropeanVanilaSpecification'; known names near it: "
     r"'Finance::EuropeanVanillaSpecification', at value0$"),
    (lambda t: t.replace("Finance::EuropeanVanillaSpecification", "Finance::NoSuchThing", 1),
     r"unknown class name 'Finance::NoSuchThing', at value0$"),
    # A member written twice, which Python's json reads with its last value, the archive with its first.
    (lambda t: t.replace('"strike_": 100.0,', '"strike_": 7.0, "strike_": 100.0,', 1),
     r"member 'strike_' is written twice in one object, where its value must be one: refused, at "
     r"value0\.ptr_wrapper\.data$"),
])
def test_edited_files_are_told_in_plain_words(tmp_path, edit, message):
    path, text = european_file(tmp_path, edit)
    with pytest.raises(RuntimeError) as error:
        ts.BaseSpecification.load(path)
    said = str(error.value)
    assert said.startswith("JSON file '" + path + "': "), said
    found = re.search(message, said)
    assert found, said
    for internal in ("rapidjson", "assertion", "IsObject", "IsNumber", "NVP", "CEREAL", "polymorphic"):
        assert internal not in said
    if "line" in message:
        # The line and byte point at the member after the strike, where the comma is missing.
        line, byte = int(found.group(1)), int(found.group(2))
        edited = edit(text)
        assert edited[:byte].count("\n") + 1 == line
        assert edited[byte:].lstrip().startswith('"')


def test_a_file_of_another_class_names_both_classes(table, tmp_path):
    path = str(tmp_path / "table.json")
    with open(path, "w") as f:
        f.write(ts.Clonable.getString(table))
    with pytest.raises(RuntimeError, match=r"^JSON file '" + re.escape(path) + r"': the object names its class "
                                           r"'Utilities::DataTable', which an object read as exactly that class must "
                                           r"not name, at value0$"):
        ts.DataTable.load(path)
    with pytest.raises(RuntimeError, match=r"^JSON file '" + re.escape(path) + r"': the class 'Utilities::DataTable' "
                                           r"stands where a 'Finance::BaseSpecification' is expected, at value0$"):
        ts.BaseSpecification.load(path)


def test_a_load_through_a_wider_base_tells_the_readers_refusal_by_what_it_carries(tmp_path):
    """The reader's refusal of a class carries the two classes; an inherited load reads them, never the text: a
    refusal worded otherwise is told the same, and a text that only says it is none."""
    path = str(tmp_path / "data.json")
    ts.BasePricingData.save(path, ts.Black76PricingData())
    with pytest.raises(RuntimeError) as error:
        ts.BaseSpecification.load(path)
    assert (error.value.held_class, error.value.expected_class) == ("Black76PricingData", "BaseSpecification")
    with pytest.raises(RuntimeError, match="the file holds an object of class Black76PricingData, which is neither "
                                           "BondSpecification nor a class derived from it; load it with "
                                           "Black76PricingData.load"):
        ts.BondSpecification.load(path)

    class Refusal(RuntimeError):
        pass

    reworded = Refusal("the reader did not take it")
    reworded.held_class, reworded.expected_class = "Black76PricingData", "BaseSpecification"
    with pytest.raises(RuntimeError, match="holds an object of class Black76PricingData, which is neither "
                                           "BondSpecification"):
        ts._tessrin_refuse_file_of_another_class(ts.BondSpecification, path, reworded)
    # The words alone, without what the reader's refusal carries, are no refusal of a class.
    said = RuntimeError("the class 'Finance::Black76PricingData' stands where a 'Finance::BaseSpecification' is "
                        "expected")
    assert ts._tessrin_refuse_file_of_another_class(ts.BondSpecification, path, said) is None


def test_names_and_sources_that_hold_no_document_are_refused_naming_the_file(table, tmp_path):
    """A folder was refused in the stream library's words without its name; a name with a NUL character saved
    and loaded the file named by its part before the NUL; /dev/zero was read for ever."""
    folder = str(tmp_path)
    with pytest.raises(RuntimeError, match="^JSON file '" + re.escape(folder) + "': the file cannot be opened for "
                                           "reading: it is a folder$"):
        ts.DataTable.load(folder)

    cut = str(tmp_path / "x")
    shown = re.escape(cut + "\\0y.json")
    with pytest.raises(RuntimeError, match="^Exception Cannot open file '" + shown + "' for writing: the name holds a "
                                           "NUL character"):
        ts.DataTable.save(cut + "\0y.json", table)
    assert not os.path.exists(cut)
    ts.DataTable.save(cut, table)
    with pytest.raises(RuntimeError, match="^JSON file '" + shown + "': the file cannot be opened for reading: the "
                                           "name holds a NUL character"):
        ts.DataTable.load(cut + "\0y.json")

    # In a child process, so that a read that never ends fails the test instead of hanging it.
    script = "import tessrin_swig as ts\ntry:\n    ts.DataTable.load('/dev/zero')\nexcept RuntimeError as e:\n" \
             "    print(e)\n"
    env = dict(os.environ, PYTHONPATH=os.path.dirname(os.path.abspath(ts.__file__)))
    run = subprocess.run([sys.executable, "-c", script], env=env, capture_output=True, text=True, timeout=60)
    assert run.stdout.startswith("Exception JSON file '/dev/zero' holds a NUL byte (at byte 0), which no JSON "
                                 "document holds: refused"), run.stdout + run.stderr[-2000:]


def test_save_and_load_failures(table, tmp_path, log_file):
    missing = str(tmp_path / "missing" / "table.json")
    with pytest.raises(RuntimeError, match="^Exception Cannot open file '" + re.escape(missing) + "' for writing"):
        ts.DataTable.save(missing, table)
    assert not os.path.exists(str(tmp_path / "missing"))
    with pytest.raises(RuntimeError, match=r"^JSON file '" + re.escape(missing)
                                           + r"': the file cannot be opened for reading: it does not exist; check the "
                                             r"name and the folder$"):
        ts.DataTable.load(missing)
    bad = str(tmp_path / "bad.json")
    with open(bad, "w") as f:
        f.write('{"value0": {"polymorphic_id": 2147483649, "polymorphic_name": "Finance::DataTable"}}')
    with pytest.raises(RuntimeError, match=r"^JSON file '" + re.escape(bad) + r"': unknown class name "
                                           r"'Finance::DataTable'; known names near it: 'Utilities::DataTable', at "
                                           r"value0$"):
        ts.DataTable.load(bad)
    with pytest.raises(TypeError):
        ts.DataTable.save(bad)
    with pytest.raises(TypeError, match=r"^in method 'DataTable_save', argument 1 of type 'std::string'$"):
        ts.DataTable.save(5, table)
    with pytest.raises(TypeError, match=r"^in method 'DataTable_save', argument 2 of type 'std::shared_ptr< "):
        ts.DataTable.save(bad, 5)
    with pytest.raises(TypeError, match=r"^in method 'DataTable_load', argument 1 of type 'std::string'$"):
        ts.DataTable.load(5)


def test_register_all_reports_the_eight_units(log_file):
    ts.Logger.setLogLevel("INFO")
    ts.RegisterAll()
    assert read(log_file) == ""
    ts.Logger.setLogLevel("DEBUG")
    ts.RegisterAll()
    units = ["MarketData", "RawMarketData", "Configuration", "Calibration", "Pricing", "Specifications", "Model",
             "Definition"]
    records = re.findall(r"\t DEBUG: Register(\w+)\.cpp\t\d+\t(\w+) registered\.", read(log_file))
    assert records == [(u, u) for u in units]


def test_a_shared_reference_to_an_object_of_another_class_is_refused(tmp_path):
    # A pricing dump whose discount curve refers to its volatility surface.
    val = ts.ptime(2024, 3, 15, 0, 0, 0)
    data = ts.LocalVolPdePricingData()
    data.valDate = val
    data.pricingRequest = ts.PricingRequest()
    data.vol = ts.VolatilitySurface("VOL", val, ts.EquityForwardCurve(val, 100.0), "Act365Fixed",
                                    ts.VolatilityParametrizationFlat(0.25))
    data.dsc = ts.DiscountCurve("EUR-OIS", val, [val, ts.ptime(2034, 3, 15, 0, 0, 0)], [1.0, 0.75],
                                ts.DayCounterType.Act365Fixed)
    path = str(tmp_path / "dump.json")
    ts.BasePricingData.save(path, data)
    assert ts.BasePricingData.load(path).dsc.getObjectId() == "EUR-OIS"

    document = json.loads(read(path))
    members = document["value0"]["ptr_wrapper"]["data"]
    vol_id = members["vol"]["ptr_wrapper"]["id"] & 0x7FFFFFFF
    members["dsc"]["ptr_wrapper"] = {"id": vol_id}
    with open(path, "w") as f:
        json.dump(document, f)
    with pytest.raises(RuntimeError) as err:
        ts.BasePricingData.load(path)
    # The check's own text between the file and the path to the reference.
    assert re.match(
        r"^JSON file '" + re.escape(path) + r"': "
        r'Exception Cannot read the member "dsc": its shared reference \(id ' + str(vol_id) +
        r"\) names an object of class Finance::VolatilitySurface, not an object of class Finance::DiscountCurve: "
        r"SharedReferenceCheck\.cpp, \(\d+\), at value0\.ptr_wrapper\.data\.dsc\.ptr_wrapper$",
        str(err.value),
    )


def json_paths_of(node, key, path=""):
    """The paths (as the reading errors write them) of the objects holding `key`, in document order."""
    found = []
    if isinstance(node, dict):
        for name, value in node.items():
            if name == key:
                found.append(path)
            found += json_paths_of(value, key, path + ("." if path else "") + name)
    elif isinstance(node, list):
        for i, value in enumerate(node):
            found += json_paths_of(value, key, "%s[%d]" % (path, i))
    return found


@pytest.mark.parametrize("written, reason", [
    ("2025-06-20", "Exception Cannot read the date-time \"2025-06-20\": expected YYYYMMDDTHHMMSS"),
    # The form is right, the day or month is not in the calendar: the date
    # library's own words (and kind), now with the file and the member.
    ("20250631T000000", "Day of month is not valid for year"),
    ("20251301T000000", "Month number is out of range 1..12"),
])
def test_an_error_of_a_value_names_the_file_and_the_path_to_it(tmp_path, written, reason):
    """A date outside the calendar gave the date library's words without the file or the member."""
    path, text = european_file(tmp_path, lambda t: t.replace('"20250620T000000"', '"%s"' % written, 1))
    with pytest.raises(RuntimeError) as error:
        ts.BaseSpecification.load(path)
    said = str(error.value)
    assert said.startswith("JSON file '" + path + "': " + reason), said
    assert said.endswith(", at value0.ptr_wrapper.data.BaseSpecification.expiry_"), said


def test_a_missing_member_names_the_object_it_is_missing_from(tmp_path):
    """Deleting one objId_ of several said "member 'objId_' is missing" without saying which object."""
    data = ts.BondPricingData()
    data.valDate = ts.ptime(2024, 1, 2, 0, 0, 0)
    data.pricer = "BondPricer"
    data.pricingRequest = ts.PricingRequest()
    data.spec = ts.BondSpecification("B", "ISS", "SENIOR_UNSECURED", "EUR", ts.ptime(2026, 7, 1, 0, 0, 0),
                                     ts.ptime(2023, 7, 1, 0, 0, 0), 100.0, "Act365Fixed",
                                     [ts.ptime(2025, 7, 1, 0, 0, 0), ts.ptime(2026, 7, 1, 0, 0, 0)], [0.05, 0.05],
                                     "", [], [])
    end = ts.ptime(2060, 1, 1, 0, 0, 0)
    data.discountCurve = ts.DiscountCurve("DSC", data.valDate, [data.valDate, end], [1.0, 0.3],
                                          ts.DayCounterType.Act365Fixed)
    data.param = ts.BondPricingParameter()
    path = str(tmp_path / "dump.json")
    ts.BasePricingData.save(path, data)
    text = read(path)
    holders = json_paths_of(json.loads(text), "objId_")
    assert len(holders) >= 3
    # The third objId_ taken out, with its line.
    members = list(re.finditer(r'\n\s*"objId_": "[^"]*",', text))
    third = members[2]
    with open(path, "w") as f:
        f.write(text[:third.start()] + text[third.end():])
    with pytest.raises(RuntimeError, match="^JSON file '" + re.escape(path) + "': member 'objId_' is missing, at "
                                           + re.escape(holders[2]) + "$"):
        ts.BasePricingData.load(path)


@pytest.mark.parametrize("stored", ["Cal", "Call ", "Digital Call", ""])
def test_a_misspelt_option_type_is_refused_on_loading(tmp_path, stored):
    """"Cal" loaded without a word and failed only when priced, as "Error: could not parse Cal"."""
    path, _ = european_file(tmp_path, lambda t: t.replace('"optionType_": "Call"', '"optionType_": "%s"' % stored, 1))
    if stored == "":
        # The text of an option made by default, which names no type yet, loads as before.
        assert ts.BaseSpecification.load(path).getObjectId() == "E1"
        return
    with pytest.raises(RuntimeError) as error:
        ts.BaseSpecification.load(path)
    said = str(error.value)
    assert said.startswith("JSON file '" + path + "': Exception EuropeanVanillaSpecification 'E1': member "
                           "'optionType_' holds \"" + stored + "\", which names no option type; accepted values (in "
                           "any letter case): Rebate, Call or C, Put or P, DigitalCall, "), said
    assert said.endswith(", at value0.ptr_wrapper.data"), said


def test_option_types_stored_in_another_spelling_still_load(tmp_path):
    path, _ = european_file(tmp_path, lambda t: t.replace('"optionType_": "Call"', '"optionType_": "c"', 1))
    assert ts.BaseSpecification.load(path).getObjectId() == "E1"


def european_and_barrier(tmp_path):
    """A European call and the barrier product it converts into, each in a file."""
    european = ts.EuropeanVanillaSpecification("E1", "ISS", "NONE", "EUR", "UDL", "CALL",
                                               ts.ptime(2025, 6, 20, 0, 0, 0), 100.0)
    paths = {}
    for name, spec in (("European", european), ("Barrier", european.convertIntoBarrierSpecification())):
        paths[name] = str(tmp_path / (name + ".json"))
        ts.BaseSpecification.save(paths[name], spec)
    return paths


def pricing_data_files(tmp_path):
    import test_asian_risk_control as asian
    import test_lv_monte_carlo_pricer as lv
    paths = {}
    for name, data in (("AsianRiskControlPricingData", asian.data()),
                       ("LocalVolMonteCarloPricingData", lv.call_data(0.2, ts.PricingRequest(), 1000))):
        paths[name] = str(tmp_path / (name + ".json"))
        ts.BasePricingData.save(paths[name], data)
    return paths


# A class's load takes an object of that class or of one derived from it; a file holding another class (which
# the base class's reader would take) is refused naming both.
@pytest.mark.parametrize("files, loader, held, refused", [
    (pricing_data_files, "AsianRiskControlPricingData", "LocalVolMonteCarloPricingData", True),
    (pricing_data_files, "LocalVolMonteCarloPricingData", "AsianRiskControlPricingData", True),
    (pricing_data_files, "AsianRiskControlPricingData", "AsianRiskControlPricingData", False),
    (pricing_data_files, "BasePricingData", "LocalVolMonteCarloPricingData", False),
    (european_and_barrier, "EuropeanVanillaSpecification", "Barrier", True),
    (european_and_barrier, "BarrierSpecification", "European", True),
    (european_and_barrier, "BaseSpecification", "Barrier", False),
    (european_and_barrier, "EuropeanVanillaSpecification", "European", False),
])
def test_a_class_loads_only_its_own_and_derived_classes(tmp_path, files, loader, held, refused):
    path = files(tmp_path)[held]
    held_name = held + "Specification" if held in ("European", "Barrier") else held
    held_name = held_name.replace("European", "EuropeanVanilla")
    cls = getattr(ts, loader)
    if not refused:
        # Pricing data come back as the proxy of their class, products as that of their base.
        loaded = cls.load(path)
        assert isinstance(loaded, cls) or issubclass(getattr(ts, loaded.getClassName()), cls)
        return
    with pytest.raises(RuntimeError, match=r"^Exception JSON file '%s': the file holds an object of class %s, which is neither %s "
                                           r"nor a class derived from it; load it with %s\.load: \S+, \(\d+\)$" % (
                                               re.escape(path), held_name, loader, held_name)):
        cls.load(path)
