// The argument checks of zvuiutil-web, with the Node.js package's errors and wording: a TypeError
// or RangeError whose code is ERR_INVALID_ARG_TYPE, ERR_OUT_OF_RANGE or ERR_INVALID_ARG_VALUE.
// (Appended to the module after emscripten's loader; src/analyzer.js uses them.)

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

function integerAtLeast(name, value, minimum) {
  if (typeof value !== 'number') throw invalidType(name, 'of type number', value);
  if (!Number.isSafeInteger(value) || value < minimum)
    throw outOfRange(name, `an integer >= ${minimum}`, value);
  return value;
}

function isByteArray(value) {
  return value instanceof Uint8Array || value instanceof Uint8ClampedArray;
}

// A checked source: { bytes } for encoded bytes (a view over them, not copied), { blob }, or
// { pixels, width, height }; throws for anything else.
function checkedSource(source, name) {
  if (source instanceof ArrayBuffer) return { bytes: new Uint8Array(source) };
  if (ArrayBuffer.isView(source))
    return { bytes: new Uint8Array(source.buffer, source.byteOffset, source.byteLength) };
  if (typeof Blob !== 'undefined' && source instanceof Blob) return { blob: source };
  if (source === null || typeof source !== 'object' || !isByteArray(source.data))
    throw invalidType(name, 'an ArrayBuffer, a typed array or DataView of an encoded file, a ' +
      'Blob, or an ImageData-like { data, width, height }', source);
  const width = integerAtLeast(`${name}.width`, source.width, 1);
  const height = integerAtLeast(`${name}.height`, source.height, 1);
  if (source.data.length !== width * height * 4)
    throw argumentError(RangeError, 'ERR_INVALID_ARG_VALUE',
      `The property '${name}.data' must hold width × height × 4 = ${width * height * 4} ` +
      `bytes (RGBA). Received ${source.data.length}`);
  return { pixels: source.data, width, height };
}

// The options as the module takes them: name, maxPixels (0 lifts the limit) and minContrast
// (0 for none).
function checkedOptions(options, defaultMaxPixels) {
  if (options === undefined) options = {};
  else if (options === null || typeof options !== 'object')
    throw invalidType('options', 'of type object', options);
  const name = options.name ?? '-';
  if (typeof name !== 'string') throw invalidType('options.name', 'of type string', name);
  const maxPixels = options.maxPixels === undefined ? defaultMaxPixels
    : integerAtLeast('options.maxPixels', options.maxPixels, 0);
  let minContrast = 0;
  if (options.minContrast !== undefined) {
    minContrast = options.minContrast;
    if (typeof minContrast !== 'number')
      throw invalidType('options.minContrast', 'of type number', minContrast);
    if (!(minContrast >= 1 && minContrast <= 21))
      throw outOfRange('options.minContrast', '>= 1 and <= 21', minContrast);
  }
  return { name, maxPixels, minContrast };
}

function checkedSources(sources) {
  if (sources === null || typeof sources !== 'object' ||
      typeof sources[Symbol.iterator] !== 'function')
    throw invalidType('sources', 'an iterable of image sources', sources);
  return Array.from(sources);
}

// The wasmURL option of createAnalyzer and createWorkerAnalyzer as a string ('' when not given).
function checkedWasmURL(options) {
  if (options === undefined) return '';
  if (options === null || typeof options !== 'object')
    throw invalidType('options', 'of type object', options);
  const { wasmURL } = options;
  if (wasmURL === undefined) return '';
  if (typeof wasmURL !== 'string' && !(wasmURL instanceof URL))
    throw invalidType('options.wasmURL', 'of type string or an instance of URL', wasmURL);
  return String(wasmURL);
}
