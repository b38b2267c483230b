// The teacher's files: dropped on the page or picked with its button,
// checked and encoded by khosop-tst's own code in the teacher's part of the
// page (tool.js, loaded at the first file; its messages shown as the tool
// prints them), kept in the browser (storage.js) until
// removed from the list, and put into the program's directory of each run
// (and of the running one at once), where one takes a sample's place.
// Another tab's change reaches this one's list and running program.
// Several files picked or dropped at once are handled one after another;
// the report shows each one's outcome in turn, the notice line sums them
// up, and the report is scrolled into view.
// Published: files (the kept names, sorted), unusable (entries kept that
// are not files the program can take: listed apart, for Remove), report
// and refused (the last pick's or drop's messages, and whether a file of
// it was refused), outcomes (each of its files: file, added, text),
// addsDone (files handled), savedLoads (the files loaded again after
// another tab changed them).
(function () {
  const { $, state, say } = khosop;
  const { SavedDir } = khosop.storage;
  const { ProgramDir } = khosop.host;
  const ImportDir = '/import';
  const MaxFileBytes = 256 * 1024;
  Object.assign(state, { files: [], unusable: [], report: '', refused: false, outcomes: [], addsDone: 0,
                         savedLoads: 0 });

  const checkerFS = () => khosop.checker.FS;
  const savedNames = () => khosop.storage.savedNames(checkerFS());

  function shippedNames() {
    return checkerFS().readdir(ProgramDir).filter((n) => n !== '.' && n !== '..');
  }

  // The outcomes of the pick or drop being handled, one a file: { file, added, text }.
  let outcomes = [];
  let handled = '';  // the file being handled

  function showReport(text, refused) {
    outcomes.push({ file: handled, added: !refused, text });
    const all = outcomes.map((o) => o.text).join('\n\n');
    const r = $('report');
    r.textContent = all;
    r.classList.toggle('refused', outcomes.some((o) => !o.added));
    state.report = all;
    state.refused = outcomes.some((o) => !o.added);
    state.outcomes = outcomes.map((o) => ({ ...o }));
  }

  // Where the teacher looks: the notice line, and the report brought into view.
  function tellOutcomes() {
    const added = outcomes.filter((o) => o.added).map((o) => o.file);
    const refused = outcomes.filter((o) => !o.added).map((o) => o.file);
    let text;
    if (outcomes.length === 1) {
      text = added.length ? say('Added ' + added[0] + '.', 'เพิ่ม ' + added[0] + ' แล้ว')
        : say(refused[0] + ' was not added: see the report.', 'ไม่ได้เพิ่ม ' + refused[0] + ' ดูรายงาน');
    } else {
      text = say('Of ' + outcomes.length + ' files, added: ' + (added.join(', ') || 'none') +
                 (refused.length ? '; not added: ' + refused.join(', ') : '') + '. See the report.',
                 'จาก ' + outcomes.length + ' แฟ้ม เพิ่มแล้ว: ' + (added.join(', ') || 'ไม่มี') +
                 (refused.length ? ' ไม่ได้เพิ่ม: ' + refused.join(', ') : '') + ' ดูรายงาน');
    }
    khosop.notice(text);
    $('report').scrollIntoView({ block: 'nearest' });
  }

  function showList() {
    const list = $('list');
    list.textContent = '';
    state.files = savedNames();
    const item = (name, usable) => {
      const item = document.createElement('li');
      const label = document.createElement('span');
      label.textContent = name;
      if (!usable) {
        item.className = 'unusable';
        label.title = say('not a file the program can use', 'ไม่ใช่แฟ้มที่โปรแกรมใช้ได้');
      }
      const remove = document.createElement('button');
      remove.type = 'button';
      remove.textContent = say('Remove', 'ลบ');
      remove.addEventListener('click', () => removeFile(name));
      item.append(label, remove);
      list.append(item);
    };
    for (const name of state.files) item(name, true);
    for (const name of state.unusable) item(name, false);
  }

  // What the browser keeps that the program cannot take: said once, listed for Remove.
  function setUnusable(names) {
    const before = state.unusable.join('/');
    state.unusable = names;
    if (names.length && names.join('/') !== before) {
      khosop.notice(say('Kept in this browser but not a file the program can use (left out): ' + names.join(', ') +
                        '. Remove it from the list.',
                        'มีสิ่งที่เก็บไว้ในเบราว์เซอร์แต่โปรแกรมใช้ไม่ได้ (ไม่ได้ใส่ให้โปรแกรม): ' + names.join(', ') +
                        ' ลบออกจากรายการได้'));
    }
  }

  // The program's directory's copy of a name as /saved, or the sample, now has it.
  function placeCurrent(name) {
    const FS = checkerFS();
    if (savedNames().includes(name)) placeInProgram(name, FS.readFile(SavedDir + '/' + name));
    else placeInProgram(name, shippedNames().includes(name) ? FS.readFile(ProgramDir + '/' + name) : null);
  }

  // After another tab changed the files: this tab's list and running program follow.
  let reloading = Promise.resolve();
  function reload() {
    reloading = reloading.then(async () => {
      const FS = checkerFS();
      const before = new Map(savedNames().map((n) => [n, FS.readFile(SavedDir + '/' + n)]));
      let unusable;
      try { unusable = await khosop.storage.reloadSaved(FS); } catch (e) { return; }
      const after = savedNames();
      const same = (a, b) => a.length === b.length && a.every((x, i) => x === b[i]);
      for (const name of new Set([...before.keys(), ...after])) {
        if (!before.has(name) || !after.includes(name) || !same(before.get(name), FS.readFile(SavedDir + '/' + name)))
          placeCurrent(name);
      }
      setUnusable(unusable);
      showList();
      state.savedLoads += 1;
    });
    return reloading;
  }

  // In the running program's directory too, so that its file list shows it at once.
  function placeInProgram(name, bytes) {
    const program = khosop.host.program();
    if (!program || !program.FS) return;
    try {
      if (bytes) program.FS.writeFile(ProgramDir + '/' + name, bytes);
      else program.FS.unlink(ProgramDir + '/' + name);
    } catch (e) { /* not there */ }
  }

  async function removeFile(name) {
    try {
      await khosop.storage.removeSaved(checkerFS(), name);
    } catch (e) {
      khosop.notice(say(name + ' could not be removed from this browser: ' + e,
                        'ลบ ' + name + ' ออกจากเบราว์เซอร์ไม่ได้: ' + e));
      return;
    }
    state.unusable = state.unusable.filter((n) => n !== name);
    // A sample of the same name comes back.
    placeCurrent(name);
    showList();
    khosop.notice(say('Removed ' + name + '.', 'ลบ ' + name + ' แล้ว'));
  }

  // The name the program will know the file by, or null (rules.js: the
  // program's own rule for a test file's name).
  function programName(dropped) {
    const upper = dropped.toUpperCase();
    let base = null;
    if (upper.endsWith('.TST')) base = upper.slice(0, -4);
    else if (upper.endsWith('.CSV')) base = upper.slice(0, -4);
    else if (upper.endsWith('.XLSX')) base = upper.slice(0, -5);
    else if (upper.endsWith('.GIFT')) base = upper.slice(0, -5);
    else if (upper.endsWith('.XML') || upper.endsWith('.ZIP')) base = upper.slice(0, -4);
    else if (upper.endsWith('.TXT')) {
      const stem = upper.slice(0, -4);
      if (stem === 'HELP.TXT') return { name: 'HELP.TXT' };
      base = stem.endsWith('.TST') ? stem.slice(0, -4) : stem;
    } else return null;
    if (!khosop.rules.testNameFits(base + '.TST')) return null;
    return { name: base + '.TST' };
  }

  function looksBinary(bytes) {
    let control = 0;
    for (const b of bytes) {
      if (b === 0) return true;
      if (b < 32 && b !== 9 && b !== 10 && b !== 13 && b !== 26 && b !== 19) control += 1;
    }
    return control > 8 && control * 50 > bytes.length;
  }

  // A source in UTF-8 with Thai in it: a test file is never valid UTF-8 with Thai letters.
  function isThaiUtf8(bytes) {
    let text;
    try { text = new TextDecoder('utf-8', { fatal: true }).decode(bytes); } catch (e) { return false; }
    return /[\u0E01-\u0E5B]/.test(text);
  }

  let imports = 0;

  async function addFile(file) {
    const refuse = (text) => { showReport(file.name + ': ' + text, true); return false; };
    const target = programName(file.name);
    if (!target) {
      return refuse(say('not added: the program can only use a name of at least 2 and at most 8 letters or digits ' +
                        '(the choice dialog types no other) ending in .TST (or a source NAME.txt or NAME.TST.txt, ' +
                        'or a sheet NAME.csv or NAME.xlsx, a GIFT quiz NAME.gift, a Moodle XML quiz NAME.xml or a QTI ' +
                        'package NAME.zip, which becomes NAME.TST).',
                        'ไม่ได้เพิ่ม: ชื่อแฟ้มต้องยาว 2 ถึง 8 ตัว (ตัวอักษรหรือตัวเลขเท่านั้น ช่องเลือกแฟ้มพิมพ์อย่างอื่นไม่ได้) ลงท้ายด้วย .TST ' +
                        '(หรือแฟ้มต้นฉบับ NAME.txt / NAME.TST.txt ตาราง NAME.csv / NAME.xlsx แบบทดสอบ GIFT ชื่อ NAME.gift ' +
                        'แบบทดสอบ Moodle XML ชื่อ NAME.xml หรือชุด QTI ชื่อ NAME.zip ซึ่งจะเป็น NAME.TST)'));
    }
    if (file.size > MaxFileBytes) {
      return refuse(say('not added: the file is too large (' + file.size + ' bytes; at most ' + MaxFileBytes + ').',
                        'ไม่ได้เพิ่ม: แฟ้มใหญ่เกินไป (' + file.size + ' ไบต์ ไม่เกิน ' + MaxFileBytes + ')'));
    }
    let bytes;
    try { bytes = new Uint8Array(await file.arrayBuffer()); } catch (e) {
      return refuse(say('not added: the file cannot be read.', 'ไม่ได้เพิ่ม: อ่านแฟ้มไม่ได้'));
    }
    // A workbook and a QTI package are zips: the tool says what becomes of them.
    const zipped = /\.(xlsx|zip)$/i.test(file.name);
    if (!zipped && looksBinary(bytes)) {
      return refuse(say('not added: this is not a text file or a test file.',
                        'ไม่ได้เพิ่ม: แฟ้มนี้ไม่ใช่แฟ้มข้อความหรือแฟ้มข้อสอบ'));
    }
    // A source saved as NAME.TST is converted as the source NAME.txt it is.
    let given = file.name, note = '';
    if (/\.TST$/i.test(file.name) && isThaiUtf8(bytes)) {
      given = file.name.slice(0, -4) + '.txt';
      note = say(file.name + ' is a UTF-8 text (a source), not a test file: converted as ' + given +
                 '. Name such a file ' + given + '.\n',
                 file.name + ' เป็นแฟ้มข้อความ UTF-8 (แฟ้มต้นฉบับ) ไม่ใช่แฟ้มข้อสอบ: แปลงเป็นแฟ้มต้นฉบับ ' + given +
                 ' (ควรตั้งชื่อแฟ้มแบบนี้ว่า ' + given + ')\n');
    }
    try {
      await khosop.tool.load();
    } catch (e) {
      return refuse(say('not added: ', 'ไม่ได้เพิ่ม: ') + e.message);
    }
    const tool = khosop.tool.instance;
    const TFS = tool.FS;
    // The tool reads the file by the name the teacher gave it, so its messages name that file.
    const dir = ImportDir + '/' + (++imports);
    khosop.tool.makeTree(TFS, dir);
    // The tool's messages name the result as the program will know it.
    const output = target.name;
    // A workbook, a Moodle quiz or a package goes to import, as `khosop-tst
    // import` takes it (which says what else such a file is); the tool picks
    // the command for the others.
    const command = zipped || /\.xml$/i.test(file.name) ? 'import' : 'auto';
    let status, report, result = null;
    try {
      TFS.writeFile(dir + '/' + given, bytes);
      TFS.chdir(dir);
      status = tool.ccall('khosop_import', 'number', ['string', 'string', 'string', 'number'],
                          [command, given, output, khosop.thai ? 1 : 0]);
      report = note + tool.UTF8ToString(tool._khosop_import_report());
      const written = dir + '/' + output;
      result = TFS.analyzePath(written).exists ? TFS.readFile(written) : null;
    } finally {
      TFS.chdir('/');
      khosop.tool.removeTree(TFS, dir);
    }
    if (status >= 2 || !result) {
      // The tool names the file it wrote for the program; the page keeps none of it.
      const unsaid = (line) => line.replace(/^(.*?): (written to|เขียนลงแฟ้ม) \S+( แล้ว)?: /, '$1: ');
      report = report.split('\n').map(unsaid).join('\n');
      showReport(report + say('\nNothing was added.', '\nไม่ได้เพิ่มแฟ้ม'), true);
      return false;
    }
    const replaced = savedNames().includes(target.name) || shippedNames().includes(target.name);
    try {
      await khosop.storage.putSaved(checkerFS(), target.name, result);
    } catch (e) {
      showReport(report + say('\nNothing was added: it could not be kept in this browser (' + e + ').',
                              '\nไม่ได้เพิ่มแฟ้ม: เก็บไว้ในเบราว์เซอร์นี้ไม่ได้ (' + e + ')'), true);
      return false;
    }
    placeInProgram(target.name, result);
    state.unusable = state.unusable.filter((n) => n !== target.name);
    showList();
    showReport(report + say('\nAdded as ' + target.name + (replaced ? ' (in place of the file of that name).' : '.'),
                            '\nเพิ่มเป็น ' + target.name + (replaced ? ' (แทนแฟ้มชื่อเดียวกัน)' : '')), false);
    return true;
  }

  let adding = Promise.resolve();
  function addFiles(files) {
    if (!files.length) return adding;
    const mine = [];
    for (const f of files) {
      adding = adding.then(() => {
        outcomes = mine;
        handled = f.name;
        return addFile(f);
      }).catch((e) => showReport(f.name + ': ' + e, true));
    }
    adding = adding.then(() => {
      tellOutcomes();
      state.addsDone += files.length;
    });
    return adding;
  }

  $('pick').addEventListener('change', (e) => {
    const files = Array.from(e.target.files || []);
    e.target.value = '';
    if (khosop.checker) addFiles(files);
  });
  window.addEventListener('dragover', (e) => { e.preventDefault(); document.body.classList.add('dragging'); });
  window.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  window.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    if (khosop.checker && e.dataTransfer) addFiles(Array.from(e.dataTransfer.files || []));
  });

  khosop.files = {
    // At start-up, with the teacher's files kept.
    open(unusable) {
      setUnusable(unusable);
      showList();
      khosop.storage.onSavedChange(reload);
    },
    // Whether the program will find a test file of this name (kept or a sample).
    has(name) { return savedNames().includes(name) || shippedNames().includes(name); },
    // Every test file the page has, by its path in the checker: the samples
    // (also one a kept file of its name replaces, which earlier records may
    // name) and the kept files.
    testPaths() {
      const isTest = (n) => /\.TST$/i.test(n);
      return [...shippedNames().filter(isTest).sort().map((n) => ProgramDir + '/' + n),
              ...savedNames().filter(isTest).map((n) => SavedDir + '/' + n)];
    },
    // Each kept file into a new run's directory.
    placeAll(FS, dir) {
      for (const name of savedNames()) {
        try {
          FS.writeFile(dir + '/' + name, checkerFS().readFile(SavedDir + '/' + name));
        } catch (e) {
          khosop.notice(say(name + ' could not be given to the program: ' + e, 'ใส่ ' + name + ' ให้โปรแกรมไม่ได้: ' + e));
        }
      }
    },
  };
})();
