// The page asks for animation frames only while something moves or must be drawn: still screens
// cost none, timed pauses end by themselves, a move animates, and a touch, a rotation, a resize or
// the page shown again is drawn at once, in chromium with real touch.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { Game, PHONE, colourName, serveAndLaunch } from './support/page.mjs';
import { heardShare, probeAudio } from './support/audio.mjs';
import { COUNT_FRAMES, askedWhileStill, canvasPixels, frames, untilFrames } from './support/frames.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let server;
let browser;
serveAndLaunch((s, b) => { server = s; browser = b; });

async function openCounted(options = PHONE) {
  const context = await browser.newContext(options);
  await context.addInitScript(COUNT_FRAMES);
  const game = new Game(await context.newPage());
  await game.open(server.url);
  return { context, game };
}

// The page's controls for screen readers follow the screen: read them, not the game, so that
// waiting calls nothing that could wake the page.
function controlShown(game, what, pattern) {
  return game.waitFor(what, (re) => [...document.querySelectorAll('#controls button')]
    .some((b) => new RegExp(re).test(b.textContent) && !b.hasAttribute('aria-disabled')), pattern.source);
}

// A wake (touch, click, key, resize, visibility) is drawn in the first frame that runs after it.
async function drawnAtOnce(game, what, before) {
  const f = await untilFrames(game, what, (x) => x.drawn > before.drawn);
  assert.equal(f.drawnAfterWake, 1, `${what}: drawn in the first frame after it`);
}

// Headless chromium never hides a page: the browser's own event, with the state it reports.
function setHidden(game, hidden) {
  return game.js((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange', { bubbles: true }));
  }, hidden);
}

const midpoint = (a, b) => [(a[0] + b[0]) / 2, (a[1] + b[1]) / 2];

describe('frames on demand', () => {
  test('a match at phone size: still screens ask for no frame, the pause ends by itself, a move ' +
    'animates, a touch after 10 s idle, a rotation and a resize are drawn at once', { timeout: 180000 }, async () => {
    const { context, game } = await openCounted();
    try {
      assert.equal(await askedWhileStill(game, 2000), 0, 'the still menu asks for no frame');

      await game.tapButton('four_player', 'touch');
      let d = await game.until('the board is loaded', (x) => x.scene === 'Crossboard');
      assert.equal(await askedWhileStill(game, 2000), 0, 'the still board asks for no frame');

      // A roll and nothing else: the die tumbles, the pause ends on its timer and the tokens
      // are offered, with no input and no call from the test into the game.
      assert.equal(await game.forceDice(6), 1);
      let f = await frames(game);
      await game.tapButton('DiceRoll', 'touch');
      await controlShown(game, 'the red tokens are offered by themselves', /^Red token 1: /);
      assert.ok((await frames(game)).drawn > f.drawn + 5, 'the tumbling die was drawn');

      // Waiting for a token: nothing moves for 10 s, and the page asks for nothing.
      const start = Date.now();
      d = await game.dump();
      assert.ok(d.objects.RedPlayerI_Button.interactable);
      assert.equal(await askedWhileStill(game, 10000), 0, 'the board waiting for a tap asks for no frame');

      // The touch after the idle lands at the game time of now and is drawn in the next frame.
      f = await frames(game);
      await game.tap(d.objects.redPlayerI.screen, 'touch');
      await drawnAtOnce(game, 'the touch after 10 s idle', f);
      const tapped = await game.until('red I has walked out', (x) => x.fields.redPlayerI_Steps === 1 &&
        x.pending.tweens.length === 0);
      const wall = (Date.now() - start) / 1000;
      assert.ok(game.since(0).some(([k, op]) => k === 'tap' && op === 'redPlayerI_UI'));
      assert.ok(tapped.time - d.time >= 10, `game time went on through the idle (${tapped.time - d.time} s)`);
      assert.ok(tapped.time - d.time <= wall + 0.1, `and not past real time (${tapped.time - d.time} s in ${wall} s)`);

      // A six gives another roll: red I walks six squares, every step drawn, seen between squares.
      assert.equal(await game.forceDice(6), 1);
      await game.tapButton('DiceRoll', 'touch');
      await controlShown(game, 'red I is offered again', /^Red token 1: /);
      d = await game.dump();
      const squares = d.lists.redMovementBlocks.slice(0, 7).map((b) => game.worldToScreen(b.position));
      // Between squares 2 and 7, clear of the coloured entry square: only a token passing is red.
      const between = squares.slice(1, 6).map((s, i) => midpoint(s, squares[i + 2]));
      await game.js((p) => { window.__frames.probe = p; window.__frames.seen = []; }, await canvasPixels(game, between));
      f = await frames(game);
      await game.tap(d.objects.redPlayerI.screen, 'touch');
      await game.until('red I has walked six squares', (x) => x.fields.redPlayerI_Steps === 7 && x.pending.tweens.length === 0);
      const moved = await frames(game);
      const seen = await game.js(() => { const s = window.__frames.seen; window.__frames.probe = null; return s; });
      assert.ok(moved.asked - f.asked >= 6, `frames asked for during the move (${moved.asked - f.asked})`);
      assert.ok(moved.drawn - f.drawn >= 6, `frames drawn during the move (${moved.drawn - f.drawn})`);
      const red = seen.map((frame) => frame.map(colourName).includes('red'));
      assert.ok(red.some((x) => x), 'red I was drawn between two squares');
      assert.equal(red.at(-1), false, 'and not there once it stands on its square');

      // Turned on its side while still: drawn at once, in the new layout.
      for (const size of [{ width: 844, height: 390 }, { width: 700, height: 390 }]) {
        await sleep(300);
        f = await frames(game);
        await game.page.setViewportSize(size);
        await drawnAtOnce(game, `resized to ${size.width} x ${size.height}`, f);
        const l = await game.layout();
        assert.equal(l.drawW, size.width * 3, 'drawn at the new width');
        assert.equal(l.drawH, size.height * 3, 'drawn at the new height');
        assert.equal(await askedWhileStill(game, 1000), 0, 'and still again after');
        d = await game.dump();
        assert.ok(d.screen.width > d.screen.height, 'the layout turned');
        game.boardPlace();
        const yards = await game.look({ points: [game.worldToScreen([-276, 276]), game.worldToScreen([276, -276])] });
        assert.deepEqual(yards.colours, ['red', 'green'], 'the board is drawn where the new layout puts it');
      }
      assert.deepEqual(game.errors, []);
    } finally {
      await context.close();
    }
  });

  test('hidden and shown again: drawn at once, and nothing asked for while hidden', { timeout: 60000 }, async () => {
    const { context, game } = await openCounted();
    try {
      await game.tapButton('four_player', 'touch');
      await game.until('the board is loaded', (x) => x.scene === 'Crossboard');
      assert.equal(await askedWhileStill(game, 500), 0);
      await setHidden(game, true);
      assert.equal(await askedWhileStill(game, 1000, 200), 0, 'hidden, the page asks for nothing');
      const f = await frames(game);
      await setHidden(game, false);
      await drawnAtOnce(game, 'shown again', f);
      assert.deepEqual(game.errors, []);
    } finally {
      await context.close();
    }
  });

  test('the last token home: the game-completed screen comes by itself', { timeout: 60000 }, async () => {
    const { context, game } = await openCounted();
    try {
      await game.toLastMove();
      await game.tapButton('DiceRoll', 'touch');
      await controlShown(game, 'red IV is offered', /^Red token 4: /);
      const d = await game.dump();
      await game.tap(d.objects.redPlayerIV.screen, 'touch');
      await controlShown(game, 'the game-completed screen has come', /^Play again$/);
      assert.equal(await askedWhileStill(game, 1000), 0, 'and it is still');
      const done = await game.dump();
      assert.equal(done.objects.gameCompletedScreen.shown, true);
      assert.deepEqual(game.errors, []);
    } finally {
      await context.close();
    }
  });
});

// A running audio context keeps the browser busy even in silence: once nothing has sounded for a
// while it rests, and each way back to sound wakes it, the first clip after heard whole.
describe('audio at rest', () => {
  test('it rests once quiet; a touch, the page shown again and a play from the page\'s script wake it; ' +
    'muted it rests at once and stays silent until unmuted', { timeout: 120000 }, async () => {
    const { context, game } = await openCounted();
    const state = () => game.audioState();
    const until = async (what, want, timeout = 15000) => {
      const end = Date.now() + timeout;
      for (let s = await state(); s !== want; s = await state()) {
        if (Date.now() > end) throw new Error(`timed out waiting until ${what} (audio ${s})`);
        await sleep(100);
      }
    };
    const clips = () => game.js(() => window.audioProbe.nodes.length);
    // The clip started by what woke it has played to its end, heard whole.
    const heardWhole = async (what, first) => {
      await game.waitFor(`${what}: its clip has ended`, (n) => window.audioProbe.nodes[n]?.ended !== undefined, first, 15000);
      const n = (await game.js(() => window.audioProbe)).nodes[first];
      assert.ok(heardShare(n) > 0.9, `${what}: the first clip after the rest is heard whole (${JSON.stringify(n)})`);
    };
    try {
      await game.js(probeAudio);
      await game.tapButton('four_player', 'touch');
      await game.until('the board is loaded', (x) => x.scene === 'Crossboard');
      await until('the first touch has audio running', 'running', 5000);
      await until('audio rests once the click has sounded', 'resting');
      assert.equal(await askedWhileStill(game, 500), 0, 'resting asks for no frame');

      // Each way back: a touch (a gesture), the page shown again, a play asked for by the page's
      // script outside any gesture (the browser's Back reaching the leave-match button).
      const WAYS = [
        { what: 'a touch on the die', sounds: true, async wake() { assert.equal(await game.forceDice(4), 1); await game.tapButton('DiceRoll', 'touch'); } },
        { what: 'the page hidden and shown again', async wake() {
          await setHidden(game, true);
          assert.equal(await state(), 'resting', 'hidden, it rests');
          await setHidden(game, false);
        } },
        { what: 'the browser\'s Back', sounds: true, async wake() { await game.js(() => history.back()); } },
      ];
      for (const w of WAYS) {
        await until(`resting before ${w.what}`, 'resting');
        const first = await clips();
        await w.wake();
        await until(`${w.what} has audio running again`, 'running', 5000);
        if (w.sounds) await heardWhole(w.what, first);
      }
      await game.until('the leave-match dialog is open', (x) => x.objects.confirmScreen.shown);
      await game.tapButton('noMethod', 'touch');
      await game.until('the dialog is closed', (x) => !x.objects.confirmScreen.shown);

      // Muted: at rest at once, and neither a touch nor its play wakes it.
      await game.tapButton('toggleSound', 'touch');
      await game.until('the sound is off', (x) => x.objects.soundSwitch.text === 'Sound off');
      assert.equal(await state(), 'resting', 'muted, it rests at once');
      const mark = game.mark();
      const first = await clips();
      await game.until('the die can be rolled', (x) => x.buttons.DiceRoll.some((b) => b.shown && b.interactable !== false));
      await game.tapButton('DiceRoll', 'touch');
      await game.until('the muted roll was played', () => game.since(mark).some(([k, x]) => k === 'sound' && x === 'diceAudioSource'));
      await game.settleFor(0.3);
      assert.equal(await state(), 'resting', 'a muted touch and its play leave it at rest');
      assert.equal(await clips(), first, 'and start no clip');
      await game.tapButton('toggleSound', 'touch');
      await until('unmuted, it wakes', 'running', 5000);
      assert.equal(await game.js(() => Module.ccall('crossboard_audio_gain', 'number', [], [])), 1);
      assert.deepEqual(game.errors, []);
    } finally {
      await context.close();
    }
  });
});
