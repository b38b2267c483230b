// The teacher's panel, with ?results= only: opened from a button on the
// start panel (and the end panel), it lists the class records this browser
// keeps (the program's /store/results, read in the checker through
// storage.js), downloads one CSV of them all or each file as it is, and
// removes them after asking; and makes the teacher's report over them, the
// page `khosop-tst results --html` writes, with the tool's own code in the
// teacher's part of the page (tool.js: khosop_results_page, given the test files the page has so that
// the report shows the questions of the tests the records name), and opens
// it in a new tab or offers it as results.html.  The CSV of all is the one
// the teacher's report writes with --csv: one header row, the record's
// columns with a, k and s columns up to the largest number of questions
// (empty beyond a record's own), the records of one test file (by its
// SHA-256) after one another.  A file that is not a whole record is listed with the reason
// and left out of it.  Downloads are Blob URLs; everything from a record is
// put in the page with textContent only; the report escapes them itself.
//
// Published as khosopState.teacher: open, busy (reading or removing),
// listed (for each record file: name, learner, test, score, error), and
// report: building, made (reports asked for and finished, made or not),
// status (the tool's exit status), messages (what it said), url (the
// Blob URL of the last report made, null when none or when it failed),
// opened (whether the browser let the page open its tab).
//
// panels.js calls:
//   open()  at start-up, once the checker is made and the teacher's files
//           and the program's rules are there, before the start panel is ready
(function () {
  const { $, state, notice, say } = khosop;
  const Format = 'khosop-attempt/1';
  const Leading = ['format', 'test', 'test_sha256', 'questions', 'learner', 'station', 'started', 'finished',
    'seconds', 'right', 'percent', 'grade'];
  const AllName = 'khosop-results.csv';
  const ReportDir = '/report';
  const ReportName = 'results.html';
  const report = { building: false, made: 0, status: null, messages: '', url: null, opened: false };
  const teacher = state.teacher = { open: false, busy: false, listed: [], report };

  let kept = [];         // { name, bytes, record (column -> value) or null, error }
  let asking = null;     // the names a removal asks about

  // ---- CSV (RFC 4180, UTF-8 with a byte-order mark) ------------------------------

  function parseCsv(text) {
    if (text.startsWith('\ufeff')) text = text.slice(1);
    const rows = [];
    let row = [], field = '', quoted = false, i = 0, wasQuoted = false;
    while (i < text.length) {
      const c = text[i];
      if (quoted) {
        if (c === '"' && text[i + 1] === '"') { field += '"'; i += 2; continue; }
        if (c === '"') { quoted = false; i += 1; continue; }
        field += c;
        i += 1;
        continue;
      }
      if (c === '"' && field === '' && !wasQuoted) { quoted = wasQuoted = true; i += 1; continue; }
      if (c === ',') { row.push(field); field = ''; wasQuoted = false; i += 1; continue; }
      if (c === '\r' || c === '\n') {
        row.push(field);
        rows.push(row);
        row = [];
        field = '';
        wasQuoted = false;
        i += c === '\r' && text[i + 1] === '\n' ? 2 : 1;
        continue;
      }
      field += c;
      i += 1;
    }
    if (quoted) return null;  // a quoted field that never ends
    if (field !== '' || row.length > 0 || wasQuoted) { row.push(field); rows.push(row); }
    return rows;
  }

  const csvField = (v) => (/[",\r\n]/.test(v) ? '"' + v.replace(/"/g, '""') + '"' : v);
  const csvRow = (values) => values.map(csvField).join(',') + '\r\n';

  // The record's columns by name, or the reason it is not a whole record.
  function readRecord(bytes) {
    let text;
    try { text = new TextDecoder('utf-8', { fatal: true }).decode(bytes); } catch (e) {
      return { error: say('not UTF-8', 'ไม่ใช่ UTF-8') };
    }
    const rows = parseCsv(text);
    if (!rows || rows.length < 1 || rows[0][0] !== 'format') return { error: say('not a class record', 'ไม่ใช่ผลสอบ') };
    if (rows.length !== 2) return { error: say('torn: not one header row and one data row', 'ไม่ครบ: ไม่ใช่หัวตารางหนึ่งแถวกับข้อมูลหนึ่งแถว') };
    const [head, data] = rows;
    if (data[0] !== Format) return { error: say('another format: ', 'รูปแบบอื่น: ') + data[0] };
    if (head.length !== data.length) return { error: say('torn: the data row does not match the header', 'ไม่ครบ: แถวข้อมูลไม่ตรงกับหัวตาราง') };
    const record = {};
    head.forEach((h, i) => { record[h] = data[i]; });
    const n = Number(record.questions);
    const missing = Leading.find((c) => !(c in record));
    if (missing || !Number.isInteger(n) || n < 1) return { error: say('torn: a column is missing', 'ไม่ครบ: ขาดคอลัมน์') };
    for (let q = 1; q <= n; ++q) {
      if (!('a' + q in record) || !('k' + q in record) || !('s' + q in record))
        return { error: say('torn: a column is missing', 'ไม่ครบ: ขาดคอลัมน์') };
    }
    return { record, questions: n };
  }

  // One CSV of every whole record, grouped by test file.
  function allCsv(list) {
    const whole = list.filter((k) => k.record);
    const most = Math.max(0, ...whole.map((k) => k.questions));
    const numbered = (p) => Array.from({ length: most }, (_, i) => p + (i + 1));
    const columns = [...Leading, ...numbered('a'), ...numbered('k'), ...numbered('s')];
    const groups = new Map();
    for (const k of whole) {
      const sha = k.record.test_sha256;
      if (!groups.has(sha)) groups.set(sha, []);
      groups.get(sha).push(k);
    }
    let out = '\ufeff' + csvRow(columns);
    for (const group of groups.values())
      for (const k of group) out += csvRow(columns.map((c) => (c in k.record ? k.record[c] : '')));
    return new TextEncoder().encode(out);
  }

  function download(name, bytes) {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'text/csv' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    // Revoked once the download has surely taken it.
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // ---- the panel -----------------------------------------------------------------

  const element = (tag, text, className) => {
    const e = document.createElement(tag);
    if (text !== undefined) e.textContent = text;
    if (className) e.className = className;
    return e;
  };
  const button = (text, action) => {
    const b = element('button', text);
    b.type = 'button';
    b.addEventListener('click', action);
    return b;
  };

  function scoreOf(r) {
    return r.right + '/' + r.questions + ' (' + r.percent + '%)';
  }

  function show() {
    const body = $('records-rows');
    body.textContent = '';
    teacher.listed = kept.map((k) => ({ name: k.name, learner: k.record ? k.record.learner : null,
      test: k.record ? k.record.test : null, score: k.record ? scoreOf(k.record) : null, error: k.error || null }));
    for (const k of kept) {
      const row = element('tr');
      if (k.record) {
        // 2024-03-05T09:05:07+07:00 as 2024-03-05 09:05
        const when = k.record.started.slice(0, 16).replace('T', ' ');
        row.append(element('td', k.record.learner), element('td', k.record.test), element('td', scoreOf(k.record)),
                   element('td', when, 'when'));
      } else {
        const why = element('td', k.error, 'torn');
        why.colSpan = 4;
        row.append(why);
      }
      const name = element('td', k.name, 'file');
      if (khosop.records.waiting(k.name)) name.append(element('span', say(' (not yet sent)', ' (ยังไม่ได้ส่ง)'), 'unsent'));
      const actions = element('td', undefined, 'actions');
      actions.append(button(say('Download', 'ดาวน์โหลด'), () => download(k.name, k.bytes)),
                     button(say('Remove', 'ลบ'), () => ask([k.name])));
      row.append(name, actions);
      body.append(row);
    }
    const whole = kept.filter((k) => k.record).length;
    $('records-summary').textContent = kept.length === 0
      ? say('No results are kept in this browser.', 'ไม่มีผลสอบเก็บไว้ในเบราว์เซอร์นี้')
      : say(kept.length + (kept.length === 1 ? ' result file' : ' result files') + ' kept in this browser' +
            (whole < kept.length ? ' (' + (kept.length - whole) + ' not whole, left out of the CSV of all)' : '') + '.',
            'ผลสอบ ' + kept.length + ' แฟ้มเก็บไว้ในเบราว์เซอร์นี้' +
            (whole < kept.length ? ' (' + (kept.length - whole) + ' แฟ้มไม่ครบ ไม่รวมในแฟ้ม CSV รวม)' : ''));
    $('records-table').hidden = kept.length === 0;
    $('records-all').disabled = whole === 0;
    $('records-report').disabled = whole === 0 || report.building;
    $('records-remove-all').disabled = kept.length === 0;
    $('records-confirm').hidden = asking === null;
  }

  function ask(names) {
    asking = names;
    const unsent = names.filter((n) => khosop.records.waiting(n)).length;
    $('records-question').textContent =
      say('Remove ' + (names.length === 1 ? names[0] : names.length + ' result files') + ' from this browser? ' +
          'This cannot be undone.' + (unsent ? ' Results not yet sent are still sent to the server.' : ''),
          'ลบ ' + (names.length === 1 ? names[0] : 'ผลสอบ ' + names.length + ' แฟ้ม') + ' ออกจากเบราว์เซอร์นี้หรือไม่ ' +
          'ลบแล้วเอาคืนไม่ได้' + (unsent ? ' ผลสอบที่ยังไม่ได้ส่งจะยังส่งไปยังเครื่องบริการ' : ''));
    show();
    $('records-keep').focus();
  }

  // ---- the teacher's report -------------------------------------------------------

  let reports = 0;

  // The last report's links and messages go when the records may have changed.
  function dropReport() {
    if (report.url) URL.revokeObjectURL(report.url);
    Object.assign(report, { status: null, messages: '', url: null, opened: false });
    $('records-made').hidden = true;
    $('records-messages').hidden = true;
    $('records-messages').textContent = '';
  }

  // The tool (tool.js) writes the page into a scratch folder of its own,
  // from the records as the runs have left them and the test files the page
  // has, copied by their paths in the checker; the page keeps only its bytes.
  function makeReport() {
    if (report.building) return Promise.resolve();
    dropReport();
    report.building = true;
    show();
    const checker = khosop.checker;
    const ResultsDir = khosop.records.ResultsDir;
    return khosop.tool.load().then(() => khosop.storage.useStore(checker.FS, (FS) => {
      const tool = khosop.tool.instance;
      const TFS = tool.FS;
      const { makeTree, removeTree } = khosop.tool;
      const tests = khosop.files.testPaths();
      const copies = [ResultsDir, ...new Set(tests.map((p) => p.slice(0, p.lastIndexOf('/'))))];
      for (const dir of copies) {
        removeTree(TFS, dir);
        makeTree(TFS, dir);
      }
      let names = [];
      try { names = FS.readdir(ResultsDir).filter((n) => FS.isFile(FS.stat(ResultsDir + '/' + n).mode)); } catch (e) {
        /* none yet */
      }
      for (const path of [...names.map((n) => ResultsDir + '/' + n), ...tests]) TFS.writeFile(path, FS.readFile(path));
      makeTree(TFS, ReportDir);
      const dir = ReportDir + '/' + (++reports);
      const output = dir + '/' + ReportName;
      TFS.mkdir(dir);
      try {
        const status = tool.ccall('khosop_results_page', 'number', ['string', 'string', 'string', 'number'],
                                  [ResultsDir, tests.join('\n'), output, khosop.thai ? 1 : 0]);
        const messages = tool.UTF8ToString(tool._khosop_import_report());
        const bytes = TFS.analyzePath(output).exists ? TFS.readFile(output) : null;
        return { changed: false, result: { status, messages, bytes } };
      } finally {
        removeTree(TFS, dir);
        for (const d of copies) removeTree(TFS, d);
      }
    })).then(({ status, messages, bytes }) => {
      Object.assign(report, { status, messages });
      const shown = $('records-messages');
      shown.textContent = messages;
      shown.hidden = messages === '';
      shown.classList.toggle('refused', !bytes);
      if (!bytes) {
        notice(say('The report could not be made.', 'ทำรายงานไม่ได้'));
        return;
      }
      report.url = URL.createObjectURL(new Blob([bytes], { type: 'text/html' }));
      $('records-open-report').href = report.url;
      $('records-save-report').href = report.url;
      $('records-made').hidden = false;
      const tab = window.open(report.url, '_blank');
      if (tab) tab.opener = null;
      report.opened = tab !== null;
      notice(tab ? say('The report is open in a new tab.', 'เปิดรายงานในแท็บใหม่แล้ว')
                 : say('The browser did not let the page open a tab: open the report by its link in the panel.',
                       'เบราว์เซอร์ไม่ให้เปิดแท็บใหม่ เปิดรายงานได้จากลิงก์ในหน้าผลสอบ'));
    }).catch((e) => {
      notice(say('The report could not be made (' + e + ').', 'ทำรายงานไม่ได้ (' + e + ')'));
    }).finally(() => {
      report.building = false;
      report.made += 1;
      show();
    });
  }

  // /store/results as the runs have left it.
  function read() {
    const dir = khosop.records.ResultsDir;
    dropReport();
    teacher.busy = true;
    return khosop.storage.useStore(khosop.checker.FS, (FS) => {
      let names = [];
      try { names = FS.readdir(dir).filter((n) => !n.startsWith('.') && /\.csv$/i.test(n)).sort(); } catch (e) { /* none yet */ }
      return { changed: false, result: names.map((name) => ({ name, bytes: FS.readFile(dir + '/' + name) })) };
    }).then((files) => {
      kept = files.map((f) => ({ ...f, ...readRecord(f.bytes) }));
    }).catch((e) => {
      kept = [];
      notice(say('The results kept in this browser cannot be read (' + e + ').',
                 'อ่านผลสอบที่เก็บไว้ในเบราว์เซอร์นี้ไม่ได้ (' + e + ')'));
    }).finally(() => {
      teacher.busy = false;
      show();
    });
  }

  function remove(names) {
    const dir = khosop.records.ResultsDir;
    asking = null;
    teacher.busy = true;
    show();
    return khosop.storage.useStore(khosop.checker.FS, (FS) => {
      let removed = 0;
      for (const n of names) {
        try { FS.unlink(dir + '/' + n); removed += 1; } catch (e) { /* gone already */ }
      }
      return { changed: removed > 0, result: removed };
    }).then((removed) => {
      notice(say('Removed ' + removed + (removed === 1 ? ' result file' : ' result files') + ' from this browser.',
                 'ลบผลสอบ ' + removed + ' แฟ้มออกจากเบราว์เซอร์นี้แล้ว'));
    }).catch((e) => {
      notice(say('The results could not be removed (' + e + ').', 'ลบผลสอบไม่ได้ (' + e + ')'));
    }).then(read);
  }

  function openPanel() {
    if (teacher.open || state.phase === 'running') return;
    teacher.open = true;
    asking = null;
    $('records-panel').hidden = false;
    $('records-close').focus();
    read();
  }

  function closePanel() {
    teacher.open = false;
    asking = null;
    $('records-panel').hidden = true;
    const back = state.phase === 'start' ? $('start') : null;
    if (back) back.focus();
  }

  khosop.teacher = {
    // Whether a key is the panel's or its button's, not the program's.
    keepsKey(e) {
      return teacher.open || (e.target instanceof Element && e.target.classList.contains('records-open'));
    },

    open() {
      if (!khosop.records.on) return;
      for (const b of document.querySelectorAll('.records-open')) {
        b.hidden = false;
        // Not a click on the start panel, which starts the program.
        b.addEventListener('pointerdown', (e) => e.stopPropagation());
        b.addEventListener('click', (e) => { e.stopPropagation(); openPanel(); });
      }
      $('records-close').addEventListener('click', closePanel);
      $('records-all').addEventListener('click', () => download(AllName, allCsv(kept)));
      $('records-report').addEventListener('click', makeReport);
      $('records-remove-all').addEventListener('click', () => ask(kept.map((k) => k.name)));
      $('records-remove-yes').addEventListener('click', () => remove(asking || []));
      $('records-keep').addEventListener('click', () => { asking = null; show(); });
      document.addEventListener('keydown', (e) => {
        if (teacher.open && e.key === 'Escape') {
          e.preventDefault();
          if (asking) { asking = null; show(); } else closePanel();
        }
      });
    },
  };
})();
