// zvuiutil-web: image colour analysis in the browser, the zvui tool's records from a WebAssembly
// build of the library.

/** A colour of the record: exact sRGB components in 0..1 and "#RRGGBB" ("#RRGGBBAA" below
 * alpha 1). */
export interface Color {
  red: number;
  green: number;
  blue: number;
  alpha: number;
  hex: string;
}

/** One of the image's dominant colours, with its share of the weight of them all. */
export interface DominantColor extends Color {
  share: number;
}

/** The nine colours of a record, by their JSON names. */
export interface Colors {
  backgroundColor: Color;
  textPrimaryColor: Color;
  textSecondaryColor: Color;
  textPrimaryAlternateColor: Color;
  textSecondaryAlternateColor: Color;
  textPrimaryShadowColor: Color;
  textSecondaryShadowColor: Color;
  textPrimaryAlternateShadowColor: Color;
  textSecondaryAlternateShadowColor: Color;
}

/** The four colours that text is set in. */
export type TextColorName =
  | 'textPrimaryColor'
  | 'textSecondaryColor'
  | 'textPrimaryAlternateColor'
  | 'textSecondaryAlternateColor';

/** The WCAG 2 level a text colour reaches against the background. */
export type AccessibilityLevel = 'AAA' | 'AA' | 'AA large' | 'fail';

/** The record of an analysed image: the zvui tool's JSON object, keys in its order. */
export interface ImageAnalysis {
  /** The path as given, or the name of an in-memory source. */
  file: string;
  /** Pixels, as displayed (orientation applied). */
  width: number;
  height: number;
  colors: Colors;
  isValid: boolean;
  isBackgroundLight: boolean;
  isTextPrimaryLight: boolean;
  isTextSecondaryLight: boolean;
  borderMarginPercentage: number;
  hasBorderMargin: boolean;
  /** The contrast ratio of each colour but the background against the background. */
  contrastWithBackground: Record<Exclude<keyof Colors, 'backgroundColor'>, number>;
  accessibilityLevels: Record<TextColorName, AccessibilityLevel>;
  /** Heaviest first. */
  dominantColors: DominantColor[];
  /** With the minContrast option only: that contrast, and each text colour made to reach it. */
  minContrast?: number;
  accessibleColors?: Record<TextColorName, Color>;
}

/** The code of a failed image: the decoder's refusals, memory running out (an image too large
 * for memory with the pixel limit lifted), or another failure after decoding. */
export type AnalysisErrorCode =
  | 'ERR_ZVUI_CANNOT_READ'
  | 'ERR_ZVUI_UNKNOWN_FORMAT'
  | 'ERR_ZVUI_CORRUPT'
  | 'ERR_ZVUI_TOO_LARGE'
  | 'ERR_ZVUI_OUT_OF_MEMORY'
  | 'ERR_ZVUI_ANALYSIS_FAILED';

/** What analyze rejects with for an image that fails: message "FILE: REASON". */
export interface AnalysisError extends Error {
  code: AnalysisErrorCode;
  file: string;
  /** The zvui tool's reason. */
  reason: string;
}

/** An image that could not be analysed, in its place among the results of analyzeMany: file
 * and error are the zvui tool's JSON object for it. */
export class AnalysisFailure {
  constructor(file: string, error: string, code: AnalysisErrorCode);
  file: string;
  /** The zvui tool's reason. */
  error: string;
  code: AnalysisErrorCode;
}

/** Decoded pixels, as an ImageData holds them: width × height × 4 bytes, RGBA with straight
 * alpha, sRGB, rows top first. They give what a PNG file of the same pixels gives. */
export interface ImageDataLike {
  data: Uint8Array | Uint8ClampedArray;
  width: number;
  height: number;
}

/** The bytes of an encoded PNG, JPEG, WebP or GIF file (an ArrayBuffer, a typed array or a
 * DataView over them, a Blob or File), decoded by the module's own codecs; or decoded pixels.
 * Bytes and pixels are copied when analyze or analyzeMany is called. */
export type ImageSource = ArrayBuffer | ArrayBufferView | Blob | ImageData | ImageDataLike;

export interface AnalysisOptions {
  /** The name of the source in its record and errors; default "-", as the tool names standard
   * input. */
  name?: string;
  /** Refuse images with more pixels than this (0 lifts the limit); default defaultMaxPixels. */
  maxPixels?: number;
  /** Also give each text colour made to reach this contrast ratio (1 to 21), as accessibleColors. */
  minContrast?: number;
}

export interface LoadOptions {
  /** Where zvuiutil.wasm is; default beside zvuiutil.js. */
  wasmURL?: string | URL;
}

/** The module's memory: the WebAssembly memory's size and the bytes its heap holds in use. */
export interface MemoryUsage {
  memoryBytes: number;
  heapBytesInUse: number;
}

export interface Analyzer {
  /** The library's version, which `zvui --version` prints. */
  readonly version: string;
  /** The decoder's default pixel limit. */
  readonly defaultMaxPixels: number;
  /** The record of one image. Rejects with an AnalysisError for an image that fails; with a
   * TypeError or RangeError (code ERR_INVALID_ARG_TYPE, ERR_OUT_OF_RANGE or
   * ERR_INVALID_ARG_VALUE) for bad arguments. */
  analyze(source: ImageSource, options?: AnalysisOptions): Promise<ImageAnalysis>;
  /** The records of many images, in input order, one at a time; an image that fails is an
   * AnalysisFailure in its place. Rejects only for bad arguments. */
  analyzeMany(
    sources: Iterable<ImageSource>,
    options?: AnalysisOptions,
  ): Promise<Array<ImageAnalysis | AnalysisFailure>>;
  memoryUsage(): Promise<MemoryUsage>;
}

export interface WorkerAnalyzer extends Analyzer {
  /** Stops the worker; the calls pending reject, and so do later ones. */
  terminate(): void;
}

/** An analyzer on the calling thread; the module is loaded once for each wasmURL. */
export function createAnalyzer(options?: LoadOptions): Promise<Analyzer>;

/** The same API run in a module Web Worker (worker.js beside zvuiutil.js): the arguments are
 * checked on the calling thread, the analyses run in the worker. */
export function createWorkerAnalyzer(options?: LoadOptions): Promise<WorkerAnalyzer>;

/** What serveWorkerCalls needs of a worker's global scope. */
export interface WorkerScope {
  addEventListener(type: 'message', listener: (event: MessageEvent) => void): void;
  postMessage(message: unknown): void;
}

/** The worker's side of createWorkerAnalyzer, which worker.js runs; not for pages. */
export function serveWorkerCalls(scope: WorkerScope): void;
