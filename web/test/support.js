// Shared by the browser tests: the zvui tool's JSON lines, the files they compare, a static
// server on the loopback address and Debian's chromium driven by puppeteer-core.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

export const repository = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const build = path.join(repository, 'build');
export const tool = process.env.ZVUI_TOOL || path.join(build, 'tools', 'zvui', 'zvui');
const matrixWriter = process.env.ZVUI_FORMAT_MATRIX ||
  path.join(build, 'tests', 'zvui_write_format_matrix');

// The sample artworks, as paths relative to the checkout (the names of their records).
export const samples = fs.readdirSync(path.join(repository, 'samples'))
  .filter((name) => !name.endsWith('.md')).sort().map((name) => `samples/${name}`);

// A fresh folder with a file of each format and kind (zvui_write_format_matrix); its files'
// names, sorted.
export function writeFormatMatrix() {
  assert.ok(fs.existsSync(matrixWriter), `${matrixWriter} is missing: build the project first ` +
    '(scripts/test.sh --only build) or set ZVUI_FORMAT_MATRIX');
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zvuiutil-web-'));
  const run = spawnSync(matrixWriter, [folder], { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  return { folder, files: fs.readdirSync(folder).sort() };
}

// The lines `zvui analyze --format jsonl` prints for the paths, run from the checkout.
export function zvuiLines(paths, ...options) {
  assert.ok(fs.existsSync(tool), `${tool} is missing: build the project first ` +
    '(scripts/test.sh --only build) or set ZVUI_TOOL');
  const run = spawnSync(tool, ['analyze', '--format', 'jsonl', ...options, ...paths],
    { encoding: 'utf8', cwd: repository, maxBuffer: 1 << 28 });
  assert.ok(run.status === 0 || run.status === 1, run.stderr);
  return run.stdout.split('\n').filter((line) => line !== '');
}

// Asserts that a result is the tool's JSON object of a line: the same keys in the same order and
// the same values, each number the double the line's text gives.
export function assertToolRecord(result, line) {
  const expected = JSON.parse(line);
  assert.deepStrictEqual(result, expected);
  assert.equal(JSON.stringify(result), JSON.stringify(expected));
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.css': 'text/css', '.png': 'image/png', '.jpg': 'image/jpeg', '.webp': 'image/webp',
  '.gif': 'image/gif', '.json': 'application/json' };

// A static server on 127.0.0.1 (a free port) of the checkout's files, and of `extra` folders
// under /extra/NAME/. close() stops it.
export async function startServer(extra = {}) {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    let base = repository;
    let relative = decodeURIComponent(url.pathname);
    const mounted = /^\/extra\/([^/]+)(\/.*)$/.exec(relative);
    if (mounted && extra[mounted[1]]) [base, relative] = [extra[mounted[1]], mounted[2]];
    const file = path.join(base, path.normalize(relative));
    if (!file.startsWith(base + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': types[path.extname(file)] ?? 'application/octet-stream',
      'cache-control': 'no-store' });
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    close: () => new Promise((resolve) => {
      server.closeAllConnections();
      server.close(resolve);
    }),
  };
}

// Debian's chromium, headless ($ZVUI_CHROMIUM names another).
export function launchBrowser() {
  return puppeteer.launch({
    executablePath: process.env.ZVUI_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
  });
}

// A page of the test page (page.html) with its analyzers ready; page errors fail the test.
export async function openTestPage(browser, origin) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error));
  await page.goto(`${origin}/web/test/page.html`);
  await page.waitForFunction(() => window.zvuiReady === true, { timeout: 60000 });
  page.assertNoErrors = () => assert.deepEqual(errors, []);
  return page;
}

// A server, a browser and a test page, for the `before` and `after` of a test file.
export async function browserSession(extra) {
  const module = path.join(repository, 'web', 'dist', 'zvuiutil.wasm');
  assert.ok(fs.existsSync(module), `${module} is missing: build it with scripts/build-web.sh`);
  const server = await startServer(extra);
  const browser = await launchBrowser();
  const page = await openTestPage(browser, server.origin);
  return {
    server, browser, page,
    close: async () => {
      await browser.close();
      await server.close();
    },
  };
}

// The Node.js package's test writers (node/test/support.js): PNG files of pixels, generated
// pixels, and a PNG claiming a size.
export const nodeSupport = createRequire(import.meta.url)('../../node/test/support.js');
