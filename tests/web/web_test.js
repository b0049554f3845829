// The page in headless Chromium, driven through its DevTools protocol (puppeteer-core):
// one table of cases, each on a fresh page of one browser with its own local storage
// (a fourth column: the device pixel ratio, 1 unless it says).
//   node web_test.js <page url> [<file of solving clicks for the 4 x 4 game>]
// VARNOK_WEB_ONLY=<part of a case's name> runs only the cases so named.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const url = process.argv[2];
const solutionFile = process.argv[3];
const FIXED_NOW = 1800000000000;  // the clock the solving clicks were computed for
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const REG_4X4 = 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Varnok Puzzle]\r\n"Number"=dword:00000000\r\n"Speed"=dword:00000005\r\n\r\n';
const REG_5X5 = REG_4X4.replace('"Number"=dword:00000000', '"Number"=dword:00000001');

async function waitFor(page, test, what, ms = 30000, arg = undefined) {
  const end = Date.now() + ms;
  for (;;) {
    if (await page.evaluate(test, arg)) return;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await sleep(50);
  }
}
const gridShown = () => { const g = document.querySelector('.vk-grid'); return !!g && g.closest('.vk-form').style.display !== 'none'; };
const startShown = () => document.getElementById('start').style.display !== 'none';
const gridPixels = () => document.querySelector('.vk-grid').toDataURL();
// Whether a whole row of the board's canvas is black (a separator line) at client row y.
const blackRow = (y) => {
  const g = document.querySelector('.vk-grid');
  const dpr = window.devicePixelRatio || 1;
  const d = g.getContext('2d').getImageData(Math.round(4 * dpr), Math.round((1 + y) * dpr), Math.round(300 * dpr), 1).data;
  for (let i = 0; i < d.length; i += 4) if (d[i] + d[i + 1] + d[i + 2] > 30) return false;
  return true;
};
// Counts the paints of the board's canvas (each begins with its clip box, the one `rect`
// the page calls on it): all of them, and those since the last whole paint, which are
// the saver's steps, each a box of the changed cells.
const countGridPaints = () => {
  const rect = CanvasRenderingContext2D.prototype.rect;
  window.gridPaints = { all: 0, steps: 0 };
  CanvasRenderingContext2D.prototype.rect = function (x, y, w, h) {
    if (this.canvas.classList.contains('vk-grid')) {
      gridPaints.all++;
      gridPaints.steps = w >= this.canvas.width && h >= this.canvas.height ? 0 : gridPaints.steps + 1;
    }
    return rect.call(this, x, y, w, h);
  };
};
// The board's canvas as the steps left it, against the board painted whole at once: the
// canvas is emptied to magenta and told that the browser restored it, on which the page
// paints it whole, synchronously in this call. Null when fewer than `steps` steps came
// since the last whole paint, or a paint other than that one came in between (a step
// that fell due): the caller waits and takes the pair again. Otherwise what is wrong with
// the canvas's size ('' when it is the client size at the ratio), the share of differing
// neighbour pairs at the least-varied phase of `period` (pixels repeated `period` times
// never differ at some phase), and the device pixels that differ from the whole paint.
const stepsAgainstWhole = ([ratio, period, steps]) => {
  const g = document.querySelector('.vk-grid');
  const ctx = g.getContext('2d');
  const w = g.width, h = g.height;
  if (gridPaints.steps < steps) return null;
  const paints = gridPaints.all, done = gridPaints.steps;
  const shown = ctx.getImageData(0, 0, w, h).data;
  ctx.fillStyle = '#f0f';
  ctx.fillRect(0, 0, w, h);
  g.dispatchEvent(new Event('contextrestored'));
  if (gridPaints.all !== paints + 1) return null;
  const whole = ctx.getImageData(0, 0, w, h).data;
  const sizes = w === Math.round(g.clientWidth * ratio) && h === Math.round(g.clientHeight * ratio) ? ''
    : w + 'x' + h + ' for ' + g.clientWidth + 'x' + g.clientHeight;
  const pairs = new Array(period).fill(0), differ = new Array(period).fill(0);
  let count = 0, worst = 0, box = [w, h, -1, -1];
  for (let y = 0; y < h; ++y) for (let x = 0; x < w; ++x) {
    const a = (y * w + x) * 4;
    if (x + 1 < w) {
      pairs[x % period]++;
      if (shown[a] !== shown[a + 4] || shown[a + 1] !== shown[a + 5] || shown[a + 2] !== shown[a + 6]) differ[x % period]++;
    }
    const d = Math.max(Math.abs(shown[a] - whole[a]), Math.abs(shown[a + 1] - whole[a + 1]), Math.abs(shown[a + 2] - whole[a + 2]));
    if (d > 0) {
      count++;
      worst = Math.max(worst, d);
      box = [Math.min(box[0], x), Math.min(box[1], y), Math.max(box[2], x), Math.max(box[3], y)];
    }
  }
  const least = Math.min(...differ.map((k, i) => k / pairs[i]));
  return { sizes, least, count, worst, box, steps: done };
};
// The board's rows: 5 rows of 92 pixels, or 4 of 115, each followed by a black line.
async function boardRows(page) {
  if (await page.evaluate(blackRow, 115) && !(await page.evaluate(blackRow, 92))) return 4;
  if (await page.evaluate(blackRow, 92) && !(await page.evaluate(blackRow, 115))) return 5;
  return 0;
}
// Clicks cell (row, column) of the game's board.
async function clickCell(page, row, column, n) {
  const box = await (await page.$('.vk-grid')).boundingBox();
  const w = n === 4 ? 91 : 73, h = n === 4 ? 116 : 93;
  await page.mouse.click(box.x + 1 + column * w + w / 2, box.y + 1 + row * h + h / 2);
}

const cases = [
  // How soon the first picture comes is measured by bench/web.sh, not judged here: a busy
  // machine may take longer than a second.
  ['the saver shows the board and moves', '', async (page) => {
    await waitFor(page, gridShown, 'the board', 30000);
    const before = await page.evaluate(gridPixels);
    await waitFor(page, (b) => document.querySelector('.vk-grid').toDataURL() !== b, 'the board to move', 30000, before);
  }],
  ['a key ends the saver into the start view', '', async (page) => {
    await waitFor(page, gridShown, 'the board');
    await page.keyboard.press('KeyQ');
    await waitFor(page, startShown, 'the start view');
  }],
  ['the game: a click beside the hole slides a tile', '#game', async (page) => {
    await waitFor(page, gridShown, 'the board');
    await sleep(300);
    const before = await page.evaluate(gridPixels);
    await clickCell(page, 4, 3, 5);  // left of the hole, parked bottom right
    await sleep(300);
    if (before === await page.evaluate(gridPixels)) throw new Error('no tile slid');
  }],
  ['the settings dialog stores to local storage and the next saver reads it', '#settings', async (page) => {
    await waitFor(page, () => !!document.querySelector('.vk-radios input'), 'the settings dialog');
    await page.click('.vk-radios input');  // the first item: 4 x 4
    await page.keyboard.press('Enter');    // OK
    await waitFor(page, startShown, 'the start view');
    const stored = await page.evaluate(() => localStorage.getItem('varnok-puzzle.registry') || '');
    if (!/"Number"=dword:00000000/.test(stored)) throw new Error('not stored: ' + stored);
    await page.click('#start-saver');
    await waitFor(page, gridShown, 'the board');
    await sleep(200);
    if (await boardRows(page) !== 4) throw new Error('the saver shows no 4 x 4 board');
  }],
  ['the settings dialog places its controls in its client area, below the title bar', '#settings', async (page) => {
    await waitFor(page, () => !!document.querySelector('.vk-radios input'), 'the settings dialog');
    // Where the speed caption and the first board-size button lie, from the client's and
    // the group's corners: designed at (16, 16) and, in the group, at (8, 13).
    const [caption, button] = await page.evaluate(() => {
      const client = document.querySelector('.vk-radios').closest('.vk-form').querySelector('.vk-client').getBoundingClientRect();
      const at = (e, from) => { const r = e.getBoundingClientRect(); return [r.left - from.left, r.top - from.top]; };
      const group = document.querySelector('.vk-radios');
      return [at(group.parentNode.querySelector('.vk-text'), client),
        at(group.querySelector('.vk-radio'), group.getBoundingClientRect())];
    });
    if (caption.join() !== '16,16') throw new Error('the speed caption lies at ' + caption.join() + ' in the client area');
    if (button.join() !== '8,13') throw new Error('the first board-size button lies at ' + button.join() + ' in its group');
  }],
  ['a loaded .reg file\'s settings are used', '', async (page) => {
    await waitFor(page, gridShown, 'the board');
    if (await boardRows(page) !== 5) throw new Error('the first saver is not 5 x 5');
    await page.keyboard.press('KeyQ');
    await waitFor(page, startShown, 'the start view');
    const file = path.join(os.tmpdir(), 'varnok-web-test.reg');
    fs.writeFileSync(file, REG_4X4, 'latin1');
    try {  // the browser reads the file after the upload: keep it until the store has it
      await (await page.$('#store-load')).uploadFile(file);
      await waitFor(page, () => /"Number"=dword:00000000/.test(localStorage.getItem('varnok-puzzle.registry') || ''), 'the loaded store');
    } finally {
      fs.unlinkSync(file);
    }
    await sleep(300);
    await page.click('#start-saver');
    await waitFor(page, gridShown, 'the board');
    await sleep(200);
    const rows = await boardRows(page);
    if (rows !== 4) throw new Error('the loaded settings were not used: ' + rows + ' rows');
  }],
];

// A loaded file goes through the program's own parser: one that does not parse whole
// changes nothing and says so; a regedit export (UTF-16, "Version 5.00") is taken in
// and stored as REGEDIT4.
const STORED = REG_5X5.replace(/\r\n\r\n$/, '\r\n"Score4"=hex:01,00,00,00,06,00,00,00,04,41,6e,6e,61' + ',00'.repeat(147) + '\r\n\r\n');
for (const [what, bytes, stored] of [
  ['REGEDIT4 followed by garbage', Buffer.from('REGEDIT4\r\n\x00\x01garbage\x7f\r\n[HKEY_CURRENT_USER\\Soft', 'latin1'), null],
  ['a regedit export in UTF-16', Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(REG_4X4.replace('REGEDIT4', 'Windows Registry Editor Version 5.00'), 'utf16le')]), /^REGEDIT4\r\n[^]*"Number"=dword:00000000/],
]) {
  cases.push([`a loaded file: ${what}`, '#settings', async (page) => {
    await page.evaluate((reg) => localStorage.setItem('varnok-puzzle.registry', reg), STORED);
    await page.reload();
    await waitFor(page, () => !!document.querySelector('.vk-radios input'), 'the settings dialog');
    await page.keyboard.press('Escape');
    await waitFor(page, startShown, 'the start view');
    const file = path.join(os.tmpdir(), 'varnok-web-load.reg');
    fs.writeFileSync(file, bytes);
    const storedText = () => localStorage.getItem('varnok-puzzle.registry');
    const before = await page.evaluate(storedText);
    if (!/41,6e,6e,61/.test(before)) throw new Error('the top five to keep is not stored: ' + before);
    try {
      await (await page.$('#store-load')).uploadFile(file);
      if (stored) {
        await waitFor(page, (re) => new RegExp(re).test(localStorage.getItem('varnok-puzzle.registry') || ''), 'the loaded store', 8000, stored.source);
      } else {
        await waitFor(page, () => [...document.querySelectorAll('.vk-message')].some((m) => m.getClientRects().length && /Nothing was changed/.test(m.textContent)), 'the refusal');
        const text = await page.evaluate(storedText);
        if (text !== before) throw new Error('the store changed: ' + text);
      }
    } finally {
      fs.unlinkSync(file);
    }
  }]);
}

// The page at each device pixel ratio, with each board size: after many steps at the
// fastest speed the board's canvas equals the board painted whole, pixel for pixel; the
// canvas is at device size; at a whole ratio above 1 it is drawn from the twice-sized
// pictures, not pixel-repeated.
const STEPS = 120;
for (const [ratio, n] of [[1, 5], [1.5, 5], [1.5, 4], [2, 5], [2, 4], [3, 5], [3, 4]]) {
  cases.push([`at a device pixel ratio of ${ratio} the ${n} x ${n} board after ${STEPS} steps equals the board painted whole`, '', async (page) => {
    await page.evaluateOnNewDocument(countGridPaints);
    await page.evaluate((reg) => localStorage.setItem('varnok-puzzle.registry', reg), n === 4 ? REG_4X4 : REG_5X5);
    await page.reload();
    await waitFor(page, gridShown, 'the board');
    const end = Date.now() + 90000;
    let found = null;
    while (!found) {
      await page.evaluate(() => { delete performance.now; });  // the clock runs again
      await waitFor(page, (steps) => gridPaints.steps >= steps, STEPS + ' steps since the last whole paint', end - Date.now(), STEPS);
      // The saver's steps fall due by the page's clock: held at its start, no step falls
      // due while the pair is taken (the pair's own check still sees one that does).
      await page.evaluate(() => { performance.now = () => 0; });
      found = await page.evaluate(stepsAgainstWhole, [ratio, Number.isInteger(ratio) && ratio > 1 ? ratio : 1, STEPS]);
    }
    const { sizes, least, count, worst, box, steps } = found;
    if (sizes) throw new Error('the board\'s canvas is not at device size: ' + sizes);
    if (ratio > 1 && Number.isInteger(ratio) && least < 0.2) throw new Error('the board is pixel-repeated: ' + least);
    if (await boardRows(page) !== n) throw new Error('no ' + n + ' x ' + n + ' board');
    if (count) {
      const file = path.join(os.tmpdir(), `varnok-web-steps-${ratio}-${n}.png`);
      await page.screenshot({ path: file }).catch(() => {});
      throw new Error(`after ${steps} steps ${count} device pixels differ from the board painted whole (by up to ${worst}) within ${box.join(',')} (device pixels); the page: ${file}`);
    }
  }, ratio]);
}

if (solutionFile) {
  cases.push(['a win asks for a name and the top five shows it', '#game', async (page) => {
    await page.evaluate((reg) => localStorage.setItem('varnok-puzzle.registry', reg), REG_4X4);
    await page.reload();
    await waitFor(page, gridShown, 'the board');
    const clicks = fs.readFileSync(solutionFile, 'utf8').split('\n').filter((l) => /^\d+ \d+$/.test(l));
    for (const line of clicks) {
      const [r, c] = line.split(' ').map(Number);
      await clickCell(page, r, c, 4);
    }
    // The congratulation, then the name.
    await waitFor(page, () => !!document.querySelector('.vk-message button'), 'the congratulation');
    await page.keyboard.press('Enter');
    await waitFor(page, () => { const e = document.querySelector('input.vk-control[type=text]'); return !!e && e.offsetParent !== null; }, 'the name dialog');
    await page.type('input.vk-control[type=text]', 'Věra');
    await page.keyboard.press('Enter');
    await waitFor(page, () => [...document.querySelectorAll('.vk-form')].some((f) => f.style.display !== 'none' && /Věra/.test(f.textContent)), 'the top five with the name');
  }]);
  // Two pages of the site, each holding the store as it was when it opened: the one's
  // settings and the other's result are both kept, whichever writes last.
  cases.push(['two pages: one page\'s settings and the other\'s result are both kept', '#settings', async (a) => {
    await a.evaluate((reg) => localStorage.setItem('varnok-puzzle.registry', reg), REG_4X4);
    await a.reload();
    await waitFor(a, () => !!document.querySelector('.vk-radios input'), 'the settings dialog');
    const b = await a.browserContext().newPage();
    await b.setViewport({ width: 1024, height: 768 });
    await b.evaluateOnNewDocument((now) => { Date.now = () => now; }, FIXED_NOW);
    await b.goto(url + '#game');
    await waitFor(b, gridShown, 'the board');
    const stored = (p) => p.evaluate(() => (localStorage.getItem('varnok-puzzle.registry') || '').replace(/\\\r?\n\s*/g, ''));
    await a.bringToFront();
    await a.evaluate(() => document.querySelectorAll('.vk-radios input')[1].click());  // 5 x 5
    await a.keyboard.press('Enter');
    await waitFor(a, startShown, 'the start view');
    if (!/"Number"=dword:00000001/.test(await stored(a))) throw new Error('the settings were not stored: ' + await stored(a));
    await b.bringToFront();
    const clicks = fs.readFileSync(solutionFile, 'utf8').split('\n').filter((l) => /^\d+ \d+$/.test(l));
    for (const line of clicks) {
      const [r, c] = line.split(' ').map(Number);
      await clickCell(b, r, c, 4);
    }
    await waitFor(b, () => !!document.querySelector('.vk-message button'), 'the congratulation');
    await b.keyboard.press('Enter');
    await waitFor(b, () => { const e = document.querySelector('input.vk-control[type=text]'); return !!e && e.offsetParent !== null; }, 'the name dialog');
    await b.type('input.vk-control[type=text]', 'Bara');
    await b.keyboard.press('Enter');
    const bara = /"Score4"=hex:[0-9a-f,]*42,61,72,61/;
    await waitFor(b, (re) => new RegExp(re).test((localStorage.getItem('varnok-puzzle.registry') || '').replace(/\\\r?\n\s*/g, '')), 'the result in the store', 8000, bara.source);
    let text = await stored(b);
    if (!/"Number"=dword:00000001/.test(text)) throw new Error('the other page\'s settings were lost: ' + text);
    // The first page, which never saw the result itself, writes its settings again.
    await a.bringToFront();
    await a.click('#start-settings');
    await waitFor(a, () => !!document.querySelector('.vk-radios input') && document.querySelector('.vk-radios input').offsetParent !== null, 'the settings dialog');
    await a.evaluate(() => document.querySelectorAll('.vk-radios input')[0].click());  // 4 x 4
    await a.keyboard.press('Enter');
    await waitFor(a, () => /"Number"=dword:00000000/.test(localStorage.getItem('varnok-puzzle.registry') || ''), 'the new settings');
    text = await stored(a);
    if (!bara.test(text)) throw new Error('the other page\'s result was lost: ' + text);
  }]);
}

(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'varnok-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: 'new', userDataDir: profile,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--autoplay-policy=no-user-gesture-required'] });
  let failed = 0;
  for (const [name, hash, run, scale] of cases) {
    if (process.env.VARNOK_WEB_ONLY && !name.includes(process.env.VARNOK_WEB_ONLY)) continue;
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.setViewport({ width: 1024, height: 768, deviceScaleFactor: scale || 1 });
    await page.evaluateOnNewDocument((now) => { Date.now = () => now; }, FIXED_NOW);
    try {
      await page.goto(url + hash);
      await run(page);
      if (errors.length) throw new Error('page error: ' + errors.join('; '));
      console.log('ok   ' + name);
    } catch (e) {
      failed++;
      console.log('FAIL ' + name + ': ' + e.message);
      await page.screenshot({ path: path.join(os.tmpdir(), 'varnok-web-fail-' + failed + '.png') }).catch(() => {});
    }
    await context.close();
  }
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
  process.exit(failed ? 1 : 0);
})();
