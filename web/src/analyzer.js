// The API of zvuiutil-web (README.md, index.d.ts), appended to the module after emscripten's
// loader (createZVUIModule) and src/arguments.js. The module's own codecs decode the bytes and its
// service gives the zvui tool's JSON line for them, parsed here.

// An image that could not be analysed, in its place among analyzeMany's results: `file` and
// `error` are the zvui tool's JSON object for it, `code` the code analyze's rejection carries.
class AnalysisFailure {
  constructor(file, error, code) {
    this.file = file;
    this.error = error;
    this.code = code;
  }
}

function analysisError(failure) {
  const error = new Error(`${failure.file}: ${failure.error}`);
  error.code = failure.code;
  error.file = failure.file;
  error.reason = failure.error;
  return error;
}

// The module, loaded once for each location of its .wasm file.
const loadedModules = new Map();
function loadModule(options) {
  const key = checkedWasmURL(options);
  if (!loadedModules.has(key)) {
    const settings = key ? { locateFile: (file) => (file.endsWith('.wasm') ? key : file) } : {};
    const loading = createZVUIModule(settings);
    loading.catch(() => loadedModules.delete(key));
    loadedModules.set(key, loading);
  }
  return loadedModules.get(key);
}

// The bytes of a Blob; a Blob that cannot be read (a File removed since it was picked) is the
// tool's unreadable file.
async function blobBytes(blob, name) {
  try {
    return new Uint8Array(await blob.arrayBuffer());
  } catch (error) {
    throw analysisError(new AnalysisFailure(name, String(error?.message ?? error),
      'ERR_ZVUI_CANNOT_READ'));
  }
}

// The record of a checked source, or an AnalysisFailure: synchronous, on this thread. The bytes
// are copied into the module's memory for the call.
function analyzeOnModule(module, source, options) {
  const bytes = source.bytes ?? source.pixels;
  const address = module.allocate(bytes.length);
  if (address === 0)
    return new AnalysisFailure(options.name, 'out of memory', 'ERR_ZVUI_OUT_OF_MEMORY');
  try {
    module.HEAPU8.set(bytes, address);
    const { json, code } = source.bytes
      ? module.analyzeBytes(address, bytes.length, options.name, options.maxPixels,
        options.minContrast)
      : module.analyzePixels(address, source.width, source.height, options.name,
        options.maxPixels, options.minContrast);
    const record = JSON.parse(json);
    return code === undefined ? record : new AnalysisFailure(record.file, record.error, code);
  } finally {
    module.release(address);
  }
}

// The record of a checked source, rejecting for a failure.
async function analyzeChecked(module, source, options) {
  const bytes = source.blob ? { bytes: await blobBytes(source.blob, options.name) } : source;
  const result = analyzeOnModule(module, bytes, options);
  if (result instanceof AnalysisFailure) throw analysisError(result);
  return result;
}

// The results of checked sources in order, each failure an AnalysisFailure in its place.
async function analyzeManyChecked(module, sources, options) {
  const results = [];
  for (const source of sources) {
    try {
      results.push(await analyzeChecked(module, source, options));
    } catch (error) {
      if (error?.reason === undefined) throw error;
      results.push(new AnalysisFailure(error.file, error.reason, error.code));
    }
  }
  return results;
}

function memoryUsageOf(module) {
  return { memoryBytes: module.HEAPU8.length, heapBytesInUse: module.heapBytesInUse() };
}

// An analyzer over a loaded module, on the calling thread.
class Analyzer {
  #module;

  constructor(module) {
    this.#module = module;
    this.version = module.version();
    this.defaultMaxPixels = module.defaultMaxPixels();
  }

  async analyze(source, options) {
    const checked = checkedSource(source, 'source');
    return analyzeChecked(this.#module, checked, checkedOptions(options, this.defaultMaxPixels));
  }

  async analyzeMany(sources, options) {
    const given = checkedSources(sources);
    const checked = checkedOptions(options, this.defaultMaxPixels);
    return analyzeManyChecked(this.#module,
      given.map((source, index) => checkedSource(source, `sources[${index}]`)), checked);
  }

  // The module's memory: the WebAssembly memory's size and the bytes its heap holds.
  async memoryUsage() {
    return memoryUsageOf(this.#module);
  }
}

async function createAnalyzer(options) {
  return new Analyzer(await loadModule(options));
}

// What the worker sends back for a thrown error, and the error it stands for.
function errorMessage(error) {
  return { name: error?.name ?? 'Error', message: String(error?.message ?? error),
    code: error?.code, file: error?.file, reason: error?.reason };
}
function errorFromMessage(message) {
  const ErrorClass = { TypeError, RangeError }[message.name] ?? Error;
  const error = new ErrorClass(message.message);
  for (const key of ['code', 'file', 'reason'])
    if (message[key] !== undefined) error[key] = message[key];
  return error;
}

// A checked source as the worker receives it: bytes and pixels copied (only the view's own
// bytes) and transferred, a Blob as it is.
function transferable(source) {
  if (source.blob) return [source, []];
  const copied = { ...source };
  if (source.bytes) copied.bytes = source.bytes.slice();
  else copied.pixels = new Uint8ClampedArray(source.pixels);
  return [copied, [(copied.bytes ?? copied.pixels).buffer]];
}

// The analyzer's API, run in a module Web Worker (worker.js): the arguments are checked here,
// the analysis runs there.
class WorkerAnalyzer {
  #worker;
  #pending = new Map();
  #next = 0;
  #failure = null;

  constructor(worker, ready) {
    this.#worker = worker;
    Object.assign(this, ready);
    worker.addEventListener('message', ({ data }) => {
      const pending = this.#pending.get(data.id);
      if (!pending) return;
      this.#pending.delete(data.id);
      if (data.error) pending.reject(errorFromMessage(data.error));
      else pending.resolve(data.result);
    });
    worker.addEventListener('error', (event) => {
      event.preventDefault?.();
      this.#fail(new Error(`the analysis worker failed: ${event.message ?? 'unknown error'}`));
    });
  }

  #fail(error) {
    this.#failure = error;
    for (const { reject } of this.#pending.values()) reject(error);
    this.#pending.clear();
  }

  #call(method, args, transfer) {
    if (this.#failure) return Promise.reject(this.#failure);
    const id = this.#next++;
    return new Promise((resolve, reject) => {
      this.#pending.set(id, { resolve, reject });
      this.#worker.postMessage({ id, method, args }, transfer);
    });
  }

  async analyze(source, options) {
    const [sent, transfer] = transferable(checkedSource(source, 'source'));
    const checked = checkedOptions(options, this.defaultMaxPixels);
    return this.#call('analyze', [sent, checked], transfer);
  }

  async analyzeMany(sources, options) {
    const given = checkedSources(sources);
    const checked = checkedOptions(options, this.defaultMaxPixels);
    const sent = [], transfer = [];
    given.forEach((source, index) => {
      const [copy, buffers] = transferable(checkedSource(source, `sources[${index}]`));
      sent.push(copy);
      transfer.push(...buffers);
    });
    const results = await this.#call('analyzeMany', [sent, checked], transfer);
    return results.map((item) => (item.failure
      ? new AnalysisFailure(item.failure.file, item.failure.error, item.failure.code) : item));
  }

  async memoryUsage() {
    return this.#call('memoryUsage', [], []);
  }

  // Stops the worker; what is pending rejects.
  terminate() {
    this.#worker.terminate();
    this.#fail(new Error('the analysis worker was terminated'));
  }
}

async function createWorkerAnalyzer(options) {
  const wasmURL = checkedWasmURL(options);
  const worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });
  const ready = await new Promise((resolve, reject) => {
    worker.addEventListener('message', ({ data }) => {
      if (data.ready) resolve(data.ready);
      else if (data.loadError) reject(errorFromMessage(data.loadError));
    }, { once: true });
    worker.addEventListener('error', (event) => {
      reject(new Error(`the analysis worker failed to start: ${event.message ?? 'unknown error'}`));
    }, { once: true });
    worker.postMessage({ load: { wasmURL } });
  }).catch((error) => {
    worker.terminate();
    throw error;
  });
  return new WorkerAnalyzer(worker, ready);
}

// The worker's side (worker.js): loads the module, then answers the calls with checked
// arguments.
function serveWorkerCalls(scope) {
  let module;
  scope.addEventListener('message', async ({ data }) => {
    if (data.load) {
      try {
        module = await loadModule({ wasmURL: data.load.wasmURL || undefined });
        scope.postMessage({ ready: { version: module.version(),
          defaultMaxPixels: module.defaultMaxPixels() } });
      } catch (error) {
        scope.postMessage({ loadError: errorMessage(error) });
      }
      return;
    }
    const { id, method, args } = data;
    try {
      let result;
      if (method === 'analyze') result = await analyzeChecked(module, ...args);
      else if (method === 'analyzeMany') {
        result = (await analyzeManyChecked(module, ...args)).map((item) =>
          (item instanceof AnalysisFailure ? { failure: { ...item } } : item));
      } else result = memoryUsageOf(module);
      scope.postMessage({ id, result });
    } catch (error) {
      scope.postMessage({ id, error: errorMessage(error) });
    }
  });
}

export { createAnalyzer, createWorkerAnalyzer, AnalysisFailure, serveWorkerCalls };
