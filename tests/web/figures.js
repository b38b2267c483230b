// Figures of the browser build (a measurement, not a test): page load to
// the start panel and to the first frame, key to screen latency, CPU of the
// browser's processes at the menu against a blank page, the page's size
// gzipped, and the opening tune's timing as the page placed it.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const s = require('./support');

const median = (a) => { const b = [...a].sort((x, y) => x - y); return b.length ? b[Math.floor(b.length / 2)] : NaN; };
const fmt = (x) => (Number.isFinite(x) ? x.toFixed(2) : String(x));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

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

    // A blank page in the same browser, first.
    const blankContext = await browser.createBrowserContext();
    const blank = await blankContext.newPage();
    await blank.goto('about:blank');
    await sleep(3000);
    const idle = await cpuOver(browser, 20);
    await blankContext.close();

    // Load, first frame, tune timing.
    const context = await browser.createBrowserContext();
    const page = await s.openPage(context, served.url + 'index.html');
    const load = await page.evaluate(() => window.khosopState.readyAt);
    await page.keyboard.press('Space');
    await page.waitForFunction(() => window.khosopState.idle && window.khosopState.phase === 'running', { timeout: 60000 });
    const st = await page.evaluate(() => ({ startAt: window.khosopState.startAt, first: window.khosopState.firstFrameAt,
      tones: window.khosopState.tones }));
    out.push(`page load to start panel ready: ${fmt(load)} ms; start key to first frame: ${fmt(st.first - st.startAt)} ms`);
    const call = [], placed = [];
    for (let i = 1; i < st.tones.length; ++i) {
      const a = st.tones[i - 1], b = st.tones[i];
      const wanted = b.programMs - a.programMs;
      call.push(Math.abs(b.realMs - a.realMs - wanted));
      if (a.audioTime !== null && b.audioTime !== null) placed.push(Math.abs((b.audioTime - a.audioTime) * 1000 - wanted));
    }
    const t = st.tones, span = t.length > 1 ? t[t.length - 1].realMs - t[0].realMs : 0;
    const spanWanted = t.length > 1 ? t[t.length - 1].programMs - t[0].programMs : 0;
    out.push(`tune: ${t.length} speaker changes; each interval against the program's (ms): ` +
             `calls median ${fmt(median(call))} max ${fmt(Math.max(...call))}; ` +
             `placed on the audio clock median ${fmt(median(placed))} max ${fmt(Math.max(...placed))}; ` +
             `whole tune ${fmt(span)} ms against ${fmt(spanWanted)} ms`);

    // Key to screen: Right and Left at the menu move the highlight.
    const lat = [];
    for (let i = 0; i < 20; ++i) {
      const n = await page.evaluate(() => window.khosopState.frames);
      await page.keyboard.press(i % 2 === 0 ? 'ArrowRight' : 'ArrowLeft');
      await page.waitForFunction((k) => window.khosopState.frames > k && window.khosopState.idle, { timeout: 10000 }, n);
      lat.push(await page.evaluate(() => window.khosopState.frameAt - window.khosopState.keyAt));
    }
    out.push(`key to frame at the menu (20 keys): median ${fmt(median(lat))} ms, max ${fmt(Math.max(...lat))} ms`);

    // CPU at the menu (against the blank page measured first).
    await sleep(3000);
    const menu = await cpuOver(browser, 20);
    await context.close();
    out.push(`CPU of the browser's processes over 20 s: at the menu ${fmt(menu)} % of a core; blank page ${fmt(idle)} %`);
  } finally {
    await browser.close();
    served.server.close();
  }
  console.log(out.join('\n'));
})().catch((e) => { console.error(e); process.exit(1); });
