"""Each pricer family priced ten times in one process under a process limit
of 1.3 times what one pricing grows it by: the storage the first pricing
leaves mapped for reuse (the allocator's free top and the free pieces below
it, the thread heaps it reserved, an idle thread pool's stacks, the grids a
PDE keeps) is room for the next, so that all ten price, to the same price;
under half the memory one pricing holds it is refused by name before it
grows. Under an address-space limit (1.3 times the larger of the resident
peak and the address-space peak growth), and the Monte Carlo families, on
one thread (the default) and on two, under a data limit as well, set at
the same time (1.3 times the larger of the resident peak and the data
growth), each refused under half the room of either limit alone; with
large blocks mapped on their own from 64 KiB (as the memory tests set the
allocator) and with the allocator's defaults, which keep freed large
blocks in the heap."""
import os
import re
import subprocess
import sys

import pytest

import tessrin_swig as ts
import test_memory_estimates as est
import test_memory_room as room

HERE = os.path.dirname(os.path.abspath(__file__))

# Loads the pricing data of argv[1]; under the limits of argv[2] ("AS:n" for
# the address space, "DATA:n" for the data segment, n bytes beyond what the
# process holds of it; comma-separated, none when empty) prices it argv[3]
# times and prints, for each pricing, how far the address space had peaked
# above its size before, the growth of its peak, of the peak resident memory
# and of the data over the pricing, and the outcome.
CHILD = r"""
import resource, sys
sys.path[:0] = %r
import tessrin_swig as ts
data = ts.BasePricingData.load(sys.argv[1])

def status(key):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(key):
                return int(line.split()[1]) * 1024

for spec in filter(None, sys.argv[2].split(",")):
    kind, room = spec.split(":")
    limit, held = (resource.RLIMIT_AS, "VmSize:") if kind == "AS" else (resource.RLIMIT_DATA, "VmData:")
    resource.setrlimit(limit, (status(held) + int(room), resource.getrlimit(limit)[1]))
for _ in range(int(sys.argv[3])):
    size, data_size = status("VmSize:"), status("VmData:")
    # A peak that the process reached before (the import's) would hide the
    # pricing's: told by the first figure printed.
    before = status("VmPeak:") - size
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")
    resident = status("VmRSS:")
    try:
        outcome = "PRICED " + repr(ts.BasePricer.price(data).getPrice())
    except RuntimeError as e:
        outcome = "ERROR " + str(e).replace("\n", " ")
    print(before, status("VmPeak:") - size, status("VmHWM:") - resident, status("VmData:") - data_size, outcome)
"""

ALLOCATORS = {"large blocks mapped from 64 KiB": {"MALLOC_MMAP_THRESHOLD_": str(2 ** 16)},
              "the allocator's defaults": {}}


def run_children(tmp_path, data, runs):
    """The lines of children run side by side, one per (limits, times,
    allocator) of runs, limits mapping "AS" or "DATA" to the room beyond what
    the process holds: (peak before, address-space growth, resident growth,
    data growth, outcome) per pricing."""
    path = str(tmp_path / "repeated.json")
    ts.BasePricingData.save(path, data)
    script = tmp_path / "child.py"
    script.write_text(CHILD % ([HERE] + [p for p in sys.path if p],))
    children = []
    for limits, times, allocator in runs:
        env = {k: v for k, v in os.environ.items() if not k.startswith("MALLOC_")}
        env.update(ALLOCATORS[allocator])
        spec = ",".join("%s:%d" % (kind, room_bytes) for kind, room_bytes in sorted(limits.items()))
        children.append(subprocess.Popen([sys.executable, str(script), path, spec, str(times)],
                                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                         cwd=str(tmp_path), env=env))
    out = []
    for child in children:
        stdout, stderr = child.communicate(timeout=300)
        assert child.returncode == 0, (child.returncode, stderr[-2000:])
        lines = [line.split(" ", 4) for line in stdout.strip().splitlines()]
        out.append([(int(before), int(grown), int(held), int(data), outcome)
                    for before, grown, held, data, outcome in lines])
    return out


def sized(make, size, n, threads=None):
    """make's data with one size (a dotted member of its parameter) set to n,
    on `threads` threads when given."""
    def make_sized(tmp_path):
        data = make(tmp_path)
        owner = data.param
        for name in size.split(".")[:-1]:
            owner = getattr(owner, name)
        setattr(owner, size.split(".")[-1], n)
        if threads:
            data.param.mcParam.maxNumThreads = threads
        return data
    return make_sized


PATHS, STEPS = "mcParam.numberOfSimulations", "nTimeStepsPerYear"
# The Monte Carlo families at sizes where one pricing holds well above the
# allocator's noise, each on one thread (the default) and on two, under an
# address-space and a data limit. On one thread the blocks of the next
# pricing come from the free pieces the first left in the main heap, large
# ones included; on two each worker's stack counts as data in full and its
# heap as address space alone.
MONTE_CARLO = {
    "worst-of with sensitivities": (est.few_steps(est.local_vol_worst_of), 100000),
    "memory express on paths": (est.few_steps(est.memory_express), 1000000),
    "Asian risk control": (est.few_steps(est.asian), 400000),
}
FAMILIES = {"%s on %d thread%s" % (name, threads, "s" if threads > 1 else ""):
            (sized(make, PATHS, n, threads), ("AS", "DATA"))
            for name, (make, n) in MONTE_CARLO.items() for threads in (1, 2)}
FAMILIES.update({
    # Its first pricing reuses the free piece that loading the module left.
    "Heston on 1 thread": (sized(est.few_steps(est.heston), PATHS, 200000, 1), ("AS", "DATA")),
    # Its worker's stack is data in full, its heap address space alone.
    "local-volatility call with sensitivities on 2 threads":
        (sized(est.few_steps(est.local_vol_sensitivities), PATHS, 200000, 2), ("AS", "DATA")),
    "worst-of with sensitivities at 40,000 paths on 2 threads":
        (sized(est.few_steps(est.local_vol_worst_of), PATHS, 40000, 2), ("DATA",)),
    "memory express on grids": (lambda tmp_path: est.memory_express_grids(5000), ("AS",)),
    "PDE with sensitivities on a flat surface": (sized(est.american_put("flat", est.greeks), STEPS, 2500), ("AS",)),
    "PDE with sensitivities on a smile": (sized(est.american_put("smile", est.greeks), STEPS, 2500), ("AS",)),
    "callable bond": (sized(est.callable_bond, STEPS, 250), ("AS",)),
})
# What one pricing grows each limit's figure by, from its figures: the
# larger of the resident peak and the address-space peak growth or the data
# growth.
LIMITS = {"AS": lambda grown, held, data: max(grown, held), "DATA": lambda grown, held, data: max(data, held)}


@pytest.mark.skipif(not os.path.exists("/proc/self/clear_refs"), reason="needs Linux's resettable peak memory")
@pytest.mark.skipif(room.sanitized(), reason="the address sanitizer maps its shadow memory beyond any such limit")
@pytest.mark.parametrize("make, limits", FAMILIES.values(), ids=FAMILIES.keys())
def test_ten_pricings_fit_where_one_fitted_and_half_the_room_is_refused_first(tmp_path, make, limits):
    """Ten pricings under 1.3 times what one pricing grows each limit's
    figure by (or its resident peak, when larger: worker threads reserve
    heaps of 64 MiB that they fill only in part), the family's limits at
    once; under each limit alone, one under half the resident memory it
    holds at its peak (which the estimate gives), refused before the
    pricing grows."""
    data = make(tmp_path)
    allocators = list(ALLOCATORS)
    # One pricing in a process of its own: its figures for every limit.
    single = {}
    for allocator, lines in zip(allocators, run_children(tmp_path, data, [({}, 1, a) for a in allocators])):
        before, grown, held, data_grown, outcome = lines[0]
        assert outcome.startswith("PRICED ") and before < grown / 20, (allocator, lines)
        assert held > 16 * 2 ** 20, (allocator, held)  # well above the allocator's noise
        single[allocator] = (grown, held, data_grown)
    peak = {(limit, a): LIMITS[limit](*single[a]) for limit in limits for a in allocators}
    # Ten pricings under all the family's limits at once (each check must
    # pass under each), and one under half the room of each limit alone.
    runs = [({limit: 1.3 * peak[limit, a] for limit in limits}, 10, a) for a in allocators]
    runs += [({limit: 0.5 * single[a][1]}, 1, a) for limit in limits for a in allocators]
    outputs = run_children(tmp_path, data, runs)
    for (_, _, allocator), lines in zip(runs, outputs[:len(allocators)]):
        outcomes = [outcome for _, _, _, _, outcome in lines]
        assert all(o.startswith("PRICED ") for o in outcomes), (allocator, outcomes)
        assert len(set(outcomes)) == 1, (allocator, outcomes)  # the same price, bit for bit
    for (room_of, _, allocator), lines in zip(runs[len(allocators):], outputs[len(allocators):]):
        (limit,) = room_of
        _, grown, held, _, outcome = lines[0]
        assert (est.REFUSED if limit == "AS" else REFUSED_DATA).match(outcome), (limit, allocator, outcome)
        # Refused before the work: not a tenth of the pricing's growth made
        # (nor the few MiB that setting up the pricing takes).
        assert grown < max(peak[limit, allocator] / 10, 4 * 2 ** 20) or limit != "AS", (allocator, grown)
        assert held < max(single[allocator][1] / 10, 4 * 2 ** 20), (limit, allocator, held)


REFUSED_DATA = re.compile(est.REFUSED.pattern.replace(
    r"the address-space limit of [0-9.e+]+ GiB less the [0-9.e+]+ GiB the process maps",
    r"the data-segment limit of [0-9.e+]+ GiB less the [0-9.e+]+ GiB of data the process holds"))


# Prices the Monte Carlo data of argv[1] (its workers' heaps and stacks stay
# mapped for the next pricing), then, under an address-space limit of argv[3]
# bytes beyond what the process maps, the PDE data of argv[2] at each number
# of time steps a year that follows; prints the outcome of each.
AFTER_THE_WORKERS_CHILD = r"""
import resource, sys
sys.path[:0] = %r
import tessrin_swig as ts
ts.BasePricer.price(ts.BasePricingData.load(sys.argv[1])).getPrice()
pde = ts.BasePricingData.load(sys.argv[2])
mapped = int(open("/proc/self/statm").read().split()[0]) * resource.getpagesize()
resource.setrlimit(resource.RLIMIT_AS, (mapped + int(sys.argv[3]), resource.getrlimit(resource.RLIMIT_AS)[1]))
for steps in sys.argv[4:]:
    pde.param.nTimeStepsPerYear = int(steps)
    try:
        print("PRICED " + repr(ts.BasePricer.price(pde).getPrice()))
    except RuntimeError as e:
        print("ERROR " + str(e).replace("\n", " "))
"""


@pytest.mark.skipif(not os.path.exists("/proc/self/clear_refs"), reason="needs Linux's resettable peak memory")
@pytest.mark.skipif(room.sanitized(), reason="the address sanitizer maps its shadow memory beyond any such limit")
def test_the_workers_storage_is_no_room_for_a_solve_on_the_calling_thread(tmp_path):
    """A Monte Carlo pricing on up to eight threads leaves its workers'
    heaps (64 MiB of address space each) and idle stacks mapped: room for the
    next pricing's workers, which reuse them, but none for a PDE solve on the
    calling thread, whose grids take fresh address space. Under 64 MiB beyond
    what the process then maps, grids estimated at 1.1 to 5 times that are
    each refused by name; counted as room, the workers' storage let them
    through to end in std::bad_alloc."""
    room_bytes = 64 * 2 ** 20
    mc = est.few_steps(est.local_vol_sensitivities)(tmp_path)
    mc.param.mcParam.maxNumThreads = 8
    mc.param.mcParam.numberOfSimulations = 200000
    pde = est.american_put("flat")(tmp_path)
    pilot = 10000
    per_step = est.measured(tmp_path, pde, "nTimeStepsPerYear", [pilot])[0][1] / pilot
    steps = [int(share * room_bytes / per_step) for share in (1.1, 1.3, 1.6, 2.0, 3.0, 5.0)]
    paths = [str(tmp_path / "mc.json"), str(tmp_path / "pde.json")]
    ts.BasePricingData.save(paths[0], mc)
    ts.BasePricingData.save(paths[1], pde)
    script = tmp_path / "after.py"
    script.write_text(AFTER_THE_WORKERS_CHILD % ([HERE] + [p for p in sys.path if p],))
    env = {k: v for k, v in os.environ.items() if not k.startswith("MALLOC_")}
    env.update(ALLOCATORS["large blocks mapped from 64 KiB"])
    run = subprocess.run([sys.executable, str(script)] + paths + [str(room_bytes)] + [str(n) for n in steps],
                         capture_output=True, text=True, cwd=str(tmp_path), timeout=300, env=env)
    assert run.returncode == 0, run.stderr[-2000:]
    outcomes = run.stdout.strip().splitlines()
    assert len(outcomes) == len(steps), outcomes
    for n, outcome in zip(steps, outcomes):
        assert est.REFUSED.match(outcome) and "LocalVolPdePricer: AP: the grid of " in outcome, (n, outcome)
