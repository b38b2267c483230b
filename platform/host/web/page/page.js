// The page around the program, in modules by concern.  Each is a file of
// its own, registers itself as khosop.NAME and publishes its part of the
// page's state on window.khosopState (what the tests and the figures script
// read).  The build joins them, in the order web.cmake lists them, into one
// function whose `khosop` is their namespace (make_shell.cmake): the page
// keeps its script inside, as it must to run from file://.  A module's
// top level runs as the page's script does, before the page's load event;
// modules call each other through khosop only when something happens.
//
//   page.js     what they all share: the parameters, the language, the notice line, the state
//   rules.js    the program's own rules, from its WebAssembly: test file names, the 4:3 picture
//   storage.js  what the browser keeps: the teacher's files, the program's /store
//   screen.js   the canvas: the program's page at 4:3, full screen
//   speaker.js  the speaker, a square wave
//   keys.js     keys to the program as the places of a US keyboard's keys
//   host.js     the host's side (web_host.cpp calls Module.page) and the program's runs
//   files.js    the teacher's files, checked and encoded by khosop-tst's own code
//   records.js  class records: on with ?results=, kept in the browser, sent to a WebDAV collection
//   teacher.js  the teacher's panel: the records kept here, downloaded or removed
//   panels.js   the start and end panels, and the page's start-up
//
// Nothing typed or dropped is ever put into the page as HTML (textContent only).
(function () {
  const thai = (navigator.language || '').toLowerCase().startsWith('th');

  // Published here: ready, phase ('loading', 'start', 'running', 'ended' or
  // 'unsupported'), readyAt, notices (every notice shown, in order).
  const state = window.khosopState = { ready: false, phase: 'loading', readyAt: null, notices: [] };

  Object.assign(khosop, {
    state,
    $: (id) => document.getElementById(id),
    params: new URLSearchParams(location.search),
    thai,
    say: (en, th) => (thai ? th : en),
    // The line beside the buttons, for what the page has to say.
    notice(text) {
      khosop.$('notice').textContent = text;
      state.notices.push(text);
    },
    // An instance of the program's module that never runs the program, made
    // at start-up: the tool's checks, the program's rules, the teacher's files.
    checker: null,
  });
})();
