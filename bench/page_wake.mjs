// Whether resting audio delays what a player sees or hears, in chromium at phone size (390 x 844,
// pixel ratio 3, touch): on the board, a touch opens the leave-match dialog, alternately 1 s after
// the last sound (audio awake) and 6 s after it (audio resting, where the page rests it). For each
// touch: how long the page's touchend handlers ran, the game's frames and the milliseconds from
// the touch to the first frame and to the first drawn frame, whether that first frame was held by
// the 30-a-second cap (a draw less than 30 ms before it), and for the click's sound, how long
// after the touch the audio context ran and how much of the clip can be heard. Run it on a build
// without the rest (--dist) for the same figures where audio never rests. For people, never a test.
// Usage: taskset -c CORES node bench/page_wake.mjs [--pairs N] [--dist DIR]
import { Game, PHONE, dist as defaultDist, launch, serve } from '../web/test/support/page.mjs';
import { option } from './options.mjs';

const pairs = Number(option('--pairs', 10));
const dir = option('--dist', defaultDist);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Every touch a trial: what ran between it and the first draw after it, and the clip it started.
const WATCH = `(() => {
  const w = window.__wake = { trials: [], lastDraw: -1e9 };
  const open = () => { const t = w.trials[w.trials.length - 1]; return t && t.drawMs === undefined ? t : null; };
  addEventListener('touchend', () => {
    const at = performance.now();
    w.trials.push({ at, sinceDraw: at - w.lastDraw, frames: 0 });
  }, { capture: true });
  addEventListener('touchend', () => { const t = w.trials[w.trials.length - 1]; t.handlerMs = performance.now() - t.at; });
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((time) => {
    const t = open();
    if (t && ++t.frames === 1) { t.firstFrameMs = performance.now() - t.at; t.heldByCap = performance.now() - w.lastDraw < 30; }
    cb(time);
  });
  const clear = WebGLRenderingContext.prototype.clear;
  WebGLRenderingContext.prototype.clear = function (mask) {
    const t = open();
    w.lastDraw = performance.now();
    if (t) t.drawMs = w.lastDraw - t.at;
    return clear.call(this, mask);
  };
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (when = 0, ...rest) {
    const ctx = this.context, t = w.trials[w.trials.length - 1];
    if (t && !t.clip) {
      const c = t.clip = { state: ctx.state, ctxTime: ctx.currentTime, when, dur: this.buffer ? this.buffer.duration : 0 };
      if (ctx.state !== 'running') {
        const ran = () => { if (ctx.state === 'running' && c.runMs === undefined) c.runMs = performance.now() - t.at; };
        ctx.addEventListener('statechange', ran);
      } else c.runMs = 0;
      this.addEventListener('ended', () => { c.endedCtxTime = ctx.currentTime; });
    }
    return start.call(this, when, ...rest);
  };
})();`;

// The share of a clip heard: from its start time (or where the context was when it started) to
// its end.
const heard = (c) => (c && c.dur > 0 ? Math.max(0, Math.min(c.when + c.dur, c.endedCtxTime ?? -1) -
  Math.max(c.when, c.ctxTime)) / c.dur : NaN);

async function run(browser, url) {
  const context = await browser.newContext(PHONE);
  await context.addInitScript(WATCH);
  const game = new Game(await context.newPage());
  const out = { awake: [], resting: [] };
  try {
    await game.open(url);
    await game.tapButton('four_player', 'touch');
    await game.until('the board is loaded', (d) => d.scene === 'Crossboard' && d.pending.tweens.length === 0);
    for (let i = 0; i < 2 * pairs; ++i) {
      const kind = i % 2 ? 'resting' : 'awake';
      // The dialog closed by a touch (its sound is the last one), then the quiet stretch.
      await sleep(kind === 'awake' ? 1000 : 6000);
      const state = await game.audioState();
      await game.tapButton('ExitMethod', 'touch');
      await game.until('the dialog is open', (d) => d.objects.confirmScreen.shown);
      await game.waitFor('the dialog is drawn and its clip has ended', () => {
        const t = window.__wake.trials[window.__wake.trials.length - 1];
        return t.drawMs !== undefined && t.clip && t.clip.endedCtxTime !== undefined;
      }, null, 10000);
      const trial = await game.js(() => window.__wake.trials[window.__wake.trials.length - 1]);
      out[kind].push({ ...trial, state });
      await game.tapButton('noMethod', 'touch');
      await game.until('the dialog is closed', (d) => !d.objects.confirmScreen.shown);
    }
    return out;
  } finally {
    await context.close();
  }
}

const median = (v) => { const s = [...v].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const range = (v, digits = 1) => `${median(v).toFixed(digits)} (${Math.min(...v).toFixed(digits)}-${Math.max(...v).toFixed(digits)})`;

const server = await serve(dir);
const browser = await launch();
try {
  const seen = await run(browser, server.url);
  console.log(`${dir}: ${pairs} pairs of touches at 390 x 844, medians (min-max):`);
  console.log('| touch | audio at the touch | touchend handlers, ms | frames to the first draw | to the first frame, ms | to the first draw, ms | first frame held by the cap | clip: context ran after, ms | clip heard |');
  console.log('|---|---|---|---|---|---|---|---|---|');
  for (const [kind, runs] of Object.entries(seen)) {
    const states = [...new Set(runs.map((x) => x.state))].join(', ');
    const held = runs.filter((x) => x.heldByCap).length;
    console.log(`| ${kind === 'awake' ? '1 s' : '6 s'} after a sound | ${states} | ${range(runs.map((x) => x.handlerMs), 2)} | ` +
      `${range(runs.map((x) => x.frames), 0)} | ${range(runs.map((x) => x.firstFrameMs))} | ${range(runs.map((x) => x.drawMs))} | ` +
      `${held} of ${runs.length} | ${range(runs.map((x) => x.clip?.runMs ?? NaN))} | ${range(runs.map((x) => 100 * heard(x.clip)), 0)} % |`);
  }
} finally {
  await browser.close();
  await server.close();
}
