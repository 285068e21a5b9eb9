'use strict';
// The analysis runs off the JavaScript thread: timers keep firing while it works.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');

const zvuiutil = require('..');
const { samples, temporaryFolder } = require('./support');

test('a timer keeps firing while analyzeMany works on a folder', async () => {
  const folder = temporaryFolder();
  for (let copy = 0; copy < 4; copy++)
    for (const file of samples)
      fs.copyFileSync(file, path.join(folder, `${copy}-${path.basename(file)}`));
  const images = await zvuiutil.findImages([folder]);
  assert.equal(images.length, 4 * samples.length);
  let ticks = 0;
  const timer = setInterval(() => { ticks++; }, 1);
  const results = await zvuiutil.analyzeMany(images, { jobs: 1 });
  const ticksWhileWorking = ticks;
  clearInterval(timer);
  assert.equal(results.filter((r) => r instanceof zvuiutil.AnalysisFailure).length, 0);
assert.ok(ticksWhileWorking >= 10, `the timer fired ${ticksWhileWorking} times`);
});
