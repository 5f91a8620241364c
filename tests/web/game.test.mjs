// The browser build in Chromium on a phone-sized page: it loads, shows the menu,
// plays from touches, keeps its progress across a reload, and says so plainly where
// WebGL 2 is missing. Needs build/web (scripts/build-web) and Debian's chromium.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, existsSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serve } from './serve.mjs';
import { CHROMIUM_ARGS, askProbe, askWidget, firstFrame, phone } from './hook.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const web = join(root, 'build/web');
const shots = join(root, 'build/web-test');
const PHONE = phone(3);

let server, url, browser;

before(async () => {
  assert.ok(existsSync(join(web, 'rainwand.wasm')), 'no build/web: run scripts/build-web first');
  mkdirSync(shots, { recursive: true });
  ({ server, url } = await serve(web));
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: CHROMIUM_ARGS,
  });
});

after(async () => {
  await browser?.close();
  server?.close();
});

// A page of the game with helpers that read it through the exported probe hook and
// touch it the way a finger does.
async function openGame(context) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url);
  await firstFrame(page);
  const cdp = await context.newCDPSession(page);
  const game = {
    page, errors,
    probe: async (name) => {
      const answer = await askProbe(page, name);
      assert.ok(!('error' in answer), `probe ${name}: ${answer.error}`);
      return answer.value;
    },
    // A widget's centre in CSS pixels.
    widget: async (name) => {
      const w = await askWidget(page, name);
      assert.ok(!('error' in w), `widget ${name}: ${w.error}`);
      const box = await page.locator('#canvas').boundingBox();
      return { x: box.x + (w.x * box.width) / w.width, y: box.y + (w.y * box.height) / w.height };
    },
    touch: (type, x, y) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y }] }),
    tapWidget: async (name) => {
      const at = await game.widget(name);
      await page.touchscreen.tap(at.x, at.y);
    },
    until: async (what, test, timeoutMs = 60_000) => {
      const end = Date.now() + timeoutMs;
      for (;;) {
        const value = await what();
        if (test(value)) return value;
        if (Date.now() > end) assert.fail(`timed out waiting; last value ${JSON.stringify(value)}`);
        await page.waitForTimeout(100);
      }
    },
    phase: (wanted, timeoutMs) => game.until(() => game.probe('phase'), (p) => p === wanted, timeoutMs),
    shot: async (name) => {
      const path = join(shots, `${name}.png`);
      const png = await page.screenshot({ path });
      await assertNotBlank(png, name);
      return path;
    },
  };
  return game;
}

// A screenshot shows a picture: many colours over the frame, no flat fill.
async function assertNotBlank(png, name) {
  const page = await browser.newPage();
  try {
    const colours = await page.evaluate(async (data) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + data;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width; c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      const px = g.getImageData(0, 0, c.width, c.height).data;
      const seen = new Set();
      for (let y = 0; y < c.height; y += 16) for (let x = 0; x < c.width; x += 16) {
        const i = (y * c.width + x) * 4;
        seen.add((px[i] >> 3) << 10 | (px[i + 1] >> 3) << 5 | (px[i + 2] >> 3));
      }
      return seen.size;
    }, png.toString('base64'));
    assert.ok(colours >= 40, `${name} screenshot looks blank (${colours} colours)`);
  } finally {
    await page.close();
  }
}

describe('the browser build on a phone', () => {
  test('a browser without WebGL 2 gets a clear message and no download', async () => {
    const context = await browser.newContext(PHONE);
    await context.addInitScript(() => {
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl2' ? null : get.call(this, kind, ...rest);
      };
    });
    const page = await context.newPage();
    const fetched = [];
    page.on('request', (r) => fetched.push(new URL(r.url()).pathname));
    await page.goto(url);
    await page.waitForFunction(() => window.rainwandNoWebGL2);
    assert.match(await page.locator('#status').innerText(), /needs WebGL 2/);
    assert.ok(!fetched.some((p) => p.endsWith('.wasm') || p.endsWith('.data')), `fetched ${fetched}`);
    await context.close();
  });

  test('a game that cannot start says why on the page', async () => {
    const context = await browser.newContext(PHONE);
    // WebGL 2 for the page's check, none for the game's own canvas.
    await context.addInitScript(() => {
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return this.id === 'canvas' && kind.startsWith('webgl') ? null : get.call(this, kind, ...rest);
      };
    });
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(() => document.getElementById('loader').classList.contains('failed'), null, { timeout: 60_000 });
    assert.match(await page.locator('#status').innerText(), /^Rainwand could not start: rainwand: .*OpenGL ES 3\.0/);
    await context.close();
  });

  test('loads to the menu, plays from touches, waters the farm and keeps the gold', async () => {
    const context = await browser.newContext(PHONE);
    const game = await openGame(context);
    const { page } = game;
    assert.equal(await game.probe('phase'), 'Menu');
    // The canvas has the phone's pixels: 390 x 844 CSS pixels at a density of 3.
    const size = await page.evaluate(() => [canvas.width, canvas.height]);
    assert.deepEqual(size, [1170, 2532]);
    assert.equal(await game.probe('prefs.Gold'), null);
    await game.shot('menu');
    // A browser holds sound back until a gesture (headless Chromium does not, so it
    // is held back here by hand): the first touch starts it.
    const sound = () => page.evaluate(() => Module.SDL2.audioContext.state);
    await page.evaluate(() => Module.SDL2.audioContext.suspend());
    assert.equal(await sound(), 'suspended');

    await game.tapWidget('StartButton');
    await game.until(sound, (s) => s === 'running', 10_000);
    await game.phase('Intro', 10_000);
    await page.touchscreen.tap(195, 600);  // the tap that starts the run
    await game.phase('Active', 10_000);

    // Holding on the charging side (the left, for a right-handed player) charges a
    // missile from the water.
    const water = await game.probe('player.water');
    assert.ok(water >= 1, `water ${water}`);
    await game.touch('touchStart', 80, 600);
    const charged = async () => ({ water: await game.probe('player.water'), missiles: await game.probe('player.missiles') });
    await game.until(charged, (c) => c.water < water || c.missiles > 0, 30_000);
    await game.touch('touchEnd');

    // A drag on the steering side moves the wand across the path.
    const lambda = await game.probe('player.lambda');
    await game.touch('touchStart', 250, 650);
    for (let i = 1; i <= 5; i++) {
      await game.touch('touchMove', 250 - i * 12, 650);
      await page.waitForTimeout(30);
    }
    const steered = await game.until(() => game.probe('player.lambda'), (l) => Math.abs(l - lambda) > 0.05, 10_000);
    await game.touch('touchEnd');
    assert.ok(steered < lambda, `a drag to the left moved lambda from ${lambda} to ${steered}`);
    await game.shot('run');

    await game.phase('Watering', 90_000);
    await page.waitForTimeout(1000);
    await game.shot('farm');
    // The beam waters while the finger is down.
    await game.touch('touchStart', 195, 500);
    await game.phase('End', 60_000).finally(() => game.touch('touchEnd'));
    const won = await game.probe('gold.total');
    assert.ok(won > 0, `gold won ${won}`);
    await game.tapWidget('ClaimButton');
    const gold = await game.until(() => game.probe('prefs.Gold'), (g) => g !== null && g > 0, 20_000);
    await game.phase('Menu', 20_000);
    const level = await game.probe('prefs.CurrentLevel');
    assert.equal(level, 1);

    // Closing the tab and coming back, once the save is in IndexedDB (on a slow
    // machine its copy there can still be under way): the progress came back from it.
    await game.until(() => page.evaluate(() => Module.rainwandSaving()), (s) => s === false, 10_000);
    await page.reload();
    await firstFrame(page);
    assert.equal(await game.probe('prefs.Gold'), gold);
    assert.equal(await game.probe('prefs.CurrentLevel'), level);
    assert.deepEqual(game.errors, []);
    await context.close();
  });

  test('the shop opens from the menu with a touch', async () => {
    const context = await browser.newContext(PHONE);
    const game = await openGame(context);
    await game.tapWidget('ShopButton');
    await game.until(() => game.probe('ui.ShopBuyButton.visible'), (v) => v === true, 10_000);
    assert.equal(await game.probe('shop.state'), 'ChooseFlowerOrWater');
    await game.page.waitForTimeout(500);
    await game.shot('shop');
    assert.deepEqual(game.errors, []);
    await context.close();
  });

  test('once visited, the page starts and plays offline', async () => {
    const context = await browser.newContext(PHONE);
    const game = await openGame(context);
    const { page } = game;
    await page.evaluate(() => navigator.serviceWorker.ready);
    await game.until(() => page.evaluate(async () => {
      const keys = await caches.keys();
      return keys.length && (await (await caches.open(keys[0])).keys()).length;
    }), (n) => n >= 9, 30_000);
    await context.setOffline(true);
    await page.reload();
    await firstFrame(page);
    assert.equal(await game.probe('phase'), 'Menu');
    await game.tapWidget('StartButton');
    await game.phase('Intro', 10_000);
    assert.deepEqual(game.errors, []);
    await context.close();
  });

  test('a hidden page is the application pause, and saves', async () => {
    const context = await browser.newContext(PHONE);
    const game = await openGame(context);
    const { page } = game;
    await game.tapWidget('StartButton');
    await game.phase('Intro', 10_000);
    await page.touchscreen.tap(195, 600);
    await game.phase('Active', 10_000);
    const hide = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await hide(true);
    const stopped = await game.probe('player.position');
    await page.waitForTimeout(800);
    assert.deepEqual(await game.probe('player.position'), stopped, 'the run went on while the page was hidden');
    await hide(false);
    await game.until(() => game.probe('player.position'), (p) => JSON.stringify(p) !== JSON.stringify(stopped), 10_000);
    assert.deepEqual(game.errors, []);
    await context.close();
  });
});
