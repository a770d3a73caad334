#!/usr/bin/env python3
"""Rounds of the rule bench (bench/Gello_bench.cpp) and the medians of their figures.

    gello_bench_rounds.py --bench build/release/bench/halyard_gello_bench --rounds 7 --core 13 --out DIR

Runs the bench `--rounds` times on one core (taskset), each round's JSON report kept in DIR with
the load average read before it, then prints per series, shape and size the median GELLO ms,
Lua ms and ratio over the rounds, the ratio at the largest size over the one at the smallest (the
median of the rounds' own), the median geometric mean of the ratios per size, and the bytes per
observation of each side's patient. With --report only, reads the rounds already in DIR.
"""

import argparse
import glob
import json
import math
import os
import statistics
import subprocess

SERIES = {"BM_GelloRuleShape": "tuples", "BM_GelloRecordShape": "record"}


def run_rounds(args):
    os.makedirs(args.out, exist_ok=True)
    for r in range(args.rounds):
        with open("/proc/loadavg") as f:
            load = f.read().split()[0]
        path = os.path.join(args.out, f"round{r + 1}.json")
        with open(path, "w") as out:
            subprocess.run(["taskset", "-c", str(args.core), args.bench, "--benchmark_format=json",
                            "--benchmark_filter=" + args.filter], stdout=out, stderr=subprocess.DEVNULL,
                           check=True)
        with open(path + ".load", "w") as f:
            f.write(load + "\n")
        print(f"round {r + 1}: load {load}", flush=True)


def read_rounds(out):
    rounds = []
    for path in sorted(glob.glob(os.path.join(out, "round*.json"))):
        if not os.path.exists(path + ".load"):
            continue  # a round still running
        with open(path) as f:
            report = json.load(f)
        with open(path + ".load") as f:
            load = f.read().strip()
        cases = {}
        for b in report["benchmarks"]:
            name = b["name"].split("/")
            if name[0] not in SERIES or "ratio" not in b:
                continue
            cases[(SERIES[name[0]], int(name[1]), int(name[2]))] = b
        rounds.append((load, cases))
    return rounds


def report(rounds):
    loads = [load for load, _ in rounds]
    print(f"{len(rounds)} rounds, load average before each: {', '.join(loads)}")
    keys = sorted({k for _, cases in rounds for k in cases})
    sizes = sorted({k[2] for k in keys})
    for series in ("tuples", "record"):
        shapes = sorted({k[1] for k in keys if k[0] == series})
        if not shapes:
            continue
        print(f"\n{series}: GELLO ms / Lua ms, ratio (medians); ratio {sizes[-1]} / {sizes[0]}")
        for shape in shapes:
            cells = []
            for n in sizes:
                got = [c[(series, shape, n)] for _, c in rounds if (series, shape, n) in c]
                if not got:
                    cells.append("-")
                    continue
                g = statistics.median(b["gello_ms"] for b in got)
                lua = statistics.median(b["lua_ms"] for b in got)
                ratio = statistics.median(b["ratio"] for b in got)
                cells.append(f"{g:.3g} / {lua:.3g}, {ratio:.2f}x")
            growth = [c[(series, shape, sizes[-1])]["ratio"] / c[(series, shape, sizes[0])]["ratio"]
                      for _, c in rounds if (series, shape, sizes[-1]) in c and (series, shape, sizes[0]) in c]
            grown = f"{statistics.median(growth):.2f}" if growth else "-"
            print(f"| {shape} | " + " | ".join(cells) + f" | {grown} |")
        means = []
        for n in sizes:
            per_round = []
            for _, c in rounds:
                ratios = [c[(series, s, n)]["ratio"] for s in shapes if (series, s, n) in c]
                if ratios:
                    per_round.append(math.exp(sum(math.log(x) for x in ratios) / len(ratios)))
            means.append(f"{statistics.median(per_round):.2f}x" if per_round else "-")
        print("| geometric mean | " + " | ".join(means) + " | |")
        for n in sizes:
            got = [c[(series, shapes[0], n)] for _, c in rounds if (series, shapes[0], n) in c]
            if got:
                print(f"{series} at {n}: {got[0]['gello_bytes_per_obs']:.1f} B an observation, Lua "
                      f"{got[0]['lua_bytes_per_obs']:.1f}; read {statistics.median(b['read_ms'] for b in got):.1f} ms")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bench", default="build/release/bench/halyard_gello_bench")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--core", type=int, default=13)
    parser.add_argument("--filter", default="BM_Gello(Rule|Record)Shape/")
    parser.add_argument("--out", required=True)
    parser.add_argument("--report", action="store_true", help="only report the rounds in --out")
    args = parser.parse_args()
    if not args.report:
        run_rounds(args)
    report(read_rounds(args.out))


if __name__ == "__main__":
    main()
