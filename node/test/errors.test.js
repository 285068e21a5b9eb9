'use strict';
// Each bad input rejects with its code, naming the file and giving the tool's reason; bad
// arguments reject with Node's usual TypeError and RangeError codes.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');

const zvuiutil = require('..');
const { samples, zvuiLines, pngBytes, generatedPixels, temporaryFolder } = require('./support');

// (path, options, code, reason): the reason is the tool's for the path when null.
function badFiles() {
  const folder = temporaryFolder();
  const jpeg = samples.find((file) => file.endsWith('.jpg'));
  const png = pngBytes(generatedPixels(3));
  const write = (name, data) => {
    fs.writeFileSync(path.join(folder, name), data);
    return path.join(folder, name);
  };
  return [
    [path.join(folder, 'missing.png'), {}, 'ERR_ZVUI_CANNOT_READ', null],
    [folder, {}, 'ERR_ZVUI_CANNOT_READ', 'Is a directory'], // the tool searches a folder
    [write('text.png', 'not an image'), {}, 'ERR_ZVUI_UNKNOWN_FORMAT', null],
    [write('empty.jpg', ''), {}, 'ERR_ZVUI_UNKNOWN_FORMAT', null],
    [write('cut.png', png.subarray(0, png.length >> 1)), {}, 'ERR_ZVUI_CORRUPT', null],
    [write('cut.jpg', fs.readFileSync(jpeg).subarray(0, 4000)), {}, 'ERR_ZVUI_CORRUPT', null],
    [jpeg, { maxPixels: 1000 }, 'ERR_ZVUI_TOO_LARGE', null], // the decoder's limit
    [jpeg, { maxPixels: 500000 }, 'ERR_ZVUI_TOO_LARGE', null], // the square version's
    // Decoded, but its square version is too large for an image context: a failure after decoding.
    [write('strip.png', pngBytes({ data: new Uint8Array(20000 * 3).fill(200), width: 20000,
      height: 1, channels: 3 })), { maxPixels: 0 }, 'ERR_ZVUI_ANALYSIS_FAILED', null],
  ];
}

test('bad files reject with their code, the file and the tool reason', async () => {
  for (const [file, options, code, given] of badFiles()) {
    const toolOptions =
      options.maxPixels === undefined ? [] : [`--max-pixels=${options.maxPixels}`];
    const reason = given ?? JSON.parse(zvuiLines([file], ...toolOptions)[0]).error;
    await assert.rejects(zvuiutil.analyze(file, options), (error) => {
      assert.ok(error instanceof Error);
      assert.deepStrictEqual({ code: error.code, file: error.file, reason: error.reason },
        { code, file, reason });
      assert.equal(error.message, `${file}: ${reason}`);
      return true;
    });
    assert.deepStrictEqual(await zvuiutil.analyzeMany([file], options),
      [new zvuiutil.AnalysisFailure(file, reason, code)]);
  }
});

test('bad bytes reject with their code, named <bytes> or by the name given', async () => {
  const cases = [
    [Buffer.alloc(0), 'ERR_ZVUI_UNKNOWN_FORMAT', 'no image data'],
    [Buffer.from('BM6\x00\x00\x00....'), 'ERR_ZVUI_UNKNOWN_FORMAT',
      'data is not PNG, JPEG, WebP, GIF or AVIF'],
    [Buffer.from('GIF89a....'), 'ERR_ZVUI_CORRUPT', null],
    [pngBytes(generatedPixels(2)).subarray(0, 60), 'ERR_ZVUI_CORRUPT', null],
  ];
  for (const [bytes, code, reason] of cases) {
    for (const [options, name] of [[{}, '<bytes>'], [{ name: 'upload.png' }, 'upload.png']]) {
      await assert.rejects(zvuiutil.analyze(bytes, options), (error) => {
        assert.deepStrictEqual([error.code, error.file], [code, name]);
        assert.equal(error.message, `${name}: ${error.reason}`);
        if (reason !== null) assert.equal(error.reason, reason);
        return true;
      });
    }
  }
});

test('bad arguments reject with Node argument errors', async () => {
  const pixels = { data: new Uint8Array(16), width: 2, height: 2 };
  const cases = [
    [() => zvuiutil.analyze(42), TypeError, 'ERR_INVALID_ARG_TYPE'],
    [() => zvuiutil.analyze(null), TypeError, 'ERR_INVALID_ARG_TYPE'],
    [() => zvuiutil.analyze(new Uint16Array(4)), TypeError, 'ERR_INVALID_ARG_TYPE'],
    [() => zvuiutil.analyze({ data: [0, 0, 0, 0], width: 1, height: 1 }), TypeError,
      'ERR_INVALID_ARG_TYPE'],
    [() => zvuiutil.analyze({ ...pixels, width: '2' }), TypeError, 'ERR_INVALID_ARG_TYPE'],
    [() => zvuiutil.analyze({ ...pixels, width: 0, height: 0 }), RangeError, 'ERR_OUT_OF_RANGE'],
    [() => zvuiutil.analyze({ ...pixels, height: 1.5 }), RangeError, 'ERR_OUT_OF_RANGE'],
    [() => zvuiutil.analyze({ ...pixels, height: 3 }), RangeError, 'ERR_INVALID_ARG_VALUE'],
    [() => zvuiutil.analyze('a.png', 'fast'), TypeError, 'ERR_INVALID_ARG_TYPE'],
    [() => zvuiutil.analyze('a.png', { maxPixels: -1 }), RangeError, 'ERR_OUT_OF_RANGE'],
    [() => zvuiutil.analyze('a.png', { maxPixels: 2 ** 53 }), RangeError, 'ERR_OUT_OF_RANGE'],
    [() => zvuiutil.analyze('a.png', { maxPixels: 10n }), TypeError, 'ERR_INVALID_ARG_TYPE'],
    [() => zvuiutil.analyze('a.png', { name: 7 }), TypeError, 'ERR_INVALID_ARG_TYPE'],
    [() => zvuiutil.analyze('a.png', { minContrast: '4.5' }), TypeError, 'ERR_INVALID_ARG_TYPE'],
    [() => zvuiutil.analyze('a.png', { minContrast: 0.5 }), RangeError, 'ERR_OUT_OF_RANGE'],
    [() => zvuiutil.analyzeMany([], { minContrast: NaN }), RangeError, 'ERR_OUT_OF_RANGE'],
    [() => zvuiutil.analyzeMany('a.png'), TypeError, 'ERR_INVALID_ARG_TYPE'],
    [() => zvuiutil.analyzeMany(['a.png', 3]), TypeError, 'ERR_INVALID_ARG_TYPE'],
    [() => zvuiutil.analyzeMany(['a.png'], { jobs: -1 }), RangeError, 'ERR_OUT_OF_RANGE'],
    [() => zvuiutil.analyzeMany(['a.png'], { jobs: 1.5 }), RangeError, 'ERR_OUT_OF_RANGE'],
    [() => zvuiutil.findImages(['a', 1]), TypeError, 'ERR_INVALID_ARG_TYPE'],
  ];
  for (const [call, ErrorClass, code] of cases) {
    const promise = call();
    assert.ok(promise instanceof Promise);
    await assert.rejects(promise, (error) => {
      assert.equal(error.constructor, ErrorClass);
      assert.equal(error.code, code);
      return true;
    });
  }
});

test('a path with a NUL byte rejects as fs refuses it', async () => {
  const long = `${'a'.repeat(200)}\0.png`;
  const cases = [
    [() => zvuiutil.analyze('x.png\0garbage'), 'source', "'x.png\\x00garbage'"],
    [() => zvuiutil.analyze('\0'), 'source', "'\\x00'"],
    [() => zvuiutil.analyze(long), 'source', `'${'a'.repeat(127)}...`],
    [() => zvuiutil.analyzeMany(['a.png', 'x.png\0garbage']), 'sources[1]',
      "'x.png\\x00garbage'"],
    [() => zvuiutil.findImages(['samples', 'x\0']), 'paths[1]', "'x\\x00'"],
  ];
  for (const [call, name, received] of cases)
    await assert.rejects(call(), (error) => {
      assert.equal(error.constructor, TypeError);
      assert.equal(error.code, 'ERR_INVALID_ARG_VALUE');
      assert.equal(error.message,
        `The argument '${name}' must be a string without null bytes. Received ${received}`);
      return true;
    });
});
