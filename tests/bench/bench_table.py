#!/usr/bin/python3
"""The figures of `make bench` in one table: a measurement, not a test.

  tests/bench/bench_table.py [--bench build/khosop_bench] [--program build/khosop] [--runs 5]
                             [--filter REGEX] [--no-scripts]

1. khosop_bench, pinned to one processor with taskset when there is one
   (but its BM_Run* benchmarks, which start processes), run --runs times
   over (its repetitions) with JSON output.  A benchmark names
   the one it is measured against in its label, "vs BM_NAME"; the reference
   is taken from the same run.  Each row gives the program's median time
   (and the minimum and maximum of the runs), the reference's median, and
   the ratio of the two medians.  A benchmark with no reference is listed
   for scale, without a ratio; a reference stands only beside its figures.

2. Every tests/bench/*.sh that prints rows (lines
   ROW<TAB>figure<TAB>program<TAB>reference<TAB>ratio on its standard
   output), run with the program as its one argument, when Xvfb is there;
   whatever else they print goes to standard error.
"""
import argparse
import glob
import json
import os
import re
import shutil
import statistics
import subprocess
import sys

UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
# What Google Benchmark appends to a name that is not part of what is measured.
SUFFIX = re.compile(r"/(iterations:\d+|real_time|repeats:\d+|min_time:[0-9.]+s?|threads:\d+)$")


def base_name(name):
    while True:
        stripped = SUFFIX.sub("", name)
        if stripped == name:
            return name
        name = stripped


def seconds_text(s):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("us", 1e-6)):
        if s >= scale:
            return "%.3g %s" % (s / scale, unit)
    return "%.3g ns" % (s / 1e-9)


def spread(times):
    return "%s (%s..%s)" % (seconds_text(statistics.median(times)), seconds_text(min(times)),
                            seconds_text(max(times)))


def run_bench(bench, runs, names, pinned):
    """The iteration entries of one run of the named benchmarks."""
    if not names:
        return []
    command = [bench, "--benchmark_format=json", "--benchmark_repetitions=%d" % runs,
               "--benchmark_filter=^(%s)$" % "|".join(re.escape(n) for n in names)]
    if pinned and shutil.which("taskset"):
        # The last processor this process may use: one core for the whole run.
        command = ["taskset", "-c", str(max(os.sched_getaffinity(0)))] + command
    print("running: %s (%d benchmarks)" % (" ".join(command[:-1]), len(names)), file=sys.stderr)
    out = subprocess.run(command, stdout=subprocess.PIPE, check=True).stdout
    return json.loads(out)["benchmarks"]


def bench_rows(bench, runs, pattern):
    listed = subprocess.run([bench, "--benchmark_list_tests", "--benchmark_filter=" + (pattern or ".")],
                            stdout=subprocess.PIPE, text=True, check=True).stdout.split()
    # BM_Run* start processes: they run unpinned, as a program is started.
    processes = [n for n in listed if n.startswith("BM_Run")]
    entries = run_bench(bench, runs, [n for n in listed if n not in processes], True)
    entries += run_bench(bench, runs, processes, False)
    times, labels, order, own = {}, {}, [], {}
    for b in entries:
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            if b.get("error_occurred"):
                print("%s: %s" % (b["name"], b.get("error_message", "failed")), file=sys.stderr)
            continue
        name = base_name(b.get("run_name", b["name"]))
        if name not in times:
            times[name] = []
            order.append(name)
        times[name].append(b["real_time"] * UNITS[b.get("time_unit", "ns")])
        label = b.get("label", "")
        if label.startswith("vs "):
            labels[name] = label[3:].strip()
        # A benchmark that times its own reference beside it, iteration by
        # iteration (the conversions against a memcpy of their output), gives
        # its fastest time, the reference's and their ratio as counters.
        work = b.get("convert_us", b.get("draw_us"))
        if "ratio" in b and "memcpy_us" in b and work is not None:
            own.setdefault(name, []).append((work * 1e-6, b["memcpy_us"] * 1e-6, b["ratio"]))
    references = set(labels.values())
    rows = []
    for name in order:
        if name in references and name not in labels:
            continue
        ref = labels.get(name)
        if ref is None and name in own:
            works = [w for w, _, _ in own[name]]
            copies = [c for _, c, _ in own[name]]
            ratio = statistics.median([r for _, _, r in own[name]])
            rows.append((name, spread(works), "a memcpy of its output: %s" % spread(copies), "%.2f x" % ratio))
        elif ref is None:
            rows.append((name, spread(times[name]), "-", "-"))
        elif ref not in times:
            rows.append((name, spread(times[name]), ref + " (not run)", "-"))
        else:
            ratio = statistics.median(times[name]) / statistics.median(times[ref])
            rows.append((name, spread(times[name]), "%s: %s" % (ref, spread(times[ref])), "%.2f x" % ratio))
    return rows


def script_rows(here, program):
    rows = []
    scripts = sorted(glob.glob(os.path.join(here, "*.sh")))
    for script in scripts:
        with open(script, encoding="utf-8", errors="replace") as f:
            if "ROW" not in f.read():
                continue
        name = os.path.basename(script)
        if not shutil.which("Xvfb"):
            rows.append((name, "not run: no Xvfb", "-", "-"))
            continue
        print("running: %s %s" % (script, program), file=sys.stderr)
        done = subprocess.run([script, program], stdout=subprocess.PIPE, text=True)
        for line in done.stdout.splitlines():
            fields = line.split("\t")
            if fields[0] == "ROW" and len(fields) == 5:
                rows.append(tuple(fields[1:]))
            else:
                print(line, file=sys.stderr)
        if done.returncode != 0:
            rows.append((name, "ended with status %d" % done.returncode, "-", "-"))
    return rows


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bench", default=os.path.join(here, "..", "..", "build", "khosop_bench"))
    parser.add_argument("--program", default=os.path.join(here, "..", "..", "build", "khosop"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--filter", default="")
    parser.add_argument("--no-scripts", action="store_true")
    args = parser.parse_args()
    rows = bench_rows(os.path.abspath(args.bench), args.runs, args.filter)
    if not args.no_scripts:
        rows += script_rows(here, os.path.abspath(args.program))
    header = ("figure", "program: median (min..max)", "reference: median (min..max)", "ratio")
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(4)]
    for r in [header, tuple("-" * w for w in widths)] + rows:
        print("  ".join(r[i].ljust(widths[i]) for i in range(4)).rstrip())


if __name__ == "__main__":
    main()
