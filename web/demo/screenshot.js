// Screenshots of the demo page with the samples, at 390 and 1400 pixels wide, served from the
// loopback address. Usage: node web/demo/screenshot.js [FOLDER] (default: the current folder);
// writes demo-390-screenshot.png and demo-1400-screenshot.png there.
import path from 'node:path';
import { launchBrowser, samples, startServer } from '../test/support.js';

const folder = path.resolve(process.argv[2] ?? '.');
const server = await startServer();
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  page.on('pageerror', (error) => { throw error; });
  const list = [...samples.map((name) => `/${name}`), '/samples/README.md'].join(',');
  for (const width of [390, 1400]) {
    await page.setViewport({ width, height: 900 });
    await page.goto(`${server.origin}/web/demo/index.html?samples=${list}`);
    await page.waitForSelector('body[data-ready="true"]', { timeout: 60000 });
    await page.evaluate(() => Promise.all([...document.images].map((image) => image.decode())));
    const file = path.join(folder, `demo-${width}-screenshot.png`);
    await page.screenshot({ path: file, fullPage: true });
    console.log(file);
  }
} finally {
  await browser.close();
  await server.close();
}
