// Uses every declaration of index.d.ts as a program would; declarations.test.js compiles it.
import {
  AnalysisError, AnalysisFailure, DEFAULT_MAX_PIXELS, ImageAnalysis, analyze, analyzeMany,
  findImages, version,
} from '..';

async function main(): Promise<void> {
  const record: ImageAnalysis = await analyze('samples/ladybird.jpg', { maxPixels: DEFAULT_MAX_PIXELS });
  const hex: string = record.colors.backgroundColor.hex;
  const level: 'AAA' | 'AA' | 'AA large' | 'fail' = record.accessibilityLevels.textPrimaryColor;
  const share: number = record.dominantColors[0].share;
  const contrast: number = record.contrastWithBackground.textPrimaryShadowColor;
  const accessible: string | undefined = record.accessibleColors?.textPrimaryColor.hex;
  await analyze(new Uint8Array(8), { name: 'upload.png', minContrast: 4.5 });
  await analyze({ data: new Uint8ClampedArray(4), width: 1, height: 1 });
  const found: Array<string | AnalysisFailure> = await findImages(['samples']);
  const libraryVersion: string = version;
  for (const item of await analyzeMany(found, { jobs: 2 })) {
    if (item instanceof AnalysisFailure) console.log(item.file, item.code, item.error);
    else console.log(item.file, item.width, item.height, item.isBackgroundLight);
  }
  try {
    await analyze(Buffer.from('not an image'));
  } catch (error) {
    const failure = error as AnalysisError;
    console.log(failure.code, failure.file, failure.reason, hex, level, share, contrast, accessible,
      libraryVersion);
  }
}

void main();
