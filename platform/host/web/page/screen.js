// The screen: the program's page drawn into the page's canvas as the
// window host shows it, and full screen.  Published: pageWidth and
// pageHeight (the program's page), frames (pages shown), frameAt and
// firstFrameAt (performance.now() of the last and of this run's first).
(function () {
  const { $, state } = khosop;
  const MaxTexture = 4096;  // the canvas's largest side
  Object.assign(state, { frames: 0, frameAt: 0, firstFrameAt: null });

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

    // The program's page as RGBA bytes, or null when it shows none.
    present(pixels, width, height) {
      if (pixels === null) {
        pageShown = false;
      } else {
        if (page.width !== width || page.height !== height) {
          page.width = width; page.height = height;
          pageShown = true;
          layout();
        }
        pageContext.putImageData(new ImageData(new Uint8ClampedArray(pixels), width, height), 0, 0);
        pageShown = true;
      }
      draw();
      state.pageWidth = page.width;
      state.pageHeight = page.height;
      state.frames += 1;
      state.frameAt = performance.now();
      if (state.firstFrameAt === null) state.firstFrameAt = state.frameAt;
    },
  };
})();
