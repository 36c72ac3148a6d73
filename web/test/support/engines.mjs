// The three browser engines the page is tested in, behind one small tab interface: Debian's
// chromium (playwright-core), Firefox ESR (puppeteer-core over WebDriver BiDi) and WebKitGTK
// (WebKitWebDriver driving MiniBrowser). Each tab runs scripts without a user gesture, clicks and
// touches at CSS points of the viewport, takes screenshots, resizes, goes Back and reloads.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import puppeteer from 'puppeteer-core';
import { Game, launch as launchChromium } from './page.mjs';
import { WebDriver } from './webdriver.mjs';

export const ENGINES = ['chromium', 'firefox', 'webkit'];

// CROSSBOARD_ENGINES=firefox,webkit picks some; all three otherwise.
export function wantedEngines() {
  const asked = (process.env.CROSSBOARD_ENGINES || '').split(/[\s,]+/).filter(Boolean);
  for (const e of asked)
    if (!ENGINES.includes(e)) throw new Error(`CROSSBOARD_ENGINES names '${e}': expected some of ${ENGINES.join(', ')}`);
  return asked.length ? ENGINES.filter((e) => asked.includes(e)) : ENGINES;
}

function onPath(name, hint) {
  try {
    return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
  } catch {
    throw new Error(`no ${name} on PATH: ${hint}`);
  }
}

const WEBKIT_BROWSERS = ['/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
  '/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser', '/usr/libexec/webkit2gtk-4.1/MiniBrowser'];

// What the engine or its driver cannot do, so a test says so and checks the page's fallback.
export const LACKS = {
  chromium: {},
  firefox: { vibrate: 'Firefox has no navigator.vibrate' },
  webkit: { vibrate: 'WebKit has no navigator.vibrate',
    touch: 'WebKitWebDriver turns touch actions into mouse events',
    narrow: 'WebKitGTK windows are no narrower than about 447 CSS px',
    console: 'WebDriver classic reads no console: errors are caught in the page from its load on' },
};

// Errors and console errors of a page whose driver cannot hear them, caught in the page.
function catchErrorsInPage() {
  if (window.crossboardErrors) return;
  window.crossboardErrors = [];
  window.addEventListener('error', (e) => window.crossboardErrors.push(String(e.message)));
  window.addEventListener('unhandledrejection', (e) => window.crossboardErrors.push(String(e.reason)));
  const error = console.error;
  console.error = (...a) => { window.crossboardErrors.push(a.join(' ')); error.apply(console, a); };
}

class ChromiumTab {
  static async open(browser, { width, height }) {
    const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: 1, hasTouch: true });
    return new ChromiumTab(context, await context.newPage());
  }
  constructor(context, page) {
    this.context = context;
    this.page = page;
    this.inner = new Game(page);  // its gesture-free script runner over CDP
  }
  on(what, fn) { this.page.on(what, fn); }
  js(fn, arg) { return this.inner.js(fn, arg); }
  click(x, y) { return this.page.mouse.click(x, y); }
  touch(x, y) { return this.page.touchscreen.tap(x, y); }
  key(k) { return this.page.keyboard.press(k); }
  screenshot() { return this.page.screenshot(); }
  goto(url) { return this.page.goto(url); }
  reload() { return this.page.reload(); }
  back() { return this.page.goBack({ waitUntil: 'commit' }).catch(() => null); }
  resize(width, height) { return this.page.setViewportSize({ width, height }); }
  close() { return this.context.close(); }
}

class FirefoxTab {
  static async open(browser, { width, height }) {
    const page = await browser.newPage();
    await page.setViewport({ width, height, deviceScaleFactor: 1, hasTouch: true });
    return new FirefoxTab(browser, page);
  }
  constructor(browser, page) {
    this.bidi = browser.connection;
    this.page = page;
  }
  get context() { return this.page.mainFrame()._id; }
  on(what, fn) { this.page.on(what, fn); }
  // puppeteer's evaluate is a user activation over BiDi; audio must see only the real clicks.
  async js(fn, arg) {
    const r = await this.bidi.send('script.callFunction', {
      functionDeclaration: `async () => JSON.stringify((await (${fn})(${JSON.stringify(arg ?? null)})) ?? null)`,
      target: { context: this.context }, awaitPromise: true, userActivation: false, resultOwnership: 'none' });
    const res = r.result;
    if (res.type === 'exception') throw new Error(`in the page: ${res.exceptionDetails.text}`);
    return JSON.parse(res.result.value);
  }
  click(x, y) { return this.page.mouse.click(x, y); }
  touch(x, y) { return this.page.touchscreen.tap(x, y); }
  key(k) { return this.page.keyboard.press(k); }
  async screenshot() { return Buffer.from(await this.page.screenshot()); }
  goto(url) { return this.page.goto(url); }
  reload() { return this.page.reload(); }
  back() { return this.bidi.send('browsingContext.traverseHistory', { context: this.context, delta: -1 }); }
  resize(width, height) { return this.page.setViewport({ width, height, deviceScaleFactor: 1, hasTouch: true }); }
  close() { return this.page.close(); }
}

const WEBDRIVER_KEYS = { Enter: '\uE007', Escape: '\uE00C' };

class WebKitTab {
  constructor(driver) {
    this.driver = driver;
    this.listeners = { console: [], pageerror: [] };
  }
  on() { /* no console over WebDriver classic: see errors() */ }
  js(fn, arg) { return this.driver.run(fn, arg); }
  click(x, y) { return this.driver.tap(x, y, 'mouse'); }
  touch(x, y) { return this.driver.tap(x, y, 'touch'); }
  key(k) { return this.driver.keys([WEBDRIVER_KEYS[k] || k]); }
  screenshot() { return this.driver.screenshot(); }
  async goto(url) { await this.driver.goto(url); await this.js(catchErrorsInPage); }
  async reload() { await this.driver.refresh(); await this.js(catchErrorsInPage); }
  back() { return this.driver.back(); }
  // The window's rectangle takes the browser's own bars too: sized until the page has the size.
  async resize(width, height) {
    let w = width, h = height;
    for (let i = 0; i < 3; ++i) {
      await this.driver.windowRect({ width: w, height: h });
      const inner = await this.js(() => [innerWidth, innerHeight]);
      if (inner[0] === width && inner[1] === height) return;
      w += width - inner[0];
      h += height - inner[1];
    }
    const inner = await this.js(() => [innerWidth, innerHeight]);
    if (inner[0] !== width || inner[1] !== height)
      throw new Error(`WebKit's page is ${inner[0]}x${inner[1]} CSS px, not ${width}x${height}`);
  }
  close() { return this.driver.quit(); }
}

// A launched engine: new tabs of a viewport's size, and close().
export async function launchEngine(name) {
  if (name === 'chromium') {
    const browser = await launchChromium();
    return { name, lacks: LACKS[name], tab: (vp) => ChromiumTab.open(browser, vp), close: () => browser.close() };
  }
  if (name === 'firefox') {
    const executablePath = onPath('firefox-esr', "install Debian's firefox-esr (bash scripts/install-deps.sh web)");
    // Without an X display Firefox has no WebGL at all, headless or not: the test script gives it Xvfb.
    if (!process.env.DISPLAY) throw new Error('Firefox needs an X display for WebGL: run it under Xvfb (scripts/test-web.sh does)');
    const browser = await puppeteer.launch({ browser: 'firefox', executablePath, headless: true,
      extraPrefsFirefox: { 'dom.w3c_touch_events.enabled': 1 } });
    return { name, lacks: LACKS[name], tab: (vp) => FirefoxTab.open(browser, vp), close: () => browser.close() };
  }
  if (name === 'webkit') {
    const driverPath = onPath('WebKitWebDriver', "install Debian's webkit2gtk-driver (bash scripts/install-deps.sh web)");
    const binary = WEBKIT_BROWSERS.find((p) => existsSync(p));
    if (!binary) throw new Error(`no MiniBrowser in ${WEBKIT_BROWSERS.join(' or ')}: install Debian's webkit2gtk-driver`);
    if (!process.env.DISPLAY) throw new Error('WebKitGTK needs an X display: run it under Xvfb (scripts/test-web.sh does)');
    // One browser per session with WebKitWebDriver: a tab is a session of its own.
    const tab = async (vp) => {
      const driver = await WebDriver.start(driverPath, { browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': { binary, args: ['--automation'] } });
      const t = new WebKitTab(driver);
      await t.resize(vp.width, vp.height);
      return t;
    };
    return { name, lacks: LACKS[name], tab, close: async () => {} };
  }
  throw new Error(`unknown engine '${name}'`);
}

// The game in an engine's tab: the helpers of the chromium tests, over the tab's own inputs.
export class EngineGame extends Game {
  constructor(tab, engine) {
    super(tab);
    this.tab = tab;
    this.engine = engine;
  }
  js(fn, arg) { return this.tab.js(fn, arg); }
  async tapPage([x, y], input) {
    if (input === 'touch') await this.tab.touch(x, y);
    else await this.tab.click(x, y);
  }
  // Script errors and console errors, from the driver or, where it hears none, from the page.
  async pageErrors() {
    const caught = this.engine.lacks.console ? await this.js(() => window.crossboardErrors || []) : [];
    return [...this.errors, ...this.console.filter((m) => m.type === 'error').map((m) => m.text), ...caught];
  }
}
