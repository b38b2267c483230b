// The teacher's part of the page: khosop-tst's checks, encoders and report
// (teacher_files.cpp), a module of its own in khosop-teacher.js beside the
// page, with its WebAssembly inside.  A learner's page never loads it: it is
// loaded when a teacher first adds a file or asks for the report, by a
// script element, which a page opened from file:// may also use (it can
// fetch nothing there).  Its instance has a file system of its own: callers
// copy in what the tool reads and copy out what it writes.
// Published: tool ('none', 'loading', 'ready' or 'failed').
(function () {
  const { state, say } = khosop;
  const ScriptName = 'khosop-teacher.js';
  state.tool = 'none';

  let loading = null;
  let instance = null;  // the tool's module, once made

  function loadScript() {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = ScriptName;
      script.onload = () => resolve();
      script.onerror = () => {
        script.remove();
        reject(new Error(say('the teacher\'s part of the page, ' + ScriptName + ', cannot be loaded: it must be ' +
                             'in the same folder as the page', 'โหลดส่วนของครู ' + ScriptName + ' ไม่ได้ ' +
                             'แฟ้มนี้ต้องอยู่ในโฟลเดอร์เดียวกับหน้าเว็บ')));
      };
      document.head.append(script);
    });
  }

  async function make() {
    if (typeof window.createKhosopTeacher !== 'function') await loadScript();
    if (typeof window.createKhosopTeacher !== 'function') {
      throw new Error(say(ScriptName + ' is not the teacher\'s part of this page',
                          ScriptName + ' ไม่ใช่ส่วนของครูของหน้านี้'));
    }
    const module = { print: (l) => console.log(l), printErr: (l) => console.warn(l) };
    await window.createKhosopTeacher(module);
    instance = module;
  }

  // Makes the directory path and the ones above it in FS.
  function makeTree(FS, path) {
    let at = '';
    for (const part of path.split('/').filter((p) => p)) {
      at += '/' + part;
      if (!FS.analyzePath(at).exists) FS.mkdir(at);
    }
  }

  function removeTree(FS, path) {
    if (!FS.analyzePath(path).exists) return;
    if (FS.isDir(FS.stat(path).mode)) {
      for (const n of FS.readdir(path)) if (n !== '.' && n !== '..') removeTree(FS, path + '/' + n);
      FS.rmdir(path);
    } else {
      FS.unlink(path);
    }
  }

  khosop.tool = {
    // Resolves once the tool's instance is made (made once; a failed load
    // may be tried again).  Not to the instance itself, which is thenable.
    load() {
      if (!loading) {
        state.tool = 'loading';
        loading = make().then(() => {
          state.tool = 'ready';
        }, (e) => {
          state.tool = 'failed';
          loading = null;
          throw e;
        });
      }
      return loading;
    },
    get instance() { return instance; },
    makeTree,
    removeTree,
  };
})();
