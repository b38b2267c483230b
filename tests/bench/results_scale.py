#!/usr/bin/python3
"""How `khosop-tst results` scales with the number of records: time and peak
memory for folders of 1,000, 10,000 and 100,000 records of a 50-question test
(each with one torn record and one link to nothing among them), told as ratios
to `cat` of the same files, measured in the same run.  A measurement, not a test.

  tests/bench/results_scale.py [--tool build/khosop-tst] [--sizes 1000,10000,100000] [--work DIR]

The tool is run as `TOOL results --csv OUT FOLDER`; a program that takes the
results arguments directly (no command word) is given with --no-command.
"""
import argparse
import datetime
import hashlib
import os
import random
import resource
import shutil
import subprocess
import sys
import tempfile
import time

QUESTIONS = 50


def record(rng, sha, keys, i):
    n = len(keys)
    answers = [rng.randint(0, 5) for _ in keys]
    right = sum(1 for a, k in zip(answers, keys) if a == k)
    pct = int(right * 100 / n + 0.5)
    grade = 1 if pct > 89 else 2 if pct > 79 else 3 if pct > 69 else 4 if pct > 59 else 5
    started = datetime.datetime(2024, 3, 5, 9, 0, 0) + datetime.timedelta(seconds=i)
    seconds = rng.randint(300, 3000)
    finished = started + datetime.timedelta(seconds=seconds)
    header = ["format", "test", "test_sha256", "questions", "learner", "station", "started", "finished", "seconds",
              "right", "percent", "grade"] + ["%s%d" % (c, q) for c in "aks" for q in range(1, n + 1)]
    row = ["khosop-attempt/1", "DISTRICT.TST", sha, str(n), "ผู้สอบ %d" % i, "PC-%03d" % (i % 1000),
           started.isoformat() + "+07:00", finished.isoformat() + "+07:00", str(seconds), str(right), str(pct),
           str(grade)] + [str(a) for a in answers] + [str(k) for k in keys] + \
        ["%.1f" % rng.uniform(1, 60) for _ in keys]
    return ("\ufeff" + ",".join(header) + "\r\n" + ",".join(row) + "\r\n").encode("utf-8")


def make_folder(folder, count, seed=5):
    rng = random.Random(seed)
    keys = [rng.randint(1, 5) for _ in range(QUESTIONS)]
    sha = hashlib.sha256(b"district test %d" % seed).hexdigest()
    per_folder = 1000
    for i in range(count):
        sub = os.path.join(folder, "room%03d" % (i // per_folder))
        if i % per_folder == 0:
            os.makedirs(sub, exist_ok=True)
        with open(os.path.join(sub, "DISTRICT_%06d.csv" % i), "wb") as f:
            f.write(record(rng, sha, keys, i))
    # One torn record and one link to nothing among them.
    with open(os.path.join(folder, "room000", "DISTRICT_torn.csv"), "wb") as f:
        f.write(record(rng, sha, keys, count)[:500])
    os.symlink("nowhere.csv", os.path.join(folder, "room000", "DISTRICT_gone.csv"))


def measure(command, stdout=subprocess.DEVNULL):
    """Wall seconds and peak resident memory (KiB) of one command, run by a fresh interpreter so that the peak
    is that command's own."""
    probe = ("import resource, subprocess, sys, time\n"
             "t = time.monotonic()\n"
             "subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)\n"
             "print(time.monotonic() - t, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n")
    out = subprocess.run([sys.executable, "-c", probe] + command, capture_output=True, text=True, check=True).stdout
    seconds, kib = out.split()
    return float(seconds), int(kib)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", default=os.path.join(os.path.dirname(__file__), "..", "..", "build", "khosop-tst"))
    ap.add_argument("--no-command", action="store_true")
    ap.add_argument("--sizes", default="1000,10000,100000")
    ap.add_argument("--work")
    ap.add_argument("--repeat", type=int, default=3)
    args = ap.parse_args()
    work = args.work or tempfile.mkdtemp(prefix="khosop-results-scale-")
    tool = [os.path.abspath(args.tool)] + ([] if args.no_command else ["results"])
    print("records  tool s  cat s  time ratio  tool KiB  cat KiB  memory ratio")
    rows = []
    for size in [int(s) for s in args.sizes.split(",")]:
        folder = os.path.join(work, "records-%d" % size)
        if not os.path.isdir(folder):
            make_folder(folder, size)
        out = os.path.join(work, "out-%d.csv" % size)
        # The reference reads the same files: every record through cat, by find and xargs.
        reference = ["sh", "-c", "find '%s' -name '*.csv' -type f -print0 | xargs -0 cat > /dev/null" % folder]
        best_tool = best_cat = None
        for _ in range(args.repeat):
            t = measure(tool + ["--csv", out, folder])
            c = measure(reference)
            best_tool = t if best_tool is None or t[0] < best_tool[0] else (best_tool[0], max(best_tool[1], t[1]))
            best_cat = c if best_cat is None or c[0] < best_cat[0] else (best_cat[0], max(best_cat[1], c[1]))
        rows.append((size, best_tool, best_cat))
        print("%7d  %6.2f  %5.2f  %10.1f  %8d  %7d  %12.1f" % (size, best_tool[0], best_cat[0], best_tool[0] / best_cat[0],
                                                            best_tool[1], best_cat[1], best_tool[1] / best_cat[1]))
    if len(rows) > 1:
        (n0, t0, _), (n1, t1, _) = rows[0], rows[-1]
        print("memory per record beyond the first %d: %.0f bytes" % (n0, (t1[1] - t0[1]) * 1024 / (n1 - n0)))
    if not args.work:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
