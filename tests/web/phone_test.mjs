// The browser build played in headless Chromium emulating a phone: the menu comes up, a tap
// starts a run, taps jump, the run ends on the game-over panel, its reset brings the menu back,
// the shop opens and a character is bought and selected. After a reload the player sees the same
// coins, best distance and character: the screen is compared with the one before the reload.
// A private window loads over a slower network (its loading bar must not stand full while the
// game's code still comes), starts its sound on the first tap under a phone's rule for sound,
// and holds it while another tab is in front.
// With DESKTOP_BINARY the menu, the game-over panel and the shop are compared with the desktop
// build's pictures of the same moments, region by region where the buttons are (the tower behind
// them is random).
// Usage: node tests/web/phone_test.mjs BUILD_DIR [OUT_DIR [DESKTOP_BINARY]]
//        (CHROMIUM overrides /usr/bin/chromium)
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';
import { execFileSync } from 'node:child_process';
import puppeteer from 'puppeteer-core';

const root = path.resolve(process.argv[2] || 'build/web');
const out = path.resolve(process.argv[3] || path.join(root, 'phone-test'));
fs.mkdirSync(out, { recursive: true });
const desktop = process.argv[4];
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

let passed = 0, failed = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  ok ? ++passed : ++failed;
}

// A static server on a free loopback port; it records every address asked for, and those it
// had no file for.
const asked = [], notFound = [];
const server = http.createServer((req, res) => {
  asked.push(req.url);
  const name = decodeURIComponent(req.url.split('?')[0]);
  const file = path.join(root, name === '/' ? 'eggspire.html' : name);
  if (!file.startsWith(root + path.sep)) { res.writeHead(403); res.end(); return; }
  fs.readFile(file, (err, data) => {
    if (err) { notFound.push(req.url); res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    res.end(data);
  });
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const origin = `http://127.0.0.1:${server.address().port}`;

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    '--autoplay-policy=user-gesture-required'],
});
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const phone = { width: 412, height: 915, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true };

// Lines the game logs, with the moment each arrived.
function watch(page) {
  const lines = [];
  page.on('console', (m) => lines.push({ text: m.text(), at: Date.now() }));
  page.on('pageerror', (e) => lines.push({ text: 'page error: ' + e.message, at: Date.now() }));
  page.on('request', (r) => { if (!r.url().startsWith(origin) && !r.url().startsWith('data:')) lines.push({ text: 'foreign request: ' + r.url(), at: Date.now() }); });
  return lines;
}
async function waitForLine(lines, pattern, ms) {
  const end = Date.now() + ms;
  for (;;) {
    const hit = lines.find((l) => pattern.test(l.text));
    if (hit) return hit;
    if (Date.now() > end) return null;
    await sleep(100);
  }
}
// Taps at a point given as fractions of the viewport.
const tap = (page, fx, fy) => page.touchscreen.tap(Math.round(fx * phone.width), Math.round(fy * phone.height));
async function dataFolder(page) {
  return page.evaluate(() => {
    const files = {};
    for (const name of FS.readdir('/data')) {
      if (name === '.' || name === '..' || name.endsWith('.lock') || name.endsWith('.log')) continue;
      const bytes = FS.readFile('/data/' + name);
      let sum = 0;
      for (const b of bytes) sum = (sum * 31 + b) >>> 0;
      files[name] = `${bytes.length}:${sum}`;
    }
    return files;
  });
}
async function flushStorage(page) {
  await page.evaluate(() => new Promise((r) => FS.syncfs(false, () => r())));
}

// The desktop build's picture at time `at` of a headless run with `flags`, at the phone's size.
function desktopPicture(name, at, flags) {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'eggspire-web-'));
  const file = path.join(out, `desktop-${name}.png`);
  execFileSync(desktop, ['--headless', '--data-dir', data, '--window', `${phone.width}x${phone.height}`,
    '--screenshot', file, '--at', String(at), ...flags], { stdio: 'ignore' });
  fs.rmSync(data, { recursive: true, force: true });
  return file;
}
// Mean difference (0..255) of the two pictures over each region, given in the game view's pixels
// at the phone's size (the desktop picture's); a browser's picture is first cut to the game's
// view and scaled to that size. The second picture is the desktop's unless `bothFromPage`.
// With `ink`, the share (0..100) of the text's pixels (white in either picture) that are dark in
// the other: white digits on a see-through panel, whatever tower shows behind their edges. A
// region with a fifth entry, a colour [r, g, b], is compared that way for text of that colour
// (the title over the turning tower); one with 'mean' by its mean colour (a model that turns).
async function compare(webFile, desktopFile, regions, bothFromPage = false, ink = false) {
  const cmp = await browser.newPage();
  const url = (f) => 'data:image/png;base64,' + fs.readFileSync(f).toString('base64');
  const result = await cmp.evaluate(async (webUrl, deskUrl, regions, viewport, bothFromPage, ink) => {
    const load = (src) => new Promise((r) => { const i = new Image(); i.onload = () => r(i); i.src = src; });
    const [web, desk] = [await load(webUrl), await load(deskUrl)];
    // The game keeps its portrait proportions: the view is centred, bars above and below.
    const w = viewport.width, h = Math.round(w * 16 / 9), viewH = w * 16 / 9, top = (viewport.height - viewH) / 2;
    const pixels = (draw) => { const c = document.createElement('canvas'); c.width = w; c.height = h;
      const g = c.getContext('2d'); draw(g); return g.getImageData(0, 0, w, h).data; };
    const view = (shot) => (g) => { const scale = shot.width / viewport.width;
      g.drawImage(shot, 0, top * scale, shot.width, viewH * scale, 0, 0, w, h); };
    const a = pixels(view(web));
    const b = pixels(bothFromPage ? view(desk) : (g) => g.drawImage(desk, 0, 0, w, h));
    const lightness = (p, i) => Math.min(p[i], p[i + 1], p[i + 2]);
    const away = (p, i, c) => Math.max(Math.abs(p[i] - c[0]), Math.abs(p[i + 1] - c[1]), Math.abs(p[i + 2] - c[2]));
    return regions.map(([x0, y0, x1, y1, colour]) => {
      if (colour === 'mean') {  // the widest gap between the two pictures' mean channels
        const mean = (p) => { const m = [0, 0, 0];
          for (let y = y0; y < y1; ++y) for (let x = x0; x < x1; ++x) for (let c = 0; c < 3; ++c) m[c] += p[4 * (y * w + x) + c];
          return m.map((v) => v / ((x1 - x0) * (y1 - y0))); };
        const [ma, mb] = [mean(a), mean(b)];
        return Math.max(...ma.map((v, c) => Math.abs(v - mb[c])));
      }
      let sum = 0, n = 0;
      for (let y = y0; y < y1; ++y) for (let x = x0; x < x1; ++x) {
        const i = 4 * (y * w + x);
        if (colour) {
          const [da, db] = [away(a, i, colour), away(b, i, colour)];
          if (Math.min(da, db) > 60) continue;
          sum += Math.max(da, db) > 140 ? 100 : 0;
          ++n;
        } else if (ink) {
          const [la, lb] = [lightness(a, i), lightness(b, i)];
          if (Math.max(la, lb) <= 175) continue;
          sum += Math.min(la, lb) < 115 ? 100 : 0;
          ++n;
        } else {
          sum += Math.abs(a[i] - b[i]) + Math.abs(a[i + 1] - b[i + 1]) + Math.abs(a[i + 2] - b[i + 2]);
          n += 3;
        }
      }
      if ((ink || colour) && n < 10) return NaN;  // no text at all: neither the same nor another
      return sum / Math.max(n, 1);
    });
  }, url(webFile), url(desktopFile), regions, phone, bothFromPage, ink);
  await cmp.close();
  return result;
}
const kTolerance = 24;  // mean difference per channel: the rasterizers and the scaling differ
const kInkTolerance = 10;  // share of a coloured text's pixels not found in the other picture
async function compareWithDesktop(name, webFile, at, flags, regions) {
  if (!desktop) return;
  const diffs = await compare(webFile, desktopPicture(name, at, flags), regions.map((r) => r[1]));
  regions.forEach(([what, r], i) => check(diffs[i] <= (r.length > 4 ? kInkTolerance : kTolerance),
    `${name}: ${what} as on the desktop (difference ${diffs[i].toFixed(1)})`));
}

// Points in the game's view (0..1 across, 0..1 down), where the buttons are.
const kView = { top: (phone.height - phone.width * 16 / 9) / 2, height: phone.width * 16 / 9 };
const tapView = (page, fx, fy) => page.touchscreen.tap(Math.round(fx * phone.width), Math.round(kView.top + fy * kView.height));
const kPlay = [0.5, 0.629], kShop = [0.157, 0.911], kReset = [0.5, 0.65], kBuy = [0.712, 0.832];
const kSelect = [0.286, 0.832], kCloseShop = [0.907, 0.218];
// The carousel's centre line, and one character's step along it (300 of the view's 1080 pixels).
const kCarousel = [0.5, 0.516], kCharacterStep = 300 / 1080;
async function swipeToNextCharacter(page) {
  const [x0, y] = [kCarousel[0] * phone.width, kView.top + kCarousel[1] * kView.height];
  await page.touchscreen.touchStart(x0, y);
  for (let i = 1; i <= 10; ++i) {
    await sleep(30);
    await page.touchscreen.touchMove(x0 - (i / 10) * kCharacterStep * phone.width, y);
  }
  await page.touchscreen.touchEnd();
  await sleep(1200);  // the carousel snaps to the character
}
// The menu's top panel: the coin balance, and the best distance under this run's.
const kCoinsShown = ['the coin balance', [80, 30, 135, 58]];
const kBestShown = ['the best distance', [285, 52, 320, 70]];
// Inside the play button's triangle: the egg behind it stands where the last run left it.
const kPlayShown = ['the play button', [178, 440, 205, 480]];
const kBuyButtons = ['the buy and select buttons', [40, 560, 370, 620]];
const shot = async (page, name) => { const file = path.join(out, name + '.png'); await page.screenshot({ path: file }); return file; };

const page = await browser.newPage();
await page.emulate({ viewport: phone, userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel) Mobile Chrome' });
// A character costs 1000 coins, more than a test's runs collect: once in this tab, the game's
// own developer call grants 2000 during the first run, as many runs would. The reload runs
// without it, so whatever the player has after it came from the browser's storage.
await page.evaluateOnNewDocument(() => {
  if (sessionStorage.getItem('eggspire-coins-granted')) return;
  sessionStorage.setItem('eggspire-coins-granted', '1');
  let module;
  Object.defineProperty(window, 'Module', { configurable: true, get: () => module, set: (m) => {
    // The page's script sets it, and the game's own script sets it again to the same object.
    if (m !== module) m.arguments.push('--call', '6:CoinCounter.AddCoinsTest', '--call', '6.5:CoinCounter.AddCoinsTest');
    module = m;
  } });
});
let lines = watch(page);
const start = Date.now();
await page.goto(origin + '/');
const menu = await waitForLine(lines, /scene 'game' first shown/, 30000);
check(menu !== null, 'the menu is shown');
const loadMs = menu ? menu.at - start : NaN;
console.log(`figure: first menu frame ${loadMs} ms after the page was asked for`);
// The page caps the pixel ratio its canvas is drawn at; the browser scales the picture up.
const [backingWidth, cssWidth, cap] = await page.evaluate(() =>
  [Module.canvas.width, Module.canvas.getBoundingClientRect().width, Module.eggspireMaxPixelRatio]);
check(cap > 0 && Math.abs(backingWidth - cssWidth * Math.min(phone.deviceScaleFactor, cap)) <= 1,
  `the canvas is drawn at pixel ratio ${(backingWidth / cssWidth).toFixed(2)} (the device's ${phone.deviceScaleFactor}, the page's cap ${cap})`);
await sleep(1000);
const kTitleInk = [255, 219, 77];  // the title's yellow
const menuRegions = [
  ['the title', [110, 130, 300, 175, kTitleInk]], ['the play button', [165, 410, 250, 510]],
  ['the shop button', [22, 625, 108, 710]], ['the ad button', [304, 625, 390, 710]],
  // The icons inside the two discs: the tower seen between them turns with the intro camera.
  ['the music button', [152, 542, 182, 570]], ['the sound button', [228, 542, 258, 570]]];
await compareWithDesktop('menu', await shot(page, 'menu'), 2, [], menuRegions);

await tapView(page, ...kPlay);
const before = await page.evaluate(() => new Promise((r) => {
  let frames = 0;
  const t0 = performance.now();
  const count = () => { ++frames; if (performance.now() - t0 < 1000) requestAnimationFrame(count); else r(frames); };
  requestAnimationFrame(count);
}));
check(before > 0, 'frames are drawn during the run');
await shot(page, 'run');
// Taps to jump until the run ends, counting frames over 20 s of play meanwhile.
const fps = page.evaluate(() => new Promise((r) => {
  let frames = 0;
  const t0 = performance.now();
  const count = () => { ++frames; if (performance.now() - t0 < 20000) requestAnimationFrame(count); else r(frames / 20); };
  requestAnimationFrame(count);
}));
let ended = null;
for (let i = 0; i < 180 && !ended; ++i) {
  await tap(page, 0.5, 0.75);
  await sleep(500);
  ended = lines.find((l) => /collision|fell|game over/i.test(l.text));
}
check(ended !== null, 'the run ends');
// The panel comes in two seconds after the death; its continue timer runs for ten.
await sleep(3000);
// The desktop's egg rides off the start platform untouched and falls.
await compareWithDesktop('game-over', await shot(page, 'game-over'), 14, ['--click', '0.5:Canvas/PlayButton'], [
  ['the game-over title', [80, 40, 330, 110]], ['the reset button', [90, 450, 325, 505]]]);
console.log(`figure: ${(await fps).toFixed(1)} frames a second over 20 s of play`);
const memory = await page.evaluate(() => ({ heap: HEAP8.length, js: performance.memory ? performance.memory.usedJSHeapSize : 0 }));
console.log(`figure: wasm memory ${(memory.heap / 1048576).toFixed(1)} MiB, JS heap ${(memory.js / 1048576).toFixed(1)} MiB`);

// Reset: the screen is covered, a fresh tower built, and the menu with its play button comes back.
await tapView(page, ...kReset);
let afterReset, playBack = [Infinity];
for (const end = Date.now() + 15000; Date.now() < end && !(playBack[0] <= kTolerance);) {
  await sleep(500);
  afterReset = await shot(page, 'after-reset');
  playBack = await compare(afterReset, path.join(out, 'menu.png'), [kPlayShown[1]], true);
}
check(playBack[0] <= kTolerance, `after the reset the play button is back (difference ${playBack[0].toFixed(1)})`);
await sleep(2000);  // the rest of the menu slides in after it
afterReset = await shot(page, 'after-reset');
await compareWithDesktop('after-reset', afterReset, 2, [], [kPlayShown, menuRegions[0]]);
const stillOver = await compare(afterReset, path.join(out, 'game-over.png'), [[90, 450, 325, 505]], true);
check(stillOver[0] > kTolerance, `after the reset the game-over panel is gone (difference ${stillOver[0].toFixed(1)})`);

// The shop from the menu: one character on, bought and selected.
await tapView(page, ...kShop);
await sleep(1500);
const deskShop = ['--call', '0.5:CoinCounter.AddCoinsTest', '--call', '0.6:CoinCounter.AddCoinsTest',
  '--click', '1:Canvas/ShopButton'];
await compareWithDesktop('shop', await shot(page, 'shop'), 3, deskShop, [
  ['the shop title', [120, 120, 300, 160]], kBuyButtons]);
await swipeToNextCharacter(page);
const forSale = await shot(page, 'for-sale');
await tapView(page, ...kBuy);
await sleep(1000);
await tapView(page, ...kSelect);
await sleep(1000);
const bought = await shot(page, 'bought');
await compareWithDesktop('bought', bought, 5, [...deskShop,
  '--drag', '2:Canvas/ShopPanel/CharacterSelectPanel/Carousel:-300:0.4',
  '--click', '3.5:Canvas/ShopPanel/CharacterSelectPanel/BuyButton',
  '--click', '4.2:Canvas/ShopPanel/CharacterSelectPanel/SelectButton'], [kBuyButtons]);
// The shop's model turns: its mean colour tells a bought character's skin from a locked one's.
const kCentreEgg = ['the character in the middle', [180, 320, 235, 410, 'mean']];
const unbought = await compare(bought, forSale, [kBuyButtons[1], kCentreEgg[1]], true);
check(unbought[0] > kTolerance, `buying and selecting turn BUY and SELECT into OWNED and SELECTED (difference ${unbought[0].toFixed(1)})`);
check(unbought[1] > kTolerance, `a bought character shows its colours instead of a black shape (difference ${unbought[1].toFixed(1)})`);
await tapView(page, ...kCloseShop);
await sleep(1500);
const keptMenu = await shot(page, 'menu-before-reload');

await flushStorage(page);
const kept = await dataFolder(page);
check(Object.keys(kept).some((n) => n.startsWith('preferences.db')), 'the game wrote its preferences to the data folder');

// A reload reads the data folder back from the browser's storage, and the player sees the same.
lines = watch(page);
await page.reload();
const again = await waitForLine(lines, /scene 'game' first shown/, 30000);
check(again !== null, 'the menu is shown after a reload');
const stored = await page.evaluate(() => Module.eggspireStorageLasts);
check(stored === true, 'the browser keeps the data folder');
await sleep(1000);
const reloaded = await shot(page, 'reloaded');
const kSameInk = 5, kOtherInk = 10;  // shares of the text's pixels: the same number reads 0, a shared "m" keeps another low
const sameAfterReload = await compare(reloaded, keptMenu, [kCoinsShown[1], kBestShown[1]], true, true);
[kCoinsShown, kBestShown].forEach(([what], i) => check(sameAfterReload[i] <= kSameInk,
  `after the reload ${what} reads as before (difference ${sameAfterReload[i].toFixed(1)})`));
// The shop opens on the selected character.
await tapView(page, ...kShop);
await sleep(1500);
const boughtAgain = await compare(await shot(page, 'bought-reloaded'), bought, [kBuyButtons[1], kCentreEgg[1]], true);
[kBuyButtons, kCentreEgg].forEach(([what], i) => check(boughtAgain[i] <= kTolerance,
  `after the reload the shop shows ${what} as after buying (difference ${boughtAgain[i].toFixed(1)})`));

// A window with no lasting storage (a private one) still plays, and says progress is not kept.
// Its sound obeys a phone's rule, which headless Chromium does not: it may start only inside a
// user activation (a touch's end, a click, a key; not a touch's start). Nothing here may give
// one before the first tap: puppeteer's evaluate does, so the state is read without it.
const privatePage = await browser.newPage();
await privatePage.emulate({ viewport: phone, userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel) Mobile Chrome' });
await privatePage.evaluateOnNewDocument(() => {
  Object.defineProperty(window, 'indexedDB', { value: undefined });
  // A context once let start may resume without one.
  const Browsers = window.AudioContext;
  window.AudioContext = class extends Browsers {
    constructor(...args) { super(...args); this.allowed = navigator.userActivation.isActive; if (!this.allowed) super.suspend(); }
    resume() { this.allowed ||= navigator.userActivation.isActive; return this.allowed ? super.resume() : new Promise(() => {}); }
  };
  // The loudest sample of each piece of sound the game hands the browser, with the page's state.
  window.eggspireSoundOut = [];
  const make = Browsers.prototype.createScriptProcessor;
  Browsers.prototype.createScriptProcessor = function (...args) {
    const node = make.apply(this, args);
    let fill = null;
    Object.defineProperty(node, 'onaudioprocess', { get: () => fill, set: (f) => { fill = f; } });
    node.addEventListener('audioprocess', (e) => {
      if (fill) fill(e);
      const peak = e.outputBuffer.getChannelData(0).reduce((m, v) => Math.max(m, Math.abs(v)), 0);
      window.eggspireSoundOut.push({ hidden: document.visibilityState === 'hidden', at: performance.now(), peak });
    });
    return node;
  };
});
const privateLines = watch(privatePage);
// It loads over a phone's slower network: the page's loading bar is watched until the game
// draws its own.
const devtools = await privatePage.createCDPSession();
await devtools.send('Network.enable');
await devtools.send('Network.emulateNetworkConditions', { offline: false, latency: 40, downloadThroughput: 1e6, uploadThroughput: 1e5 });
const loaded = privatePage.goto(origin + '/');
const bar = [];
for (const end = Date.now() + 30000; Date.now() < end;) {
  const shown = (await devtools.send('Runtime.evaluate', { returnByValue: true, expression:
    `(() => { const b = document.getElementById('loading'); return b && getComputedStyle(b).display !== 'none' ?
      parseFloat(document.getElementById('loading-fill').style.width) || 0 : null; })()` }).catch(() => ({ result: {} }))).result.value;
  if (shown === null && bar.length) break;
  if (typeof shown === 'number') bar.push({ at: Date.now(), fill: shown });
  await sleep(100);
}
await loaded;
await devtools.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
const fullFor = bar.length ? bar[bar.length - 1].at - (bar.find((b) => b.fill >= 99.5) || bar[bar.length - 1]).at : NaN;
check(bar.length > 5 && fullFor <= 1000, `the loading bar fills until the game takes over, not before (full for ${fullFor} ms of ${bar.length ? bar[bar.length - 1].at - bar[0].at : NaN})`);
check(await waitForLine(privateLines, /scene 'game' first shown/, 30000) !== null, 'a private window shows the menu');
const soundState = async () => (await devtools.send('Runtime.evaluate', { returnByValue: true,
  expression: 'Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none"' })).result.value;
const soundBefore = await soundState();
await privatePage.touchscreen.tap(Math.round(0.5 * phone.width), Math.round(kView.top + 0.16 * kView.height));  // the title
await sleep(500);
const soundAfter = await soundState();
check(soundBefore === 'suspended' && soundAfter === 'running',
  `the sound starts on the first tap (${soundBefore} before it, ${soundAfter} after)`);
// Another tab in front: the page is hidden, and its music must not go on playing there.
const audible = (hidden) => devtools.send('Runtime.evaluate', { returnByValue: true, expression:
  `eggspireSoundOut.filter((s) => s.hidden === ${hidden} && s.at > performance.now() - 1000 && s.peak > 0.001).length` })
  .then((r) => r.result.value);
const playing = await audible(false);
const otherTab = await browser.newPage();
await otherTab.bringToFront();
await sleep(1500);
const playingHidden = await audible(true);
await privatePage.bringToFront();
await otherTab.close();
await sleep(1000);
const playingBack = await audible(false);
check(playing > 0 && playingHidden === 0 && playingBack > 0,
  `the music stops while the page is hidden and comes back with it (${playing}, ${playingHidden} and ${playingBack} sounding pieces in the last second)`);
const notice = await privatePage.evaluate(() => getComputedStyle(document.getElementById('notice')).display !== 'none' &&
  document.getElementById('notice').textContent);
check(typeof notice === 'string' && /not kept/.test(notice), 'a private window says progress is not kept');
// A fresh player's panel shows other numbers: the regions compared after the reload tell them apart.
await sleep(1000);
const fresh = await compare(await shot(privatePage, 'private'), keptMenu, [kCoinsShown[1], kBestShown[1]], true, true);
[kCoinsShown, kBestShown].forEach(([what], i) => check(fresh[i] >= kOtherInk,
  `a fresh player's ${what} differs from the one kept (difference ${fresh[i].toFixed(1)})`));
await privatePage.close();

const foreign = lines.filter((l) => l.text.startsWith('foreign request'));
check(foreign.length === 0, 'no request leaves the page\'s own host' + (foreign.length ? ': ' + foreign[0].text : ''));
check(notFound.length === 0, 'every file the page asks for is there' + (notFound.length ? ': not ' + notFound.join(', ') : ''));
const errors = lines.filter((l) => l.text.startsWith('page error'));
check(errors.length === 0, 'no page error' + (errors.length ? ': ' + errors[0].text : ''));

await browser.close();
server.close();
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
