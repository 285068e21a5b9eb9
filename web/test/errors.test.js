// Bad bytes, huge claimed sizes and bad arguments: the errors' codes and messages, in both
// analyzers.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { browserSession, nodeSupport, repository, zvuiLines } from './support.js';

const { pngClaiming } = nodeSupport;
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zvuiutil-web-errors-'));
const sample = fs.readFileSync(path.join(repository, 'samples', 'aurora-poster.png'));
// Each bad file: its bytes, the options, and the code; the reason is the tool's for the file.
const badFiles = {
  'not-an-image.png': [Buffer.from('not an image'), {}, 'ERR_ZVUI_UNKNOWN_FORMAT'],
  'empty.png': [Buffer.alloc(0), {}, 'ERR_ZVUI_UNKNOWN_FORMAT'],
  'truncated.png': [sample.subarray(0, sample.length >> 1), {}, 'ERR_ZVUI_CORRUPT'],
  'damaged.png': [Buffer.concat([sample.subarray(0, 100), Buffer.alloc(400, 0x5a),
    sample.subarray(500)]), {}, 'ERR_ZVUI_CORRUPT'],
  'claims-1e10-pixels.png': [pngClaiming(100000, 100000), {}, 'ERR_ZVUI_TOO_LARGE'],
  'claims-over-a-limit.png': [pngClaiming(200, 100), { maxPixels: 19999 }, 'ERR_ZVUI_TOO_LARGE'],
};
for (const [file, [bytes]] of Object.entries(badFiles)) fs.writeFileSync(path.join(folder, file), bytes);

let session;
before(async () => { session = await browserSession(); });
after(async () => session.close());

// What analyze rejects with in the page: { name, code, message, file, reason }.
function rejection(analyzerName, bytes, options) {
  return session.page.evaluate(async (analyzerName, bytes, options) => {
    try {
      await window[analyzerName].analyze(new Uint8Array(bytes), options);
      return null;
    } catch (error) {
      return { name: error.name, code: error.code, message: error.message, file: error.file,
        reason: error.reason };
    }
  }, analyzerName, Array.from(bytes), options);
}

describe('bad bytes and huge claimed sizes reject with the code and the tool\'s reason', () => {
  for (const [file, [bytes, options, code]] of Object.entries(badFiles)) {
    test(file, async () => {
      const toolOptions = options.maxPixels === undefined ? [] : ['--max-pixels', String(options.maxPixels)];
      const { error } = JSON.parse(zvuiLines([path.join(folder, file)], ...toolOptions)[0]);
      for (const analyzerName of ['analyzer', 'workerAnalyzer']) {
        assert.deepEqual(await rejection(analyzerName, bytes, { ...options, name: file }),
          { name: 'Error', code, message: `${file}: ${error}`, file, reason: error });
      }
    });
  }

  test('AVIF is refused as an unknown format', async () => {
    const avif = Buffer.concat([Buffer.from([0, 0, 0, 0x18]), Buffer.from('ftypavif'),
      Buffer.alloc(4), Buffer.from('avifmif1')]);
    assert.deepEqual(await rejection('analyzer', avif, {}),
      { name: 'Error', code: 'ERR_ZVUI_UNKNOWN_FORMAT', message: '-: AVIF data is not decoded by this build',
        file: '-', reason: 'AVIF data is not decoded by this build' });
  });

  test('with the pixel limit lifted, a size beyond the module\'s memory fails cleanly', async () => {
    // 30000 × 20000 RGBA fits in 32-bit sizes but not in 2 GiB; 70000 × 70000 overflows them.
    const cases = [
      [30000, 20000, 'ERR_ZVUI_OUT_OF_MEMORY', 'out of memory'],
      [70000, 70000, 'ERR_ZVUI_TOO_LARGE', 'PNG image of 70000 x 70000 pixels is over the limit of memory pixels'],
    ];
    for (const analyzerName of ['analyzer', 'workerAnalyzer']) {
      for (const [width, height, code, reason] of cases) {
        assert.deepEqual(await rejection(analyzerName, pngClaiming(width, height), { maxPixels: 0 }),
          { name: 'Error', code, message: `-: ${reason}`, file: '-', reason });
      }
      // and the module goes on analysing
      const record = await session.page.evaluate(async (analyzerName) =>
        window[analyzerName].analyze(await (await fetch('/samples/emblem-icon.png')).arrayBuffer()),
      analyzerName);
      assert.equal(record.file, '-');
    }
  });

  test('analyzeMany puts an AnalysisFailure in a failed image\'s place', async () => {
    for (const analyzerName of ['analyzer', 'workerAnalyzer']) {
      const results = await session.page.evaluate(async (analyzerName) => {
        const good = await (await fetch('/samples/emblem-icon.png')).arrayBuffer();
        const results = await window[analyzerName].analyzeMany([new Uint8Array([1, 2, 3]), good]);
        return results.map((item) => (item instanceof window.zvui.AnalysisFailure
          ? { failure: { ...item } } : item.file));
      }, analyzerName);
      assert.deepEqual(results, [{ failure: { file: '-', code: 'ERR_ZVUI_UNKNOWN_FORMAT',
        error: 'data is not PNG, JPEG, WebP, GIF or AVIF' } }, '-']);
    }
  });
});

describe('bad arguments reject with TypeError or RangeError and Node.js\'s codes', () => {
  // Each case: the call (a script evaluated with `a` the analyzer and `bytes` a small PNG),
  // and the error's name, code and message.
  const cases = [
    ['a.analyze()', 'TypeError', 'ERR_INVALID_ARG_TYPE', 'The "source" argument must be an ArrayBuffer, a typed array or DataView of an encoded file, a Blob, or an ImageData-like { data, width, height }. Received type undefined (undefined)'],
    ['a.analyze("samples/ladybird.jpg")', 'TypeError', 'ERR_INVALID_ARG_TYPE', 'The "source" argument must be an ArrayBuffer, a typed array or DataView of an encoded file, a Blob, or an ImageData-like { data, width, height }. Received type string (samples/ladybird.jpg)'],
    ['a.analyze(null)', 'TypeError', 'ERR_INVALID_ARG_TYPE', 'The "source" argument must be an ArrayBuffer, a typed array or DataView of an encoded file, a Blob, or an ImageData-like { data, width, height }. Received null'],
    ['a.analyze({ data: [1, 2, 3, 4], width: 1, height: 1 })', 'TypeError', 'ERR_INVALID_ARG_TYPE', 'The "source" argument must be an ArrayBuffer, a typed array or DataView of an encoded file, a Blob, or an ImageData-like { data, width, height }. Received an instance of Object'],
    ['a.analyze({ data: new Uint8Array(4), width: 0, height: 1 })', 'RangeError', 'ERR_OUT_OF_RANGE', 'The value of "source.width" is out of range. It must be an integer >= 1. Received 0'],
    ['a.analyze({ data: new Uint8Array(4), width: 1, height: 1.5 })', 'RangeError', 'ERR_OUT_OF_RANGE', 'The value of "source.height" is out of range. It must be an integer >= 1. Received 1.5'],
    ['a.analyze({ data: new Uint8Array(4), width: "1", height: 1 })', 'TypeError', 'ERR_INVALID_ARG_TYPE', 'The "source.width" argument must be of type number. Received type string (1)'],
    ['a.analyze({ data: new Uint8Array(7), width: 1, height: 2 })', 'RangeError', 'ERR_INVALID_ARG_VALUE', "The property 'source.data' must hold width × height × 4 = 8 bytes (RGBA). Received 7"],
    ['a.analyze(bytes, 5)', 'TypeError', 'ERR_INVALID_ARG_TYPE', 'The "options" argument must be of type object. Received type number (5)'],
    ['a.analyze(bytes, { name: 5 })', 'TypeError', 'ERR_INVALID_ARG_TYPE', 'The "options.name" argument must be of type string. Received type number (5)'],
    ['a.analyze(bytes, { maxPixels: -1 })', 'RangeError', 'ERR_OUT_OF_RANGE', 'The value of "options.maxPixels" is out of range. It must be an integer >= 0. Received -1'],
    ['a.analyze(bytes, { maxPixels: 2 ** 53 })', 'RangeError', 'ERR_OUT_OF_RANGE', 'The value of "options.maxPixels" is out of range. It must be an integer >= 0. Received 9007199254740992'],
    ['a.analyze(bytes, { maxPixels: "5" })', 'TypeError', 'ERR_INVALID_ARG_TYPE', 'The "options.maxPixels" argument must be of type number. Received type string (5)'],
    ['a.analyze(bytes, { minContrast: 0.5 })', 'RangeError', 'ERR_OUT_OF_RANGE', 'The value of "options.minContrast" is out of range. It must be >= 1 and <= 21. Received 0.5'],
    ['a.analyze(bytes, { minContrast: NaN })', 'RangeError', 'ERR_OUT_OF_RANGE', 'The value of "options.minContrast" is out of range. It must be >= 1 and <= 21. Received NaN'],
    ['a.analyze(bytes, { minContrast: "4.5" })', 'TypeError', 'ERR_INVALID_ARG_TYPE', 'The "options.minContrast" argument must be of type number. Received type string (4.5)'],
    ['a.analyzeMany(5)', 'TypeError', 'ERR_INVALID_ARG_TYPE', 'The "sources" argument must be an iterable of image sources. Received type number (5)'],
    ['a.analyzeMany([bytes, 7])', 'TypeError', 'ERR_INVALID_ARG_TYPE', 'The "sources[1]" argument must be an ArrayBuffer, a typed array or DataView of an encoded file, a Blob, or an ImageData-like { data, width, height }. Received type number (7)'],
    ['a.analyzeMany([bytes], { minContrast: 30 })', 'RangeError', 'ERR_OUT_OF_RANGE', 'The value of "options.minContrast" is out of range. It must be >= 1 and <= 21. Received 30'],
    ['window.zvui.createAnalyzer({ wasmURL: 5 })', 'TypeError', 'ERR_INVALID_ARG_TYPE', 'The "options.wasmURL" argument must be of type string or an instance of URL. Received type number (5)'],
    ['window.zvui.createWorkerAnalyzer(7)', 'TypeError', 'ERR_INVALID_ARG_TYPE', 'The "options" argument must be of type object. Received type number (7)'],
  ];
  for (const analyzerName of ['analyzer', 'workerAnalyzer']) {
    test(`in ${analyzerName}`, async () => {
      const results = await session.page.evaluate(async (analyzerName, calls) => {
        const a = window[analyzerName];
        const bytes = new Uint8Array(await (await fetch('/samples/emblem-icon.png')).arrayBuffer());
        const results = [];
        for (const call of calls) {
          try {
            // eslint-disable-next-line no-new-func
            await new Function('a', 'bytes', `return ${call};`)(a, bytes);
            results.push(null);
          } catch (error) {
            results.push([error.name, error.code, error.message]);
          }
        }
        return results;
      }, analyzerName, cases.map(([call]) => call));
      assert.deepEqual(results, cases.map(([, ...expected]) => expected));
    });
  }
});
