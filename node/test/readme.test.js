'use strict';
// The README's Node.js example runs and prints what the README shows.
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');

const { repository, temporaryFolder } = require('./support');

test('the README example prints its output', () => {
  const readme = fs.readFileSync(path.join(repository, 'README.md'), 'utf8');
  const section = readme.slice(readme.indexOf('## Node.js: the package'));
  const example = /```js\n([\s\S]*?)```\n\n```text\n([\s\S]*?)```/.exec(section);
  assert.ok(example, 'the Node.js section has an example followed by its output');
  // require('zvuiutil') finds this package, as after npm install ./node in the checkout.
  const modules = path.join(temporaryFolder(), 'node_modules');
  fs.mkdirSync(modules);
  fs.symlinkSync(path.resolve(__dirname, '..'), path.join(modules, 'zvuiutil'));
  const run = spawnSync(process.execPath, ['-e', example[1]], {
    cwd: repository, encoding: 'utf8', env: { ...process.env, NODE_PATH: modules },
  });
  assert.equal(run.stderr, '');
  assert.equal(run.stdout, example[2]);
});
