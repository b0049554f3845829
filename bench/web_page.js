// Holds the page open in headless Chromium for bench/web.sh: the saver at Speed 5 (25 steps
// a second) on a page of the given size, and prints the browser's process id and the
// page's first picture (ms after its navigation began, measured in the page). It stays
// until its standard input closes.
//   NODE_PATH=tests/web/node_modules node bench/web_page.js <page url> <width>x<height>
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [url, size] = process.argv.slice(2);
const [width, height] = size.split('x').map(Number);
const STORE = 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Varnok Puzzle]\r\n"Speed"=dword:00000005\r\n\r\n';

(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'varnok-bench-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: 'new', userDataDir: profile,
    defaultViewport: { width, height },
    args: ['--no-sandbox', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', `--window-size=${width},${height}`,
      ...(process.env.CHROMIUM_ARGS ? process.env.CHROMIUM_ARGS.split(' ') : [])] });
  const page = await browser.newPage();
  await page.evaluateOnNewDocument((store) => {
    if (sessionStorage.getItem('bench') === null) {
      localStorage.setItem('varnok-puzzle.registry', store);
      sessionStorage.setItem('bench', '1');
    }
  }, STORE);
  await page.goto(url);
  await page.waitForFunction(() => VK.firstPicture !== undefined, { timeout: 30000 });
  const [first, wasm] = await page.evaluate(() => [VK.firstPicture,
    performance.getEntriesByType('resource').filter((e) => /\.wasm$/.test(e.name)).map((e) => e.responseEnd)[0] || 0]);
  console.log('pid ' + browser.process().pid);
  console.log('first_ms ' + first.toFixed(1) + ' wasm ' + wasm.toFixed(1));
  process.stdin.resume();
  process.stdin.on('end', async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
    process.exit(0);
  });
})().catch((e) => { console.error(e); process.exit(1); });
