// Times how long a page of pellando-map takes to show its first picture in headless Chromium:
// from the start of the navigation to the end of the first drawing, in a fresh browser context
// each time. Prints the median and the range of R loads, in seconds.
//   node first_picture.mjs PAGE.html [R]      (CHROMIUM names the browser, /usr/bin/chromium)
import {pathToFileURL} from 'node:url';

import {chromium} from 'playwright-core';

const [file, runsText = '5'] = process.argv.slice(2);
if (!file) {
  console.error('usage: node first_picture.mjs PAGE.html [RUNS]');
  process.exit(2);
}
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync'],
});
const times = [];
try {
  for (let run = 0; run < Number(runsText); ++run) {
    const context = await browser.newContext({viewport: {width: 1600, height: 1000}});
    const page = await context.newPage();
    await page.goto(pathToFileURL(file).href);
    await page.waitForFunction(() => document.body.dataset.state, null, {timeout: 120000});
    const state = await page.evaluate(() => document.body.dataset.state);
    if (state !== 'ready') throw new Error('the page did not show its picture: ' + state);
    times.push(await page.evaluate(
        () => performance.getEntriesByName('first-picture')[0].startTime / 1000));
    await context.close();
  }
} finally {
  await browser.close();
}
times.sort((a, b) => a - b);
const median = times.length % 2 ? times[(times.length - 1) / 2]
                                : (times[times.length / 2 - 1] + times[times.length / 2]) / 2;
console.log(`${median.toFixed(3)} ${times[0].toFixed(3)} ${times[times.length - 1].toFixed(3)}`);
