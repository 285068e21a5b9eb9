'use strict';
// The addon in worker threads: it loads in several at once, gives the same records there, and a
// worker that is terminated or exits with analyses pending ends alone, the process unharmed.
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { Worker } = require('node:worker_threads');

const {
  samples, zvuiLines, assertToolRecord, pngBytes, generatedPixels, temporaryFolder,
} = require('./support');

const packageDir = path.resolve(__dirname, '..');

// Code run in a worker: keeps `kind` of calls pending (analyze of a path, a Buffer or pixels,
// analyzeMany or findImages) until the worker ends; workerData is { packageDir, file, kind }.
const busyWorker = `
const { workerData } = require('node:worker_threads');
const fs = require('node:fs');
const zvuiutil = require(workerData.packageDir);
const { file, kind } = workerData;
const bytes = fs.readFileSync(file);
const pixels = { data: new Uint8Array(512 * 512 * 4).fill(200), width: 512, height: 512 };
const start = {
  path: () => zvuiutil.analyze(file),
  buffer: () => zvuiutil.analyze(bytes),
  pixels: () => zvuiutil.analyze(pixels),
  analyzeMany: () => zvuiutil.analyzeMany([file, bytes, pixels, file], { jobs: 2 }),
  findImages: () => zvuiutil.findImages([file]),
}[kind];
const keepBusy = () => start().then(keepBusy);
for (let i = 0; i < 8; i++) keepBusy();
if (workerData.exitAfter !== undefined) setTimeout(() => process.exit(0), workerData.exitAfter);
`;

// Runs `script` in a fresh node process (given `data` as process.argv[1]) and returns its exit
// status and error output.
function runNode(script, data) {
  const run = spawnSync(process.execPath, ['-e', script, JSON.stringify(data)],
    { encoding: 'utf8', timeout: 120000 });
  return { status: run.status, signal: run.signal, stderr: run.stderr };
}

const kinds = ['path', 'buffer', 'pixels', 'analyzeMany', 'findImages'];

test('terminating a worker with analyses pending leaves the process running', () => {
  const file = samples.find((name) => name.endsWith('storm.jpg'));
  const script = `
const { Worker } = require('node:worker_threads');
const { packageDir, file, kinds, delays } = JSON.parse(process.argv[1]);
(async () => {
  for (const delay of delays)
    await Promise.all(kinds.map(async (kind) => {
      const worker = new Worker(${JSON.stringify(busyWorker)},
        { eval: true, workerData: { packageDir, file, kind } });
      await new Promise((resolve) => worker.once('online', resolve));
      await new Promise((resolve) => setTimeout(resolve, delay));
      await worker.terminate();
    }));
  console.error('done');
})();
`;
  for (const delays of [[0, 20], [50, 100], [150]])
    assert.deepStrictEqual(runNode(script, { packageDir, file, kinds, delays }),
      { status: 0, signal: null, stderr: 'done\n' });
});

test('a worker that exits by itself with analyses pending ends with its exit code', () => {
  const file = samples.find((name) => name.endsWith('storm.jpg'));
  const script = `
const { Worker } = require('node:worker_threads');
const { packageDir, file, kinds } = JSON.parse(process.argv[1]);
Promise.all(kinds.map((kind) => new Promise((resolve) => {
  const worker = new Worker(${JSON.stringify(busyWorker)},
    { eval: true, workerData: { packageDir, file, kind, exitAfter: 30 } });
  worker.once('exit', resolve);
}))).then((codes) => console.error(codes.join(' ')));
`;
  assert.deepStrictEqual(runNode(script, { packageDir, file, kinds }),
    { status: 0, signal: null, stderr: `${kinds.map(() => 0).join(' ')}\n` });
});

test('workers that load the addon at once give the tool records', async () => {
  const pixels = generatedPixels(6); // 4 channels: RGBA
  const pngFile = path.join(temporaryFolder(), 'pixels.png');
  fs.writeFileSync(pngFile, pngBytes(pixels));
  const lines = zvuiLines([...samples, pngFile]);
  const script = `
const { parentPort, workerData } = require('node:worker_threads');
const zvuiutil = require(workerData.packageDir);
(async () => {
  const { samples, pixels, pngFile } = workerData;
  parentPort.postMessage([...await zvuiutil.analyzeMany(samples, { jobs: 2 }),
    await zvuiutil.analyze(pixels, { name: pngFile })]);
})();
`;
  const { data, width, height } = pixels;
  const workerData = { packageDir, samples, pixels: { data, width, height }, pngFile };
  const inWorker = () => new Promise((resolve, reject) => {
    const worker = new Worker(script, { eval: true, workerData });
    worker.once('message', resolve);
    worker.once('error', reject);
  });
  const results = await Promise.all([inWorker(), inWorker(), inWorker(), inWorker()]);
  for (const records of results) {
    assert.equal(records.length, lines.length);
    records.forEach((record, index) => assertToolRecord(record, lines[index]));
  }
});
