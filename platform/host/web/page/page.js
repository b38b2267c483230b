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
//   tool.js     the teacher's part: khosop-tst's own code, loaded when a teacher first needs it
//   files.js    the teacher's files, checked and encoded by the teacher's part
//   records.js  class records: on with ?results=, kept in the browser, sent to a WebDAV collection
//   teacher.js  the teacher's panel: the records kept here, downloaded or removed
//   panels.js   the start and end panels, and the page's start-up
//
// Nothing typed or dropped is ever put into the page as HTML (textContent only).
(function () {
  // The page's language: the one chosen with the teacher's section's button
  // (kept in this browser), else the first of the browser's languages that
  // is Thai or English; else English.  The teacher's section shows it only.
  const LanguageKey = 'khosop-language';
  function firstLanguage() {
    try {
      const kept = localStorage.getItem(LanguageKey);
      if (kept === 'th' || kept === 'en') return kept;
    } catch (e) { /* this browser keeps nothing */ }
    const given = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || ''];
    for (const l of given) {
      const primary = String(l).toLowerCase().split('-')[0];
      if (primary === 'th' || primary === 'en') return primary;
    }
    return 'en';
  }
  let thai = firstLanguage() === 'th';
  const showLanguage = () => { document.documentElement.lang = thai ? 'th' : 'en'; };
  showLanguage();

  // Published here: ready, phase ('loading', 'start', 'running', 'ended' or
  // 'unsupported'), readyAt, notices (every notice shown, in order),
  // language ('th' or 'en').
  const state = window.khosopState = { ready: false, phase: 'loading', readyAt: null, notices: [],
                                       language: thai ? 'th' : 'en' };

  document.getElementById('language').addEventListener('click', () => {
    thai = !thai;
    state.language = thai ? 'th' : 'en';
    showLanguage();
    try { localStorage.setItem(LanguageKey, state.language); } catch (e) { /* kept for this page only */ }
  });

  Object.assign(khosop, {
    state,
    $: (id) => document.getElementById(id),
    params: new URLSearchParams(location.search),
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
  Object.defineProperty(khosop, 'thai', { get: () => thai });
})();
