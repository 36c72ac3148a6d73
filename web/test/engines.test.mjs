// The same scenarios in each browser engine: chromium, Firefox ESR and WebKitGTK (pick some with
// CROSSBOARD_ENGINES=firefox,webkit). chromium runs the whole table; the others run it whole too
// unless CROSSBOARD_ENGINE_TABLE=short, which keeps load, a match to a capture, the dialog and
// offline. What an engine lacks is said, and the page's fallback is checked instead.
import assert from 'node:assert/strict';
import { cpSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { dist, root, serve } from './support/page.mjs';
import { EngineGame, launchEngine, wantedEngines } from './support/engines.mjs';
import { comparePng } from './support/png.mjs';
import { heardShare, probeAudio } from './support/audio.mjs';

// Wide enough for every engine's window (WebKitGTK's is never narrower than about 447 CSS px).
const PORTRAIT = { width: 480, height: 800 };
const LANDSCAPE = { width: 800, height: 480 };
const shots = process.env.CROSSBOARD_SHOTS_DIR || path.join(root, 'build/web-engines');

const roll = (dice) => ({ dice, tap: 'DiceRoll' });
const red = { tap: 'redPlayerI_UI', control: /^red token 1: /i };
const blue = { tap: 'bluePlayerI_UI', control: /^blue token 1: /i };
const ROLL_CONTROL = /^roll the die$/i;
// Red out and on to its sixth square; blue out and on to red's sixteenth; green and yellow
// cannot move; red lands on blue.
const TO_CAPTURE = [roll(6), red, roll(5), red, roll(6), blue, roll(2), blue, roll(1), roll(1), roll(6), red, roll(4),
  { ...red, says: /^Red.* moves \d+\. Red sent a Blue token back to its yard/ }];

async function openGame(engine, server, viewport = PORTRAIT) {
  const tab = await engine.tab(viewport);
  const game = new EngineGame(tab, engine);
  const t0 = Date.now();
  await game.open(server.url);
  game.firstFrameMs = Date.now() - t0;
  return game;
}

// One step of a match: a forced die, then a click where the dump draws the button, or a press
// of the page's control for it (focus and Enter); one delivery, then everything settles.
async function step(game, s, by) {
  if (s.dice) assert.equal(await game.forceDice(s.dice), 1);
  await game.dump();
  const mark = game.mark();
  if (by === 'controls') {
    const name = (s.control || ROLL_CONTROL).source;
    await game.waitFor(`a control named ${name}`, (re) => [...document.querySelectorAll('#controls button')]
      .some((b) => new RegExp(re, 'i').test(b.textContent) && !b.hasAttribute('aria-disabled')), name);
    await game.js((re) => [...document.querySelectorAll('#controls button')]
      .find((b) => new RegExp(re, 'i').test(b.textContent) && !b.hasAttribute('aria-disabled')).focus(), name);
    await game.tab.key('Enter');
  } else {
    await game.until(`${s.tap} can be tapped`, (d) => d.buttons[s.tap]?.some((b) => b.shown && b.interactable !== false));
    await game.tapButton(s.tap, by);
  }
  await game.until(`${s.tap} took effect`, () => game.since(mark).some((e) => e[0] === 'tap'));
  assert.deepEqual(game.tapsSince(mark), [['tap', s.tap]], `one ${by} press, delivered to ${s.tap}`);
  if (s.says) await game.waitFor(`the status region says ${s.says}`, (re) => new RegExp(re).test(document.getElementById('speech').textContent), s.says.source);
  await game.until('nothing moves', (d) => d.pending.tweens.length === 0 && d.pending.routines.length === 0);
}

async function startMatch(game, by = 'mouse') {
  // Every move is the scenario's own: the page's auto-move would make the lone ones by itself.
  const mark = game.mark();
  await game.tapButton('toggleAutoMove', by);
  await game.until('auto-move is off', () => game.since(mark).some((e) => e[0] === 'tap' && e[1] === 'toggleAutoMove'));
  await game.tapButton('four_player', by);
  return game.until('the board is loaded', (d) => d.scene === 'Crossboard' && d.pending.tweens.length === 0);
}

const SCENARIOS = [
  { name: 'loads and shows its first frame', short: true, async run(engine, server, t) {
    const game = await openGame(engine, server);
    t.diagnostic(`first frame ${game.firstFrameMs} ms after navigating`);
    assert.equal(game.last.scene, 'Main Menu');
    const l = await game.layout();
    assert.deepEqual([l.width, l.height], [PORTRAIT.width, PORTRAIT.height], 'the canvas fills the page');
    assert.equal(await game.js(() => document.getElementById('status').className), 'gone', 'no message over the game');
    assert.ok(await game.js(() => !!document.getElementById('canvas').getContext('webgl')), 'WebGL is there');
    const seen = await game.look({ points: [[game.last.screen.width / 2, 4]] });
    assert.equal(seen.colours[0], 'dark', 'the board scene is drawn');
    assert.deepEqual(await game.pageErrors(), []);
    return game;
  } },

  { name: 'a click on the canvas starts a match, and sound starts with that first click', short: true, async run(engine, server, t) {
    const game = await openGame(engine, server);
    await game.js(probeAudio);
    assert.equal(await game.audioState(), 'locked', 'no audio before a gesture');
    const clicked = Date.now();
    await startMatch(game, 'mouse');
    const noSink = engine.name === 'firefox' && !process.env.PULSE_SERVER ?
      ' (Firefox runs audio only with an output device, and PULSE_SERVER names none: scripts/test-web.sh starts a silent one)' : '';
    const running = await game.waitFor(`the audio context runs${noSink}`, () =>
      Module.ccall('crossboard_audio_state', 'string', [], []) === 'running', null, 15000);
    t.diagnostic(`audio running within ${Date.now() - clicked} ms of the click`);
    assert.ok(running);
    // The menu button's clip, started inside the click: it must be heard whole, even where the
    // context runs only later.
    await game.waitFor('the first clip has ended', () => audioProbe.nodes[0]?.ended !== undefined, null, 15000);
    const probe = await game.js(() => window.audioProbe);
    const first = probe.nodes[0];
    t.diagnostic(`first clip: context ${first.state} at its start, ran ${((probe.states.find((s) => s.state === 'running')?.at ?? NaN) - probe.clicks[0]).toFixed(0)} ms after the click; heard ${(100 * heardShare(first)).toFixed(0)} %`);
    assert.ok(heardShare(first) > 0.9, `the first click's sound is heard, not lost (${JSON.stringify(first)})`);
    assert.equal(game.events.filter((e) => e[0] === 'sound')[0]?.[1], 'buttonAudioSource');

    // A touch on the die: a real touch where the driver has one, a mouse click where not.
    if (engine.lacks.touch) t.diagnostic(`${engine.lacks.touch}: the touch arrives as a click, which the page takes the same`);
    assert.equal(await game.forceDice(3), 1);
    const mark = game.mark();
    await game.js(() => {
      window.inputKinds = [];
      for (const k of ['touchend', 'click']) addEventListener(k, () => window.inputKinds.push(k), true);
    });
    await game.tapButton('DiceRoll', 'touch');
    await game.until('the die is rolled', () => game.since(mark).some((e) => e[0] === 'tap'));
    await game.settleFor(0.3);
    assert.deepEqual(game.tapsSince(mark), [['tap', 'DiceRoll']], 'one touch, one delivery');
    const got = await game.js(() => window.inputKinds);
    assert.ok(got.includes(engine.lacks.touch ? 'click' : 'touchend'), `the page saw ${got}`);

    // Quiet for a while, the audio rests; the next click wakes it, and its clip is heard whole.
    await game.waitFor('the audio rests once quiet', () =>
      Module.ccall('crossboard_audio_state', 'string', [], []) === 'resting', null, 15000);
    await game.until('the die can be rolled again', (d) => d.buttons.DiceRoll?.some((b) => b.shown && b.interactable !== false));
    assert.equal(await game.forceDice(3), 1);
    const before = await game.js(() => audioProbe.nodes.length);
    await game.tapButton('DiceRoll', 'mouse');
    await game.waitFor('the clip of the click after the rest has ended', (n) => audioProbe.nodes[n]?.ended !== undefined, before, 15000);
    const woken = (await game.js(() => window.audioProbe)).nodes[before];
    t.diagnostic(`after the rest: context ${woken.state} at the clip's start; heard ${(100 * heardShare(woken)).toFixed(0)} %`);
    assert.ok(heardShare(woken) > 0.9, `the first clip after the rest is heard, not lost (${JSON.stringify(woken)})`);
    assert.equal(await game.audioState(), 'running');
    assert.deepEqual(await game.pageErrors(), []);
  } },

  { name: 'a match with forced dice to a capture by canvas clicks, a token home by the page\'s controls, the status region following', short: true,
    async run(engine, server, t, short) {
      const game = await openGame(engine, server);
      // The buzz of a capture where the engine can vibrate; where not, the match plays on without.
      const vibrates = await game.js(() => typeof navigator.vibrate === 'function');
      if (engine.lacks.vibrate) {
        t.diagnostic(`${engine.lacks.vibrate}: the capture is checked to play on without a buzz`);
        assert.equal(vibrates, false);
      } else {
        assert.equal(vibrates, true);
        await game.js(() => { window.buzzes = []; navigator.vibrate = (p) => { window.buzzes.push(p); return true; }; });
      }
      await startMatch(game, 'mouse');
      // The status region follows the board by the next frame's controls, not with the dump.
      await game.waitFor('the status region says Red: roll the die',
        (re) => new RegExp(re).test(document.getElementById('speech').textContent), '^Red: roll the die$');
      for (const s of TO_CAPTURE) await step(game, s, 'mouse');
      assert.equal(game.last.fields.bluePlayerI_Steps, 0, 'blue went home');
      if (!engine.lacks.vibrate) assert.deepEqual(await game.js(() => window.buzzes), [60]);
      if (!short) {
        // Red again (a capture rolls again), then sixes and one last exact roll into the house.
        const L = game.last.lists.redMovementBlocks.length;
        while (game.last.fields.redPlayerI_Steps < L) {
          const left = L - game.last.fields.redPlayerI_Steps;
          await step(game, roll(Math.min(6, left)), 'controls');
          await step(game, left <= 6 ? { ...red, says: /house|home/i } : red, 'controls');
        }
        assert.equal(game.last.fields.totalRedInHouse, 1, 'a red token is in the house');
      }
      assert.deepEqual(await game.pageErrors(), []);
    } },

  { name: 'the leave-match dialog opens by a click and by Back, drawn in the first drawing frame after the click', short: true, async run(engine, server, t) {
    const game = await openGame(engine, server);
    await startMatch(game, 'mouse');
    // Frames counted from the click to the first one that draws (the dialog).
    await game.js(() => {
      const w = window.drawWatch = { frames: 0, clickAt: null, clickFrame: null, drawAt: null, drawFrame: null };
      const count = () => { ++w.frames; requestAnimationFrame(count); };
      requestAnimationFrame(count);
      addEventListener('click', () => { w.clickAt = performance.now(); w.clickFrame = w.frames; w.drawAt = null; }, true);
      const gl = document.getElementById('canvas').getContext('webgl');
      for (const f of ['drawArrays', 'drawElements']) {
        const draw = gl[f].bind(gl);
        gl[f] = (...a) => {
          if (w.clickAt !== null && w.drawAt === null) { w.drawAt = performance.now(); w.drawFrame = w.frames; }
          return draw(...a);
        };
      }
    });
    const mark = game.mark();
    await game.tapButton('ExitMethod', 'mouse');
    let d = await game.until('the dialog is open', (x) => x.objects.confirmScreen.shown);
    const w = await game.waitFor('the dialog is drawn', () => window.drawWatch.drawAt !== null && window.drawWatch);
    t.diagnostic(`dialog drawn ${(w.drawAt - w.clickAt).toFixed(1)} ms and ${w.drawFrame - w.clickFrame} frames after the click`);
    // The game draws at most 30 times a second: on a 60 Hz display a click just after a draw
    // waits one display frame more, so the first drawing frame after it is at most the second.
    assert.ok(w.drawFrame - w.clickFrame <= 2, `drawn in the first drawing frame after the click, not ${w.drawFrame - w.clickFrame} frames later`);
    assert.deepEqual(game.tapsSince(mark), [['tap', 'ExitMethod']]);
    assert.match(await game.js(() => document.getElementById('speech').textContent), /leave/i, 'the status region reads the dialog');
    await game.tapButton('noMethod', 'mouse');
    d = await game.until('the dialog is closed', (x) => !x.objects.confirmScreen.shown);
    assert.equal(d.scene, 'Crossboard');

    await game.tab.back();
    d = await game.until('Back opens the dialog', (x) => x.objects.confirmScreen.shown);
    assert.equal(d.scene, 'Crossboard', 'the match is still there');
    await game.tab.back();
    await game.until('Back again leaves for the menu', (x) => x.scene === 'Main Menu');
    assert.deepEqual(await game.pageErrors(), []);
  } },

  { name: 'after one visit it reloads and plays with the server gone', short: true, async run(engine, server) {
    const dir = mkdtempSync(path.join(os.tmpdir(), 'crossboard-engines-'));
    cpSync(dist, dir, { recursive: true });
    const own = await serve(dir);
    try {
      const game = await openGame(engine, own);
      await game.waitFor('the service worker keeps the build and controls the page', async () => {
        const reg = await navigator.serviceWorker.getRegistration();
        return !!(reg && reg.active && reg.active.state === 'activated' && navigator.serviceWorker.controller);
      }, null, 30000);
      await own.close();
      await game.tab.reload();
      await game.waitFor('the first frame is shown from the offline copy',
        () => window.Module && document.getElementById('status').className === 'gone', null, 30000);
      await startMatch(game, 'mouse');
      await step(game, roll(6), 'mouse');
      await step(game, red, 'mouse');
      assert.equal(game.last.fields.redPlayerI_Steps, 1);
      assert.deepEqual(await game.pageErrors(), []);
    } finally {
      await own.close();
      rmSync(dir, { recursive: true, force: true });
    }
  } },

  { name: 'the manifest and its icons, as the engine reads them', async run(engine, server) {
    const game = await openGame(engine, server);
    const m = await game.js(async () => {
      const link = document.querySelector('link[rel=manifest]');
      const res = await fetch(link.href);
      const json = await res.json();
      const icons = [];
      for (const icon of json.icons.filter((i) => i.type === 'image/png')) {
        const img = new Image();
        img.src = new URL(icon.src, link.href).href;
        await img.decode();
        icons.push({ sizes: icon.sizes, got: `${img.naturalWidth}x${img.naturalHeight}` });
      }
      return { type: res.headers.get('content-type'), name: json.name, start: new URL(json.start_url, link.href).href,
        display: json.display, icons };
    });
    assert.equal(m.type, 'application/manifest+json');
    assert.equal(m.name, 'Crossboard');
    assert.equal(m.start, server.url);
    assert.ok(['fullscreen', 'standalone'].includes(m.display));
    assert.ok(m.icons.length >= 2);
    for (const i of m.icons) assert.equal(i.got, i.sizes, 'each icon is the size it says');
  } },

  { name: 'turned from portrait to landscape while a token walks', async run(engine, server) {
    const game = await openGame(engine, server);
    await startMatch(game, 'mouse');
    await step(game, roll(6), 'mouse');
    await step(game, red, 'mouse');
    assert.equal(await game.forceDice(5), 1);
    await game.tapButton('DiceRoll', 'mouse');
    await game.until('red may move', (d) => d.objects.RedPlayerI_Button.interactable);
    await game.tapButton('redPlayerI_UI', 'mouse');
    await game.until('the token walks', (d) => d.pending.tweens.length > 0);
    await game.tab.resize(LANDSCAPE.width, LANDSCAPE.height);
    const d = await game.until('the walk ends on the turned screen',
      (x) => x.pending.tweens.length === 0 && x.screen.width > x.screen.height);
    assert.equal(d.fields.redPlayerI_Steps, 6);
    const l = await game.layout();
    assert.deepEqual([l.width, l.height], [LANDSCAPE.width, LANDSCAPE.height], 'the canvas fills the turned page');
    // The board is drawn where the layout now puts it: the four home columns in their colours.
    game.place = null;
    const points = [], want = [];
    for (const colour of ['red', 'blue', 'green', 'yellow']) {
      const list = d.lists[`${colour}MovementBlocks`];
      for (let i = list.length - 6; i < list.length - 1; ++i) {
        points.push(game.worldToScreen(list[i].position));
        want.push(colour);
      }
    }
    assert.deepEqual((await game.look({ points })).colours, want);
    // And a click still lands where things are drawn.
    await step(game, roll(3), 'mouse');
    assert.deepEqual(await game.pageErrors(), []);
  } },

  { name: 'a narrow phone window, or the narrowest the engine allows', async run(engine, server, t) {
    const game = await openGame(engine, server);
    const want = { width: 390, height: 800 };
    let got = want;
    try {
      await game.tab.resize(want.width, want.height);
    } catch (e) {
      assert.ok(engine.lacks.narrow, `only an engine known to refuse narrow windows may: ${e.message}`);
      got = await game.js(() => ({ width: innerWidth, height: innerHeight }));
      t.diagnostic(`${engine.lacks.narrow}: checked at ${got.width}x${got.height} instead`);
    }
    const d = await game.until('the layout follows', (x) => x.screen.width / x.screen.height === got.width / got.height ||
      Math.abs(x.screen.width / x.screen.height - got.width / got.height) < 0.01);
    const l = await game.layout();
    assert.deepEqual([l.width, l.height], [got.width, got.height], 'the canvas fills the page');
    assert.ok(l.scrollW <= l.innerW, 'nothing to scroll');
    assert.equal(d.scene, 'Main Menu');
    await startMatch(game, 'mouse');
  } },

  { name: 'the board looks as in chromium', async run(engine, server, t) {
    const game = await openGame(engine, server);
    await startMatch(game, 'mouse');
    await game.settleFor(0.5);
    const png = await game.tab.screenshot();
    mkdirSync(shots, { recursive: true });
    writeFileSync(path.join(shots, `board-${engine.name}.png`), png);
    if (engine.name === 'chromium') { reference = png; return; }
    const chromium = await chromiumBoard(server);
    const diff = comparePng(chromium, png, 48);
    t.diagnostic(`against chromium: ${(100 * diff.share).toFixed(2)} % of pixels differ by more than 48 in a channel, mean difference ${diff.mean.toFixed(2)}`);
    assert.deepEqual([diff.width, diff.height], [PORTRAIT.width, PORTRAIT.height]);
    // Same layout, small differences of edges and rounding allowed.
    assert.ok(diff.share < 0.02, `at most 2 % of the pixels differ (${(100 * diff.share).toFixed(2)} %)`);
    assert.ok(diff.mean < 3, `mean difference under 3 of 255 (${diff.mean.toFixed(2)})`);
  } },
];

// chromium's screenshot of the same board, taken once (in this run's chromium, or launched here).
let reference = null;
async function chromiumBoard(server) {
  if (reference) return reference;
  const engine = await launchEngine('chromium');
  try {
    const game = await openGame(engine, server);
    await startMatch(game, 'mouse');
    await game.settleFor(0.5);
    reference = await game.tab.screenshot();
    return reference;
  } finally {
    await engine.close();
  }
}

const shortTable = process.env.CROSSBOARD_ENGINE_TABLE === 'short';
for (const name of wantedEngines()) {
  describe(name, () => {
    let engine, server;
    const open = [];
    before(async () => {
      server = await serve();
      engine = await launchEngine(name);
      const tab = engine.tab;
      engine.tab = async (vp) => { const t = await tab(vp); open.push(t); return t; };
    });
    after(async () => {
      for (const t of open) await t.close().catch(() => {});
      await engine?.close();
      await server?.close();
    });
    const short = shortTable && name !== 'chromium';
    for (const s of SCENARIOS) {
      if (short && !s.short) continue;
      test(s.name, { timeout: 180000 }, async (t) => {
        await s.run(engine, server, t, short);
        for (const tab of open.splice(0)) await tab.close().catch(() => {});
      });
    }
  });
}
