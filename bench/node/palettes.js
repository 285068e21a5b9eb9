'use strict';
// Times zvuiutil's analyzeMany against the most used JavaScript palette libraries, in one Node
// process, on one folder of images: each library on its own file-path entry point, one image at
// a time; zvuiutil with one job, then with one job per core. Prints images per second, zvuiutil's
// speed-up over each library, and on how many images each failed (threw) or gave no colour.
// Usage: node palettes.js FOLDER [ROUNDS]. With --only NAME (zvuiutil, or a library's name) it
// runs that one once over the folder and prints its line only, for timing whole processes.
const os = require('node:os');
const { performance } = require('node:perf_hooks');
const { promisify } = require('node:util');

const zvuiutil = require('zvuiutil');
const { Vibrant } = require('node-vibrant/node');
const colorthief = require('colorthief');
const getImageColors = require('get-image-colors');
const { extractColors } = require('extract-colors');
const getPixels = promisify(require('get-pixels'));
const { getAverageColor } = require('fast-average-color-node');
const sharp = require('sharp');

// colorthief and fast-average-color-node decode with sharp, whose libvips would otherwise use
// every core: one thread, as zvuiutil's one job.
sharp.concurrency(1);

// Each library's result for one file: true when it gave at least one colour.
const libraries = {
  'node-vibrant': async (file) => {
    const palette = await Vibrant.from(file).getPalette();
    return Object.values(palette).some((swatch) => swatch !== null);
  },
  colorthief: async (file) => {
    const palette = await colorthief.getPalette(file);
    return Array.isArray(palette) && palette.length > 0;
  },
  'get-image-colors': async (file) => (await getImageColors(file)).length > 0,
  // It takes pixels in Node.js; get-pixels reads the file, as its documentation shows.
  'extract-colors': async (file) => {
    const pixels = await getPixels(file);
    const [width, height] = pixels.shape;
    const { buffer, byteOffset, length } = pixels.data;
    const data = new Uint8ClampedArray(buffer, byteOffset, length);
    return (await extractColors({ data, width, height })).length > 0;
  },
  'fast-average-color-node': async (file) => {
    const color = await getAverageColor(file);
    return !color.error && Array.isArray(color.value);
  },
};

// Seconds for `run` over the files, the files it failed on (it threw) and those it gave no colour
// for.
async function timeLibrary(run, files) {
  let failed = 0, empty = 0;
  const start = performance.now();
  for (const file of files) {
    try {
      if (!(await run(file))) empty++;
    } catch {
      failed++;
    }
  }
  return { seconds: (performance.now() - start) / 1000, failed, empty };
}

async function timeAnalyzeMany(files, jobs) {
  const start = performance.now();
  const results = await zvuiutil.analyzeMany(files, { jobs });
  const seconds = (performance.now() - start) / 1000;
  const failed = results.filter((r) => r instanceof zvuiutil.AnalysisFailure).length;
  return { seconds, failed, empty: 0 };
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function runOnly(name, files) {
  const counts = name === 'zvuiutil' ? await timeAnalyzeMany(files, 1)
    : await timeLibrary(libraries[name], files);
  console.log(`${name}: ${(files.length / counts.seconds).toFixed(2)} images/s, ` +
    `${counts.failed} failed, ${counts.empty} empty`);
}

async function main() {
  const args = process.argv.slice(2);
  const only = args[0] === '--only' ? args.splice(0, 2)[1] : undefined;
  const [folder, roundsText = '1'] = args;
  if (!folder || (only !== undefined && only !== 'zvuiutil' && !(only in libraries)))
    throw new Error('usage: node palettes.js [--only NAME] FOLDER [ROUNDS]');
  const rounds = Number(roundsText);
  const files = (await zvuiutil.findImages([folder])).filter((f) => typeof f === 'string');
  if (only !== undefined) return runOnly(only, files);
  const cores = os.availableParallelism();
  console.log(`${files.length} images in ${folder}; ${rounds} round(s), median; load average ` +
    `${os.loadavg().map((l) => l.toFixed(2)).join(' ')} on ${cores} cores`);
  const warmUp = files.slice(0, 3);
  for (const run of Object.values(libraries)) await timeLibrary(run, warmUp);
  await zvuiutil.analyzeMany(warmUp, { jobs: 1 });

  // Rounds alternate between the contenders, so that a drift in the machine's speed touches all.
  const seconds = { zvuiutil: [], ...Object.fromEntries(Object.keys(libraries).map((n) => [n, []])) };
  const counts = {};
  for (let round = 0; round < rounds; round++) {
    const ours = await timeAnalyzeMany(files, 1);
    seconds.zvuiutil.push(ours.seconds);
    counts.zvuiutil = ours;
    for (const [name, run] of Object.entries(libraries)) {
      const theirs = await timeLibrary(run, files);
      seconds[name].push(theirs.seconds);
      counts[name] = theirs;
    }
  }
  const rate = (name) => files.length / median(seconds[name]);
  const row = (label, name, ratio) => console.log(`${label.padEnd(28)} ` +
    `${rate(name).toFixed(2).padStart(9)} images/s ${ratio.padStart(8)} ` +
    `${String(counts[name].failed).padStart(7)} ${String(counts[name].empty).padStart(6)}`);
  console.log(`${''.padEnd(28)} ${''.padStart(18)} ${'zvuiutil'.padStart(8)} ${'failed'.padStart(7)} ` +
    `${'empty'.padStart(6)}`);
  row('zvuiutil analyzeMany, 1 job', 'zvuiutil', '');
  for (const name of Object.keys(libraries))
    row(name, name, `${(rate('zvuiutil') / rate(name)).toFixed(2)}x`);
  const all = [];
  for (let round = 0; round < rounds; round++) all.push((await timeAnalyzeMany(files, cores)).seconds);
  console.log(`zvuiutil analyzeMany, ${cores} jobs: ${(files.length / median(all)).toFixed(2)} ` +
    `images/s (${(median(seconds.zvuiutil) / median(all)).toFixed(2)}x one job)`);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
