// What the page costs while nothing moves, in chromium at phone size (390 x 844, pixel ratio 3,
// touch): the animation frames it asks for over 5 s and chromium's CPU (all its processes) over
// 10 s, on the menu, a still board (also with Wake Lock missing, so the screen-awake video plays)
// and a board waiting for a token tap, against a blank page that clears one WebGL canvas once,
// measured in the same run; then the frames asked for and drawn during one token move of six
// squares. A benchmark for people, never a test.
// Usage: node bench/page_idle.mjs [--rounds N] [--dist DIR]   (needs web/test's npm packages)
import { readFileSync, readdirSync } from 'node:fs';
import { Game, PHONE, dist as defaultDist, launch, serve } from '../web/test/support/page.mjs';
import { option } from './options.mjs';
import { COUNT_FRAMES, frames } from '../web/test/support/frames.mjs';

const rounds = Number(option('--rounds', 1));
const dir = option('--dist', defaultDist);
const FRAMES_MS = 5000, CPU_MS = 10000;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// CPU ticks of every process below this one (chromium and its helpers), by pid.
const TICK = 100;  // USER_HZ on Linux
function ticksBelow(root) {
  const parent = new Map(), ticks = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(name), Number(f[1]));
      ticks.set(Number(name), Number(f[11]) + Number(f[12]));
    } catch { /* gone meanwhile */ }
  }
  const below = new Map();
  for (const [pid, t] of ticks) {
    for (let p = parent.get(pid); p; p = parent.get(p))
      if (p === root) { below.set(pid, t); break; }
  }
  return below;
}
async function cpuPercent(ms) {
  const a = ticksBelow(process.pid);
  const start = process.hrtime.bigint();
  await sleep(ms);
  const b = ticksBelow(process.pid);
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  let used = 0;
  for (const [pid, t] of b) used += t - (a.get(pid) ?? 0);
  return (100 * used) / TICK / seconds;
}

const BLANK = `<!doctype html><html><body style="margin:0;background:#1e1e28">
<canvas id="c" style="display:block;width:100vw;height:100vh"></canvas><script>
const c = document.getElementById('c');
c.width = innerWidth * devicePixelRatio; c.height = innerHeight * devicePixelRatio;
const gl = c.getContext('webgl');
gl.clearColor(0.12, 0.12, 0.16, 1); gl.clear(gl.COLOR_BUFFER_BIT);
</script></body></html>`;

function controlShown(game, pattern) {
  return game.waitFor(`a control matching ${pattern}`, (re) => [...document.querySelectorAll('#controls button')]
    .some((b) => new RegExp(re).test(b.textContent) && !b.hasAttribute('aria-disabled')), pattern.source, 30000);
}

// Each screen set up in a context of its own, the only page open while it is measured.
const SCREENS = {
  'blank WebGL page': async (page) => { await page.setContent(BLANK); return null; },
  menu: async (page, url) => {
    const game = new Game(page);
    await game.open(url);
    return game;
  },
  'still board': async (page, url) => {
    const game = new Game(page);
    await game.open(url);
    await game.tapButton('four_player', 'touch');
    await game.until('the board is loaded', (d) => d.scene === 'Crossboard');
    return game;
  },
  // Where Wake Lock is missing, the muted looping video that keeps the screen on plays meanwhile.
  'still board, kept awake by the video': async (page, url) => {
    await page.addInitScript(() => { delete Navigator.prototype.wakeLock; });
    const game = await SCREENS['still board'](page, url);
    await game.waitFor('the video plays', () => {
      const v = document.getElementById('awake');
      return v && !v.paused && v.readyState >= 2;
    }, null, 30000);
    return game;
  },
  'board waiting for a token tap': async (page, url) => {
    const game = await SCREENS['still board'](page, url);
    await game.forceDice(6);
    await game.tapButton('DiceRoll', 'touch');
    await controlShown(game, /^Red token 1: /);
    return game;
  },
};

async function measureStill(browser, url, name) {
  const context = await browser.newContext(PHONE);
  await context.addInitScript(COUNT_FRAMES);
  const page = await context.newPage();
  try {
    await SCREENS[name](page, url);
    await sleep(1000);  // the last frames of the set-up (a dump wakes one) are done
    const count = () => page.evaluate(() => (window.__frames ? window.__frames.asked : 0));
    const before = await count();
    await sleep(FRAMES_MS);
    const asked = (await count()) - before;
    const cpu = await cpuPercent(CPU_MS);
    return { asked, cpu };
  } finally {
    await context.close();
  }
}

// One move of six squares by red I from its entry square: frames asked for and drawn, and for how
// long the page asked (from the touch to the die offered again).
async function measureMove(browser, url) {
  const context = await browser.newContext(PHONE);
  await context.addInitScript(COUNT_FRAMES);
  const page = await context.newPage();
  try {
    const game = await SCREENS['still board'](page, url);
    await game.forceDice(6);
    await game.tapButton('DiceRoll', 'touch');
    await controlShown(game, /^Red token 1: /);
    let d = await game.dump();
    await game.tap(d.objects.redPlayerI.screen, 'touch');
    await controlShown(game, /^Roll the die$/);
    await game.forceDice(6);
    await game.tapButton('DiceRoll', 'touch');
    await controlShown(game, /^Red token 1: /);
    d = await game.dump();
    await sleep(500);
    const before = await frames(game);
    const start = Date.now();
    await game.tap(d.objects.redPlayerI.screen, 'touch');
    await controlShown(game, /^Roll the die$/);
    const seconds = (Date.now() - start) / 1000;
    const after = await frames(game);
    return { asked: after.asked - before.asked, drawn: after.drawn - before.drawn, seconds };
  } finally {
    await context.close();
  }
}

const median = (v) => { const s = [...v].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

const server = await serve(dir);
const browser = await launch();
try {
  const seen = Object.fromEntries(Object.keys(SCREENS).map((n) => [n, []]));
  for (let r = 0; r < rounds; ++r)
    for (const name of Object.keys(SCREENS)) seen[name].push(await measureStill(browser, server.url, name));
  console.log(`page at 390 x 844, pixel ratio 3, ${rounds} round(s), medians:`);
  console.log('| screen, nothing moving | animation frames asked for in 5 s | chromium CPU, all processes, 10 s |');
  console.log('|---|---|---|');
  for (const [name, runs] of Object.entries(seen)) {
    const asked = name === 'blank WebGL page' ? '-' : String(median(runs.map((x) => x.asked)));
    console.log(`| ${name} | ${asked} | ${median(runs.map((x) => x.cpu)).toFixed(1)} % ` +
      `(${runs.map((x) => x.cpu.toFixed(1)).join(' ')}) |`);
  }
  const move = await measureMove(browser, server.url);
  console.log(`one move of six squares: ${move.asked} frames asked for and ${move.drawn} drawn in ` +
    `${move.seconds.toFixed(2)} s (${(move.asked / move.seconds).toFixed(0)} asked a second)`);
} finally {
  await browser.close();
  await server.close();
}
