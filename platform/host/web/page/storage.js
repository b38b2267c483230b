// What the browser keeps across reloads, in IndexedDB (Emscripten's IDBFS).
//
// The teacher's files: /saved in the checker's file system, filled at
// start-up and kept after every change, one sync after another.
// Published: saving, the syncs asked for and not done.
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

  let savedSyncs = Promise.resolve();
  let storeSyncs = Promise.resolve();
  let storeWaiting = null;  // a sync of /store asked for that has not begun
  let checkerStoreMounted = false;

  khosop.storage = {
    SavedDir,
    StoreDir,

    savedNames(FS) {
      return FS.readdir(SavedDir).filter((n) => n !== '.' && n !== '..').sort();
    },

    async openSaved(FS) {
      FS.mkdir(SavedDir);
      FS.mount(FS.filesystems.IDBFS, {}, SavedDir);
      const err = await sync(FS, true);
      if (err) notice(say('Files cannot be kept in this browser (' + err + ').',
                          'เบราว์เซอร์นี้เก็บแฟ้มไว้ไม่ได้ (' + err + ')'));
    },

    keepSaved(FS) {
      state.saving += 1;
      savedSyncs = savedSyncs.then(() => sync(FS, false)).then((err) => {
        if (err) notice(say('The files could not be kept in this browser: ' + err,
                            'เก็บแฟ้มไว้ในเบราว์เซอร์นี้ไม่ได้: ' + err));
        state.saving -= 1;
      });
      return savedSyncs;
    },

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
