// Uses every declaration of index.d.ts as a page would; declarations.test.js compiles it.
import {
  AnalysisError, AnalysisFailure, Analyzer, ImageAnalysis, MemoryUsage, WorkerAnalyzer,
  WorkerScope, createAnalyzer, createWorkerAnalyzer, serveWorkerCalls,
} from '..';

// what worker.js does, in a worker
const serve: (scope: WorkerScope) => void = serveWorkerCalls;

async function main(): Promise<void> {
  const analyzer: Analyzer = await createAnalyzer({ wasmURL: new URL('https://example.org/z.wasm') });
  const bytes = await (await fetch('/samples/ladybird.jpg')).arrayBuffer();
  const record: ImageAnalysis = await analyzer.analyze(bytes, { maxPixels: analyzer.defaultMaxPixels });
  const hex: string = record.colors.backgroundColor.hex;
  const level: 'AAA' | 'AA' | 'AA large' | 'fail' = record.accessibilityLevels.textPrimaryColor;
  const share: number = record.dominantColors[0].share;
  const contrast: number = record.contrastWithBackground.textPrimaryShadowColor;
  const accessible: string | undefined = record.accessibleColors?.textPrimaryColor.hex;
  await analyzer.analyze(new DataView(bytes), { name: 'upload.png', minContrast: 4.5 });
  await analyzer.analyze(new Blob([bytes]));
  await analyzer.analyze(new ImageData(1, 1));
  await analyzer.analyze({ data: new Uint8ClampedArray(4), width: 1, height: 1 });
  const worker: WorkerAnalyzer = await createWorkerAnalyzer();
  for (const item of await worker.analyzeMany([bytes, new Uint8Array(bytes)], { minContrast: 7 })) {
    if (item instanceof AnalysisFailure) console.log(item.file, item.code, item.error);
    else console.log(item.file, item.width, item.height, item.isBackgroundLight);
  }
  const memory: MemoryUsage = await worker.memoryUsage();
  try {
    await worker.analyze(new TextEncoder().encode('not an image'));
  } catch (error) {
    const failure = error as AnalysisError;
    console.log(failure.code, failure.file, failure.reason, hex, level, share, contrast, accessible,
      memory.memoryBytes, memory.heapBytesInUse, analyzer.version);
  }
  worker.terminate();
  console.log(serve.length);
}

main();
