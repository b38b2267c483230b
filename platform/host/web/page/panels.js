// The start panel (a key or click starts the program, and with it the
// sound, which browsers allow only then), the end panel with its button to
// start again (focused: Enter or Space starts again, keys.js), the panel for a browser without WebAssembly, and the page's
// start-up: the checker instance, the program's rules, the teacher's files,
// ?test=; then the start panel is ready (phase 'start', ready, readyAt).
(function () {
  const { $, state } = khosop;

  $('restart').addEventListener('click', () => khosop.host.run());
  $('start').addEventListener('pointerdown', (e) => { e.preventDefault(); khosop.host.run(); });

  khosop.panels = {
    hide() {
      $('start').hidden = true;
      $('ended').hidden = true;
    },
    // log: what the program said last, when it did not end as it should.
    showEnded(log) {
      $('endlog').textContent = log;
      $('ended').hidden = false;
      $('restart').focus();
    },
  };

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
    khosop.checker = c;
    state.checker = c;  // for the figures script: the saved files as the tool wrote them
    khosop.rules.use(c);
    khosop.screen.layout();
    khosop.files.open(await khosop.storage.openSaved(c.FS));
    khosop.host.checkTime();
    khosop.host.chooseTest();
    khosop.teacher.open();
    state.phase = 'start';
    state.readyAt = performance.now();
    state.ready = true;
  });
})();
