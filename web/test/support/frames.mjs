// Counts what a page asks of the display, from an init script that runs before the page's own:
// animation frames asked for (requestAnimationFrame calls), frames run (their callbacks) and
// frames drawn (WebGL clears, one a drawn frame), and how many frames ran between the last wake
// (a touch, click, key, resize or visibility change) and the first frame drawn after it. With
// \`__frames.probe\` set to canvas pixels, every drawn frame's colours there are kept in
// \`__frames.seen\`, read back in the frame that drew them (the drawing buffer is not kept).
export const COUNT_FRAMES = `(() => {
  const f = window.__frames = { asked: 0, ran: 0, drawn: 0, wakes: 0, ranSinceWake: -1,
    drawnAfterWake: -1, probe: null, seen: [] };
  let gl = null;
  const pixel = new Uint8Array(4);
  const look = () => {
    if (!f.probe || !gl) return;
    const h = gl.drawingBufferHeight;
    f.seen.push(f.probe.map(([x, y]) => {
      gl.readPixels(Math.round(x), h - 1 - Math.round(y), 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
      return [pixel[0], pixel[1], pixel[2]];
    }));
  };
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => {
    ++f.asked;
    return raf((t) => {
      ++f.ran;
      if (f.ranSinceWake >= 0) ++f.ranSinceWake;
      const drawn = f.drawn;
      cb(t);
      if (f.drawn > drawn) look();
    });
  };
  for (const type of ['touchend', 'click', 'keydown', 'resize', 'visibilitychange'])
    window.addEventListener(type, () => { ++f.wakes; f.ranSinceWake = 0; f.drawnAfterWake = -1; },
      { capture: true });
  for (const Context of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
    if (!Context) continue;
    const clear = Context.prototype.clear;
    Context.prototype.clear = function (mask) {
      ++f.drawn;
      gl = this;
      if (f.ranSinceWake >= 0 && f.drawnAfterWake < 0) f.drawnAfterWake = f.ranSinceWake;
      return clear.call(this, mask);
    };
  }
})();`;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The counters as they stand; reading them calls nothing of the game's.
export async function frames(game) {
  return game.js(() => { const { probe, seen, ...counts } = window.__frames; return counts; });
}

// Waits until the page has asked for no frame for `quiet` ms, then counts over `ms` ms with no
// call into the game: what a still screen costs.
export async function askedWhileStill(game, ms, quiet = 500) {
  let last = await frames(game);
  for (const end = Date.now() + 15000; Date.now() < end;) {
    await sleep(quiet);
    const now = await frames(game);
    if (now.asked === last.asked) break;
    last = now;
  }
  await sleep(ms);
  const after = await frames(game);
  return after.asked - last.asked;
}

// Logical screen points to the canvas's drawing pixels, for \`probe\`.
export async function canvasPixels(game, points) {
  const l = await game.layout();
  const k = l.drawW / l.width;
  return points.map(([x, y]) => [(l.offsetX + x * l.scale) * k, (l.offsetY + y * l.scale) * k]);
}

// Polls the counters (not the game) until the predicate holds.
export async function untilFrames(game, what, predicate, timeout = 10000) {
  const end = Date.now() + timeout;
  for (;;) {
    const f = await frames(game);
    if (predicate(f)) return f;
    if (Date.now() > end) throw new Error(`timed out waiting until ${what} (${JSON.stringify(f)})`);
    await sleep(20);
  }
}
