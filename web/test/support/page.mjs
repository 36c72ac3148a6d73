// Helpers for the browser test: the build served on a free port, Debian's chromium, and a page
// wrapper that reads the game's dump, taps logical points through the canvas's letterbox and
// looks at screenshots.
import { execFileSync, spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../../..');
export const dist = process.env.CROSSBOARD_WEB_DIST || path.join(root, 'web/dist');
// Where the test's screenshots go: under the build folder, so a test run leaves the committed
// docs/ alone (scripts/refresh-docs.sh copies them there).
export const shots = process.env.CROSSBOARD_SHOTS_DIR || path.join(root, 'build/web-shots');

// A phone held upright, as the tests and benchmarks meet it: touch, pixel ratio 3.
export const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

// The page's server on 127.0.0.1 and a port the system picks, serving the build or a copy of it.
export async function serve(dir = dist) {
  if (!existsSync(path.join(dir, 'index.html')))
    throw new Error(`${dir} has no index.html: build the browser version first (bash scripts/web.sh --build-only)`);
  const child = spawn('python3', [path.join(root, 'web/serve.py'), '--dir', dir, '--host', '127.0.0.1', '--port', '0'],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let seen = '';
    child.stdout.on('data', (d) => {
      seen += d;
      const m = /Crossboard: (http:\/\/\S+)/.exec(seen);
      if (m) resolve(m[1]);
    });
    child.on('exit', (code) => reject(new Error(`serve.py exited with status ${code} before printing its address`)));
  });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  return { url, close: () => { child.kill(); return exited; } };
}

// Run in the page before its own script (addInitScript): notes when the game shows its first
// frame, by wrapping the page's onFirstFrame as the page sets it, as window.__firstFrame
// (performance.now()) and window.__firstFrameAt (Date.now()).
export function noteFirstFrame() {
  let module;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get() { return module; },
    set(m) {
      if (m && !m.__timed) {
        const shown = m.onFirstFrame;
        m.onFirstFrame = function (...a) {
          if (window.__firstFrame === undefined) {
            window.__firstFrame = performance.now();
            window.__firstFrameAt = Date.now();
          }
          return shown && shown.apply(this, a);
        };
        m.__timed = true;
      }
      module = m;
    },
  });
}

export function chromiumPath() {
  try {
    return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  } catch {
    throw new Error('no chromium on PATH: install Debian\'s chromium (bash scripts/install-deps.sh web)');
  }
}

export async function launch(extraArgs = []) {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    // A phone's locked audio: nothing sounds before a gesture.
    '--autoplay-policy=document-user-activation-required', ...extraArgs];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: chromiumPath(), args });
}

// One server and one chromium for a whole test file: started before its first test, handed to
// `use`, and closed after its last.
export function serveAndLaunch(use) {
  let server;
  let browser;
  before(async () => {
    server = await serve();
    browser = await launch();
    use(server, browser);
  });
  after(async () => {
    await browser?.close();
    server?.close();
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
export const centre = (hit) => [(hit[0] + hit[2]) / 2, (hit[1] + hit[3]) / 2];

// Colours of the board scene, to say what a screenshot pixel shows.
const PALETTE = {
  red: [0xd7, 0x26, 0x3d], blue: [0x1f, 0x66, 0xd1], green: [0x17, 0x96, 0x4a],
  yellow: [0xf4, 0xb4, 0x00], light: [0xfb, 0xfa, 0xf6], dark: [0x1e, 0x1e, 0x28],
};
export function colourName([r, g, b]) {
  let best = null, bestD = Infinity;
  for (const [name, [pr, pg, pb]] of Object.entries(PALETTE)) {
    const d = (r - pr) ** 2 + (g - pg) ** 2 + (b - pb) ** 2;
    if (d < bestD) [best, bestD] = [name, d];
  }
  return best;
}

export class Game {
  constructor(page) {
    this.page = page;
    this.events = [];  // every event of every dump, in order
    this.console = [];
    this.errors = [];
    page.on('console', (m) => this.console.push({ type: m.type(), text: m.text() }));
    page.on('pageerror', (e) => this.errors.push(e.message));
  }

  // Runs fn(arg) in the page without a user gesture: Playwright's evaluate counts as one, and it
  // would unlock audio that only a real tap may unlock.
  async js(fn, arg) {
    if (!this.cdp) this.cdp = await this.page.context().newCDPSession(this.page);
    const r = await this.cdp.send('Runtime.evaluate', {
      expression: `(${fn})(${JSON.stringify(arg ?? null)})`, returnByValue: true, awaitPromise: true,
      userGesture: false });
    if (r.exceptionDetails)
      throw new Error(`in the page: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
    return r.result.value;
  }
  async waitFor(what, fn, arg, timeout = 10000) {
    const end = Date.now() + timeout;
    for (;;) {
      const v = await this.js(fn, arg);
      if (v) return v;
      if (Date.now() > end) throw new Error(`timed out waiting until ${what}`);
      await sleep(50);
    }
  }

  async open(url) {
    await this.page.goto(url);
    await this.waitFor('the first frame is shown',
      () => document.getElementById('status').className === 'gone', null, 30000);
    return this.dump();
  }

  async dump() {
    const text = await this.js(() => Module.ccall('crossboard_dump', 'string', [], []));
    const d = JSON.parse(text);
    this.events.push(...d.events);
    this.last = d;
    return d;
  }

  mark() { return this.events.length; }
  since(mark) { return this.events.slice(mark); }
  tapsSince(mark) { return this.since(mark).filter(([k]) => k === 'tap' || k === 'ignored'); }

  // A two-player board where red's last token stands one square before its house, a 1 to come.
  async toLastMove() {
    await this.tapButton('two_player', 'touch');
    await this.until('the board is loaded', (x) => x.scene === 'Crossboard');
    const place = (token, steps) => this.js(([t, n]) => Module.ccall('crossboard_place', 'number',
      ['string', 'number'], [t, n]), [token, steps]);
    for (const t of ['redPlayerI', 'redPlayerII', 'redPlayerIII'])
      if (await place(t, 57) !== 1) throw new Error(`${t} could not be placed`);
    if (await place('redPlayerIV', 56) !== 1) throw new Error('redPlayerIV could not be placed');
    if (await this.js(() => Module.ccall('crossboard_set_whole', 'number', ['string', 'number'],
      ['totalRedInHouse', 3])) !== 1) throw new Error('totalRedInHouse could not be set');
    if (await this.forceDice(1) !== 1) throw new Error('the die would not take a 1');
    return this.dump();
  }
  // From the board back to the menu by its Exit button and the dialog's Yes.
  async leaveToMenu() {
    await this.until('the board is up', (d) => d.scene === 'Crossboard');
    await this.tapButton('ExitMethod', 'touch');
    await this.until('the dialog is open', (d) => d.buttons.yesMethod?.[0]?.shown);
    await this.tapButton('yesMethod', 'touch');
    return this.until('back on the menu', (d) => d.scene === 'Main Menu');
  }

  async audioState() {
    return this.js(() => Module.ccall('crossboard_audio_state', 'string', [], []));
  }
  async forceDice(v) {
    return this.js((x) => Module.ccall('crossboard_force_dice', 'number', ['number'], [x]), v);
  }

  // Polls the dump until the predicate holds; the events seen on the way are kept.
  async until(what, predicate, timeout = 10000) {
    const end = Date.now() + timeout;
    for (;;) {
      const d = await this.dump();
      if (predicate(d)) return d;
      if (Date.now() > end) throw new Error(`timed out waiting until ${what}`);
      await sleep(50);
    }
  }
  // Lets game time pass, so a second delivery of one tap would have shown up by now.
  async settleFor(seconds) {
    const start = (await this.dump()).time;
    return this.until(`${seconds} s of game time passed`, (d) => d.time >= start + seconds);
  }

  // The canvas's CSS box, its drawing size and the letterbox of the logical screen in it.
  async layout() {
    const l = await this.js(() => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height, drawW: c.width,
        drawH: c.height, ratio: devicePixelRatio, innerW: innerWidth, innerH: innerHeight,
        scrollW: document.documentElement.scrollWidth, scrollH: document.documentElement.scrollHeight };
    });
    const { width: sw, height: sh } = this.last.screen;
    const scale = Math.min(l.width / sw, l.height / sh);
    l.scale = scale;
    l.offsetX = (l.width - sw * scale) / 2;
    l.offsetY = (l.height - sh * scale) / 2;
    return l;
  }
  async toPage([x, y]) {
    const l = await this.layout();
    return [l.left + l.offsetX + x * l.scale, l.top + l.offsetY + y * l.scale];
  }
  // Where the layout draws the board: logical screen = origin + k * world (y flipped), read
  // from two yards' turn frames (they never move) in the last dump; again after a rotation.
  boardPlace() {
    const a = this.last.objects.frameRed, b = this.last.objects.frameGreen;
    const k = (b.screen[0] - a.screen[0]) / (b.position[0] - a.position[0]);
    this.place = { k, ox: a.screen[0] - k * a.position[0], oy: a.screen[1] + k * a.position[1] };
    return this.place;
  }
  // A board position (world, y up) to logical screen coordinates, through boardPlace().
  worldToScreen([x, y]) {
    const p = this.place || this.boardPlace();
    return [p.ox + p.k * x, p.oy - p.k * y];
  }

  async tapPage([px, py], input) {
    if (input === 'touch') await this.page.touchscreen.tap(px, py);
    else await this.page.mouse.click(px, py);
  }
  async tap(logical, input) { await this.tapPage(await this.toPage(logical), input); }
  async tapButton(operation, input) {
    const b = this.last.buttons[operation];
    if (!b || !b.length) throw new Error(`the scene binds no button to ${operation}`);
    await this.tap(centre(b[0].hit), input);
  }

  // Screenshot pixels at logical points, and dark blobs inside a logical rectangle.
  // `glowIn`: {centre, r0, r1} in logical units: the share of the pixels of that ring round the
  // centre that are the highlight's pure white (paper and light fills are not).
  async look({ points = [], blobsIn = null, glowIn = null } = {}) {
    const png = (await this.page.screenshot()).toString('base64');
    const l = await this.layout();
    const toShot = ([x, y]) => [(l.left + l.offsetX + x * l.scale) * l.ratio,
      (l.top + l.offsetY + y * l.scale) * l.ratio];
    const shotPoints = points.map(toShot);
    const toShotRect = (r) => r && [...toShot([r[0], r[1]]), ...toShot([r[2], r[3]])];
    const rect = toShotRect(blobsIn);
    const glowRect = glowIn && [...toShot(glowIn.centre), glowIn.r0 * l.scale * l.ratio,
      glowIn.r1 * l.scale * l.ratio];
    const found = await this.js(async ({ png, shotPoints, rect, glowRect }) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + png;
      await img.decode();
      const c = new OffscreenCanvas(img.width, img.height);
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      const pixels = shotPoints.map(([x, y]) => Array.from(g.getImageData(Math.round(x), Math.round(y), 1, 1).data.slice(0, 3)));
      let blobs = null;
      if (rect) {
        const x0 = Math.round(rect[0]), y0 = Math.round(rect[1]);
        const w = Math.round(rect[2]) - x0, h = Math.round(rect[3]) - y0;
        const d = g.getImageData(x0, y0, w, h).data;
        const dark = new Uint8Array(w * h);
        for (let i = 0; i < w * h; ++i)
          dark[i] = 0.299 * d[4 * i] + 0.587 * d[4 * i + 1] + 0.114 * d[4 * i + 2] < 90 ? 1 : 0;
        // Connected dark areas, ignoring specks of anti-aliasing.
        const minArea = Math.max(4, w * h * 0.002);
        blobs = 0;
        const stack = [];
        for (let s = 0; s < w * h; ++s) {
          if (dark[s] !== 1) continue;
          let area = 0;
          dark[s] = 2;
          stack.push(s);
          while (stack.length) {
            const i = stack.pop();
            ++area;
            const x = i % w, y = (i - x) / w;
            for (const [nx, ny] of [[x + 1, y], [x - 1, y], [x, y + 1], [x, y - 1]]) {
              if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
              const n = ny * w + nx;
              if (dark[n] === 1) { dark[n] = 2; stack.push(n); }
            }
          }
          if (area >= minArea) ++blobs;
        }
      }
      let glow = null;
      if (glowRect) {
        const [cx, cy, r0, r1] = glowRect;
        const x0 = Math.round(cx - r1), y0 = Math.round(cy - r1);
        const w = Math.round(2 * r1), h = Math.round(2 * r1);
        const d = g.getImageData(x0, y0, w, h).data;
        let lit = 0, all = 0;
        for (let i = 0; i < w * h; ++i) {
          const r = Math.hypot(x0 + (i % w) - cx, y0 + Math.floor(i / w) - cy);
          if (r < r0 || r > r1) continue;
          ++all;
          if (d[4 * i] >= 253 && d[4 * i + 1] >= 253 && d[4 * i + 2] >= 253) ++lit;
        }
        glow = all ? lit / all : 0;
      }
      return { pixels, blobs, glow };
    }, { png, shotPoints, rect, glowRect });
    return { colours: found.pixels.map(colourName), pixels: found.pixels, blobs: found.blobs,
      glow: found.glow };
  }

  async screenshot(file) { await this.page.screenshot({ path: file }); }
}
