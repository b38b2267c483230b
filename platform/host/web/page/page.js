// The page around the program: the start panel, the canvas, keys, the
// speaker, the teacher's files and the end panel.  The program's host
// (web_host.cpp) calls the functions of `host` below; nothing typed or
// dropped is ever put into the page as HTML (textContent only).
(function () {
  'use strict';

  const $ = (id) => document.getElementById(id);
  const params = new URLSearchParams(location.search);
  const thai = (navigator.language || '').toLowerCase().startsWith('th');
  const ProgramDir = '/khosop';
  const SavedDir = '/saved';
  const ImportDir = '/import';
  const MaxFileBytes = 256 * 1024;
  const BufferKeys = 15;

  // What tests (and the figures script) read: the page publishes its state here.
  const state = window.khosopState = {
    ready: false, phase: 'loading', idle: false, keysRead: 0, idleCount: 0, frames: 0,
    frameAt: 0, firstFrameAt: null, startAt: null, readyAt: null, keyAt: null, saving: 0, tones: [], files: [], notices: [], report: '', refused: false, runs: 0, status: null,
  };

  const say = (en, th) => (thai ? th : en);

  function notice(text) {
    $('notice').textContent = text;
    state.notices.push(text);
  }

  function showReport(text, refused) {
    const r = $('report');
    r.textContent = text;
    r.classList.toggle('refused', refused);
    state.report = text;
    state.refused = refused;
  }

  // ---- parameters -----------------------------------------------------------

  let adapter = 'vga';
  if (params.has('adapter')) {
    const a = params.get('adapter').toLowerCase();
    if (a === 'vga' || a === 'hercules') adapter = a;
    else notice(say('Unknown adapter "' + params.get('adapter') + '": vga or hercules; the program starts with vga.',
                    'ไม่รู้จักจอ "' + params.get('adapter') + '" (vga หรือ hercules): เริ่มด้วย vga'));
  }
  const tuneArgument = params.get('tune');
  // For tests that compare screens with the headless host: the clock starts
  // at this time (YYYY-MM-DDTHH:MM:SS) and moves with the program's own time,
  // as the virtual clock of a headless run does from KHOSOP_TIME.
  let fixedTime = null;
  {
    const m = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})$/.exec(params.get('time') || '');
    if (m) fixedTime = m.slice(1).map(Number);
  }

  // ---- the screen -------------------------------------------------------------

  const canvas = $('canvas');
  const context = canvas.getContext('2d', { alpha: false });
  const page = document.createElement('canvas');  // the program's page, one pixel a pixel
  const pageContext = page.getContext('2d', { alpha: false });
  let pageShown = false;

  // The window host's picture: the largest 4:3 box, the page enlarged by
  // whole numbers to at least its size (nearest neighbour), then shrunk
  // smoothly into it by the browser.
  function layout() {
    const area = $('screen').getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const W = Math.max(1, Math.round(area.width * ratio)), H = Math.max(1, Math.round(area.height * ratio));
    let w, h;
    if (W * 3 >= H * 4) { h = H; w = Math.floor((H * 4 + 1) / 3); } else { w = W; h = Math.floor((W * 3 + 2) / 4); }
    w = Math.min(w, W); h = Math.min(h, H);
    const pw = page.width, ph = page.height;
    const factor = (p, shown) => Math.max(1, Math.min(Math.ceil(shown / p), Math.floor(4096 / p)));
    const cw = pw * factor(pw, w), ch = ph * factor(ph, h);
    if (canvas.width !== cw || canvas.height !== ch) { canvas.width = cw; canvas.height = ch; }
    canvas.style.width = (w / ratio) + 'px';
    canvas.style.height = (h / ratio) + 'px';
    draw();
  }

  function draw() {
    context.imageSmoothingEnabled = false;
    context.fillStyle = '#000';
    context.fillRect(0, 0, canvas.width, canvas.height);
    if (pageShown) context.drawImage(page, 0, 0, canvas.width, canvas.height);
  }

  new ResizeObserver(layout).observe($('screen'));

  // ---- the speaker ------------------------------------------------------------

  const speaker = {
    audio: null, oscillator: null, gain: null, offset: null, lastChange: -1e9, rest: null,
    start() {
      if (this.audio) { this.audio.resume(); return; }
      const Audio = window.AudioContext || window.webkitAudioContext;
      if (!Audio) return;
      this.audio = new Audio();
      this.oscillator = this.audio.createOscillator();
      this.oscillator.type = 'square';
      this.gain = this.audio.createGain();
      this.gain.gain.value = 0;
      this.oscillator.connect(this.gain).connect(this.audio.destination);
      this.oscillator.start();
    },
    // Each change is placed on the audio clock at the time it belongs to
    // (atMs, performance.now()'s clock), a fixed lead later, so that the
    // notes keep the program's spacing exactly; the mapping is taken anew
    // after a silence or when it fell behind.
    change(hz, atMs = performance.now()) {
      if (!this.audio) return null;
      // A running audio context costs the processor even when silent, so it
      // rests after a while without a tone, as the window host closes its stream.
      clearTimeout(this.rest);
      if (hz === 0) this.rest = setTimeout(() => { if (this.audio.state === 'running') this.audio.suspend(); }, 2000);
      else if (this.audio.state === 'suspended') this.audio.resume();
      const now = atMs / 1000;
      const Lead = 0.03;
      if (this.offset === null || now + this.offset < this.audio.currentTime + 0.002 ||
          (hz !== 0 && now - this.lastChange > 0.5)) {
        this.offset = this.audio.currentTime - now + Lead;
      }
      this.lastChange = now;
      const at = now + this.offset;
      if (hz !== 0) this.oscillator.frequency.setValueAtTime(hz, at);
      this.gain.gain.setValueAtTime(hz !== 0 ? 0.12 : 0, at);
      return at;
    },
  };
  state.speaker = speaker;

  // ---- keys -------------------------------------------------------------------

  // KeyboardEvent.code to the key's USB usage number and the US layout's
  // character of the key: the program gets the physical key, so that a
  // Thai layout still types the letters and digits it expects.
  const usageOf = {}, usSymbol = {};
  for (let i = 0; i < 26; ++i) {
    const letter = String.fromCharCode(65 + i);
    usageOf['Key' + letter] = 4 + i;
    usSymbol['Key' + letter] = 97 + i;
  }
  for (let i = 1; i <= 9; ++i) { usageOf['Digit' + i] = 29 + i; usSymbol['Digit' + i] = 48 + i; }
  usageOf.Digit0 = 39; usSymbol.Digit0 = 48;
  for (let i = 1; i <= 10; ++i) usageOf['F' + i] = 57 + i;  // F11 and F12 stay the browser's
  for (let i = 1; i <= 9; ++i) usageOf['Numpad' + i] = 88 + i;
  const named = {
    Enter: 40, Escape: 41, Backspace: 42, Tab: 43, Space: 44, Minus: 45, Equal: 46, BracketLeft: 47,
    BracketRight: 48, Backslash: 49, Semicolon: 51, Quote: 52, Backquote: 53, Comma: 54, Period: 55,
    Slash: 56, Insert: 73, Home: 74, PageUp: 75, Delete: 76, End: 77, PageDown: 78, ArrowRight: 79,
    ArrowLeft: 80, ArrowDown: 81, ArrowUp: 82, NumpadDivide: 84, NumpadMultiply: 85, NumpadSubtract: 86,
    NumpadAdd: 87, NumpadEnter: 88, Numpad0: 98, NumpadDecimal: 99, IntlBackslash: 100,
  };
  Object.assign(usageOf, named);
  const symbols = { Space: ' ', Minus: '-', Equal: '=', BracketLeft: '[', BracketRight: ']', Backslash: '\\',
    Semicolon: ';', Quote: "'", Backquote: '`', Comma: ',', Period: '.', Slash: '/', IntlBackslash: '\\' };
  for (const code in symbols) usSymbol[code] = symbols[code].charCodeAt(0);

  let program = null;     // the running program's module instance
  let keyWaiter = null;   // wakes the program's sleep when a key comes

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if ($('screen').requestFullscreen) $('screen').requestFullscreen().catch(() => {});
  }

  document.addEventListener('keydown', (e) => {
    if (state.phase === 'start') { e.preventDefault(); startProgram(); return; }
    if (state.phase !== 'running' || !program) return;
    if (e.code === 'Enter' && e.altKey && !e.ctrlKey) { e.preventDefault(); if (!e.repeat) toggleFullScreen(); return; }
    const place = usageOf[e.code];
    if (place === undefined) return;
    e.preventDefault();
    state.keyAt = e.timeStamp;
    const mods = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
                 (e.getModifierState('CapsLock') ? 8 : 0) | (e.getModifierState('NumLock') ? 16 : 0);
    program._khosop_key(usSymbol[e.code] || 0, place, mods);
    if (keyWaiter) keyWaiter();
  }, true);

  $('fullscreen').addEventListener('click', (e) => { e.currentTarget.blur(); toggleFullScreen(); });

  // ---- waiting ------------------------------------------------------------------

  const channel = new MessageChannel();
  const yielded = [];
  channel.port1.onmessage = () => { const resume = yielded.shift(); if (resume) resume(); };

  // ---- the host's side ------------------------------------------------------------

  let typeAheadName = '';

  function makeHost() {
    return {
      present(pixels, width, height) {
        if (pixels === null) {
          pageShown = false;
        } else {
          if (page.width !== width || page.height !== height) {
            page.width = width; page.height = height;
            pageShown = true;
            layout();
          }
          pageContext.putImageData(new ImageData(new Uint8ClampedArray(pixels), width, height), 0, 0);
          pageShown = true;
        }
        draw();
        state.pageWidth = page.width;
        state.pageHeight = page.height;
        state.frames += 1;
        state.frameAt = performance.now();
        if (state.firstFrameAt === null) state.firstFrameAt = state.frameAt;
      },
      localTime(out, programMs) {
        let f;
        if (fixedTime) {
          const [y, mo, d, h, mi, s] = fixedTime;
          const t = new Date(Date.UTC(y, mo - 1, d, h, mi, s) + Math.floor(programMs));
          f = [t.getUTCFullYear(), t.getUTCMonth() + 1, t.getUTCDate(), t.getUTCDay(), t.getUTCHours(),
               t.getUTCMinutes(), t.getUTCSeconds(), Math.floor(t.getUTCMilliseconds() / 10)];
        } else {
          const t = new Date();
          f = [t.getFullYear(), t.getMonth() + 1, t.getDate(), t.getDay(), t.getHours(), t.getMinutes(),
               t.getSeconds(), Math.floor(t.getMilliseconds() / 10)];
        }
        for (let i = 0; i < 8; ++i) out[i] = f[i];
      },
      tone(hz, atMs, programMs) {
        const at = speaker.change(hz, atMs);
        state.tones.push({ hz, programMs, realMs: performance.now(), audioTime: at });
      },
      state(idle, keysRead, programMs) {
        if (idle && !state.idle) state.idleCount += 1;
        if (keysRead === 1 && state.keysRead === 0) state.firstKeyProgramMs = programMs;
        state.idle = idle;
        state.keysRead = keysRead;
        state.programMs = programMs;
      },
      finish(status) { programEnded(status); },
      typeAhead() { const n = typeAheadName; typeAheadName = ''; return n; },
      sleep(ms, wakeOnKey) {
        return new Promise((resolve) => {
          let timer = null;
          const wake = () => {
            if (timer !== null) clearTimeout(timer);
            if (keyWaiter === wake) keyWaiter = null;
            resolve();
          };
          if (ms >= 0) timer = setTimeout(wake, ms);
          if (wakeOnKey) keyWaiter = wake;
        });
      },
      yieldBriefly() {
        return new Promise((resolve) => { yielded.push(resolve); channel.port2.postMessage(0); });
      },
    };
  }

  // ---- the program ------------------------------------------------------------------

  let printed = [];
  let checker = null;  // an instance that never runs the program: the tool's checks and the saved files

  function startProgram() {
    if (state.phase === 'running') return;
    speaker.start();
    $('start').hidden = true;
    $('ended').hidden = true;
    state.phase = 'running';
    state.idle = false;
    state.keysRead = 0;
    state.tones = [];
    state.status = null;
    state.runs += 1;
    state.startAt = performance.now();
    state.firstFrameAt = null;
    printed = [];
    const args = tuneArgument !== null ? [tuneArgument] : [];
    const m = {
      arguments: args,
      page: makeHost(),
      print: (line) => { printed.push(line); console.log(line); },
      printErr: (line) => { printed.push(line); console.warn(line); },
      preRun: [(mod) => { mod.ENV.KHOSOP_ADAPTER = adapter; }],
      onRuntimeInitialized() {
        const FS = m.FS;
        try { FS.mkdir(ProgramDir); } catch (e) { /* the packaged files made it */ }
        for (const name of savedNames()) FS.writeFile(ProgramDir + '/' + name, checker.FS.readFile(SavedDir + '/' + name));
        FS.chdir(ProgramDir);
      },
      onAbort: (what) => { printed.push(String(what)); programEnded(-1); },
    };
    program = m;
    createKhosop(m).catch((e) => { printed.push(String(e)); programEnded(-1); });
  }

  function programEnded(status) {
    if (state.phase !== 'running') return;
    state.phase = 'ended';
    state.status = status;
    speaker.change(0);
    keyWaiter = null;
    program = null;
    const log = $('endlog');
    log.textContent = status === 0 ? '' : printed.slice(-5).join('\n');
    $('ended').hidden = false;
  }

  $('restart').addEventListener('click', () => startProgram());
  $('start').addEventListener('pointerdown', (e) => { e.preventDefault(); startProgram(); });

  // ---- the teacher's files ----------------------------------------------------------

  function shippedNames() {
    return checker.FS.readdir(ProgramDir).filter((n) => n !== '.' && n !== '..');
  }

  function savedNames() {
    return checker.FS.readdir(SavedDir).filter((n) => n !== '.' && n !== '..').sort();
  }

  let syncing = Promise.resolve();
  function persist() {
    state.saving += 1;
    syncing = syncing.then(() => new Promise((resolve) => {
      checker.FS.syncfs(false, (err) => {
        if (err) notice(say('The files could not be kept in this browser: ' + err,
                            'เก็บแฟ้มไว้ในเบราว์เซอร์นี้ไม่ได้: ' + err));
        state.saving -= 1;
        resolve();
      });
    }));
    return syncing;
  }

  function showList() {
    const list = $('list');
    list.textContent = '';
    state.files = savedNames();
    for (const name of state.files) {
      const item = document.createElement('li');
      const label = document.createElement('span');
      label.textContent = name;
      const remove = document.createElement('button');
      remove.type = 'button';
      remove.textContent = say('Remove', 'ลบ');
      remove.addEventListener('click', () => removeFile(name));
      item.append(label, remove);
      list.append(item);
    }
  }

  // In the running program's directory too, so that its file list shows it at once.
  function placeInProgram(name, bytes) {
    if (!program || !program.FS) return;
    try {
      if (bytes) program.FS.writeFile(ProgramDir + '/' + name, bytes);
      else program.FS.unlink(ProgramDir + '/' + name);
    } catch (e) { /* not there */ }
  }

  function removeFile(name) {
    try { checker.FS.unlink(SavedDir + '/' + name); } catch (e) { return; }
    // A sample of the same name comes back.
    const shipped = shippedNames().includes(name) ? checker.FS.readFile(ProgramDir + '/' + name) : null;
    placeInProgram(name, shipped);
    showList();
    notice(say('Removed ' + name + '.', 'ลบ ' + name + ' แล้ว'));
    return persist();
  }

  // The name the program will know the file by, or null: 8.3 as DOS had
  // it, letters, digits, - and _ (the choice dialog types it).
  function programName(dropped) {
    const upper = dropped.toUpperCase();
    let base = null, kind = null;
    if (upper.endsWith('.TST')) { base = upper.slice(0, -4); kind = 'tst'; }
    else if (upper.endsWith('.TXT')) {
      const stem = upper.slice(0, -4);
      if (stem === 'HELP.TXT') return { name: 'HELP.TXT', kind: 'source' };
      base = stem.endsWith('.TST') ? stem.slice(0, -4) : stem;
      kind = 'source';
    } else return null;
    if (!/^[A-Z0-9_-]{1,8}$/.test(base)) return null;
    return { name: base + '.TST', kind };
  }

  function looksBinary(bytes) {
    let control = 0;
    for (const b of bytes) {
      if (b === 0) return true;
      if (b < 32 && b !== 9 && b !== 10 && b !== 13 && b !== 26 && b !== 19) control += 1;
    }
    return control > 8 && control * 50 > bytes.length;
  }

  async function addFile(file) {
    const refuse = (text) => { showReport(file.name + ': ' + text, true); return false; };
    const target = programName(file.name);
    if (!target) {
      return refuse(say('not added: the program can only use a name of at most 8 letters, digits, - or _ ' +
                        'ending in .TST (or a source NAME.txt or NAME.TST.txt, which becomes NAME.TST).',
                        'ไม่ได้เพิ่ม: ชื่อแฟ้มต้องยาวไม่เกิน 8 ตัว (ตัวอักษร ตัวเลข - หรือ _) ลงท้ายด้วย .TST ' +
                        '(หรือแฟ้มต้นฉบับ NAME.txt / NAME.TST.txt ซึ่งจะเป็น NAME.TST)'));
    }
    if (file.size > MaxFileBytes) {
      return refuse(say('not added: the file is too large (' + file.size + ' bytes; at most ' + MaxFileBytes + ').',
                        'ไม่ได้เพิ่ม: แฟ้มใหญ่เกินไป (' + file.size + ' ไบต์ ไม่เกิน ' + MaxFileBytes + ')'));
    }
    let bytes;
    try { bytes = new Uint8Array(await file.arrayBuffer()); } catch (e) {
      return refuse(say('not added: the file cannot be read.', 'ไม่ได้เพิ่ม: อ่านแฟ้มไม่ได้'));
    }
    if (looksBinary(bytes)) {
      return refuse(say('not added: this is not a text file or a test file.',
                        'ไม่ได้เพิ่ม: แฟ้มนี้ไม่ใช่แฟ้มข้อความหรือแฟ้มข้อสอบ'));
    }
    const FS = checker.FS;
    // The tool reads the file by the name the teacher gave it, so its messages name that file.
    const dir = ImportDir + '/' + (++imports);
    FS.mkdir(dir);
    // The tool's messages name the result as the program will know it.
    const output = target.name;
    let status, report, result = null;
    try {
      FS.writeFile(dir + '/' + file.name, bytes);
      FS.chdir(dir);
      status = checker.ccall('khosop_import', 'number', ['string', 'string', 'string', 'number'],
                             ['auto', file.name, output, thai ? 1 : 0]);
      report = checker.UTF8ToString(checker._khosop_import_report());
      const written = dir + '/' + output;
      result = FS.analyzePath(written).exists ? FS.readFile(written) : null;
    } finally {
      FS.chdir('/');
      removeTree(dir);
    }
    if (status >= 2 || !result) {
      showReport(report + say('\nNothing was added.', '\nไม่ได้เพิ่มแฟ้ม'), true);
      return false;
    }
    const replaced = savedNames().includes(target.name) || shippedNames().includes(target.name);
    FS.writeFile(SavedDir + '/' + target.name, result);
    placeInProgram(target.name, result);
    showList();
    showReport(report + say('\nAdded as ' + target.name + (replaced ? ' (in place of the file of that name).' : '.'),
                            '\nเพิ่มเป็น ' + target.name + (replaced ? ' (แทนแฟ้มชื่อเดียวกัน)' : '')), false);
    await persist();
    return true;
  }

  function removeTree(dir) {
    const FS = checker.FS;
    for (const n of FS.readdir(dir)) if (n !== '.' && n !== '..') FS.unlink(dir + '/' + n);
    FS.rmdir(dir);
  }

  let imports = 0;
  let adding = Promise.resolve();
  function addFiles(files) {
    for (const f of files) adding = adding.then(() => addFile(f)).catch((e) => showReport(String(e), true));
    adding = adding.then(() => { state.addsDone = (state.addsDone || 0) + files.length; });
    return adding;
  }
  state.addsDone = 0;

  $('pick').addEventListener('change', (e) => {
    const files = Array.from(e.target.files || []);
    e.target.value = '';
    if (checker) addFiles(files);
  });
  window.addEventListener('dragover', (e) => { e.preventDefault(); document.body.classList.add('dragging'); });
  window.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  window.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    if (checker && e.dataTransfer) addFiles(Array.from(e.dataTransfer.files || []));
  });

  // ---- start ----------------------------------------------------------------------

  function testParameter() {
    if (!params.has('test')) return;
    const given = params.get('test');
    let name = given.toUpperCase();
    if (name.endsWith('.TST')) name = name.slice(0, -4);
    const known = /^[A-Z0-9_-]{1,8}$/.test(name) &&
                  (savedNames().includes(name + '.TST') || shippedNames().includes(name + '.TST'));
    if (known) typeAheadName = name;
    else notice(say('There is no test file "' + given + '": the program starts with its usual file.',
                    'ไม่พบแฟ้มข้อสอบ "' + given + '" โปรแกรมเริ่มด้วยแฟ้มตามปกติ'));
  }

  window.addEventListener('load', async () => {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function' ||
        typeof createKhosop !== 'function') {
      $('start').hidden = true;
      $('nowasm').hidden = false;
      state.phase = 'unsupported';
      return;
    }
    const c = { noInitialRun: true, print: (l) => console.log(l), printErr: (l) => console.warn(l) };
    await createKhosop(c);
    checker = c;
    state.checker = c;  // for the figures script: the saved files as the tool wrote them
    const FS = c.FS;
    FS.mkdir(SavedDir);
    FS.mkdir(ImportDir);
    FS.mount(FS.filesystems.IDBFS, {}, SavedDir);
    await new Promise((resolve) => FS.syncfs(true, (err) => {
      if (err) notice(say('Files cannot be kept in this browser (' + err + ').',
                          'เบราว์เซอร์นี้เก็บแฟ้มไว้ไม่ได้ (' + err + ')'));
      resolve();
    }));
    showList();
    testParameter();
    state.phase = 'start';
    state.readyAt = performance.now();
    state.ready = true;
  });
})();
