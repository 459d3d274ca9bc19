// pellando-map's page in a real browser: Debian's Chromium, headless, driven by playwright-core.
// The page is loaded from a file; what it shows is checked against the report it was made from.
//   PELLANDO_MAP=... PELLANDO=... CHROMIUM=/usr/bin/chromium PELLANDO_SOURCE_DIR=... \
//     node --test page.test.mjs
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {chmodSync, copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync}
  from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, test} from 'node:test';
import {pathToFileURL} from 'node:url';

import {chromium} from 'playwright-core';

import {readPng} from './png.mjs';
import {fileTag, parseReport, pellandoReport, random, reportBytes, shownName, valueText}
  from './reports.mjs';

const kMap = process.env.PELLANDO_MAP;
const kPellando = process.env.PELLANDO;
const kChromium = process.env.CHROMIUM || '/usr/bin/chromium';
const kSource = process.env.PELLANDO_SOURCE_DIR;
const kTables = ['intra', 'inter', 'overall'];
const kViewport = {width: 1600, height: 1000};

// The colour scale from pellando-map's own source: 256 levels of viridis.
const kScale = Array.from(
    readFileSync(join(kSource, 'map/draw/colour_scale.cpp'), 'latin1')
        .matchAll(/\{0x([0-9a-f]{2}), 0x([0-9a-f]{2}), 0x([0-9a-f]{2})\}/g),
    (m) => [parseInt(m[1], 16), parseInt(m[2], 16), parseInt(m[3], 16)]);
const kDiagonal = [0xd0, 0xd0, 0xd0];

// The colour of `value` when the scale spans low to high: the level rounded half up, values
// outside at the nearer end.
function colourOf(value, low = 0, high = 100000) {
  const clamped = Math.min(Math.max(value, low), high) - low;
  return kScale[Math.floor((2 * clamped * 255 + (high - low)) / (2 * (high - low)))];
}

let browser;
let work;

before(async () => {
  assert.equal(kScale.length, 256, 'the colour scale in map/draw/colour_scale.cpp');
  work = mkdtempSync(join(tmpdir(), 'pellando-page-'));
  browser = await chromium.launch({
    executablePath: kChromium,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
});

after(async () => {
  await browser?.close();
  if (work) rmSync(work, {recursive: true, force: true});
});

function runMap(args) {
  return execFileSync(kMap, args, {cwd: work, maxBuffer: 1 << 30, stdio: ['ignore', 'pipe', 'pipe']});
}

// Opens a page file in a new browser context and waits until it shows its first picture.
async function openPage(file) {
  const context = await browser.newContext({viewport: kViewport, deviceScaleFactor: 1,
                                            acceptDownloads: true});
  const page = await context.newPage();
  const url = pathToFileURL(file).href;
  const requests = [];
  const problems = [];
  page.on('request', (request) => requests.push(request.url()));
  page.on('pageerror', (error) => problems.push('error: ' + error.message));
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warning') {
      problems.push(message.type() + ': ' + message.text());
    }
  });
  page.on('dialog', (dialog) => {
    problems.push('dialog: ' + dialog.message());
    dialog.dismiss();
  });
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.state, null, {timeout: 60000});
  assert.equal(await page.evaluate(() => document.body.dataset.state), 'ready',
               await page.textContent('#message'));
  return {page, context, url, requests, problems};
}

// Nothing but the page itself was asked for, and nothing went wrong in it.
function assertSelfContained(opened) {
  assert.deepEqual(opened.requests.filter((url) => !url.startsWith('blob:')), [opened.url]);
  assert.deepEqual(opened.problems, []);
}

// Where the maps are (page coordinates), the view, and the rest the page tells of its picture.
async function geometry(page) {
  const box = await page.locator('#picture').boundingBox();
  const g = JSON.parse(await page.locator('#picture').getAttribute('data-geometry'));
  g.box = box;
  return g;
}

// The files' positions (from 0) along the axes.
async function order(page) {
  const numbers = await page.locator('#picture').getAttribute('data-order');
  return numbers === '' ? [] : numbers.split(' ').map((n) => Number(n) - 1);
}

function cellCentre(g, table, row, column) {
  const [r0, r1, c0, c1] = g.view;
  const map = g.maps[table];
  return {x: g.box.x + map.x + (column - c0 + 0.5) * map.size / (c1 - c0),
          y: g.box.y + map.y + (row - r0 + 0.5) * map.size / (r1 - r0)};
}

// The lines the page shows when the pointer is at the centre of a cell.
async function hover(page, g, table, row, column) {
  const {x, y} = cellCentre(g, table, row, column);
  await page.mouse.move(x, y);
  return page.locator('#cell-info').evaluate((info) =>
    info.hidden ? null : Array.from(info.children, (line) => line.textContent));
}

// What the page should show for the cell of display positions row and column.
function expectedInfo(report, positions, row, column) {
  const a = positions[row];
  const b = positions[column];
  const file = (f) => `${fileTag(f + 1)} ${shownName(report.names[f])}`;
  if (a === b) return [file(a), 'the file itself'];
  return [file(a), file(b),
          kTables.map((word, t) => `${word} ${valueText(report.value(t, a, b))}`).join('   ')];
}

// The page as it looks now, the pointer moved off the maps first.
async function screenshot(page) {
  await page.mouse.move(1, 1);
  return readPng(await page.screenshot());
}

// Checks the colour at the centre of every cell in view (of `cells`, when given) of the three
// maps in `image` against the report's values under the range low to high.
function assertCellColours(image, g, report, positions, low, high, cells = null) {
  const [r0, r1, c0, c1] = g.view;
  const wrong = [];
  for (let table = 0; table < 3; ++table) {
    const list = cells ?? [];
    if (!cells) {
      for (let row = r0; row < r1; ++row) {
        for (let column = c0; column < c1; ++column) list.push([row, column]);
      }
    }
    for (const [row, column] of list) {
      const {x, y} = cellCentre(g, table, row, column);
      const seen = image.at(x, y);
      const a = positions[row];
      const b = positions[column];
      const expected = a === b ? kDiagonal : colourOf(report.value(table, a, b), low, high);
      if (seen.some((channel, i) => channel !== expected[i])) {
        wrong.push(`${kTables[table]} (${row}, ${column}): ${seen} for ${expected}`);
      }
    }
  }
  assert.deepEqual(wrong.slice(0, 5), [], `${wrong.length} cells in the wrong colour`);
}

// Drags on map `table` from the centre of one cell to the centre of another.
async function drag(page, g, table, from, to) {
  const start = cellCentre(g, table, from[0], from[1]);
  const end = cellCentre(g, table, to[0], to[1]);
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  await page.mouse.move((start.x + end.x) / 2, (start.y + end.y) / 2);
  await page.mouse.move(end.x, end.y);
  await page.mouse.up();
}

async function setRange(page, low, high) {
  await page.fill('#range-low', low);
  await page.fill('#range-high', high);
  await page.locator('#range-high').dispatchEvent('change');
}

// Ten names a page must show as they are: markup, script, quotes, entities, control characters,
// bytes that are no UTF-8, a byte order mark, long and non-Latin text.
const kAwkwardNames = [
  Buffer.from('plain.bin'),
  Buffer.from('</script><script>document.title="injected";alert(1)</script>.bin'),
  Buffer.from('a&amp;b "double" \'single\' <b>bold</b> <!-- ]]> ${x}'),
  Buffer.from('tab\there and\nline feed, cr\rinside'),
  Buffer.from([0x62, 0x61, 0x64, 0xff, 0xfe, 0xc3, 0x2e, 0x62, 0x69, 0x6e]),
  Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from('bom.bin')]),
  Buffer.from('ünïcödé ☃ 名前.bin'),
  Buffer.from('C:\\folder\\x.bin'),
  Buffer.from(' spaces around '),
  Buffer.from('long-' + 'x'.repeat(300) + '.bin'),
];

test('awkward names are shown as they are, every cell hovers and has its colour', async () => {
  const next = random(17);
  const edges = [0, 1, 255, 256, 65535, 65536, 99999, 100000];
  const bytes = reportBytes(kAwkwardNames, (table, row, column) =>
    (row + column + table) % 3 === 0 ? edges[(row * 7 + column + table) % edges.length]
                                     : Math.floor(next() * 100001));
  writeFileSync(join(work, 'awkward.txt'), bytes);
  runMap(['awkward.txt', '-o', 'awkward.html']);
  // The page on standard output is the page in a file.
  assert.ok(runMap(['awkward.txt', '--format', 'html', '-o', '-'])
                .equals(readFileSync(join(work, 'awkward.html'))));
  const report = parseReport(bytes);
  const opened = await openPage(join(work, 'awkward.html'));
  const {page} = opened;
  const count = kAwkwardNames.length;
  assert.equal(await page.title(), `pellando-map: ${count} files`);
  assert.equal(await page.locator('b').count(), 0, 'a name became markup');
  const positions = await order(page);
  assert.deepEqual(positions, Array.from({length: count}, (_, i) => i));
  const g = await geometry(page);
  assert.deepEqual(g.view, [0, count, 0, count]);
  assert.deepEqual(g.labels, {rows: 'names', columns: 'names'});
  for (let table = 0; table < 3; ++table) {
    for (let row = 0; row < count; ++row) {
      for (let column = 0; column < count; ++column) {
        assert.deepEqual(await hover(page, g, table, row, column),
                         expectedInfo(report, positions, row, column),
                         `${kTables[table]} (${row}, ${column})`);
      }
    }
  }
  assertCellColours(await screenshot(page), g, report, positions, 0, 100000);
  // A search ignores letter case and marks the file; names are searched as shown.
  for (const [query, file] of [['SCRIPT>', 1], ['ÜNÏ', 6], ['\u2409here', 3], ['\ufffd\ufffd', 4]]) {
    await page.fill('#search', query);
    const marked = await geometry(page);
    assert.equal(marked.marked, file, query);
    assert.ok((await page.textContent('#search-status'))
                  .startsWith(`${fileTag(file + 1)} ${shownName(kAwkwardNames[file])}`), query);
  }
  await page.fill('#search', 'no such name');
  assert.equal((await geometry(page)).marked, -1);
  assert.equal(await page.textContent('#search-status'), 'no name holds this');
  assert.equal(await page.title(), `pellando-map: ${count} files`);
  assertSelfContained(opened);
  await opened.context.close();
});

test('reports of no file and of one file open', async () => {
  for (const names of [[], [Buffer.from('only.bin')]]) {
    const bytes = reportBytes(names, () => 0);
    writeFileSync(join(work, 'small.txt'), bytes);
    runMap(['small.txt', '-o', 'small.html', '--order', 'cluster']);
    const opened = await openPage(join(work, 'small.html'));
    const {page} = opened;
    assert.equal(await page.textContent('#title'),
                 names.length === 0 ? 'Similarities of 0 files' : 'Similarities of 1 file');
    const g = await geometry(page);
    assert.deepEqual(g.view, [0, names.length, 0, names.length]);
    if (names.length === 0) {
      assert.equal(await page.textContent('#caption'), 'The report lists no files.');
      assert.equal(await hover(page, {...g, view: [0, 1, 0, 1]}, 0, 0, 0), null);
    } else {
      assert.deepEqual(await hover(page, g, 2, 0, 0), ['[  1] only.bin', 'the file itself']);
      assertCellColours(await screenshot(page), g, parseReport(bytes), [0], 0, 100000);
    }
    assertSelfContained(opened);
    await opened.context.close();
  }
});

test('a few hundred files: zoom, back, search, colour range, saved picture, tree', async () => {
  const count = 300;
  const bytes = pellandoReport(kPellando, join(work, 'families'), count, 6, 5);
  writeFileSync(join(work, 'families.txt'), bytes);
  rmSync(join(work, 'families'), {recursive: true});
  runMap(['families.txt', '-o', 'families.html', '--order', 'cluster']);
  runMap(['families.txt', '-o', 'families.svg', '--order', 'cluster']);
  const report = parseReport(bytes);
  const opened = await openPage(join(work, 'families.html'));
  const {page} = opened;
  // The page's cluster order is the picture's.
  const positions = await order(page);
  const svgOrder = /<desc id="file-order">([0-9 ]*)<\/desc>/
                       .exec(readFileSync(join(work, 'families.svg'), 'latin1'))[1];
  assert.deepEqual(positions, svgOrder.split(' ').map((n) => Number(n) - 1));
  const whole = await geometry(page);
  assert.deepEqual(whole.view, [0, count, 0, count]);
  assert.equal(whole.labels.rows, 'tags');
  // Hover at the whole view, where a cell is about a pixel and a half.
  const next = random(99);
  for (let i = 0; i < 60; ++i) {
    const table = i % 3;
    const row = Math.floor(next() * count);
    const column = Math.floor(next() * count);
    assert.deepEqual(await hover(page, whole, table, row, column),
                     expectedInfo(report, positions, row, column), `(${row}, ${column})`);
  }
  // Every cell's colour at the whole view: each of the 44,850 pairs decoded and drawn.
  const image = await screenshot(page);
  assertCellColours(image, whole, report, positions, 0, 100000);
  // The tree: the highest merge is a line at the tree's far side.
  const rootX = whole.box.x + whole.tree.right - whole.tree.width;
  let treePixels = 0;
  for (let y = whole.maps[0].y; y < whole.maps[0].y + whole.maps[0].size; ++y) {
    if (image.at(rootX, whole.box.y + y)[0] < 128) ++treePixels;
  }
  assert.ok(treePixels > 10, `the root of the tree: ${treePixels} dark pixels`);

  // Drag over the inter map: the view becomes the cells dragged over, names appear.
  await drag(page, whole, 1, [40, 100], [59, 129]);
  const zoomed = await geometry(page);
  assert.deepEqual(zoomed.view, [40, 60, 100, 130]);
  assert.deepEqual(zoomed.labels, {rows: 'names', columns: 'names'});
  assert.deepEqual(await hover(page, zoomed, 2, 45, 101), expectedInfo(report, positions, 45, 101));
  assertCellColours(await screenshot(page), zoomed, report, positions, 0, 100000);

  // A narrower range tells near values apart; the cells take the colours of that range.
  await setRange(page, '0.95', '1');
  const narrowed = await geometry(page);
  assert.deepEqual(narrowed.range, [95000, 100000]);
  const shown = await screenshot(page);
  assertCellColours(shown, narrowed, report, positions, 95000, 100000);
  // A range upside down is refused and changes nothing.
  await page.fill('#range-high', '0.5');
  await page.locator('#range-high').dispatchEvent('change');
  assert.deepEqual((await geometry(page)).range, [95000, 100000]);
  assert.equal(await page.locator('#range-high').evaluate((input) => input.validity.valid), false);

  // The saved picture is the view as shown.
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
  const saved = readPng(readFileSync(await download.path()));
  assert.equal(download.suggestedFilename(), 'pellando-map.png');
  assert.equal(saved.width, Math.round(zoomed.box.width));
  assert.equal(saved.height, Math.round(zoomed.box.height));
  const inPicture = {...narrowed, box: {x: 0, y: 0}};
  assertCellColours(saved, inPicture, report, positions, 95000, 100000);

  // Back to the whole map, by the button and by Escape.
  await page.click('#back');
  assert.deepEqual((await geometry(page)).view, [0, count, 0, count]);
  await drag(page, whole, 0, [10, 10], [20, 20]);
  assert.deepEqual((await geometry(page)).view, [10, 21, 10, 21]);
  await page.keyboard.press('Escape');
  assert.deepEqual((await geometry(page)).view, [0, count, 0, count]);

  // A search goes to the file, with its name on both axes.
  await page.fill('#search', 'M00123');
  const found = await geometry(page);
  const p = positions.indexOf(123);
  assert.equal(found.marked, p);
  assert.ok(found.view[0] <= p && p < found.view[1] && found.view[2] <= p && p < found.view[3]);
  assert.deepEqual(found.labels, {rows: 'names', columns: 'names'});
  assert.equal(await page.textContent('#search-status'), `${fileTag(124)} m00123.bin`);
  await page.click('#whole');
  assert.deepEqual((await geometry(page)).view, [0, count, 0, count]);
  assertSelfContained(opened);
  await opened.context.close();

  // In report order there is no tree.
  runMap(['families.txt', '-o', 'report-order.html']);
  const plain = await openPage(join(work, 'report-order.html'));
  assert.equal((await geometry(plain.page)).tree, null);
  assert.deepEqual(await order(plain.page), Array.from({length: count}, (_, i) => i));
  await plain.context.close();
});

test('4,096 files: every cell can be reached and hovered', async () => {
  const count = 4096;
  const bytes = pellandoReport(kPellando, join(work, 'many'), count, 8, 11);
  rmSync(join(work, 'many'), {recursive: true});
  writeFileSync(join(work, 'many.txt'), bytes);
  runMap(['many.txt', '-o', 'many.html']);
  // Where no thread can be started (a process limit of one, which binds root only through an
  // unprivileged user), the page is made on the calling thread alone, byte for byte the same.
  chmodSync(work, 0o755);
  mkdirSync(join(work, 'alone'), {mode: 0o777});
  chmodSync(join(work, 'alone'), 0o777);
  copyFileSync(kMap, join(work, 'alone/pellando-map'));
  chmodSync(join(work, 'alone/pellando-map'), 0o755);
  const asUser = process.getuid() === 0
    ? ['setpriv', '--reuid=65534', '--regid=65534', '--clear-groups'] : [];
  const limited = [...asUser, 'prlimit', '--nproc=1', '--', join(work, 'alone/pellando-map'),
                   join(work, 'many.txt'), '-o', join(work, 'alone/many.html')];
  // LeakSanitizer, in a sanitized build, would need a thread of its own at the end.
  const leaks = process.env.ASAN_OPTIONS ? process.env.ASAN_OPTIONS + ':' : '';
  execFileSync(limited[0], limited.slice(1), {
    stdio: ['ignore', 'ignore', 'inherit'],
    env: {...process.env, ASAN_OPTIONS: leaks + 'detect_leaks=0'}});
  assert.ok(readFileSync(join(work, 'alone/many.html')).equals(readFileSync(join(work, 'many.html'))),
            'the page made on one thread differs');
  rmSync(join(work, 'alone'), {recursive: true});
  rmSync(join(work, 'many.txt'));
  const report = parseReport(bytes);
  const opened = await openPage(join(work, 'many.html'));
  const {page} = opened;
  const positions = await order(page);
  // Zoom twice into the far corner of the overall map, then hover cells there.
  const whole = await geometry(page);
  await drag(page, whole, 2, [3900, 120], [4095, 300]);
  const first = await geometry(page);
  assert.ok(first.view[1] === count && first.view[0] > 3800, String(first.view));
  const [r0, r1, c0, c1] = first.view;
  await drag(page, first, 2, [r1 - 12, c0 + 3], [r1 - 1, c0 + 20]);
  const corner = await geometry(page);
  assert.deepEqual(corner.view, [r1 - 12, r1, c0 + 3, c0 + 21]);
  assert.deepEqual(corner.labels, {rows: 'names', columns: 'names'});
  for (const [row, column] of [[r1 - 1, c0 + 3], [r1 - 12, c0 + 20], [r1 - 5, c0 + 10]]) {
    for (let table = 0; table < 3; ++table) {
      assert.deepEqual(await hover(page, corner, table, row, column),
                       expectedInfo(report, positions, row, column));
    }
  }
  assertCellColours(await screenshot(page), corner, report, positions, 0, 100000);
  assertSelfContained(opened);
  await opened.context.close();
});
