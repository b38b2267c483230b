// Class records in the page, against Debian's nginx serving the site and a
// results collection by dist/nginx-khosop.conf: ?results= and ?station=,
// the records kept in the browser, the teacher's panel, the queue of
// records put to the collection (refusals, a server that does not answer, a
// server stopped and started again while 20 pages record at once).
//
// Most records are written as the program writes one in the web build:
// whole, under a hidden name in /store/results, renamed, then the web
// host's call.  The last test has the program itself record attempts,
// from the learner's name typed into its box to the report.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const net = require('node:net');
const path = require('node:path');
const http = require('node:http');
const crypto = require('node:crypto');
const { execFileSync } = require('node:child_process');
const s = require('./support');
const { startNginx } = require('./nginx');

let browser, server, hang;
const held = [];  // the connections the silent server holds

before(async () => {
  // A server that takes connections and never answers, behind nginx.
  hang = net.createServer((socket) => held.push(socket));
  await new Promise((resolve) => hang.listen(0, '127.0.0.1', resolve));
  server = await startNginx(s.site, [
    'location /refuse/401/ { return 401; }',
    'location /refuse/403/ { return 403; }',
    'location /refuse/507/ { return 507; }',
    // The site's own files: no WebDAV, so PUT is not allowed.
    'location /nodav/ { }',
    'location /silent/ { proxy_pass http://127.0.0.1:' + hang.address().port + '; proxy_read_timeout 600s; }',
    ''].join('\n'));
  browser = await s.launch();
});
after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
  for (const socket of held) socket.destroy();
  if (hang) hang.close();
});

// ---- records as the program writes them ------------------------------------------

const Leading = ['format', 'test', 'test_sha256', 'questions', 'learner', 'station', 'started', 'finished', 'seconds',
  'right', 'percent', 'grade'];
const csvField = (v) => (/[",\r\n]/.test(String(v)) ? '"' + String(v).replace(/"/g, '""') + '"' : String(v));
const csvRows = (rows) => '\ufeff' + rows.map((r) => r.map(csvField).join(',') + '\r\n').join('');

let serial = 0;
// A record's fields and its file: { name, fields (column -> value), text }.
function record({ test = 'MATH.TST', sha = 'a'.repeat(64), learner = 'สมชาย ใจดี', station = 'PC01',
                  time = '090507', answers = [1, 2, 0], key = [1, 3, 4] } = {}) {
  const n = answers.length, right = answers.filter((a, i) => a === key[i]).length;
  const percent = Math.round(100 * right / n);
  // The report's bands, best first.
  const grade = percent > 89 ? 1 : percent > 79 ? 2 : percent > 69 ? 3 : percent > 59 ? 4 : 5;
  const fields = { format: 'khosop-attempt/1', test, test_sha256: sha, questions: String(n), learner, station,
    started: '2024-03-05T' + time.replace(/(..)(..)(..)/, '$1:$2:$3') + '+07:00',
    finished: '2024-03-05T10:00:00+07:00', seconds: '1200', right: String(right),
    percent: String(percent), grade: String(grade) };
  answers.forEach((a, i) => { fields['a' + (i + 1)] = String(a); });
  key.forEach((k, i) => { fields['k' + (i + 1)] = String(k); });
  answers.forEach((_, i) => { fields['s' + (i + 1)] = (i + 1.5).toFixed(1); });
  const columns = Object.keys(fields);
  const hex = crypto.createHash('sha256').update(String(++serial) + station + time).digest('hex').slice(0, 6);
  const name = test.replace(/\.TST$/, '') + '_20240305-' + time + '_' + station.replace(/[^A-Za-z0-9-]/g, '-').slice(0, 15) +
               '_' + hex + '.csv';
  return { name, fields, text: csvRows([columns, columns.map((c) => fields[c])]) };
}

async function writeRecord(page, name, text) {
  await page.evaluate((name, text) => {
    const m = window.khosopState.program, FS = m.FS;
    FS.writeFile('/store/results/.' + name + '.part', text);
    FS.rename('/store/results/.' + name + '.part', '/store/results/' + name);
    m.page.storeWritten();
  }, name, text);
}

const recordsOf = (page) => page.evaluate(() => ({ ...window.khosopState.records }));

// A page of its own browser context (its own IndexedDB: a station of its
// own), the program started.
async function station(query, { run = true } = {}) {
  const context = await browser.createBrowserContext();
  const page = await s.openPage(context, server.url + 'index.html' + query);
  if (run) await s.start(page);
  return { context, page };
}

function collection() {
  const out = {};
  for (const n of fs.readdirSync(server.results)) out[n] = fs.readFileSync(path.join(server.results, n), 'utf8');
  return out;
}

function send(method, where, { body, headers = {} } = {}) {
  return new Promise((resolve, reject) => {
    const r = http.request(new URL(where, server.url), { method, headers }, (res) => {
      res.resume();
      res.on('end', () => resolve({ status: res.statusCode, type: res.headers['content-type'] }));
    });
    r.on('error', reject);
    r.end(body);
  });
}

// ---- the tests ---------------------------------------------------------------------

test('the sample nginx server gives the page and takes records: created, never replaced, read or removed', async () => {
  const name = 'MATH_20240305-090507_PC01_0a1b2c.csv';
  const cases = [
    ['the page', 'GET', 'index.html', {}, 200, /^text\/html/],
    ['its WebAssembly, for streaming compilation', 'GET', 'index.wasm', {}, 200, /^application\/wasm/],
    ['the icon browsers ask for', 'GET', 'favicon.ico', {}, 200, /^image\//],
    ['the teacher\'s part of the page', 'GET', 'khosop-teacher.js', {}, 200, /javascript/],
    ['a new record', 'PUT', 'results/' + name, { body: 'first', headers: { 'If-None-Match': '*' } }, 201],
    ['the same name again', 'PUT', 'results/' + name, { body: 'second', headers: { 'If-None-Match': '*' } }, 412],
    ['reading a record', 'GET', 'results/' + name, {}, 403],
    ['listing the collection', 'GET', 'results/', {}, 403],
    ['removing a record', 'DELETE', 'results/' + name, {}, 403],
    ['a record outside the collection', 'PUT', 'other.csv', { body: 'x' }, 404],
  ];
  for (const [what, method, where, options, status, type] of cases) {
    const got = await send(method, where, options);
    assert.strictEqual(got.status, status, what);
    if (type) assert.match(got.type, type, what);
  }
  assert.deepStrictEqual(collection(), { [name]: 'first' });
  fs.unlinkSync(path.join(server.results, name));
});

test('without ?results= nothing of class records shows and the program is told nothing', async () => {
  const { context, page } = await station('');
  try {
    const seen = await page.evaluate(() => {
      const m = window.khosopState.program;
      return { mode: window.khosopState.records.mode, env: 'KHOSOP_RESULTS' in m.ENV || 'KHOSOP_STATION' in m.ENV,
        folder: m.FS.analyzePath('/store/results').exists, line: document.getElementById('records').hidden,
        buttons: [...document.querySelectorAll('.records-open')].every((b) => b.hidden),
        station: localStorage.length };
    });
    assert.deepStrictEqual(seen, { mode: 'off', env: false, folder: false, line: true, buttons: true, station: 0 });
  } finally {
    await context.close();
  }
});

test('?results= and ?station=: the program is told where records go and the station\'s name', async () => {
  const cases = [
    ['?results=local&station=PC-07', 'local', 'PC-07'],
    // A name is data: the program makes it fit a file name.
    ['?results=local&station=' + encodeURIComponent('<b>ห้อง 3</b>'), 'local', '<b>ห้อง 3</b>'],
    ['?results=/results/&station=PC08', 'server', 'PC08'],
    ['?results=' + encodeURIComponent('http://127.0.0.1:9/x?y#z'), 'server', /^web-[0-9a-f]{8}$/],
  ];
  for (const [query, mode, expected] of cases) {
    const { context, page } = await station(query);
    try {
      const told = await page.evaluate(() => {
        const m = window.khosopState.program;
        return { results: m.ENV.KHOSOP_RESULTS, station: m.ENV.KHOSOP_STATION, mode: window.khosopState.records.mode,
          folder: m.FS.isDir(m.FS.stat('/store/results').mode) };
      });
      assert.strictEqual(told.results, '/store/results', query);
      assert.strictEqual(told.mode, mode, query);
      assert.strictEqual(told.folder, true, query + ': the folder is there');
      if (typeof expected === 'string') assert.strictEqual(told.station, expected, query);
      else {
        assert.match(told.station, expected, query);
        // The browser keeps its id.
        await page.reload();
        await page.waitForFunction(() => window.khosopState.ready, { timeout: 60000 });
        assert.strictEqual(await page.evaluate(() => window.khosopState.records.station), told.station, query);
      }
    } finally {
      await context.close();
    }
  }
});

test('a ?results= that is not http(s) nor "local" says so and keeps the results in the browser only', async () => {
  for (const given of ['ftp://127.0.0.1/results/', 'javascript:alert(1)', 'results', '', 'file:///tmp/',
                       '<img src=x onerror=alert(1)>']) {
    const { context, page } = await station('?results=' + encodeURIComponent(given), { run: false });
    try {
      const st = await s.stateOf(page);
      assert.match(st.notices.join('\n'), /is not an http or https address/, given);
      assert.strictEqual((await recordsOf(page)).mode, 'local', given);
      assert.strictEqual(await page.evaluate(() => document.querySelectorAll('#notice *, #records *').length), 0, given);
    } finally {
      await context.close();
    }
  }
});

// The browser's downloads of one context, saved in a scratch folder.
async function downloadsOf(context) {
  const dir = s.tempDir('khosop-downloads-');
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allowAndName', downloadPath: dir, eventsEnabled: true,
    browserContextId: context.id });
  // Resolves to the next download's suggested name and bytes.
  return (click) => new Promise((resolve, reject) => {
    let name = null;
    const begin = (e) => { name = e.suggestedFilename; };
    const progress = (e) => {
      if (e.state === 'inProgress') return;
      cdp.off('Browser.downloadWillBegin', begin);
      cdp.off('Browser.downloadProgress', progress);
      if (e.state === 'completed') resolve({ name, bytes: fs.readFileSync(path.join(dir, e.guid)) });
      else reject(new Error('the download was ' + e.state));
    };
    cdp.on('Browser.downloadWillBegin', begin);
    cdp.on('Browser.downloadProgress', progress);
    click().catch(reject);
  });
}

test('?results=local: the records stay in the browser; the teacher\'s panel lists them as text, downloads one CSV ' +
     'of all and each file as it is, and removes them after asking', async () => {
  const context = await browser.createBrowserContext();
  try {
    let page = await s.openPage(context, server.url + 'index.html?results=local&station=PC01');
    await s.start(page);
    const sha2 = 'b'.repeat(64);
    // The same test changed between two sittings: two groups, the first one's records together.
    const kept = [
      record({ learner: '<img src=x onerror=alert(1)>', time: '090000' }),
      record({ learner: '../../x', sha: sha2, time: '100000', answers: [1, 2], key: [1, 1] }),
      record({ learner: 'สมศรี "ส้ม", มีสุข', time: '110000', answers: [5, 4, 3, 2], key: [5, 4, 3, 1] }),
    ];
    for (const r of kept) await writeRecord(page, r.name, r.text);
    const torn = 'MATH_20240305-120000_PC01_ffffff.csv';
    await writeRecord(page, torn, '\ufeffformat,test,questions\r\n');
    await page.evaluate(() => window.khosopState.program.FS.writeFile('/store/results/.MATH_x.csv.part', 'half'));
    await page.waitForFunction(() => window.khosopState.storeSaving === 0);

    page = await s.openPage(context, server.url + 'index.html?results=local');
    assert.strictEqual(await page.evaluate(() => document.getElementById('records').hidden), false, 'the records line');
    await page.click('#start .records-open');
    await page.waitForFunction(() => window.khosopState.teacher.open && !window.khosopState.teacher.busy);
    // The button and the panel's keys do not start the program.
    await page.keyboard.press('a');
    assert.strictEqual((await s.stateOf(page)).phase, 'start');

    const listed = await page.evaluate(() => window.khosopState.teacher.listed);
    const byName = Object.fromEntries(listed.map((l) => [l.name, l]));
    assert.deepStrictEqual(Object.keys(byName).sort(), [...kept.map((r) => r.name), torn].sort(), 'no hidden file');
    for (const r of kept) {
      assert.deepStrictEqual(byName[r.name], { name: r.name, learner: r.fields.learner, test: 'MATH.TST',
        score: r.fields.right + '/' + r.fields.questions + ' (' + r.fields.percent + '%)', error: null });
    }
    assert.match(byName[torn].error, /torn|not a class record/);
    const shown = await page.evaluate(() => ({
      text: document.getElementById('records-rows').textContent,
      markup: document.querySelectorAll('#records-rows img, #records-rows b').length }));
    for (const r of kept) assert.ok(shown.text.includes(r.fields.learner), 'shown as typed: ' + r.fields.learner);
    assert.strictEqual(shown.markup, 0, 'a learner\'s name is never markup');

    // One CSV of all: one header row, a/k/s up to the largest N, empty beyond a record's own.
    const download = await downloadsOf(context);
    const all = await download(() => page.click('#records-all'));
    assert.strictEqual(all.name, 'khosop-results.csv');
    const n = (p) => [1, 2, 3, 4].map((i) => p + i);
    const header = [...Leading, ...n('a'), ...n('k'), ...n('s')];
    assert.strictEqual(header.join(','), 'format,test,test_sha256,questions,learner,station,started,finished,' +
      'seconds,right,percent,grade,a1,a2,a3,a4,k1,k2,k3,k4,s1,s2,s3,s4');
    const rows = [kept[0], kept[2], kept[1]].map((r) => header.map((c) => (c in r.fields ? r.fields[c] : '')));
    assert.strictEqual(all.bytes.toString('utf8'), csvRows([header, ...rows]));
    // Each file as it is.
    const one = await download(() => page.evaluate((name) => {
      for (const tr of document.querySelectorAll('#records-rows tr'))
        if (tr.querySelector('td.file').firstChild.textContent === name) tr.querySelector('button').click();
    }, kept[2].name));
    assert.deepStrictEqual([one.name, one.bytes.toString('utf8')], [kept[2].name, kept[2].text]);

    // Removing asks first: kept when the teacher says no.
    const names = () => page.evaluate(() => window.khosopState.teacher.listed.map((l) => l.name).sort());
    await page.click('#records-remove-all');
    assert.strictEqual(await page.evaluate(() => document.getElementById('records-confirm').hidden), false);
    await page.click('#records-keep');
    assert.deepStrictEqual(await names(), [...kept.map((r) => r.name), torn].sort());
    await page.click('#records-remove-all');
    await page.click('#records-remove-yes');
    await page.waitForFunction(() => !window.khosopState.teacher.busy && window.khosopState.teacher.listed.length === 0);
    await page.keyboard.press('Escape');
    assert.strictEqual(await page.evaluate(() => window.khosopState.teacher.open), false);

    // Gone from the browser: the next run's folder is empty too.
    page = await s.openPage(context, server.url + 'index.html?results=local');
    await s.start(page);
    assert.deepStrictEqual(await page.evaluate(() => window.khosopState.program.FS.readdir('/store/results')
      .filter((n) => !n.startsWith('.'))), []);
  } finally {
    await context.close();
  }
});

// The keys of a test's UTF-8 source: each question is nine lines, then its key.
const keysOf = (source) => source.split(/\r?\n/).filter((_, i) => i % 10 === 9).map(Number);

test('the teacher\'s panel makes the tool\'s report of the records kept here, opens it and offers it as a file: ' +
     'learners as text, the class\'s figures, and the questions of the sample the records name as the program ' +
     'draws them', async () => {
  const context = await browser.createBrowserContext();
  try {
    let page = await s.openPage(context, server.url + 'index.html?results=local&station=PC01');
    // Nothing kept yet: nothing to report.
    await page.click('#start .records-open');
    await page.waitForFunction(() => window.khosopState.teacher.open && !window.khosopState.teacher.busy);
    assert.strictEqual(await page.evaluate(() => document.getElementById('records-report').disabled), true);
    await page.keyboard.press('Escape');
    await s.start(page);

    // A sample as the checker has it, named by its SHA-256 as the program names it.
    const sampleBytes = Buffer.from(await page.evaluate(() =>
      Array.from(window.khosopState.checker.FS.readFile('/khosop/MATH.TST'))));
    const sha = crypto.createHash('sha256').update(sampleBytes).digest('hex');
    const key = keysOf(fs.readFileSync(path.join(s.source, 'data/source/MATH.TST.txt'), 'utf8'));
    assert.ok(key.length > 1 && key.every((k) => k >= 1 && k <= 5), 'the sample\'s keys: ' + key);
    const other = (k) => k % 5 + 1;
    const kept = [
      record({ sha, learner: '<img src=x onerror=alert(1)>', time: '090000', answers: key, key }),
      record({ sha, learner: 'สมศรี "ส้ม", มีสุข', time: '091000',
               answers: key.map((k, i) => (i < 6 ? k : other(k))), key }),
      record({ sha, learner: 'Ann & <b>Bob</b>', time: '092000', answers: key.map(() => 0), key }),
      // A test this page does not have: reported without its questions.
      record({ test: 'OTHER.TST', sha: 'c'.repeat(64), learner: 'ดวงใจ', time: '093000' }),
    ];
    for (const r of kept) await writeRecord(page, r.name, r.text);
    const torn = 'MATH_20240305-120000_PC01_eeeeee.csv';
    await writeRecord(page, torn, '\ufeffformat,test,questions\r\n');
    await page.waitForFunction(() => window.khosopState.storeSaving === 0);

    page = await s.openPage(context, server.url + 'index.html?results=local');
    await page.click('#start .records-open');
    await page.waitForFunction(() => window.khosopState.teacher.open && !window.khosopState.teacher.busy);
    await page.click('#records-report');
    // The tab comes to the front; the panel's page waits behind it for its frames.
    const opened = await browser.waitForTarget((t) => t.browserContext() === context && t.url().startsWith('blob:'));
    await page.bringToFront();
    await page.waitForFunction(() => window.khosopState.teacher.report.made === 1);
    const made = await page.evaluate(() => ({ ...window.khosopState.teacher.report }));
    // Records left out are warnings; a sample no record names would have been an error.
    assert.strictEqual(made.status, 1, made.messages);
    assert.match(made.messages, new RegExp(torn));
    assert.doesNotMatch(made.messages, /: error:/);
    assert.strictEqual(made.opened, true, 'the report\'s tab');

    // The tab shows the page the tool wrote, as the panel offers it for download.
    assert.strictEqual(opened.url(), made.url);
    const tab = await opened.page();
    await tab.bringToFront();
    await tab.waitForFunction(() => document.readyState === 'complete' &&
      [...document.images].every((img) => img.complete));
    const download = await downloadsOf(context);
    const saved = await download(() => page.evaluate(() => document.getElementById('records-save-report').click()));
    assert.strictEqual(saved.name, 'results.html');
    // (The report's own policy lets nothing in it fetch.)
    const shown = Buffer.from(await page.evaluate(async (url) =>
      Array.from(new Uint8Array(await (await fetch(url)).arrayBuffer())), made.url));
    assert.ok(saved.bytes.equals(shown), 'the file is the page the tab shows');

    const seen = await tab.evaluate(() => {
      const section = (test) => [...document.querySelectorAll('section')]
        .find((x) => x.querySelector('h2').textContent === test);
      const figure = (sec, name) => [...sec.querySelectorAll('tr')].find((tr) => tr.querySelector('th') &&
        tr.querySelector('th').textContent === name).querySelector('td').textContent;
      const math = section('MATH.TST'), otherTest = section('OTHER.TST');
      const learnersOf = (sec) => [...sec.querySelectorAll('table')].pop();
      return {
        learners: [...learnersOf(math).querySelectorAll('tr')].slice(1).map((tr) => tr.children[1].textContent),
        marked: document.querySelectorAll('b, img:not([src^="data:image/png;base64,"])').length,
        figures: ['attempts', 'mean', 'median', 'lowest', 'highest'].map((f) => figure(math, f)),
        pictures: [...math.querySelectorAll('img')].map((img) => ({ width: img.naturalWidth, src: img.src })),
        otherPictures: otherTest.querySelectorAll('img').length,
        otherLearners: [...learnersOf(otherTest).querySelectorAll('tr')].slice(1).map((tr) => tr.children[1].textContent),
      };
    });
    assert.deepStrictEqual(seen.learners, [kept[0], kept[1], kept[2]].map((r) => r.fields.learner), 'by score, as text');
    assert.strictEqual(seen.marked, 0, 'a learner\'s name is never markup');
    assert.deepStrictEqual(seen.figures, ['3', (19 / 3).toFixed(4), '6.0000', '0', String(key.length)]);
    assert.deepStrictEqual(seen.otherLearners, ['ดวงใจ']);
    assert.strictEqual(seen.otherPictures, 0);

    // Each question as khosop-tst preview draws it.
    const preview = fs.mkdtempSync(path.join(os.tmpdir(), 'khosop-preview-'));
    const sample = path.join(preview, 'MATH.TST');
    fs.writeFileSync(sample, sampleBytes);
    execFileSync(path.join(s.nativeBuild, 'khosop-tst'), ['preview', sample, path.join(preview, 'out')],
      { env: { ...process.env, LC_ALL: 'C' } });
    assert.strictEqual(seen.pictures.length, key.length);
    seen.pictures.forEach((p, i) => {
      assert.strictEqual(p.width, 640, 'question ' + (i + 1) + ' shown');
      const embedded = path.join(preview, 'embedded.png');
      fs.writeFileSync(embedded, Buffer.from(p.src.slice(p.src.indexOf(',') + 1), 'base64'));
      const got = s.readPng(embedded);
      const want = s.readPng(path.join(preview, 'out', 'q' + String(i + 1).padStart(2, '0') + '.png'));
      assert.deepStrictEqual([got.width, got.height, got.palette], [want.width, want.height, want.palette]);
      assert.ok(Buffer.from(got.pixels).equals(Buffer.from(want.pixels)), 'question ' + (i + 1) + ' as drawn');
    });
    fs.rmSync(preview, { recursive: true });
  } finally {
    await context.close();
  }
});

test('a server that refuses or does not answer keeps the record waiting, says why, and gets it after a reload ' +
     'with the right address; one that has it already (412) is done', async () => {
  const before412 = record({ station: 'HAS', time: '080000' });
  fs.writeFileSync(path.join(server.results, before412.name), 'the server\'s own copy');
  const cases = [
    ['/refuse/401/', /refuses the results \(HTTP 401\)/],
    ['/refuse/403/', /refuses the results \(HTTP 403\)/],
    ['/nodav/', /does not take results .*\(HTTP 405\)/],
    ['/refuse/507/', /is full \(HTTP 507\)/],
    ['/silent/', /did not answer within 10 seconds/],
    ['http://127.0.0.1:' + (await freePort()) + '/results/', /cannot be reached/],
  ];
  const stations = await Promise.all(cases.map(async ([url, failure], i) => {
    const st = await station('?results=' + encodeURIComponent(url));
    const r = record({ station: 'R' + i, time: '0' + (81000 + i) });
    await writeRecord(st.page, r.name, r.text);
    await st.page.waitForFunction(() => window.khosopState.records.lastError !== null, { timeout: 60000 });
    const got = await recordsOf(st.page);
    assert.match(got.lastError, failure, url);
    assert.deepStrictEqual([got.waiting, got.sent], [1, 0], url);
    assert.match((await s.stateOf(st.page)).notices.join('\n'), failure, url);
    assert.match(await st.page.evaluate(() => document.getElementById('records').textContent), /1 result waits/, url);
    return { ...st, record: r };
  }));
  const has = await station('?results=/results/');
  try {
    await writeRecord(has.page, before412.name, before412.text);
    await has.page.waitForFunction(() => window.khosopState.records.sent === 1 &&
                                         window.khosopState.records.waiting === 0, { timeout: 60000 });
    assert.strictEqual((await recordsOf(has.page)).lastError, null);

    // The queue outlives the page: the waiting record goes to the address the page has now.
    for (const st of stations) {
      await st.page.goto(server.url + 'index.html?results=/results/');
      await st.page.waitForFunction(() => window.khosopState.ready && window.khosopState.records.sent === 1 &&
                                          window.khosopState.records.waiting === 0, { timeout: 60000 });
    }
    const expected = { [before412.name]: 'the server\'s own copy' };
    for (const st of stations) expected[st.record.name] = st.record.text;
    assert.deepStrictEqual(collection(), expected);
  } finally {
    for (const st of [...stations, has]) await st.context.close();
    for (const n of fs.readdirSync(server.results)) fs.unlinkSync(path.join(server.results, n));
  }
});

function freePort() {
  return new Promise((resolve) => {
    const probe = net.createServer();
    probe.listen(0, '127.0.0.1', () => { const { port } = probe.address(); probe.close(() => resolve(port)); });
  });
}

test('20 pages record at once, the server stopped in the middle and started again: every record arrives ' +
     'exactly once', async () => {
  const count = 20;
  const stations = await Promise.all(Array.from({ length: count }, (_, i) =>
    station('?results=/results/&station=S' + String(i + 1).padStart(2, '0'))));
  try {
    const made = stations.map((st, i) => record({ station: 'S' + String(i + 1).padStart(2, '0'), time: '09' +
      String(i).padStart(2, '0') + '00', learner: 'ผู้สอบ ' + (i + 1) }));
    const first = stations.slice(0, count / 2), second = stations.slice(count / 2);
    const sent = (st) => st.page.waitForFunction(() => window.khosopState.records.sent === 1 &&
      window.khosopState.records.waiting === 0, { timeout: 120000 });
    // The first half written at once; the server stops as soon as one has
    // arrived, while the others may be on their way.
    await Promise.all(first.map((st, i) => writeRecord(st.page, made[i].name, made[i].text)));
    await Promise.race(first.map(sent));
    await server.stop();
    // The second half while it is down.
    await Promise.all(second.map((st, i) => writeRecord(st.page, made[count / 2 + i].name, made[count / 2 + i].text)));
    await Promise.all(second.map((st) => st.page.waitForFunction(() =>
      /cannot be reached/.test(window.khosopState.records.lastError), { timeout: 60000 })));
    await server.start();
    await Promise.all(stations.map(sent));
    assert.deepStrictEqual(collection(), Object.fromEntries(made.map((r) => [r.name, r.text])));
    // Each put of a record asked the server not to replace one, as CSV.
    const puts = server.puts();
    for (const r of made) {
      const its = puts.filter((p) => p.uri === '/results/' + r.name);
      assert.notDeepStrictEqual(its, [], r.name + ' was put');
      for (const p of its) assert.deepStrictEqual([p.ifNoneMatch, p.type], ['*', 'text/csv'], r.name);
    }
  } finally {
    await Promise.all(stations.map((st) => st.context.close()));
  }
});

// ---- the program's own records ---------------------------------------------------

// Types text with the US layout's keys, Shift held for the characters that
// need it, as a learner on a US keyboard would; each key waits until the
// program has read it.
const ShiftedKeys = { '<': ',', '>': '.', '(': '9', ')': '0', '!': '1', '"': "'", ':': ';', '_': '-', '+': '=' };
async function typeKeys(page, text) {
  for (const c of text) {
    const base = ShiftedKeys[c] || (/[A-Z]/.test(c) ? c.toLowerCase() : null);
    if (base === null) { await s.press(page, c === ' ' ? 'Space' : c); continue; }
    const before = await page.evaluate(() => window.khosopState.keysRead);
    await page.keyboard.down('Shift');
    await page.keyboard.press(base);
    await page.keyboard.up('Shift');
    await s.settle(page, before);
  }
}

const storedRecords = (page) => page.evaluate(() => {
  const FS = window.khosopState.program.FS;
  return FS.readdir('/store/results').filter((n) => !n.startsWith('.'))
    .map((n) => ({ name: n, text: new TextDecoder('utf-8', { ignoreBOM: true }).decode(FS.readFile('/store/results/' + n)) }));
});

// The fields of a record's one data row (no field of these records holds a
// line end or a quote).
function fieldsOf(text) {
  assert.ok(text.startsWith('\ufeff'), 'a byte-order mark');
  const [header, row, end] = text.slice(1).split('\r\n');
  assert.strictEqual(end, '', 'two rows, each ending in CR LF');
  const split = (line) => (line.match(/("([^"]|"")*"|[^,]*)(,|$)/g) || []).slice(0, -1)
    .map((f) => f.replace(/,$/, '').replace(/^"(.*)"$/, '$1').replace(/""/g, '"'));
  const columns = split(header), values = split(row);
  assert.strictEqual(values.length, columns.length);
  return Object.fromEntries(columns.map((c, i) => [c, values[i]]));
}

test('the program records an attempt: the name typed in its box (Thai by the grave-accent key, and a name of ' +
     'markup), the record in the browser and once on the server, and khosop-tst results reads it', async () => {
  const attempts = [
    // Thai by the keys' places: the grave accent switches to Kedmanee and
    // back; a tone mark typed wrong and taken back by Backspace.
    { station: 'PC-TH', keys: '` "l,=kp" Space "cdj" Backspace "h;fu" `', text: ' K.', learner: 'สมชาย แก้วดี K.' },
    // The field takes letters, digits, blanks, "." and "-" only: the rest
    // of the markup is refused key by key.
    { station: 'PC-LATIN', text: '<img src=x onerror=alert(1)> ../x', learner: 'img srcx onerroralert1 ..x' },
  ];
  const stations = [];
  const before = collection();
  try {
    for (const a of attempts) {
      const st = await station('?results=/results/&station=' + a.station);
      stations.push(st);
      const { page } = st;
      await s.press(page, 'Enter');  // the first item: the test of the header bar
      assert.deepStrictEqual(await storedRecords(page), []);
      for (const k of s.tokens(a.keys || '')) await s.press(page, k);
      await typeKeys(page, a.text);
      for (const k of ['Enter', 'Right', 'Enter', 'Right', 'Right', 'Enter', 'Ctrl-C', 'y']) await s.press(page, k);
      // The report is drawn with the record kept; the page sends it.
      const kept = await storedRecords(page);
      assert.strictEqual(kept.length, 1, a.station);
      a.record = kept[0];
      await page.waitForFunction(() => window.khosopState.records.sent === 1 &&
                                       window.khosopState.records.waiting === 0, { timeout: 60000 });
      await s.press(page, 'Enter');
    }
    for (const a of attempts) {
      const f = fieldsOf(a.record.text);
      assert.match(a.record.name, new RegExp('^TEST1_\\d{8}-\\d{6}_' + a.station + '_[0-9a-f]{6}\\.csv$'));
      assert.deepStrictEqual([f.format, f.test, f.learner, f.station, f.questions, f.a1, f.a2, f.a3],
        ['khosop-attempt/1', 'TEST1.TST', a.learner, a.station, '14', '1', '2', '0'], a.station);
    }
    // On the server once each, byte for byte, and never put again: not by
    // another record, nor by the page loaded again.
    const expected = Object.fromEntries(attempts.map((a) => [a.record.name, a.record.text]));
    assert.deepStrictEqual(collection(), { ...before, ...expected });
    for (const st of stations) {
      await st.page.reload();
      await st.page.waitForFunction(() => window.khosopState.ready && window.khosopState.records.ready,
        { timeout: 60000 });
      assert.deepStrictEqual(await recordsOf(st.page).then((r) => [r.waiting, r.sent]), [0, 0]);
    }
    for (const a of attempts) {
      assert.deepStrictEqual(server.puts().filter((p) => p.uri === '/results/' + a.record.name).map((p) => p.status),
        [201], a.station);
    }

    // The teacher's report reads them, the names as typed.
    const out = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'khosop-report-')), 'class.csv');
    execFileSync(path.join(s.nativeBuild, 'khosop-tst'), ['results', '--csv', out,
      ...attempts.map((a) => path.join(server.results, a.record.name))],
      { stdio: ['ignore', 'pipe', 'pipe'] });
    const rows = fs.readFileSync(out, 'utf8').replace(/^\ufeff/, '').split('\r\n').filter(Boolean);
    const header = rows[0].split(',');
    const learners = rows.slice(1).map((r) => r.split(',')[header.indexOf('learner')]).sort();
    assert.deepStrictEqual(learners, attempts.map((a) => a.learner).sort());
    fs.rmSync(path.dirname(out), { recursive: true, force: true });
  } finally {
    for (const st of stations) await st.context.close();
    for (const n of fs.readdirSync(server.results)) fs.unlinkSync(path.join(server.results, n));
  }
});
