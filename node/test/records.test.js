'use strict';
// The package's records are the zvui tool's JSON objects, value for value and key for key.
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { describe, test } = require('node:test');

const zvuiutil = require('..');
const {
  tool, samples, zvuiLines, assertToolRecord, pngBytes, generatedPixels, writeGenerated,
  temporaryFolder,
} = require('./support');

const sets = { samples, generated: writeGenerated(40) };

for (const [setName, images] of Object.entries(sets)) {
  describe(`the ${setName}`, () => {
    const lines = zvuiLines(images);

    test('paths give the tool records', async () => {
      assert.equal(lines.length, images.length);
      for (const [index, file] of images.entries())
        assertToolRecord(await zvuiutil.analyze(file), lines[index]);
    });

    test('the bytes of the files, named by their path, give the tool records', async () => {
      for (const [index, file] of images.entries()) {
        const data = fs.readFileSync(file);
        // (small Buffers share a pool: byteOffset is not 0)
        for (const bytes of [data, new Uint8Array(data), Buffer.from(data)])
          assertToolRecord(await zvuiutil.analyze(bytes, { name: file }), lines[index]);
      }
    });

    test('analyzeMany gives the tool records in input order', async () => {
      const reversed = [...images].reverse();
      const results = await zvuiutil.analyzeMany(reversed, { jobs: 3 });
      const expected = zvuiLines(reversed);
      assert.equal(results.length, expected.length);
      results.forEach((result, index) => assertToolRecord(result, expected[index]));
    });
  });
}

test('maxPixels is the tool option, failures in their places', async () => {
  const results = await zvuiutil.analyzeMany(samples, { maxPixels: 300000, jobs: 2 });
  const lines = zvuiLines(samples, '--max-pixels', '300000');
  assert.ok(results.some((r) => r instanceof zvuiutil.AnalysisFailure));
  assert.ok(results.some((r) => !(r instanceof zvuiutil.AnalysisFailure)));
  results.forEach((result, index) => {
    if (result instanceof zvuiutil.AnalysisFailure) {
      assert.equal(result.code, 'ERR_ZVUI_TOO_LARGE');
      assertToolRecord({ file: result.file, error: result.error }, lines[index]);
    } else {
      assertToolRecord(result, lines[index]);
    }
  });
});

test('minContrast is the tool option: the accessible colours', async () => {
  for (const minContrast of [4.5, 7, 21]) {
    const lines = zvuiLines(samples, '--min-contrast', String(minContrast));
    const results = await zvuiutil.analyzeMany(samples, { minContrast });
    results.forEach((result, index) => assertToolRecord(result, lines[index]));
    assertToolRecord(await zvuiutil.analyze(samples[0], { minContrast }), lines[0]);
    assert.ok(results.every((result) => result.minContrast === minContrast));
  }
});

test('an ImageData-like object gives the record of a PNG file of the same pixels', async () => {
  for (let index = 0; index < 24; index++) {
    const { data, width, height, channels } = generatedPixels(index);
    const rgba = new Uint8ClampedArray(width * height * 4).fill(255);
    for (let p = 0; p < width * height; p++)
      rgba.set(data.subarray(p * channels, p * channels + channels), p * 4);
    const png = pngBytes({ data: rgba, width, height, channels: 4 });
    const expected = await zvuiutil.analyze(png, { name: 'pixels.png' });
    const offset = new Uint8Array(rgba.length + 16);
    offset.set(rgba, 16);
    for (const pixels of [rgba, new Uint8Array(rgba.buffer), offset.subarray(16)])
      assert.deepStrictEqual(await zvuiutil.analyze({ data: pixels, width, height },
        { name: 'pixels.png' }), expected);
    const unnamed = await zvuiutil.analyze({ data: rgba, width, height });
    assert.equal(unnamed.file, '<pixels>');
  }
});

test('findImages expands paths as the tool does; analyzeMany keeps its failures', async () => {
  const folder = temporaryFolder();
  fs.mkdirSync(path.join(folder, 'nested'));
  fs.copyFileSync(samples[1], path.join(folder, 'nested', 'b.JPG'));
  fs.copyFileSync(samples[0], path.join(folder, 'a.png'));
  fs.writeFileSync(path.join(folder, 'notes.txt'), 'not an image');
  const missing = path.join(folder, 'missing.png');
  const found = await zvuiutil.findImages([folder, missing]);
  assert.deepStrictEqual(found, [
    path.join(folder, 'a.png'), path.join(folder, 'nested', 'b.JPG'),
    new zvuiutil.AnalysisFailure(missing, 'No such file or directory', 'ERR_ZVUI_CANNOT_READ'),
  ]);
  const results = await zvuiutil.analyzeMany(found, { jobs: 2 });
  const lines = zvuiLines([folder, missing]);
  assert.equal(results[2], found[2]);
  assertToolRecord(results[0], lines[0]);
  assertToolRecord(results[1], lines[1]);
  const { file, error } = results[2];
  assertToolRecord({ file, error }, lines[2]);
});

test('the default pixel limit is the tool one', () => {
  assert.equal(zvuiutil.DEFAULT_MAX_PIXELS, 100000000);
});

test('jobs 0 is a thread per core, as the tool --jobs 0', async () => {
  const lines = zvuiLines(samples, '--jobs', '0');
  const results = await zvuiutil.analyzeMany(samples, { jobs: 0 });
  assert.equal(results.length, lines.length);
  results.forEach((result, index) => assertToolRecord(result, lines[index]));
});

test('the version is the library one, which the tool prints and package.json gives', () => {
  const printed = spawnSync(tool, ['--version'], { encoding: 'utf8' });
  assert.equal(printed.stdout, `zvui ${zvuiutil.version}\n`);
  assert.equal(require('../package.json').version, zvuiutil.version);
});
