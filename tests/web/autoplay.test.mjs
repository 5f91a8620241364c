// The wasm build's headless autoplay of all sixty levels, run in node, gives the
// same per-level results as the native build (or, without one, the recorded ones).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { levelLines, wasmAutoplay } from './autoplay.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const web = join(root, 'build/web');

function expected() {
  const native = join(root, 'build/release/rainwand');
  if (existsSync(native)) {
    const prefs = join(mkdtempSync(join(tmpdir(), 'rw-autoplay-')), 'p.json');
    return { from: native, lines: levelLines(execFileSync(native, ['--autoplay', '--headless', '--prefs', prefs], { encoding: 'utf8' })) };
  }
  for (const file of [join(root, 'autoplay-baseline.jsonl'), join(root, '../shared/autoplay-baseline.jsonl')]) {
    if (existsSync(file)) return { from: file, lines: levelLines(readFileSync(file, 'utf8')) };
  }
  assert.fail('neither build/release/rainwand nor a recorded autoplay-baseline.jsonl to compare with');
}

test('the wasm autoplay of levels 0-59 in node matches the native per-level results', () => {
  assert.ok(existsSync(join(web, 'rainwand.wasm')), 'no build/web: run scripts/build-web first');
  const want = expected();
  const got = levelLines(wasmAutoplay());
  assert.equal(got.length, 60);
  assert.deepEqual(got, want.lines, `differs from ${want.from}`);
});
