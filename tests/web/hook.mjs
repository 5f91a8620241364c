// The game's exported hook, read from a Playwright page: probes by the names a
// script prints, and where a widget's centre is.
export const CHROMIUM_ARGS = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox'];
export const phone = (dpr = 3) => ({ viewport: { width: 390, height: 844 }, deviceScaleFactor: dpr, hasTouch: true, isMobile: true });

// {value} or {error}.
export const askProbe = (page, name) =>
  page.evaluate((n) => JSON.parse(Module.ccall('rainwand_probe', 'string', ['string'], [n])), name);

// {x, y, width, height} in canvas pixels, or {error}.
export const askWidget = (page, name) =>
  page.evaluate((n) => JSON.parse(Module.ccall('rainwand_widget', 'string', ['string'], [n])), name);

// The first frame is on the screen: milliseconds from the navigation's start.
export const firstFrame = (page) =>
  page.waitForFunction(() => window.rainwandReady, null, { timeout: 60_000 }).then(() => page.evaluate(() => window.rainwandReady));
