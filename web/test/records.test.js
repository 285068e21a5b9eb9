// The module's records are the tool's, parsed, for the samples and for a file of each format and
// kind: from bytes, from Blobs, in the worker, with minContrast.
import { after, before, describe, test } from 'node:test';
import path from 'node:path';
import { assertToolRecord, browserSession, samples, writeFormatMatrix, zvuiLines } from './support.js';

const matrix = writeFormatMatrix();
// Each file: the URL the page fetches and the name of the tool's record.
const files = [
  ...samples.map((name) => ({ url: `/${name}`, name })),
  ...matrix.files.map((file) => ({ url: `/extra/matrix/${file}`, name: path.join(matrix.folder, file) })),
];

let session;
before(async () => { session = await browserSession({ matrix: matrix.folder }); });
after(async () => session.close());

// What the page's analyzer gives for each file, fetched as `kind` ('bytes', 'blob', 'view':
// a Uint8Array over the middle of a larger buffer, or 'dataview').
function analyzeInPage(kind, analyzerName, options = {}) {
  return session.page.evaluate(async (files, kind, analyzerName, options) => {
    const analyzer = window[analyzerName];
    const results = [];
    for (const { url, name } of files) {
      const response = await fetch(url);
      let source;
      if (kind === 'blob') source = await response.blob();
      else {
        const bytes = new Uint8Array(await response.arrayBuffer());
        if (kind === 'bytes') source = bytes.buffer;
        else {
          const larger = new Uint8Array(bytes.length + 20).fill(7);
          larger.set(bytes, 11);
          source = kind === 'view' ? larger.subarray(11, 11 + bytes.length)
            : new DataView(larger.buffer, 11, bytes.length);
        }
      }
      results.push(await analyzer.analyze(source, { name, ...options }));
    }
    return results;
  }, files, kind, analyzerName, options);
}

describe('records equal the tool\'s', () => {
  const lines = zvuiLines(files.map(({ name }) => name));
  const cases = [
    ['an ArrayBuffer', 'bytes', 'analyzer'],
    ['a Uint8Array over part of a buffer', 'view', 'analyzer'],
    ['a DataView', 'dataview', 'analyzer'],
    ['a Blob', 'blob', 'analyzer'],
    ['an ArrayBuffer, in the worker', 'bytes', 'workerAnalyzer'],
    ['a Blob, in the worker', 'blob', 'workerAnalyzer'],
  ];
  for (const [label, kind, analyzerName] of cases) {
    test(`from ${label}`, async () => {
      const results = await analyzeInPage(kind, analyzerName);
      results.forEach((result, index) => assertToolRecord(result, lines[index]));
    });
  }

  test('with minContrast, as --min-contrast', async () => {
    const contrastLines = zvuiLines(files.map(({ name }) => name), '--min-contrast', '4.5');
    const results = await analyzeInPage('bytes', 'workerAnalyzer', { minContrast: 4.5 });
    results.forEach((result, index) => assertToolRecord(result, contrastLines[index]));
  });

  test('analyzeMany in order, in both analyzers, named "-" as standard input is', async () => {
    const expected = lines.map((line) => JSON.stringify({ ...JSON.parse(line), file: '-' }));
    for (const analyzerName of ['analyzer', 'workerAnalyzer']) {
      const results = await session.page.evaluate(async (files, analyzerName) => {
        const blobs = await Promise.all(files.map(async ({ url }) => (await fetch(url)).blob()));
        return window[analyzerName].analyzeMany(blobs);
      }, files, analyzerName);
      results.forEach((result, index) => assertToolRecord(result, expected[index]));
    }
    session.page.assertNoErrors();
  });
});
