// A small W3C WebDriver client over fetch, for WebKitGTK's WebKitWebDriver driving its
// MiniBrowser: a session, navigation, scripts, pointer actions, the window's size, screenshots.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function freePort() {
  return new Promise((resolve, reject) => {
    const s = createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => resolve(port)); });
  });
}

export class WebDriver {
  static async start(driverPath, capabilities) {
    const port = await freePort();
    const child = spawn(driverPath, [`--port=${port}`, '--host=127.0.0.1'], { stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (d) => { stderr += d; });
    const exited = new Promise((resolve) => child.once('exit', resolve));
    const base = `http://127.0.0.1:${port}`;
    for (let i = 0; ; ++i) {
      try {
        if ((await fetch(`${base}/status`)).ok) break;
      } catch { /* not listening yet */ }
      if (child.exitCode !== null || i > 100) {
        child.kill();
        throw new Error(`${driverPath} did not start on port ${port}: ${stderr.trim() || 'no output'}`);
      }
      await sleep(50);
    }
    const d = new WebDriver(base, child, exited);
    const s = await d.send('POST', '/session', { capabilities: { alwaysMatch: capabilities } });
    d.session = `/session/${s.sessionId}`;
    d.capabilities = s.capabilities;
    return d;
  }

  constructor(base, child, exited) {
    this.base = base;
    this.child = child;
    this.exited = exited;
  }

  async send(method, where, body) {
    const r = await fetch(this.base + where, { method, headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body) });
    const j = await r.json();
    if (j.value && j.value.error) throw new Error(`WebDriver ${method} ${where}: ${j.value.error}: ${j.value.message}`);
    return j.value;
  }
  cmd(method, where, body) { return this.send(method, this.session + where, body); }

  goto(url) { return this.cmd('POST', '/url', { url }); }
  back() { return this.cmd('POST', '/back', {}); }
  refresh() { return this.cmd('POST', '/refresh', {}); }
  url() { return this.cmd('GET', '/url'); }
  // The script's value, as JSON through the page, so anything serialisable comes back whole.
  async run(fn, arg) {
    const r = await this.cmd('POST', '/execute/async', {
      script: `const done = arguments[arguments.length - 1];
        Promise.resolve().then(() => (${fn})(arguments[0])).then(
          (v) => done({ ok: JSON.stringify(v === undefined ? null : v) }),
          (e) => done({ error: String(e && e.stack || e) }));`,
      args: [arg ?? null] });
    if (r.error) throw new Error(`in the page: ${r.error}`);
    return JSON.parse(r.ok);
  }
  async screenshot() { return Buffer.from(await this.cmd('GET', '/screenshot'), 'base64'); }
  windowRect(rect) { return rect ? this.cmd('POST', '/window/rect', rect) : this.cmd('GET', '/window/rect'); }
  // One press and release of a pointer at a point of the viewport, in CSS pixels.
  tap(x, y, pointerType = 'mouse') {
    return this.cmd('POST', '/actions', { actions: [{ type: 'pointer', id: pointerType, parameters: { pointerType },
      actions: [{ type: 'pointerMove', duration: 0, origin: 'viewport', x: Math.round(x), y: Math.round(y) },
        { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }] }] });
  }
  keys(value) {
    const actions = [];
    for (const k of value) actions.push({ type: 'keyDown', value: k }, { type: 'keyUp', value: k });
    return this.cmd('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }

  async quit() {
    try {
      if (this.session) await this.cmd('DELETE', '');
    } catch { /* the browser went first */ }
    this.child.kill();
    await this.exited;
  }
}
