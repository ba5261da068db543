// The page in a real browser: Debian's Chromium, driven by Playwright, loads the built
// site from a local server, is typed at like a person would, and must show exactly the
// screen the native program draws for the same keys.
// QV_SITE names the built site folder, QV_NATIVE the native program, QV_CHROMIUM the
// browser.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

import { readIndexedPng } from './indexed_png.mjs';
import { serveFolder } from './static_server.mjs';

for (const name of ['QV_SITE', 'QV_NATIVE', 'QV_CHROMIUM']) {
  if (!process.env[name]) throw new Error(`${name} is not set: run these tests through tools/web-test`);
}

const kWidth = 1024;
const kHeight = 768;
const kFigureTimeoutMs = 120_000;

let server;
let context;
let scratch;
const requested = [];

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'quovendral-page-'));
  server = await serveFolder(process.env.QV_SITE);
  context = await chromium.launchPersistentContext(join(scratch, 'profile'), {
    executablePath: process.env.QV_CHROMIUM,
    headless: true,
    viewport: { width: 1280, height: 1000 },
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  context.on('request', (request) => requested.push(request.url()));
});

after(async () => {
  await context?.close();
  await server?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

async function openPage(query = '') {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${server.origin}/${query}`);
  page.errors = errors;
  return page;
}

// Waits until the program waits for a key with every key pressed so far taken.
function waitForKeyRead(page) {
  return page.waitForFunction(() => window.quovendral.waitingForKey, null,
                              { timeout: kFigureTimeoutMs, polling: 50 });
}

async function press(page, keys) {
  for (const key of keys) await page.keyboard.press(key);
}

// The canvas as RGBA bytes.
async function canvasPixels(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    }
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}

function nativeScreenshot(keys) {
  const file = join(scratch, `native-${Math.random().toString(36).slice(2)}.png`);
  const run = spawnSync(process.env.QV_NATIVE, ['--headless', '--keys', keys, '--screenshot', file]);
  assert.equal(run.status, 0, run.stderr.toString());
  return readIndexedPng(readFileSync(file));
}

function nativeTrace(keys) {
  const run = spawnSync(process.env.QV_NATIVE, ['--headless', '--keys', keys, '--trace', '-'],
                        { maxBuffer: 1 << 30 });
  assert.equal(run.status, 0, run.stderr.toString());
  return run.stdout.toString();
}

// Every canvas pixel must be the palette colour of the native screenshot's index.
function assertSameScreen(rgba, png) {
  assert.equal(png.width, kWidth);
  assert.equal(png.height, kHeight);
  assert.equal(rgba.length, kWidth * kHeight * 4);
  const wrong = [];
  for (let i = 0; i < kWidth * kHeight; ++i) {
    const [r, g, b] = png.palette[png.indices[i]];
    const at = i * 4;
    if (rgba[at] !== r || rgba[at + 1] !== g || rgba[at + 2] !== b || rgba[at + 3] !== 255) {
      wrong.push(i);
    }
  }
  const where = wrong.slice(0, 5).map((i) => `(${i % kWidth}, ${Math.floor(i / kWidth)})`);
  assert.equal(wrong.length, 0, `${wrong.length} pixels differ, first at ${where.join(' ')}`);
}

test('the screen fills the window without distortion and without smoothing', async () => {
  const page = await openPage();
  await waitForKeyRead(page);
  const shown = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    return { width: box.width, height: box.height, rendering: getComputedStyle(canvas).imageRendering,
             help: document.getElementById('help').textContent };
  });
  assert.equal(shown.rendering, 'pixelated');
  assert.equal(shown.width * kHeight, shown.height * kWidth);
  assert.ok(shown.width >= kWidth, `shown ${shown.width} wide in a 1280-wide window`);
  assert.match(shown.help, /Arrow keys.*Enter.*Esc/);
  await page.close();
});

test('Right, Right, Enter draws Line.3 exactly as the native program does', async () => {
  const page = await openPage();
  await waitForKeyRead(page);
  await press(page, ['ArrowRight', 'ArrowRight', 'Enter']);
  await waitForKeyRead(page);
  assertSameScreen(await canvasPixels(page), nativeScreenshot('Right Right Enter'));
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('keys typed while a figure draws are handled afterwards, in order', async () => {
  const page = await openPage();
  await waitForKeyRead(page);
  // All four in one go: the first starts Line.1, which then runs until its first frame
  // is shown, so the other three arrive while it draws.
  const queued = await page.evaluate((keys) => {
    for (const key of keys) window.dispatchEvent(new KeyboardEvent('keydown', { key }));
    return window.Module.display.pendingKeys();
  }, ['Enter', 'ArrowLeft', 'Enter', 'ArrowUp']);
  assert.equal(queued, 3);
  await waitForKeyRead(page);
  assertSameScreen(await canvasPixels(page), nativeScreenshot('Enter Left Enter Up'));
  await page.close();
});

const kEndings = [
  { name: 'Esc ends the program', key: 'Escape', code: 0, console: '' },
  { name: 'Ctrl+Pause breaks it', key: 'Control+Pause', code: 255, console: '^C' },
];

for (const ending of kEndings) {
  test(`${ending.name} and the page says so`, async () => {
    const page = await openPage();
    await waitForKeyRead(page);
    await press(page, [ending.key]);
    await page.waitForFunction(() => window.quovendral.ended, null, { timeout: 10_000 });
    assert.equal(await page.evaluate(() => window.quovendral.exitCode), ending.code);
    const status = await page.textContent('#status');
    assert.match(status, /ended/);
    assert.match(status, /[Rr]eload/);
    assert.equal(await page.textContent('#console'), ending.console);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}

// Key presses and the values ReadKey returns for them; null: left to the browser.
const kKeys = [
  ['Home', [0, 71]], ['End', [0, 79]], ['PageUp', [0, 73]], ['PageDown', [0, 81]],
  ['Insert', [0, 82]], ['Delete', [0, 83]], ['ArrowUp', [0, 72]], ['ArrowDown', [0, 80]],
  ['Control+ArrowLeft', [0, 115]], ['Control+Home', [0, 119]],
  ['F1', [0, 59]], ['F10', [0, 68]], ['Shift+F1', [0, 84]], ['Control+F2', [0, 95]],
  ['Alt+F3', [0, 106]], ['F11', null], ['F12', null],
  ['Backspace', [8]], ['Tab', [9]], ['Shift+Tab', [0, 15]], ['Control+Enter', [10]],
  ['Control+a', [1]], ['Control+z', [26]], ['Alt+x', [0, 45]],
  ['a', [97]], ['Shift+A', [65]], ['H', [72]], ['Space', [32]], ['~', [126]], ['Shift', null],
];

test('key presses become the codes a DOS keyboard reader returns', async () => {
  const page = await openPage('?trace=1');
  await waitForKeyRead(page);
  await press(page, [...kKeys.map(([key]) => key), 'Escape']);
  await page.waitForFunction(() => window.quovendral.ended, null, { timeout: 10_000 });
  const read = (await page.inputValue('#trace')).split('\n')
      .map((line) => /^ReadKey -> (\d+)$/.exec(line)).filter(Boolean).map((m) => Number(m[1]));
  const expected = [...kKeys.flatMap(([, codes]) => codes || []), 27];
  assert.deepEqual(read, expected);
  await page.close();
});

test('?keys plays a key script first and ?trace=1 offers the trace at the end', async () => {
  const page = await openPage('?keys=Right%20Enter&trace=1');
  await waitForKeyRead(page);
  await press(page, ['Escape']);
  await page.waitForFunction(() => window.quovendral.ended, null, { timeout: 10_000 });
  const trace = await page.inputValue('#trace');
  assert.equal(trace, nativeTrace('Right Enter Esc'));
  const download = await page.getAttribute('#trace-download', 'href');
  assert.match(download, /^blob:/);
  await page.close();
});

// The program sleeps through Asyncify from inside a figure, at each present of a
// part-drawn frame; every function on that path must be instrumented. A page clock that
// runs 1 ms ahead at each reading makes the session present every few hundred drawing
// calls. Each present must come after the browser has had its turn since the one before
// (a microtask queued at a present runs only once the program has given control back),
// and the figure must still end exactly as the native program draws it.
test('a figure presents part-drawn frames and gives the browser its turn at each', async () => {
  const page = await context.newPage();
  await page.addInitScript(() => {
    const realNow = performance.now.bind(performance);
    let ahead = 0;
    performance.now = () => realNow() + (ahead += 1);
    const presents = { count: 0, turns: 0, turnsSeen: [] };
    window.presents = presents;
    const putImageData = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
      presents.count += 1;
      presents.turnsSeen.push(presents.turns);
      queueMicrotask(() => { presents.turns += 1; });
      return putImageData.apply(this, args);
    };
  });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${server.origin}/`);
  await waitForKeyRead(page);
  await press(page, ['ArrowLeft', 'ArrowLeft']);
  await waitForKeyRead(page);
  const before = await page.evaluate(() => window.presents.count);
  await press(page, ['Enter']);
  await waitForKeyRead(page);
  const seen = await page.evaluate((from) => window.presents.turnsSeen.slice(from), before);
  assert.ok(seen.length >= 4, `${seen.length} presents while the figure drew`);
  // The present at index i has seen the turns that followed every earlier one.
  seen.forEach((turns, i) => assert.equal(turns, before + i, `present ${i} of the figure`));
  assertSameScreen(await canvasPixels(page), nativeScreenshot('Left Left Enter'));
  assert.deepEqual(errors, []);
  await page.close();
});

test('the page loads nothing from any other site', () => {
  assert.ok(requested.length > 0);
  const elsewhere = requested.filter((url) => !url.startsWith(server.origin + '/'));
  assert.deepEqual(elsewhere, []);
});
