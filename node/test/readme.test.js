'use strict';
// The README's Node.js example runs and prints what the README shows.
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');

const { repository } = require('./support');

test('the README example prints its output', () => {
  const readme = fs.readFileSync(path.join(repository, 'README.md'), 'utf8');
  const section = readme.slice(readme.indexOf('## Node.js: the package'));
  const example = /```js\n([\s\S]*?)```\n\n```text\n([\s\S]*?)```/.exec(section);
  assert.ok(example, 'the Node.js section has an example followed by its output');
  // run from the checkout: require('./node') is this package
  const run = spawnSync(process.execPath, ['-e', example[1]], { cwd: repository, encoding: 'utf8' });
  assert.equal(run.stderr, '');
  assert.equal(run.stdout, example[2]);
});
