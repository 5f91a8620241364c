// The recordings of play in a window (tests/data/replays) replayed by the wasm build:
// each ends where it did natively, and a cut file is one line and exit 2.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const replays = join(root, 'tests/data/replays');

const replay = (file) => spawnSync(process.execPath, ['--no-experimental-fetch', join(here, 'replay.cjs'), file],
  { encoding: 'utf8', maxBuffer: 64 << 20 });

test('the recordings replay in the wasm build to the same end', () => {
  assert.ok(existsSync(join(root, 'build/web/rainwand.wasm')), 'no build/web: run scripts/build-web first');
  const files = readdirSync(replays).filter((f) => f.endsWith('.json'));
  assert.ok(files.length >= 3);
  for (const f of files) {
    const r = replay(join(replays, f));
    assert.equal(r.status, 0, `${f}: ${r.stderr}`);
  }
  const cut = join(mkdtempSync(join(tmpdir(), 'rw-replay-')), 'cut.json');
  const text = readFileSync(join(replays, files[0]), 'utf8');
  writeFileSync(cut, text.slice(0, text.length / 2));
  const r = replay(cut);
  assert.equal(r.status, 2);
  assert.match(r.stderr, /^rainwand: script step \d+: not valid JSON/m);
});
