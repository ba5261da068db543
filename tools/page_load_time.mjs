// The page's time from load to the menu, in Debian's Chromium driven by Playwright: from
// the start of the navigation to the moment the menu is on the canvas and the program
// waits for a key. Each load is in a fresh browser profile, so that nothing is cached.
// Usage: node tools/page_load_time.mjs SITE_FOLDER CHROMIUM LOADS
import { mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { serveFolder } from '../tests/web/static_server.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const { chromium } = createRequire(join(root, 'tests/web/package.json'))('playwright-core');

const [site, executablePath, loadsText] = process.argv.slice(2);
const loads = Number(loadsText);
if (!site || !executablePath || !Number.isInteger(loads) || loads < 1 || loads > 100) {
  console.error('page_load_time: usage: page_load_time.mjs SITE_FOLDER CHROMIUM LOADS(1..100)');
  process.exit(2);
}

// Runs in the page before its own scripts: notes when the canvas was last drawn on and
// when the program first waited for a key with the menu shown.
function watchForMenu() {
  const marks = { lastShown: null, menu: null };
  window.loadMarks = marks;
  const putImageData = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    marks.lastShown = performance.now();
    return putImageData.apply(this, args);
  };
  const check = () => {
    if (window.quovendral && window.quovendral.waitingForKey && marks.lastShown !== null) {
      marks.menu = marks.lastShown;
    } else {
      setTimeout(check, 1);
    }
  };
  check();
}

async function loadOnce(origin) {
  const profile = mkdtempSync(join(tmpdir(), 'quovendral-load-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    viewport: { width: 1280, height: 1000 },
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  try {
    const page = await context.newPage();
    await page.addInitScript(watchForMenu);
    await page.goto(`${origin}/`);
    await page.waitForFunction(() => window.loadMarks.menu !== null, null,
                               { timeout: 30_000, polling: 10 });
    return await page.evaluate(() => window.loadMarks.menu);  // from the navigation's start
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

const server = await serveFolder(site);
try {
  const times = [];
  for (let i = 0; i < loads; ++i) times.push(await loadOnce(server.origin));
  const sorted = [...times].sort((a, b) => a - b);
  const median = sorted.length % 2 ? sorted[(sorted.length - 1) / 2]
                                   : (sorted[sorted.length / 2 - 1] + sorted[sorted.length / 2]) / 2;
  console.log(`load to menu, ms: ${times.map((t) => t.toFixed(1)).join(' ')}`);
  console.log(`median of ${loads} loads: ${median.toFixed(1)} ms`);
} finally {
  await server.close();
}
