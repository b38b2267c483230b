// The host's side of the program: what web_host.cpp calls as Module.page
// (the screen, the clock, the speaker, the program's state, its waits and
// the end), and the program's runs, each a new instance of the module.
// Reads ?adapter=, ?tune=, ?time= and ?test=.
// Published: idle (the program waits for a key), keysRead, idleCount,
// programMs (the program's own time), firstKeyProgramMs, tones (each speaker
// change of this run: hz, programMs, realMs, audioTime), startAt, runs,
// status (the last run's exit status), program (the running instance),
// attemptOpen (a test is under way: from its first question until its
// report shows; leaving the page then asks first).
(function () {
  const { state, params, notice, say } = khosop;
  const ProgramDir = '/khosop';
  Object.assign(state, { idle: false, keysRead: 0, idleCount: 0, startAt: null, tones: [], runs: 0, status: null,
    program: null, attemptOpen: false });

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
  // as the virtual clock of a headless run does from KHOSOP_TIME, checked
  // as the headless host checks that (checkTime, once the rules are ready).
  let fixedTime = null;

  let program = null;      // the running program's module instance
  let keyWaiter = null;    // wakes the program's sleep when a key comes
  let typeAheadName = '';  // ?test=: the name the program is given at its menu
  let printed = [];

  // The shortest wait: a message to the page itself.
  const channel = new MessageChannel();
  const yielded = [];
  channel.port1.onmessage = () => { const resume = yielded.shift(); if (resume) resume(); };

  function makeHost(module) {
    return {
      present(pixels, x, y, w, h, width, height) { khosop.screen.present(pixels, x, y, w, h, width, height); },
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
        const at = khosop.speaker.change(hz, atMs);
        state.tones.push({ hz, programMs, realMs: performance.now(), audioTime: at });
      },
      state(idle, keysRead, programMs) {
        if (idle && !state.idle) state.idleCount += 1;
        if (keysRead === 1 && state.keysRead === 0) state.firstKeyProgramMs = programMs;
        state.idle = idle;
        state.keysRead = keysRead;
        state.programMs = programMs;
      },
      finish(status) { ended(status); },
      attemptOpen(open) { state.attemptOpen = open; },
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
      // The program has finished a write or a move into /store.
      storeWritten() {
        khosop.storage.keepStore(module.FS);
        khosop.records.storeWritten(module);
      },
    };
  }

  function run() {
    if (state.phase === 'running') return;
    khosop.speaker.start();
    khosop.panels.hide();
    state.phase = 'running';
    state.idle = false;
    state.keysRead = 0;
    state.attemptOpen = false;
    state.tones = [];
    state.status = null;
    state.runs += 1;
    state.startAt = performance.now();
    state.firstFrameAt = null;
    printed = [];
    const args = tuneArgument !== null ? [tuneArgument] : [];
    const m = {
      arguments: args,
      print: (line) => { printed.push(line); console.log(line); },
      printErr: (line) => { printed.push(line); console.warn(line); },
      preRun: [(mod) => {
        mod.ENV.KHOSOP_ADAPTER = adapter;
        khosop.records.prepareRun(mod, khosop.storage.openStore(mod));
      }],
      onRuntimeInitialized() {
        const FS = m.FS;
        try { FS.mkdir(ProgramDir); } catch (e) { /* the packaged files made it */ }
        khosop.files.placeAll(FS, ProgramDir);
        FS.chdir(ProgramDir);
      },
      onAbort: (what) => { printed.push(String(what)); ended(-1); },
    };
    m.page = makeHost(m);
    program = state.program = m;
    createKhosop(m).catch((e) => { printed.push(String(e)); ended(-1); });
  }

  function ended(status) {
    if (state.phase !== 'running') return;
    state.phase = 'ended';
    state.status = status;
    state.attemptOpen = false;
    khosop.speaker.change(0);
    keyWaiter = null;
    program = state.program = null;
    khosop.panels.showEnded(status === 0 ? '' : printed.slice(-5).join('\n'));
  }

  // A reload or a closed tab would lose the learner's attempt: the browser asks first.
  window.addEventListener('beforeunload', (e) => {
    if (state.phase !== 'running' || !state.attemptOpen) return;
    e.preventDefault();
    e.returnValue = '';
  });

  khosop.host = {
    ProgramDir,
    run,
    program: () => program,
    keyCame() { if (keyWaiter) keyWaiter(); },

    // ?time=: a time KHOSOP_TIME would take, or the real clock and a notice.
    checkTime() {
      if (!params.has('time')) return;
      const given = params.get('time');
      if (khosop.rules.startTimeFits(given)) {
        fixedTime = given.match(/\d+/g).map(Number);
        return;
      }
      notice(say('?time= must be YYYY-MM-DDTHH:MM:SS, a real date (1980 to 2099) and time, not "' + given +
                 '": the clock shows the real time.',
                 '?time= ต้องเป็น YYYY-MM-DDTHH:MM:SS วันที่และเวลาที่มีจริง (ปี 1980 ถึง 2099) ไม่ใช่ "' + given +
                 '" นาฬิกาแสดงเวลาจริง'));
    },

    // ?test=NAME: the page types the choice at the menu as a user would,
    // when the program knows the file.
    chooseTest() {
      if (!params.has('test')) return;
      const given = params.get('test');
      let name = given.toUpperCase();
      if (name.endsWith('.TST')) name = name.slice(0, -4);
      const known = khosop.rules.testNameFits(name + '.TST') && khosop.files.has(name + '.TST');
      if (known) typeAheadName = name;
      else notice(say('There is no test file "' + given + '": the program starts with its usual file.',
                      'ไม่พบแฟ้มข้อสอบ "' + given + '" โปรแกรมเริ่มด้วยแฟ้มตามปกติ'));
    },
  };
})();
