// The page as an app in Debian's chromium: it opens and plays with no network after one visit,
// a new build replaces the old one whole at the next load, the manifest and its icons, the
// controls a screen reader or a keyboard uses, the buzz of a capture, and the screen kept awake
// during a match.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { Game, PHONE, dist, launch, root, serve } from './support/page.mjs';


// A name of the home network that is not the loopback: the page from it is not a secure context.
const LAN_NAME = 'crossboard-host.lan';
let browser;
before(async () => { browser = await launch([`--host-resolver-rules=MAP ${LAN_NAME} 127.0.0.1`]); });
after(async () => { await browser?.close(); });

// A copy of the build to serve, so a test can put another build in its place.
function copyOfBuild() {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'crossboard-page-'));
  cpSync(dist, dir, { recursive: true });
  return dir;
}

async function offlineCopyReady(game) {
  await game.waitFor('the service worker keeps the build and controls the page', async () => {
    const reg = await navigator.serviceWorker.getRegistration();
    return !!(reg && reg.active && reg.active.state === 'activated' && navigator.serviceWorker.controller);
  }, null, 30000);
}

// The first frame after a load, waited for without the dump (which would take its events).
async function shown(game) {
  await game.waitFor('the first frame is shown',
    () => window.Module && document.getElementById('status').className === 'gone', null, 30000);
}

// Four players, a roll of 6 and red's first token out, by touch.
async function playRollAndMove(game) {
  let d = await game.dump();
  await game.tapButton('four_player', 'touch');
  d = await game.until('the board is loaded', (x) => x.scene === 'Crossboard');
  assert.equal(await game.forceDice(6), 1);
  await game.tapButton('DiceRoll', 'touch');
  d = await game.until('the red tokens are highlighted', (x) => x.objects.RedPlayerI_Button.interactable);
  await game.tapButton('redPlayerI_UI', 'touch');
  return game.until('red token I stands on its entry square',
    (x) => x.fields.redPlayerI_Steps === 1 && x.pending.tweens.length === 0);
}

// The screen-awake video's state, and the menu line's, as the page shows them.
function awakeState() {
  const v = document.getElementById('awake');
  const line = document.getElementById('plain');
  return { video: v ? { playing: !v.paused && !v.ended && v.readyState >= 2, time: v.currentTime, muted: v.muted,
    loop: v.loop, inline: v.playsInline } : null, line: line && !line.hidden ? line.textContent : null };
}
// The video plays: its time moves on while the board stands still.
async function videoRuns(game) {
  const a = await game.waitFor('the screen-awake video plays', () => {
    const v = document.getElementById('awake');
    return v && !v.paused && v.readyState >= 2 && v.currentTime;
  });
  await game.waitFor('its time moves on', (t) => document.getElementById('awake').currentTime > t + 0.3, a);
}
async function videoStopped(game, where) {
  await game.waitFor(`the screen-awake video stops ${where}`, () => {
    const v = document.getElementById('awake');
    return !v || v.paused;
  });
  const t = await game.js(() => document.getElementById('awake')?.currentTime ?? 0);
  await new Promise((r) => setTimeout(r, 400));
  assert.equal(await game.js(() => document.getElementById('awake')?.currentTime ?? 0), t, `no frame runs ${where}`);
}
// Wake Lock and the page's visibility as a test wants them: the API taken away, the page hidden at will.
function withoutWakeLock() {
  delete Navigator.prototype.wakeLock;
  let hidden = false;
  Object.defineProperty(document, 'visibilityState', { get: () => (hidden ? 'hidden' : 'visible') });
  window.setHidden = (h) => { hidden = h; document.dispatchEvent(new Event('visibilitychange')); };
}

describe('a plain address on the home network', () => {
  test('the match plays, the menu says what cannot work there, and a video keeps the screen on in the match alone',
    { timeout: 120000 }, async () => {
      const server = await serve();
      const context = await browser.newContext(PHONE);
      try {
        const page = await context.newPage();
        await page.addInitScript(withoutWakeLock);
        const game = new Game(page);
        const url = `http://${LAN_NAME}:${new URL(server.url).port}/`;
        await game.open(url);
        assert.deepEqual(await game.js(() => [isSecureContext, 'serviceWorker' in navigator]), [false, false],
          'a plain address: no secure context, no service worker');

        // The menu's line, under "How to play", inside the screen, over no control.
        let s = await game.js(awakeState);
        assert.match(s.line || '', /plays here.*cannot be kept offline or installed/i);
        assert.equal(s.video, null, 'nothing fetched for it on the menu');
        const line = await page.locator('#plain').boundingBox();
        const rules = await page.getByRole('button', { name: 'How to play' }).boundingBox();
        assert.ok(line.y >= rules.y + rules.height && line.y + line.height <= PHONE.viewport.height, 'below How to play');
        assert.ok(line.x >= 0 && line.x + line.width <= PHONE.viewport.width, 'inside the screen');
        for (const b of await page.locator('#controls button').all()) {
          const r = await b.boundingBox();
          if (r) assert.ok(r.y + r.height <= line.y || r.y >= line.y + line.height, 'over no control');
        }

        const d = await playRollAndMove(game);
        assert.equal(d.fields.redPlayerI_Steps, 1);
        await videoRuns(game);
        s = await game.js(awakeState);
        assert.deepEqual([s.video.muted, s.video.loop, s.video.inline, s.line], [true, true, true, null]);

        await game.js(() => window.setHidden(true));
        await videoStopped(game, 'while the page is hidden');
        await game.js(() => window.setHidden(false));
        await videoRuns(game);

        await game.leaveToMenu();
        await videoStopped(game, 'on the menu');
        assert.match((await game.js(awakeState)).line || '', /cannot be kept offline/);

        assert.deepEqual(game.console.filter((m) => m.type === 'error'), [], 'no console error');
        assert.deepEqual(game.errors, []);
      } finally {
        await context.close();
        await server.close();
      }
    });

  test('the menu\'s line is in the players\' language', { timeout: 60000 }, async () => {
    const server = await serve();
    const context = await browser.newContext(PHONE);
    try {
      for (const [lang, words] of [['de', /^Läuft hier, lässt sich aber nicht offline/], ['en-XA', /^\[Þļáýš ĥéŕé/]]) {
        const game = new Game(await context.newPage());
        await game.open(`http://${LAN_NAME}:${new URL(server.url).port}/?lang=${lang}`);
        await game.waitFor(`the line in ${lang}`, (re) => new RegExp(re).test(document.getElementById('plain')?.textContent),
          words.source);
        assert.deepEqual(game.errors, []);
        await game.page.close();
      }
    } finally {
      await context.close();
      await server.close();
    }
  });

  test('the screen-awake video stops at the end screen', { timeout: 90000 }, async () => {
    const server = await serve();
    const context = await browser.newContext(PHONE);
    try {
      const page = await context.newPage();
      await page.addInitScript(withoutWakeLock);
      const game = new Game(page);
      await game.open(`http://${LAN_NAME}:${new URL(server.url).port}/`);
      await game.toLastMove();
      await game.tapButton('DiceRoll', 'touch');
      await videoRuns(game);
      const d = await game.until('red IV may move', (x) => x.objects.RedPlayerIV_Button?.interactable);
      await game.tap(d.objects.redPlayerIV.screen, 'touch');
      await game.until('the game-completed screen is up', (x) => x.objects.gameCompletedScreen.shown);
      await videoStopped(game, 'at the end screen');
      assert.equal((await game.js(awakeState)).line, null, 'the menu\'s line is the menu\'s alone');
      assert.deepEqual(game.console.filter((m) => m.type === 'error'), []);
      assert.deepEqual(game.errors, []);
    } finally {
      await context.close();
      await server.close();
    }
  });
});

describe('offline', () => {
  test('after one visit the page opens and plays with the network gone', { timeout: 120000 }, async () => {
    const dir = copyOfBuild();
    const server = await serve(dir);
    const context = await browser.newContext(PHONE);
    try {
      const game = new Game(await context.newPage());
      await game.open(server.url);
      await offlineCopyReady(game);

      await context.setOffline(true);
      await server.close();  // and no server either: nothing can come from anywhere but the cache
      const failed = [];
      game.page.on('requestfailed', (r) => failed.push(r.url()));
      await game.page.reload();
      await shown(game);
      const d = await playRollAndMove(game);
      assert.equal(d.fields.redPlayerI_Steps, 1);
      assert.deepEqual(failed, [], 'no request went unanswered');
      assert.deepEqual(game.errors, []);
    } finally {
      await context.close();
      await server.close();
      rmSync(dir, { recursive: true, force: true });
    }
  });

  test('published in a folder of a site: its worker keeps to that folder, and it reloads and plays offline there',
    { timeout: 120000 }, async () => {
      // The site: the build copied to /games/crossboard/, and another page of the site beside it.
      const site = mkdtempSync(path.join(os.tmpdir(), 'crossboard-site-'));
      const folder = path.join(site, 'games', 'crossboard');
      cpSync(dist, folder, { recursive: true });
      writeFileSync(path.join(site, 'index.html'), '<!doctype html><title>The site</title>');
      writeFileSync(path.join(site, 'games', 'other.html'), '<!doctype html><title>Other</title>');
      const server = await serve(site);
      const context = await browser.newContext(PHONE);
      try {
        const page = await context.newPage();
        // Without Wake Lock, so the files kept once first asked for (awake.js, the video) are tested too.
        await page.addInitScript(withoutWakeLock);
        const game = new Game(page);
        const url = new URL('games/crossboard/', server.url).href;
        await game.open(url);
        await offlineCopyReady(game);
        assert.equal(await game.js(async () => (await navigator.serviceWorker.getRegistration()).scope), url);
        await playRollAndMove(game);
        await videoRuns(game);

        const other = await context.newPage();
        await other.goto(new URL('games/other.html', server.url).href);
        assert.equal(await other.evaluate(() => navigator.serviceWorker.controller), null,
          'a page of the site outside the folder is not the worker\'s');
        assert.equal(await other.evaluate(async () => (await navigator.serviceWorker.getRegistrations()).length), 1);
        await other.close();

        await context.setOffline(true);
        await server.close();
        const failed = [];
        page.on('requestfailed', (r) => failed.push(r.url()));
        await page.reload();
        await shown(game);
        assert.equal(await game.js(() => location.href), url);
        const d = await playRollAndMove(game);
        assert.equal(d.fields.redPlayerI_Steps, 1);
        await videoRuns(game);
        assert.deepEqual(failed, [], 'no request went unanswered');
        assert.deepEqual(game.console.filter((m) => m.type === 'error'), []);
        assert.deepEqual(game.errors, []);
      } finally {
        await context.close();
        await server.close();
        rmSync(site, { recursive: true, force: true });
      }
    });
  test("a language's glyphs are fetched only when asked, then kept for play offline", { timeout: 120000 }, async () => {
    const dir = copyOfBuild();
    const server = await serve(dir);
    const context = await browser.newContext(PHONE);
    try {
      const game = new Game(await context.newPage());
      const asked = [];
      game.page.on('request', (r) => { if (r.url().includes('/fonts/')) asked.push(r.url()); });
      await game.open(server.url);
      await offlineCopyReady(game);
      await shown(game);
      assert.deepEqual(asked, [], 'an English page fetches no glyphs');
      const kept = () => caches.keys().then((k) => caches.open(k[0]))
        .then((c) => c.keys()).then((r) => r.map((q) => new URL(q.url).pathname.split('/').pop()));
      assert.ok(!(await game.js(kept)).includes('ru.atlas'));
      // As the page asks for them (the file the game names for Russian), online, then offline.
      const fetchAtlas = () => fetch('fonts/ru.atlas').then((r) => r.ok ? r.arrayBuffer() : null)
        .then((b) => b && new TextDecoder().decode(new Uint8Array(b).slice(0, 8)) + ':' + b.byteLength);
      const online = await game.js(fetchAtlas);
      const size = readFileSync(path.join(dir, 'fonts', 'ru.atlas')).length;
      assert.equal(online, `CBATLAS3:${size}`);
      assert.ok((await game.js(kept)).includes('ru.atlas'), 'the service worker kept it');
      await context.setOffline(true);
      await server.close();
      assert.equal(await game.js(fetchAtlas), online, 'served from what was kept');
    } finally {
      await context.close();
      await server.close();
      rmSync(dir, { recursive: true, force: true });
    }
  });

  test('the list of languages fetches the shaped languages\' names with it and draws each as its own language does', { timeout: 120000 }, async () => {
    const dir = copyOfBuild();
    const server = await serve(dir);
    // The Hindi button's pixels on the list of languages, the page in `lang`; names.atlas
    // refused when `refuse`.
    const hindiButton = async (lang, refuse = false) => {
      const context = await browser.newContext(PHONE);
      try {
        const game = new Game(await context.newPage());
        const asked = [];
        game.page.on('request', (r) => { if (r.url().endsWith('/fonts/names.atlas')) asked.push(r.url()); });
        if (refuse) await game.page.route('**/fonts/names.atlas', (r) => r.abort());
        await game.open(server.url + `?lang=${lang}`);
        await shown(game);
        assert.deepEqual(asked, [], 'the first load fetches no names');
        await game.dump();
        const names = game.page.waitForRequest((r) => r.url().endsWith('/fonts/names.atlas'), { timeout: 20000 });
        await game.tapButton('showLanguages', 'touch');
        const d = await game.until('the list of languages', (x) => x.scene === 'Languages');
        await names;
        assert.equal(asked.length, 1, 'the names are fetched with the list, once');
        // A screen reader hears each name as written.
        const heard = await game.js(() => Array.from(document.querySelectorAll('#controls button')).map((b) => b.textContent));
        for (const name of ['العربية', 'বাংলা', 'हिन्दी']) assert.ok(heard.includes(name), `${name}: ${heard.join(' | ')}`);
        const rows = readFileSync(path.join(root, 'assets/lang/languages.txt'), 'utf8').split('\n');
        const op = `pick${rows.findIndex((r) => r.startsWith('hi\t'))}`;
        assert.ok(d.buttons[op], `the list has ${op}`);
        const hit = d.buttons[op][0].hit;
        // Inside the button, away from its edge and any focus ring.
        const [x0, y0] = await game.toPage([hit[0] + (hit[2] - hit[0]) * 0.15, hit[1] + (hit[3] - hit[1]) * 0.2]);
        const [x1, y1] = await game.toPage([hit[2] - (hit[2] - hit[0]) * 0.15, hit[3] - (hit[3] - hit[1]) * 0.2]);
        await game.page.waitForTimeout(300);
        const clip = { x: Math.min(x0, x1), y: Math.min(y0, y1), width: Math.abs(x1 - x0), height: Math.abs(y1 - y0) };
        const png = (await game.page.screenshot({ clip })).toString('base64');
        return await game.js(async (b64) => {
          const img = new Image();
          img.src = `data:image/png;base64,${b64}`;
          await img.decode();
          const c = new OffscreenCanvas(img.width, img.height);
          const g = c.getContext('2d');
          g.drawImage(img, 0, 0);
          return Array.from(g.getImageData(0, 0, img.width, img.height).data);
        }, png);
      } finally {
        await context.close();
      }
    };
    // The share of pixels that differ by more than a quarter of their range in some channel.
    const apart = (a, b) => {
      assert.equal(a.length, b.length);
      let n = 0;
      for (let i = 0; i < a.length; i += 4)
        if ([0, 1, 2].some((k) => Math.abs(a[i + k] - b[i + k]) > 64)) ++n;
      return n / (a.length / 4);
    };
    try {
      const own = await hindiButton('hi');
      for (const lang of ['en', 'de'])
        assert.ok(apart(await hindiButton(lang), own) < 0.01, `${lang} draws हिन्दी as Hindi does`);
      assert.ok(apart(await hindiButton('en', true), own) > 0.05, 'without the names, English cannot draw it');
    } finally {
      await server.close();
      rmSync(dir, { recursive: true, force: true });
    }
  });

  test('a new build served next is taken whole when the app opens next, and not before', { timeout: 120000 }, async () => {
    const dir = copyOfBuild();
    const server = await serve(dir);
    const context = await browser.newContext(PHONE);
    try {
      const page = await context.newPage();
      const game = new Game(page);
      await game.open(server.url);
      await offlineCopyReady(game);
      const oldCache = await game.js(() => caches.keys());
      assert.equal(oldCache.length, 1);

      // Build B: marked in the page and in the game's script, its own service worker.
      const next = copyOfBuild();
      writeFileSync(path.join(next, 'index.html'), readFileSync(path.join(next, 'index.html'), 'utf8')
        .replace('<title>', '<meta name="crossboard-build" content="B"><title>'));
      writeFileSync(path.join(next, 'crossboard.js'),
        'window.crossboardBuild = "B";\n' + readFileSync(path.join(next, 'crossboard.js'), 'utf8'));
      execFileSync('python3', [path.join(root, 'web/make_sw.py'), path.join(root, 'web/sw.js'), next]);
      for (const f of readdirSync(next)) cpSync(path.join(next, f), path.join(dir, f), { recursive: true });
      rmSync(next, { recursive: true, force: true });

      // The next load still plays build A, whole, and says nothing while B arrives.
      let loads = 0;
      page.on('load', () => ++loads);
      await page.reload();
      await shown(game);
      const built = () => ({ page: document.querySelector('meta[name="crossboard-build"]')?.content || 'A',
        script: window.crossboardBuild || 'A' });
      assert.deepEqual(await game.js(built), { page: 'A', script: 'A' });
      await game.waitFor('build B is ready and waiting', async () => {
        const reg = await navigator.serviceWorker.getRegistration();
        return !!(reg && reg.waiting);
      }, null, 30000);
      assert.deepEqual(await game.js(built), { page: 'A', script: 'A' }, 'nothing of B mixed into A');
      assert.equal(loads, 1, 'no reload while playing');
      assert.equal(await game.js(() => document.getElementById('status').className), 'gone',
        'no message over the game');

      // The app closed and opened again runs B, every file from B's cache, the old cache gone.
      await page.close();
      const again = new Game(await context.newPage());
      const fromWorker = [];
      again.page.on('response', (r) => { if (r.fromServiceWorker()) fromWorker.push(new URL(r.url()).pathname); });
      await again.page.goto(server.url);
      await shown(again);
      assert.deepEqual(await again.js(built), { page: 'B', script: 'B' });
      const caches = await again.js(() => caches.keys());
      assert.equal(caches.length, 1);
      assert.notEqual(caches[0], oldCache[0]);
      const sw = readFileSync(path.join(dir, 'sw.js'), 'utf8');
      assert.ok(sw.includes(JSON.stringify(caches[0].replace('crossboard-', ''))), 'the cache is the new worker\'s');
      for (const f of ['/crossboard.js', '/crossboard.wasm'])
        assert.ok(fromWorker.includes(f), `${f} came from the cache`);
      assert.deepEqual(game.errors, []);
      assert.deepEqual(again.errors, []);
    } finally {
      await context.close();
      await server.close();
      rmSync(dir, { recursive: true, force: true });
    }
  });
});

// Width and height of a PNG, from its header.
function pngSize(bytes) {
  assert.equal(bytes.subarray(1, 4).toString('latin1'), 'PNG', 'a PNG file');
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

describe('installable', () => {
  test('the manifest carries what a home screen needs, and its icons are there at their sizes', { timeout: 60000 }, async () => {
    const server = await serve();
    const context = await browser.newContext(PHONE);
    try {
      const page = await context.newPage();
      await page.goto(server.url);
      const res = await fetch(new URL('manifest.webmanifest', server.url));
      assert.equal(res.headers.get('content-type'), 'application/manifest+json');
      const m = await res.json();
      assert.equal(m.name, 'Crossboard');
      assert.equal(m.short_name, 'Crossboard');
      assert.equal(new URL(m.start_url, server.url).href, server.url);
      assert.ok(['fullscreen', 'standalone'].includes(m.display));
      assert.ok(['any', 'natural'].includes(m.orientation), 'portrait and landscape both allowed');
      // The colours of the game's own background, which the page shows too.
      const scene = JSON.parse(readFileSync(path.join(root, 'assets/scenes/crossboard.json'), 'utf8'));
      assert.equal(m.background_color, scene.background);
      assert.equal(m.theme_color, scene.background);
      assert.equal(await page.getAttribute('meta[name="theme-color"]', 'content'), m.theme_color);

      const sizes = new Set();
      for (const icon of m.icons.filter((i) => i.type === 'image/png')) {
        const bytes = Buffer.from(await (await fetch(new URL(icon.src, server.url))).arrayBuffer());
        const [w, h] = pngSize(bytes);
        assert.equal(`${w}x${h}`, icon.sizes, `${icon.src} is the size it says`);
        for (const p of icon.purpose.split(' ')) sizes.add(`${p} ${icon.sizes}`);
      }
      for (const want of ['any 192x192', 'any 512x512', 'maskable 512x512'])
        assert.ok(sizes.has(want), `an icon for ${want}`);

      // Chromium's own reading of it: no errors, and nothing keeps it from installing.
      const cdp = await context.newCDPSession(page);
      await page.evaluate(() => navigator.serviceWorker.register('sw.js').then(() => navigator.serviceWorker.ready));
      const parsed = await cdp.send('Page.getAppManifest');
      assert.deepEqual(parsed.errors.filter((e) => e.critical), [], 'the browser reads the manifest');
      assert.match(parsed.url, /manifest\.webmanifest$/);
    } finally {
      await context.close();
      await server.close();
    }
  });
});

describe('screen reader and keyboard', () => {
  const speech = (page) => page.locator('#speech');

  // The same opening played once by the page's controls, once by taps: the same game.
  const OPENING = [
    { control: /^4 players$/i, tap: 'four_player', says: /^Red: roll the die$/ },
    { dice: 3, control: /^roll the die$/i, tap: 'DiceRoll', says: /^Red rolled 3, no move: .*Blue to roll$/ },
    { dice: 6, control: /^roll the die$/i, tap: 'DiceRoll', says: /^Blue rolled 6: choose a token$/ },
    // The first landing on a star in the run's first match: its hint joins the line.
    { control: /^blue token 1: leaves the yard, then 56 to go$/i, tap: 'bluePlayerI_UI',
      says: /^Blue token 1 leaves the yard\. Six! Blue rolls again\. Tip: on a star no token can be captured\.$/ },
  ];

  // One press, by the page's control (focus and Enter) or by a finger; then everything settles.
  async function pressStep(game, step, byControls) {
    const page = game.page;
    if (step.dice) assert.equal(await game.forceDice(step.dice), 1);
    if (!byControls) await game.dump();
    const mark = game.mark();
    if (byControls) {
      const control = page.getByRole('button', { name: step.control, disabled: false });
      await control.waitFor({ timeout: 10000 });
      await control.focus();
      await page.keyboard.press('Enter');
    } else {
      await game.tapButton(step.tap, 'touch');
    }
    await game.until(`${step.tap} took effect`, () => game.since(mark).some((e) => e[0] === 'tap'));
    assert.deepEqual(game.tapsSince(mark), [['tap', step.tap]], `one press, delivered to ${step.tap}`);
    if (step.says) {
      await page.waitForFunction((re) => new RegExp(re).test(document.getElementById('speech').textContent),
        step.says.source, { timeout: 10000 });
      // What the live region says is what the screen reader hears of it.
      assert.match(await page.getByRole('status').filter({ hasText: step.says }).textContent(), step.says);
    }
    await game.until('nothing moves', (d) => d.pending.tweens.length === 0 && d.pending.routines.length === 0);
  }

  async function play(game, byControls) {
    for (const step of OPENING) await pressStep(game, step, byControls);
    const d = await game.dump();
    delete d.fields.randomNo;  // seeded from the clock
    return { fields: d.fields, objects: d.objects };
  }

  test('a capture is felt: the phone vibrates once', { timeout: 120000 }, async () => {
    const server = await serve();
    const context = await browser.newContext(PHONE);
    try {
      const page = await context.newPage();
      await page.addInitScript(() => {
        window.buzzes = [];
        Object.defineProperty(Navigator.prototype, 'vibrate',
          { value: (pattern) => { window.buzzes.push(pattern); return true; } });
      });
      const game = new Game(page);
      await game.open(server.url);
      const roll = (dice) => ({ dice, control: /^roll the die$/i, tap: 'DiceRoll' });
      const red = { control: /^red token 1: /i, tap: 'redPlayerI_UI' };
      const blue = { control: /^blue token 1: /i, tap: 'bluePlayerI_UI' };
      // Red out and on to its sixth square; blue out and on to red's sixteenth; green and
      // yellow cannot move; red lands on blue.
      // Lone choices here are the player's: the aid's switch on the menu turns it off.
      const steps = [{ control: /^auto-move: on$/i, tap: 'toggleAutoMove' },
        { control: /^4 players$/i, tap: 'four_player' }, roll(6), red, roll(5), red,
        roll(6), blue, roll(2), blue, roll(1), roll(1), roll(6), red, roll(4),
        { ...red, says: /^Red.* moves 4\. Red sent a Blue token back to its yard/ }];
      for (const [i, step] of steps.entries()) {
        await pressStep(game, step, true);
        if (i < steps.length - 1) assert.deepEqual(await game.js(() => window.buzzes), [], 'no buzz before the capture');
      }
      assert.equal(game.last.fields.bluePlayerI_Steps, 0);
      assert.deepEqual(await game.js(() => window.buzzes), [60]);
      assert.deepEqual(game.errors, []);
    } finally {
      await context.close();
      await server.close();
    }
  });

  test('the controls name what is on the screen and play as taps do', { timeout: 120000 }, async () => {
    const results = [];
    for (const byControls of [true, false]) {
      const context = await browser.newContext(PHONE);
      const server = await serve();
      try {
        const game = new Game(await context.newPage());
        await game.open(server.url);
        const page = game.page;
        if (byControls) {
          assert.equal(await page.getByRole('img', { name: /game board/i }).count(), 1, 'the canvas is labelled');
          for (const n of ['2 Players', '3 Players', '4 Players'])
            assert.equal(await page.getByRole('button', { name: n, exact: true }).count(), 1);
          // Each control sits where its button is drawn, for touch exploration.
          const box = await page.getByRole('button', { name: /4 players/i }).boundingBox();
          const [x, y] = await game.toPage([(game.last.buttons.four_player[0].hit[0] + game.last.buttons.four_player[0].hit[2]) / 2,
            (game.last.buttons.four_player[0].hit[1] + game.last.buttons.four_player[0].hit[3]) / 2]);
          assert.ok(Math.abs(box.x + box.width / 2 - x) < 2 && Math.abs(box.y + box.height / 2 - y) < 2);
        }
        results.push(await play(game, byControls));
        if (byControls) {
          // The mover's tokens that may not move now are there, and say where they stand.
          assert.equal(await page.getByRole('button', { name: /^blue token 1, 56 to go, on a star$/i, disabled: true }).count(), 1);
          assert.equal(await page.getByRole('button', { name: /^blue token 2, in the yard$/i, disabled: true }).count(), 1);
          assert.equal(await page.getByRole('button', { name: /^red token/i }).count(), 0, 'not the mover\'s: not offered');
          // An open dialog leaves only its own buttons.
          const exit = page.getByRole('button', { name: 'Exit', exact: true });
          await exit.focus();
          await page.keyboard.press('Enter');
          await page.getByRole('button', { name: 'Yes', exact: true }).waitFor();
          assert.deepEqual(await page.locator('#controls button').allTextContents(), ['Yes', 'No']);
          await page.getByRole('button', { name: 'No', exact: true }).dispatchEvent('click');  // a screen reader's activation
          await page.getByRole('button', { name: /roll the die/i }).waitFor();
        }
        assert.deepEqual(game.errors, []);
      } finally {
        await context.close();
        await server.close();
      }
    }
    assert.deepEqual(results[0], results[1], 'the same game by controls as by taps');
  });
});

describe('awake', () => {
  // A stand-in for the Screen Wake Lock API that logs what the page asks of it.
  function stubWakeLock() {
    window.wakeLog = [];
    let hidden = false;
    Object.defineProperty(document, 'visibilityState', { get: () => (hidden ? 'hidden' : 'visible') });
    window.setHidden = (h) => { hidden = h; document.dispatchEvent(new Event('visibilitychange')); };
    Object.defineProperty(navigator, 'wakeLock', { value: {
      request: async (type) => {
        window.wakeLog.push(`request ${type}`);
        const lock = new EventTarget();
        lock.release = async () => { window.wakeLog.push('release'); lock.dispatchEvent(new Event('release')); };
        return lock;
      } } });
  }

  test('the screen is held awake during a match, let go on the menu and while hidden', { timeout: 90000 }, async () => {
    const server = await serve();
    const context = await browser.newContext(PHONE);
    try {
      const page = await context.newPage();
      await page.addInitScript(stubWakeLock);
      const game = new Game(page);
      await game.open(server.url);
      const log = () => game.js(() => window.wakeLog);
      assert.deepEqual(await log(), [], 'not on the menu');
      await game.tapButton('four_player', 'touch');
      await game.waitFor('the lock is taken', () => window.wakeLog.length === 1);
      assert.deepEqual(await log(), ['request screen']);

      await game.js(() => window.setHidden(true));
      await game.waitFor('the lock is let go', () => window.wakeLog.length === 2);
      await game.js(() => window.setHidden(false));
      await game.waitFor('the lock is taken again', () => window.wakeLog.length === 3);

      await game.leaveToMenu();
      await game.waitFor('the lock is let go', () => window.wakeLog.length === 4);
      assert.deepEqual(await log(), ['request screen', 'release', 'request screen', 'release']);
      assert.deepEqual(game.errors, []);
    } finally {
      await context.close();
      await server.close();
    }
  });

  test('the lock is let go at the game-over screen', { timeout: 90000 }, async () => {
    const server = await serve();
    const context = await browser.newContext(PHONE);
    try {
      const page = await context.newPage();
      await page.addInitScript(stubWakeLock);
      const game = new Game(page);
      await game.open(server.url);
      await game.toLastMove();
      await game.waitFor('the lock is taken', () => window.wakeLog.length === 1);
      await game.tapButton('DiceRoll', 'touch');
      const d = await game.until('red IV may move', (x) => x.objects.RedPlayerIV_Button?.interactable);
      await game.tap(d.objects.redPlayerIV.screen, 'touch');
      await game.until('the game-completed screen is up', (x) => x.objects.gameCompletedScreen.shown);
      await game.waitFor('the lock is let go', () => window.wakeLog.length === 2);
      assert.deepEqual(await game.js(() => window.wakeLog), ['request screen', 'release']);
      assert.deepEqual(game.errors, []);
    } finally {
      await context.close();
      await server.close();
    }
  });

  test('without the API the match plays as before', { timeout: 90000 }, async () => {
    const server = await serve();
    const context = await browser.newContext(PHONE);
    try {
      const page = await context.newPage();
      await page.addInitScript(() => {
        delete Navigator.prototype.wakeLock;
        delete Navigator.prototype.vibrate;
      });
      const game = new Game(page);
      await game.open(server.url);
      assert.equal(await game.js(() => 'wakeLock' in navigator), false);
      await playRollAndMove(game);
      assert.deepEqual(game.errors, []);
    } finally {
      await context.close();
      await server.close();
    }
  });
});
