// Pixels (an ImageData or { data, width, height } of straight RGBA) give what the Node.js
// package gives for them: the tool's record of a PNG file of the same pixels.
import { after, before, test } from 'node:test';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { assertToolRecord, browserSession, nodeSupport, zvuiLines } from './support.js';

const { generatedPixels, pngBytes } = nodeSupport;
// RGBA pixels of the Node.js tests' generator (its RGB images given an alpha of 255).
const images = Array.from({ length: 24 }, (_, index) => {
  const { data, width, height, channels } = generatedPixels(index);
  const rgba = new Uint8Array(width * height * 4).fill(255);
  for (let i = 0; i < width * height; i++) rgba.set(data.subarray(i * channels, i * channels + 3), i * 4);
  if (channels === 4) for (let i = 0; i < width * height; i++) rgba[i * 4 + 3] = data[i * 4 + 3];
  return { data: rgba, width, height };
});
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zvuiutil-web-pixels-'));
const files = images.map((image, index) => {
  const file = path.join(folder, `pixels-${index}.png`);
  fs.writeFileSync(file, pngBytes({ ...image, channels: 4 }));
  return file;
});
const lines = zvuiLines(files);

let session;
before(async () => { session = await browserSession(); });
after(async () => session.close());

test('pixels give the record of a PNG file of them, as ImageData and as { data, width, height }', async () => {
  for (const [kind, analyzerName] of [['imageData', 'analyzer'], ['object', 'analyzer'],
    ['imageData', 'workerAnalyzer'], ['object', 'workerAnalyzer']]) {
    const results = await session.page.evaluate(async (images, names, kind, analyzerName) => {
      const results = [];
      for (const [index, { data, width, height }] of images.entries()) {
        const bytes = Uint8ClampedArray.from(Object.values(data));
        const source = kind === 'imageData' ? new ImageData(bytes, width, height)
          : { data: new Uint8Array(bytes.buffer), width, height };
        results.push(await window[analyzerName].analyze(source, { name: names[index] }));
      }
      return results;
    }, images.map((image) => ({ ...image, data: Array.from(image.data) })), files, kind,
    analyzerName);
    results.forEach((result, index) => assertToolRecord(result, lines[index]));
  }
  session.page.assertNoErrors();
});
