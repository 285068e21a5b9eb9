// The example of README.md prints, in a page, the output that follows it there.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { browserSession, repository } from './support.js';

const readme = fs.readFileSync(path.join(repository, 'web', 'README.md'), 'utf8');
const example = readme.slice(readme.indexOf('## Example'));
const code = /```js\n([\s\S]*?)```/.exec(example)[1];
const output = /```text\n([\s\S]*?)```/.exec(example)[1];

let session;
before(async () => { session = await browserSession(); });
after(async () => session.close());

test('the README example prints its output', async () => {
  const { page } = session;
  const printed = [];
  page.on('console', (message) => { if (message.type() === 'log') printed.push(message.text()); });
  await page.evaluate(() => { window.exampleDone = false; });
  await page.addScriptTag({ type: 'module',
    content: `${code}\nwindow.exampleDone = true;` });
  await page.waitForFunction(() => window.exampleDone === true, { timeout: 60000 });
  page.assertNoErrors();
  assert.equal(printed.map((line) => `${line}\n`).join(''), output);
});
