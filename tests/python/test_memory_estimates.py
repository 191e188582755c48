"""The memory a pricing is estimated to need, before it allocates, against the
memory it then holds: the estimate is the growth of the peak resident memory
of a child over the pricing, within 15 % either way, at three sizes and from
each size to the next."""
import os
import re
import subprocess
import sys

import pytest

import tessrin_swig as ts
import test_local_vol_pde_pricer as pde
import test_lv_monte_carlo_pricer as lv
import test_memory_room as room

HERE = os.path.dirname(os.path.abspath(__file__))

# What both children start with: the module on the path, the pricing data
# loaded from argv[1] and the size argv[2] (a dotted member of its parameter)
# set to argv[3].
LOAD_AND_SIZE = r"""
sys.path[:0] = %r
import tessrin_swig as ts
data = ts.BasePricingData.load(sys.argv[1])
owner = data.param
for name in sys.argv[2].split(".")[:-1]:
    owner = getattr(owner, name)
setattr(owner, sys.argv[2].split(".")[-1], int(sys.argv[3]))
"""

# Loads the pricing data, sets one size, and prints the growth of its peak
# resident memory over the pricing (the peak is reset to the current use
# first) and the sum of the estimates the pricing logged.
CHILD = r"""
import ctypes, re, sys
""" + LOAD_AND_SIZE + r"""
ts.Logger.setLogFile(sys.argv[4])
ts.Logger.setLogLevel("DEBUG")

def status(key):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(key):
                return int(line.split()[1]) * 1024

# Free memory goes back to the system first, so that the pricing finds none
# resident to reuse.
ctypes.CDLL("libc.so.6").malloc_trim(0)
with open("/proc/self/clear_refs", "w") as f:
    f.write("5")
before = status("VmRSS:")
ts.BasePricer.price(data).getPrice()
peak = status("VmHWM:")
ts.Logger.setLogLevel("ERROR")
with open(sys.argv[4]) as f:
    estimates = [float(b) for b in re.findall(r"is estimated at (\d+) bytes", f.read())]
print(peak - before, sum(estimates))
"""


def with_threads(data, threads=2):
    data.param.mcParam.maxNumThreads = threads
    return data


def heston(tmp_path):
    return with_threads(room.heston_paths(tmp_path))


def asian(tmp_path):
    return with_threads(room.asian_paths(tmp_path))


def local_vol_sensitivities(tmp_path):
    request = ts.PricingRequest()
    request.setDeltaGamma(True)
    request.setVega(True)
    return with_threads(lv.call_data(0.2, request, 1000))


def local_vol_worst_of(tmp_path):
    """The worst-of on three names, one quanto, with delta, gamma and vega:
    eleven scenarios on common paths, each with its own payoff."""
    return with_threads(lv.named_data(["A", "B", "Q"]))


def local_vol_steps(tmp_path):
    return with_threads(room.local_vol_steps(tmp_path))


def local_vol_steps_with_sensitivities(tmp_path):
    """The call on a fine time grid with delta, gamma and vega: five processes, each with its table of local
    volatilities on the grid, from total variances the thread keeps once."""
    data = lv.call_data(0.2, greeks(), 1000)
    return with_threads(data)


def local_vol_worst_of_steps(tmp_path):
    """The worst-of on three names with sensitivities on a fine time grid."""
    data = lv.named_data(["A", "B", "Q"])
    data.param.mcParam.numberOfSimulations = 1000
    return with_threads(data)


def greeks():
    """Delta, gamma and vega."""
    request = ts.PricingRequest()
    request.setDeltaGamma(True)
    request.setVega(True)
    return request


def american_put(surface, request=ts.PricingRequest):
    def make(tmp_path):
        fwd, flat, ir = pde.market(spot=100.0, rate=0.03, sigma=0.2)
        vol = flat if surface == "flat" else ts.VolatilitySurface(
            "VOL", pde.VAL, fwd, "Act365Fixed", ts.VolatilityParametrizationSSVI([1.0], [0.2], -0.5, 1.0, 0.5))
        put = ts.AmericanVanillaSpecification("AP", "ISS", "NONE", "EUR", "UDL", "PUT", pde.EXPIRY, 100.0)
        data = pde.pde_data(put.convertIntoBarrierSpecification(), vol, ir, request=request())
        data.param.nSpotSteps = 200
        return data
    return make


def callable_bond(tmp_path):
    data = room.callable_grid(tmp_path)
    data.param.nSpotSteps = 2000
    return data


def measured(tmp_path, data, size, sizes):
    """(peak growth, estimate) of children pricing data at each size."""
    path = str(tmp_path / "data.json")
    ts.BasePricingData.save(path, data)
    script = tmp_path / "child.py"
    script.write_text(CHILD % ([HERE] + [p for p in sys.path if p],))
    # Blocks from 64 KiB up are mapped on their own, so that a large block
    # never reuses heap memory that an earlier step freed and left resident.
    env = dict(os.environ, MALLOC_MMAP_THRESHOLD_=str(2 ** 16))
    runs = [subprocess.Popen([sys.executable, str(script), path, size, str(n), str(tmp_path / ("log%d.txt" % n))],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, cwd=str(tmp_path), env=env)
            for n in sizes]
    out = []
    for run in runs:
        stdout, stderr = run.communicate(timeout=300)
        assert run.returncode == 0, stderr[-2000:]
        out.append(tuple(float(x) for x in stdout.split()))
    return out


sanitized = room.sanitized


@pytest.mark.skipif(not os.path.exists("/proc/self/clear_refs"), reason="needs Linux's resettable peak memory")
@pytest.mark.skipif(sanitized(), reason="the address sanitizer's quarantine and padding are held too")
@pytest.mark.parametrize("make, size, sizes", [
    (heston, "mcParam.numberOfSimulations", [100000, 200000, 400000]),
    # At 100,000 paths the Asian risk control held 16.5 MB, at the 16 MiB
    # floor below: from 150,000 paths each size and growth is half above it.
    (asian, "mcParam.numberOfSimulations", [150000, 300000, 600000]),
    (local_vol_sensitivities, "mcParam.numberOfSimulations", [100000, 200000, 400000]),
    (local_vol_worst_of, "mcParam.numberOfSimulations", [25000, 50000, 100000]),
    (local_vol_steps, "mcParam.numberOfTimeStepsPerYear", [2000, 4000, 8000]),
    (local_vol_steps_with_sensitivities, "mcParam.numberOfTimeStepsPerYear", [2000, 4000, 8000]),
    (local_vol_worst_of_steps, "mcParam.numberOfTimeStepsPerYear", [500, 1000, 2000]),
    (american_put("flat"), "nTimeStepsPerYear", [10000, 20000, 40000]),
    (american_put("smile"), "nTimeStepsPerYear", [1250, 2500, 5000]),
    (american_put("flat", greeks), "nTimeStepsPerYear", [2500, 5000, 10000]),
    (american_put("smile", greeks), "nTimeStepsPerYear", [1000, 2000, 4000]),
    (callable_bond, "nTimeStepsPerYear", [250, 500, 1000]),
], ids=["Heston paths", "Asian risk-control paths", "local-volatility paths with sensitivities",
        "local-volatility worst-of of three names with sensitivities",
        "local-volatility time steps", "local-volatility time steps with sensitivities",
        "local-volatility worst-of time steps with sensitivities", "PDE time steps on a flat surface", "PDE time steps on a smile",
        "PDE time steps on a flat surface with sensitivities", "PDE time steps on a smile with sensitivities",
        "callable-bond PDE time steps"])
def test_estimates_are_the_memory_held(tmp_path, make, size, sizes):
    held = measured(tmp_path, make(tmp_path), size, sizes)
    # At each size, and from one size to the next (where what the process
    # held before cancels).
    pairs = [((0.0, 0.0), h) for h in held] + list(zip(held, held[1:]))
    for low, high in pairs:
        grown, estimated = high[0] - low[0], high[1] - low[1]
        assert grown > 16 * 2 ** 20, (grown, estimated)  # well above the noise of the allocator
        assert abs(estimated / grown - 1.0) <= 0.15, "estimated %.1f MB, held %.1f MB more" % (
            estimated / 2 ** 20, grown / 2 ** 20)


def memory_express_grids(time_steps=20000, spot_steps=200):
    """The memory express on its PDE road: the combination of its barrier
    products (two of them), each on a grid of its own, the two grids a few
    time points apart."""
    import test_memory_express_roads as roads
    val = roads.day(0)
    combo = roads.certificate().convertIntoComboSpecification(roads.table(()), val)
    dsc, vol = roads.market(val)
    members = []
    for _ in combo.getMemberSpecs():
        d = ts.LocalVolPdePricingData()
        d.valDate = val
        d.pricingRequest = ts.PricingRequest()
        d.vol, d.dsc = vol, dsc
        p = ts.PdePricingParameter("PDE")
        p.nSpotSteps, p.nTimeStepsPerYear = spot_steps, time_steps
        d.param = p
        members.append(d)
    return ts.ComboPricingData(combo, members)


@pytest.mark.skipif(not os.path.exists("/proc/self/clear_refs"), reason="needs Linux's resettable peak memory")
@pytest.mark.skipif(sanitized(), reason="the address sanitizer's quarantine and padding are held too")
@pytest.mark.parametrize("time_steps, spot_steps", [(20000, 200), (40000, 200), (60, 50000), (60, 100000)])
def test_the_memory_express_grids_are_estimated_as_each_is_held(tmp_path, time_steps, spot_steps):
    """The members' grids one after the other on the thread's storage: the
    second, on a grid of other time points, gives the first's storage back
    before it takes its own (once counted as fresh beside it, at 1.8 times
    the peak; once, a row apart, as refilled in place while both were
    held). What each solve holds beside its matrices, the vectors along its
    spot grid and the entries of its time points, is counted with them
    (left out, the estimate was 0.85 of the peak at 50,000 spot steps and
    0.92 at 40,000 time steps a year)."""
    data = memory_express_grids(time_steps, spot_steps)
    path = str(tmp_path / "data.json")
    ts.BasePricingData.save(path, data)
    script = tmp_path / "child.py"
    # The members' grids are set here: the child only loads the data.
    load = "sys.path[:0] = %r\nimport tessrin_swig as ts\ndata = ts.BasePricingData.load(sys.argv[1])\n"
    script.write_text(CHILD.replace(LOAD_AND_SIZE, load) % ([HERE] + [p for p in sys.path if p],))
    run = subprocess.run([sys.executable, str(script), path, "", "", str(tmp_path / "log.txt")],
                         capture_output=True, text=True, cwd=str(tmp_path), timeout=300,
                         env=dict(os.environ, MALLOC_MMAP_THRESHOLD_=str(2 ** 16)))
    assert run.returncode == 0, run.stderr[-2000:]
    grown, estimated = (float(x) for x in run.stdout.split())
    assert grown > 16 * 2 ** 20, (grown, estimated)
    assert abs(estimated / grown - 1.0) <= 0.15, "estimated %.1f MB, held %.1f MB" % (
        estimated / 2 ** 20, grown / 2 ** 20)


# Loads the pricing data, sets one size, allows the process a quarter of a
# GiB more address space than it maps, and prices; prints the outcome on one
# line.
LIMITED_CHILD = r"""
import resource, sys
""" + LOAD_AND_SIZE + r"""
mapped = int(open("/proc/self/statm").read().split()[0]) * resource.getpagesize()
resource.setrlimit(resource.RLIMIT_AS, (mapped + 2 ** 28, resource.getrlimit(resource.RLIMIT_AS)[1]))
try:
    ts.BasePricer.price(data)
    print("PRICED")
except RuntimeError as e:
    print("ERROR " + str(e).replace("\n", " "))
"""

# The values, or the workers' stacks or heaps (with what to change).
REFUSED = re.compile(r"^ERROR Exception \w+: .* needs [0-9.e+]+ GiB for [0-9.e+]+ [a-z ]+" + room.MARGIN +
                     r", more than the [0-9.e+]+ "
                     r"GiB this process may use \(the address-space limit of [0-9.e+]+ GiB less the [0-9.e+]+ GiB "
                     r"the process maps( beyond the [0-9.e+]+ GiB it keeps for reuse)?\)( beside the [0-9.e+]+ GiB its other needs take)?"
                     r"(; use fewer threads [^:]*)?: ")
OUT_OF_MEMORY = "ERROR Out of memory: an allocation failed (std::bad_alloc); "


def few_steps(make):
    """Paths on the coarsest grid: the memory of many paths for little work."""
    def fewer(tmp_path):
        data = make(tmp_path)
        data.param.mcParam.numberOfTimeStepsPerYear = 10
        return data
    return fewer


@pytest.mark.skipif(not os.path.exists("/proc/self/clear_refs"), reason="needs Linux's resettable peak memory")
@pytest.mark.skipif(sanitized(), reason="the address sanitizer maps its shadow memory beyond any such limit")
@pytest.mark.parametrize("make, size, pilot", [
    (few_steps(heston), "mcParam.numberOfSimulations", 50000),
    (asian, "mcParam.numberOfSimulations", 50000),
    (few_steps(local_vol_worst_of), "mcParam.numberOfSimulations", 20000),
    (american_put("flat"), "nTimeStepsPerYear", 10000),
    (callable_bond, "nTimeStepsPerYear", 250),
], ids=["Heston", "Asian risk control", "local-volatility worst-of with sensitivities", "local-volatility PDE",
        "callable-bond PDE"])
def test_under_an_address_space_limit_every_pricer_prices_or_refuses_by_name(tmp_path, make, size, pilot):
    """Sizes whose estimate is half, once and twice the quarter GiB the
    child may still map: each prices, is refused by its memory check, or ends
    in the library's out-of-memory error; none is killed (by a signal, or
    with status 127 for thread-local data that could not be made)."""
    data = make(tmp_path)
    per_unit = measured(tmp_path, data, size, [pilot])[0][1] / pilot
    path = str(tmp_path / "limited.json")
    ts.BasePricingData.save(path, data)
    script = tmp_path / "limited.py"
    script.write_text(LIMITED_CHILD % ([HERE] + [p for p in sys.path if p],))
    outcomes = []
    for share in (0.5, 1.0, 2.0):
        n = int(share * 2 ** 28 / per_unit)
        run = subprocess.run([sys.executable, str(script), path, size, str(n)], capture_output=True, text=True,
                             cwd=str(tmp_path), timeout=300)
        assert run.returncode == 0, (n, run.returncode, run.stderr[-2000:])
        outcome = run.stdout.strip().splitlines()[-1]
        assert outcome == "PRICED" or REFUSED.match(outcome) or outcome.startswith(OUT_OF_MEMORY), (n, outcome)
        outcomes.append(outcome)
    # Half the room prices; twice the room is refused before it starts.
    assert outcomes[0] == "PRICED", outcomes[0]
    assert REFUSED.match(outcomes[2]), outcomes[2]


# Loads the pricing data, sets one size, allows the process argv[4] bytes of
# address space more than it maps, and prices argv[5] times; prints the
# outcome of each pricing on a line.
REPEATED_CHILD = r"""
import resource, sys
""" + LOAD_AND_SIZE + r"""
mapped = int(open("/proc/self/statm").read().split()[0]) * resource.getpagesize()
resource.setrlimit(resource.RLIMIT_AS, (mapped + int(sys.argv[4]), resource.getrlimit(resource.RLIMIT_AS)[1]))
for _ in range(int(sys.argv[5])):
    try:
        print("PRICED " + repr(ts.BasePricer.price(data).getPrice()))
    except RuntimeError as e:
        print("ERROR " + str(e).replace("\n", " "))
"""


def priced_under_a_limit(tmp_path, data, size, n, room, times):
    path = str(tmp_path / "repeated.json")
    ts.BasePricingData.save(path, data)
    script = tmp_path / "repeated.py"
    script.write_text(REPEATED_CHILD % ([HERE] + [p for p in sys.path if p],))
    run = subprocess.run([sys.executable, str(script), path, size, str(n), str(int(room)), str(times)],
                         capture_output=True, text=True, cwd=str(tmp_path), timeout=300)
    assert run.returncode == 0, run.stderr[-2000:]
    return run.stdout.strip().splitlines()


@pytest.mark.skipif(not os.path.exists("/proc/self/clear_refs"), reason="needs Linux's resettable peak memory")
@pytest.mark.skipif(sanitized(), reason="the address sanitizer maps its shadow memory beyond any such limit")
@pytest.mark.parametrize("make, size, n, share, times", [
    # The same callable bond three times, in room for one pricing (1.5 times its peak) but not two: the
    # coefficient matrices the first keeps are those the next ones fill.
    (callable_bond, "nTimeStepsPerYear", 1000, 1.5, 3),
    # An American put on a smile with delta, gamma and vega, five solves, in 1.3 times its peak: the later
    # solves fill the storage the first one keeps.
    (american_put("smile", greeks), "nTimeStepsPerYear", 4000, 1.3, 2),
], ids=["callable bond three times", "American put with sensitivities"])
def test_storage_kept_for_reuse_leaves_room_for_the_pricings_that_reuse_it(tmp_path, make, size, n, share, times):
    data = make(tmp_path)
    held = measured(tmp_path, data, size, [n])[0][0]
    outcomes = priced_under_a_limit(tmp_path, data, size, n, share * held, times)
    assert len(outcomes) == times and all(o.startswith("PRICED ") for o in outcomes), outcomes
    assert len(set(outcomes)) == 1, outcomes  # the same price, bit for bit


def memory_express(tmp_path):
    """The memory express on its Monte Carlo road, its coupons paid two days
    after their observations: each path keeps its flows until they are paid."""
    import test_memory_express_roads as roads
    return with_threads(roads.mc_data(roads.day(0)))


# Loads the pricing data, sets one size, allows the process argv[4] bytes of
# address space more than it maps, and prices once; prints the growth of the
# peak resident memory over the pricing, then the outcome on a line.
REFUSAL_CHILD = r"""
import resource, sys
""" + LOAD_AND_SIZE + r"""
def status(key):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(key):
                return int(line.split()[1]) * 1024

mapped = int(open("/proc/self/statm").read().split()[0]) * resource.getpagesize()
resource.setrlimit(resource.RLIMIT_AS, (mapped + int(sys.argv[4]), resource.getrlimit(resource.RLIMIT_AS)[1]))
with open("/proc/self/clear_refs", "w") as f:
    f.write("5")
before = status("VmRSS:")
try:
    ts.BasePricer.price(data)
    outcome = "PRICED"
except RuntimeError as e:
    outcome = "ERROR " + str(e).replace("\n", " ")
print(status("VmHWM:") - before)
print(outcome)
"""


@pytest.mark.skipif(not os.path.exists("/proc/self/clear_refs"), reason="needs Linux's resettable peak memory")
@pytest.mark.skipif(sanitized(), reason="the address sanitizer maps its shadow memory beyond any such limit")
@pytest.mark.parametrize("make, pilot", [
    (few_steps(heston), 50000),
    (asian, 50000),
    (local_vol_sensitivities, 50000),
    (local_vol_worst_of, 20000),
    (memory_express, 50000),
], ids=["Heston", "Asian risk control", "local-volatility call with sensitivities",
        "local-volatility worst-of with sensitivities", "memory express on the Monte Carlo road"])
def test_monte_carlo_needs_beyond_the_room_are_refused_before_the_pricing_grows(tmp_path, make, pilot):
    """Paths whose estimate is three times the quarter GiB the child may
    still map are refused before the pricing has grown by a tenth of it: the
    path generator's state, its threads and every payoff's values per path
    are checked together before any of them is allocated, not each as it is
    allocated after the others."""
    size, room_bytes = "mcParam.numberOfSimulations", 2 ** 28
    data = make(tmp_path)
    per_path = measured(tmp_path, data, size, [pilot])[0][1] / pilot
    n = int(3 * room_bytes / per_path)
    path = str(tmp_path / "refused.json")
    ts.BasePricingData.save(path, data)
    script = tmp_path / "refused.py"
    script.write_text(REFUSAL_CHILD % ([HERE] + [p for p in sys.path if p],))
    run = subprocess.run([sys.executable, str(script), path, size, str(n), str(room_bytes)], capture_output=True,
                         text=True, cwd=str(tmp_path), timeout=300)
    assert run.returncode == 0, run.stderr[-2000:]
    grown, outcome = run.stdout.strip().splitlines()[-2:]
    assert REFUSED.match(outcome), (n, outcome)
    assert int(grown) < room_bytes / 10, "grew %.1f MiB before: %s" % (int(grown) / 2 ** 20, outcome)
