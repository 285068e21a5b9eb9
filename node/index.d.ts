// Image colour analysis over the ZVUIUtil library: the records of the zvui tool, computed off the
// JavaScript thread.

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

/** An image that could not be analysed, in its place among the results of analyzeMany and
 * findImages: file and error are the zvui tool's JSON object for it. */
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

/** A path (without NUL bytes), the bytes of an encoded PNG, JPEG, WebP, GIF or AVIF file, or
 * decoded pixels. The bytes are copied when analyze or analyzeMany is called: changing,
 * transferring or detaching their ArrayBuffer afterwards does not affect the result. */
export type ImageSource = string | Uint8Array | ImageDataLike;

export interface AnalysisOptions {
  /** Refuse images with more pixels than this (0 lifts the limit); default DEFAULT_MAX_PIXELS. */
  maxPixels?: number;
  /** Also give each text colour made to reach this contrast ratio (1 to 21), as accessibleColors. */
  minContrast?: number;
}

export interface AnalyzeOptions extends AnalysisOptions {
  /** The name of an in-memory source in its record and errors; default "<bytes>" or "<pixels>". */
  name?: string;
}

export interface AnalyzeManyOptions extends AnalysisOptions {
  /** Images analysed at once, on threads of their own (never more than there are images); 0,
   * the default, is one per core. */
  jobs?: number;
}

/** The decoder's default pixel limit. */
export const DEFAULT_MAX_PIXELS: number;

/** The library's version, which `zvui --version` prints. */
export const version: string;

/** Analyses one image on libuv's thread pool. Rejects with an AnalysisError for an image that
 * cannot be read, has an unknown format, is corrupt or too large, or runs out of memory; with a
 * TypeError or RangeError (code ERR_INVALID_ARG_TYPE, ERR_OUT_OF_RANGE or ERR_INVALID_ARG_VALUE,
 * the last one also for a path with a NUL byte) for bad arguments. */
export function analyze(source: ImageSource, options?: AnalyzeOptions): Promise<ImageAnalysis>;

/** Analyses many images in parallel off the JavaScript thread; the results are in input order,
 * an image that fails an AnalysisFailure in its place (an AnalysisFailure given, from findImages,
 * stays as it is). Rejects only for bad arguments. */
export function analyzeMany(
  sources: Iterable<ImageSource | AnalysisFailure>,
  options?: AnalyzeManyOptions,
): Promise<Array<ImageAnalysis | AnalysisFailure>>;

/** Expands paths as the zvui tool does, in order: a regular file is taken whatever its name; a
 * folder is searched recursively for .png, .jpg, .jpeg, .jpe and .webp files (any case), sorted
 * by path. A path that yields none is an AnalysisFailure (ERR_ZVUI_CANNOT_READ) in its place. */
export function findImages(paths: Iterable<string>): Promise<Array<string | AnalysisFailure>>;
