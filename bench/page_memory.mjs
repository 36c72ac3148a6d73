// The page's memory over a whole match in chromium at phone size: the WebAssembly memory's size,
// how much of it the game has taken (the top of its heap), and the JS heap chromium reports (CDP
// Runtime.getHeapUsage),
// sampled at the first frame, on the board, and after every turn of a two-player match played by
// real touches with the die forced to sixes (red goes round four times and wins), then at the end
// screen. A benchmark for people, never a test.
// Usage: node bench/page_memory.mjs [--dist DIR] [--presses N]   (needs web/dist and web/test's npm
// packages; N: at most that many presses, 1000 unless given)
import { option } from './options.mjs';
import { Game, PHONE, dist, launch, serve } from '../web/test/support/page.mjs';

const mb = (n) => (n / 1048576).toFixed(1);
const show = (s) => console.log(`${s.when}: wasm memory ${mb(s.wasm)} MB, ${mb(s.used)} MB of it taken; ` +
  `JS heap ${mb(s.jsUsed)} MB used of ${mb(s.jsTotal)} MB`);

const server = await serve(option('--dist', dist));
const browser = await launch();
const samples = [];
try {
  const context = await browser.newContext(PHONE);
  const game = new Game(await context.newPage());
  await game.open(server.url);
  const cdp = await context.newCDPSession(game.page);
  const sample = async (when) => {
    const heap = await cdp.send('Runtime.getHeapUsage');
    const [wasm, used] = await game.js(() =>
      [Module.HEAP8.length, Module.ccall('crossboard_memory_used', 'number', [], [])]);
    samples.push({ when, wasm, used, jsUsed: heap.usedSize, jsTotal: heap.totalSize });
    show(samples[samples.length - 1]);
  };
  await sample('first frame');
  await game.tapButton('two_player', 'touch');
  await game.until('the board is loaded', (d) => d.scene === 'Crossboard');
  await sample('board');
  // What can be pressed now: the die, or the first token offered (the lone-move aid moves a
  // token alone when it is the only one).
  const choice = (d) => {
    const open = (bs) => bs?.find((b) => b.shown && b.enabled && b.interactable);
    if (open(d.buttons.DiceRoll)) return ['DiceRoll', open(d.buttons.DiceRoll)];
    return Object.entries(d.buttons).map(([op, bs]) => [op, /_UI$/.test(op) && open(bs)]).find(([, b]) => b);
  };
  let turns = 0;
  for (; turns < Number(option('--presses', 1000)); ++turns) {
    const d = await game.until('a die or a token to press, or the end', (x) =>
      x.objects.gameCompletedScreen?.shown || choice(x), 30000);
    if (d.objects.gameCompletedScreen?.shown) break;
    const [op, b] = choice(d);
    if (op === 'DiceRoll') await game.forceDice(6);
    const mark = game.mark();
    await game.tap([(b.hit[0] + b.hit[2]) / 2, (b.hit[1] + b.hit[3]) / 2], 'touch');
    await game.until(`${op} taken`, () => game.since(mark).some(([k]) => k === 'tap'), 10000);
    await game.until('the press has played out', (x) => !choice(x) || x.time > d.time + 0.1, 10000);
    if (turns % 20 === 0) await sample(`press ${turns}`);
  }
  await sample(`the end screen, after ${turns} presses`);
  await context.close();
} finally {
  await browser.close();
  await server.close();
}
const peak = (k) => Math.max(...samples.map((s) => s[k]));
console.log(`peak: wasm memory ${mb(peak('wasm'))} MB, ${mb(peak('used'))} MB taken; JS heap ${mb(peak('jsUsed'))} MB used`);
