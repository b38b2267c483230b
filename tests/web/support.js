// What the browser build's tests and figures share: a static server for the
// site, Debian's chromium driven by puppeteer-core, the page's published
// state, runs of the native program's headless host, and palette PNGs.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const http = require('node:http');
const zlib = require('node:zlib');
const { execFileSync } = require('node:child_process');
const puppeteer = require('puppeteer-core');

const source = path.resolve(__dirname, '../..');
const nativeBuild = path.resolve(process.env.KHOSOP_NATIVE_BUILD || path.join(source, 'build'));
const site = path.resolve(process.env.KHOSOP_WEB_SITE || path.join(source, 'build-web/site'));
const chromium = process.env.KHOSOP_CHROMIUM || '/usr/bin/chromium';
const StartTime = '2024-03-05T09:05:07';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.ico': 'image/x-icon', '.png': 'image/png' };

function serve(dir) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(dir, name);
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    resolve({ server, url: 'http://127.0.0.1:' + server.address().port + '/' });
  }));
}

function launch(extra = []) {
  const args = ['--autoplay-policy=no-user-gesture-required', '--disable-background-networking',
    '--disable-component-update', '--disable-default-apps', '--disable-sync', '--no-first-run',
    '--metrics-recording-only', '--disable-domain-reliability', '--mute-audio', '--disable-dev-shm-usage', ...extra];
  // Chromium's sandbox does not run as root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromium, headless: true, args,
    defaultViewport: { width: 800, height: 600 } });
}

// A scratch folder of this run (prefix: its name's beginning), removed
// with all in it when the process ends.
const scratchDirs = [];
function tempDir(prefix) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  scratchDirs.push(dir);
  return dir;
}
process.on('exit', () => {
  for (const dir of scratchDirs) fs.rmSync(dir, { recursive: true, force: true });
});

// ---- the page ------------------------------------------------------------------

// beforeLoad: a function run in the page before its own scripts.
async function openPage(context, url, { beforeLoad } = {}) {
  const page = await context.newPage();
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  // Every wait of the page's, its loading too, is a guard against a hang
  // only: a minute, which a busy machine does not use up.
  page.setDefaultTimeout(60000);
  page.on('pageerror', (e) => console.error('page error:', e.message));
  await page.goto(url);
  await page.waitForFunction(() => window.khosopState && (window.khosopState.ready ||
    window.khosopState.phase === 'unsupported'), { timeout: 60000 });
  return page;
}

const stateOf = (page) => page.evaluate(() => {
  const s = window.khosopState;
  return { phase: s.phase, idle: s.idle, keysRead: s.keysRead, frames: s.frames, files: s.files.slice(),
    report: s.report, refused: s.refused, notices: s.notices.slice(), tones: s.tones.length, runs: s.runs,
    addsDone: s.addsDone };
});

// Starts the program from the start panel and lets the opening tune play
// (skip: a Space after its first note, which the tune drops).
async function start(page, { skipTune = true } = {}) {
  await page.keyboard.press('Space');
  await page.waitForFunction(() => window.khosopState.phase === 'running' && window.khosopState.tones.length > 0,
    { timeout: 60000 });
  if (skipTune) await press(page, 'Space');
  else await page.waitForFunction(() => window.khosopState.idle, { timeout: 60000 });
}

async function settle(page, keysBefore) {
  await page.waitForFunction((n) => window.khosopState.keysRead > n && window.khosopState.idle,
    { timeout: 60000 }, keysBefore);
}

// What the keys of letters type with the Thai (Kedmanee) layout chosen.
const thaiLayout = { a: 'ฟ', e: 'ำ', h: '้', i: 'ร', m: 'ท', n: 'ื', s: 'ห', t: 'ะ', y: 'ั' };

// A letter key pressed while the Thai layout is chosen: KeyboardEvent.key
// is the Thai letter, code the place of the key.
async function pressThai(page, letter) {
  const client = await page.createCDPSession();
  const code = 'Key' + letter.toUpperCase(), vk = letter.toUpperCase().charCodeAt(0);
  const key = thaiLayout[letter];
  await client.send('Input.dispatchKeyEvent', { type: 'keyDown', key, code, text: key, unmodifiedText: key,
    windowsVirtualKeyCode: vk, nativeVirtualKeyCode: vk });
  await client.send('Input.dispatchKeyEvent', { type: 'keyUp', key, code, windowsVirtualKeyCode: vk,
    nativeVirtualKeyCode: vk });
  await client.detach();
}

// One key as the key script names it; waits until the program has read it
// and waits for the next one.  layout 'th': letters come as from a Thai layout.
async function press(page, token, layout = 'us') {
  const before = await page.evaluate(() => window.khosopState.keysRead);
  const names = { Enter: 'Enter', Esc: 'Escape', Tab: 'Tab', Space: 'Space', Backspace: 'Backspace', Left: 'ArrowLeft',
    Right: 'ArrowRight', Up: 'ArrowUp', Down: 'ArrowDown', Home: 'Home', End: 'End', PgUp: 'PageUp', PgDn: 'PageDown' };
  if (/^F([1-9]|10)$/.test(token)) await page.keyboard.press(token);
  else if (names[token]) await page.keyboard.press(names[token]);
  else if (/^Ctrl-[A-Z]$/.test(token)) {
    await page.keyboard.down('Control');
    await page.keyboard.press(token[5].toLowerCase());
    await page.keyboard.up('Control');
  } else if (token.length === 1 && layout === 'th' && thaiLayout[token]) await pressThai(page, token);
  else if (token.length === 1) await page.keyboard.press(token);
  else throw new Error('no key for ' + token);
  await settle(page, before);
}

// The key script's tokens, "text" split into its characters.
function tokens(script) {
  const out = [];
  for (const t of script.match(/"[^"]*"|\S+/g) || []) {
    if (t.startsWith('"')) out.push(...t.slice(1, -1).split(''));
    else out.push(t);
  }
  return out;
}

// The canvas as the page's pixels: every block of the whole-number
// enlargement must be of one colour; returns the page's RGBA and how many
// blocks were not.
async function canvasPage(page) {
  const r = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const img = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const pw = window.khosopState.pageWidth, ph = window.khosopState.pageHeight;
    const sx = canvas.width / pw, sy = canvas.height / ph;
    const out = new Uint8Array(pw * ph * 4);
    let uneven = 0;
    for (let y = 0; y < ph; ++y) {
      for (let x = 0; x < pw; ++x) {
        const at = ((y * sy) * canvas.width + x * sx) * 4;
        for (let k = 0; k < 4; ++k) out[(y * pw + x) * 4 + k] = img[at + k];
        let same = true;
        for (let dy = 0; dy < sy && same; ++dy) {
          for (let dx = 0; dx < sx; ++dx) {
            const b = (((y * sy) + dy) * canvas.width + x * sx + dx) * 4;
            if (img[b] !== img[at] || img[b + 1] !== img[at + 1] || img[b + 2] !== img[at + 2]) { same = false; break; }
          }
        }
        if (!same) uneven += 1;
      }
    }
    let s = '';
    for (let i = 0; i < out.length; i += 0x8000) s += String.fromCharCode.apply(null, out.subarray(i, i + 0x8000));
    return { width: pw, height: ph, sx, sy, uneven, rgba: btoa(s) };
  });
  return { ...r, rgba: Buffer.from(r.rgba, 'base64') };
}

// ---- the headless host ------------------------------------------------------------

function programDir(extra = {}) {
  const dir = tempDir('khosop-web-');
  for (const n of fs.readdirSync(path.join(site, '..', 'files'))) fs.copyFileSync(path.join(site, '..', 'files', n), path.join(dir, n));
  for (const [n, bytes] of Object.entries(extra)) fs.writeFileSync(path.join(dir, n), bytes);
  return dir;
}

// Runs the native program headless in dir; returns its status.
function headless(dir, env) {
  try {
    execFileSync(path.join(nativeBuild, 'khosop'), [], { cwd: dir, stdio: ['ignore', 'pipe', 'pipe'],
      env: { ...process.env, KHOSOP_HOST: 'headless', KHOSOP_TIME: StartTime, ...env } });
    return 0;
  } catch (e) {
    return e.status;
  }
}

// A palette PNG as colour numbers and the RGB of its palette.
function readPng(file) {
  const bytes = fs.readFileSync(file);
  let at = 8, width = 0, height = 0, depth = 0, palette = null;
  const idat = [];
  while (at < bytes.length) {
    const n = bytes.readUInt32BE(at), type = bytes.toString('latin1', at + 4, at + 8), data = bytes.subarray(at + 8, at + 8 + n);
    if (type === 'IHDR') { width = data.readUInt32BE(0); height = data.readUInt32BE(4); depth = data[8]; }
    else if (type === 'PLTE') palette = data;
    else if (type === 'IDAT') idat.push(data);
    at += 12 + n;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const rowBytes = Math.ceil(width * depth / 8);
  const pixels = new Uint8Array(width * height);
  let prev = new Uint8Array(rowBytes);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (rowBytes + 1)];
    const row = Uint8Array.from(raw.subarray(y * (rowBytes + 1) + 1, (y + 1) * (rowBytes + 1)));
    for (let i = 0; i < rowBytes; ++i) {
      const a = i > 0 ? row[i - 1] : 0, b = prev[i], c = i > 0 ? prev[i - 1] : 0;
      if (filter === 1) row[i] = (row[i] + a) & 255;
      else if (filter === 2) row[i] = (row[i] + b) & 255;
      else if (filter === 3) row[i] = (row[i] + ((a + b) >> 1)) & 255;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        row[i] = (row[i] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c)) & 255;
      }
    }
    for (let x = 0; x < width; ++x) {
      const perByte = 8 / depth, byte = row[Math.floor(x / perByte)];
      const shift = 8 - depth * (x % perByte + 1);
      pixels[y * width + x] = (byte >> shift) & ((1 << depth) - 1);
    }
    prev = row;
  }
  return { width, height, pixels, palette };
}

// How many pixels of the canvas differ from the PNG's colours, and the first.
function differences(png, shown) {
  if (png.width !== shown.width || png.height !== shown.height)
    return { count: -1, first: 'size ' + shown.width + 'x' + shown.height + ' against ' + png.width + 'x' + png.height };
  let count = 0, first = null;
  for (let i = 0; i < png.pixels.length; ++i) {
    const p = png.pixels[i] * 3;
    const ok = shown.rgba[i * 4] === png.palette[p] && shown.rgba[i * 4 + 1] === png.palette[p + 1] &&
               shown.rgba[i * 4 + 2] === png.palette[p + 2];
    if (!ok) {
      if (first === null) first = '(' + (i % png.width) + ', ' + Math.floor(i / png.width) + ')';
      count += 1;
    }
  }
  return { count, first };
}

// A zip of these entries ([name, text or bytes]...), each deflated, as a
// spreadsheet program writes one.
const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xFFFFFFFF;
  for (const b of bytes) c = crcTable[(c ^ b) & 255] ^ (c >>> 8);
  return (c ^ 0xFFFFFFFF) >>> 0;
}
function zipOf(entries) {
  const locals = [], centrals = [];
  let offset = 0;
  for (const [name, content] of entries) {
    const data = Buffer.from(content), packed = zlib.deflateRawSync(data), file = Buffer.from(name);
    // Version 2.0, no flags, deflated, no time: the fields both headers share.
    const common = Buffer.alloc(26);
    common.writeUInt16LE(20, 0);
    common.writeUInt16LE(8, 4);
    common.writeUInt32LE(crc32(data), 10);
    common.writeUInt32LE(packed.length, 14);
    common.writeUInt32LE(data.length, 18);
    common.writeUInt16LE(file.length, 22);
    const local = Buffer.concat([Buffer.from('PK\x03\x04', 'latin1'), common, file, packed]);
    const tail = Buffer.alloc(14);
    tail.writeUInt32LE(offset, 10);
    centrals.push(Buffer.concat([Buffer.from('PK\x01\x02\x14\x00', 'latin1'), common, tail, file]));
    locals.push(local);
    offset += local.length;
  }
  const directory = Buffer.concat(centrals), end = Buffer.alloc(22);
  end.write('PK\x05\x06', 0, 'latin1');
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

module.exports = { zipOf, source, nativeBuild, site, StartTime, tempDir, serve, launch, openPage, stateOf, start, press, settle,
  tokens, canvasPage, programDir, headless, readPng, differences };
