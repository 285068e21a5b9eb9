'use strict';
// Nothing leaks over thousands of calls: resident memory after a warm-up and at the end differ
// by little. An image too large for memory is an error, as in the tool. (The sanitizer runs leave
// this file out: their allocators end the process where memory runs out.)
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const v8 = require('node:v8');
const vm = require('node:vm');

const zvuiutil = require('..');
const {
  zvuiLines, pngBytes, pngClaiming, generatedPixels, temporaryFolder,
} = require('./support');

v8.setFlagsFromString('--expose-gc');
const collectGarbage = vm.runInNewContext('gc');

test('resident memory stays flat over a few thousand calls', async () => {
  // 256 × 256 RGBA, so that a copy kept of any source would show
  const tile = generatedPixels(6); // 4 channels
  const width = 256, height = 256;
  const data = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      const from = ((y % tile.height) * tile.width + (x % tile.width)) * 4;
      data.set(tile.data.subarray(from, from + 4), (y * width + x) * 4);
    }
  const png = pngBytes({ data, width, height, channels: 4 });
  const file = path.join(temporaryFolder(), 'image.png');
  fs.writeFileSync(file, png);
  const round = async () => {
    // fresh copies, so that a reference kept to any would hold its memory
    const sources = [file, Buffer.from(png), { data: data.slice(), width, height },
      Buffer.from('not an image')];
    for (const source of sources) await zvuiutil.analyze(source).catch((error) => error.code);
    await zvuiutil.analyzeMany([...sources, ...sources], { jobs: 2 });
  };
  const residentAfter = async (rounds) => {
    for (let i = 0; i < rounds; i++) await round();
    collectGarbage();
    return process.memoryUsage.rss();
  };
  const warm = await residentAfter(100);
  const end = await residentAfter(400); // 6000 images in all
  const growth = end - warm;
  assert.ok(growth < 16 * 1024 * 1024, `resident memory grew by ${growth} bytes`);
});

test('an image too large for memory, with no pixel limit, rejects as the tool fails', async () => {
  const file = path.join(temporaryFolder(), 'huge.png');
  fs.writeFileSync(file, pngClaiming(100000, 100000));
  assert.deepStrictEqual(JSON.parse(zvuiLines([file], '--max-pixels', '0')[0]),
    { file, error: 'out of memory' });
  for (const [source, name] of [[file, file], [fs.readFileSync(file), '<bytes>']]) {
    await assert.rejects(zvuiutil.analyze(source, { maxPixels: 0 }), (error) => {
      assert.equal(error.constructor, Error);
      assert.deepStrictEqual([error.message, error.code, error.file, error.reason],
        [`${name}: out of memory`, 'ERR_ZVUI_OUT_OF_MEMORY', name, 'out of memory']);
      return true;
    });
  }
  assert.deepStrictEqual(await zvuiutil.analyzeMany([file], { maxPixels: 0 }),
    [new zvuiutil.AnalysisFailure(file, 'out of memory', 'ERR_ZVUI_OUT_OF_MEMORY')]);
});
