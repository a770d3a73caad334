#!/usr/bin/env python3
"""Rounds of the rule bench (bench/Gello_bench.cpp) and the medians of their figures.

    gello_bench_rounds.py --bench build/release/bench/halyard_gello_bench --rounds 5 --core 13 --out DIR
        [--reference OTHER_BENCH]

Runs the bench `--rounds` times (five by default: a headline is a median of rounds, never one
round) on one core (taskset), each round's JSON report kept in DIR with
the load average read before it; with --reference, a round of the other binary (the committed
bench, say) follows each round of the bench, so that both see the same changes of the machine's
load. Then prints per series, shape and size the median GELLO ms, Lua ms and ratio over the
rounds, the ratio at the largest size over the one at the smallest (the median of the rounds'
own), the median geometric mean of the ratios per size, and the bytes per observation of each
side's patient; beside them, where the bench reports it, the Lua-only run (`lua_only_ms`: the
same loop in a process that holds only Lua's tables) and the bench's Lua over it, flagged `!`
where they differ by more than 1.5x; then, where the bench reports it, the headline: GELLO alone
over Lua alone (`ratio_alone`, each side in a process that holds only its own history of that
series and size and runs only that shape) per shape and size, GELLO alone's growth and the
geometric means, each as the median of the rounds with the rounds' range (and each round's own
geometric mean); beside them each side's walk over as many bytes as its history takes, timed in the
same process as its run alone (the machine's memory in that run), and at the largest size each
side's time alone in those walks. Then the first
runs over a freshly read record: per shape and size the first run, the steady run, their ratio and
the compile; per size the read, the file's bytes alone, the message store's own parse, the record
freed, and the record's bytes an observation untouched and after a run; and, where the bench
reports it, the read alone a result at a time with the compile after it. With --report only,
reads the rounds already in DIR.
"""

import argparse
import glob
import json
import math
import os
import statistics
import subprocess

SERIES = {"BM_GelloRuleShape": "tuples", "BM_GelloRecordShape": "record",
          "BM_GelloRecordFirstRun": "first run"}
APART = 1.5


def run_one(bench, core, bench_filter, path):
    with open("/proc/loadavg") as f:
        load = f.read().split()[0]
    with open(path, "w") as out:
        subprocess.run(["taskset", "-c", str(core), bench, "--benchmark_format=json",
                        "--benchmark_filter=" + bench_filter], stdout=out, stderr=subprocess.DEVNULL,
                       check=True)
    with open(path + ".load", "w") as f:
        f.write(load + "\n")
    return load


def run_rounds(args):
    os.makedirs(args.out, exist_ok=True)
    for r in range(args.rounds):
        load = run_one(args.bench, args.core, args.filter, os.path.join(args.out, f"round{r + 1}.json"))
        line = f"round {r + 1}: load {load}"
        if args.reference:
            ref = run_one(args.reference, args.core, args.reference_filter,
                          os.path.join(args.out, f"reference{r + 1}.json"))
            line += f"; reference round: load {ref}"
        print(line, flush=True)


def read_rounds(out, prefix):
    rounds = []
    for path in sorted(glob.glob(os.path.join(out, prefix + "*.json"))):
        if not os.path.exists(path + ".load"):
            continue  # a round still running
        with open(path) as f:
            report = json.load(f)
        with open(path + ".load") as f:
            load = f.read().strip()
        cases = {}
        for b in report["benchmarks"]:
            name = b["name"].split("/")
            if name[0] == "BM_GelloRecordRead" and not b.get("error_occurred"):
                cases[("read", 0, int(name[1]))] = b
                continue
            if name[0] not in SERIES or b.get("error_occurred"):
                continue
            cases[(SERIES[name[0]], int(name[1]), int(name[2]))] = b
        rounds.append((load, cases))
    return rounds


def median_of(got, key):
    values = [b[key] for b in got if key in b]
    return statistics.median(values) if values else None


def report(rounds, title):
    if not rounds:
        return
    loads = [load for load, _ in rounds]
    print(f"\n## {title}: {len(rounds)} rounds, load average before each: {', '.join(loads)}")
    keys = sorted({k for _, cases in rounds for k in cases})
    sizes = sorted({k[2] for k in keys if k[0] != "read"})
    for series in ("tuples", "record"):
        shapes = sorted({k[1] for k in keys if k[0] == series})
        if not shapes:
            continue
        print(f"\n{series}: GELLO ms / Lua ms, ratio (medians); ratio {sizes[-1]} / {sizes[0]}; "
              f"then per size the Lua-only ms and Lua here over it (! past {APART}x)")
        for shape in shapes:
            cells, alone = [], []
            for n in sizes:
                got = [c[(series, shape, n)] for _, c in rounds if (series, shape, n) in c]
                if not got:
                    cells.append("-")
                    alone.append("-")
                    continue
                g = median_of(got, "gello_ms")
                lua = median_of(got, "lua_ms")
                ratio = median_of(got, "ratio")
                cells.append(f"{g:.3g} / {lua:.3g}, {ratio:.2f}x")
                only = median_of(got, "lua_only_ms")
                over = median_of(got, "lua_over_lua_only")
                if only is None or over is None:
                    alone.append("-")
                else:
                    flag = "!" if over > APART or over < 1 / APART else ""
                    alone.append(f"{only:.3g}, {over:.2f}x{flag}")
            growth = [c[(series, shape, sizes[-1])]["ratio"] / c[(series, shape, sizes[0])]["ratio"]
                      for _, c in rounds if (series, shape, sizes[-1]) in c and (series, shape, sizes[0]) in c]
            grown = f"{statistics.median(growth):.2f}" if growth else "-"
            print(f"| {shape} | " + " | ".join(cells) + f" | {grown} | " + " | ".join(alone) + " |")
        means, means_alone = [], []
        for n in sizes:
            per_round, per_round_alone = [], []
            for _, c in rounds:
                ratios = [c[(series, s, n)]["ratio"] for s in shapes if (series, s, n) in c]
                if ratios:
                    per_round.append(math.exp(sum(math.log(x) for x in ratios) / len(ratios)))
                alone = [c[(series, s, n)].get("ratio_lua_only", 0) for s in shapes if (series, s, n) in c]
                if alone and all(x > 0 for x in alone):
                    per_round_alone.append(math.exp(sum(math.log(x) for x in alone) / len(alone)))
            means.append(f"{statistics.median(per_round):.2f}x" if per_round else "-")
            means_alone.append(f"{statistics.median(per_round_alone):.2f}x" if per_round_alone else "-")
        print("| geometric mean | " + " | ".join(means) + " | |")
        print("| geometric mean against the Lua-only run | " + " | ".join(means_alone) + " | |")
        report_alone(rounds, series, shapes, sizes)
        for n in sizes:
            got = [c[(series, shapes[0], n)] for _, c in rounds if (series, shapes[0], n) in c]
            if got:
                print(f"{series} at {n}: {got[0]['gello_bytes_per_obs']:.1f} B an observation, Lua "
                      f"{got[0]['lua_bytes_per_obs']:.1f}; read {median_of(got, 'read_ms'):.1f} ms")
    report_read(rounds, sorted({k[2] for k in keys if k[0] == "read"}))
    shapes = sorted({k[1] for k in keys if k[0] == "first run"})
    if not shapes:
        return
    print("\nfirst run over a freshly read record: first ms / steady ms, ratio; compile ms (medians)")
    for shape in shapes:
        cells = []
        for n in sizes:
            got = [c[("first run", shape, n)] for _, c in rounds if ("first run", shape, n) in c]
            if not got:
                cells.append("-")
                continue
            cells.append(f"{median_of(got, 'first_run_ms'):.3g} / {median_of(got, 'steady_ms'):.3g}, "
                         f"{median_of(got, 'first_over_steady'):.2f}x; {median_of(got, 'compile_ms'):.3g}")
        print(f"| {shape} | " + " | ".join(cells) + " |")
    for n in sizes:
        got = [c[("first run", s, n)] for _, c in rounds for s in shapes if ("first run", s, n) in c]
        if not got:
            continue
        after = [b["record_after_run_bytes_per_obs"] for b in got]
        print(f"record at {n}: read {median_of(got, 'read_ms'):.3g} ms (file alone "
              f"{median_of(got, 'file_read_ms'):.3g} ms, the message store's parse "
              f"{median_of(got, 'er7_parse_ms'):.3g} ms), freed in {median_of(got, 'free_ms'):.3g} ms; "
              f"{median_of(got, 'record_bytes_per_obs'):.0f} B an observation untouched, "
              f"{min(after):.0f}-{max(after):.0f} after a run (Lua's tables "
              f"{median_of(got, 'lua_bytes_per_obs'):.0f})")


def report_read(rounds, sizes):
    """The record's read alone (BM_GelloRecordRead): per size the read a result at a time beside the
    message store's parse, and the first and a second compile after the read (medians)."""
    if not sizes:
        return
    print("\nthe record's read alone: us a result, ms (the message store's parse ms); compile after "
          "it, first / second ms (medians)")
    for n in sizes:
        got = [c[("read", 0, n)] for _, c in rounds if ("read", 0, n) in c]
        print(f"| {n} | {median_of(got, 'read_us_per_result'):.2f} us, {median_of(got, 'read_ms'):.4g} ms "
              f"({median_of(got, 'er7_parse_ms'):.3g} ms) | {median_of(got, 'first_compile_ms'):.3g} / "
              f"{median_of(got, 'later_compile_ms'):.3g} ms |")


def spread(values, form="{:.2f}"):
    """The median of the rounds' values with their range: "median (lowest-highest)"."""
    if not values:
        return "-"
    return f"{form.format(statistics.median(values))} ({form.format(min(values))}-{form.format(max(values))})"


def geometric_mean(values):
    return math.exp(sum(math.log(x) for x in values) / len(values))


def cases_of(rounds, key):
    """The rounds' cases of one (series, shape, size), in round order; a round without it left out."""
    return [c[key] for _, c in rounds if key in c]


def report_alone(rounds, series, shapes, sizes):
    """The headline: GELLO alone over Lua alone, each side in a process of its own (`ratio_alone`),
    as the median of the rounds with the rounds' range; per shape its growth (GELLO alone's time an
    observation at the largest size over the smallest), and the geometric means per size with each
    round's own. Then per size each side's walk over its history's bytes (the same-run memory
    reference) and, at the largest size, each side's time alone in walks. Rounds made before the
    runs alone have none of it."""
    if not any("ratio_alone" in b for _, c in rounds for b in c.values()):
        return
    print(f"\n{series}, each side alone: GELLO-only ms / Lua-only ms, ratio (medians; the ratio's "
          f"range over the rounds); GELLO alone's time an observation {sizes[-1]} / {sizes[0]}")
    for shape in shapes:
        cells = []
        for n in sizes:
            got = cases_of(rounds, (series, shape, n))
            g, lua = (median_of(got, k) for k in ("gello_only_ms", "lua_only_ms"))
            ratios = [b["ratio_alone"] for b in got if "ratio_alone" in b]
            cells.append("-" if not ratios else f"{g:.3g} / {lua:.3g}, {spread(ratios)}x")
        growth = [c[(series, shape, sizes[-1])]["gello_only_ms"] / sizes[-1] /
                  (c[(series, shape, sizes[0])]["gello_only_ms"] / sizes[0])
                  for _, c in rounds if (series, shape, sizes[-1]) in c and (series, shape, sizes[0]) in c
                  and c[(series, shape, sizes[0])].get("gello_only_ms")]
        print(f"| {shape} | " + " | ".join(cells) + f" | {spread(growth)} |")
    means, each = [], []
    for n in sizes:
        per_round = []
        for _, c in rounds:
            ratios = [c[(series, s, n)].get("ratio_alone", 0) for s in shapes if (series, s, n) in c]
            if ratios and all(x > 0 for x in ratios):
                per_round.append(geometric_mean(ratios))
        means.append(f"{spread(per_round)}x")
        each.append(", ".join(f"{x:.2f}" for x in per_round))
    print("| geometric mean, each side alone | " + " | ".join(means) + " | |")
    print("| each round's geometric mean | " + " | ".join(each) + " | |")
    if not any("gello_walk_ms" in b for _, c in rounds for b in c.values()):
        return
    print(f"\n{series}, the same-run memory reference: each side's walk over as many bytes as its "
          f"history takes, ms (median of the shapes' runs in a round; the rounds' median and range)")
    for n in sizes:
        walks = [[c[(series, s, n)] for s in shapes if (series, s, n) in c] for _, c in rounds]
        walks = [round_cases for round_cases in walks if round_cases]
        cells = [f"{name} {median_of(walks[0], side + '_walk_mb'):.1f} MB "
                 f"{spread([median_of(r, side + '_walk_ms') for r in walks], '{:.3g}')} ms"
                 for side, name in (("gello", "GELLO"), ("lua", "Lua"))]
        print(f"| {n} | " + " | ".join(cells) + " |")
    n = sizes[-1]
    print(f"\n{series} at {n}, each side's time alone over its own walk in the same process "
          f"(medians and the rounds' range): GELLO | Lua | the ratio's range over the rounds beside it")
    for shape in shapes:
        got = cases_of(rounds, (series, shape, n))
        gello = [b["gello_only_ms"] / b["gello_walk_ms"] for b in got if b.get("gello_walk_ms")]
        lua = [b["lua_only_ms"] / b["lua_walk_ms"] for b in got if b.get("lua_walk_ms")]
        ratios = [b["ratio_alone"] for b in got if "ratio_alone" in b]
        print(f"| {shape} | {spread(gello)} | {spread(lua)} | {spread(ratios)}x |")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bench", default="build/release/bench/halyard_gello_bench")
    parser.add_argument("--reference", help="another bench binary run in turn with each round")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--core", type=int, default=13)
    parser.add_argument("--filter", default="BM_Gello(Rule|Record)Shape/|BM_GelloRecordFirstRun/")
    parser.add_argument("--reference-filter", default="BM_Gello(Rule|Record)Shape/")
    parser.add_argument("--out", required=True)
    parser.add_argument("--report", action="store_true", help="only report the rounds in --out")
    args = parser.parse_args()
    if not args.report:
        run_rounds(args)
    report(read_rounds(args.out, "round"), "the bench")
    report(read_rounds(args.out, "reference"), "the reference")


if __name__ == "__main__":
    main()
