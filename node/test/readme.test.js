'use strict';
// The package page's example runs and prints what the page shows; package.json points to the page.
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');

const { repository } = require('./support');

test('the page example prints its output', () => {
  const page = fs.readFileSync(path.join(repository, 'node', 'README.md'), 'utf8');
  const example = /```js\n([\s\S]*?)```\n\n```text\n([\s\S]*?)```/.exec(page);
  assert.ok(example, 'the page has an example followed by its output');
  // run from the checkout: require('./node') is this package
  const run = spawnSync(process.execPath, ['-e', example[1]], { cwd: repository, encoding: 'utf8' });
  assert.equal(run.stderr, '');
  assert.equal(run.stdout, example[2]);
});

test('package.json names the page and ships it', () => {
  const metadata = JSON.parse(fs.readFileSync(path.join(repository, 'node', 'package.json'), 'utf8'));
  assert.equal(metadata.readme, 'README.md');
  assert.deepEqual(metadata.files, ['index.js', 'index.d.ts', 'scripts/', 'README.md']);
});
