// Class records.  Off unless the page has ?results=: then the program
// records each attempt as a file of its own in /store/results, which
// storage.js keeps in IndexedDB.  The program writes a record whole under
// a hidden name (one starting with ".") in that folder and renames it; then
// the web host calls storeWritten.
//
//   ?results=local   the records stay in this browser
//   ?results=URL     also PUT to that WebDAV collection (http or https; a
//                    path such as /results/ is on the page's own server)
//   ?station=NAME    the station's name in the records; else a random id
//                    that this browser keeps (localStorage)
//
// For a URL, each new record waits in a queue in IndexedDB (the database
// khosop-records, which also remembers every record already handled, so
// that none is sent twice) until the server has it: PUT URL/NAME with
// If-None-Match: * (a record is never replaced), one at a time, oldest
// first; 201 or 204 is done, and so is 412 (it is there already).  A
// refusal, a server that cannot be reached or does not answer keeps the
// record waiting and tries again after a pause that doubles, up to
// MaxPauseMs; a new record, or the next page load, tries at once.  Each
// new failure is said once on the notice line; the records line beside it
// says how many wait.  Waiting records go to the URL the page has now, so a
// corrected address takes them.
//
// Published as khosopState.records: mode ('off', 'local' or 'server'), url
// (the collection's address), station, waiting (records not yet on the
// server), sent (records the server took since the page was opened),
// lastError (the last failure's text; null after a success), ready (the
// queue is read).
//
// host.js calls:
//   prepareRun(module, filled)  from a run's preRun; filled resolves once
//                               /store is filled from IndexedDB
//   storeWritten(module)        after the program has finished a write or a
//                               move into /store (storage.js keeps it)
(function () {
  const { $, state, params, notice, say } = khosop;
  const ResultsDir = '/store/results';
  const TimeoutMs = 10000;
  const FirstPauseMs = 1000;
  const MaxPauseMs = 30000;
  const StationKey = 'khosop-station';
  // The program's record names: test, start time, station, random part.
  const SendableName = /^[A-Za-z0-9_-]+\.csv$/;
  const isRecordName = (n) => !n.startsWith('.') && /\.csv$/i.test(n);

  const records = state.records = { mode: 'off', url: null, station: null, waiting: 0, sent: 0, lastError: null,
    ready: false };

  // ---- the mode ----------------------------------------------------------------

  let collection = null;  // URL object, ending in "/"
  if (params.has('results')) {
    const given = params.get('results');
    records.mode = 'local';
    if (given !== 'local') {
      let url = null;
      if (/^[a-z][a-z0-9+.-]*:/i.test(given) || given.startsWith('/')) {
        try { url = new URL(given, location.href); } catch (e) { url = null; }
      }
      if (url && (url.protocol === 'http:' || url.protocol === 'https:')) {
        url.hash = '';
        url.search = '';
        if (!url.pathname.endsWith('/')) url.pathname += '/';
        collection = url;
        records.mode = 'server';
        records.url = url.href;
      } else {
        notice(say('?results=' + given + ' is not an http or https address (nor "local"): ' +
                   'the results are kept in this browser only.',
                   '?results=' + given + ' ไม่ใช่ที่อยู่ http หรือ https (หรือ "local") ' +
                   'ผลสอบจึงเก็บไว้ในเบราว์เซอร์นี้เท่านั้น'));
      }
    }
  }

  function randomHex(digits) {
    const bytes = crypto.getRandomValues(new Uint8Array(Math.ceil(digits / 2)));
    return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('').slice(0, digits);
  }

  function stationName() {
    const given = params.get('station');
    if (given) return given;
    try {
      let id = localStorage.getItem(StationKey);
      if (!id) {
        id = 'web-' + randomHex(8);
        localStorage.setItem(StationKey, id);
      }
      return id;
    } catch (e) {
      return 'web-' + randomHex(8);  // this browser keeps nothing: a new id each load
    }
  }
  if (records.mode !== 'off') records.station = stationName();

  // ---- the records line --------------------------------------------------------

  function showLine() {
    const line = $('records');
    if (records.mode === 'off') return;
    line.hidden = false;
    if (records.mode === 'local') {
      line.textContent = say('Results are kept in this browser.', 'ผลสอบเก็บไว้ในเบราว์เซอร์นี้');
    } else if (records.waiting > 0) {
      line.textContent = say(records.waiting + (records.waiting === 1 ? ' result waits' : ' results wait') +
                             ' to be sent to ' + records.url,
                             'ผลสอบ ' + records.waiting + ' รายการรอส่งไปยัง ' + records.url);
    } else {
      line.textContent = say('Results are sent to ' + records.url + ' (' + records.sent + ' so far).',
                             'ผลสอบส่งไปยัง ' + records.url + ' แล้ว (' + records.sent + ' รายการ)');
    }
    line.classList.toggle('waiting', records.mode === 'server' && records.waiting > 0);
  }

  // ---- what this browser knows of its records (IndexedDB) ------------------------
  //
  // One entry a record, by file name: { name, waiting: true, bytes, queuedAt }
  // while it waits for the server, { name, waiting: false } once handled.

  const DbName = 'khosop-records';
  const Entries = 'records';
  const known = new Map();  // name -> entry, as in the database
  let db = null;

  function request(r) {
    return new Promise((resolve, reject) => {
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
  }

  async function openDb() {
    try {
      const r = indexedDB.open(DbName, 1);
      r.onupgradeneeded = () => r.result.createObjectStore(Entries, { keyPath: 'name' });
      db = await request(r);
      const all = await request(db.transaction(Entries).objectStore(Entries).getAll());
      for (const e of all) known.set(e.name, e);
    } catch (e) {
      db = null;
      notice(say('This browser cannot keep the queue of results (' + e + '): results not yet sent are lost ' +
                 'when the page is closed.',
                 'เบราว์เซอร์นี้เก็บคิวผลสอบไว้ไม่ได้ (' + e + ') ผลสอบที่ยังไม่ได้ส่งจะหายเมื่อปิดหน้านี้'));
    }
  }

  // Writes entry unless the database has one of that name already (another
  // page of this browser may have written it); resolves to the entry kept.
  async function remember(entry) {
    if (!db) { if (!known.has(entry.name)) known.set(entry.name, entry); return known.get(entry.name); }
    const store = db.transaction(Entries, 'readwrite').objectStore(Entries);
    const there = await request(store.get(entry.name));
    if (there) { known.set(there.name, there); return there; }
    await request(store.put(entry));
    known.set(entry.name, entry);
    return entry;
  }

  async function handled(name) {
    const entry = { name, waiting: false };
    known.set(name, entry);
    if (db) await request(db.transaction(Entries, 'readwrite').objectStore(Entries).put(entry));
  }

  function countWaiting() {
    let n = 0;
    for (const e of known.values()) if (e.waiting) n += 1;
    records.waiting = n;
    showLine();
  }

  // The records in the program's folder that this browser has not handled:
  // for a URL they wait for the server; else they are only remembered, so
  // that a page opened later with a URL does not send them.
  let looking = Promise.resolve();
  function lookForNew(FS) {
    looking = looking.then(async () => {
      let names;
      try { names = FS.readdir(ResultsDir).filter(isRecordName); } catch (e) { return; }
      let added = false;
      for (const name of names.sort()) {
        if (known.has(name)) continue;
        let entry = { name, waiting: false };
        if (records.mode === 'server' && !SendableName.test(name)) {
          notice(say(name + ' is not sent: the program does not make a record of such a name.',
                     'ไม่ได้ส่ง ' + name + ': โปรแกรมไม่ได้ตั้งชื่อผลสอบเช่นนี้'));
        } else if (records.mode === 'server') {
          let bytes;
          try { bytes = FS.readFile(ResultsDir + '/' + name); } catch (e) { continue; }
          entry = { name, waiting: true, bytes, queuedAt: Date.now() };
        }
        try {
          entry = await remember(entry);
        } catch (e) {
          notice(say('A result could not be queued in this browser (' + e + ').',
                     'เก็บผลสอบเข้าคิวในเบราว์เซอร์นี้ไม่ได้ (' + e + ')'));
          continue;
        }
        if (entry.waiting) added = true;
      }
      countWaiting();
      if (added) sendNow();
    });
    return looking;
  }

  // ---- sending -------------------------------------------------------------------

  const failureText = {
    401: (s) => say('The results server refuses the results (HTTP ' + s + '): this page may not write there.',
                    'เครื่องบริการผลสอบไม่รับผลสอบ (HTTP ' + s + ') หน้านี้ไม่มีสิทธิ์เขียนที่นั่น'),
    405: (s) => say('The results server does not take results at ' + records.url + ' (HTTP 405): ' +
                    'WebDAV PUT must be on for that address.',
                    'เครื่องบริการผลสอบไม่รับผลสอบที่ ' + records.url + ' (HTTP 405) ต้องเปิดใช้ WebDAV PUT ที่นั่น'),
    507: (s) => say('The results server is full (HTTP 507).', 'เครื่องบริการผลสอบเต็ม (HTTP 507)'),
  };
  failureText[403] = failureText[401];

  function unreachableText() {
    const other = collection.origin !== location.origin;
    return say('The results server cannot be reached at ' + records.url +
               (other ? ' (another server than the page\'s must allow this page to write: CORS).' : '.'),
               'ติดต่อเครื่องบริการผลสอบที่ ' + records.url + ' ไม่ได้' +
               (other ? ' (เครื่องอื่นที่ไม่ใช่เครื่องของหน้านี้ต้องอนุญาตให้หน้านี้เขียน: CORS)' : ''));
  }

  // Resolves to null when the server has the record, else to what failed.
  async function put(entry) {
    const abort = new AbortController();
    const timer = setTimeout(() => abort.abort(), TimeoutMs);
    try {
      const response = await fetch(new URL(encodeURIComponent(entry.name), collection), {
        method: 'PUT', body: entry.bytes, signal: abort.signal, cache: 'no-store', credentials: 'same-origin',
        headers: { 'If-None-Match': '*', 'Content-Type': 'text/csv' } });
      const s = response.status;
      if (s === 200 || s === 201 || s === 204 || s === 412) return null;
      if (failureText[s]) return failureText[s](s);
      return say('The results server answered HTTP ' + s + '.', 'เครื่องบริการผลสอบตอบ HTTP ' + s);
    } catch (e) {
      if (abort.signal.aborted) {
        return say('The results server did not answer within ' + TimeoutMs / 1000 + ' seconds.',
                   'เครื่องบริการผลสอบไม่ตอบภายใน ' + TimeoutMs / 1000 + ' วินาที');
      }
      return unreachableText();
    } finally {
      clearTimeout(timer);
    }
  }

  let sending = false, again = false, retry = null, failures = 0, lastSaid = null;

  function oldestWaiting() {
    let oldest = null;
    for (const e of known.values()) {
      if (!e.waiting) continue;
      if (!oldest || e.queuedAt < oldest.queuedAt || (e.queuedAt === oldest.queuedAt && e.name < oldest.name)) oldest = e;
    }
    return oldest;
  }

  async function sendNow() {
    if (records.mode !== 'server' || !records.ready) return;
    if (sending) { again = true; return; }
    sending = true;
    if (retry !== null) { clearTimeout(retry); retry = null; }
    try {
      do {
        again = false;
        for (let entry = oldestWaiting(); entry; entry = oldestWaiting()) {
          const failed = await put(entry);
          if (failed) {
            failures += 1;
            records.lastError = failed;
            if (failed !== lastSaid) {
              notice(failed + say(' The results wait in this browser and are sent again later.',
                                  ' ผลสอบรออยู่ในเบราว์เซอร์นี้ และจะส่งอีกครั้งภายหลัง'));
              lastSaid = failed;
            }
            const pause = Math.min(MaxPauseMs, FirstPauseMs * 2 ** (failures - 1)) * (0.75 + Math.random() * 0.5);
            retry = setTimeout(() => { retry = null; sendNow(); }, pause);
            again = false;
            return;
          }
          failures = 0;
          lastSaid = null;
          records.lastError = null;
          records.sent += 1;
          try { await handled(entry.name); } catch (e) { /* sent again next time: the server says 412 */ }
          countWaiting();
        }
      } while (again);
    } finally {
      sending = false;
      countWaiting();
    }
  }

  const opened = records.mode === 'off' ? Promise.resolve() : openDb().then(() => {
    records.ready = true;
    countWaiting();
    sendNow();
  });
  showLine();

  khosop.records = {
    ResultsDir,
    get on() { return records.mode !== 'off'; },
    // Whether the record of this name still waits for the server.
    waiting(name) { const e = known.get(name); return Boolean(e && e.waiting); },

    prepareRun(module, filled) {
      if (records.mode === 'off') return;
      module.ENV.KHOSOP_RESULTS = ResultsDir;
      module.ENV.KHOSOP_STATION = records.station;
      // The folder is made once /store is filled (a folder made before
      // would not survive the filling), and the program starts after.
      module.addRunDependency('records');
      Promise.all([filled, opened]).then(() => {
        const FS = module.FS;
        if (!FS.analyzePath(ResultsDir).exists) {
          FS.mkdir(ResultsDir);
          khosop.storage.keepStore(FS);
        }
        // A record a page closed before it was queued.
        return lookForNew(FS);
      }).catch((e) => {
        notice(say('The folder for the results cannot be made (' + e + '): this run records nothing.',
                   'สร้างโฟลเดอร์สำหรับผลสอบไม่ได้ (' + e + ') รอบนี้จะไม่บันทึกผลสอบ'));
      }).finally(() => module.removeRunDependency('records'));
    },

    storeWritten(module) {
      if (records.mode === 'off') return;
      lookForNew(module.FS);
    },
  };
})();
