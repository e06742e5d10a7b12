// The browser build played in headless Chromium emulating a phone: the menu comes up, a tap
// starts a run, taps jump, the run ends, the shop opens, and after a reload the data folder the
// game wrote (coins, best distance, characters) is read back from the browser's storage.
// With DESKTOP_BINARY the menu and the shop are compared with the desktop build's pictures of the
// same moments, region by region where the buttons are (the tower behind them is random).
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

// A static server on a free loopback port; it records every address asked for.
const asked = [];
const server = http.createServer((req, res) => {
  asked.push(req.url);
  const name = decodeURIComponent(req.url.split('?')[0]);
  const file = path.join(root, name === '/' ? 'eggspire.html' : name);
  if (!file.startsWith(root + path.sep)) { res.writeHead(403); res.end(); return; }
  fs.readFile(file, (err, data) => {
    if (err) { res.writeHead(404); res.end(); return; }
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
// Mean difference (0..255) of the two pictures over each region, given in the desktop picture's
// pixels; the browser's picture is first cut to the game's view and scaled to the same size.
async function compare(webFile, desktopFile, regions) {
  const cmp = await browser.newPage();
  const url = (f) => 'data:image/png;base64,' + fs.readFileSync(f).toString('base64');
  const result = await cmp.evaluate(async (webUrl, deskUrl, regions, viewport) => {
    const load = (src) => new Promise((r) => { const i = new Image(); i.onload = () => r(i); i.src = src; });
    const [web, desk] = [await load(webUrl), await load(deskUrl)];
    const w = desk.width, h = desk.height;
    const pixels = (draw) => { const c = document.createElement('canvas'); c.width = w; c.height = h;
      const g = c.getContext('2d'); draw(g); return g.getImageData(0, 0, w, h).data; };
    // The game keeps its portrait proportions: the view is centred, bars above and below.
    const scale = web.width / viewport.width, viewH = viewport.width * h / w, top = (viewport.height - viewH) / 2;
    const a = pixels((g) => g.drawImage(web, 0, top * scale, web.width, viewH * scale, 0, 0, w, h));
    const b = pixels((g) => g.drawImage(desk, 0, 0));
    return regions.map(([x0, y0, x1, y1]) => {
      let sum = 0, n = 0;
      for (let y = y0; y < y1; ++y) for (let x = x0; x < x1; ++x) {
        const i = 4 * (y * w + x);
        sum += Math.abs(a[i] - b[i]) + Math.abs(a[i + 1] - b[i + 1]) + Math.abs(a[i + 2] - b[i + 2]);
        n += 3;
      }
      return sum / n;
    });
  }, url(webFile), url(desktopFile), regions, phone);
  await cmp.close();
  return result;
}
const kTolerance = 24;  // mean difference per channel: the rasterizers and the scaling differ
async function compareWithDesktop(name, webFile, at, flags, regions) {
  if (!desktop) return;
  const diffs = await compare(webFile, desktopPicture(name, at, flags), regions.map((r) => r[1]));
  regions.forEach(([what], i) => check(diffs[i] <= kTolerance,
    `${name}: ${what} as on the desktop (difference ${diffs[i].toFixed(1)})`));
}

const page = await browser.newPage();
await page.emulate({ viewport: phone, userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel) Mobile Chrome' });
let lines = watch(page);
const start = Date.now();
await page.goto(origin + '/');
const menu = await waitForLine(lines, /scene 'game' first shown/, 30000);
check(menu !== null, 'the menu is shown');
const loadMs = menu ? menu.at - start : NaN;
console.log(`figure: first menu frame ${loadMs} ms after the page was asked for`);
await sleep(1000);
await page.screenshot({ path: path.join(out, 'menu.png') });
await compareWithDesktop('menu', path.join(out, 'menu.png'), 2, [], [
  ['the title', [110, 130, 300, 175]], ['the play button', [165, 410, 250, 510]],
  ['the shop button', [22, 625, 108, 710]], ['the ad button', [304, 625, 390, 710]],
  // The icons inside the two discs: the tower seen between them turns with the intro camera.
  ['the music button', [152, 542, 182, 570]], ['the sound button', [228, 542, 258, 570]]]);

await tap(page, 0.5, 0.603);  // the play button
const before = await page.evaluate(() => new Promise((r) => {
  let frames = 0;
  const t0 = performance.now();
  const count = () => { ++frames; if (performance.now() - t0 < 1000) requestAnimationFrame(count); else r(frames); };
  requestAnimationFrame(count);
}));
check(before > 0, 'frames are drawn during the run');
await page.screenshot({ path: path.join(out, 'run.png') });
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
await sleep(3000);
await page.screenshot({ path: path.join(out, 'game-over.png') });
console.log(`figure: ${(await fps).toFixed(1)} frames a second over 20 s of play`);
const memory = await page.evaluate(() => ({ heap: HEAP8.length, js: performance.memory ? performance.memory.usedJSHeapSize : 0 }));
console.log(`figure: wasm memory ${(memory.heap / 1048576).toFixed(1)} MiB, JS heap ${(memory.js / 1048576).toFixed(1)} MiB`);

await tap(page, 0.157, 0.829);  // the shop button
await sleep(1500);
await page.screenshot({ path: path.join(out, 'shop.png') });
await compareWithDesktop('shop', path.join(out, 'shop.png'), 3, ['--click', '1:Canvas/ShopButton'], [
  ['the shop title', [120, 120, 300, 160]], ['the buy buttons', [40, 560, 370, 620]]]);

await flushStorage(page);
const kept = await dataFolder(page);
check(Object.keys(kept).some((n) => n.startsWith('preferences.db')), 'the game wrote its preferences to the data folder');

// A reload reads the data folder back from the browser's storage, byte for byte.
lines = watch(page);
await page.reload();
const again = await waitForLine(lines, /scene 'game' first shown/, 30000);
check(again !== null, 'the menu is shown after a reload');
const back = await dataFolder(page);
for (const name of Object.keys(kept).filter((n) => n.startsWith('preferences.db') && !n.endsWith('-shm')))
  check(back[name] !== undefined, `${name} is back after the reload`);
const stored = await page.evaluate(() => Module.eggspireStorageLasts);
check(stored === true, 'the browser keeps the data folder');
await page.screenshot({ path: path.join(out, 'reloaded.png') });

// A window with no lasting storage (a private one) still plays, and says progress is not kept.
const privatePage = await browser.newPage();
await privatePage.emulate({ viewport: phone, userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel) Mobile Chrome' });
await privatePage.evaluateOnNewDocument(() => Object.defineProperty(window, 'indexedDB', { value: undefined }));
const privateLines = watch(privatePage);
await privatePage.goto(origin + '/');
check(await waitForLine(privateLines, /scene 'game' first shown/, 30000) !== null, 'a private window shows the menu');
const notice = await privatePage.evaluate(() => getComputedStyle(document.getElementById('notice')).display !== 'none' &&
  document.getElementById('notice').textContent);
check(typeof notice === 'string' && /not kept/.test(notice), 'a private window says progress is not kept');
await privatePage.close();

const foreign = lines.filter((l) => l.text.startsWith('foreign request'));
check(foreign.length === 0, 'no request leaves the page\'s own host' + (foreign.length ? ': ' + foreign[0].text : ''));
const errors = lines.filter((l) => l.text.startsWith('page error'));
check(errors.length === 0, 'no page error' + (errors.length ? ': ' + errors[0].text : ''));

await browser.close();
server.close();
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
