// The browser build in headless chromium: its screens against the headless
// host's screenshots pixel for pixel, the opening tune against its tone
// log, the teacher's files (checks, bad input, keeping across reloads), the
// names and the picture by the program's own rules, and its kept /store.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync, spawnSync } = require('node:child_process');
const s = require('./support');

let browser, served;

before(async () => {
  served = await s.serve(s.site);
  browser = await s.launch();
});
after(async () => {
  if (browser) await browser.close();
  if (served) served.server.close();
});

const tiny = [
  'ข้อใดเป็นสีของท้องฟ้ายามกลางวัน', '', 'A. สีฟ้า', 'B. สีดำ', 'C. สีแดง', '', '', '', '', 'A',
  'หนึ่งบวกหนึ่งได้เท่าใด', '', 'A. 1', 'B. 2', 'C. 3', '', '', '', '', 'B', ''].join('\n');

function scratch() {
  return s.tempDir('khosop-drop-');
}

// A file on disk by this name, for the page's file button.
function fileNamed(name, bytes) {
  const file = path.join(scratch(), name);
  fs.writeFileSync(file, bytes);
  return file;
}

// A page in the background draws no frames: waits there poll (polling: ms).
async function drop(page, file, polling = 'raf') {
  const before = await page.evaluate(() => window.khosopState.addsDone);
  const input = await page.$('#pick');
  await input.uploadFile(file);
  await page.waitForFunction((n) => window.khosopState.addsDone > n, { timeout: 30000, polling }, before);
  return s.stateOf(page);
}

// Runs script in the page (from the start panel, the tune stopped by its
// first Space) and headless in the same files, and compares every shot.
// The headless run is told to let the tune play as far as the page's did
// (wait:N): so both clocks show the same time.
async function sameScreens(t, { script, headlessScript = script, adapter = 'vga', extra = {}, before, atMenu, query = '',
                                 site = served.url + 'index.html', layout = 'us' }) {
  const keys = s.tokens(script);
  assert.strictEqual(keys[0], 'Space');
  const shots = {};
  let tuneMs;
  const context = await browser.createBrowserContext();
  try {
    const page = await s.openPage(context, site + '?time=' + s.StartTime + '&adapter=' + adapter + query);
    if (before) await before(page);
    await s.start(page);
    tuneMs = await page.evaluate(() => window.khosopState.firstKeyProgramMs);
    if (atMenu) await atMenu(page);
    for (const key of keys.slice(1)) {
      if (key.startsWith('shot:')) shots[key.slice(5)] = await s.canvasPage(page);
      else await s.press(page, key, layout);
    }
  } finally {
    await context.close();
  }
  const dir = s.programDir(extra);
  const status = s.headless(dir, { KHOSOP_KEYS: 'wait:' + tuneMs + ' ' + headlessScript, KHOSOP_ADAPTER: adapter });
  assert.strictEqual(status, 75, 'the headless run ends with its script');
  for (const [name, shown] of Object.entries(shots)) {
    assert.strictEqual(shown.uneven, 0, name + ': every enlarged pixel is one colour');
    const d = s.differences(s.readPng(path.join(dir, name)), shown);
    assert.strictEqual(d.count, 0, adapter + ' ' + name + ': ' + d.count + ' pixels differ, the first at ' + d.first);
  }
}

test('the menu and the help screen are the headless host\'s, pixel for pixel', async (t) => {
  await sameScreens(t, { script: 'Space shot:menu.png F1 shot:help.png PgDn shot:help2.png Esc shot:back.png' });
});

test('a dropped source: the choice dialog lists it, a test run on it reaches its report (both adapters; ' +
     'its name typed with a Thai layout)', async (t) => {
  const encoded = path.join(scratch(), 'TINY.TST');
  const source = fileNamed('tiny.txt', tiny);
  execFileSync(path.join(s.nativeBuild, 'khosop-tst'), ['encode', source, encoded]);
  const script = 'Space Right Enter shot:dialog.png "tiny" Enter shot:chosen.png Enter shot:q1.png Right Enter ' +
                 'shot:q2.png Right Right Enter Ctrl-C shot:confirm.png y shot:report.png';
  const dropIt = async (page) => {
    const after = await drop(page, source);
    assert.deepStrictEqual(after.files, ['TINY.TST'], after.report);
  };
  // Dropped before the program starts, and while it runs.
  for (const [adapter, layout, when] of [['vga', 'th', 'before'], ['hercules', 'us', 'atMenu']])
    await sameScreens(t, { script, adapter, layout, extra: { 'TINY.TST': fs.readFileSync(encoded) }, [when]: dropIt });
});

test('?test=NAME opens with that file current; an unknown name starts as usual and says so', async (t) => {
  // The page types the choice ahead; headless, the script does.
  await sameScreens(t, { query: '&test=math', script: 'Space Enter shot:q1.png',
    headlessScript: 'Space Right Enter "math" Enter Enter shot:q1.png' });
  const context = await browser.createBrowserContext();
  try {
    const page = await s.openPage(context, served.url + 'index.html?test=<b>nosuch');
    const st = await s.stateOf(page);
    assert.match(st.notices.join('\n'), /There is no test file "<b>nosuch"/);
    assert.strictEqual(await page.evaluate(() => document.querySelectorAll('#notice *').length), 0);
    await s.start(page);
    assert.strictEqual((await s.stateOf(page)).phase, 'running');
  } finally {
    await context.close();
  }
});

test('the opening tune plays the headless host\'s tone log', async () => {
  const dir = s.programDir();
  const log = path.join(dir, 'tones.txt');
  s.headless(dir, { KHOSOP_KEYS: 'wait:30000', KHOSOP_TONES: log, KHOSOP_IDLE_MS: '0' });
  const expected = fs.readFileSync(log, 'utf8').trim().split('\n').map((l) => l.split(' ').map(Number));
  assert.ok(expected.length > 20, 'the tune has its notes');

  const context = await browser.createBrowserContext();
  try {
    const page = await s.openPage(context, served.url + 'index.html');
    await s.start(page, { skipTune: false });
    const tones = await page.evaluate(() => window.khosopState.tones.map((t) => [t.programMs, t.hz]));
    // The page counts the program's time as the headless host does (its
    // waits, and a millisecond for each key test that finds no key).
    assert.deepStrictEqual(tones.slice(0, expected.length), expected);
    const scheduled = await page.evaluate(() => window.khosopState.tones.every((t) => t.audioTime !== null));
    assert.ok(scheduled, 'each change was given to the audio clock');
  } finally {
    await context.close();
  }
});

test('a source with an error shows the tool\'s messages and adds nothing; bad files change nothing', async () => {
  const context = await browser.createBrowserContext();
  try {
    const page = await s.openPage(context, served.url + 'index.html');
    const bad = fileNamed('broken.txt', tiny.replace('\nB\n', '\nF\n'));
    const expected = (() => {
      try {
        execFileSync(path.join(s.nativeBuild, 'khosop-tst'), ['encode', 'broken.txt', path.join(scratch(), 'X.TST')],
          { cwd: path.dirname(bad), env: { ...process.env, LC_ALL: 'C' }, stdio: ['ignore', 'pipe', 'pipe'] });
        return null;
      } catch (e) {
        return e.stderr.toString() + e.stdout.toString();
      }
    })();
    assert.ok(expected && /broken\.txt:20: error:/.test(expected), 'the tool finds the fault: ' + expected);
    let st = await drop(page, bad);
    assert.strictEqual(st.refused, true);
    for (const line of expected.trim().split('\n').filter((l) => /: (error|warning):/.test(l)))
      assert.ok(st.report.includes(line), 'the page shows "' + line + '"\n' + st.report);
    assert.deepStrictEqual(st.files, []);

    const cases = [
      ['too large', fileNamed('big.TST', Buffer.alloc(300 * 1024, 65)), /too large/],
      ['binary', fileNamed('blob.TST', Buffer.from([0x4d, 0x5a, 0x90, 0, 3, 0, 0, 0, 4, 0])), /not a text file/],
      ['a name too long', fileNamed('averylongname.txt', tiny), /at most 8 letters/],
      ['a name with blanks', fileNamed('my test.tst', tiny), /at most 8 letters/],
      ['another kind of file', fileNamed('picture.png', tiny), /at most 8 letters/],
      ['markup in the name', fileNamed('<img src=x onerror=alert(1)>.txt', tiny), /at most 8 letters/],
      ['not UTF-8', fileNamed('latin.txt', Buffer.from('caf\xe9\nB\n', 'latin1')), /error:/],
    ];
    for (const [what, file, message] of cases) {
      st = await drop(page, file);
      assert.strictEqual(st.refused, true, what);
      assert.match(st.report, message, what + ': ' + st.report);
      assert.deepStrictEqual(st.files, [], what);
    }
    assert.strictEqual(await page.evaluate(() => document.querySelectorAll('#report *, #list *').length), 0,
      'nothing dropped became markup');
    assert.ok(st.report.length > 0);
  } finally {
    await context.close();
  }
});

test('the tool picks the command: a test file under a lower-case name is checked and kept as it is', async () => {
  const context = await browser.createBrowserContext();
  try {
    const page = await s.openPage(context, served.url + 'index.html');
    const math = fs.readFileSync(path.join(s.site, '..', 'files', 'MATH.TST'));
    const st = await drop(page, fileNamed('lower.tst', math));
    assert.deepStrictEqual(st.files, ['LOWER.TST'], st.report);
    assert.match(st.report, /13 questions/, st.report);
    const saved = await page.evaluate(() => Array.from(window.khosopState.checker.FS.readFile('/saved/LOWER.TST')));
    assert.deepStrictEqual(Buffer.from(saved), math, 'kept byte for byte, not encoded');
  } finally {
    await context.close();
  }
});

test('a GIFT quiz is converted by the tool in the page, its other kinds of question named and skipped', async () => {
  const context = await browser.createBrowserContext();
  try {
    const page = await s.openPage(context, served.url + 'index.html');
    const gift = '::Q1:: ข้อใดเป็นสีของท้องฟ้ายามกลางวัน {\n=สีฟ้า\n~สีดำ\n~สีแดง\n}\n\nSky? {T}\n';
    const st = await drop(page, fileNamed('quiz.gift', gift));
    assert.deepStrictEqual(st.files, ['QUIZ.TST'], st.report);
    assert.match(st.report, /1 question/, 'converted as GIFT: ' + st.report);
    assert.match(st.report, /quiz\.gift:7: warning: a question of another kind \(true-false\)/, st.report);
  } finally {
    await context.close();
  }
});

test('added files stay across a reload until removed; the program ends on its end page and starts again', async () => {
  const context = await browser.createBrowserContext();
  try {
    let page = await s.openPage(context, served.url + 'index.html');
    let st = await drop(page, fileNamed('tiny.txt', tiny));
    assert.deepStrictEqual(st.files, ['TINY.TST'], st.report);
    st = await drop(page, fileNamed('HELLO.TST', fs.readFileSync(path.join(s.site, '..', 'files', 'MATH.TST'))));
    assert.deepStrictEqual(st.files, ['HELLO.TST', 'TINY.TST'], st.report);
    const aiken = 'ข้อใดเป็นสีของท้องฟ้ายามกลางวัน\nA. สีฟ้า\nB. สีดำ\nC. สีแดง\nANSWER: A\n';
    st = await drop(page, fileNamed('quiz.TST.txt', aiken));
    assert.deepStrictEqual(st.files, ['HELLO.TST', 'QUIZ.TST', 'TINY.TST'], st.report);
    assert.match(st.report, /1 question/, 'converted as Aiken: ' + st.report);

    page = await s.openPage(context, served.url + 'index.html?test=tiny');
    st = await s.stateOf(page);
    assert.deepStrictEqual(st.files, ['HELLO.TST', 'QUIZ.TST', 'TINY.TST']);
    assert.deepStrictEqual(st.notices, [], 'TINY.TST is known after the reload');
    await s.start(page);
    assert.ok(await page.evaluate(() => window.khosopState.keysRead > 3), 'the choice was typed ahead');

    // Esc, Esc: the closing screen, then the end page.
    await s.press(page, 'Esc');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.khosopState.phase === 'ended', { timeout: 30000 });
    assert.strictEqual(await page.evaluate(() => document.getElementById('ended').hidden), false);
    await page.click('#restart');
    await page.waitForFunction(() => window.khosopState.phase === 'running' && window.khosopState.tones.length > 0,
      { timeout: 30000 });
    assert.strictEqual((await s.stateOf(page)).runs, 2);

    await page.evaluate(() => {
      for (const li of document.querySelectorAll('#list li'))
        if (li.firstChild.textContent === 'TINY.TST') li.querySelector('button').click();
    });
    await page.waitForFunction(() => window.khosopState.files.length === 2 && window.khosopState.saving === 0);
    page = await s.openPage(context, served.url + 'index.html');
    assert.deepStrictEqual((await s.stateOf(page)).files, ['HELLO.TST', 'QUIZ.TST']);
  } finally {
    await context.close();
  }
});

// The choice dialog types letters and digits only and looks up no name
// shorter than two: a name it cannot take is refused (- and _ were taken
// once, and such a file was listed but could not be chosen).
test('names: the program\'s own rule takes 2 to 8 letters or digits, as the choice dialog types them, and ' +
     '?test= finds them', async () => {
  const context = await browser.createBrowserContext();
  try {
    let page = await s.openPage(context, served.url + 'index.html');
    const cases = [
      ['ab12cd34.txt', 'AB12CD34.TST'], ['q1.tst', 'Q1.TST'],
      ['ab-cd.txt', null], ['a_b.TST', null], ['x.txt', null], ['abcdefghi.txt', null], ['x.y.TST.txt', null],
    ];
    let st;
    for (const [name, added] of cases) {
      st = await drop(page, fileNamed(name, tiny));
      assert.strictEqual(st.refused, !added, name + ': ' + st.report);
      if (added) assert.ok(st.files.includes(added), name + ': ' + st.report);
      else assert.match(st.report, /at most 8 letters or digits/, name);
    }
    assert.deepStrictEqual(st.files, ['AB12CD34.TST', 'Q1.TST']);

    for (const [test, known] of [['ab12cd34', true], ['q1', true], ['ab-cd', false], ['abcdefghi', false]]) {
      page = await s.openPage(context, served.url + 'index.html?test=' + test);
      const notices = (await s.stateOf(page)).notices.join('\n');
      if (known) assert.strictEqual(notices, '', test + ' is known');
      else assert.match(notices, new RegExp('There is no test file "' + test + '"'));
    }
  } finally {
    await context.close();
  }
});

test('the picture is the window host\'s: the largest 4:3 box, the page enlarged by whole numbers to at least ' +
     'its size', async () => {
  const context = await browser.createBrowserContext();
  try {
    const page = await s.openPage(context, served.url + 'index.html');
    await s.start(page);
    for (const viewport of [{ width: 1000, height: 500 }, { width: 420, height: 900 }]) {
      await page.setViewport(viewport);
      // The resize reaches the page's observer before the next frame.
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      const g = await page.evaluate(() => {
        const area = document.getElementById('screen').getBoundingClientRect();
        const c = document.getElementById('canvas'), shown = c.getBoundingClientRect();
        return { area: [area.width, area.height], shown: [shown.width, shown.height], canvas: [c.width, c.height],
          page: [window.khosopState.pageWidth, window.khosopState.pageHeight] };
      });
      const what = JSON.stringify(g);
      const [w, h] = g.shown;
      assert.ok(Math.abs(w * 3 - h * 4) <= 4, '4:3: ' + what);
      assert.ok(w <= g.area[0] && h <= g.area[1] && (w === g.area[0] || h === g.area[1]), 'the largest box: ' + what);
      for (let i = 0; i < 2; ++i) {
        assert.strictEqual(g.canvas[i] % g.page[i], 0, 'whole-number enlargement: ' + what);
        assert.ok(g.canvas[i] >= g.shown[i] && g.canvas[i] - g.page[i] < g.shown[i], 'the least that reaches it: ' + what);
      }
    }
  } finally {
    await context.close();
  }
});

// Run in the page before its own script: notes each call that draws on a
// canvas (the visible one, or one outside the document: the page's own
// page), and compares the visible canvas with a whole redraw of the page it
// is drawn from, made afresh as a new size draws it.
function watchDrawing() {
  const drawn = [];
  let pageCanvas = null, before = null, quiet = false;
  const proto = CanvasRenderingContext2D.prototype;
  for (const name of ['putImageData', 'drawImage', 'fillRect']) {
    const call = proto[name];
    proto[name] = function (...a) {
      if (!quiet) {
        const visible = this.canvas.id === 'canvas';
        if (visible && name === 'drawImage') pageCanvas = a[0];
        drawn.push({ name, visible, image: name === 'fillRect' ? null : [a[0].width, a[0].height],
          at: a.slice(name === 'fillRect' ? 0 : 1) });
      }
      return call.apply(this, a);
    };
  }
  const pixelsOf = (c) => c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  window.khosopDrawing = {
    // Forgets the calls so far and keeps the visible canvas as it is.
    mark() {
      drawn.length = 0;
      before = pixelsOf(document.getElementById('canvas'));
      return window.khosopState.frames;
    },
    // The calls since the mark; how many visible pixels changed outside
    // the rectangles drawn; how many differ from a whole redraw.
    since() {
      quiet = true;
      const canvas = document.getElementById('canvas');
      const now = pixelsOf(canvas);
      const rects = drawn.filter((d) => d.visible).map((d) => (d.at.length === 8 ? d.at.slice(4) : d.at));
      let outside = 0;
      for (let i = 0; before.length === now.length && i < now.length; i += 4) {
        if (now[i] === before[i] && now[i + 1] === before[i + 1] && now[i + 2] === before[i + 2]) continue;
        const x = (i / 4) % canvas.width, y = Math.floor(i / 4 / canvas.width);
        if (!rects.some(([rx, ry, rw, rh]) => x >= rx && x < rx + rw && y >= ry && y < ry + rh)) outside += 1;
      }
      const fresh = document.createElement('canvas');
      fresh.width = canvas.width;
      fresh.height = canvas.height;
      const c = fresh.getContext('2d', { alpha: false });
      c.fillStyle = '#000';
      c.fillRect(0, 0, fresh.width, fresh.height);
      c.imageSmoothingEnabled = false;
      c.drawImage(pageCanvas, 0, 0, fresh.width, fresh.height);
      const whole = pixelsOf(fresh);
      let unlike = 0;
      for (let i = 0; i < now.length; i += 4)
        if (now[i] !== whole[i] || now[i + 1] !== whole[i + 1] || now[i + 2] !== whole[i + 2]) unlike += 1;
      quiet = false;
      return { drawn: drawn.slice(), outside, unlike, frames: window.khosopState.frames,
        scale: [canvas.width / pageCanvas.width, canvas.height / pageCanvas.height],
        page: [pageCanvas.width, pageCanvas.height], box: window.khosopState.frameBox };
    },
  };
}

test('a frame draws only the box of what changed, and the canvas stays what a whole redraw gives: menu moves, ' +
     'the clock, a question, a new size (both adapters)', async () => {
  // [what, keys (none: the clock's next second), the most of the page one
  // frame may draw (null: any).  A move at the menu changes the row of its
  // items and the words about the item at the bottom: one box around both.]
  const steps = [
    ['the clock', [], 0.02],
    ['Right at the menu', ['Right'], 0.75],
    ['Left at the menu', ['Left'], 0.75],
    ['Right again', ['Right'], 0.75],
    ['a test chosen and its first question', ['Enter', 'm', 'a', 't', 'h', 'Enter', 'Enter'], null],
    ['another answer', ['Right'], 0.02],
    ['a new size', 'resize', null],
  ];
  for (const adapter of ['vga', 'hercules']) {
    const context = await browser.createBrowserContext();
    try {
      const page = await s.openPage(context, served.url + 'index.html?adapter=' + adapter, { beforeLoad: watchDrawing });
      await s.start(page);
      for (const [what, keys, most] of steps) {
        const name = adapter + ', ' + what;
        const frames = await page.evaluate(() => window.khosopDrawing.mark());
        if (keys === 'resize') {
          await page.setViewport({ width: 1000, height: 500 });
          await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
        } else if (keys.length === 0) {
          await page.waitForFunction((n) => window.khosopState.frames > n, {}, frames);
        } else {
          for (const key of keys) await s.press(page, key);
        }
        const r = await page.evaluate(() => window.khosopDrawing.since());
        const calls = JSON.stringify(r.drawn);
        assert.strictEqual(r.unlike, 0, name + ': pixels unlike a whole redraw');
        assert.strictEqual(r.outside, 0, name + ': pixels changed outside what was drawn');
        if (keys === 'resize') {
          assert.ok(r.drawn.some((d) => d.visible && d.name === 'fillRect'), name + ': drawn whole: ' + calls);
          continue;
        }
        assert.ok(r.frames > frames, name + ': a frame came');
        if (most === null) continue;
        const [sx, sy] = r.scale;
        const visible = r.drawn.filter((d) => d.visible);
        assert.ok(visible.length > 0 && visible.every((d) => d.name === 'drawImage' && d.at.length === 8), name + ': ' + calls);
        for (const d of visible) {
          const [x, y, w, h, dx, dy, dw, dh] = d.at;
          assert.deepStrictEqual([dx, dy, dw, dh], [x * sx, y * sy, w * sx, h * sy], name + ': the box enlarged: ' + calls);
          assert.ok(w * h <= most * r.page[0] * r.page[1], name + ': a small box: ' + calls);
          // Into the page, just before: that box's pixels, and no more.
          const put = r.drawn[r.drawn.indexOf(d) - 1];
          assert.ok(put && put.name === 'putImageData' && !put.visible, name + ': ' + calls);
          assert.deepStrictEqual([...put.at, ...put.image], [x, y, w, h], name + ': the box put: ' + calls);
        }
        const last = visible[visible.length - 1].at;
        assert.deepStrictEqual(r.box, { x: last[0], y: last[1], width: last[2], height: last[3], whole: false },
          name + ': the published box');
      }
    } finally {
      await context.close();
    }
  }
});

test('what the program writes into /store stays across a reload, also two writes in quick succession', async () => {
  const context = await browser.createBrowserContext();
  try {
    let page = await s.openPage(context, served.url + 'index.html');
    await s.start(page);
    // Written as the program would, each followed by the web host's call;
    // the second comes while the first write's sync is running.
    await page.evaluate(() => new Promise((resolve) => {
      const m = window.khosopState.program, FS = m.FS, syncfs = FS.syncfs;
      FS.syncfs = (...args) => {
        FS.syncfs = syncfs;
        syncfs(...args);
        FS.writeFile('/store/TWO.TXT', 'second');
        m.page.storeWritten();
        resolve();
      };
      FS.writeFile('/store/ONE.TXT', 'first');
      m.page.storeWritten();
    }));
    await page.waitForFunction(() => window.khosopState.storeSaving === 0);

    await page.reload();
    await page.waitForFunction(() => window.khosopState.ready, { timeout: 60000 });
    await s.start(page);
    const kept = await page.evaluate(() => ['ONE.TXT', 'TWO.TXT'].map((n) => {
      const FS = window.khosopState.program.FS;
      return FS.analyzePath('/store/' + n).exists ? FS.readFile('/store/' + n, { encoding: 'utf8' }) : null;
    }));
    assert.deepStrictEqual(kept, ['first', 'second']);
  } finally {
    await context.close();
  }
});

test('the single file runs from file:// with its files inside', async (t) => {
  await sameScreens(t, { site: 'file://' + path.join(s.site, 'khosop.html'), script: 'Space shot:menu.png' });
});

test('a browser without WebAssembly gets a plain message', async () => {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
    await page.goto(served.url + 'index.html');
    await page.waitForFunction(() => window.khosopState && window.khosopState.phase === 'unsupported');
    assert.strictEqual(await page.evaluate(() => document.getElementById('nowasm').hidden), false);
    assert.strictEqual(await page.evaluate(() => document.getElementById('start').hidden), true);
  } finally {
    await context.close();
  }
});

// The build's check page: the published page's program with the headless
// host as well (which a learner's page does without).
test('built for the browser, the headless host writes the native build\'s screenshots', async () => {
  const script = 'Space F1 PgDn';
  const dir = s.programDir();
  s.headless(dir, { KHOSOP_KEYS: script, KHOSOP_SCREENSHOT: 'native.png', KHOSOP_ADAPTER: 'hercules' });
  const context = await browser.createBrowserContext();
  try {
    const page = await s.openPage(context, 'file://' + path.join(s.site, '..', 'check', 'check.html'));
    const bytes = await page.evaluate(async (keys, time) => {
      const m = {
        print() {}, printErr() {},
        preRun: [(mod) => Object.assign(mod.ENV, { KHOSOP_HOST: 'headless', KHOSOP_KEYS: keys, KHOSOP_TIME: time,
          KHOSOP_ADAPTER: 'hercules', KHOSOP_SCREENSHOT: 'shot.png' })],
        onRuntimeInitialized() { m.FS.chdir('/khosop'); },
      };
      await createKhosop(m);
      return Array.from(m.FS.readFile('/khosop/shot.png'));
    }, script, s.StartTime);
    fs.writeFileSync(path.join(dir, 'web.png'), Buffer.from(bytes));
    const native = s.readPng(path.join(dir, 'native.png')), web = s.readPng(path.join(dir, 'web.png'));
    assert.deepStrictEqual([web.width, web.height], [native.width, native.height]);
    assert.ok(Buffer.from(web.pixels).equals(Buffer.from(native.pixels)), 'the same colour numbers');
    assert.ok(web.palette.equals(native.palette), 'the same palette');
  } finally {
    await context.close();
  }
});

// Clicks the Remove button of name in the page's list; resolves once it is done.
async function removeListed(page, name) {
  await page.evaluate((n) => {
    for (const li of document.querySelectorAll('#list li'))
      if (li.firstChild.textContent === n) li.querySelector('button').click();
  }, name);
  await page.waitForFunction((n) => !window.khosopState.files.includes(n) && !window.khosopState.unusable.includes(n) &&
    window.khosopState.saving === 0, { timeout: 30000, polling: 50 }, name);
}

test('two tabs: each adds and removes its own file without losing the other\'s, and each list follows', async () => {
  const context = await browser.createBrowserContext();
  try {
    const tabs = { A: await s.openPage(context, served.url + 'index.html'),
                   B: await s.openPage(context, served.url + 'index.html') };
    const math = fs.readFileSync(path.join(s.site, '..', 'files', 'MATH.TST'));
    const add = (tab, name) => drop(tabs[tab], fileNamed(name + '.TST', math), 50);
    // Steps (tab, + add or - remove, name; several at once), and the list after them.
    const steps = [
      [[['A', '+', 'GOOD']], ['GOOD.TST']],
      [[['B', '+', 'QUIZ']], ['GOOD.TST', 'QUIZ.TST']],
      [[['A', '-', 'GOOD.TST'], ['B', '+', 'ONE']], ['ONE.TST', 'QUIZ.TST']],
      [[['B', '-', 'QUIZ.TST'], ['A', '+', 'TWO']], ['ONE.TST', 'TWO.TST']],
      [[['A', '+', 'QUIZ'], ['B', '+', 'GOOD'], ['A', '-', 'ONE.TST']], ['GOOD.TST', 'QUIZ.TST', 'TWO.TST']],
    ];
    for (const [ops, expected] of steps) {
      const what = JSON.stringify(ops);
      const byTab = {};
      for (const [tab, op, name] of ops) {
        byTab[tab] = (byTab[tab] || Promise.resolve()).then(() => (op === '+' ? add(tab, name) : removeListed(tabs[tab], name)));
      }
      await Promise.all(Object.values(byTab));
      const fresh = await s.openPage(context, served.url + 'index.html');
      assert.deepStrictEqual((await s.stateOf(fresh)).files, expected, 'a new tab after ' + what);
      await fresh.close();
      for (const [tab, page] of Object.entries(tabs)) {
        await page.waitForFunction((list) => window.khosopState.saving === 0 &&
          JSON.stringify(window.khosopState.files) === list, { timeout: 60000, polling: 50 }, JSON.stringify(expected))
          .catch(async () => assert.deepStrictEqual((await s.stateOf(page)).files, expected, 'tab ' + tab + ' after ' + what));
      }
    }
    // The running program of the other tab has the file at once.
    await tabs.B.bringToFront();
    await s.start(tabs.B);
    await add('A', 'LATE');
    await tabs.B.waitForFunction(() => window.khosopState.files.includes('LATE.TST'), { timeout: 60000, polling: 50 });
    assert.ok(await tabs.B.evaluate(() => window.khosopState.program.FS.analyzePath('/khosop/LATE.TST').exists));
  } finally {
    await context.close();
  }
});

test('kept entries the program cannot take (a folder, no contents, another kind) are left out with one notice; ' +
     'the program starts; Remove deletes each', async () => {
  const context = await browser.createBrowserContext();
  try {
    let page = await s.openPage(context, served.url + 'index.html');
    const math = fs.readFileSync(path.join(s.site, '..', 'files', 'MATH.TST'));
    // As IDBFS keeps /saved: one entry a path.
    const entries = [
      ['/saved/GOOD.TST', { mode: 0o100666, contents: [...math] }],
      ['/saved/DIR', { mode: 0o40777 }],
      ['/saved/DIR/IN.TST', { mode: 0o100666, contents: [...math] }],
      ['/saved/EMPTY.TST', { mode: 0o100666 }],
      ['/saved/LINK.TST', { mode: 0o120777, contents: [...math] }],
      ['/saved/TEXT.TST', { mode: 0o100666, contents: 'not bytes' }],
    ];
    await page.evaluate((list) => new Promise((resolve, reject) => {
      const r = indexedDB.open('/saved');
      r.onsuccess = () => {
        const t = r.result.transaction('FILE_DATA', 'readwrite');
        for (const [key, e] of list) {
          const value = { timestamp: new Date(), mode: e.mode };
          if (Array.isArray(e.contents)) value.contents = new Uint8Array(e.contents);
          else if (e.contents !== undefined) value.contents = e.contents;
          t.objectStore('FILE_DATA').put(value, key);
        }
        t.oncomplete = () => { r.result.close(); resolve(); };
        t.onerror = () => reject(t.error);
      };
      r.onerror = () => reject(r.error);
    }), entries);
    const unusable = ['DIR', 'EMPTY.TST', 'LINK.TST', 'TEXT.TST'];
    page = await s.openPage(context, served.url + 'index.html');
    let st = await s.stateOf(page);
    assert.deepStrictEqual(st.files, ['GOOD.TST']);
    assert.deepStrictEqual(await page.evaluate(() => window.khosopState.unusable), unusable);
    assert.strictEqual(st.notices.length, 1, st.notices.join('\n'));
    assert.match(st.notices[0], /not a file the program can use.*DIR, EMPTY\.TST, LINK\.TST, TEXT\.TST/);
    await s.start(page);
    assert.ok(await page.evaluate(() => window.khosopState.program.FS.analyzePath('/khosop/GOOD.TST').exists));
    for (const name of unusable) await removeListed(page, name);
    page = await s.openPage(context, served.url + 'index.html');
    st = await s.stateOf(page);
    assert.deepStrictEqual([st.files, await page.evaluate(() => window.khosopState.unusable), st.notices],
      [['GOOD.TST'], [], []]);
  } finally {
    await context.close();
  }
});

test('a UTF-8 source saved as NAME.TST is converted as NAME.txt, and the report says so', async () => {
  const context = await browser.createBrowserContext();
  try {
    const page = await s.openPage(context, served.url + 'index.html');
    const math = fs.readFileSync(path.join(s.site, '..', 'files', 'MATH.TST'));
    const cases = [
      // the file, its bytes, what the report says
      ['SRC.TST', tiny, /SRC\.TST is a UTF-8 text \(a source\), not a test file: converted as SRC\.txt[^]*2 questions/],
      ['aik.tst', 'ข้อใดเป็นสีของท้องฟ้า\nA. สีฟ้า\nB. สีดำ\nC. สีแดง\nANSWER: A\n', /aik\.tst is a UTF-8 text[^]*1 question/],
      ['KEPT.TST', math, /^(?![^]*UTF-8 text)[^]*13 questions/],
    ];
    for (const [name, bytes, report] of cases) {
      const st = await drop(page, fileNamed(name, bytes));
      assert.strictEqual(st.refused, false, name + ': ' + st.report);
      assert.match(st.report, report, name);
    }
    const files = await page.evaluate(() => window.khosopState.files);
    assert.deepStrictEqual(files, ['AIK.TST', 'KEPT.TST', 'SRC.TST']);
    // Converted: the program reads it as a test file of its own code.
    const src = await page.evaluate(() => Array.from(window.khosopState.checker.FS.readFile('/saved/SRC.TST')));
    assert.notDeepStrictEqual(Buffer.from(src), Buffer.from(tiny));
  } finally {
    await context.close();
  }
});

// Thai text as Windows-874 writes it: U+0E01..U+0E5B at 0xA1..0xFB, its
// double quotes at 0x93 and 0x94, ASCII as it is.
function windows874(text) {
  const marks = { 0x201C: 0x93, 0x201D: 0x94 };
  return Buffer.from(Array.from(text, (c) => {
    const u = c.codePointAt(0);
    return u >= 0x0E01 && u <= 0x0E5B ? u - 0x0E00 + 0xA0 : marks[u] || u;
  }));
}

test('a sheet and an exam paper go through the tool\'s import: a CSV (UTF-8 or Windows-874) and a paper are ' +
     'added, a torn xlsx is refused with the tool\'s word', async () => {
  const context = await browser.createBrowserContext();
  try {
    const page = await s.openPage(context, served.url + 'index.html');
    const sheet = 'ข้อใดเป็นผลไม้,แตงโม,ผักบุ้ง,ตะไคร้,ก\nน้ำเดือดที่กี่องศา,50,80,100,3\n';
    const paper = '1. ข้อใดเป็นผลไม้\nก. แตงโม   ข. ผักบุ้ง   ค. ตะไคร้\n\nเฉลย\n1. ก\n';
    const cases = [
      // the file, its bytes, the name it is added as (null: refused), what the report says
      ['sheet.csv', sheet, 'SHEET.TST', /2 questions/],
      ['thai874.csv', windows874(sheet), 'THAI874.TST', /2 questions/],
      ['paper.txt', paper, 'PAPER.TST', /1 question/],
      ['book.xlsx', Buffer.from('PK\x03\x04 a workbook'), null, /book\.xlsx: error: not a readable zip file/],
    ];
    for (const [name, bytes, added, report] of cases) {
      const st = await drop(page, fileNamed(name, bytes));
      assert.strictEqual(st.refused, !added, name + ': ' + st.report);
      assert.match(st.report, report, name);
      if (added) assert.ok(st.files.includes(added), name + ': ' + st.report);
    }
    // The program reads each as the tool wrote it: the sheet's two questions with their keys.
    const saved = await page.evaluate(() => Array.from(window.khosopState.checker.FS.readFile('/saved/SHEET.TST')));
    const lines = Buffer.from(saved).toString('latin1').split('\r\n');
    assert.strictEqual(lines[9], '\xA1', 'question 1: the key names option 1');
    assert.strictEqual(lines[19], '\xA3', 'question 2: the key names option 3');
    const other = await page.evaluate(() => Array.from(window.khosopState.checker.FS.readFile('/saved/THAI874.TST')));
    assert.deepStrictEqual(other, saved, 'Windows-874 reads as UTF-8 does');
  } finally {
    await context.close();
  }
});

// A workbook whose first sheet holds these rows of inline strings (and what
// follows them in the sheet's XML), its workbook part as given.
function workbook(rows, after = '', workbookXml = null) {
  const main = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main';
  const rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';
  const cells = rows.map((row, r) => '<row r="' + (r + 1) + '">' + row.map((text, c) =>
    '<c r="' + String.fromCharCode(65 + c) + (r + 1) + '" t="inlineStr"><is><t>' + text + '</t></is></c>').join('') +
    '</row>').join('');
  return s.zipOf([
    ['[Content_Types].xml', '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>'],
    ['xl/workbook.xml', workbookXml || '<?xml version="1.0"?><workbook xmlns="' + main + '" xmlns:r="' + rel +
      '"><sheets><sheet name="Quiz" sheetId="1" r:id="rId1"/></sheets></workbook>'],
    ['xl/_rels/workbook.xml.rels', '<?xml version="1.0"?><Relationships ' +
      'xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="' + rel +
      '/worksheet" Target="worksheets/sheet1.xml"/></Relationships>'],
    ['xl/worksheets/sheet1.xml', '<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="' + main + '"><sheetData>' +
      cells + '</sheetData>' + after + '</worksheet>'],
  ]);
}

// What the native `khosop-tst import NAME NAME.TST` makes of these bytes in a
// folder of its own: its messages (each stream in the order it writes
// them: what it finds, then what it wrote) and the file, or null.
function nativeImport(name, bytes, output) {
  const dir = scratch();
  fs.writeFileSync(path.join(dir, name), bytes);
  const run = spawnSync(path.join(s.nativeBuild, 'khosop-tst'), ['import', name, output],
                        { cwd: dir, encoding: 'utf8', env: { ...process.env, LC_ALL: 'C', LC_MESSAGES: '', LANG: 'C' } });
  const written = path.join(dir, output);
  return { messages: run.stderr + run.stdout, result: fs.existsSync(written) ? fs.readFileSync(written) : null };
}

test('a workbook, a Moodle XML quiz and a QTI package dropped are imported by the tool\'s own code: the native ' +
     'import\'s bytes and messages; an xlsx bomb and entities are refused with its words', async () => {
  const dir = scratch();
  const exported = (format, name) => {
    const out = path.join(dir, name);
    execFileSync(path.join(s.nativeBuild, 'khosop-tst'), ['export', path.join(s.site, '..', 'files', 'MATH.TST'),
                                                            '--to', format, out]);
    return fs.readFileSync(out);
  };
  // A question of another kind, which the reader names and skips.
  const moodle = exported('moodle-xml', 'math.xml').toString('utf8').replace('</quiz>',
    '<question type="truefalse"><name><text>sky</text></name>' +
    '<questiontext format="html"><text>The sky is blue.</text></questiontext>' +
    '<answer fraction="100"><text>true</text></answer><answer fraction="0"><text>false</text></answer></question>\n</quiz>');
  const good = ['ข้อใดเป็นผลไม้', 'แตงโม', 'ผักบุ้ง', 'ตะไคร้', 'A'];
  const laughs = '<?xml version="1.0"?><!DOCTYPE w [<!ENTITY a "aaaaaaaaaa">' +
    '<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">]><w>&c;</w>';
  const cases = [
    // the file, its bytes, the name the page gives its result, whether it is added
    ['book.xlsx', workbook([good, ['น้ำเดือดที่กี่องศา', '50', '80', '100', 'C']]), 'BOOK.TST', true],
    ['moodle.xml', moodle, 'MOODLE.TST', true],
    // its Thai in TIS-620 or in Windows-874, as each declares; the code page's
    // own quotes read as those, which the font has not
    ['tis620.xml', windows874(moodle.replace('encoding="UTF-8"', 'encoding="TIS-620"')), 'TIS620.TST', true],
    ['thai874.xml', windows874(moodle.replace('encoding="UTF-8"', 'encoding="windows-874"')), 'THAI874.TST', true],
    ['quotes.xml', windows874(moodle.replace('encoding="UTF-8"', 'encoding="windows-874"')
      .replace('<p>12 คูณ 8', '<p>“12” คูณ 8')), 'QUOTES.TST', false],
    ['package.zip', exported('qti', 'math.zip'), 'PACKAGE.TST', true],
    // 17 MiB of sheet in a few KiB of zip: refused by its declared size, never inflated
    ['bomb.xlsx', workbook([good], ' '.repeat(17 << 20)), 'BOMB.TST', false],
    ['laughs.xlsx', workbook([good], '', laughs), 'LAUGHS.TST', false],
  ];
  const context = await browser.createBrowserContext();
  try {
    const page = await s.openPage(context, served.url + 'index.html');
    for (const [name, bytes, output, added] of cases) {
      const native = nativeImport(name, bytes, output);
      assert.strictEqual(native.result !== null, added, name + ' natively: ' + native.messages);
      const st = await drop(page, fileNamed(name, bytes));
      assert.strictEqual(st.refused, !added, name + ': ' + st.report);
      const outcome = added ? '\nAdded as ' + output + '.' : '\nNothing was added.';
      assert.strictEqual(st.report, native.messages + outcome, name);
      if (!added) continue;
      const saved = await page.evaluate((n) => Array.from(window.khosopState.checker.FS.readFile('/saved/' + n)), output);
      assert.deepStrictEqual(Buffer.from(saved), native.result, name + ': the native import\'s bytes');
    }
  } finally {
    await context.close();
  }
});

test('a refused file\'s report says only what happened: nothing written, nothing added', async () => {
  const context = await browser.createBrowserContext();
  try {
    const page = await s.openPage(context, served.url + 'index.html');
    const cases = [
      ['errors.txt', tiny.replace('\nB\n', '\nF\n'), /errors\.txt:20: error:/],
      ['aikerr.txt', 'ข้อใด\nA. หนึ่ง\nB. สอง\nC. สาม\nANSWER: F\n', /error:/],
    ];
    for (const [name, bytes, message] of cases) {
      const st = await drop(page, fileNamed(name, bytes));
      assert.strictEqual(st.refused, true, name);
      assert.match(st.report, message, name);
      assert.match(st.report, /Nothing was added\.$/, name);
      assert.doesNotMatch(st.report, /written to|Added as/, name + ': ' + st.report);
    }
  } finally {
    await context.close();
  }
});

test('several files in one pick: each one\'s outcome in turn, summed up on the notice line, the report in view',
     async () => {
  const context = await browser.createBrowserContext();
  try {
    const page = await s.openPage(context, served.url + 'index.html');
    await page.setViewport({ width: 1366, height: 768 });
    const math = fs.readFileSync(path.join(s.site, '..', 'files', 'MATH.TST'));
    const picks = [
      // the files (name, bytes), each one's outcome in order, the notice
      [[['one.txt', tiny], ['errors.txt', tiny.replace('\nB\n', '\nF\n')], ['TWO.TST', math]],
       [/^one\.txt: [^]*Added as ONE\.TST\./, /^errors\.txt:20: error:[^]*Nothing was added\./, /^TWO\.TST: [^]*Added as TWO\.TST/],
       /Of 3 files, added: one\.txt, TWO\.TST; not added: errors\.txt/],
      [[['bad name.txt', tiny]], [/^bad name\.txt: not added/], /bad name\.txt was not added/],
      [[['three.txt', tiny]], [/^three\.txt: [^]*Added as THREE\.TST\./], /^Added three\.txt\.$/],
    ];
    for (const [files, reports, notice] of picks) {
      const before = await page.evaluate(() => window.khosopState.addsDone);
      const dir = scratch();
      for (const [name, bytes] of files) fs.writeFileSync(path.join(dir, name), bytes);
      await (await page.$('#pick')).uploadFile(...files.map(([name]) => path.join(dir, name)));
      await page.waitForFunction((n) => window.khosopState.addsDone >= n, { timeout: 30000 }, before + files.length);
      const st = await s.stateOf(page);
      const shown = await page.evaluate(() => ({ outcomes: window.khosopState.outcomes,
        top: document.getElementById('report').getBoundingClientRect().top, height: innerHeight }));
      assert.deepStrictEqual(shown.outcomes.map((o) => o.file), files.map(([name]) => name));
      shown.outcomes.forEach((o, i) => assert.match(o.text, reports[i], o.file));
      assert.strictEqual(st.report, shown.outcomes.map((o) => o.text).join('\n\n'), 'the report shows them all in turn');
      assert.match(st.notices[st.notices.length - 1], notice);
      assert.ok(shown.top >= 0 && shown.top < shown.height, 'the report is in view: ' + JSON.stringify(shown));
    }
  } finally {
    await context.close();
  }
});

test('?time= is checked as KHOSOP_TIME is: a real date from 1980 to 2099 and time, else a notice', async () => {
  const context = await browser.createBrowserContext();
  try {
    const cases = [
      ['2024-02-29T23:59:59', true], ['1980-01-01T00:00:00', true], ['2099-12-31T00:00:00', true],
      ['0000-00-00T00:00:00', false], ['9999-99-99T99:99:99', false], ['2023-02-29T10:00:00', false],
      ['2024-03-05T24:00:00', false], ['2024-03-05T09:60:00', false], ['1979-12-31T23:59:59', false],
      ['2100-01-01T00:00:00', false], ['2024-03-05 09:05:07', false], ['', false],
    ];
    for (const [time, taken] of cases) {
      const page = await s.openPage(context, served.url + 'index.html?time=' + encodeURIComponent(time));
      const notices = (await s.stateOf(page)).notices.join('\n');
      if (taken) assert.strictEqual(notices, '', time);
      else assert.match(notices, /\?time= must be YYYY-MM-DDTHH:MM:SS, a real date \(1980 to 2099\)/, time);
      await page.close();
    }
  } finally {
    await context.close();
  }
});

test('the end panel starts again from the keyboard: its button has the focus, Enter and Space start again',
     async () => {
  const context = await browser.createBrowserContext();
  try {
    const page = await s.openPage(context, served.url + 'index.html');
    await s.start(page);
    for (const [key, runs] of [['Enter', 2], ['Space', 3]]) {
      // Esc, Esc: the closing screen, then the end page.
      await s.press(page, 'Esc');
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => window.khosopState.phase === 'ended', { timeout: 30000 });
      assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'restart', key);
      await page.keyboard.press(key);
      await page.waitForFunction(() => window.khosopState.phase === 'running' && window.khosopState.tones.length > 0,
        { timeout: 30000 });
      assert.strictEqual((await s.stateOf(page)).runs, runs, key);
      await s.press(page, 'Space');
    }
  } finally {
    await context.close();
  }
});

test('leaving the page asks first while a test is under way (from its first question until its report), ' +
     'not before nor after', async () => {
  const context = await browser.createBrowserContext();
  try {
    // The keys from the menu (tune skipped), whether a test is then under way.
    const cases = [['', false], ['Enter', true], ['Enter Right Enter', true], ['Enter Ctrl-C y', false],
      ['Enter Ctrl-C y Enter', false]];
    for (const [script, open] of cases) {
      const page = await s.openPage(context, served.url + 'index.html');
      await s.start(page);
      for (const key of s.tokens(script)) await s.press(page, key);
      assert.strictEqual(await page.evaluate(() => window.khosopState.attemptOpen), open, script);
      const asked = new Promise((resolve) => {
        page.once('dialog', async (d) => { resolve(d.type()); await d.accept(); });
        page.once('close', () => resolve('closed'));
      });
      await page.close({ runBeforeUnload: true });
      assert.strictEqual(await asked, open ? 'beforeunload' : 'closed', script);
    }
  } finally {
    await context.close();
  }
});

// ---- the teacher's part of the page, its language, its icon ------------------------

// A page with every address it asks for (asked) from its opening;
// languages: what navigator.languages gives it.
async function openLogged(context, url, languages = null) {
  const page = await context.newPage();
  const asked = [];
  page.on('request', (r) => asked.push(r.url()));
  page.on('pageerror', (e) => console.error('page error:', e.message));
  if (languages) {
    await page.evaluateOnNewDocument((l) => Object.defineProperty(navigator, 'languages', { get: () => l }),
                                     languages);
  }
  await page.goto(url);
  await page.waitForFunction(() => window.khosopState && window.khosopState.ready, { timeout: 60000 });
  return { page, asked };
}

const TeacherPart = 'khosop-teacher.js';
const askedFor = (asked, name) => asked.filter((u) => u.endsWith('/' + name));

test('a learner\'s page loads the program only; the teacher\'s part comes with the first file added, once, ' +
     'from a server and from file://', async () => {
  for (const url of [served.url + 'index.html', 'file://' + path.join(s.site, 'khosop.html')]) {
    const context = await browser.createBrowserContext();
    try {
      const { page, asked } = await openLogged(context, url);
      await s.start(page);
      assert.strictEqual(await page.evaluate(() => window.khosopState.tool), 'none', url);
      assert.deepStrictEqual(askedFor(asked, TeacherPart), [], url);
      for (const name of ['FIRST.txt', 'SECOND.txt']) {
        const st = await drop(page, fileNamed(name, tiny));
        assert.ok(st.files.includes(name.replace('.txt', '.TST')), url + ' ' + name + ': ' + st.report);
      }
      assert.strictEqual(await page.evaluate(() => window.khosopState.tool), 'ready', url);
      assert.strictEqual(askedFor(asked, TeacherPart).length, 1, url);
    } finally {
      await context.close();
    }
  }
});

test('khosop.html alone on a stick: the program runs, a file added is refused naming the part it needs; ' +
     'with that part beside it, the file is added', async () => {
  const stick = scratch();
  fs.copyFileSync(path.join(s.site, 'khosop.html'), path.join(stick, 'khosop.html'));
  const context = await browser.createBrowserContext();
  try {
    const { page } = await openLogged(context, 'file://' + path.join(stick, 'khosop.html'));
    await s.start(page);
    let st = await drop(page, fileNamed('ALONE.txt', tiny));
    assert.ok(st.refused && !st.files.includes('ALONE.TST'), st.report);
    assert.match(st.report, new RegExp('^ALONE\\.txt: not added: .*' + TeacherPart.replace('.', '\\.') +
                                       '.*same folder as the page'));
    assert.match(st.notices[st.notices.length - 1], /ALONE\.txt was not added/);
    assert.strictEqual(await page.evaluate(() => window.khosopState.tool), 'failed');
    fs.copyFileSync(path.join(s.site, TeacherPart), path.join(stick, TeacherPart));
    st = await drop(page, fileNamed('ALONE.txt', tiny));
    assert.ok(!st.refused && st.files.includes('ALONE.TST'), st.report);
  } finally {
    await context.close();
  }
});

test('the teacher\'s section speaks the first of the browser\'s languages that is Thai or English, and so does ' +
     'the page; its button switches and the choice stays', async () => {
  const thaiLetters = /[\u0E01-\u0E5B]/;
  // What the page shows: its language, whether each part of the section in
  // one language shows exactly when that is the page's, and the Thai in the
  // section's visible text and in a refused file's report.
  const shown = async (page) => {
    const seen = await page.evaluate(() => {
      const parts = [...document.querySelectorAll('#teacher [lang]')];
      return { language: window.khosopState.language, html: document.documentElement.lang,
        wrong: parts.filter((e) => (e.getClientRects().length > 0) !== (e.lang === window.khosopState.language))
          .map((e) => e.textContent.trim().slice(0, 40)),
        // Not the report, which says what happened in the language of its time.
        text: [...document.querySelectorAll('#teacher section')].map((e) => e.innerText).join('\n')
          .replace(document.getElementById('report').innerText, '') };
    });
    const st = await drop(page, fileNamed('x.TST', 'x'));
    return { language: seen.language, html: seen.html, wrong: seen.wrong, thaiText: thaiLetters.test(seen.text),
      thaiReport: thaiLetters.test(st.report) };
  };
  const speaking = (language) => ({ language, html: language, wrong: [], thaiText: language === 'th',
    thaiReport: language === 'th' });
  const cases = [[['th-TH', 'th'], 'th'], [['fr-FR', 'th', 'en'], 'th'], [['en-GB', 'th'], 'en'], [['de-DE'], 'en']];
  for (const [languages, language] of cases) {
    const context = await browser.createBrowserContext();
    try {
      const { page } = await openLogged(context, served.url + 'index.html', languages);
      assert.deepStrictEqual(await shown(page), speaking(language), languages.join());
      await page.click('#language');
      const other = language === 'th' ? 'en' : 'th';
      assert.deepStrictEqual(await shown(page), speaking(other), languages.join() + ', switched');
      await page.reload();
      await page.waitForFunction(() => window.khosopState && window.khosopState.ready, { timeout: 60000 });
      assert.deepStrictEqual(await shown(page), speaking(other), languages.join() + ', switched and reloaded');
    } finally {
      await context.close();
    }
  }
});

// The images of an icon file: { size, png }.
function icoImages(bytes) {
  assert.deepStrictEqual([bytes.readUInt16LE(0), bytes.readUInt16LE(2)], [0, 1], 'an icon file');
  const out = [];
  for (let i = 0; i < bytes.readUInt16LE(4); ++i) {
    const at = 6 + 16 * i, size = bytes.readUInt32LE(at + 8), offset = bytes.readUInt32LE(at + 12);
    out.push({ size: bytes[at] || 256, png: bytes.subarray(offset, offset + size) });
  }
  return out;
}

test('the program\'s icon: /favicon.ico holds the native build\'s icons, and the page carries one of them',
     async () => {
  const icons = path.join(s.nativeBuild, 'dist', 'icons');
  const got = await fetch(served.url + 'favicon.ico');
  assert.strictEqual(got.status, 200);
  const images = icoImages(Buffer.from(await got.arrayBuffer()));
  assert.ok(images.length > 0);
  for (const { size, png } of images) {
    assert.ok(png.equals(fs.readFileSync(path.join(icons, 'khosop-' + size + '.png'))), 'the ' + size + '-pixel image');
  }
  const context = await browser.createBrowserContext();
  try {
    for (const url of [served.url + 'index.html', 'file://' + path.join(s.site, 'khosop.html')]) {
      const { page } = await openLogged(context, url);
      const declared = await page.evaluate(() => {
        const link = document.querySelector('link[rel=icon]');
        return { href: link.href, size: link.getAttribute('sizes').split('x')[0] };
      });
      const data = declared.href.match(/^data:image\/png;base64,(.+)$/);
      assert.ok(data, url + ': ' + declared.href.slice(0, 40));
      assert.ok(Buffer.from(data[1], 'base64').equals(fs.readFileSync(path.join(icons, 'khosop-' + declared.size +
                                                                               '.png'))), url);
      await page.close();
    }
  } finally {
    await context.close();
  }
});
