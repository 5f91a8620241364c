// Figures of the browser build (scripts/bench-web): the wasm autoplay against native,
// page load to the first menu frame in headless Chromium, the gzip-compressed
// download, and the frame rate of a run in a 390 x 844 phone viewport.
// Prints one JSON object; needs build/web and build/release/rainwand.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { chromium } from 'playwright-core';
import { serve } from './serve.mjs';
import { CHROMIUM_ARGS, askProbe, askWidget, firstFrame as ready, phone } from './hook.mjs';
import { wasmAutoplay } from './autoplay.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const web = join(root, 'build/web');
const runs = Number(process.env.RUNS || 3);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const wall = (out) => JSON.parse(out.trim().split('\n').filter((l) => l.includes('"levels"')).pop()).wallSeconds;

const result = {};

// 1. All sixty levels headless, wall time of the whole run.
const native = [], wasm = [];
for (let i = 0; i < runs; i++) {
  const prefs = join(mkdtempSync(join(tmpdir(), 'rw-bench-')), 'p.json');
  native.push(wall(execFileSync(join(root, 'build/release/rainwand'), ['--autoplay', '--headless', '--prefs', prefs], { encoding: 'utf8' })));
  wasm.push(wall(wasmAutoplay()));
}
result.autoplay = { nativeSeconds: median(native), wasmSeconds: median(wasm), ratio: +(median(wasm) / median(native)).toFixed(2) };

// 2. The download, gzip-compressed as the server sends it.
const files = ['rainwand.js', 'rainwand.wasm', 'rainwand.data'];
result.download = Object.fromEntries(files.map((f) => {
  const raw = readFileSync(join(web, f));
  return [f, { bytes: raw.length, gzipBytes: gzipSync(raw, { level: 9 }).length }];
}));
result.download.totalGzipMB = +(files.reduce((s, f) => s + result.download[f].gzipBytes, 0) / 1048576).toFixed(2);

// 3 and 4 in Chromium.
const { server, url } = await serve(web);
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: CHROMIUM_ARGS,
});
const phaseIs = async (page, wanted) => {
  for (let i = 0; i < 200 && (await askProbe(page, 'phase')).value !== wanted; i++) await page.waitForTimeout(100);
};

const cold = [], warm = [];
for (let i = 0; i < runs; i++) {
  const context = await browser.newContext(phone(3));
  const page = await context.newPage();
  await page.goto(url);
  cold.push(await ready(page));
  // The service worker has the files now: the second visit, as from the home screen.
  await page.waitForFunction(() => navigator.serviceWorker.controller || navigator.serviceWorker.ready, null, { timeout: 30_000 });
  await page.reload();
  warm.push(await ready(page));
  await context.close();
}
result.firstMenuFrameMs = { firstVisit: Math.round(median(cold)), fromServiceWorkerCache: Math.round(median(warm)) };

result.runFps = {};
for (const dpr of [3, 1]) {
  const context = await browser.newContext(phone(dpr));
  const page = await context.newPage();
  await page.goto(url);
  await ready(page);
  const start = await askWidget(page, 'StartButton');
  await page.touchscreen.tap((start.x * 390) / start.width, (start.y * 390) / start.width);
  await phaseIs(page, 'Intro');
  await page.touchscreen.tap(195, 600);
  await phaseIs(page, 'Active');
  const fps = await page.evaluate(() => new Promise((done) => {
    let frames = 0;
    const t0 = performance.now();
    const tick = () => { frames++; if (performance.now() - t0 < 4000) requestAnimationFrame(tick); else done(frames / ((performance.now() - t0) / 1000)); };
    requestAnimationFrame(tick);
  }));
  result.runFps[`dpr${dpr}`] = { pixels: `${390 * dpr}x${844 * dpr}`, fps: +fps.toFixed(1), phaseAfter: (await askProbe(page, 'phase')).value };
  await context.close();
}
await browser.close();
server.close();
console.log(JSON.stringify(result, null, 1));
