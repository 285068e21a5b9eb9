'use strict';
// Shared by the tests: the zvui tool and its JSON lines, the samples, and generated PNG images.
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');

// ZVUI_REPOSITORY names the checkout when the tests run from a copy of the package.
const repository = process.env.ZVUI_REPOSITORY || path.resolve(__dirname, '..', '..');
const tool = process.env.ZVUI_TOOL || path.join(repository, 'build', 'tools', 'zvui', 'zvui');

// The sample artworks of the repository.
const samples = fs.readdirSync(path.join(repository, 'samples'))
  .filter((name) => !name.endsWith('.md')).sort()
  .map((name) => path.join(repository, 'samples', name));

// The lines `zvui analyze --format jsonl` prints for the paths (its exit status 0 or 1).
function zvuiLines(paths, ...options) {
  fs.accessSync(tool, fs.constants.X_OK);
  const run = spawnSync(tool, ['analyze', '--format', 'jsonl', ...options, ...paths],
    { encoding: 'utf8', maxBuffer: 1 << 28 });
  assert.ok(run.status === 0 || run.status === 1, run.stderr);
  return run.stdout.split('\n').filter((line) => line !== '');
}

// Asserts that a result is the tool's JSON object of a line: the same keys in the same order and
// the same values, each number the double the line's text gives.
function assertToolRecord(result, line) {
  const expected = JSON.parse(line);
  assert.deepStrictEqual(result, expected);
  assert.equal(JSON.stringify(result), JSON.stringify(expected));
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// An 8-bit PNG file (no profile) of rows packed top first: 3 channels RGB, 4 RGBA.
function pngBytes({ data, width, height, channels }) {
  const chunk = (kind, body) => {
    const head = Buffer.alloc(4);
    head.writeUInt32BE(body.length);
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc32(Buffer.concat([Buffer.from(kind), body])));
    return Buffer.concat([head, Buffer.from(kind), body, tail]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, channels === 4 ? 6 : 2, 0, 0, 0], 8);
  const stride = width * channels;
  const rows = Buffer.alloc((stride + 1) * height);
  for (let y = 0; y < height; y++)
    rows.set(data.subarray(y * stride, (y + 1) * stride), y * (stride + 1) + 1);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header), chunk('IDAT', zlib.deflateSync(rows)), chunk('IEND', Buffer.alloc(0))]);
}

// A reproducible stream of integers below `bound`.
function randomIntegers(seed) {
  let state = (seed * 2654435761 + 1) >>> 0;
  return (bound) => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return Math.floor((state / 2 ** 32) * bound);
  };
}

// Image number `index`: size, gradient, solid blocks, border and alpha vary with it; every
// third has 4 channels (of those, the odd ones translucent).
function generatedPixels(index) {
  const next = randomIntegers(index + 1);
  const width = 1 + next(89);
  const height = 1 + next(89);
  const channels = index % 3 === 0 ? 4 : 3;
  const base = [next(256), next(256), next(256)];
  const step = [next(13) - 6, next(13) - 6, next(13) - 6];
  const data = new Uint8Array(width * height * channels);
  const set = (x, y, c, value) => { data[(y * width + x) * channels + c] = value; };
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++)
      for (let c = 0; c < 3; c++) set(x, y, c, (((base[c] + step[c] * (x + y)) % 256) + 256) % 256);
  for (let block = next(4); block > 0; block--) {
    const top = next(height), left = next(width), colour = [next(256), next(256), next(256)];
    for (let y = top; y < Math.min(height, top + (height >> 1)); y++)
      for (let x = left; x < Math.min(width, left + (width >> 1)); x++)
        for (let c = 0; c < 3; c++) set(x, y, c, colour[c]);
  }
  if (index % 5 === 0)
    for (let y = 0; y < height; y++)
      for (let x = 0; x < width; x++)
        if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2)
          for (let c = 0; c < 3; c++) set(x, y, c, 240);
  if (channels === 4)
    for (let y = 0; y < height; y++)
      for (let x = 0; x < width; x++) set(x, y, 3, index % 2 ? next(256) : 255);
  return { data, width, height, channels };
}

// A fresh temporary folder, removed when the process exits.
function temporaryFolder() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zvuiutil-node-'));
  process.on('exit', () => fs.rmSync(folder, { recursive: true, force: true }));
  return folder;
}

// Writes generated images 0..count-1 as PNG files into a new folder; returns their paths.
function writeGenerated(count) {
  const folder = temporaryFolder();
  return Array.from({ length: count }, (_, index) => {
    const file = path.join(folder, `generated-${String(index).padStart(4, '0')}.png`);
    fs.writeFileSync(file, pngBytes(generatedPixels(index)));
    return file;
  });
}

// The start of a PNG file whose header claims width × height RGBA pixels, with one row of data.
function pngClaiming(width, height) {
  const png = pngBytes({ data: new Uint8Array(4), width: 1, height: 1, channels: 4 });
  png.writeUInt32BE(width, 16);
  png.writeUInt32BE(height, 20);
  png.writeUInt32BE(crc32(png.subarray(12, 29)), 29); // IHDR's kind and body
  return png;
}

module.exports = {
  repository, tool, samples, zvuiLines, assertToolRecord, pngBytes, pngClaiming, generatedPixels,
  temporaryFolder, writeGenerated,
};
