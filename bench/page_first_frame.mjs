// The page's first frame in chromium: from the start of navigation to the game's first drawn
// frame (the page's onFirstFrame), on a phone-sized page with an empty cache and no service
// worker, served locally and throttled to 1.6 Mbit/s with 150 ms of latency. Medians of N loads.
// A benchmark for people (bench/measure.sh calls it), never a test.
// Usage: node bench/page_first_frame.mjs [RUNS] [--dist DIR]   (needs web/dist and web/test's npm
// packages; --dist serves another build, an older commit's web/dist, for a before and after)
import { option } from './options.mjs';
import { dist, launch, noteFirstFrame, serve } from '../web/test/support/page.mjs';

const runs = Number(/^\d+$/.test(process.argv[2] || '') ? process.argv[2] : 7);
const conditions = {
  local: null,
  throttled: { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 1.6e6 / 8 },
};

const median = (v) => { const s = [...v].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

const server = await serve(option('--dist', dist));
const browser = await launch();
const results = {};
try {
  for (const [name, network] of Object.entries(conditions)) {
    const times = [];
    for (let i = 0; i < runs; ++i) {
      const context = await browser.newContext({
        viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
        serviceWorkers: 'block',
      });
      const page = await context.newPage();
      await page.addInitScript(noteFirstFrame);
      const cdp = await context.newCDPSession(page);
      await cdp.send('Network.enable');
      await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
      if (network) await cdp.send('Network.emulateNetworkConditions', network);
      await page.goto(server.url, { waitUntil: 'commit' });
      await page.waitForFunction(() => window.__firstFrame !== undefined, null, { timeout: 60000 });
      times.push(await page.evaluate(() => window.__firstFrame));
      await context.close();
    }
    results[name] = { median: median(times), runs: times.map((t) => Math.round(t)) };
    console.log(`page first frame, ${name}: median ${Math.round(median(times))} ms of ${runs} loads ` +
      `(${results[name].runs.join(' ')})`);
  }
} finally {
  await browser.close();
  await server.close();
}
