#!/usr/bin/env python3
"""How well the built-in font reads, next to free Thai fonts at the same advance.

Every Thai text the project ships (the sample tests, the help text, the
program's own screen texts, taken from their sources), a set of everyday
sentences and a set of the hard cases (lookalikes.txt: every upper mark over
the tall letters, lower vowels under the footed ones, the letters that differ
in one stroke side by side, and Thai digits in dates and numbers) are drawn three ways: by the program's own renderer (through
khosop-legibility, as a question line is drawn), and by pango-view in the
anchor fonts, without antialiasing and thresholded to black and white.  Every
picture is cropped to its ink, enlarged 4x by nearest neighbour with a white
margin and read by tesseract (Thai model, one line).  The character error rate
(CER) is the edit distance between the normalised reading and the normalised
source over the length of the source.

Normalisation: NFC; blanks dropped; every run of combining marks sorted into
code point order; NIKHAHIT followed by SARA AA read as SARA AM.

    tools/legibility/legibility.py [--build DIR] [--work DIR] [--jobs N]
                                   [--corpus NAME ...] [--top N]

Python 3 standard library only.  Needs tesseract (with the tha model),
pango-view and the fonts Loma and Tlwg Typist.
"""

import argparse
import collections
import concurrent.futures
import hashlib
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import unicodedata
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
HERE = os.path.dirname(os.path.abspath(__file__))

SCALE = 4
MARGIN = 40          # white pixels around the enlarged crop
MAX_CELLS = 60       # longer lines are measured in pieces, split at blanks

# The anchors: the sizes named for these fonts, and the sizes whose advance
# is the program's 8-pixel cell (measured and printed by the run).
ANCHORS = [
    ("loma12", "Loma 12px"),
    ("typist11", "Tlwg Typist 11px"),
    ("loma13", "Loma 13px"),
    ("typist13", "Tlwg Typist 13px"),
]

NIKHAHIT = "\u0e4d"
SARA_AA = "\u0e32"
SARA_AM = "\u0e33"


def is_thai(ch):
    return "\u0e00" <= ch <= "\u0e7f"


def is_mark(ch):
    return unicodedata.category(ch) == "Mn"


def normalise(text):
    text = unicodedata.normalize("NFC", text)
    text = "".join(ch for ch in text if not ch.isspace())
    out = []
    run = []
    for ch in text:
        if is_mark(ch):
            run.append(ch)
            continue
        out.extend(sorted(run))
        run = []
        out.append(ch)
    out.extend(sorted(run))
    return "".join(out).replace(NIKHAHIT + SARA_AA, SARA_AM)


def cells(text):
    return sum(1 for ch in text if not is_mark(ch))


def pieces(line):
    """The line in pieces of at most MAX_CELLS cells, split at blanks where it can."""
    line = line.replace("\t", " ").strip()
    if not line:
        return []
    out = []
    current = ""
    for word in line.split(" "):
        candidate = word if not current else current + " " + word
        if cells(candidate) <= MAX_CELLS:
            current = candidate
            continue
        if current:
            out.append(current)
        current = word
        while cells(current) > MAX_CELLS:
            cut, n = 0, 0
            for k, ch in enumerate(current):
                if not is_mark(ch):
                    if n == MAX_CELLS:
                        cut = k
                        break
                    n += 1
            out.append(current[:cut])
            current = current[cut:]
    if current:
        out.append(current)
    return out


# ---- the corpora ---------------------------------------------------------------

def thai_lines(path):
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.rstrip("\r\n").replace("\x13", "")
            if any(is_thai(ch) for ch in line):
                yield line


LITERAL = re.compile(r'\bthai\w*(?:<\s*\d+\s*>)?\(\s*((?:"(?:[^"\\\n]|\\.)*"\s*)+)\)')
STRING = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def unescape(s):
    s = s.replace("\\x13", "").replace('\\"', '"').replace("\\\\", "\\")
    return s


def screen_texts():
    """Every Thai text the program draws, from the thai() family of conversions in src/."""
    seen = set()
    out = []
    for base, _, files in sorted(os.walk(os.path.join(ROOT, "src"))):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h", ".inc")):
                continue
            with open(os.path.join(base, name), encoding="utf-8") as f:
                source = f.read()
            for m in LITERAL.finditer(source):
                text = unescape("".join(STRING.findall(m.group(1))))
                if any(is_thai(ch) for ch in text) and text not in seen:
                    seen.add(text)
                    out.append(text)
    return out


def corpora():
    source = os.path.join(ROOT, "data", "source")
    tests = []
    for name in sorted(os.listdir(source)):
        if name.endswith(".TST.txt"):
            tests.extend(thai_lines(os.path.join(source, name)))
    return collections.OrderedDict([
        ("samples", tests),
        ("help", list(thai_lines(os.path.join(source, "HELP.TXT.txt")))),
        ("screens", screen_texts()),
        ("everyday", list(thai_lines(os.path.join(HERE, "everyday.txt")))),
        ("lookalikes", list(thai_lines(os.path.join(HERE, "lookalikes.txt")))),
    ])


# The characters the everyday sentences must hold: every Thai consonant,
# vowel, tone mark, sign and digit that the font has a code for.
def font_thai_characters():
    with open(os.path.join(ROOT, "src", "ui", "charset.h"), encoding="utf-8") as f:
        table = f.read()
    return sorted({chr(int(h, 16)) for h in re.findall(r"\{0x(0E[0-9A-F]{2}),", table)})


# ---- pictures ------------------------------------------------------------------

def read_png(path):
    """Width, height and a list of rows of grey levels (8-bit PNG, not interlaced)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    pos = 8
    idat = b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if depth != 8 or interlace != 0 or colour not in (0, 2, 4, 6):
        raise ValueError(path + ": unsupported PNG layout")
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[colour]
    raw = zlib.decompress(idat)
    stride = width * channels
    rows = []
    prev = bytearray(stride)
    p = 0
    for _ in range(height):
        kind = raw[p]
        line = bytearray(raw[p + 1:p + 1 + stride])
        p += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        prev = line
        if channels == 1:
            grey = list(line)
        elif channels == 2:
            grey = [line[i] if line[i + 1] else 255 for i in range(0, stride, 2)]
        else:
            grey = []
            for i in range(0, stride, channels):
                g = (299 * line[i] + 587 * line[i + 1] + 114 * line[i + 2]) // 1000
                if channels == 4 and line[i + 3] < 128:
                    g = 255
                grey.append(g)
        rows.append(grey)
    return width, height, rows


def write_bilevel_pgm(path, ink):
    """ink: rows of booleans.  Crops to the ink, enlarges SCALE times, adds MARGIN."""
    ys = [y for y, row in enumerate(ink) if any(row)]
    if not ys:
        ink, ys = [[False]], [0]
    xs = [x for row in ink for x, v in enumerate(row) if v] or [0]
    x0, x1, y0, y1 = min(xs), max(xs), ys[0], ys[-1]
    w = (x1 - x0 + 1) * SCALE + 2 * MARGIN
    h = (y1 - y0 + 1) * SCALE + 2 * MARGIN
    out = bytearray(b"\xff" * (w * h))
    for y in range(y0, y1 + 1):
        row = ink[y]
        for x in range(x0, x1 + 1):
            if row[x]:
                for j in range(SCALE):
                    start = (MARGIN + (y - y0) * SCALE + j) * w + MARGIN + (x - x0) * SCALE
                    out[start:start + SCALE] = b"\x00" * SCALE
    with open(path, "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (w, h))
        f.write(out)


def pango_picture(font, text, path):
    png = path + ".png"
    subprocess.run(["pango-view", "--font=" + font, "--antialias=none", "--margin=8", "-q",
                    "-o", png, "--text=" + text], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    width, _, rows = read_png(png)
    os.remove(png)
    write_bilevel_pgm(path, [[g < 128 for g in row] for row in rows])
    return width


def ink_width(font, text, work):
    """The width of a text's ink in a font, for the advance check."""
    png = os.path.join(work, "advance.png")
    subprocess.run(["pango-view", "--font=" + font, "--antialias=none", "--margin=0", "-q",
                    "-o", png, "--text=" + text], check=True)
    _, _, rows = read_png(png)
    os.remove(png)
    xs = [x for row in rows for x, g in enumerate(row) if g < 128]
    return max(xs) - min(xs) + 1


def engine_alphabet(work):
    """The characters the Thai model can put out, from its unicharset; None if unknown."""
    prefix = os.path.join(work, "tha")
    for base in ["/usr/share/tesseract-ocr/5/tessdata", "/usr/share/tesseract-ocr/4.00/tessdata",
                 "/usr/share/tessdata", os.environ.get("TESSDATA_PREFIX", "")]:
        model = os.path.join(base, "tha.traineddata")
        if base and os.path.exists(model) and shutil.which("combine_tessdata"):
            subprocess.run(["combine_tessdata", "-u", model, prefix], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            break
    try:
        with open(prefix + ".lstm-unicharset", encoding="utf-8") as f:
            lines = f.read().split("\n")[1:]
    except OSError:
        return None
    out = set()
    for line in lines:
        if line:
            out.update(line.split(" ")[0])
    if NIKHAHIT in out and SARA_AA in out:
        out.add(SARA_AM)
    return out


def read_text(path):
    env = dict(os.environ, OMP_THREAD_LIMIT="1")
    r = subprocess.run(["tesseract", path, "stdout", "-l", "tha", "--psm", "7"], env=env,
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return r.stdout.decode("utf-8", "replace").strip()


# ---- comparing -------------------------------------------------------------------

def align(ref, hyp):
    """Edit distance and the aligned pairs (ref char or '', hyp char or '')."""
    n, m = len(ref), len(hyp)
    d = [[0] * (m + 1) for _ in range(n + 1)]
    for i in range(n + 1):
        d[i][0] = i
    for j in range(m + 1):
        d[0][j] = j
    for i in range(1, n + 1):
        di, dp, r = d[i], d[i - 1], ref[i - 1]
        for j in range(1, m + 1):
            di[j] = min(dp[j - 1] + (r != hyp[j - 1]), dp[j] + 1, di[j - 1] + 1)
    pairs = []
    i, j = n, m
    while i > 0 or j > 0:
        if i > 0 and j > 0 and d[i][j] == d[i - 1][j - 1] + (ref[i - 1] != hyp[j - 1]):
            pairs.append((ref[i - 1], hyp[j - 1]))
            i, j = i - 1, j - 1
        elif i > 0 and d[i][j] == d[i - 1][j] + 1:
            pairs.append((ref[i - 1], ""))
            i -= 1
        else:
            pairs.append(("", hyp[j - 1]))
            j -= 1
    pairs.reverse()
    return d[n][m], pairs


def show(ch):
    if ch == "":
        return "(none)"
    if is_mark(ch):
        return "\u25cc" + ch
    return ch


class Tally:
    def __init__(self):
        self.errors = 0
        self.length = 0
        self.lines = 0
        self.pairs = collections.Counter()   # (ref, hyp) with ref != hyp
        self.seen = collections.Counter()    # ref characters

    def add(self, ref, hyp):
        ref, hyp = normalise(ref), normalise(hyp)
        dist, pairs = align(ref, hyp)
        self.errors += dist
        self.length += len(ref)
        self.lines += 1
        self.seen.update(ref)
        for a, b in pairs:
            if a != b:
                self.pairs[(a, b)] += 1

    def cer(self):
        return self.errors / self.length if self.length else 0.0


# ---- the run -------------------------------------------------------------------------

def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build"), help="the build folder")
    ap.add_argument("--work", default=None, help="scratch folder (default BUILD/legibility)")
    ap.add_argument("--jobs", type=int, default=min(6, os.cpu_count() or 1))
    ap.add_argument("--corpus", nargs="*", default=None, help="only these corpora")
    ap.add_argument("--top", type=int, default=15, help="confusions listed per corpus")
    ap.add_argument("--no-anchors", action="store_true", help="read the program's pictures only")
    args = ap.parse_args()

    for tool in ["tesseract"] + ([] if args.no_anchors else ["pango-view"]):
        if shutil.which(tool) is None:
            sys.exit("legibility: %s is not installed (make deps-legibility installs it)" % tool)
    langs = subprocess.run(["tesseract", "--list-langs"], stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT).stdout.decode("utf-8", "replace").split()
    if "tha" not in langs:
        sys.exit("legibility: tesseract has no Thai model (package tesseract-ocr-tha)")
    renderer = os.path.join(args.build, "khosop-legibility")
    if not os.access(renderer, os.X_OK):
        sys.exit("legibility: %s is missing; build first" % renderer)
    work = args.work or os.path.join(args.build, "legibility")
    os.makedirs(os.path.join(work, "program"), exist_ok=True)
    os.makedirs(os.path.join(work, "anchor"), exist_ok=True)

    all_corpora = corpora()
    wanted = args.corpus or list(all_corpora)
    for name in wanted:
        if name not in all_corpora:
            sys.exit("legibility: no corpus %s (there are: %s)" % (name, ", ".join(all_corpora)))

    everyday = "".join(all_corpora["everyday"])
    missing = [ch for ch in font_thai_characters() if ch not in everyday]
    if missing:
        print("note: the everyday sentences lack " + " ".join(show(c) for c in missing))

    units = []  # (corpus, text)
    for name in wanted:
        for line in all_corpora[name]:
            for piece in pieces(line):
                if normalise(piece):
                    units.append((name, piece))

    # The program's pictures, all in one run of the renderer.
    listing = os.path.join(work, "lines.txt")
    with open(listing, "w", encoding="utf-8") as f:
        for _, text in units:
            f.write(text + "\n")
    subprocess.run([renderer, listing, os.path.join(work, "program"), "--scale", str(SCALE),
                    "--margin", str(MARGIN)], check=True)

    version = subprocess.run(["tesseract", "--version"], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT).stdout.decode().split("\n")[0]
    cache_path = os.path.join(work, "readings.json")
    try:
        with open(cache_path, encoding="utf-8") as f:
            cache = json.load(f)
        if cache.get("engine") != version:
            cache = {"engine": version}
    except (OSError, ValueError):
        cache = {"engine": version}

    def picture_key(path):
        with open(path, "rb") as f:
            return "p:" + hashlib.sha1(f.read()).hexdigest()

    def read_program(k):
        path = os.path.join(work, "program", "%d.pgm" % (k + 1))
        key = picture_key(path)
        if key not in cache:
            cache[key] = read_text(path)
        return cache[key]

    def read_anchor(k, tag, font):
        text = units[k][1]
        key = "a:" + hashlib.sha1((font + "\n" + text).encode()).hexdigest()
        if key not in cache:
            path = os.path.join(work, "anchor", "%s-%d.pgm" % (tag, k + 1))
            pango_picture(font, text, path)
            cache[key] = read_text(path)
        return cache[key]

    anchors = [] if args.no_anchors else ANCHORS
    readings = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        jobs = {pool.submit(read_program, k): (k, "program") for k in range(len(units))}
        for tag, font in anchors:
            jobs.update({pool.submit(read_anchor, k, tag, font): (k, tag) for k in range(len(units))})
        for done in concurrent.futures.as_completed(jobs):
            readings[jobs[done]] = done.result()
    with open(cache_path, "w", encoding="utf-8") as f:
        json.dump(cache, f, ensure_ascii=False)

    # Advance check: a line of 40 letters at 8 pixels a cell is 320 pixels.
    probe = "กขคงจฉชซญดตถทนบปผฝพฟภมยรลวศษสหอฮเแโใไะาก"
    if anchors:
        print("Advance over %d letters (the program: %d pixels, 8 a cell):" % (len(probe), 8 * len(probe)))
        for tag, font in anchors:
            w = ink_width(font, probe, work)
            print("  %-9s %-17s %4d pixels, %.2f a letter" % (tag, font, w, w / len(probe)))
        print()

    names = ["program"] + [tag for tag, _ in anchors]
    tallies = {(c, n): Tally() for c in wanted for n in names}
    with open(os.path.join(work, "readings.tsv"), "w", encoding="utf-8") as f:
        f.write("corpus\tsource\t" + "\t".join(names) + "\n")
        for k, (corpus, text) in enumerate(units):
            row = [readings[(k, n)] for n in names]
            for n, hyp in zip(names, row):
                tallies[(corpus, n)].add(text, hyp)
            f.write("\t".join([corpus, text] + row) + "\n")

    header = "%-10s %5s %6s  %s  %s" % ("corpus", "lines", "chars", "  ".join("%8s" % n for n in names),
                                        "program/best" if anchors else "")
    print("Character error rate (lower is better)")
    print(header)
    for c in wanted:
        t = tallies[(c, "program")]
        rates = [tallies[(c, n)].cer() for n in names]
        line = "%-10s %5d %6d  %s" % (c, t.lines, t.length, "  ".join("%8.3f" % r for r in rates))
        if anchors:
            best = min(rates[1:])
            line += "  %8s" % ("%.2f" % (rates[0] / best) if best > 0 else "-")
        print(line)
    print()

    def confusions(title, counts, seen, top):
        print("Confusions, %s (source read as reading: count, share of the source's occurrences)" % title)
        for (a, b), count in counts.most_common(top):
            share = ("%5.1f%%" % (100.0 * count / seen[a])) if a else "      "
            print("  %-8s -> %-8s %4d %s" % (show(a), show(b), count, share))
        print()

    for c in wanted:
        t = tallies[(c, "program")]
        confusions("%s, program" % c, t.pairs, t.seen, args.top)
        if anchors:
            best = min((tallies[(c, tag)].cer(), tag) for tag, _ in anchors)[1]
            b = tallies[(c, best)]
            confusions("%s, %s (the best anchor here)" % (c, best), b.pairs, b.seen, min(8, args.top))
    for n in names:
        pairs = collections.Counter()
        seen = collections.Counter()
        for c in wanted:
            pairs.update(tallies[(c, n)].pairs)
            seen.update(tallies[(c, n)].seen)
        confusions("all corpora, %s" % n, pairs, seen, 20 if n == "program" else 10)

    # Letters read as another letter, over all corpora together.
    def misreadings(n):
        seen = collections.Counter()
        wrong = collections.Counter()
        worst = {}
        for c in wanted:
            t = tallies[(c, n)]
            seen.update(t.seen)
            for (a, b), count in t.pairs.items():
                if a and b:
                    wrong[a] += count
                    worst.setdefault(a, collections.Counter())[b] += count
        return seen, wrong, worst

    shares = {n: misreadings(n) for n in names}
    alphabet = engine_alphabet(work)
    unreadable = set()
    if alphabet is not None:
        unreadable = {ch for ch in font_thai_characters() if ch not in alphabet}
        print("The engine's Thai model cannot put out %s: they are left out of the list below."
              % " ".join(show(c) for c in sorted(unreadable)))
        print()
    for n in names if anchors else ["program"]:
        seen, wrong, worst = shares[n]
        bad = sorted(((wrong[a] / seen[a], a) for a in wrong if seen[a] >= 5 and is_thai(a) and a not in unreadable), reverse=True)
        over = [(r, a) for r, a in bad if r > 0.05]
        print("Thai characters read as another in more than 5%% of their occurrences, %s: %d" % (n, len(over)))
        if n == "program":
            if anchors:
                print("  %-4s %6s %7s   %-18s %s" % ("", "share", "of", "mostly as",
                                                     "  ".join("%8s" % t for t, _ in anchors)))
            for r, a in over:
                b, count = worst[a].most_common(1)[0]
                line = "  %-4s %5.1f%% of %4d   mostly as %-4s (%3d)" % (show(a), 100 * r, seen[a], show(b), count)
                if anchors:
                    line += "  " + "  ".join("%7.1f%%" % (100.0 * shares[t][1][a] / shares[t][0][a])
                                             if shares[t][0][a] else "%8s" % "-" for t, _ in anchors)
                print(line)
        print()
    print("Readings of every line: " + os.path.join(work, "readings.tsv"))


if __name__ == "__main__":
    main()
