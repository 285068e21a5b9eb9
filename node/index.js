'use strict';
// Image colour analysis over the ZVUIUtil library: the records of the zvui tool, computed off the
// JavaScript thread. The addon (src/) does the work; this file checks the arguments, throwing
// Node's usual TypeError and RangeError codes, and parses the addon's JSON lines.
const os = require('node:os');
const path = require('node:path');
const { inspect, types } = require('node:util');

const native = require(path.join(__dirname, 'build', 'Release', 'zvuiutil.node'));

const DEFAULT_MAX_PIXELS = native.defaultMaxPixels;
// The library's version, as `zvui --version` prints it.
const { version } = native;

// An image that could not be analysed, in its place among analyzeMany's results (or
// findImages'): `file` and `error` are the zvui tool's JSON object for it, `code` the code
// analyze's rejection carries.
class AnalysisFailure {
  constructor(file, error, code) {
    this.file = file;
    this.error = error;
    this.code = code;
  }
}

function argumentError(ErrorClass, code, message) {
  const error = new ErrorClass(message);
  error.code = code;
  return error;
}

function describe(value) {
  if (value === null) return 'null';
  if (typeof value === 'object') return `an instance of ${value.constructor?.name ?? 'Object'}`;
  return `type ${typeof value} (${String(value)})`;
}

function invalidType(name, expected, value) {
  return argumentError(TypeError, 'ERR_INVALID_ARG_TYPE',
    `The "${name}" argument must be ${expected}. Received ${describe(value)}`);
}

function outOfRange(name, expected, value) {
  return argumentError(RangeError, 'ERR_OUT_OF_RANGE',
    `The value of "${name}" is out of range. It must be ${expected}. Received ${String(value)}`);
}

// A path as fs takes it: a NUL byte would cut it short.
function checkedPath(name, value) {
  if (value.includes('\0')) {
    let received = inspect(value);
    if (received.length > 128) received = `${received.slice(0, 128)}...`;
    throw argumentError(TypeError, 'ERR_INVALID_ARG_VALUE',
      `The argument '${name}' must be a string without null bytes. Received ${received}`);
  }
  return value;
}

function integerAtLeast(name, value, minimum) {
  if (typeof value !== 'number') throw invalidType(name, 'of type number', value);
  if (!Number.isSafeInteger(value) || value < minimum)
    throw outOfRange(name, `an integer >= ${minimum}`, value);
  return value;
}

function isByteArray(value) {
  return types.isUint8Array(value) || types.isUint8ClampedArray(value);
}

// The source as the addon takes it; throws for anything else.
function checkedSource(source, name) {
  if (typeof source === 'string') return checkedPath(name, source);
  if (types.isUint8Array(source)) return source;
  if (source === null || typeof source !== 'object' || !isByteArray(source.data))
    throw invalidType(name, 'a path (string), a Uint8Array or Buffer of an encoded file, or ' +
      'an ImageData-like { data, width, height }', source);
  const width = integerAtLeast(`${name}.width`, source.width, 1);
  const height = integerAtLeast(`${name}.height`, source.height, 1);
  if (source.data.length !== width * height * 4)
    throw argumentError(RangeError, 'ERR_INVALID_ARG_VALUE',
      `The property '${name}.data' must hold width × height × 4 = ${width * height * 4} ` +
      `bytes (RGBA). Received ${source.data.length}`);
  return { data: source.data, width, height };
}

function checkedOptions(options) {
  if (options === undefined) return {};
  if (options === null || typeof options !== 'object')
    throw invalidType('options', 'of type object', options);
  return options;
}

function maxPixelsOption(options) {
  return options.maxPixels === undefined ? DEFAULT_MAX_PIXELS
    : integerAtLeast('options.maxPixels', options.maxPixels, 0);
}

// The addon's 0 stands for no minContrast.
function minContrastOption(options) {
  const value = options.minContrast;
  if (value === undefined) return 0;
  if (typeof value !== 'number') throw invalidType('options.minContrast', 'of type number', value);
  if (!(value >= 1 && value <= 21)) throw outOfRange('options.minContrast', '>= 1 and <= 21', value);
  return value;
}

async function analyze(source, options) {
  const checked = checkedOptions(options);
  const image = checkedSource(source, 'source');
  const name = checked.name ?? '';
  if (typeof name !== 'string') throw invalidType('options.name', 'of type string', name);
  return JSON.parse(await native.analyze(image, maxPixelsOption(checked),
    minContrastOption(checked), name));
}

async function analyzeMany(sources, options) {
  const checked = checkedOptions(options);
  if (sources === null || typeof sources !== 'object' || typeof sources[Symbol.iterator] !== 'function')
    throw invalidType('sources', 'an iterable of image sources', sources);
  const given = Array.from(sources);
  const jobs = checked.jobs === undefined ? 0 : integerAtLeast('options.jobs', checked.jobs, 0);
  const maxPixels = maxPixelsOption(checked);
  const minContrast = minContrastOption(checked);
  const images = [];
  given.forEach((source, index) => {
    if (!(source instanceof AnalysisFailure))
      images.push(checkedSource(source, `sources[${index}]`));
  });
  // jobs 0, as the tool's --jobs 0, is one thread per core
  const [lines, codes] = await native.analyzeMany(images, jobs || os.availableParallelism(),
    maxPixels, minContrast);
  let next = 0;
  return given.map((source) => {
    if (source instanceof AnalysisFailure) return source;
    const index = next++;
    const record = JSON.parse(lines[index]);
    return codes[index] === undefined ? record
      : new AnalysisFailure(record.file, record.error, codes[index]);
  });
}

async function findImages(paths) {
  if (paths === null || typeof paths !== 'object' || typeof paths[Symbol.iterator] !== 'function')
    throw invalidType('paths', 'an iterable of strings', paths);
  const given = Array.from(paths);
  given.forEach((item, index) => {
    if (typeof item !== 'string') throw invalidType(`paths[${index}]`, 'of type string', item);
    checkedPath(`paths[${index}]`, item);
  });
  const [found, reasons] = await native.findImages(given);
  return found.map((file, index) => reasons[index] === undefined ? file
    : new AnalysisFailure(file, reasons[index], 'ERR_ZVUI_CANNOT_READ'));
}

module.exports = {
  analyze, analyzeMany, findImages, AnalysisFailure, DEFAULT_MAX_PIXELS, version,
};
