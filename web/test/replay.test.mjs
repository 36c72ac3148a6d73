// The same script, seed and dice give the same run, byte for byte, in the native program and in
// its WebAssembly build (the browser's libc++ and float arithmetic, run here by node).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, describe, test } from 'node:test';
import { root } from './support/page.mjs';

const native = process.env.CROSSBOARD_NATIVE || path.join(root, 'build/release/crossboard');
const wasm = process.env.CROSSBOARD_WASM_HEADLESS || path.join(root, 'build/web/headless/crossboard_headless.js');
const assets = path.join(root, 'assets');

const COLOURS = ['red', 'green', 'blue', 'yellow'];
const TOKENS = ['I', 'II', 'III', 'IV'];

// Turns of roll, pause, then every token's handler in a fixed order: the first highlighted one
// moves, the rest are refused. A dump after each turn.
function script(players, turns) {
  const lines = [`press ${['', '', 'two', 'three', 'four'][players]}_player`];
  for (let t = 0; t < turns; ++t) {
    lines.push('press DiceRoll', 'wait 1');
    for (const c of COLOURS) for (const k of TOKENS) lines.push(`press ${c}Player${k}_UI`);
    lines.push('settle', 'dump');
  }
  return lines.join('\n') + '\n';
}

const dir = mkdtempSync(path.join(tmpdir(), 'crossboard-replay-'));
after(() => rmSync(dir, { recursive: true, force: true }));

function run(command, args) {
  const r = spawnSync(command, args, { encoding: 'utf8', maxBuffer: 256 << 20 });
  if (r.error) throw r.error;
  return { status: r.status, stdout: r.stdout, stderr: r.stderr };
}

describe('replays', () => {
  const ROWS = [
    { players: 4, seed: 7, dice: '6,6,3', turns: 80 },
    { players: 2, seed: 12345, dice: '6', turns: 120 },
    { players: 3, seed: 99, dice: '6,1,6,5', turns: 100 },
  ];
  for (const row of ROWS) {
    test(`${row.players} players, seed ${row.seed}, dice ${row.dice}: native and WebAssembly agree`,
      { timeout: 120000 }, () => {
        assert.ok(existsSync(native), `${native} is missing: build the native program first`);
        assert.ok(existsSync(wasm), `${wasm} is missing: cmake --build build/web --target crossboard_headless`);
        const file = path.join(dir, `p${row.players}-s${row.seed}.txt`);
        writeFileSync(file, script(row.players, row.turns));
        const args = ['--headless', '--script', file, '--seed', String(row.seed), '--dice', row.dice,
          '--assets', assets];
        const a = run(native, args);
        const b = run('node', [wasm, ...args]);
        assert.equal(a.status, 0, a.stderr);
        assert.equal(b.status, 0, b.stderr);
        const dumps = a.stdout.trim().split('\n');
        assert.equal(dumps.length, row.turns);
        // The run really played: tokens left their yards.
        const last = JSON.parse(dumps.at(-1));
        const moved = Object.entries(last.fields).filter(([k, v]) => /_Steps$/.test(k) && v > 0);
        assert.ok(moved.length > 0, 'some token moved');
        const lines = b.stdout.trim().split('\n');
        const first = dumps.findIndex((d, i) => d !== lines[i]);
        assert.equal(first, -1, `the runs part at dump ${first + 1}`);
        assert.equal(b.stdout, a.stdout);
        assert.equal(b.stderr, a.stderr);
      });
  }
});
