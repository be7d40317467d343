#!/usr/bin/env python3
"""Sets a benchmark run's figures beside the figures kept in bench/baselines/.

    bench_baseline.py compare RUN.json BASELINE.json
    bench_baseline.py refresh RUN.json BASELINE.json

RUN.json is what a Google Benchmark program writes with --benchmark_out. compare prints one
line per benchmark: its time now, its baseline and the change; it never fails on a slower
figure, since the machines the benchmarks run on are shared and noisy. refresh keeps the
run's times (and the conditions it ran under) as the new baseline.
"""

import json
import os
import sys
import time


def figures(run):
    """Benchmark name -> (real time, cpu time, unit); the mean where a run was repeated."""
    out = {}
    rows = run.get("benchmarks", [])
    means = {r["run_name"] for r in rows if r.get("aggregate_name") == "mean"}
    for r in rows:
        name = r.get("run_name", r["name"])
        if r.get("run_type") == "aggregate":
            if r.get("aggregate_name") != "mean":
                continue
        elif name in means or "error_occurred" in r:
            continue
        out[name] = (r["real_time"], r["cpu_time"], r.get("time_unit", "ns"))
    return out


def shown(value, unit):
    return f"{value:.4g} {unit}"


def compare(run_path, base_path):
    now = figures(json.load(open(run_path)))
    base, note = {}, "no baseline yet (scripts/bench --refresh-baselines keeps this run as one)"
    if os.path.exists(base_path):
        kept = json.load(open(base_path))
        base = {k: (v["real_time"], v["cpu_time"], v["time_unit"]) for k, v in kept["benchmarks"].items()}
        note = f"baseline of {kept.get('taken', '?')}: {kept.get('conditions', '')}"
    print(f"-- against the baseline ({note}); load now {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
    width = max([len(n) for n in now] + [9])
    print(f"{'benchmark':<{width}}  {'now':>12}  {'baseline':>12}  change")
    for name, (real, _cpu, unit) in now.items():
        if name in base and base[name][2] == unit and base[name][0] > 0:
            change = (real / base[name][0] - 1) * 100
            print(f"{name:<{width}}  {shown(real, unit):>12}  {shown(base[name][0], unit):>12}  {change:+.0f}%")
        else:
            print(f"{name:<{width}}  {shown(real, unit):>12}  {'-':>12}  new")
    for name in base:
        if name not in now:
            print(f"{name:<{width}}  {'-':>12}  {shown(base[name][0], base[name][2]):>12}  gone")


def refresh(run_path, base_path):
    run = json.load(open(run_path))
    kept = {
        "taken": time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime()),
        "conditions": os.environ.get("SCRAP_BENCH_CONDITIONS",
                                     f"load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores"),
        "preset": "release",
        "benchmarks": {n: {"real_time": round(r, 4), "cpu_time": round(c, 4), "time_unit": u}
                       for n, (r, c, u) in figures(run).items()},
    }
    with open(base_path, "w") as f:
        json.dump(kept, f, indent=1)
        f.write("\n")
    print(f"-- kept as the baseline in {base_path}")


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] not in ("compare", "refresh"):
        sys.exit(__doc__)
    (compare if sys.argv[1] == "compare" else refresh)(sys.argv[2], sys.argv[3])
