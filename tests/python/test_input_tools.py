"""The bad-input probe and the file fuzzer stay runnable: a sample of each
(every 25th case) ends without a fault."""
import os
import re
import subprocess
import sys

import pytest

import tessrin_swig

SCRIPTS = os.path.join(os.path.dirname(__file__), "..", "..", "scripts")


@pytest.mark.parametrize("tool, title", [("probe_bad_inputs.py", "bad-input probe"), ("fuzz_files.py", "file fuzzer")])
def test_a_sample_of_the_tool_finds_no_fault(tool, title):
    env = dict(os.environ, PYTHONPATH=os.path.dirname(os.path.abspath(tessrin_swig.__file__)))
    run = subprocess.run([sys.executable, os.path.join(SCRIPTS, tool), "--every", "25"], env=env,
                         capture_output=True, text=True, timeout=600)
    assert run.returncode == 0, run.stdout + run.stderr
    summary = re.search(title + r": (\d+) cases; refused (\d+), bare 0, finite (\d+), non-finite 0, wrong 0, "
                                r"crash 0$", run.stdout, re.M)
    assert summary, run.stdout
    assert int(summary.group(1)) > 10
