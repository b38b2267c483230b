// The screen: the program's page drawn into the page's canvas as the
// window host shows it, and full screen.  Published: pageWidth and
// pageHeight (the program's page), frames (pages shown), frameBox (the part
// of the page the last one drew: x, y, width, height, and whole when it drew
// all of it), frameAt and firstFrameAt (performance.now() of the last and of
// this run's first).
(function () {
  const { $, state } = khosop;
  const MaxTexture = 4096;  // the canvas's largest side
  Object.assign(state, { frames: 0, frameBox: null, frameAt: 0, firstFrameAt: null });

  const canvas = $('canvas');
  const context = canvas.getContext('2d', { alpha: false });
  const page = document.createElement('canvas');  // the program's page, one pixel a pixel
  const pageContext = page.getContext('2d', { alpha: false });
  let pageShown = false;

  // The window host's picture: the largest 4:3 box, the page enlarged by
  // whole numbers to at least its size (nearest neighbour), then shrunk
  // smoothly into it by the browser.  The rules come with the checker.
  function layout() {
    if (!khosop.rules.ready) return;
    const area = $('screen').getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const W = Math.max(1, Math.round(area.width * ratio)), H = Math.max(1, Math.round(area.height * ratio));
    const fit = khosop.rules.fitPicture(W, H, page.width, page.height, MaxTexture);
    const cw = page.width * fit.scaleX, ch = page.height * fit.scaleY;
    if (canvas.width !== cw || canvas.height !== ch) { canvas.width = cw; canvas.height = ch; }
    canvas.style.width = (fit.width / ratio) + 'px';
    canvas.style.height = (fit.height / ratio) + 'px';
    draw();
  }

  function draw() {
    context.imageSmoothingEnabled = false;
    context.fillStyle = '#000';
    context.fillRect(0, 0, canvas.width, canvas.height);
    if (pageShown) context.drawImage(page, 0, 0, canvas.width, canvas.height);
  }

  new ResizeObserver(layout).observe($('screen'));

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if ($('screen').requestFullscreen) $('screen').requestFullscreen().catch(() => {});
  }
  $('fullscreen').addEventListener('click', (e) => { e.currentTarget.blur(); toggleFullScreen(); });

  khosop.screen = {
    layout,
    toggleFullScreen,

    // The box (x, y, w, h) of the program's page (width x height) that
    // changed, as RGBA bytes, or null when it shows no page.  The box goes
    // into the page canvas and, enlarged by the same whole numbers, into the
    // same part of the visible one; the first page, a new size and a page
    // after none are drawn whole.
    present(pixels, x, y, w, h, width, height) {
      let whole = true;
      if (pixels === null) {
        pageShown = false;
      } else {
        whole = !pageShown || (w === width && h === height);
        if (page.width !== width || page.height !== height) {
          page.width = width; page.height = height;
          pageShown = true;
          whole = true;
          layout();
        }
        pageContext.putImageData(new ImageData(pixels, w, h), x, y);
        pageShown = true;
      }
      const sx = canvas.width / page.width, sy = canvas.height / page.height;
      if (whole || !Number.isInteger(sx) || !Number.isInteger(sy)) {
        whole = true;
        draw();
      } else {
        context.imageSmoothingEnabled = false;
        context.drawImage(page, x, y, w, h, x * sx, y * sy, w * sx, h * sy);
      }
      state.pageWidth = page.width;
      state.pageHeight = page.height;
      state.frameBox = whole ? { x: 0, y: 0, width: page.width, height: page.height, whole }
        : { x, y, width: w, height: h, whole };
      state.frames += 1;
      state.frameAt = performance.now();
      if (state.firstFrameAt === null) state.firstFrameAt = state.frameAt;
    },
  };
})();
