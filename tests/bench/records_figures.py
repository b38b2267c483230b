#!/usr/bin/python3
"""What recording costs the headless program: a measurement, not a test.

  tests/bench/records_figures.py [--program build/khosop] [--runs 200] [--stations 30,300] [--rounds 3]
                                 [--work DIR]

1. One station on a local folder.  The headless host's clock is virtual, so
   the time from the last confirmation (Ctrl-C y) to the report with its
   record kept cannot be read off the program's own clock: whole runs are
   timed instead, the same attempt with recording off and on (the learner's
   name typed), one after the other, --runs times each.  The difference of
   the medians is what recording adds to an attempt (the name box and the
   record written, flushed and named); it is told as a share of the run
   without, and against two references run the same way in the same loop:
   /bin/true (starting a process) and cp of the record's bytes into the
   folder (the plainest way to put those bytes there).  The same attempt
   recorded into a folder in /dev/shm tells the disk's flushes apart.

2. A room: N stations started at one moment (a gate they all wait on) on
   one RESULTS folder, one attempt each, with recording on and off; the
   time from the gate to the last one's end, the median of --rounds rounds.
   Records a second is N over that time with recording on; the cost is the
   ratio of the two times.  Each round's records are counted and checked to
   be N whole ones.

The folders are made under --work (by default a scratch folder beside the
program, on the disk the build is on: flushing a record is part of its cost).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

QUESTIONS = 5
ANSWERS = "Right Enter Right Right Enter Enter Right Enter Ctrl-C y"
OFF_KEYS = "Esc Enter " + ANSWERS + " Enter Esc Esc"
ON_KEYS = 'Esc Enter "Learner 7" Enter ' + ANSWERS + " Enter Esc Esc"


def question(n, key):
    lines = ["Question %d" % n, "", "A. one", "B. two", "C. three", "D. four", "", "", "", key]
    return "".join(line + "\r\n" for line in lines)


def title_picture(source):
    """The demo's title picture, or a blank one of the right size."""
    demo = os.path.join(os.path.dirname(source), "demo", "TITLE2.FIG")
    if os.path.exists(demo):
        with open(demo, "rb") as f:
            return f.read()
    return b"\x00" * 4 + bytes(112 * 134)


def station_dir(root, name, picture, results=False):
    d = os.path.join(root, name)
    os.makedirs(d)
    with open(os.path.join(d, "TITLE2.FIG"), "wb") as f:
        f.write(picture)
    with open(os.path.join(d, "TEST1.TST"), "w", newline="") as f:
        f.write("".join(question(q, "ABCDA"[q - 1]) for q in range(1, QUESTIONS + 1)))
    if results:
        os.makedirs(os.path.join(d, "RESULTS"))
    return d


def env_for(keys, state, **extra):
    env = {k: v for k, v in os.environ.items() if not k.startswith("KHOSOP_")}
    env.update(KHOSOP_HOST="headless", KHOSOP_KEYS=keys, XDG_STATE_HOME=state, TZ="<+07>-7")
    env.update(extra)
    return env


def timed(command, cwd, env=None):
    t = time.perf_counter()
    status = subprocess.run(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    elapsed = time.perf_counter() - t
    if status != 0:
        sys.exit("%s ended with %d in %s" % (command[0], status, cwd))
    return elapsed


def whole_records(folder):
    names = [n for n in os.listdir(folder) if not n.startswith(".")]
    whole = 0
    for n in names:
        with open(os.path.join(folder, n), "rb") as f:
            data = f.read()
        whole += data.startswith(b"\xef\xbb\xbfformat,") and data.endswith(b"\r\n") and data.count(b"\r\n") == 2
    return len(names), whole


def one_station(program, root, picture, runs):
    off = station_dir(root, "off", picture)
    on = station_dir(root, "on", picture, results=True)
    results = os.path.join(on, "RESULTS")
    state = os.path.join(root, "state")
    # One record, for cp to copy.
    timed([program], on, env_for(ON_KEYS, state))
    sample = os.path.join(root, "record.csv")
    first = os.listdir(results)[0]
    shutil.copyfile(os.path.join(results, first), sample)
    size = os.path.getsize(sample)
    times = {"off": [], "on": [], "true": [], "cp": []}
    # The same in memory, where flushing costs nothing: what the disk adds.
    memory = tempfile.mkdtemp(prefix="records-figures-", dir="/dev/shm") if os.path.isdir("/dev/shm") else None
    if memory:
        on_memory = station_dir(memory, "on", picture, results=True)
        times["memory"] = []
    for i in range(runs):
        times["off"].append(timed([program], off, env_for(OFF_KEYS, state)))
        times["on"].append(timed([program], on, env_for(ON_KEYS, state)))
        if memory:
            times["memory"].append(timed([program], on_memory, env_for(ON_KEYS, state)))
        times["true"].append(timed(["/bin/true"], root))
        times["cp"].append(timed(["cp", sample, os.path.join(results, "copy%05d.csv" % i)], root))
    kept = len([n for n in os.listdir(results) if not n.startswith("copy")])
    if memory:
        shutil.rmtree(memory)
    if kept != runs + 1:
        sys.exit("expected %d records, found %d" % (runs + 1, kept))
    m = {k: statistics.median(v) for k, v in times.items()}
    added = m["on"] - m["off"]
    print("One station, a local folder (%s), %d runs each, medians (record of %d bytes):" % (results, runs, size))
    print("  whole run, recording off   %8.2f ms" % (m["off"] * 1e3))
    print("  whole run, recording on    %8.2f ms" % (m["on"] * 1e3))
    print("  added by recording         %8.2f ms  = %.3f of the run without" % (added * 1e3, added / m["off"]))
    if memory:
        print("  recording on, in /dev/shm  %8.2f ms  (added there %.2f ms: the rest is the disk's flushes)" %
              (m["memory"] * 1e3, (m["memory"] - m["off"]) * 1e3))
    print("  /bin/true                  %8.2f ms  (added / this = %.2f)" % (m["true"] * 1e3, added / m["true"]))
    print("  cp of the record's bytes   %8.2f ms  (added / this = %.2f)" % (m["cp"] * 1e3, added / m["cp"]))
    q = lambda v: statistics.quantiles(v, n=10)
    print("  spread (10th..90th percentile): off %.2f..%.2f ms, on %.2f..%.2f ms" %
          (q(times["off"])[0] * 1e3, q(times["off"])[-1] * 1e3, q(times["on"])[0] * 1e3, q(times["on"])[-1] * 1e3))


def room(program, root, picture, count, recording):
    """Seconds from the gate to the last station's end, and the records left."""
    if os.path.exists(root):
        shutil.rmtree(root)
    d = station_dir(root, "room", picture, results=recording)
    keys = ON_KEYS if recording else OFF_KEYS
    read_end, write_end = os.pipe()
    children = []
    for n in range(count):
        env = env_for(keys.replace("Learner 7", "Learner %d" % n), os.path.join(root, "state%03d" % n))
        pid = os.fork()
        if pid == 0:  # waits at the gate until its writing end closes
            try:
                os.close(write_end)
                while os.read(read_end, 1):
                    pass
                os.close(read_end)
                os.chdir(d)
                null = os.open(os.devnull, os.O_WRONLY)
                os.dup2(null, 1)
                os.dup2(null, 2)
                os.execve(program, [program], env)
            finally:
                os._exit(127)
        children.append(pid)
    os.close(read_end)
    t = time.perf_counter()
    os.close(write_end)  # they all go
    statuses = [os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1]) for pid in children]
    elapsed = time.perf_counter() - t
    if any(statuses):
        sys.exit("a station ended with %s" % sorted(set(statuses)))
    records = whole_records(os.path.join(d, "RESULTS")) if recording else (0, 0)
    shutil.rmtree(root)
    return elapsed, records


def rooms(program, root, picture, counts, rounds):
    print("A room: stations started at one moment on one RESULTS folder, one attempt each, median of %d rounds:" %
          rounds)
    print("  %8s  %12s  %12s  %8s  %14s" % ("stations", "off (s)", "on (s)", "on/off", "records/s"))
    for count in counts:
        off, on = [], []
        for _ in range(rounds):
            off.append(room(program, os.path.join(root, "room"), picture, count, False)[0])
            elapsed, (names, whole) = room(program, os.path.join(root, "room"), picture, count, True)
            if names != count or whole != count:
                sys.exit("%d stations left %d records, %d of them whole" % (count, names, whole))
            on.append(elapsed)
        m_off, m_on = statistics.median(off), statistics.median(on)
        print("  %8d  %12.3f  %12.3f  %8.3f  %14.1f" % (count, m_off, m_on, m_on / m_off, count / m_on))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", default=os.path.join(here, "..", "..", "build", "khosop"))
    ap.add_argument("--runs", type=int, default=200)
    ap.add_argument("--stations", default="30,300")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--work")
    args = ap.parse_args()
    program = os.path.abspath(args.program)
    picture = title_picture(program)
    work = args.work or os.path.join(os.path.dirname(program), "scratch")
    os.makedirs(work, exist_ok=True)
    root = tempfile.mkdtemp(prefix="records-figures-", dir=work)
    try:
        one_station(program, root, picture, args.runs)
        rooms(program, root, picture, [int(n) for n in args.stations.split(",")], args.rounds)
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
