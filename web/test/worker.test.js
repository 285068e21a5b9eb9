// The page stays responsive while the worker analyses, and the module's memory stays bounded
// over many analyses.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { browserSession, samples } from './support.js';

let session;
before(async () => { session = await browserSession(); });
after(async () => session.close());

test('requestAnimationFrame keeps firing, no gap over 50 ms, while the worker analyses 100 images', async () => {
  const { frames, longestGap, analysed } = await session.page.evaluate(async (samples) => {
    const files = await Promise.all(samples.map(async (name) => (await fetch(`/${name}`)).arrayBuffer()));
    const sources = Array.from({ length: 100 }, (_, index) => files[index % files.length]);
    const times = [];
    let running = true;
    const frame = (time) => {
      times.push(time);
      if (running) requestAnimationFrame(frame);
    };
    await new Promise((resolve) => requestAnimationFrame((time) => { frame(time); resolve(); }));
    const results = await window.workerAnalyzer.analyzeMany(sources);
    running = false;
    const gaps = times.slice(1).map((time, index) => time - times[index]);
    return { frames: times.length, longestGap: Math.max(...gaps),
      analysed: results.filter((record) => record.colors).length };
  }, samples);
  assert.equal(analysed, 100);
  assert.ok(frames >= 10, `${frames} frames`);
  assert.ok(longestGap <= 50, `a gap of ${longestGap} ms between frames`);
});

// The bound: after a warm-up of 10 analyses, 1,000 more leave the heap's bytes in use where the
// warm-up left them, and the WebAssembly memory no larger.
test('1,000 analyses leave the module\'s memory where 10 left it', async () => {
  for (const analyzerName of ['analyzer', 'workerAnalyzer']) {
    const { warm, done } = await session.page.evaluate(async (analyzerName) => {
      const analyzer = window[analyzerName];
      const files = await Promise.all(['/samples/emblem-icon.png', '/samples/garden.webp',
        '/samples/storm.jpg'].map(async (url) => (await fetch(url)).arrayBuffer()));
      const bad = new Uint8Array([0x89, 0x50, 0x4e, 0x47]);
      const round = async (count) => {
        for (let i = 0; i < count; i++) {
          await analyzer.analyze(files[i % files.length], { minContrast: 4.5 });
          await analyzer.analyze(bad).catch(() => {});
        }
      };
      await round(10);
      const warm = await analyzer.memoryUsage();
      await round(1000);
      return { warm, done: await analyzer.memoryUsage() };
    }, analyzerName);
    assert.equal(done.heapBytesInUse, warm.heapBytesInUse, analyzerName);
    assert.ok(done.memoryBytes <= warm.memoryBytes, `${analyzerName}: ${JSON.stringify({ warm, done })}`);
  }
});
