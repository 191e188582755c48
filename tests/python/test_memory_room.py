"""Sizes that the memory this process may use cannot hold are refused before
they are allocated, naming the parameter and both figures, also under an
address-space limit that the machine's memory knows nothing of; a failed
allocation never reaches Python as a bare std::bad_alloc."""
import os
import re
import subprocess
import sys

import pytest

import tessrin_swig as ts



def sanitized():
    """Whether the address sanitizer runs in this process: it keeps freed
    memory in quarantine and pads every block, so that what a pricing holds
    is no longer what it allocates, and it maps its shadow memory beyond any
    address-space limit a test sets."""
    with open("/proc/self/maps") as f:
        return "libasan" in f.read()


# The address sanitizer maps its shadow memory in every process it runs in,
# which an address-space limit of a few GiB cannot hold.
pytestmark = pytest.mark.skipif(sanitized(), reason="the address sanitizer cannot map its shadow memory under an "
                                                    "address-space limit")

HERE = os.path.dirname(os.path.abspath(__file__))

# Loads the pricing data, allows the process 1.5 GiB more address space than
# it maps, and prices; prints the outcome on one line.
CHILD = r"""
import resource, sys
sys.path[:0] = %r
import tessrin_swig as ts
data = ts.BasePricingData.load(sys.argv[1])
page = resource.getpagesize()
mapped = int(open("/proc/self/statm").read().split()[0]) * page
hard = resource.getrlimit(resource.RLIMIT_AS)[1]
resource.setrlimit(resource.RLIMIT_AS, (mapped + int(1.5 * 2 ** 30), hard))
try:
    ts.BasePricer.price(data)
    print("PRICED")
except RuntimeError as e:
    print("ERROR " + str(e).replace("\n", " "))
"""


def callable_grid(tmp_path):
    import test_callable_bond_pde as cb
    data = cb.market_data()
    data.spec = cb.bond([cb.at(2026, 1, 15)], [101.0])
    data = cb.with_model(data, tmp_path)
    # Four years: about 10,000 time points by 10,000 rate points, three
    # matrices of 0.8 GB each.
    data.param.nSpotSteps, data.param.nTimeStepsPerYear = 10000, 2500
    return data


def heston_paths(tmp_path):
    import test_stochastic_vol_mc as sv
    from test_structured_products import express_args
    models = [sv.heston(tmp_path, "HESTON_A", 0.04, 0.06, 0.4, -0.7),
              sv.heston(tmp_path, "HESTON_B", 0.09, 0.05, 0.6, -0.2)]
    express = ts.ExpressPlusSpecification(*express_args(2))
    return sv.sv_data(tmp_path, express, models, paths=100000000)


def asian_paths(tmp_path):
    import test_asian_risk_control as asian
    data = asian.data()
    data.param.mcParam.numberOfSimulations = 100000000
    return data


def local_vol_steps(tmp_path):
    import test_lv_monte_carlo_pricer as lv
    data = lv.call_data(0.2, ts.PricingRequest(), 1000)
    data.param.mcParam.numberOfTimeStepsPerYear = 200000
    return data


# Where only the margin kept for an estimate's error makes a need too large,
# the need with its margin is given beside it.
MARGIN = r"( \([0-9.e+]+ GiB with the margin kept for an estimate's error: [^)]*\))?"
NEED = r" needs [0-9.e+]+ GiB for [0-9.e+]+ values" + MARGIN + r", more than the [0-9.e+]+ GiB this process may use " \
       r"\(the address-space limit of [0-9.e+]+ GiB less the [0-9.e+]+ GiB the process maps" \
       r"( beyond the [0-9.e+]+ GiB it keeps for reuse)?\)"


@pytest.mark.parametrize("make, sizes", [
    (callable_grid, r"CallableBondPdePricer: CB: the grid of \d+ time points \(nTimeStepsPerYear 2500\) by \d+ rate "
                    r"points \(nSpotSteps 10000\)"),
    (heston_paths, r"PathGenerator: the state of 100000000 paths \(numberOfSimulations\) with 1 checkpoints "
                   r"\(numberOfCheckpoints\)"),
    (asian_paths, r"AsianRiskControlMonteCarloPricer: ARC: the averages of 100000000 paths \(numberOfSimulations\) "
                  r"with 5 squared returns each \(spot fixings\)"),
    (local_vol_steps, r"PathGenerator: the time grid of \d+ points \(numberOfTimeStepsPerYear 200000 over [0-9.]+ "
                      r"years\) for 1 processes"),
], ids=["callable grid", "Heston paths", "Asian paths", "local-volatility time steps"])
def test_sizes_beyond_the_address_space_limit_are_refused_with_both_figures(tmp_path, make, sizes):
    data = make(tmp_path)
    path = str(tmp_path / "data.json")
    ts.BasePricingData.save(path, data)
    script = tmp_path / "child.py"
    script.write_text(CHILD % ([HERE] + [p for p in sys.path if p],))
    run = subprocess.run([sys.executable, str(script), path], capture_output=True, text=True, cwd=str(tmp_path),
                         timeout=300)
    assert run.returncode == 0, run.stderr[-2000:]
    outcome = run.stdout.strip().splitlines()[-1]
    assert "bad_alloc" not in outcome
    assert re.match("^ERROR Exception " + sizes + NEED + ": ", outcome), outcome


def test_a_failed_allocation_says_what_it_is(tmp_path):
    """What no check foresees (here a list of 10^10 numbers asked for
    directly) fails with a text that says memory ran out."""
    script = tmp_path / "child.py"
    script.write_text(
        "import resource, sys\n"
        "sys.path[:0] = %r\n"
        "import tessrin_swig as ts\n"
        "resource.setrlimit(resource.RLIMIT_AS, (2 ** 31, resource.getrlimit(resource.RLIMIT_AS)[1]))\n"
        "try:\n"
        "    ts.vectorDouble(10 ** 10)\n"
        "    print('MADE')\n"
        "except RuntimeError as e:\n"
        "    print('ERROR ' + str(e))\n" % ([HERE] + [p for p in sys.path if p],))
    run = subprocess.run([sys.executable, str(script)], capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stderr[-2000:]
    assert run.stdout.strip() == (
        "ERROR Out of memory: an allocation failed (std::bad_alloc); the computation needs more memory than this "
        "process may use (its address-space limit, its control group's limit or the memory available on the "
        "machine)")
