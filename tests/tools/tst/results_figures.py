#!/usr/bin/python3
"""Class records for the tests of `khosop-tst results`, and the figures of
such a class computed independently of the tool (numpy and scipy), compared
with what the tool printed and wrote.

  results_figures.py class DIR [--seed S]
      a class of 200 learners and 40 questions, with a mis-keyed question,
      one nobody gets right, an option nobody chooses, blanks and ties at the
      27 % cuts; and a second version of the test, taken by three learners
  results_figures.py small DIR --learners N --questions K --mode random|right|wrong [--seed S]
  results_figures.py check DIR REPORT.txt ATTEMPTS.csv ITEMS.csv [TEST.TST...]
      exit status 0 when every figure, flag and row agrees
"""
import argparse
import csv
import datetime
import hashlib
import io
import math
import os
import random
import re
import shutil
import sys

import numpy as np
import scipy.stats

FIXED = ["format", "test", "test_sha256", "questions", "learner", "station", "started", "finished",
         "seconds", "right", "percent", "grade"]
FLAGS = ["easy", "hard", "weak", "negative", "key", "idle", "blank"]
NAMES = ["สมชาย ใจดี", "สมหญิง รักเรียน", "ณัฐวุฒิ แก้วมณี", "กนกวรรณ ศรีสุข", "ปิยะ มั่นคง", "วิไลวรรณ ทองดี",
         "Anan, Jr.", 'Kanya "Nok" S.', "<b>Tom</b> & 'Jerry'", "พัชรี บุญมา", "ธีรศักดิ์ อินทร์แก้ว", "Maria Lopez"]


def csv_field(s):
    s = str(s)
    if any(c in s for c in ',"\r\n'):
        return '"' + s.replace('"', '""') + '"'
    return s


def csv_row(fields):
    return ",".join(csv_field(f) for f in fields) + "\r\n"


def percent_of(right, n):
    return int(math.floor(right * 100 / n + 0.5))


def band(p):
    return 1 if p > 89 else 2 if p > 79 else 3 if p > 69 else 4 if p > 59 else 5


def test_file(questions, options, keys):
    """A test file in the program's format: nine text lines and a key line a question, CR LF."""
    out = []
    for q in range(questions):
        lines = ["Question %d: which of these is number %d?" % (q + 1, keys[q])]
        lines += ["%s. option %d" % ("ABCDE"[o], o + 1) for o in range(options[q])]
        lines += [""] * (9 - len(lines))
        lines.append("ABCDE"[keys[q] - 1])
        out += lines
    return ("\r\n".join(out) + "\r\n").encode("ascii")


def stamp(t):
    return t.isoformat(timespec="seconds")


def record_bytes(test, sha, keys, answers, learner, station, started, seconds, per_question):
    n = len(keys)
    right = sum(1 for a, k in zip(answers, keys) if a == k)
    pct = percent_of(right, n)
    finished = started + datetime.timedelta(seconds=seconds)
    header = FIXED + ["a%d" % i for i in range(1, n + 1)] + ["k%d" % i for i in range(1, n + 1)] + \
        ["s%d" % i for i in range(1, n + 1)]
    row = ["khosop-attempt/1", test, sha, n, learner, station, stamp(started), stamp(finished), seconds, right, pct,
           band(pct)] + answers + keys + ["%.1f" % s for s in per_question]
    return ("\ufeff" + csv_row(header) + csv_row(row)).encode("utf-8")


def write_record(folder, rng, test, data):
    name = "%s_%s_%s_%06x.csv" % (test[:-4], data[5].strftime("%Y%m%d-%H%M%S"), data[4], rng.getrandbits(24))
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data[-1])
    return name


class Learner:
    def __init__(self, answers, seconds, started, name, station):
        self.answers, self.seconds, self.started, self.name, self.station = answers, seconds, started, name, station


def sort_key(keys):
    def k(l):
        total = sum(1 for a, key in zip(l.answers, keys) if a == key)
        return (-total, l.seconds, l.started + datetime.timedelta(seconds=l.seconds))
    return k


def twin(rng, l, keys, name):
    """Another learner with the same score, time and finish: one right answer of the first made wrong and one
    wrong answer made right, so that which of the two a group takes shows in D."""
    answers = list(l.answers)
    right = [q for q in range(len(keys)) if answers[q] == keys[q]]
    wrong = [q for q in range(len(keys)) if answers[q] != keys[q]]
    q1, q2 = rng.choice(right), rng.choice(wrong)
    answers[q1] = rng.choice([o for o in range(1, 5) if o != keys[q1]])
    answers[q2] = keys[q2]
    return Learner(answers, l.seconds, l.started, name, "TWIN-" + l.station[-2:])


def write_learners(folder, rng, test, tst, keys, learners):
    sha = hashlib.sha256(tst).hexdigest()
    names = []
    for i, l in enumerate(learners):
        per = [rng.uniform(1, 2 * l.seconds / len(keys)) for _ in keys]
        # Some stations keep their clocks in UTC: attempts are ordered by the moment they finished, not its text.
        started = l.started.astimezone(datetime.timezone.utc) if i % 4 == 3 else l.started
        data = record_bytes(test, sha, keys, l.answers, l.name, l.station, started, l.seconds, per)
        names.append(write_record(folder, rng, test, (None, None, None, None, l.station, l.started, data)))
    return names


def make_class(folder, seed):
    rng = random.Random(seed)
    k = 40
    options = [4] * k
    options[11] = 5
    keys = [rng.randint(1, options[q]) for q in range(k)]
    keys[4] = 2      # mis-keyed: the answer the strong learners know is 3
    keys[8] = 4      # nobody chooses 4, so nobody gets it right
    keys[11] = 1     # option 5 is never chosen
    difficulty = [rng.gauss(0, 1) for _ in range(k)]
    difficulty[4] = -0.8   # the strong learners know the right answer, 3
    difficulty[19] = -4.0  # nearly everyone right
    blank = [0.02] * k
    blank[14] = 0.16
    base = datetime.datetime(2024, 3, 5, 9, 0, 0, tzinfo=datetime.timezone(datetime.timedelta(hours=7)))
    learners = []
    for i in range(198):
        ability = rng.gauss(0, 1)
        answers = []
        for q in range(k):
            if rng.random() < blank[q]:
                answers.append(0)
                continue
            true = 3 if q == 4 else keys[q]
            if q != 8 and rng.random() < 1 / (1 + math.exp(-1.7 * (ability - difficulty[q]))):
                answers.append(true)
                continue
            wrong = [o for o in range(1, options[q] + 1) if o != true and not (q == 8 and o == 4) and
                     not (q == 11 and o == 5)]
            answers.append(rng.choice(wrong))
        started = base + datetime.timedelta(seconds=60 * rng.randint(0, 2))
        seconds = 600 + 30 * rng.randint(0, 5)
        learners.append(Learner(answers, seconds, started, "%s %d" % (NAMES[i % len(NAMES)], i + 1),
                                "PC-%02d" % (i % 40 + 1)))
    # Ties at the cuts: g = 54 of 200; a learner whose score, time and finish
    # equal another's lands on each side of each cut.
    learners.sort(key=sort_key(keys))
    learners.append(twin(rng, learners[53], keys, "ฝาแฝด บน"))
    learners.sort(key=sort_key(keys))
    learners.append(twin(rng, learners[145], keys, "ฝาแฝด ล่าง"))
    learners.sort(key=sort_key(keys))
    key = sort_key(keys)
    for cut in (53, 145):
        assert key(learners[cut]) == key(learners[cut + 1]), "no full tie at the cut"
        run = [l for l in learners if key(l)[0] == key(learners[cut])[0]]
        assert len({l.seconds for l in run}) > 1, "the score tied at the cut does not vary in time"
    assert sum(1 for l in learners if l.answers[14] == 0) > 20
    rng.shuffle(learners)

    tst = test_file(k, options, keys)
    records = os.path.join(folder, "records")
    os.makedirs(os.path.join(records, "room2"), exist_ok=True)
    with open(os.path.join(folder, "CLASS.TST"), "wb") as f:
        f.write(tst)
    names = write_learners(records, rng, "CLASS.TST", tst, keys, learners[:120])
    write_learners(os.path.join(records, "room2"), rng, "CLASS.TST", tst, keys, learners[120:])
    # The same attempt copied into another folder.
    shutil.copy(os.path.join(records, names[0]), os.path.join(records, "room2", "copy-" + names[0]))

    # The test as changed for a later sitting: ten questions, three learners.
    k2 = 10
    keys2 = [rng.randint(1, 4) for _ in range(k2)]
    tst2 = test_file(k2, [4] * k2, keys2)
    later = [Learner([rng.randint(0, 4) for _ in range(k2)], 300 + i, base + datetime.timedelta(days=7), "ท. %d" % i,
                     "PC-%02d" % i) for i in range(3)]
    os.makedirs(os.path.join(records, "later"), exist_ok=True)
    write_learners(os.path.join(records, "later"), rng, "CLASS.TST", tst2, keys2, later)
    with open(os.path.join(folder, "CLASS2.TST"), "wb") as f:
        f.write(tst2)


def make_small(folder, learners, questions, mode, seed):
    rng = random.Random(seed)
    keys = [rng.randint(1, 4) for _ in range(questions)]
    tst = test_file(questions, [4] * questions, keys)
    with open(os.path.join(folder, "SMALL.TST"), "wb") as f:
        f.write(tst)
    base = datetime.datetime(2024, 3, 5, 23, 55, 0, tzinfo=datetime.timezone(datetime.timedelta(hours=7)))
    people = []
    for i in range(learners):
        if mode == "right":
            answers = list(keys)
        elif mode == "wrong":
            answers = [rng.choice([o for o in range(1, 5) if o != key]) for key in keys]
        else:
            answers = [rng.randint(0, 4) for _ in keys]
        people.append(Learner(answers, 200 + 100 * rng.randint(0, 4), base, NAMES[i % len(NAMES)], "PC-%02d" % i))
    os.makedirs(os.path.join(folder, "records"), exist_ok=True)
    write_learners(os.path.join(folder, "records"), rng, "SMALL.TST", tst, keys, people)


# ---- the independent figures ---------------------------------------------------------------------

def read_records(folder):
    """Every record under folder, each content once: (sha of the file, header, row)."""
    seen = set()
    out = []
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for name in sorted(files):
            if not name.lower().endswith(".csv") or name.startswith("."):
                continue
            data = open(os.path.join(root, name), "rb").read()
            digest = hashlib.sha256(data).hexdigest()
            if digest in seen:
                continue
            seen.add(digest)
            rows = list(csv.reader(io.StringIO(data.decode("utf-8-sig"), newline="")))
            out.append((digest, rows[0], rows[1]))
    return out


def option_counts(tst):
    """Options shown by each question of a test file: its lines that begin with a marker and a point."""
    lines = tst.decode("latin-1").split("\r\n")
    counts = []
    for q in range(len(lines) // 10):
        text = lines[10 * q:10 * q + 9]
        counts.append(sum(1 for l in text if re.match(r"^[1-5A-Ea-e]\.", l)))
    return counts


def figures(records, shown):
    n = len(records)
    header = records[0][1]
    k = int(records[0][2][3])
    col = {name: i for i, name in enumerate(header)}
    A = np.array([[int(r[col["a%d" % (q + 1)]]) for q in range(k)] for _, _, r in records])
    K = np.array([[int(r[col["k%d" % (q + 1)]]) for q in range(k)] for _, _, r in records])
    X = (A == K).astype(float)
    T = X.sum(axis=1)
    seconds = [int(r[col["seconds"]]) for _, _, r in records]
    finished = [datetime.datetime.fromisoformat(r[col["finished"]]) for _, _, r in records]
    order = sorted(range(n), key=lambda i: (-T[i], seconds[i], finished[i], records[i][0]))
    g = max(1, int(math.floor(0.27 * n + 0.5)))
    upper, lower = order[:g], order[-g:]
    variance = float(np.var(T))
    p = X.mean(axis=0)
    items = []
    for q in range(k):
        key = int(K[0, q])
        x = X[:, q]
        rest = T - x
        r = None
        if np.std(x) > 0 and np.std(rest) > 0:
            r = float(scipy.stats.pointbiserialr(x, rest)[0])
        shares = [float(np.mean(A[:, q] == o)) for o in range(6)]
        up = [int(np.sum(A[upper, q] == o)) for o in range(6)]
        flags = set()
        if p[q] > 0.90:
            flags.add("easy")
        if p[q] < 0.20:
            flags.add("hard")
        if r is not None and r < 0.20:
            flags.add("weak")
        if r is not None and r < 0:
            flags.add("negative")
        if any(up[o] > up[key] for o in range(1, 6) if o != key):
            flags.add("key")
        if shown is not None and any(shares[o] == 0 for o in range(1, min(5, shown[q]) + 1)):
            flags.add("idle")
        if shares[0] > 0.10:
            flags.add("blank")
        items.append({"facility": float(p[q]), "D": float(X[upper, q].mean() - X[lower, q].mean()), "r": r,
                      "shares": shares, "flags": " ".join(f for f in FLAGS if f in flags),
                      "upper": [float(np.mean(A[upper, q] == o)) for o in range(6)],
                      "lower": [float(np.mean(A[lower, q] == o)) for o in range(6)]})
    kr20 = sem = None
    if k > 1 and variance > 0:
        kr20 = k / (k - 1) * (1 - float(np.sum(p * (1 - p))) / variance)
        sem = float(np.std(T)) * math.sqrt(max(0.0, 1 - kr20))
    grades = [sum(1 for _, _, r in records if r[col["grade"]] == str(b)) for b in range(1, 6)]
    return {"n": n, "k": k, "mean": float(np.mean(T)), "median": float(np.median(T)), "sigma": float(np.std(T)),
            "min": int(T.min()), "max": int(T.max()), "kr20": kr20, "sem": sem, "grades": grades,
            "order": [records[i][2][col["learner"]] for i in order], "items": items}


class Checker:
    def __init__(self):
        self.faults = []

    def close(self, what, mine, theirs):
        if theirs is None or mine is None:
            if theirs is not mine:
                self.faults.append("%s: the tool says %r, numpy %r" % (what, mine, theirs))
            return
        # The tool prints 4 decimals.
        if abs(mine - theirs) > 0.00005 + 1e-9:
            self.faults.append("%s: the tool says %r, numpy %r" % (what, mine, theirs))

    def same(self, what, mine, theirs):
        if mine != theirs:
            self.faults.append("%s: the tool says %r, expected %r" % (what, mine, theirs))


def number_or_none(s):
    return None if s in ("", "-") else float(s)


def printable(s):
    return "".join("?" if ord(c) < 32 or 0x7F <= ord(c) < 0xA0 else c for c in s)


def parse_report(text):
    """The tool's terminal report, group by group: its class figures and its learners in order."""
    groups = {}
    for block in text.split("== ")[1:]:
        m = re.search(r"(\d+) attempts?, (\d+) questions?; test_sha256 ([0-9a-f]{64})", block)
        g = {"n": int(m.group(1)), "k": int(m.group(2))}
        m2 = re.search(r"attempts (\d+)   mean (\S+)   median (\S+)   σ (\S+)   min (\d+)   max (\d+)", block)
        g.update(mean=float(m2.group(2)), median=float(m2.group(3)), sigma=float(m2.group(4)),
                 min=int(m2.group(5)), max=int(m2.group(6)))
        m3 = re.search(r"KR-20 (\S+)   SEM (\S+)", block)
        g.update(kr20=number_or_none(m3.group(1)), sem=number_or_none(m3.group(2)))
        m4 = re.search(r"grades   1: (\d+)   2: (\d+)   3: (\d+)   4: (\d+)   5: (\d+)", block)
        g["grades"] = [int(v) for v in m4.groups()]
        lines = block.split("Learners, by score\n")[1].split("\n\n")[0].split("\n")[1:]
        g["order"] = [line[60:] for line in lines]
        groups[m.group(3)] = g
    return groups


def parse_page(path):
    """The shares of each question, overall and in each group, from the page's tables: {(sha, q): {option: (all, upper, lower)}}."""
    page = open(path, encoding="utf-8").read()
    tables = {}
    for m in re.finditer(r'<table class="shares" data-test="([0-9a-f]{64})" data-question="(\d+)">(.*?)</table>', page, re.S):
        rows = {}
        for i, row in enumerate(re.findall(r"<tr[^>]*><td>[^<]*</td>(.*?)</tr>", m.group(3), re.S)):
            cells = [float(v) for v in re.findall(r'<td class="n">([^<]*)</td>', row)]
            rows[i] = cells
        tables[(m.group(1), int(m.group(2)))] = rows
    return tables


def check(folder, report_path, attempts_path, items_path, tests, page_path=None):
    records = read_records(os.path.join(folder, "records"))
    groups = {}
    for rec in records:
        groups.setdefault(rec[2][2], []).append(rec)
    known = {}
    for t in tests:
        data = open(t, "rb").read()
        known[hashlib.sha256(data).hexdigest()] = option_counts(data)
    c = Checker()
    report = parse_report(open(report_path, encoding="utf-8").read())
    items = list(csv.DictReader(io.StringIO(open(items_path, "rb").read().decode("utf-8-sig"), newline="")))
    c.same("groups in the report", sorted(report), sorted(groups))
    for sha, recs in groups.items():
        want = figures(recs, known.get(sha))
        got = report.get(sha)
        if got is None:
            continue
        for name in ("n", "k", "min", "max", "grades"):
            c.same("%s %s" % (sha[:8], name), got[name], want[name])
        for name in ("mean", "median", "sigma", "kr20", "sem"):
            c.close("%s %s" % (sha[:8], name), got[name], want[name])
        c.same("%s learners in order" % sha[:8], got["order"], [printable(o) for o in want["order"]])
        rows = [row for row in items if row["test_sha256"] == sha]
        c.same("%s item rows" % sha[:8], [int(row["question"]) for row in rows], list(range(1, want["k"] + 1)))
        for row, item in zip(rows, want["items"]):
            q = "%s q%s" % (sha[:8], row["question"])
            c.same(q + " attempts", int(row["attempts"]), want["n"])
            c.close(q + " facility", number_or_none(row["facility"]), item["facility"])
            c.close(q + " D", number_or_none(row["D"]), item["D"])
            c.close(q + " r", number_or_none(row["r"]), item["r"])
            for o in range(1, 6):
                c.close(q + " share%d" % o, number_or_none(row["share%d" % o]), item["shares"][o])
            c.close(q + " share_blank", number_or_none(row["share_blank"]), item["shares"][0])
            c.same(q + " flags", row["flags"], item["flags"])
        if page_path is not None:
            page = parse_page(page_path)
            for q, item in enumerate(want["items"], start=1):
                rows = page.get((sha, q))
                if rows is None:
                    c.faults.append("%s q%d: no share table in the page" % (sha[:8], q))
                    continue
                # Options in order, blank last: as many rows as options shown.
                options = list(range(1, len(rows))) + [0]
                for i, o in enumerate(options):
                    for j, name in enumerate(("shares", "upper", "lower")):
                        c.close("%s q%d page %s of %d" % (sha[:8], q, name, o), rows[i][j], item[name][o])

    # Every attempt once in the combined table, its fields as in its record, padded to the widest test.
    table = list(csv.reader(io.StringIO(open(attempts_path, "rb").read().decode("utf-8-sig"), newline="")))
    widest = max(int(r[2][3]) for r in records)
    c.same("combined header", table[0], FIXED + ["%s%d" % (l, i) for l in "aks" for i in range(1, widest + 1)])
    expected = []
    for _, header, row in records:
        n = int(row[3])
        pad = [""] * (widest - n)
        expected.append(row[:12 + n] + pad + row[12 + n:12 + 2 * n] + pad + row[12 + 2 * n:] + pad)
    c.same("combined rows", sorted(table[1:]), sorted(expected))
    for f in c.faults:
        print(f)
    print("%d groups, %d attempts, %d faults" % (len(groups), len(records), len(c.faults)))
    return 1 if c.faults else 0


def main():
    ap = argparse.ArgumentParser()
    sub = ap.add_subparsers(dest="command", required=True)
    a = sub.add_parser("class")
    a.add_argument("dir")
    a.add_argument("--seed", type=int, default=19)
    b = sub.add_parser("small")
    b.add_argument("dir")
    b.add_argument("--learners", type=int, required=True)
    b.add_argument("--questions", type=int, required=True)
    b.add_argument("--mode", choices=["random", "right", "wrong"], default="random")
    b.add_argument("--seed", type=int, default=7)
    c = sub.add_parser("check")
    c.add_argument("dir")
    c.add_argument("report")
    c.add_argument("attempts")
    c.add_argument("items")
    c.add_argument("tests", nargs="*")
    c.add_argument("--page")
    args = ap.parse_args()
    if args.command == "class":
        make_class(args.dir, args.seed)
    elif args.command == "small":
        make_small(args.dir, args.learners, args.questions, args.mode, args.seed)
    else:
        sys.exit(check(args.dir, args.report, args.attempts, args.items, args.tests, args.page))


if __name__ == "__main__":
    main()
