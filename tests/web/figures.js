// Figures of the browser build (a measurement, not a test): page load to
// the start panel and to the first frame, key to screen latency (to the
// canvas drawn, and to the next animation frame, the one that shows it),
// CPU of the browser's processes at the menu against a blank page, the
// page's size gzipped, and the opening tune's timing as the page placed it.
// Each figure but the size comes from RUNS runs (5; KHOSOP_FIGURE_RUNS), each
// in a fresh browser context, and is given as min / median / max.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const s = require('./support');

const median = (a) => { const b = [...a].sort((x, y) => x - y); return b.length ? b[Math.floor(b.length / 2)] : NaN; };
const fmt = (x) => (Number.isFinite(x) ? x.toFixed(2) : String(x));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const RUNS = Number(process.env.KHOSOP_FIGURE_RUNS || 5);
const spread = (a) => `${fmt(Math.min(...a))} / ${fmt(median(a))} / ${fmt(Math.max(...a))}`;

// CPU seconds of a process and all its descendants, from /proc.
function treeCpuSeconds(root) {
  const children = {};
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = fs.readFileSync('/proc/' + d + '/stat', 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      (children[fields[1]] = children[fields[1]] || []).push({ pid: d, ticks: Number(fields[11]) + Number(fields[12]) });
    } catch (e) { /* gone */ }
  }
  let ticks = 0;
  const walk = (pid) => { for (const c of children[pid] || []) { ticks += c.ticks; walk(c.pid); } };
  try {
    const own = fs.readFileSync('/proc/' + root + '/stat', 'utf8');
    const f = own.slice(own.lastIndexOf(')') + 2).split(' ');
    ticks += Number(f[11]) + Number(f[12]);
  } catch (e) { /* gone */ }
  walk(String(root));
  return ticks / 100;  // USER_HZ
}

async function cpuOver(browser, seconds) {
  const pid = browser.process().pid;
  const before = treeCpuSeconds(pid), t0 = Date.now();
  await sleep(seconds * 1000);
  return (treeCpuSeconds(pid) - before) / ((Date.now() - t0) / 1000) * 100;
}

// Notes, from the page itself, when each new frame first reaches an
// animation frame: the rendering step that puts the drawn canvas on the screen.
// Until stopAnimationFrames: a page that asks for every animation frame
// renders sixty times a second, which would be measured as the page's own CPU.
function watchAnimationFrames(page) {
  return page.evaluate(() => {
    let seen = window.khosopState.frames;
    window.khosopShown = { frames: seen, at: 0, stop: false };
    const tick = () => {
      const f = window.khosopState.frames;
      if (f !== seen) {
        seen = f;
        window.khosopShown = { frames: f, at: performance.now(), stop: window.khosopShown.stop };
      }
      if (!window.khosopShown.stop) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
}
const stopAnimationFrames = (page) => page.evaluate(() => { window.khosopShown.stop = true; });

// One run in a context of its own: a blank page's CPU first, then the page.
async function oneRun(browser, served) {
  const r = {};
  const blankContext = await browser.createBrowserContext();
  const blank = await blankContext.newPage();
  await blank.goto('about:blank');
  await sleep(3000);
  r.blankCpu = await cpuOver(browser, 20);
  await blankContext.close();

  // Load, first frame, tune timing.
  const context = await browser.createBrowserContext();
  const page = await s.openPage(context, served.url + 'index.html');
  r.load = await page.evaluate(() => window.khosopState.readyAt);
  await page.keyboard.press('Space');
  await page.waitForFunction(() => window.khosopState.idle && window.khosopState.phase === 'running', { timeout: 60000 });
  const st = await page.evaluate(() => ({ startAt: window.khosopState.startAt, first: window.khosopState.firstFrameAt,
    tones: window.khosopState.tones }));
  r.firstFrame = st.first - st.startAt;
  const call = [], placed = [];
  for (let i = 1; i < st.tones.length; ++i) {
    const a = st.tones[i - 1], b = st.tones[i];
    const wanted = b.programMs - a.programMs;
    call.push(Math.abs(b.realMs - a.realMs - wanted));
    if (a.audioTime !== null && b.audioTime !== null) placed.push(Math.abs((b.audioTime - a.audioTime) * 1000 - wanted));
  }
  const t = st.tones;
  r.tones = t.length;
  r.callMedian = median(call);
  r.callMax = Math.max(...call);
  r.placedMedian = median(placed);
  r.placedMax = Math.max(...placed);
  r.tuneSpan = t.length > 1 ? t[t.length - 1].realMs - t[0].realMs : 0;
  r.tuneWanted = t.length > 1 ? t[t.length - 1].programMs - t[0].programMs : 0;

  // Key to screen: Right and Left at the menu move the highlight.
  await watchAnimationFrames(page);
  const drawn = [], shown = [];
  for (let i = 0; i < 20; ++i) {
    const n = await page.evaluate(() => window.khosopState.frames);
    await page.keyboard.press(i % 2 === 0 ? 'ArrowRight' : 'ArrowLeft');
    await page.waitForFunction((k) => window.khosopState.frames > k && window.khosopState.idle &&
                                 window.khosopShown.frames === window.khosopState.frames, { timeout: 10000 }, n);
    const k = await page.evaluate(() => ({ key: window.khosopState.keyAt, frame: window.khosopState.frameAt,
      shown: window.khosopShown.at }));
    drawn.push(k.frame - k.key);
    shown.push(k.shown - k.key);
  }
  r.keyDrawn = median(drawn);
  r.keyDrawnMax = Math.max(...drawn);
  r.keyShown = median(shown);
  r.keyShownMax = Math.max(...shown);

  // CPU at the menu (against the blank page measured first), the page left
  // to itself: the clock's frame a second.
  await stopAnimationFrames(page);
  await sleep(3000);
  const framesBefore = await page.evaluate(() => window.khosopState.frames);
  r.menuCpu = await cpuOver(browser, 20);
  r.menuFrames = await page.evaluate(() => window.khosopState.frames) - framesBefore;
  await context.close();
  return r;
}

(async () => {
  const served = await s.serve(s.site);
  const browser = await s.launch();
  const out = [];
  try {
    // Sizes: each file a learner's page fetches (from its opening until the
    // program runs), gzipped as a server sends it, against the goal; then
    // the teacher's part, which the page loads when a teacher adds a file.
    const gzipped = (file) => zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
    const GoalBytes = 150 * 1024;
    for (const url of [served.url + 'index.html', 'file://' + path.join(s.site, 'khosop.html')]) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      const asked = new Set();
      page.on('request', (r) => asked.add(r.url()));
      await page.goto(url);
      await page.waitForFunction(() => window.khosopState && window.khosopState.ready, { timeout: 60000 });
      await page.keyboard.press('Space');
      await page.waitForFunction(() => window.khosopState.phase === 'running', { timeout: 60000 });
      const files = [...asked].filter((u) => !u.startsWith('data:'))
        .map((u) => path.join(s.site, decodeURIComponent(new URL(u).pathname.split('/').pop())));
      await context.close();
      let raw = 0, gz = 0;
      const each = files.map((f) => {
        const n = fs.statSync(f).size, z = gzipped(f);
        raw += n;
        gz += z;
        return `${path.basename(f)} ${n} (${z} gzipped)`;
      });
      out.push(`a learner's page ${url.startsWith('file:') ? 'from file://' : 'from a server'} fetches ` +
               `${each.join(', ')}: ${raw} bytes, ${gz} gzipped, ${fmt(gz / GoalBytes)} of the goal of ${GoalBytes}`);
    }
    const teacher = path.join(s.site, 'khosop-teacher.js');
    out.push(`the teacher's part khosop-teacher.js: ${fs.statSync(teacher).size} bytes, ${gzipped(teacher)} gzipped`);

    const runs = [];
    for (let i = 0; i < RUNS; ++i) runs.push(await oneRun(browser, served));
    const each = (key) => runs.map((r) => r[key]);
    out.push(`${RUNS} runs, each figure min / median / max of the runs:`);
    out.push(`page load to start panel ready: ${spread(each('load'))} ms`);
    out.push(`start key to first frame: ${spread(each('firstFrame'))} ms`);
    out.push(`tune: ${spread(each('tones'))} speaker changes; each interval against the program's (ms): ` +
             `calls median ${spread(each('callMedian'))}, max ${spread(each('callMax'))}; ` +
             `placed on the audio clock median ${spread(each('placedMedian'))}, max ${spread(each('placedMax'))}; ` +
             `whole tune ${spread(each('tuneSpan'))} ms against ${spread(each('tuneWanted'))} ms`);
    out.push(`key to canvas drawn at the menu (median of 20 keys a run): ${spread(each('keyDrawn'))} ms; ` +
             `the run's max ${spread(each('keyDrawnMax'))} ms`);
    out.push(`key to the next animation frame (median of 20 keys a run): ${spread(each('keyShown'))} ms; ` +
             `the run's max ${spread(each('keyShownMax'))} ms`);
    const cpuRatio = median(each('menuCpu')) / median(each('blankCpu'));
    out.push(`CPU of the browser's processes over 20 s, % of a core: at the menu ${spread(each('menuCpu'))}; ` +
             `blank page ${spread(each('blankCpu'))}; the menu's median ${fmt(cpuRatio)} x the blank page's; ` +
             `frames drawn meanwhile ${spread(each('menuFrames'))}`);
  } finally {
    await browser.close();
    served.server.close();
  }
  console.log(out.join('\n'));
})().catch((e) => { console.error(e); process.exit(1); });
