"""Shared part of the bad-input probe and the file fuzzer: each case runs in a
forked child, so that a crash is seen as one instead of ending the run, and
its outcome is sorted into one of the kinds the tools count:

  refused      an error that names what it refuses (the case says what it must name)
  bare         an error that does not name it, or is empty
  finite       the call returned, every number it gave is finite
  non-finite   the call returned a NaN or an infinity
  wrong        the call returned a finite number that the case knows is wrong
  crash        the child died by a signal or without reporting

Used by scripts/probe_bad_inputs.py and scripts/fuzz_files.py.
"""
import contextlib
import json
import math
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD_PYTHON = os.path.join(HERE, "..", "build", "python")
if not any(os.path.exists(os.path.join(p, "tessrin_swig.py")) for p in sys.path):
    sys.path.insert(0, os.path.abspath(BUILD_PYTHON))

KINDS = ("refused", "bare", "finite", "non-finite", "wrong", "crash")


def option_value(argv, name, default=None):
    """The word after `name` in argv (e.g. "--every 25"), or default."""
    if name not in argv:
        return default
    at = argv.index(name)
    if at + 1 >= len(argv):
        raise SystemExit("%s needs a value" % name)
    return argv[at + 1]


@contextlib.contextmanager
def working_folder(argv, prefix):
    """Works in the folder named by "--folder DIR" (made when missing and left
    as it is, with what the tool wrote), or else in a fresh temporary folder
    that is removed with everything in it when the tool ends. Failure dumps
    land in the working folder; the previous one is restored at the end."""
    named = option_value(argv, "--folder")
    folder = os.path.abspath(named) if named else tempfile.mkdtemp(prefix=prefix)
    os.makedirs(folder, exist_ok=True)
    before = os.getcwd()
    os.chdir(folder)
    try:
        yield folder
    finally:
        os.chdir(before)
        if not named:
            shutil.rmtree(folder, ignore_errors=True)


def numbers_in(value):
    """The floats in a returned value (a number, a sequence, or None)."""
    if isinstance(value, bool) or value is None:
        return []
    if isinstance(value, (int, float)):
        return [float(value)]
    if isinstance(value, (list, tuple)):
        return [x for v in value for x in numbers_in(v)]
    return []


def classify(call, names):
    """Runs call() here and sorts its outcome. call returns the numbers it
    produced and, optionally, a reason why a finite result is wrong; an error
    must contain one of `names` (texts) to count as refused."""
    try:
        out = call()
    except Exception as e:  # the outcome of the case, whatever it is
        text = str(e)
        if text and any(n in text for n in names):
            return "refused", text
        return "bare", "%s: %s" % (type(e).__name__, text)
    values, wrong = out if isinstance(out, tuple) else (out, None)
    if any(not math.isfinite(v) for v in numbers_in(values)):
        return "non-finite", repr(values)
    if wrong:
        return "wrong", wrong
    return "finite", ""


def run_forked(label, call, names):
    """classify(call, names) in a forked child; a child that dies counts as a crash."""
    read_end, write_end = os.pipe()
    pid = os.fork()
    if pid == 0:  # the child
        os.close(read_end)
        try:
            kind, detail = classify(call, names)
        except BaseException as e:  # reported, never raised past the child
            kind, detail = "bare", "%s: %s" % (type(e).__name__, e)
        with os.fdopen(write_end, "w") as out:
            out.write(json.dumps([kind, detail]))
        os._exit(0)
    os.close(write_end)
    with os.fdopen(read_end) as inp:
        report = inp.read()
    _, status = os.waitpid(pid, 0)
    if not report or os.WIFSIGNALED(status):
        return label, "crash", "status %d" % status
    kind, detail = json.loads(report)
    return label, kind, detail


class Tally:
    """Counts of the outcomes, and the cases that are faults (all but refused and finite)."""

    def __init__(self):
        self.counts = {k: 0 for k in KINDS}
        self.faults = []

    def add(self, outcome):
        label, kind, detail = outcome
        self.counts[kind] += 1
        if kind not in ("refused", "finite"):
            self.faults.append("%-10s %s: %s" % (kind, label, detail[:300]))

    def report(self, title):
        total = sum(self.counts.values())
        print("%s: %d cases; %s" % (title, total, ", ".join("%s %d" % (k, self.counts[k]) for k in KINDS)))
        for fault in self.faults:
            print("  " + fault)
        return 1 if self.faults else 0
