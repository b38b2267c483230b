// What the browser keeps across reloads, in IndexedDB (Emscripten's IDBFS).
//
// The teacher's files: /saved in the checker's file system, filled at
// start-up from IndexedDB (the database IDBFS made for /saved, in its
// layout: one entry a path) and changed there one file at a time, an add
// or a remove after another, so that a tab never writes back a list it
// loaded earlier over what another tab has kept since.  Every tab of the
// page (and every copy of khosop.html the browser gives one store) hears
// of another's change on a BroadcastChannel and loads the files again.
// Only regular files are put into /saved; what else the database holds (a
// folder, an entry with no contents) is named by loadSaved, and
// removeSaved deletes it too.  Published: saving, the changes asked for and
// not done.
//
// The program's own folder: /store in each run's file system, mounted and
// filled before the program's main runs.  When the program has finished a
// write or a move into it, the web host calls Module.page.storeWritten()
// and the folder is kept: one sync at a time; a request while a sync waits
// to begin joins it, one while a sync runs gets another sync after it, so
// that no write is lost.  A new run's folder is filled only after the last
// run's syncs are done.  Published: storeSaving, the syncs asked for and
// not done.
//
// The teacher's panel reads and changes /store in the checker's file system
// (useStore): filled from IndexedDB, changed, kept, in turn with the runs'
// syncs, so that neither undoes what the other wrote.
(function () {
  const { state, notice, say } = khosop;
  const SavedDir = '/saved';
  const StoreDir = '/store';
  Object.assign(state, { saving: 0, storeSaving: 0 });

  // Resolves to the sync's error, or null.
  const sync = (FS, fill) => new Promise((resolve) => FS.syncfs(fill, (err) => resolve(err || null)));

  // IDBFS's database for /saved: its name, version, store and entries.
  const SavedDb = SavedDir, SavedDbVersion = 21, SavedStore = 'FILE_DATA';
  const FileMode = 0o100666;
  const ChannelName = 'khosop-saved';
  let channel = null;
  const listeners = [];

  function openDb() {
    return new Promise((resolve, reject) => {
      const r = indexedDB.open(SavedDb, SavedDbVersion);
      r.onupgradeneeded = () => {
        const store = r.result.objectStoreNames.contains(SavedStore) ? r.transaction.objectStore(SavedStore)
          : r.result.createObjectStore(SavedStore);
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
      };
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
      r.onblocked = () => reject(new Error('the store is held by another version of the page'));
    });
  }

  async function transact(mode, work) {
    const db = await openDb();
    try {
      return await new Promise((resolve, reject) => {
        const t = db.transaction(SavedStore, mode);
        const result = work(t.objectStore(SavedStore));
        t.oncomplete = () => resolve(result);
        t.onerror = () => reject(t.error);
        t.onabort = () => reject(t.error || new Error('aborted'));
      });
    } finally {
      db.close();
    }
  }

  const change = (work) => transact('readwrite', work);

  async function loadSaved(FS) {
    const entries = [];
    await transact('readonly', (store) => {
      const r = store.openCursor();
      r.onsuccess = () => {
        const c = r.result;
        if (!c) return;
        entries.push([c.key, c.value]);
        c.continue();
      };
    });
    const files = new Map(), unusable = new Set();
    for (const [key, value] of entries) {
      if (typeof key !== 'string' || !key.startsWith(SavedDir + '/')) continue;
      const rest = key.slice(SavedDir.length + 1);
      const name = rest.split('/')[0];
      if (!name || name === '.' || name === '..') continue;
      const contents = value && value.contents;
      const regular = value && typeof value.mode === 'number' && (value.mode & 0o170000) === 0o100000;
      if (rest === name && regular && ArrayBuffer.isView(contents)) {
        files.set(name, new Uint8Array(contents.buffer, contents.byteOffset, contents.byteLength));
      } else {
        unusable.add(name);
      }
    }
    for (const name of unusable) files.delete(name);
    for (const n of FS.readdir(SavedDir)) if (n !== '.' && n !== '..') removeTree(FS, SavedDir + '/' + n);
    for (const [name, bytes] of files) {
      try {
        FS.writeFile(SavedDir + '/' + name, bytes);
      } catch (e) {
        unusable.add(name);
      }
    }
    return [...unusable].sort();
  }

  function removeTree(FS, path) {
    if (FS.isDir(FS.stat(path).mode)) {
      for (const n of FS.readdir(path)) if (n !== '.' && n !== '..') removeTree(FS, path + '/' + n);
      FS.rmdir(path);
    } else {
      FS.unlink(path);
    }
  }

  // One change of the files after another; a change is told to the other
  // tabs.  Resolves to the job's result, or rejects with its error.
  let savedJobs = Promise.resolve();
  function savedJob(work, tell = false) {
    state.saving += 1;
    const job = savedJobs.then(work);
    savedJobs = job.catch(() => {}).then(() => {
      state.saving -= 1;
      if (tell && channel) channel.postMessage('changed');
    });
    return job;
  }

  let storeSyncs = Promise.resolve();
  let storeWaiting = null;  // a sync of /store asked for that has not begun
  let checkerStoreMounted = false;

  khosop.storage = {
    SavedDir,
    StoreDir,

    savedNames(FS) {
      return FS.readdir(SavedDir).filter((n) => n !== '.' && n !== '..' &&
                                              FS.isFile(FS.stat(SavedDir + '/' + n).mode)).sort();
    },

    // Fills /saved; resolves to the names of the entries that are not files
    // the program can use (sorted).
    async openSaved(FS) {
      FS.mkdir(SavedDir);
      channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(ChannelName) : null;
      if (channel) channel.onmessage = () => { for (const f of listeners) f(); };
      try {
        return await loadSaved(FS);
      } catch (err) {
        notice(say('Files cannot be kept in this browser (' + err + ').',
                   'เบราว์เซอร์นี้เก็บแฟ้มไว้ไม่ได้ (' + err + ')'));
        return [];
      }
    },

    // /saved again as the database holds it now; resolves as openSaved.
    reloadSaved(FS) { return savedJob(() => loadSaved(FS)); },

    // Keeps one file, or removes one entry (and what is under it): in the
    // database, then in /saved.
    putSaved(FS, name, bytes) {
      return savedJob(async () => {
        await change((store) => store.put({ timestamp: new Date(), mode: FileMode, contents: bytes },
                                          SavedDir + '/' + name));
        FS.writeFile(SavedDir + '/' + name, bytes);
      }, true);
    },
    removeSaved(FS, name) {
      const path = SavedDir + '/' + name;
      return savedJob(async () => {
        await change((store) => {
          store.delete(path);
          store.delete(IDBKeyRange.bound(path + '/', path + '/\uffff'));
        });
        if (FS.analyzePath(path).exists) removeTree(FS, path);
      }, true);
    },

    // f() after another tab has changed the files.
    onSavedChange(f) { listeners.push(f); },

    // From a run's preRun: the program starts once /store is filled.
    // Resolves when it is.
    openStore(module) {
      const FS = module.FS;
      try { FS.mkdir(StoreDir); } catch (e) { /* the build made it */ }
      FS.mount(FS.filesystems.IDBFS, {}, StoreDir);
      module.addRunDependency('store');
      storeSyncs = storeSyncs.then(() => sync(FS, true)).then((err) => {
        if (err) notice(say('The program\'s files cannot be kept in this browser (' + err + ').',
                            'เบราว์เซอร์นี้เก็บแฟ้มของโปรแกรมไว้ไม่ได้ (' + err + ')'));
        module.removeRunDependency('store');
      });
      return storeSyncs;
    },

    keepStore(FS) {
      if (storeWaiting && storeWaiting.FS === FS) return storeWaiting.done;
      const job = { FS };
      storeWaiting = job;
      state.storeSaving += 1;
      job.done = storeSyncs = storeSyncs.then(() => {
        if (storeWaiting === job) storeWaiting = null;
        return sync(FS, false);
      }).then((err) => {
        if (err) notice(say('The program\'s files could not be kept in this browser: ' + err,
                            'เก็บแฟ้มของโปรแกรมไว้ในเบราว์เซอร์นี้ไม่ได้: ' + err));
        state.storeSaving -= 1;
      });
      return job.done;
    },

    // /store in the checker, as the runs have left it: use(FS) reads it and
    // returns { changed, result }; when it changed something, the folder is
    // kept.  Resolves to result (or rejects with the error that stopped it).
    useStore(FS, use) {
      const job = storeSyncs.then(async () => {
        if (!FS.analyzePath(StoreDir).exists) FS.mkdir(StoreDir);
        if (!checkerStoreMounted) {
          FS.mount(FS.filesystems.IDBFS, {}, StoreDir);
          checkerStoreMounted = true;
        }
        let err = await sync(FS, true);
        if (err) throw err;
        const { changed, result } = use(FS);
        if (changed) {
          state.storeSaving += 1;
          err = await sync(FS, false);
          state.storeSaving -= 1;
          if (err) throw err;
        }
        return result;
      });
      storeSyncs = job.catch(() => {});
      return job;
    },
  };
})();
