// Figures (not a test): how the native tool's word breaker (libthai) and
// the browser build's (Intl.Segmenter in chromium) find the words of long
// Thai questions whose words are marked (thai_questions.txt), and how the
// Aiken conversion of each wraps them: how many line ends fall inside a word.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const s = require('./support');

const corpus = fs.readFileSync(path.join(__dirname, 'thai_questions.txt'), 'utf8').split('\n')
  .map((l) => l.trim()).filter((l) => l && !l.startsWith('#'));
const texts = corpus.map((l) => l.replace(/\|/g, ''));
// Word starts in code points (Thai is all in the BMP: one UTF-16 unit each).
const gold = corpus.map((l) => { const starts = []; let at = 0;
  for (const w of l.split('|')) { if (at > 0) starts.push(at); at += w.length; } return starts; });

function libthaiStarts() {
  const py = `
import ctypes, json, sys
lib = ctypes.CDLL("libthai.so.0")
lib.th_brk_new.restype = ctypes.c_void_p
lib.th_brk_new.argtypes = [ctypes.c_char_p]
lib.th_brk_wc_find_breaks.argtypes = [ctypes.c_void_p, ctypes.c_wchar_p, ctypes.POINTER(ctypes.c_int), ctypes.c_size_t]
brk = lib.th_brk_new(None)
out = []
for t in json.load(sys.stdin):
    pos = (ctypes.c_int * (len(t) + 1))()
    n = lib.th_brk_wc_find_breaks(brk, t, pos, len(t) + 1)
    out.append([pos[i] for i in range(n) if 0 < pos[i] < len(t)])
print(json.dumps(out))`;
  return JSON.parse(execFileSync('python3', ['-c', py], { input: JSON.stringify(texts) }).toString());
}

function score(found) {
  let right = 0, all = 0, wanted = 0;
  found.forEach((f, i) => { const g = new Set(gold[i]); all += f.length; wanted += g.size;
    for (const b of f) if (g.has(b)) right += 1; });
  return `breaks found ${all}, right ${right} (precision ${(100 * right / all).toFixed(1)} %, ` +
         `recall ${(100 * right / wanted).toFixed(1)} % of ${wanted} word starts)`;
}

// The question lines of each record of a decoded Aiken conversion; where they end inside a word.
function wraps(decoded) {
  const records = [];
  let lines = [], inQuestion = true;
  for (const line of decoded.split('\n')) {
    if (/^[A-E]\. /.test(line)) inQuestion = false;
    else if (/^[A-E]$/.test(line)) { records.push(lines); lines = []; inQuestion = true; }
    else if (inQuestion) lines.push(line);
  }
  let ends = 0, inside = 0;
  records.forEach((r, i) => {
    let at = 0;
    const g = new Set(gold[i]);
    for (let k = 0; k + 1 < r.length; ++k) { at += r[k].length; ends += 1; if (!g.has(at)) inside += 1; }
  });
  return `${ends} line ends inside questions, ${inside} inside a word`;
}

(async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'khosop-words-'));
  const aiken = texts.map((t) => [t, 'A. ก', 'B. ข', 'C. ค', 'ANSWER: A', ''].join('\n')).join('\n');
  fs.writeFileSync(path.join(dir, 'aik.txt'), aiken);
  const tool = path.join(s.nativeBuild, 'khosop-tst');
  execFileSync(tool, ['aiken', 'aik.txt', 'NATIVE.TST'], { cwd: dir });
  const native = execFileSync(tool, ['decode', 'NATIVE.TST'], { cwd: dir }).toString();

  const served = await s.serve(s.site);
  const browser = await s.launch();
  let browserStarts, web;
  try {
    const context = await browser.createBrowserContext();
    const page = await s.openPage(context, served.url + 'index.html');
    browserStarts = await page.evaluate((list) => {
      const seg = new Intl.Segmenter('th', { granularity: 'word' });
      return list.map((t) => Array.from(seg.segment(t)).map((p) => p.index).filter((i) => i > 0));
    }, texts);
    await (await page.$('#pick')).uploadFile(path.join(dir, 'aik.txt'));
    await page.waitForFunction(() => window.khosopState.addsDone > 0 && window.khosopState.saving === 0);
    const bytes = await page.evaluate(() => Array.from(window.khosopState.checker.FS.readFile('/saved/AIK.TST')));
    fs.writeFileSync(path.join(dir, 'WEB.TST'), Buffer.from(bytes));
    web = execFileSync(tool, ['decode', 'WEB.TST'], { cwd: dir }).toString();
    await context.close();
  } finally {
    await browser.close();
    served.server.close();
  }
  console.log(`corpus: ${corpus.length} questions, ${gold.reduce((n, g) => n + g.length + 1, 0)} words`);
  console.log('libthai (native tool):          ' + score(libthaiStarts()));
  console.log('Intl.Segmenter (browser build): ' + score(browserStarts));
  console.log('aiken wrapping, native tool:    ' + wraps(native));
  console.log('aiken wrapping, browser build:  ' + wraps(web));
  const differ = native.split('\n').filter((l, i) => l !== web.split('\n')[i]).length;
  console.log(`lines that differ between the two conversions: ${differ}`);
})().catch((e) => { console.error(e); process.exit(1); });
