'use strict';
// The bytes of a source are the addon's from the call on: detaching its ArrayBuffer (transferring
// it away, then collecting it) or overwriting it while the analysis runs changes nothing.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const v8 = require('node:v8');
const vm = require('node:vm');

const zvuiutil = require('..');
const { zvuiLines, assertToolRecord, pngBytes, temporaryFolder } = require('./support');

v8.setFlagsFromString('--expose-gc');
const collectGarbage = vm.runInNewContext('gc');

// Pixels of noise, large enough (5.8 MB) that the allocator returns their memory to the system
// when freed; their PNG file is about as large.
function noise() {
  const width = 1200, height = 1200;
  const data = new Uint8Array(width * height * 4);
  let state = 1;
  for (let i = 0; i < data.length; i++) {
    state = (state * 1664525 + 1013904223) >>> 0;
    data[i] = state >>> 24;
  }
  return { data, width, height, channels: 4 };
}

// What may happen to a source's bytes right after the call.
const changes = {
  detached: (bytes) => {
    structuredClone(bytes.buffer, { transfer: [bytes.buffer] });
    collectGarbage();
  },
  overwritten: (bytes) => bytes.fill(0),
};

test('bytes detached or overwritten during the analysis leave its record as it was', async () => {
  const pixels = noise();
  const png = pngBytes(pixels);
  const file = path.join(temporaryFolder(), 'noise.png');
  fs.writeFileSync(file, png);
  const [line] = zvuiLines([file]);
  // each makes a fresh source and returns it with the bytes it holds
  const sources = {
    bytes: () => { const bytes = new Uint8Array(png); return [bytes, bytes]; },
    pixels: () => {
      const data = new Uint8Array(pixels.data);
      return [{ data, width: pixels.width, height: pixels.height }, data];
    },
  };
  for (const change of Object.values(changes))
    for (const make of Object.values(sources)) {
      const [one, oneBytes] = make();
      const single = zvuiutil.analyze(one, { name: file });
      change(oneBytes);
      assertToolRecord(await single, line);
      const [many, manyBytes] = make();
      const batch = zvuiutil.analyzeMany([many, many], { jobs: 2 });
      change(manyBytes);
      const records = (await batch).map((record) => ({ ...record, file }));
      records.forEach((record) => assertToolRecord(record, line));
    }
});
