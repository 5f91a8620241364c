// The wasm build's headless autoplay in node, and the per-level lines of a run.
import { execFileSync } from 'node:child_process';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const web = join(root, 'build/web');

// The lines that have a "level" key, with sorted keys.
export function levelLines(text) {
  const sorted = (v) => (v && typeof v === 'object' && !Array.isArray(v)
    ? Object.fromEntries(Object.keys(v).sort().map((k) => [k, sorted(v[k])])) : v);
  return text.split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l))
    .filter((j) => 'level' in j).map((j) => JSON.stringify(sorted(j)));
}

export function wasmAutoplay(extra = []) {
  // node 20's fetch would take the loader's file reads for web requests.
  return execFileSync(process.execPath, ['--no-experimental-fetch', 'rainwand.js', '--autoplay', '--headless',
    '--prefs', '/tmp/autoplay-prefs.json', ...extra], { cwd: web, encoding: 'utf8', maxBuffer: 64 << 20 });
}
