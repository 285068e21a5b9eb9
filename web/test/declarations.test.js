// index.d.ts declares every export of the module, and a page's program using them all compiles
// against it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const packageDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

test('the declarations name exactly the exports', async () => {
  const declarations = fs.readFileSync(path.join(packageDir, 'index.d.ts'), 'utf8');
  const declared = [...declarations.matchAll(/^export (?:const|function|class) (\w+)/gm)]
    .map((match) => match[1]);
  const module = await import(path.join(packageDir, 'dist', 'zvuiutil.js'));
  const exported = Object.keys(module).filter((name) => name !== 'default');
  assert.deepEqual(declared.sort(), exported.sort());
});

test('a page\'s program using every declaration compiles in strict mode', () => {
  const compiler = createRequire(import.meta.url).resolve('typescript/bin/tsc');
  const run = spawnSync(process.execPath, [compiler, '--noEmit', '--strict', '--target', 'es2022',
    '--module', 'es2022', '--moduleResolution', 'node', '--lib', 'es2022,dom,dom.iterable',
    path.join(packageDir, 'test', 'usage.ts')],
  { encoding: 'utf8', cwd: packageDir });
  assert.equal(run.status, 0, run.stdout + run.stderr);
});
