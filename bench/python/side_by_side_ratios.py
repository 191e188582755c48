"""Ratios of the median times of benchmark pairs named alike but for Tessrin and
QuantLib (BM_X_Tessrin/N against BM_X_QuantLib/N), from one run of a
side-by-side benchmark binary with its repetitions interleaved at random.

Pin it to one core; the figures are medians over the repetitions:
    taskset -c 5 python3 bench/python/side_by_side_ratios.py build/bench/tessrin_bench_lookups_quantlib \\
        --repetitions 15 [--filter REGEX]
Rows without a partner (the limits) are printed with their medians alone.
"""
import argparse
import json
import subprocess


def medians(binary, repetitions, pattern, min_time):
    command = [binary, "--benchmark_format=json", "--benchmark_repetitions=%d" % repetitions,
               "--benchmark_enable_random_interleaving=true", "--benchmark_report_aggregates_only=true",
               "--benchmark_min_time=%g" % min_time]
    if pattern:
        command.append("--benchmark_filter=" + pattern)
    report = json.loads(subprocess.run(command, check=True, capture_output=True, text=True).stdout)
    out = {}
    for row in report["benchmarks"]:
        if row.get("aggregate_name") != "median":
            continue
        # Per item where the benchmark counts items (one lookup), else per iteration.
        if "items_per_second" in row:
            out[row["run_name"]] = 1e9 / row["items_per_second"], "ns"
        else:
            out[row["run_name"]] = row["real_time"], row["time_unit"]
    return out, report["context"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--repetitions", type=int, default=15)
    parser.add_argument("--filter", default="")
    parser.add_argument("--min-time", type=float, default=0.2)
    args = parser.parse_args()
    times, context = medians(args.binary, args.repetitions, args.filter, args.min_time)
    print("%s, %d cpus at %s MHz, load %s" % (context.get("host_name"), context.get("num_cpus"),
                                            context.get("mhz_per_cpu"), context.get("load_avg")))
    print("%-32s %12s %12s %8s" % ("benchmark", "Tessrin", "QuantLib", "ratio"))
    for name, (ours, unit) in times.items():
        if "_QuantLib" in name:
            continue
        theirs = times.get(name.replace("_Tessrin", "_QuantLib")) if "_Tessrin" in name else None
        if theirs:
            print("%-32s %9.2f %-2s %9.2f %-2s %8.3f" % (name.replace("_Tessrin", ""), ours, unit, theirs[0],
                                                     theirs[1], ours / theirs[0]))
        else:
            print("%-32s %9.2f %s" % (name, ours, unit))


if __name__ == "__main__":
    main()
