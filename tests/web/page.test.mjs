// The page in a real browser: Debian's Chromium, driven by Playwright, loads the built
// site from a local server, is typed at, clicked and touched like a person would, and
// must show exactly the screen the native program draws for the same keys.
// QV_SITE names the built site folder, QV_NATIVE the native program, QV_CHROMIUM the
// browser.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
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
let browser;  // for devices of any size and pixel ratio, one context each
let context;
let phone;
let scratch;
const requested = [];
const origins = [];  // the page's own servers

// A browser of its own for each kind of device: a desktop and a phone held upright.
function launch(profile, options) {
  return chromium.launchPersistentContext(join(scratch, profile), {
    executablePath: process.env.QV_CHROMIUM,
    headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
    ...options,
  });
}

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'quovendral-page-'));
  server = await serveFolder(process.env.QV_SITE);
  origins.push(server.origin);
  context = await launch('profile', { viewport: { width: 1280, height: 1000 }, acceptDownloads: true });
  phone = await launch('phone', { viewport: { width: 360, height: 640 }, deviceScaleFactor: 3,
                                  isMobile: true, hasTouch: true });
  for (const browser of [context, phone]) browser.on('request', (request) => requested.push(request.url()));
  browser = await chromium.launch({ executablePath: process.env.QV_CHROMIUM, headless: true,
                                    args: ['--disable-gpu', '--no-first-run'] });
});

after(async () => {
  await browser?.close();
  await context?.close();
  await phone?.close();
  await server?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

async function openPage(query = '', { on = context, origin = server.origin } = {}) {
  const page = await on.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${origin}/${query}`);
  page.errors = errors;
  return page;
}

function waitForEnd(page) {
  return page.waitForFunction(() => window.quovendral.ended, null,
                              { timeout: kFigureTimeoutMs, polling: 50 });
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

function nativeScreenshot(keys, code = 0) {
  const file = join(scratch, `native-${Math.random().toString(36).slice(2)}.png`);
  const run = spawnSync(process.env.QV_NATIVE, ['--headless', '--keys', keys, '--screenshot', file]);
  assert.equal(run.status, code, run.stderr.toString());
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
    const screen = document.getElementById('screen');
    for (const key of keys) screen.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
    return window.Module.display.pendingKeys();
  }, ['Enter', 'ArrowLeft', 'Enter', 'ArrowUp']);
  assert.equal(queued, 3);
  await waitForKeyRead(page);
  assertSameScreen(await canvasPixels(page), nativeScreenshot('Enter Left Enter Up'));
  await page.close();
});

// However the program ends, the canvas keeps the screen as it was at that moment: the
// native screenshot of the same keys. `waiting` is the screen while the program waits
// for the keys pressed by hand; `native` the keys of the whole run.
// The ending line says how it ended in words; the exit code is in the trace box.
const kEnded = 'The program has ended. Run again';
const kBroken = 'The program was stopped with Ctrl-Break. Run again';
const kEndings = [
  { name: 'Esc ends the program', key: ['Escape'], waiting: '', native: 'Esc', code: 0,
    console: '', status: kEnded },
  { name: 'Esc after a figure ends it', key: ['ArrowLeft', 'ArrowLeft', 'Enter', 'Escape'],
    waiting: '', native: 'Left Left Enter Esc', code: 0, console: '', status: kEnded },
  { name: 'Ctrl+Pause breaks it', key: ['ArrowRight', 'Control+Pause'], waiting: '',
    native: 'Right CtrlBreak', code: 255, console: '^C', status: kBroken },
  { name: 'a ?keys script ending in Esc ends it', query: '?keys=Left%20Left%20Enter%20Esc&trace=1',
    native: 'Left Left Enter Esc', code: 0, console: '', status: kEnded },
  { name: 'a ?keys script ending in CtrlBreak breaks it',
    query: '?keys=Down%20Enter%20CtrlBreak', native: 'Down Enter CtrlBreak', code: 255,
    console: '^C', status: kBroken },
  { name: 'Esc after a ?keys script has run out ends it', query: '?keys=Left%20Enter',
    key: ['Escape'], waiting: 'Left Enter', native: 'Left Enter Esc', code: 0, console: '',
    status: kEnded },
];

for (const ending of kEndings) {
  test(`${ending.name}, the last screen stays and the page says so`, async () => {
    const page = await openPage(ending.query);
    if (ending.key) {
      await waitForKeyRead(page);
      assertSameScreen(await canvasPixels(page), nativeScreenshot(ending.waiting));
      await press(page, ending.key);
    }
    await waitForEnd(page);
    assertSameScreen(await canvasPixels(page), nativeScreenshot(ending.native, ending.code));
    assert.equal(await page.evaluate(() => window.quovendral.exitCode), ending.code);
    assert.equal(await page.textContent('#status'), ending.status);
    assert.ok(await page.getByRole('button', { name: 'Run again' }).isVisible());
    assert.equal(await page.textContent('#console'), ending.console);
    assert.equal(await page.title(), ending.status.replace(/\. Run again$/, '') + ' – quovendral');
    if (ending.query?.includes('trace=1')) {
      assert.equal(await page.textContent('#exit-code'), `Exit code ${ending.code}.`);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}

// Key presses on the screen and the values ReadKey returns for them; null: left to the
// browser (its shortcuts, Tab and the page keys: the program does not read them). Each
// key left to the browser must also not be cancelled.
const kKeys = [
  ['ArrowUp', [0, 72]], ['ArrowDown', [0, 80]], ['ArrowLeft', [0, 75]], ['ArrowRight', [0, 77]],
  ['F1', [0, 59]], ['F4', [0, 62]], ['F6', [0, 64]], ['F10', [0, 68]], ['Shift+F1', [0, 84]],
  ['Backspace', [8]], ['Control+Enter', [10]], ['Control+Backspace', [127]],
  ['a', [97]], ['Shift+A', [65]], ['H', [72]], ['Space', [32]], ['~', [126]],
  ['Home', null], ['End', null], ['PageUp', null], ['PageDown', null], ['Insert', null],
  ['Delete', null], ['Control+ArrowLeft', null], ['Control+Home', null], ['Control+F2', null],
  ['Alt+F3', null], ['F5', null], ['F11', null], ['F12', null], ['Control+r', null],
  ['Control+l', null], ['Control+f', null], ['Control+p', null], ['Control+s', null],
  ['Control+d', null], ['Control+a', null], ['Alt+ArrowLeft', null], ['Alt+d', null],
  ['Alt+f', null], ['Alt+x', null], ['Shift', null],
];

test('key presses become the codes a DOS keyboard reader returns', async () => {
  const page = await openPage('?trace=1');
  await waitForKeyRead(page);
  // Pressed as synthetic events, so that the browser's own actions (reload, find, print)
  // do not happen; whether the page cancels an event is what it does to a real one.
  const cancelled = await page.evaluate((keys) => {
    const screen = document.getElementById('screen');
    const kCodes = { a: 'KeyA', d: 'KeyD', f: 'KeyF', l: 'KeyL', p: 'KeyP', r: 'KeyR', s: 'KeyS',
                     x: 'KeyX', A: 'KeyA', H: 'KeyH', Space: 'Space' };
    const left = [];
    for (const [combo, codes] of keys) {
      const parts = combo.split('+');
      let key = parts.pop();
      if (combo === 'Shift') key = 'Shift';
      const event = new KeyboardEvent('keydown', {
        key: key === 'Space' ? ' ' : key, code: kCodes[key] || key, bubbles: true, cancelable: true,
        ctrlKey: parts.includes('Control'), altKey: parts.includes('Alt'),
        shiftKey: parts.includes('Shift') || combo === 'Shift' });
      const notCancelled = screen.dispatchEvent(event);
      if (notCancelled !== (codes === null)) left.push(combo);
    }
    return left;
  }, kKeys);
  assert.deepEqual(cancelled, [], 'keys taken or left wrongly');
  await press(page, ['Escape']);
  await page.waitForFunction(() => window.quovendral.ended, null, { timeout: 10_000 });
  const read = (await page.inputValue('#trace')).split('\n')
      .map((line) => /^ReadKey -> (\d+)$/.exec(line)).filter(Boolean).map((m) => Number(m[1]));
  const expected = [...kKeys.flatMap(([, codes]) => codes || []), 27];
  assert.deepEqual(read, expected);
  await page.close();
});

test('?keys plays a key script first and ?trace=1 offers the trace and the picture at the end', async () => {
  const page = await openPage('?keys=Right%20Enter&trace=1');
  await waitForKeyRead(page);
  await press(page, ['Escape']);
  await page.waitForFunction(() => window.quovendral.ended, null, { timeout: 10_000 });
  const trace = await page.inputValue('#trace');
  assert.equal(trace, nativeTrace('Right Enter Esc'));
  assertSameScreen(await canvasPixels(page), nativeScreenshot('Right Enter Esc'));
  const download = await page.getAttribute('#trace-download', 'href');
  assert.match(download, /^blob:/);
  await page.close();
});

// --- Touch, mouse and the on-screen keys -------------------------------------------

const kOnScreenKeys = ['Left', 'Right', 'Up', 'Down', 'Enter', 'Esc'];

function onScreenKey(page, name) {
  return page.getByRole('button', { name, exact: true });
}

// A finger moving across the canvas from its middle by (dx, dy) CSS pixels, in steps.
async function swipe(page, dx, dy) {
  const box = await page.locator('#screen').boundingBox();
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  const cdp = await page.context().newCDPSession(page);
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  await touch('touchStart', [{ x, y }]);
  for (let step = 1; step <= 5; ++step) {
    await touch('touchMove', [{ x: x + dx * step / 5, y: y + dy * step / 5 }]);
  }
  await touch('touchEnd', []);
  await cdp.detach();
}

// Ways to choose Line.2 (Right) and draw it (Enter) without the real keys.
const kWithoutKeyboard = [
  { name: 'tapping the on-screen keys', act: async (page) => {
    await onScreenKey(page, 'Right').tap();
    await onScreenKey(page, 'Enter').tap();
  } },
  { name: 'a swipe to the right and a tap on the screen', act: async (page) => {
    await swipe(page, 120, 10);
    await page.locator('#screen').tap();
  } },
  { name: 'Space on the on-screen keys reached by keyboard focus', act: async (page) => {
    for (const name of ['Right', 'Enter']) {
      await onScreenKey(page, name).focus();
      await page.keyboard.press('Space');
    }
  } },
];

for (const way of kWithoutKeyboard) {
  test(`on a phone, ${way.name} draws Line.2 and the page stays put`, async () => {
    const page = await openPage('', { on: phone });
    await waitForKeyRead(page);
    await way.act(page);
    await waitForKeyRead(page);
    assertSameScreen(await canvasPixels(page), nativeScreenshot('Right Enter'));
    const scrolled = await page.evaluate(() => [window.scrollX, window.scrollY]);
    assert.deepEqual(scrolled, [0, 0]);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}

const kLayouts = [
  { name: 'a phone held upright', on: () => phone, size: { width: 360, height: 640 } },
  { name: 'a phone held sideways', on: () => phone, size: { width: 640, height: 360 }, beside: true },
  { name: 'a desktop', on: () => context, size: { width: 1920, height: 1080 } },
];

for (const layout of kLayouts) {
  test(`on ${layout.name} the screen fits the width with the keys ${layout.beside ? 'beside' : 'below'} it`, async () => {
    const page = await openPage('', { on: layout.on() });
    await page.setViewportSize(layout.size);
    await waitForKeyRead(page);
    const shown = await page.evaluate((names) => {
      const box = (element) => element.getBoundingClientRect();
      const canvas = document.getElementById('screen');
      const keys = names.map((name) => {
        const button = document.querySelector(`#keys button[aria-label="${name}"]`);
        return { width: box(button).width, height: box(button).height, top: box(button).top,
                 left: box(button).left, right: box(button).right };
      });
      return { canvas: box(canvas), keys, rendering: getComputedStyle(canvas).imageRendering,
               scrollWidth: document.documentElement.scrollWidth,
               clientWidth: document.documentElement.clientWidth };
    }, kOnScreenKeys);
    assert.ok(shown.scrollWidth <= shown.clientWidth,
              `${shown.scrollWidth} wide in a ${shown.clientWidth}-wide window`);
    assert.equal(shown.rendering, 'pixelated');
    assert.ok(Math.abs(shown.canvas.width * kHeight - shown.canvas.height * kWidth) < kWidth / 100,
              `shown ${shown.canvas.width} x ${shown.canvas.height}`);
    assert.ok(shown.canvas.right <= shown.clientWidth);
    if (layout.size.width < kWidth) assert.ok(shown.canvas.width >= layout.size.width * 0.5);
    for (const key of shown.keys) {
      assert.ok(key.width >= 44 && key.height >= 44, `a key of ${key.width} x ${key.height}`);
      if (layout.beside) {
        assert.ok(key.left >= shown.canvas.right, 'a key under or left of the screen');
      } else {
        assert.ok(key.top >= shown.canvas.bottom, 'a key beside or above the screen');
      }
      assert.ok(key.right <= shown.clientWidth);
    }
    await page.close();
  });
}

test('mouse clicks on the on-screen keys while a figure draws are handled afterwards, in order', async () => {
  const page = await openPage();
  await waitForKeyRead(page);
  const centres = {};
  for (const name of ['Enter', 'Left', 'Up']) {
    const box = await onScreenKey(page, name).boundingBox();
    centres[name] = [box.x + box.width / 2, box.y + box.height / 2];
  }
  // A slow processor, so that Line.1 draws for long enough to take the clicks meanwhile.
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 40 });
  await page.mouse.click(...centres.Enter);
  const waitsBefore = await page.evaluate(() => window.Module.display.keyWaits);
  for (const name of ['Left', 'Enter', 'Up']) await page.mouse.click(...centres[name]);
  const waitsAfter = await page.evaluate(() => window.Module.display.keyWaits);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  assert.equal(waitsAfter, waitsBefore, 'the figure had ended before the clicks');
  await waitForKeyRead(page);
  assertSameScreen(await canvasPixels(page), nativeScreenshot('Enter Left Enter Up'));
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('Run again starts a fresh program with the same address options', async () => {
  const page = await openPage('?trace=1');
  const flowers = 'Left Enter Esc';
  for (let run = 1; run <= 2; ++run) {
    await waitForKeyRead(page);
    assertSameScreen(await canvasPixels(page), nativeScreenshot(''));
    await press(page, ['ArrowLeft', 'Enter', 'Escape']);
    await waitForEnd(page);
    // A second Flowers in the same program would go on from the first one's generator.
    assert.equal(await page.inputValue('#trace'), nativeTrace(flowers), `run ${run}`);
    assertSameScreen(await canvasPixels(page), nativeScreenshot(flowers));
    if (run === 1) await page.getByRole('button', { name: 'Run again' }).click();
  }
  assert.equal(await page.evaluate(() => window.quovendral.runs), 2);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// --- Speed, picture, options ---------------------------------------------------------

test('?speed= shows beside the speed buttons, which never reach ReadKey', async () => {
  const page = await openPage('?speed=0.5&trace=1');
  await waitForKeyRead(page);
  assert.equal(await page.textContent('#speed'), '1/2×');
  await page.getByRole('button', { name: 'Slower' }).click();
  await page.getByRole('button', { name: 'Faster' }).click();
  await press(page, ['Escape']);
  await waitForEnd(page);
  assert.equal(await page.inputValue('#trace'), nativeTrace('Esc'));
  await page.close();
});

test('Save picture downloads the screen as a PNG', async () => {
  const page = await openPage();
  await waitForKeyRead(page);
  await press(page, ['ArrowRight', 'Enter']);
  await waitForKeyRead(page);
  const [download] = await Promise.all([
    page.waitForEvent('download'),
    page.getByRole('button', { name: 'Save picture' }).click(),
  ]);
  assert.match(download.suggestedFilename(), /\.png$/);
  const file = readFileSync(await download.path());
  assert.equal(file.toString('latin1', 1, 4), 'PNG');
  // Decoded by the browser, the picture must be the native screenshot's colours.
  const base64 = await page.evaluate(async (data) => {
    const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const pixels = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    let text = '';
    for (let i = 0; i < pixels.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, pixels.subarray(i, i + 0x8000));
    }
    return btoa(text);
  }, file.toString('base64'));
  assertSameScreen(Buffer.from(base64, 'base64'), nativeScreenshot('Right Enter'));
  await page.close();
});

test('the page explains its address options', async () => {
  const page = await openPage();
  const options = await page.textContent('#options');
  for (const option of ['keys=', 'trace=1', 'speed=', 'autoplay=']) assert.ok(options.includes(option), option);
  await page.close();
});

// A value the program refuses: the page shows what the program itself says of it on its
// command line, and the program does not run. `args` are the native program's.
const kBadOptions = [
  { query: '?keys=Right%20Rigth', option: 'keys', args: ['--keys', 'Right Rigth'] },
  { query: '?keys=%23256', option: 'keys', args: ['--keys', '#256'] },
  { query: '?keys=Right%07', option: 'keys', args: ['--keys', 'Right\x07'] },
  { query: '?speed=fast', option: 'speed', args: ['--keys', 'Esc', '--speed', 'fast'] },
  { query: '?speed=65&keys=Esc', option: 'speed', args: ['--keys', 'Esc', '--speed', '65'] },
  { query: '?autoplay=0.05', option: 'autoplay', args: ['--keys', 'Esc', '--autoplay', '0.05'] },
  { query: '?autoplay=soon&speed=max', option: 'autoplay',
    args: ['--keys', 'Esc', '--autoplay', 'soon'] },
];

for (const bad of kBadOptions) {
  test(`a bad option (${bad.query}) gets the program's own message`, async () => {
    const native = spawnSync(process.env.QV_NATIVE, ['--headless', ...bad.args]);
    assert.equal(native.status, 2);
    const message = native.stderr.toString().trimEnd();
    assert.match(message, /^quovendral: /);
    const page = await openPage(bad.query);
    await waitForEnd(page);
    assert.equal(await page.textContent('#status'), `The program refused ?${bad.option}=: ${message}`);
    assert.equal(await page.evaluate(() => window.quovendral.exitCode), null, 'the program did not run');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}

// Values the program takes pass to it as they are: any white space between keys, a
// fraction for the speed.
test('the address options reach the program as they are written', async () => {
  const page = await openPage('?keys=%20Right%09Enter%0D%0AEsc%20&speed=1%2F2&autoplay=3600&trace=1');
  await waitForEnd(page);
  assert.equal(await page.inputValue('#trace'), nativeTrace('Right Enter Esc'));
  assert.equal(await page.textContent('#speed'), '1/2×');
  assert.deepEqual(page.errors, []);
  await page.close();
});

// --- Autoplay ------------------------------------------------------------------------

// A wake lock of the page's own in place of the browser's, which headless Chromium does
// not grant: window.wakeLocks logs each request and release, and setVisibility(state)
// hides or shows the page as the browser would (hiding lets go of the lock).
function stubWakeLock() {
  window.wakeLocks = [];
  class Sentinel extends EventTarget {
    constructor() {
      super();
      this.type = 'screen';
      this.released = false;
    }
    release() {
      if (!this.released) {
        this.released = true;
        window.wakeLocks.push('release');
        this.dispatchEvent(new Event('release'));
      }
      return Promise.resolve();
    }
  }
  let lock = null;
  Object.defineProperty(navigator, 'wakeLock', {
    configurable: true,
    value: { request: (type) => {
      window.wakeLocks.push(`request ${type}`);
      lock = new Sentinel();
      return Promise.resolve(lock);
    } },
  });
  let visibility = 'visible';
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => visibility });
  window.setVisibility = (state) => {
    visibility = state;
    if (state === 'hidden' && lock) lock.release();
    document.dispatchEvent(new Event('visibilitychange'));
  };
}

async function openWithWakeLock(query, on) {
  const page = await on.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.addInitScript(stubWakeLock);
  await page.goto(`${server.origin}/${query}`);
  return page;
}

function wakeLocks(page) {
  return page.evaluate(() => window.wakeLocks);
}

// The key values the program read, from the trace.
function keysRead(trace) {
  return trace.split('\n').map((line) => /^ReadKey -> (\d+)$/.exec(line)).filter(Boolean)
    .map((match) => Number(match[1]));
}

test('?autoplay=1 shows one figure after another, keeps the screen awake, and a tap stops it', async () => {
  const page = await openWithWakeLock('?autoplay=1&speed=8&trace=1', phone);
  const drawn = new Set();
  const until = Date.now() + 15_000;
  while (drawn.size < 3 && Date.now() < until) {
    const said = await page.textContent('#activity');
    const figure = /^(.*) drawn$/.exec(said);
    if (figure) drawn.add(figure[1]);
    await page.waitForTimeout(50);
  }
  assert.ok(drawn.size >= 3, `figures drawn within 15 s: ${[...drawn].join(', ')}`);
  assert.equal(await page.evaluate(() => window.quovendral.autoplay), true);
  assert.equal(await page.getAttribute('#autoplay', 'aria-pressed'), 'true');
  assert.deepEqual(await wakeLocks(page), ['request screen']);
  await page.locator('#screen').tap();
  await waitForKeyRead(page);
  assert.equal(await page.evaluate(() => window.quovendral.autoplay), false);
  assert.equal(await page.getAttribute('#autoplay', 'aria-pressed'), 'false');
  assert.deepEqual(await wakeLocks(page), ['request screen', 'release']);
  await onScreenKey(page, 'Esc').tap();
  await waitForEnd(page);
  // Autoplay's keys, Enter and then Right and Enter for each figure, and Esc: the tap
  // that stopped it is not read.
  const read = keysRead(await page.inputValue('#trace'));
  assert.equal(read.pop(), 27);
  assert.equal(read.shift(), 13);
  assert.equal(read.length % 3, 0, read.join(' '));
  for (let i = 0; i < read.length; i += 3) assert.deepEqual(read.slice(i, i + 3), [0, 77, 13]);
  assert.ok(read.length / 3 + 1 >= 3);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the Autoplay button starts and stops it, and the wake lock follows it and the page', async () => {
  const page = await openWithWakeLock('?speed=max&trace=1', context);
  await waitForKeyRead(page);
  await press(page, ['ArrowRight']);
  await waitForKeyRead(page);
  const button = page.getByRole('button', { name: 'Autoplay' });
  await button.click();
  await page.waitForFunction(() => window.quovendral.autoplay);
  assert.equal(await page.textContent('#activity'), 'Autoplay on');
  assert.equal(await page.getAttribute('#autoplay', 'aria-pressed'), 'true');
  await page.waitForFunction(() => window.wakeLocks.length === 1);
  // Hidden, the browser lets go of the lock; shown again, the page asks for it again.
  await page.evaluate(() => window.setVisibility('hidden'));
  await page.evaluate(() => window.setVisibility('visible'));
  await page.waitForFunction(() => window.wakeLocks.length === 3);
  assert.deepEqual(await wakeLocks(page), ['request screen', 'release', 'request screen']);
  // Without ?autoplay= the selected Line.2 stays 5 s, is drawn, and stays again.
  await page.waitForFunction(() => document.getElementById('activity').textContent === 'Line 2 drawn',
                             null, { timeout: 20_000, polling: 20 });
  await button.click();
  await page.waitForFunction(() => !window.quovendral.autoplay);
  assert.equal(await page.textContent('#activity'), 'Autoplay off');
  assert.equal(await page.getAttribute('#autoplay', 'aria-pressed'), 'false');
  assert.deepEqual(await wakeLocks(page), ['request screen', 'release', 'request screen', 'release']);
  await waitForKeyRead(page);
  await press(page, ['Escape']);
  await waitForEnd(page);
  // The button is no key: the run read the keys of Right, Enter, Esc.
  assert.equal(await page.inputValue('#trace'), nativeTrace('Right Enter Esc'));
  assert.deepEqual(page.errors, []);
  await page.close();
});

// --- Offline -------------------------------------------------------------------------

test('once loaded, the page starts again without a network', async () => {
  // A server of its own, stopped once the page has stored its files.
  const own = await serveFolder(process.env.QV_SITE);
  origins.push(own.origin);
  const page = await openPage('', { origin: own.origin });
  await page.evaluate(() => navigator.serviceWorker.ready);
  await waitForKeyRead(page);
  await own.close();
  await context.setOffline(true);
  try {
    await page.reload();
    await waitForKeyRead(page);
    assertSameScreen(await canvasPixels(page), nativeScreenshot(''));
  } finally {
    await context.setOffline(false);
  }
  assert.deepEqual(page.errors, []);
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
  const elsewhere = requested.filter((url) => !origins.some((origin) => url.startsWith(origin + '/')));
  assert.deepEqual(elsewhere, []);
});

// --- Every size of window --------------------------------------------------------------

// A context of its own for a device: its window size in CSS pixels and its pixel ratio.
async function deviceContext({ width, height, ratio = 1, touch = false }) {
  return browser.newContext({ viewport: { width, height }, deviceScaleFactor: ratio,
                              isMobile: touch, hasTouch: touch, acceptDownloads: true });
}

// Phones either way, laptops with their browser bars, desktops, fractional scales.
// `beside`: the buttons go beside the screen.
const kViewports = [
  { width: 360, height: 640, ratio: 3, touch: true },
  { width: 640, height: 360, ratio: 3, touch: true, beside: true },
  { width: 844, height: 390, ratio: 3, touch: true },
  { width: 390, height: 844, ratio: 3, touch: true },
  { width: 412, height: 915, ratio: 2.625, touch: true },
  { width: 1280, height: 720, beside: true },
  { width: 1366, height: 768, beside: true },
  { width: 1366, height: 657, beside: true },
  { width: 1536, height: 730, ratio: 1.25 },
  { width: 1920, height: 1080 },
  { width: 2560, height: 1440 },
];

for (const viewport of kViewports) {
  const name = `${viewport.width} x ${viewport.height} at ratio ${viewport.ratio || 1}`;
  test(`at ${name} the screen and every button are in view, on whole device pixels`, async () => {
    const device = await deviceContext(viewport);
    const page = await device.newPage();
    await page.goto(`${server.origin}/`);
    await waitForKeyRead(page);
    const shown = await page.evaluate(() => {
      const box = (element) => element.getBoundingClientRect().toJSON();
      const canvas = document.getElementById('screen');
      const buttons = [...document.querySelectorAll('#stage button')]
          .filter((button) => !button.hidden)
          .map((button) => ({ name: button.textContent, ...box(button) }));
      return { canvas: box(canvas), backing: [canvas.width, canvas.height], buttons,
               beside: document.getElementById('stage').classList.contains('beside'),
               width: document.documentElement.clientWidth, height: window.innerHeight,
               scroll: [window.scrollX, window.scrollY] };
    });
    const ratio = viewport.ratio || 1;
    const inView = (b) => b.left >= 0 && b.top >= 0 && b.right <= shown.width + 0.01 &&
                          b.bottom <= shown.height + 0.01;
    assert.ok(inView(shown.canvas), `the screen at ${JSON.stringify(shown.canvas)}`);
    assert.ok(shown.buttons.length >= 10);
    for (const button of shown.buttons) {
      assert.ok(inView(button), `${button.name} at ${JSON.stringify(button)}`);
    }
    assert.equal(shown.beside, !!viewport.beside);
    assert.deepEqual(shown.scroll, [0, 0]);
    // A whole number of device pixels wide and high, from a whole device pixel.
    const device_ = (value) => value * ratio;
    for (const value of [shown.canvas.left, shown.canvas.top, shown.canvas.width, shown.canvas.height]) {
      // Layout keeps 1/64 of a CSS pixel.
      assert.ok(Math.abs(device_(value) - Math.round(device_(value))) <= ratio / 64,
                `${value} CSS pixels at ratio ${ratio}`);
    }
    const deviceWidth = Math.round(device_(shown.canvas.width));
    const deviceHeight = Math.round(device_(shown.canvas.height));
    assert.equal(deviceWidth * kHeight, deviceHeight * kWidth);
    if (deviceWidth >= kWidth) {
      // Whole scales: the screen's own pixels, each on the same number of device pixels.
      assert.deepEqual(shown.backing, [kWidth, kHeight]);
      assert.equal(deviceWidth % kWidth, 0);
    } else {
      assert.deepEqual(shown.backing, [deviceWidth, deviceHeight]);
    }
    // The ending line and its Run again button too.
    await press(page, ['Escape']);
    await waitForEnd(page);
    const again = await page.getByRole('button', { name: 'Run again' }).boundingBox();
    assert.ok(inView({ left: again.x, top: again.y, right: again.x + again.width,
                       bottom: again.y + again.height }), `Run again at ${JSON.stringify(again)}`);
    await device.close();
  });
}

// What the display really shows at a fractional pixel ratio (a laptop at 125 %): the
// screen's box in device pixels, as the browser paints it, is exactly the screen, each
// pixel its own colour, the menu panel's white border white.
for (const viewport of [{ width: 1536, height: 730, ratio: 1.25 }]) {
  test(`at ratio ${viewport.ratio} the painted screen is the screen, pixel for pixel`, async () => {
    const device = await deviceContext(viewport);
    const page = await device.newPage();
    await page.goto(`${server.origin}/`);
    await waitForKeyRead(page);
    await page.evaluate(() => document.getElementById('screen').blur());
    // The box on whole device pixels, as the test of every size checks.
    const box = await page.locator('#screen').boundingBox();
    const snap = (value) => Math.round(value * viewport.ratio) / viewport.ratio;
    // A little more than the box, as the screenshot rounds its size down; cut back below.
    const more = 0.5 / viewport.ratio;
    const clip = { x: snap(box.x), y: snap(box.y), width: snap(box.width) + more,
                   height: snap(box.height) + more };
    const png = await page.screenshot({ clip, scale: 'device' });
    const painted = await page.evaluate(async (data) => {
      const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      const pixels = context.getImageData(0, 0, 1024, 768).data;
      let text = '';
      for (let i = 0; i < pixels.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, pixels.subarray(i, i + 0x8000));
      }
      return btoa(text);
    }, png.toString('base64'));
    assertSameScreen(Buffer.from(painted, 'base64'), nativeScreenshot(''));
    await device.close();
  });
}

// The lit pieces of an RGBA picture: pixels that are not black, joined to their eight
// neighbours.
function litPieces(rgba, width, height) {
  const lit = new Uint8Array(width * height);
  for (let i = 0; i < width * height; ++i) {
    lit[i] = rgba[4 * i] || rgba[4 * i + 1] || rgba[4 * i + 2] ? 1 : 0;
  }
  let pieces = 0;
  const stack = [];
  for (let start = 0; start < lit.length; ++start) {
    if (!lit[start]) continue;
    ++pieces;
    lit[start] = 0;
    stack.push(start);
    while (stack.length) {
      const at = stack.pop();
      const x = at % width;
      const y = (at - x) / width;
      for (let dy = -1; dy <= 1; ++dy) {
        for (let dx = -1; dx <= 1; ++dx) {
          const nx = x + dx;
          const ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= width || ny >= height || !lit[ny * width + nx]) continue;
          lit[ny * width + nx] = 0;
          stack.push(ny * width + nx);
        }
      }
    }
  }
  return pieces;
}

function screenRgba(png) {
  const rgba = Buffer.alloc(kWidth * kHeight * 4);
  for (let i = 0; i < kWidth * kHeight; ++i) {
    const [r, g, b] = png.palette[png.indices[i]];
    rgba.set([r, g, b, 255], i * 4);
  }
  return rgba;
}

// The canvas against the scaler's own output for the native screen: how many bytes
// differ, its size and its pixels.
function shownAgainstScaler(page, native) {
  return page.evaluate((base64) => {
    const canvas = document.getElementById('screen');
    const shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const screen = new ImageData(new Uint8ClampedArray(bytes.buffer), 1024, 768);
    const expected = window.Module.display.shrink(screen, canvas.width, canvas.height);
    let differ = 0;
    for (let i = 0; i < shown.length; ++i) if (shown[i] !== expected[i]) ++differ;
    let text = '';
    for (let i = 0; i < shown.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, shown.subarray(i, i + 0x8000));
    }
    return { width: canvas.width, height: canvas.height, differ, shown: btoa(text) };
  }, native.toString('base64'));
}

// Below one device pixel per screen pixel the canvas holds the area-averaged screen: the
// scaler's own output for the native screenshot, pixel for pixel, with its lines whole;
// also drawn afresh at a new size after the program has ended.
for (const viewport of [{ width: 1366, height: 657 }, { width: 640, height: 360, ratio: 2 }]) {
  test(`the finished Flowers at ${viewport.width} x ${viewport.height} at ratio ${viewport.ratio || 1} keeps its lines`, async () => {
    const device = await deviceContext(viewport);
    const page = await device.newPage();
    await page.goto(`${server.origin}/?keys=Left%20Enter&speed=max`);
    await waitForKeyRead(page);
    const native = screenRgba(nativeScreenshot('Left Enter'));
    const result = await shownAgainstScaler(page, native);
    assert.ok(result.width < kWidth, `a canvas ${result.width} wide`);
    assert.equal(result.differ, 0, 'bytes that differ from the scaler\'s picture');
    const nativePieces = litPieces(native, kWidth, kHeight);
    const shownPieces = litPieces(Buffer.from(result.shown, 'base64'), result.width, result.height);
    // Averaging may join pieces that lie close together, never break one up.
    assert.ok(shownPieces <= nativePieces,
              `${shownPieces} lit pieces shown, ${nativePieces} on the screen`);

    await press(page, ['Escape']);
    await waitForEnd(page);
    await page.setViewportSize({ width: viewport.width - 200, height: viewport.height - 40 });
    await page.waitForFunction((width) => document.getElementById('screen').width !== width,
                               result.width);
    const resized = await shownAgainstScaler(page, screenRgba(nativeScreenshot('Left Enter Esc')));
    assert.ok(resized.width < result.width);
    assert.equal(resized.differ, 0, 'bytes that differ after the resize');
    await device.close();
  });
}

// --- Keyboard and screen-reader use --------------------------------------------------

test('Tab leaves the screen for the buttons and Shift+Tab comes back; the focus shows', async () => {
  const page = await openPage();
  await waitForKeyRead(page);
  const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.textContent);
  assert.equal(await focused(), 'screen');
  assert.equal(await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle), 'solid');
  const visited = [];
  for (let i = 0; i < 8 && visited.at(-1) !== 'slower'; ++i) {
    await page.keyboard.press('Tab');
    visited.push(await focused());
  }
  assert.equal(visited.at(-1), 'slower', `Tab went to ${visited.join(', ')}`);
  for (let i = 0; i < visited.length; ++i) await page.keyboard.press('Shift+Tab');
  assert.equal(await focused(), 'screen');
  assert.equal(await page.evaluate(() => window.Module.display.pendingKeys()), 0);
  await page.close();
});

test('Fullscreen shows the screen and its buttons on the whole display, and leaves by the browser\'s way', async () => {
  const device = await deviceContext({ width: 1280, height: 600 });
  const page = await device.newPage();
  await page.goto(`${server.origin}/`);
  await waitForKeyRead(page);
  const before = await page.evaluate(() => window.quovendral.shown.width);
  await page.getByRole('button', { name: 'Fullscreen' }).click();
  await page.waitForFunction(() => document.fullscreenElement?.id === 'stage');
  assert.equal(await page.textContent('#fullscreen'), 'Leave fullscreen');
  // Headless, the display is the window itself: the stage fills it.
  const stage = await page.locator('#stage').boundingBox();
  assert.deepEqual([stage.width, stage.height], [1280, 600]);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
  // Leaving as the browser does (its Esc, its menu): the page follows.
  await page.evaluate(() => document.exitFullscreen());
  await page.waitForFunction(() => document.getElementById('fullscreen').textContent === 'Fullscreen');
  assert.equal(await page.evaluate(() => window.quovendral.shown.width), before);
  await device.close();
});

// What the live region and the title say after each step.
const kActivities = [
  { keys: ['ArrowRight'], says: 'Line 2 selected' },
  { keys: ['Enter'], says: 'Line 2 drawn', screen: 'Line 2, drawn' },
  { keys: ['ArrowDown'], says: 'Dough 1 selected', screen: 'Line 2, drawn, with Dough 1 selected' },
  { keys: ['ArrowRight', 'ArrowRight', 'ArrowRight', 'Enter'], says: 'Flowers drawn' },
];

test('the live region and the title say what the program does', async () => {
  const page = await openPage('?speed=max');
  await waitForKeyRead(page);
  assert.equal(await page.locator('h1').count(), 1);
  assert.equal(await page.textContent('#activity'), 'Line 1 selected');
  assert.equal(await page.getAttribute('#activity', 'aria-live'), 'polite');
  assert.equal(await page.getAttribute('#screen', 'aria-label'),
               "The program's screen: the menu, with Line 1 selected");
  for (const step of kActivities) {
    await press(page, step.keys);
    await waitForKeyRead(page);
    assert.equal(await page.textContent('#activity'), step.says, step.keys.join(' '));
    assert.equal(await page.title(), `${step.says} – quovendral`);
    if (step.screen) {
      assert.equal(await page.getAttribute('#screen', 'aria-label'), `The program's screen: ${step.screen}`);
    }
  }
  await page.close();
});

test('the speed buttons are read out in words and Run again keeps the speed last shown', async () => {
  const page = await openPage('?speed=4');
  await waitForKeyRead(page);
  const say = () => page.textContent('#activity');
  await page.getByRole('button', { name: 'Faster' }).click();
  await page.waitForFunction(() => document.getElementById('speed').textContent === '8×');
  assert.equal(await say(), 'speed 8 times');
  for (let i = 0; i < 4; ++i) await page.getByRole('button', { name: 'Slower' }).click();
  await page.waitForFunction(() => document.getElementById('speed').textContent === '1/2×');
  assert.equal(await say(), 'speed one half');
  await page.locator('#screen').focus();
  await press(page, ['Escape']);
  await waitForEnd(page);
  await page.getByRole('button', { name: 'Run again' }).click();
  await waitForKeyRead(page);
  assert.equal(await page.textContent('#speed'), '1/2×');
  await page.close();
});

test('a pinch and a two-finger swipe on the screen press nothing', async () => {
  const page = await openPage('?trace=1', { on: phone });
  await waitForKeyRead(page);
  const box = await page.locator('#screen').boundingBox();
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  const cdp = await page.context().newCDPSession(page);
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  const gestures = [
    // A pinch outwards: two fingers moving apart sideways.
    (step) => [{ x: x - 10 - 12 * step, y, id: 1 }, { x: x + 10 + 12 * step, y, id: 2 }],
    // Two fingers swiping down together.
    (step) => [{ x: x - 20, y: y - 40 + 16 * step, id: 1 }, { x: x + 20, y: y - 40 + 16 * step, id: 2 }],
  ];
  for (const points of gestures) {
    await touch('touchStart', [points(0)[0]]);
    await touch('touchStart', points(0));
    for (let step = 1; step <= 5; ++step) await touch('touchMove', points(step));
    await touch('touchEnd', [points(5)[1]]);
    await touch('touchEnd', []);
  }
  await cdp.detach();
  assert.equal(await page.evaluate(() => window.Module.display.pendingKeys()), 0);
  await page.keyboard.press('Escape');
  await waitForEnd(page);
  const read = (await page.inputValue('#trace')).split('\n').filter((line) => line.startsWith('ReadKey'));
  assert.deepEqual(read, ['ReadKey -> 27']);
  await page.close();
});

test('Save picture names what the screen shows', async () => {
  const page = await openPage('?speed=max');
  await waitForKeyRead(page);
  const saved = async () => {
    const [download] = await Promise.all([
      page.waitForEvent('download'),
      page.getByRole('button', { name: 'Save picture' }).click(),
    ]);
    return download.suggestedFilename();
  };
  assert.equal(await saved(), 'quovendral-menu.png');
  await press(page, ['Enter']);
  await waitForKeyRead(page);
  assert.equal(await saved(), 'quovendral-line1.png');
  await press(page, ['ArrowLeft', 'Enter']);
  await waitForKeyRead(page);
  await press(page, ['ArrowLeft']);
  await waitForKeyRead(page);
  assert.equal(await saved(), 'quovendral-flowers.png', 'the figure still shown, not the one selected');
  await page.close();
});

// --- The offline cache ---------------------------------------------------------------

// A copy of the site to deploy builds into, its files dated in the past.
function siteCopy() {
  const folder = mkdtempSync(join(scratch, 'site-'));
  cpSync(process.env.QV_SITE, folder, { recursive: true });
  const past = new Date('2020-01-01T00:00:00Z');
  for (const file of ['index.html', 'page.js', 'quovendral.js', 'quovendral.wasm', 'service-worker.js']) {
    utimesSync(join(folder, file), past, past);
  }
  return folder;
}

// Deploys "build B": the program, the page and the worker marked with `mark` (the
// WebAssembly file in a custom section at its end, which changes nothing it does).
function deploy(folder, mark) {
  const append = (file, text) => writeFileSync(join(folder, file),
                                               Buffer.concat([readFileSync(join(folder, file)), text]));
  append('quovendral.js', Buffer.from(`\n// ${mark}\n`));
  append('page.js', Buffer.from(`\n// ${mark}\n`));
  const name = Buffer.from('mark');
  const payload = Buffer.concat([Buffer.from([name.length]), name, Buffer.from(mark)]);
  append('quovendral.wasm', Buffer.concat([Buffer.from([0, payload.length]), payload]));
  const worker = readFileSync(join(folder, 'service-worker.js'), 'utf8');
  writeFileSync(join(folder, 'service-worker.js'),
                worker.replace(/var kBuild = '[^']*'/, `var kBuild = '${mark}'`));
}

// Which build each of the page's program files came from, as the page gets them.
function buildsServed(page, mark) {
  return page.evaluate(async (mark) => {
    const served = async (file) => {
      const bytes = new Uint8Array(await (await fetch(file)).arrayBuffer());
      return new TextDecoder('latin1').decode(bytes.subarray(bytes.length - 40)).includes(mark) ? mark : 'old';
    };
    return [await served('page.js'), await served('quovendral.js'), await served('quovendral.wasm')];
  }, mark);
}

// Polls `check` in the page (an async function) until it is true.
async function waitInPage(page, check, arg, what) {
  for (let i = 0; i < 150; ++i) {
    if (await page.evaluate(check, arg)) return;
    await page.waitForTimeout(200);
  }
  throw new Error(`timed out waiting for ${what}`);
}

// Until the offline cache holds the set of the build marked `mark` and nothing else.
function waitForCache(page, mark) {
  return waitInPage(page, async (mark) => {
    const names = await caches.keys();
    return names.length === 1 && names[0].endsWith(mark);
  }, mark, `the cache of ${mark}`);
}

test('a new build takes over only once all its files have arrived, online and offline', async () => {
  const folder = siteCopy();
  // While `dropping`, every request for the program's WebAssembly loses its connection.
  let dropping = false;
  let dropped = 0;
  const own = await serveFolder(folder, { lastModified: true, intercept: (path, request) => {
    if (!dropping || path !== '/quovendral.wasm') return false;
    ++dropped;
    request.socket.destroy();
    return true;
  } });
  origins.push(own.origin);
  const device = await browser.newContext();
  try {
    const page = await device.newPage();
    await page.goto(`${own.origin}/`);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await waitForKeyRead(page);
    deploy(folder, 'build-B');
    dropping = true;
    await page.reload();
    await waitForKeyRead(page);
    // The new worker's install lost a file: the old set serves, whole.
    for (let i = 0; i < 300 && dropped === 0; ++i) await page.waitForTimeout(100);
    assert.ok(dropped > 0, 'the new build\'s WebAssembly was never asked for');
    await waitInPage(page, async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      return !!registration && !registration.installing && !registration.waiting;
    }, null, 'the failed install to end');
    assert.deepEqual(await buildsServed(page, 'build-B'), ['old', 'old', 'old']);
    await device.setOffline(true);
    await page.reload();
    await waitForKeyRead(page);
    assert.deepEqual(await buildsServed(page, 'build-B'), ['old', 'old', 'old']);
    await device.setOffline(false);
    dropping = false;
    // Online again, the new set arrives whole and serves from the next load.
    await page.reload();
    await waitForCache(page, 'build-B');
    await page.reload();
    await waitForKeyRead(page);
    assert.deepEqual(await buildsServed(page, 'build-B'), ['build-B', 'build-B', 'build-B']);
  } finally {
    await device.close();
    await own.close();
  }
});

test('a new build shows from a server without cache headers', async () => {
  const folder = siteCopy();
  const own = await serveFolder(folder, { lastModified: true });
  origins.push(own.origin);
  const device = await browser.newContext();
  try {
    const page = await device.newPage();
    await page.goto(`${own.origin}/`);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await waitForKeyRead(page);
    // Once more, so that the browser's HTTP cache has seen every file twice.
    await page.reload();
    await waitForKeyRead(page);
    deploy(folder, 'build-C');
    await page.reload();
    await waitForCache(page, 'build-C');
    await page.reload();
    await waitForKeyRead(page);
    assert.deepEqual(await buildsServed(page, 'build-C'), ['build-C', 'build-C', 'build-C']);
  } finally {
    await device.close();
    await own.close();
  }
});

test('a start that does not come says so and offers to reload', async () => {
  let hold = true;
  const held = [];
  const own = await serveFolder(process.env.QV_SITE, { intercept: (path, request, response) => {
    if (!hold || path !== '/quovendral.wasm') return false;
    held.push(response);
    return true;
  } });
  origins.push(own.origin);
  const device = await browser.newContext();
  try {
    const page = await device.newPage();
    await page.goto(`${own.origin}/`);
    await page.waitForFunction(() => /not started/.test(document.getElementById('status').textContent),
                               null, { timeout: 30_000 });
    assert.match(await page.textContent('#status'), /^The program has not started\. Reload$/);
    hold = false;
    await page.getByRole('button', { name: 'Reload' }).click();
    await waitForKeyRead(page);
  } finally {
    for (const response of held) response.destroy();
    await device.close();
    await own.close();
  }
});
