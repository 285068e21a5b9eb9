// Times the WebAssembly module in chromium against the native tool at --jobs 1 on the same
// files: for each file, RUNS analyses in the page (analyze on the page's thread, bytes already
// fetched) and RUNS runs of `zvui analyze --jobs 1 FILE` (the process's start included); it
// prints the median and the best of each, and the ratios of the medians and of the bests. Needs web/dist (scripts/build-web.sh) and web's npm ci.
// Usage: node bench/web/native-ratio.js [--runs N] FILE...
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { launchBrowser, openTestPage, startServer, tool } from '../../web/test/support.js';

const args = process.argv.slice(2);
let runs = 9;
if (args[0] === '--runs') runs = Number(args.splice(0, 2)[1]);
if (args.length === 0 || !(runs >= 1)) {
  console.error('usage: node bench/web/native-ratio.js [--runs N] FILE...');
  process.exit(2);
}
const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

const folders = Object.fromEntries(args.map((file, index) => [`f${index}`, path.dirname(path.resolve(file))]));
const server = await startServer(folders);
const browser = await launchBrowser();
try {
  const page = await openTestPage(browser, server.origin);
  console.log('file\tmodule ms (median, best)\ttool ms (median, best)\tratio (medians, bests)');
  for (const [index, file] of args.entries()) {
    const url = `/extra/f${index}/${path.basename(file)}`;
    const moduleTimes = await page.evaluate(async (url, runs) => {
      const bytes = await (await fetch(url)).arrayBuffer();
      const times = [];
      for (let i = 0; i <= runs; i++) {
        const start = performance.now();
        await window.analyzer.analyze(bytes);
        if (i > 0) times.push(performance.now() - start); // the first run warms up
      }
      return times;
    }, url, runs);
    const nativeTimes = [];
    for (let i = 0; i < runs; i++) {
      const start = performance.now();
      const run = spawnSync(tool, ['analyze', '--jobs', '1', '-q', '--format', 'jsonl', file]);
      nativeTimes.push(performance.now() - start);
      if (run.status !== 0) throw new Error(`${tool} failed on ${file}`);
    }
    const [moduleMs, nativeMs] = [median(moduleTimes), median(nativeTimes)];
    const [moduleBest, nativeBest] = [Math.min(...moduleTimes), Math.min(...nativeTimes)];
    console.log(`${path.basename(file)}\t${moduleMs.toFixed(1)}, ${moduleBest.toFixed(1)}\t` +
      `${nativeMs.toFixed(1)}, ${nativeBest.toFixed(1)}\t` +
      `${(moduleMs / nativeMs).toFixed(2)}, ${(moduleBest / nativeBest).toFixed(2)}`);
  }
} finally {
  await browser.close();
  await server.close();
}
