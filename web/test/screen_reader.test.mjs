// The page as a player who cannot see it meets it, in chromium's own accessibility tree and with
// the real keyboard: dialogs are closed rooms at every size, focus follows the turn, and a whole
// match is played by reading the tree and the live region alone.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { describe, test } from 'node:test';
import { Game, serveAndLaunch } from './support/page.mjs';

const axeSource = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

const SIZES = [[390, 844], [844, 390], [360, 640], [768, 1024], [1180, 820]];
// Words for a player who sees the board, never for one who hears it.
const SIGHTED = /\b(tap|taps|tapped|ring|ringed|see|seen)\b/i;

let server;
let browser;
serveAndLaunch((s, b) => { server = s; browser = b; });

// Every text the live region held, in order, from the page's first moment; and how many times
// it was filled (the same words told twice count twice).
function listenToSpeech() {
  window.spoken = [];
  window.tellings = 0;
  let last = '';
  new MutationObserver(() => {
    const t = document.getElementById('speech')?.textContent;
    if (t && t !== last) ++window.tellings;
    last = t;
    if (t && window.spoken[window.spoken.length - 1] !== t) window.spoken.push(t);
  }).observe(document, { subtree: true, childList: true, characterData: true });
}

class Reader {
  constructor(game) {
    this.game = game;
    this.page = game.page;
  }
  async open() {
    await this.page.addInitScript(listenToSpeech);
    await this.game.open(server.url);
    this.cdp = await this.page.context().newCDPSession(this.page);
    await this.cdp.send('Accessibility.enable');
  }
  // The nodes of chromium's accessibility tree a screen reader offers: role, name, and whether
  // it is disabled or focused.
  async tree() {
    const { nodes } = await this.cdp.send('Accessibility.getFullAXTree');
    const out = [];
    for (const n of nodes) {
      if (n.ignored) continue;
      const role = n.role?.value;
      if (['RootWebArea', 'generic', 'none', 'StaticText', 'InlineTextBox', 'LineBreak'].includes(role)) continue;
      const prop = (name) => n.properties?.find((p) => p.name === name)?.value?.value;
      out.push({ role, name: n.name?.value ?? '', disabled: !!prop('disabled'), focused: !!prop('focused') });
    }
    return out;
  }
  async buttons() { return (await this.tree()).filter((n) => n.role === 'button'); }
  async focused() { return (await this.tree()).find((n) => n.focused)?.name; }
  async speech() { return this.page.locator('#speech').textContent(); }
  async spoken() { return this.game.js(() => window.spoken); }
  // Polls the tree until the predicate holds.
  async until(what, predicate, timeout = 15000) {
    const end = Date.now() + timeout;
    for (;;) {
      const t = await this.tree();
      if (predicate(t)) return t;
      if (Date.now() > end) throw new Error(`timed out waiting until ${what}: ${JSON.stringify(t)}`);
      await new Promise((r) => setTimeout(r, 60));
    }
  }
  // The names focus visits from here in `count` presses of Tab.
  async tabs(count) {
    const seen = [];
    for (let i = 0; i < count; ++i) {
      await this.page.keyboard.press('Tab');
      seen.push(await this.focused());
    }
    return seen;
  }
}

// With a dialog open: the tree holds the dialog (named by its question), its answers and the
// live region reading the question, nothing else; Tab goes round the answers alone.
async function checkClosedRoom(reader, question, answers, where, start = answers[0]) {
  const tree = await reader.tree();
  assert.deepEqual(tree.filter((n) => n.role === 'button').map((n) => n.name), answers, `only the answers (${where})`);
  assert.deepEqual(tree.filter((n) => n.role !== 'button').map((n) => n.role).sort(), ['dialog', 'main', 'status'],
    `nothing but the dialog, the live region and the landmark holding them (${where}): ${JSON.stringify(tree)}`);
  assert.match(tree.find((n) => n.role === 'dialog').name, question);
  assert.match(await reader.speech(), question, `the live region reads the question (${where})`);
  assert.equal(await reader.focused(), start, `focus on ${start} (${where})`);
  const at = answers.indexOf(start);
  const round = [...answers.slice(at + 1), ...answers, ...answers].slice(0, answers.length * 2);
  assert.deepEqual(await reader.tabs(answers.length * 2), round,
    `the tab order holds the answers alone (${where})`);
  await reader.page.keyboard.press('Shift+Tab');
  assert.equal(await reader.focused(), answers[(at + answers.length - 1) % answers.length],
    `Shift+Tab goes round too (${where})`);
  await reader.page.keyboard.press('Tab');
}

async function newReader(size, options = {}) {
  const context = await browser.newContext({ viewport: { width: size[0], height: size[1] }, ...options });
  const reader = new Reader(new Game(await context.newPage()));
  await reader.open();
  return { context, reader };
}

describe('a player who cannot see the board', () => {
  test('the leave-match dialog is a closed room at every size: focus in, Esc answers No, focus back',
    { timeout: 120000 }, async () => {
      const { context, reader } = await newReader(SIZES[0]);
      try {
        const page = reader.page;
        await page.keyboard.press('2');
        await reader.until('the board is up, focus on the die',
          (t) => t.some((n) => n.focused && /^Roll the die$/.test(n.name)));
        for (const size of SIZES) {
          const where = `${size[0]} x ${size[1]}`;
          await page.setViewportSize({ width: size[0], height: size[1] });
          // From the Exit control, as a keyboard player reaches it.
          await page.getByRole('button', { name: 'Exit', exact: true }).focus();
          await page.keyboard.press('Enter');
          await reader.until('the dialog is open', (t) => t.some((n) => n.role === 'dialog'));
          // Leaving cannot be undone: the focus starts on No.
          await checkClosedRoom(reader, /^Leave this match\?$/, ['Yes', 'No'], where, 'No');
          await page.keyboard.press('Escape');
          await reader.until('the dialog is closed', (t) => !t.some((n) => n.role === 'dialog'));
          assert.equal(await reader.focused(), 'Exit', `focus back where it was (${where})`);
          assert.ok((await reader.buttons()).some((b) => b.name === 'Roll the die' && !b.disabled),
            `the board is back, as it was (${where})`);
        }
        assert.deepEqual((await reader.spoken()).filter((s) => SIGHTED.test(s)), []);
        assert.deepEqual(reader.game.errors, []);
      } finally {
        await context.close();
      }
    });

  // Esc pressed by mistake, then a key: Space and Enter take No, where the focus starts; Y, or Tab
  // or an arrow to Yes and then Enter, leaves.
  test('after Escape the leave-match dialog keeps the match unless Yes is chosen, at phone and tablet size',
    { timeout: 120000 }, async () => {
      const rows = [
        [['Space'], false], [['Enter'], false], [['y'], true], [['Tab', 'Enter'], true],
        [['ArrowRight', 'Enter'], true], [['ArrowLeft', 'Space'], true], [['n'], false],
      ];
      for (const size of [[390, 844], [768, 1024]]) {
        const { context, reader } = await newReader(size);
        try {
          const page = reader.page;
          const board = () => reader.until('the board is up, focus on the die',
            (t) => t.some((n) => n.focused && /^Roll the die$/.test(n.name)) && !t.some((n) => n.role === 'dialog'));
          await page.keyboard.press('2');
          await board();
          for (const [keys, leaves] of rows) {
            const where = `Escape, ${keys.join(', ')} at ${size[0]} x ${size[1]}`;
            await page.keyboard.press('Escape');
            await reader.until(`the dialog is open (${where})`, (t) => t.some((n) => n.role === 'dialog'));
            assert.equal(await reader.focused(), 'No', `focus on No (${where})`);
            for (const key of keys) await page.keyboard.press(key);
            if (leaves) {
              await reader.until(`the menu (${where})`, (t) => t.some((n) => n.role === 'button' && /^2 Players$/.test(n.name)));
              await page.keyboard.press('2');
            }
            await board();
          }
          assert.deepEqual(reader.game.errors, []);
        } finally {
          await context.close();
        }
      }
    });

  test('a whole match for two by keyboard alone, decided from the tree and the live region, to the game-completed screen',
    { timeout: 400000 }, async () => {
      const { context, reader } = await newReader([390, 844]);
      try {
        const page = reader.page;
        const game = reader.game;
        // The menu by Tab and Enter: lone moves by hand (each move is the test's to choose),
        // then a match for two.
        const menu = (await reader.buttons()).map((b) => b.name);
        for (let i = 0; i < menu.length && !/^Auto-move: on$/.test(await reader.focused() ?? ''); ++i)
          await page.keyboard.press('Tab');
        await page.keyboard.press('Enter');
        await reader.until('auto-move is off', (t) => t.some((n) => n.focused && n.name === 'Auto-move: off'));
        for (let i = 0; i < menu.length && (await reader.focused()) !== '2 Players'; ++i)
          await page.keyboard.press('Tab');
        assert.equal(await reader.focused(), '2 Players');
        await page.keyboard.press('Enter');
        await reader.until('the board is up', (t) => t.some((n) => n.name === 'Roll the die'));

        // Dice: red passes, green leaves its yard and walks to where red's token will land;
        // then red rolls sixes, or the exact count its nearest token needs.
        const opening = [3, 6, 4];
        let rolls = 0, moves = 0, byDigit = 0, captured = false;
        const toGo = (name) => +(/(\d+) to go/.exec(name)?.[1] ?? Infinity);
        for (let turn = 0; turn < 200; ++turn) {
          const tree = await reader.until('a roll, a choice or the end', (t) =>
            t.some((n) => n.role === 'dialog') ||
            t.some((n) => n.role === 'button' && !n.disabled && (/^Roll the die$/.test(n.name) || /^\w+ token \d: /.test(n.name))));
          if (tree.some((n) => n.role === 'dialog')) break;
          const buttons = tree.filter((n) => n.role === 'button');
          const roll = buttons.find((b) => b.name === 'Roll the die' && !b.disabled);
          if (roll) {
            // The die is where focus is: the turn brought it there.
            assert.equal(await reader.focused(), 'Roll the die', 'focus follows the turn to the die');
            let value = opening[rolls];
            if (value === undefined) {
              const near = Math.min(...buttons.filter((b) => /^Red token/.test(b.name)).map((b) => toGo(b.name)));
              value = near <= 6 ? near : 6;
            }
            assert.equal(await game.forceDice(value), 1);
            await page.keyboard.press(rolls % 2 ? 'Space' : 'Enter');
            ++rolls;
            await reader.until('the roll is taken', (t) => !t.some((n) => n.name === 'Roll the die' && !n.disabled));
            continue;
          }
          // A choice: what each move would do, from the buttons' names.
          const offered = buttons.filter((b) => !b.disabled && /^\w+ token \d: /.test(b.name));
          assert.ok(offered.length >= 1);
          assert.match(await reader.focused(), /^\w+ token \d: /, 'focus follows the turn to the first token to move');
          const rank = (b) => (/captures/.test(b.name) ? 0 : /into the house/.test(b.name) ? 1
            : /leaves the yard/.test(b.name) && offered.length > 1 && offered.every((o) => /leaves the yard/.test(o.name)) ? 2 : 3);
          const choice = [...offered].sort((a, b) => rank(a) - rank(b) || toGo(a.name) - toGo(b.name))[0];
          if (/captures/.test(choice.name)) captured = true;
          const token = +/token (\d)/.exec(choice.name)[1];
          if (moves % 2 && offered.length > 1) {
            await page.keyboard.press(String(token));  // the board's own key for that token
            ++byDigit;
          } else {
            for (let i = 0; i < 5 && (await reader.focused()) !== choice.name; ++i) await page.keyboard.press('Tab');
            assert.equal(await reader.focused(), choice.name);
            await page.keyboard.press('Enter');
          }
          ++moves;
          await reader.until('the move is taken', (t) => !t.some((n) => n.name === choice.name && !n.disabled));
        }
        assert.ok(captured, 'a capture was on offer and taken');
        assert.ok(byDigit > 0, 'keys 1 to 4 moved tokens');

        // The game-completed screen: a closed room at every size.
        await reader.until('the game-completed screen', (t) => t.some((n) => n.role === 'dialog'));
        for (const size of SIZES) {
          const where = `game over, ${size[0]} x ${size[1]}`;
          await page.setViewportSize({ width: size[0], height: size[1] });
          await checkClosedRoom(reader, /^Game over\. .*1st Red.*2nd Green/, ['Play again', 'Menu'], where);
        }
        const spoken = await reader.spoken();
        assert.ok(spoken.some((s) => /^Red rolled 3, no move: /.test(s)), 'a pass is told');
        assert.ok(spoken.some((s) => /Red sent a Green token back to its yard/.test(s)), 'the capture is told');
        assert.deepEqual(spoken.filter((s) => SIGHTED.test(s)), [], 'the live region speaks to every player');
        // Esc answers No: back to the menu.
        await page.keyboard.press('Escape');
        await reader.until('the menu', (t) => t.some((n) => n.name === '2 Players'));
        assert.deepEqual(game.errors, []);
      } finally {
        await context.close();
      }
    });

  test('the standings read into the live region on a press', { timeout: 60000 }, async () => {
    const { context, reader } = await newReader([390, 844]);
    try {
      const page = reader.page;
      await page.keyboard.press('2');
      await reader.until('the board is up', (t) => t.some((n) => n.focused && n.name === 'Roll the die'));
      assert.equal(await reader.focused(), 'Roll the die');
      // Roll, the tokens that may move, then the rest: the standings are the next stop.
      const rest = (await reader.tabs(3));
      assert.deepEqual(rest.slice(0, 2), ['Where everyone stands', 'Exit'], 'tokens that may not move are no stops');
      assert.match(rest[2], /^Sound/);
      await page.keyboard.press('Shift+Tab');
      await page.keyboard.press('Shift+Tab');
      assert.equal(await reader.focused(), 'Where everyone stands');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => /^Where everyone stands\. Red, to move: 4 in the yard\. Green: 4 in the yard\.$/
        .test(document.getElementById('speech').textContent), null, { timeout: 5000 });
      assert.deepEqual(reader.game.errors, []);
    } finally {
      await context.close();
    }
  });

  test('keyboard alone with the aid on, a whole match for two: every Space rolls when a roll is due, wherever focus was left, and a turn is told in at most 2 announcements',
    { timeout: 400000 }, async () => {
      const { context, reader } = await newReader([390, 844]);
      try {
        const page = reader.page;
        const game = reader.game;
        assert.ok((await reader.buttons()).some((b) => b.name === 'Auto-move: on'), 'the aid is on in play');
        await page.keyboard.press('2');
        await reader.until('the board is up', (t) => t.some((n) => n.name === 'Roll the die'));
        const startTold = await game.js(() => window.tellings);
        const toGo = (name) => +(/(\d+) to go/.exec(name)?.[1] ?? Infinity);
        let rolls = 0, read = 0, lone = 0;
        for (let turn = 0; turn < 300; ++turn) {
          const tree = await reader.until('a roll, a choice or the end', (t) =>
            t.some((n) => n.role === 'dialog') ||
            t.some((n) => n.role === 'button' && !n.disabled && (/^Roll the die$/.test(n.name) || /^\w+ token \d: /.test(n.name))), 30000);
          if (tree.some((n) => n.role === 'dialog')) break;
          const buttons = tree.filter((n) => n.role === 'button');
          if (buttons.some((b) => b.name === 'Roll the die' && !b.disabled)) {
            // Every few turns the standings are read first: focus goes back to the die.
            if (rolls % 5 === 2) {
              await page.getByRole('button', { name: 'Where everyone stands' }).focus();
              await page.keyboard.press('Enter');
              await page.waitForFunction(() => /^Where everyone stands\./.test(document.getElementById('speech').textContent));
              ++read;
            }
            const near = Math.min(...buttons.filter((b) => /^Red token/.test(b.name)).map((b) => toGo(b.name)));
            assert.equal(await game.forceDice(rolls < 2 ? 6 : near <= 6 ? near : 6), 1);
            await game.dump();
            const mark = game.mark();
            await page.keyboard.press(rolls % 3 === 1 ? 'r' : 'Space');
            ++rolls;
            await game.until(`roll ${rolls} is taken`, () => game.tapsSince(mark).some(([, op]) => op === 'DiceRoll'), 5000);
            await reader.until('the die is rolled', (t) => !t.some((n) => n.name === 'Roll the die' && !n.disabled));
            continue;
          }
          const offered = buttons.filter((b) => !b.disabled && /^\w+ token \d: /.test(b.name));
          if (offered.length === 1) {
            // The aid moves it: focus stays off the token, and the move is told.
            ++lone;
            assert.doesNotMatch(await reader.focused() ?? '', /token/, 'focus waits while the aid moves a lone token');
            await reader.until('the aid moved it', (t) => !t.some((n) => n.name === offered[0].name && !n.disabled), 5000);
            continue;
          }
          assert.match(await reader.focused(), /^\w+ token \d: /, 'focus on the first token that may move');
          await page.keyboard.press('Enter');
          await reader.until('the move is taken', (t) => !t.some((n) => n.name === offered[0].name && !n.disabled));
        }
        await reader.until('the game-completed screen', (t) => t.some((n) => n.role === 'dialog'));
        assert.ok(read > 0 && lone > 0, `the standings were read (${read}) and the aid moved (${lone})`);
        // What the players asked for (the standings) is theirs; the game's own are counted.
        const told = (await game.js(() => window.tellings)) - startTold - read;
        assert.ok(told <= 2 * rolls, `${told} announcements for ${rolls} rolls`);
        // One word for each place: the yard, the track, the colour's own column, the house.
        assert.deepEqual((await reader.spoken()).filter((t) => /\bhome\b/i.test(t)), [], 'no "home" is heard');
        assert.deepEqual(game.errors, []);
      } finally {
        await context.close();
      }
    });

  test('axe-core finds no violation on the menu, How to play, the board, the leave-match dialog and the game-completed screen',
    { timeout: 120000 }, async () => {
      const { context, reader } = await newReader([390, 844], { hasTouch: true });
      try {
        const page = reader.page;
        const game = reader.game;
        await page.addScriptTag({ path: axeSource });
        const check = async (where) => {
          const { violations } = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
          assert.deepEqual(violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`), [], where);
        };
        await check('the menu');
        await page.keyboard.press('h');
        await reader.until('How to play', (t) => t.some((n) => n.name === 'Back'));
        await check('How to play');
        await page.keyboard.press('Escape');
        await reader.until('the menu again', (t) => t.some((n) => n.name === '2 Players') && !t.some((n) => n.name === 'Back'));
        await page.keyboard.press('2');
        await reader.until('the board', (t) => t.some((n) => n.focused && n.name === 'Roll the die'));
        await check('the board');
        await page.keyboard.press('Escape');
        await reader.until('the leave-match dialog', (t) => t.some((n) => n.role === 'dialog'));
        await check('the leave-match dialog');
        await page.keyboard.press('Escape');
        await reader.until('the board again', (t) => !t.some((n) => n.role === 'dialog'));
        await game.leaveToMenu();
        await game.toLastMove();
        await page.keyboard.press('Space');
        await reader.until('the game-completed screen', (t) => t.some((n) => n.role === 'dialog'), 20000);
        await check('the game-completed screen');
        assert.deepEqual(game.errors, []);
      } finally {
        await context.close();
      }
    });

  test('the focus ring is the keyboard\'s alone: none after a tap, white edged in black after a key',
    { timeout: 60000 }, async () => {
      const { context, reader } = await newReader([390, 844], { hasTouch: true });
      try {
        const game = reader.game;
        const ring = () => game.js(() => {
          const s = getComputedStyle(document.activeElement);
          return { on: document.activeElement.tagName, outline: s.outlineStyle === 'none' ? 'none' : s.outlineColor,
            shadow: s.boxShadow };
        });
        await game.dump();
        await game.tapButton('two_player', 'touch');
        await reader.until('the board, focus on the die', (t) => t.some((n) => n.focused && n.name === 'Roll the die'));
        // Focus went to the die by script after a tap: no ring is drawn.
        assert.deepEqual(await ring(), { on: 'BUTTON', outline: 'none', shadow: 'none' });
        await reader.page.keyboard.press('Tab');
        const keyed = await ring();
        assert.equal(keyed.outline, 'rgb(255, 255, 255)', 'white');
        assert.match(keyed.shadow, /^rgb\(0, 0, 0\) 0px 0px 0px 2px, rgb\(0, 0, 0\) 0px 0px 0px 7px$/, 'edged in black');
        await game.dump();
        await game.tapButton('ExitMethod', 'touch');
        await reader.until('the dialog', (t) => t.some((n) => n.role === 'dialog'));
        assert.equal((await ring()).outline, 'none', 'a tap takes the ring away again');
        assert.deepEqual(game.errors, []);
      } finally {
        await context.close();
      }
    });
});
