'use strict';
// index.d.ts declares every export, and a program using them all compiles against it.
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');

const zvuiutil = require('..');

const packageDir = path.resolve(__dirname, '..');

test('the declarations name exactly the exports', () => {
  const declarations = fs.readFileSync(path.join(packageDir, 'index.d.ts'), 'utf8');
  const declared = [...declarations.matchAll(/^export (?:const|function|class) (\w+)/gm)]
    .map((match) => match[1]);
  assert.deepStrictEqual(declared.sort(), Object.keys(zvuiutil).sort());
});

test('a program using every declaration compiles in strict mode', () => {
  const compiler = require.resolve('typescript/bin/tsc');
  const run = spawnSync(process.execPath, [compiler, '--noEmit', '--strict', '--types', 'node',
    '--target', 'es2022', '--module', 'commonjs', path.join(__dirname, 'usage.ts')],
  { encoding: 'utf8', cwd: packageDir });
  assert.equal(run.status, 0, run.stdout + run.stderr);
});
