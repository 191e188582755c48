import inspect
import os
import pydoc
import re
import tempfile

import pytest

import tessrin_swig as ts


@pytest.fixture
def log_file():
    fd, path = tempfile.mkstemp(prefix="tessrin_py_log_")
    os.close(fd)
    ts.Logger.setLogFile(path)
    yield path
    ts.Logger.setLogLevel("ERROR")
    ts.Logger.setLogFile("")  # back to standard error
    os.remove(path)


def read(path):
    with open(path) as f:
        return f.read()


def test_library_error_arrives_as_runtime_error_with_its_text(log_file):
    with pytest.raises(RuntimeError) as err:
        ts.Logger.setLogLevel("error")
    assert re.match(r"^Exception Unknown logLevel error; accepted values: VERBOSE, ERROR, WARNING, INFO, DEBUG, "
                    r"FILE_OUTPUT: Log\.cpp, \(\d+\)$", str(err.value))
    text = read(log_file)
    # One record, one line: it ends with its line break, so what follows starts a line of its own.
    assert text.count("\n") == 1 and text.endswith("\n")
    assert "\t ERROR: Log.cpp\t" in text
    assert text.endswith(str(err.value) + "\n")


def test_a_log_file_that_cannot_be_opened_is_refused_by_name(log_file, tmp_path):
    missing = str(tmp_path / "missing" / "log.txt")
    with pytest.raises(RuntimeError) as err:
        ts.Logger.setLogFile(missing)
    assert str(err.value).startswith("Exception Cannot open the log file '%s' for appending: No such file or "
                                     "directory; the log stays where it was" % missing), str(err.value)
    with pytest.raises(RuntimeError, match="Unknown logLevel LOUD"):
        ts.Logger.setLogLevel("LOUD")
    text = read(log_file)  # both records went on to the file set before
    assert "Cannot open the log file '%s'" % missing in text and "Unknown logLevel LOUD" in text
    assert not os.path.exists(os.path.dirname(missing))


def test_log_level_filters_records(log_file):
    ts.Logger.setLogLevel("VERBOSE")
    with pytest.raises(RuntimeError):
        ts.Logger.setLogLevel("nope")
    assert read(log_file) == ""


@pytest.mark.parametrize(
    "args, text",
    [
        ((2020, 1, 31, 0, 0, 0), "20200131T000000"),
        ((2020, 1, 31, 10, 0, 1), "20200131T100001"),
        ((2020, 12, 31, 23, 59, 59), "20201231T235959"),
    ],
)
def test_ptime_construction_and_text(args, text):
    assert ts.ptime(*args).to_string() == text


# A time field out of its range is a typo: refused, not rolled into the next or previous day.
@pytest.mark.parametrize("time, why", [
    ((25, 0, 0), "the hour must be from 0 to 23"),
    ((24, 0, 0), "the hour must be from 0 to 23"),
    ((-5, 0, 0), "the hour must be from 0 to 23"),
    ((10, 60, 0), "the minute must be from 0 to 59"),
    ((10, -1, 0), "the minute must be from 0 to 59"),
    ((10, 0, 60), "the second must be from 0 to 59"),
    ((10, 0, -1), "the second must be from 0 to 59"),
])
def test_time_fields_out_of_range_are_refused(time, why):
    text = "^Exception Invalid time of day: hour %d, minute %d, second %d: %s: DateTimeBoundary.cpp" % (time + (why,))
    with pytest.raises(RuntimeError, match=text):
        ts.ptime(2024, 1, 1, *time)


@pytest.mark.parametrize("fields, why", [
    ((10000, 1, 1), "the year must be from 1400 to 9999"),
    ((1399, 12, 31), "the year must be from 1400 to 9999"),
    ((2020, 13, 1), "the month must be from 1 to 12"),
    ((2020, 0, 1), "the month must be from 1 to 12"),
    ((2021, 2, 29), "the day must be from 1 to 28 in that month"),
    ((2024, 4, 31), "the day must be from 1 to 30 in that month"),
    ((2024, 1, 0), "the day must be from 1 to 31 in that month"),
])
def test_impossible_dates_say_which_field_is_out_of_range(fields, why):
    text = "^Exception Invalid date: year %d, month %d, day %d: %s: DateTimeBoundary.cpp" % (fields + (why,))
    with pytest.raises(RuntimeError, match=text):
        ts.ptime(*fields, 0, 0, 0)


def test_ptime_special_values_and_errors():
    assert ts.ptime().to_string() == "not-a-date-time"
    # The date library's own texts for the days it builds itself.
    with pytest.raises(RuntimeError, match="^Month number is out of range 1..12$"):
        ts.gregorian_date(2020, 13, 1)
    with pytest.raises(RuntimeError, match="^Exception The date-time not-a-date-time has no year: "):
        ts.ptime().year()
    with pytest.raises(RuntimeError, match="^Exception The date-time not-a-date-time has no day: "):
        ts.ptime().day()
    assert isinstance(ts.ptime().hours(), int)
    with pytest.raises(TypeError, match="Wrong number or type of arguments for overloaded function 'new_ptime'"):
        ts.ptime(2**31, 1, 1, 0, 0, 0)


def test_ptime_fields():
    p = ts.ptime(2024, 2, 29, 13, 45, 59)
    assert (p.year(), p.month(), p.day(), p.hours(), p.minutes(), p.seconds()) == (2024, 2, 29, 13, 45, 59)


def test_add_days():
    p = ts.ptime(2020, 3, 1, 12, 0, 0)
    r = ts.ptime()
    p.addDays(r, -1)
    assert r.to_string() == "20200229T120000"
    assert p.to_string() == "20200301T120000"
    nadt = ts.ptime()
    nadt.addDays(r, 5)
    assert r.to_string() == "not-a-date-time"
    p.addDays(p, 1)
    assert p.to_string() == "20200302T120000"
    with pytest.raises(ValueError, match="invalid null reference in method 'ptime_addDays', argument 2 of type 'ptime &'"):
        p.addDays(None, 1)
    with pytest.raises(TypeError, match="in method 'ptime_addDays', argument 2 of type 'ptime &'"):
        p.addDays(3, 1)
    with pytest.raises(OverflowError, match="in method 'ptime_addDays', argument 3 of type 'int'"):
        p.addDays(r, 2**31)


def test_add_days_stays_within_the_calendar():
    # 213503982 days are just over 2^64 microseconds: the sum used to wrap to 2019-12-31.
    p = ts.ptime(2020, 1, 1, 0, 0, 0)
    r = ts.ptime(2000, 1, 1, 0, 0, 0)
    for days in (213503982, -213503982, 2**31 - 1, -2**31, 2914635, -226451):
        with pytest.raises(RuntimeError, match=r"^Year is out of valid range: 1400\.\.9999$"):
            p.addDays(r, days)
        assert r.to_string() == "20000101T000000"
    p.addDays(r, 2914634)
    assert r.to_string() == "99991231T000000"
    p.addDays(r, -226450)
    assert r.to_string() == "14000101T000000"


def test_durations():
    assert repr(ts.time_duration()) == "time_duration(00:00:00)"
    assert repr(ts.time_duration(0, 0, 1, 5)) == "time_duration(00:00:01.000005)"
    assert repr(ts.time_duration(1, -1, 0, 0)) == "time_duration(-01:01:00)"
    assert repr(ts.time_duration.time_duration_infinite()) == "time_duration(+infinity)"
    ts.ptimePtr()


def test_vectors():
    v = ts.vectorDouble([1.0, 2.0])
    assert v[-1] == 2.0
    assert list(ts.vectorDouble(3)) == [0.0, 0.0, 0.0]
    assert list(ts.vectorDouble(2, 1.5)) == [1.5, 1.5]
    with pytest.raises(IndexError, match="index out of range"):
        v[5]
    with pytest.raises(IndexError, match="pop from empty container"):
        ts.vectorDouble().pop()
    with pytest.raises(TypeError):
        v.append("x")
    dates = ts.vectorPTime([ts.ptime(2020, 1, 1, 0, 0, 0), ts.ptime(2021, 1, 1, 0, 0, 0)])
    assert [d.to_string() for d in dates] == ["20200101T000000", "20210101T000000"]
    nested = ts.vectorVectorPTime([dates, []])
    assert len(nested) == 2 and len(nested[0]) == 2
    assert list(ts.vectorString(["a", "b"])) == ["a", "b"]
    assert list(ts.vectorBool([True, False])) == [True, False]
    assert list(ts.vectorInt([1, 2])) == [1, 2]
    assert [list(r) for r in ts.vectorVectorDouble([[1.0], [2.0, 3.0]])] == [[1.0], [2.0, 3.0]]


def test_maps_and_sets():
    m = ts.mapStringDouble()
    m["a"] = 1.0
    assert m.asdict() == {"a": 1.0}
    with pytest.raises(IndexError, match="key not found"):
        m["missing"]
    s = ts.setGregDate()
    s.add(ts.gregorian_date(2020, 1, 2))
    s.add(ts.gregorian_date(2020, 1, 2))
    s.add(ts.gregorian_date(2019, 5, 6))
    assert len(s) == 2
    assert [repr(d) for d in s] == ["gregorian_date(20190506)", "gregorian_date(20200102)"]


def test_none_as_object_of_a_method_is_rejected():
    with pytest.raises(TypeError, match="in method 'BaseObject_getObjectId', argument 1"):
        ts.BaseObject.getObjectId(None)
    # Abstract roots have no constructor.
    with pytest.raises(AttributeError):
        ts.BaseObject()


@pytest.mark.parametrize(
    "function, lines",
    [
        (ts._tessrin_swig.DayCounter_yf, ["DayCounter_yf(DayCounter self, ptime d1, ptime d2) -> double",
                                          "DayCounter_yf(DayCounter self, vectorDouble results, ptime d, vectorPTime dates)"]),
        (ts._tessrin_swig.new_ptime, ["ptime()",
                                      "new_ptime(int year, int month, int days, int hour, int minute, int second) -> ptime"]),
        (ts.DayCounter.yf_Act365Fixed, ["yf_Act365Fixed(ptime t1, ptime t2) -> double"]),
        (ts.ptime.addDays, ["addDays(ptime self, ptime result, int days)"]),
        (ts.setEnumClass, ["setEnumClass(std::string const & clsName, std::string const & name, PyObject * cls, "
                           "PyObject * strCr)"]),
    ],
)
def test_functions_document_their_signatures(function, lines):
    assert function.__doc__.strip().splitlines() == lines


def test_help_shows_the_signatures_of_a_class():
    text = pydoc.render_doc(ts.DayCounter, renderer=pydoc.plaintext)
    assert "yf(DayCounter self, ptime d1, ptime d2) -> double" in text
    assert "fromYf_Act365Fixed(ptime d1, double t) -> ptime" in text
    # Functions of one form keep their parameter names for inspect.
    assert str(inspect.signature(ts.DayCounter.fromYf_Act365Fixed)) == "(d1, t)"
    # Registration and attachment entries carry none.
    assert ts._tessrin_swig.DayCounter_swigregister.__doc__ is None


def test_help_says_which_actual_actual_the_day_counter_counts():
    # ISDA: 2026-05-15 to 2026-11-15 is 184 days of a 365-day year.
    for documented in (ts.DayCounter, ts.DayCounterType):
        text = pydoc.render_doc(documented, renderer=pydoc.plaintext)
        assert "Actual/Actual ISDA" in text and "not" in text and "ICMA" in text
    assert ts.DayCounter(ts.DayCounterType.ActAct).yf(ts.ptime(2026, 5, 15, 0, 0, 0),
                                                      ts.ptime(2026, 11, 15, 0, 0, 0)) == pytest.approx(184.0 / 365.0,
                                                                                                        abs=1e-15)
