#!/usr/bin/env bash
# What a build cost, read from Ninja's log after a build: the total of the
# build steps' times, the shares of the library, the registration units, the
# Python module, the tests and the benchmarks, and the most expensive units.
# Usage: scripts/build-cost.sh [build-dir] [rows]   (default: ./build, 20 rows)
# The times are wall seconds per step; on a machine that ran the build alone
# with no more jobs than cores they are close to the CPU seconds it used.
# For an exact figure of a fresh build, time it: /usr/bin/time -f '%U user %S system' ...
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-${TESSRIN_BUILD_DIR:-$here/build}}"
rows="${2:-20}"
log="$build_dir/.ninja_log"
[ -f "$log" ] || { echo "No Ninja log in $build_dir: build first (scripts/setup.sh)." >&2; exit 1; }

/usr/bin/python3 - "$log" "$rows" <<'EOF'
import sys

log, rows = sys.argv[1], int(sys.argv[2])
latest = {}  # output -> its latest build step (start, end, command hash)
with open(log) as f:
    for line in f:
        if line.startswith("#"):
            continue
        parts = line.rstrip("\n").split("\t")
        if len(parts) < 5:
            continue
        latest[parts[3]] = (int(parts[0]), int(parts[1]), parts[4])

# A step with several outputs (the generated wrapper and its Python module,
# each also under its absolute path) has a line per output: it counts once,
# under its first output named relative to the build folder.
step_outputs = {}
for output, step in latest.items():
    step_outputs.setdefault(step, []).append(output)
latest = {}
for (start, end, _), outputs in step_outputs.items():
    named = [o for o in outputs if not o.startswith("/")] or outputs
    latest[named[0]] = (end - start) / 1000.0

def area(output):
    # The units alone (TESSRIN_UNITY=OFF) or their batches.
    if output.startswith("libs/") and ("/Serialization/Register" in output or "/tessrin_registration.dir/" in output):
        return "registration units"
    for prefix, name in (("libs/", "library"), ("swig/", "Python module"), ("tests/", "tests"),
                         ("bench/", "benchmarks"), ("python/", "Python module")):
        if output.startswith(prefix):
            return name
    return "other (configuration, links elsewhere)"

total = sum(latest.values())
shares = {}
for output, seconds in latest.items():
    shares[area(output)] = shares.get(area(output), 0.0) + seconds
print(f"Build steps: {len(latest)}, total {total:,.0f} s")
for name, seconds in sorted(shares.items(), key=lambda kv: -kv[1]):
    print(f"  {name:<40} {seconds:>8,.0f} s  {100.0 * seconds / total if total else 0:5.1f} %")
print(f"The {rows} most expensive steps:")
for output, seconds in sorted(latest.items(), key=lambda kv: -kv[1])[:rows]:
    print(f"  {seconds:>7.1f} s  {output}")
EOF
