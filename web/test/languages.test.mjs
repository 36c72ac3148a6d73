// The page in the device's language: chromium with its locale set opens the menu, the board and
// the leave dialog in that language, <html lang> says which, and after one visit the page opens
// in it offline; English fetches no language file at all.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { Game, PHONE, launch, root, serve } from './support/page.mjs';

// The translation of one message in a PO file (plain messages, no context).
function translation(code, msgid) {
  const po = readFileSync(path.join(root, 'po', `${code}.po`), 'utf8');
  const at = po.indexOf(`\nmsgid ${JSON.stringify(msgid)}\nmsgstr `);
  assert.ok(at >= 0, `${code}.po has ${msgid}`);
  const rest = po.slice(at).split('\n')[2];
  return JSON.parse(rest.slice('msgstr '.length));
}

const LOCALES = [
  { locale: 'de-DE', code: 'de' },
  { locale: 'ru-RU', code: 'ru' },
  { locale: 'zh-CN', code: 'zh-Hans' },
  { locale: 'fr-CA', code: 'fr' },
  // Shaped at build time; Arabic's lines read right to left (FriBiDi's module, fetched with it).
  { locale: 'hi-IN', code: 'hi' },
  { locale: 'bn-BD', code: 'bn' },
  { locale: 'ar-EG', code: 'ar', dir: 'rtl' },
];

let browser;
let server;
before(async () => { browser = await launch(); server = await serve(); });
after(async () => { await browser?.close(); await server?.close(); });

describe('the device\'s language', () => {
  for (const { locale, code, dir = 'ltr' } of LOCALES) {
    test(`a phone set to ${locale} plays in ${code}, offline too after one visit`, { timeout: 120000 }, async () => {
      const context = await browser.newContext({ ...PHONE, locale });
      try {
        const game = new Game(await context.newPage());
        const fetched = [];
        game.page.on('request', (r) => fetched.push(new URL(r.url()).pathname));
        let d = await game.open(server.url);
        assert.equal(await game.js(() => document.documentElement.lang), code);
        assert.equal(await game.js(() => document.documentElement.dir || 'ltr'), dir);
        assert.ok(fetched.includes(`/lang/${code}.mo`), 'its catalogue is fetched');
        const players = translation(code, '4 Players');
        const menu = await game.dump();
        const buttons = menu.buttons.four_player;
        assert.ok(buttons?.length, 'the menu offers four players');
        const screenNames = await game.js(() => Array.from(document.querySelectorAll('#controls button')).map((b) => b.textContent));
        assert.ok(screenNames.includes(players), `the menu says ${players}: ${screenNames.join(' | ')}`);

        await game.tapButton('four_player', 'touch');
        d = await game.until('the board is loaded', (x) => x.scene === 'Crossboard');
        const rollWords = translation(code, '{colour}: roll the die').replace('{colour}', '');
        assert.ok(d.objects.statusText.text.includes(rollWords.trim().replace(/^[:：]\s*/, '')),
          `the status line is in ${code}: ${d.objects.statusText.text}`);

        await game.page.keyboard.press('Escape');
        const question = translation(code, 'Leave this match?');
        await game.waitFor(`the dialog asks ${question}`, (q) =>
          (document.getElementById('controls').getAttribute('aria-label') || '').includes(q), question);
        const answers = await game.js(() => Array.from(document.querySelectorAll('#controls button')).map((b) => b.textContent));
        assert.deepEqual(answers.sort(), [translation(code, 'No'), translation(code, 'Yes')].sort());

        await game.waitFor('the service worker controls the page', async () => {
          const reg = await navigator.serviceWorker.getRegistration();
          return !!(reg && reg.active && navigator.serviceWorker.controller);
        }, null, 30000);
        await game.waitFor('its catalogue is kept for offline play', async (file) => {
          for (const k of await caches.keys())
            if (await (await caches.open(k)).match(file)) return true;
          return false;
        }, `lang/${code}.mo`, 30000);
        await context.setOffline(true);
        await game.page.reload();
        await game.waitFor('the first frame is shown offline',
          () => document.getElementById('status').className === 'gone', null, 30000);
        assert.equal(await game.js(() => document.documentElement.lang), code);
        assert.equal(await game.js(() => document.documentElement.dir || 'ltr'), dir);
        const again = await game.js(() => Array.from(document.querySelectorAll('#controls button')).map((b) => b.textContent));
        assert.ok(again.includes(players), `offline, the menu still says ${players}`);
        assert.deepEqual(game.errors, []);
      } finally {
        await context.close();
      }
    });
  }

  test('a whole four-player match in the pseudo-language by touch: every word drawn, named or said is the catalogue\'s', { timeout: 180000 }, async () => {
    const context = await browser.newContext(PHONE);
    try {
      const game = new Game(await context.newPage());
      await game.open(server.url + '?lang=en-XA');
      const unbracketed = (texts) => texts.filter((t) => /[A-Za-z]/.test(t) && t !== 'Crossboard' && !/\[.*\]/s.test(t));
      // What a screen reader meets: every control's name, the live region, the group's label.
      const heard = () => game.js(() => [
        ...Array.from(document.querySelectorAll('#controls button')).map((b) => b.textContent),
        document.getElementById('speech').textContent,
        document.getElementById('controls').getAttribute('aria-label') || '',
        document.getElementById('canvas').getAttribute('aria-label') || '']);
      const drawn = (d) => Object.entries(d.objects).filter(([, o]) => o && o.shown && o.text).map(([id, o]) => `${id}: ${o.text}`)
        .filter((t) => unbracketed([t.slice(t.indexOf(': ') + 2)]).length);
      let d = await game.dump();
      assert.deepEqual(unbracketed(await heard()), [], 'the menu');
      await game.tapButton('four_player', 'touch');
      d = await game.until('the board is loaded', (x) => x.scene === 'Crossboard');
      for (const c of ['red', 'green', 'blue', 'yellow'])
        for (const n of ['I', 'II', 'III', 'IV'])
          assert.equal(await game.js(([t]) => Module.ccall('crossboard_place', 'number', ['string', 'number'], [t, 56]), [`${c}Player${n}`]), 1);
      d = await game.dump();
      let taps = 0;
      for (; taps < 200 && !d.objects.gameCompletedScreen.shown; ++taps) {
        assert.deepEqual(drawn(d), [], `drawn after ${taps} taps`);
        assert.deepEqual(unbracketed(await heard()), [], `heard after ${taps} taps`);
        const takes = (b) => b.shown && b.interactable && b.enabled;
        const die = (d.buttons.DiceRoll || []).find(takes);
        const token = Object.entries(d.buttons).find(([op, list]) => op.endsWith('_UI') && list.some(takes));
        if (die) {
          await game.forceDice(1);
          await game.tapButton('DiceRoll', 'touch');
        } else if (token) {
          await game.tapButton(token[0], 'touch');
        }
        await game.settleFor(0.9);
        d = await game.dump();
      }
      assert.ok(d.objects.gameCompletedScreen.shown, `the match ends (after ${taps} taps)`);
      assert.deepEqual(drawn(d), [], 'the game-completed screen');
      await game.waitFor('the places are read', () => /\[/.test(document.getElementById('controls').getAttribute('aria-label') || ''));
      assert.deepEqual(unbracketed(await heard()), [], 'the game-completed screen, heard');
      assert.deepEqual(game.errors, []);
    } finally {
      await context.close();
    }
  });

  test('English fetches no language file', { timeout: 60000 }, async () => {
    const context = await browser.newContext({ ...PHONE, locale: 'en-GB' });
    try {
      const game = new Game(await context.newPage());
      const fetched = [];
      game.page.on('request', (r) => fetched.push(new URL(r.url()).pathname));
      await game.open(server.url);
      assert.equal(await game.js(() => document.documentElement.lang), 'en');
      assert.deepEqual(fetched.filter((f) => /^\/(lang|fonts)\//.test(f)), []);
    } finally {
      await context.close();
    }
  });

  test('?lang= chooses over the device, and a language the game lacks falls back in order', { timeout: 60000 }, async () => {
    const context = await browser.newContext({ ...PHONE, locale: 'nl-NL' });
    try {
      const game = new Game(await context.newPage());
      await game.open(server.url + '?lang=pt-PT');
      assert.equal(await game.js(() => document.documentElement.lang), 'pt-BR');
      await game.page.goto(server.url);
      await game.waitFor('the first frame is shown', () => document.getElementById('status').className === 'gone', null, 30000);
      assert.equal(await game.js(() => document.documentElement.lang), 'en');
    } finally {
      await context.close();
    }
  });
});
