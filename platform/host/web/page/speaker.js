// The speaker: a square-wave oscillator whose changes keep the program's
// timing.  Published: speaker (the object itself, for the figures script).
(function () {
  const speaker = {
    audio: null, oscillator: null, gain: null, offset: null, lastChange: -1e9, rest: null,
    // Browsers start sound only after a key or click: called from one.
    start() {
      if (this.audio) { this.audio.resume(); return; }
      const Audio = window.AudioContext || window.webkitAudioContext;
      if (!Audio) return;
      this.audio = new Audio();
      this.oscillator = this.audio.createOscillator();
      this.oscillator.type = 'square';
      this.gain = this.audio.createGain();
      this.gain.gain.value = 0;
      this.oscillator.connect(this.gain).connect(this.audio.destination);
      this.oscillator.start();
    },
    // Each change is placed on the audio clock at the time it belongs to
    // (atMs, performance.now()'s clock), a fixed lead later, so that the
    // notes keep the program's spacing exactly; the mapping is taken anew
    // after a silence or when it fell behind.  Returns that audio time.
    change(hz, atMs = performance.now()) {
      if (!this.audio) return null;
      // A running audio context costs the processor even when silent, so it
      // rests after a while without a tone, as the window host closes its stream.
      clearTimeout(this.rest);
      if (hz === 0) this.rest = setTimeout(() => { if (this.audio.state === 'running') this.audio.suspend(); }, 2000);
      else if (this.audio.state === 'suspended') this.audio.resume();
      const now = atMs / 1000;
      const Lead = 0.03;
      if (this.offset === null || now + this.offset < this.audio.currentTime + 0.002 ||
          (hz !== 0 && now - this.lastChange > 0.5)) {
        this.offset = this.audio.currentTime - now + Lead;
      }
      this.lastChange = now;
      const at = now + this.offset;
      if (hz !== 0) this.oscillator.frequency.setValueAtTime(hz, at);
      this.gain.gain.setValueAtTime(hz !== 0 ? 0.12 : 0, at);
      return at;
    },
  };
  khosop.speaker = khosop.state.speaker = speaker;
})();
