// The program's own rules where the page needs them: called in the
// checker's instance of the WebAssembly (page_rules.cpp), so that the page
// keeps no copies of them.  Usable once the checker is made (`ready`).
(function () {
  let module = null;

  khosop.rules = {
    use(instance) { module = instance; },
    get ready() { return module !== null; },

    // Whether the program can know a test file by name (upper case, with .TST).
    testNameFits(name) {
      return module.ccall('khosop_test_name_fits', 'number', ['string'], [name]) !== 0;
    },

    // Whether text is a start time the headless host takes as KHOSOP_TIME.
    startTimeFits(text) {
      return module.ccall('khosop_start_time_fits', 'number', ['string'], [text]) !== 0;
    },

    // The window host's picture for an area of width x height device pixels:
    // the largest 4:3 box, and the whole-number enlargements (scaleX, scaleY)
    // of the page that reach at least its size, at most maxTexture on a side.
    fitPicture(width, height, pageWidth, pageHeight, maxTexture) {
      const at = module._khosop_fit_picture(width, height, pageWidth, pageHeight, maxTexture) >> 2;
      const fit = module.HEAP32.subarray(at, at + 4);
      return { width: fit[0], height: fit[1], scaleX: fit[2], scaleY: fit[3] };
    },
  };
})();
