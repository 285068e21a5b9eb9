'use strict';
// scripts/node-headers.js finds the Node.js headers the addon builds with, or says how to get them.
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');

const { repository } = require('./support');

const script = path.join(repository, 'node', 'scripts', 'node-headers.js');

function run(nodedir) {
  const env = { ...process.env };
  delete env.npm_config_nodedir;
  if (nodedir !== undefined) env.npm_config_nodedir = nodedir;
  return spawnSync(process.execPath, [script], { env, encoding: 'utf8' });
}

test('the headers of the running node, or of npm_config_nodedir', () => {
  const found = run();
  assert.equal(found.status, 0, found.stderr);
  const include = found.stdout.trim();
  assert.equal(include, path.resolve(path.dirname(process.execPath), '..', 'include', 'node'));
  assert.ok(fs.existsSync(path.join(include, 'node_api.h')));

  const prefix = path.resolve(include, '..', '..');
  assert.equal(run(prefix).stdout, `${include}\n`);
});

test('missing headers are an error that names the fix', () => {
  const empty = fs.mkdtempSync(path.join(os.tmpdir(), 'zvui-nodedir-'));
  try {
    const missing = run(empty);
    assert.equal(missing.status, 1);
    assert.equal(missing.stdout, '');
    assert.equal(missing.stderr, 'zvuiutil: the Node.js headers are missing ' +
      `(${path.join(empty, 'include', 'node', 'node_api.h')}); run scripts/install-deps.sh, or ` +
      'set npm_config_nodedir to where include/node is\n');
  } finally {
    fs.rmSync(empty, { recursive: true });
  }
});
