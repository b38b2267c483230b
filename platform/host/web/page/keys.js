// Keys: each keydown goes to the running program as the key's place (its
// USB usage number) and the US layout's character of that key, so that a
// Thai layout still types the letters and digits the program expects.
// Alt+Enter is full screen; on the start panel any key starts the program
// (but those for the teacher's panel and its button), on the end panel
// Enter or Space starts it again.
// Published: keyAt (the last key's event time).
(function () {
  const { state } = khosop;
  state.keyAt = null;

  // KeyboardEvent.code to the key's USB usage number and the US layout's
  // character of the key.
  const usageOf = {}, usSymbol = {};
  for (let i = 0; i < 26; ++i) {
    const letter = String.fromCharCode(65 + i);
    usageOf['Key' + letter] = 4 + i;
    usSymbol['Key' + letter] = 97 + i;
  }
  for (let i = 1; i <= 9; ++i) { usageOf['Digit' + i] = 29 + i; usSymbol['Digit' + i] = 48 + i; }
  usageOf.Digit0 = 39; usSymbol.Digit0 = 48;
  for (let i = 1; i <= 10; ++i) usageOf['F' + i] = 57 + i;  // F11 and F12 stay the browser's
  for (let i = 1; i <= 9; ++i) usageOf['Numpad' + i] = 88 + i;
  const named = {
    Enter: 40, Escape: 41, Backspace: 42, Tab: 43, Space: 44, Minus: 45, Equal: 46, BracketLeft: 47,
    BracketRight: 48, Backslash: 49, Semicolon: 51, Quote: 52, Backquote: 53, Comma: 54, Period: 55,
    Slash: 56, Insert: 73, Home: 74, PageUp: 75, Delete: 76, End: 77, PageDown: 78, ArrowRight: 79,
    ArrowLeft: 80, ArrowDown: 81, ArrowUp: 82, NumpadDivide: 84, NumpadMultiply: 85, NumpadSubtract: 86,
    NumpadAdd: 87, NumpadEnter: 88, Numpad0: 98, NumpadDecimal: 99, IntlBackslash: 100,
  };
  Object.assign(usageOf, named);
  const symbols = { Space: ' ', Minus: '-', Equal: '=', BracketLeft: '[', BracketRight: ']', Backslash: '\\',
    Semicolon: ';', Quote: "'", Backquote: '`', Comma: ',', Period: '.', Slash: '/', IntlBackslash: '\\' };
  for (const code in symbols) usSymbol[code] = symbols[code].charCodeAt(0);

  document.addEventListener('keydown', (e) => {
    if (khosop.teacher.keepsKey(e)) return;
    if (state.phase === 'start') { e.preventDefault(); khosop.host.run(); return; }
    if (state.phase === 'ended') {
      const again = ['Enter', 'NumpadEnter', 'Space'].includes(e.code) && !e.altKey && !e.ctrlKey && !e.metaKey;
      if (again) {
        e.preventDefault();
        if (!e.repeat) khosop.host.run();
      }
      return;
    }
    const program = khosop.host.program();
    if (state.phase !== 'running' || !program) return;
    if (e.code === 'Enter' && e.altKey && !e.ctrlKey) {
      e.preventDefault();
      if (!e.repeat) khosop.screen.toggleFullScreen();
      return;
    }
    const place = usageOf[e.code];
    if (place === undefined) return;
    e.preventDefault();
    state.keyAt = e.timeStamp;
    const mods = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
                 (e.getModifierState('CapsLock') ? 8 : 0) | (e.getModifierState('NumLock') ? 16 : 0);
    program._khosop_key(usSymbol[e.code] || 0, place, mods);
    khosop.host.keyCame();
  }, true);

  khosop.keys = {};
})();
