// Times zvuiutil-web against the browser builds of node-vibrant, colorthief and
// fast-average-color in chromium, on the same files (palettes.html): the median over RUNS rounds
// of the time for all the files, and each library's time over zvuiutil-web's.
// Usage: (cd bench/web && npm install) && node bench/web/palettes.js [--runs N] FILE...
import path from 'node:path';
import { launchBrowser, startServer } from '../../web/test/support.js';

const args = process.argv.slice(2);
let runs = 5;
if (args[0] === '--runs') runs = Number(args.splice(0, 2)[1]);
if (args.length === 0 || !(runs >= 1)) {
  console.error('usage: node bench/web/palettes.js [--runs N] FILE...');
  process.exit(2);
}
const folders = Object.fromEntries(args.map((file, index) => [`f${index}`, path.dirname(path.resolve(file))]));
const server = await startServer(folders);
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  page.on('pageerror', (error) => { throw error; });
  await page.goto(`${server.origin}/bench/web/palettes.html`);
  await page.waitForFunction(() => window.benchReady === true, { timeout: 60000 });
  const urls = args.map((file, index) => `/extra/f${index}/${path.basename(file)}`);
  const times = await page.evaluate((urls, runs) => window.runBench(urls, runs), urls, runs);
  console.log(`${args.length} files, median of ${runs} rounds`);
  for (const [name, ms] of Object.entries(times))
    console.log(`${name}\t${ms.toFixed(1)} ms\t${(ms / times['zvuiutil-web']).toFixed(2)} × zvuiutil-web`);
} finally {
  await browser.close();
  await server.close();
}
