// Figures of class records in the page (a measurement, not a test): the time
// from the last confirmation of an attempt (the y of Ctrl-C y) to the report
// on the screen, with recording off and with ?results= a WebDAV collection
// of Debian's nginx on 127.0.0.1 (dist/nginx-khosop.conf, as the tests run
// it); with recording on, also to the record kept in the browser's /store
// and to the server having it.  References measured in the same run, against
// the same server: the page's own fetch PUT of the record's bytes, and curl's
// PUT of them (the floor: one request, nothing else).
//
//   node tests/web/records_figures.js [ATTEMPTS]   (make figures-web runs it)
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const s = require('./support');
const { startNginx } = require('./nginx');

const attempts = Number(process.argv[2] || 20);
const median = (a) => { const b = [...a].sort((x, y) => x - y); return b.length ? b[Math.floor(b.length / 2)] : NaN; };
const fmt = (x) => (Number.isFinite(x) ? x.toFixed(2) : String(x));

// One attempt from the menu to the report; resolves to the times (ms) from
// the y key's event to the report's frame and, when recording, to the
// record written into /store and to the server having it.
async function attempt(page, recording, done) {
  await s.press(page, 'Enter');
  if (recording) for (const k of ['f', 'i', 'g', 'Enter']) await s.press(page, k);
  for (const k of ['Right', 'Enter', 'Right', 'Right', 'Enter', 'Ctrl-C']) await s.press(page, k);
  await page.evaluate(() => { window.figures.writtenAt = null; window.figures.sentAt = null; });
  await s.press(page, 'y');
  if (recording) await page.waitForFunction((n) => window.khosopState.records.sent === n, { timeout: 60000 }, done + 1);
  const t = await page.evaluate(() => {
    const st = window.khosopState, f = window.figures;
    return { report: st.frameAt - st.keyAt, written: f.writtenAt - st.keyAt, sent: f.sentAt - st.keyAt };
  });
  await s.press(page, 'Enter');
  return t;
}

// The page's hooks: when the program says a file is in /store, and when the
// queue counts a record sent.
async function watch(page) {
  await page.evaluate(() => {
    const f = window.figures = { writtenAt: null, sentAt: null };
    const m = window.khosopState.program, written = m.page.storeWritten;
    m.page.storeWritten = function () { f.writtenAt = performance.now(); return written.apply(this, arguments); };
    const r = window.khosopState.records;
    let sent = r.sent;
    Object.defineProperty(r, 'sent', { get: () => sent, set: (v) => { sent = v; f.sentAt = performance.now(); } });
  });
}

(async () => {
  const server = await startNginx(s.site);
  const browser = await s.launch();
  const out = [];
  try {
    const runs = {};
    for (const [mode, query] of [['off', ''], ['on', '?results=/results/&station=FIG']]) {
      const context = await browser.createBrowserContext();
      const page = await s.openPage(context, server.url + 'index.html' + query);
      await s.start(page);
      await watch(page);
      runs[mode] = [];
      for (let i = 0; i < attempts; ++i) runs[mode].push(await attempt(page, mode === 'on', i));
      if (mode === 'on') {
        // The references: the same bytes put by the page itself, then by curl.
        const bytes = await page.evaluate(() => {
          const FS = window.khosopState.program.FS;
          const name = FS.readdir('/store/results').find((n) => n.endsWith('.csv'));
          return Array.from(FS.readFile('/store/results/' + name));
        });
        runs.fetch = await page.evaluate(async (bytes, n) => {
          const body = new Uint8Array(bytes), times = [];
          for (let i = 0; i < n; ++i) {
            const t = performance.now();
            const r = await fetch('/results/fetch-' + i + '.csv', { method: 'PUT', body, cache: 'no-store',
              headers: { 'If-None-Match': '*', 'Content-Type': 'text/csv' } });
            times.push(performance.now() - t);
            if (r.status !== 201) throw new Error('the page\'s PUT: HTTP ' + r.status);
          }
          return times;
        }, bytes, attempts);
        const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'khosop-figures-')), 'record.csv');
        fs.writeFileSync(file, Buffer.from(bytes));
        runs.curl = [];
        for (let i = 0; i < attempts; ++i) {
          const seconds = execFileSync('curl', ['-s', '-o', '/dev/null', '-w', '%{time_total}', '-X', 'PUT',
            '-H', 'If-None-Match: *', '-H', 'Content-Type: text/csv', '--data-binary', '@' + file,
            server.url + 'results/curl-' + i + '.csv'], { encoding: 'utf8' });
          runs.curl.push(Number(seconds) * 1000);
        }
        fs.rmSync(path.dirname(file), { recursive: true, force: true });
        out.push(`record: ${bytes.length} bytes; ${attempts} attempts each, medians, ms from the y key's event:`);
      }
      await context.close();
    }
    const off = median(runs.off.map((t) => t.report)), on = median(runs.on.map((t) => t.report));
    const written = median(runs.on.map((t) => t.written)), sent = median(runs.on.map((t) => t.sent));
    const fetchPut = median(runs.fetch), curlPut = median(runs.curl);
    out.push(`  to the report, recording off         ${fmt(off)}`);
    out.push(`  to the report, recording on          ${fmt(on)}  (${fmt(on / off)} x off)`);
    out.push(`  to the record in the browser's store ${fmt(written)}`);
    out.push(`  to the record on the server          ${fmt(sent)}  (${fmt(sent / fetchPut)} x the page's PUT, ` +
             `${fmt(sent / curlPut)} x curl's)`);
    out.push(`  the page's own PUT of those bytes    ${fmt(fetchPut)}`);
    out.push(`  curl's PUT of those bytes            ${fmt(curlPut)}`);
    const records = fs.readdirSync(server.results).filter((n) => n.startsWith('TEST1_'));
    out.push(`  records on the server: ${records.length} of ${attempts}`);
  } finally {
    await browser.close();
    await server.close();
  }
  console.log('Class records in the page, over WebDAV on 127.0.0.1 (nginx):\n' + out.join('\n'));
})().catch((e) => { console.error(e); process.exit(1); });
