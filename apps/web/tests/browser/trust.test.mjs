// One verdict in the page and on the command line: forged statements (a row no reader can see, a
// row drawn by ' or " or inside a Form XObject, a row whose description reads like page
// furniture, a statement without rows) dropped on the Workbench in Chromium get the verdict
// tallyvale-cli parse gives the same file, and the export bar follows it.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { forgedStatementPdf, kHiddenWays, kOperatorWays, kRows, rowsWith } from './forgedStatement.mjs';
import { launchChromium, serveDist } from './serve.mjs';
import { line, tinyPdf } from '../unit/tinyPdf.mjs';

const cli = process.env.TALLYVALE_CLI;

let server;
let baseUrl;
let browser;
let scratch;

before(async () => {
  if (!cli) return;
  ({ server, url: baseUrl } = await serveDist());
  browser = await launchChromium();
  scratch = mkdtempSync(path.join(tmpdir(), 'tallyvale-trust-'));
});

after(async () => {
  await browser?.close();
  server?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// The command line's verdict on the file: parse exits 0 when it reconciles, 3 when it needs review.
function cliReconciles(name, bytes) {
  const file = path.join(scratch, name);
  writeFileSync(file, bytes);
  const run = spawnSync(cli, ['parse', file], { encoding: 'utf8' });
  assert.ok(run.status === 0 || run.status === 3, run.stderr);
  return run.status === 0;
}

// The file dropped on a fresh page: its badge and the export bar once it is read.
async function pageReading(name, bytes) {
  const context = await browser.newContext({ viewport: { width: 1380, height: 900 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(baseUrl);
  await page.waitForSelector('button[data-sample="chase"]:not([disabled])', { timeout: 30000 });
  const dataTransfer = await page.evaluateHandle(
    ({ name, bytes }) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(bytes)], name, { type: 'application/pdf' }));
      return transfer;
    },
    { name, bytes: [...bytes] },
  );
  await page.dispatchEvent('[data-testid="dropzone"]', 'drop', { dataTransfer });
  await page.waitForFunction(
    (name) => document.querySelector('[data-testid="recon-badge"]') && document.body.textContent.includes(name),
    name,
    { timeout: 30000 },
  );
  await page.waitForSelector('.loading-region:empty', { state: 'attached' });
  const shown = await page.evaluate(() => ({
    badge: document.querySelector('[data-testid="recon-badge"]').textContent,
    note: document.querySelector('.export-note')?.textContent ?? '',
    buttonsEnabled: [...document.querySelectorAll('.export-buttons button')].some((b) => !b.disabled),
  }));
  assert.deepEqual(errors, []);
  await context.close();
  return shown;
}

async function sameVerdict(name, bytes, { reconciled }) {
  const onCli = cliReconciles(name, bytes);
  const shown = await pageReading(name, bytes);
  assert.equal(onCli, reconciled, `tallyvale-cli parse ${name}`);
  assert.equal(shown.badge === 'RECONCILED · $0.00', reconciled, `${name}: ${shown.badge}`);
  if (!reconciled) assert.match(shown.note, /^(Not reconciled|Nothing to export)/, shown.note);
  return shown;
}

describe('one verdict for forged statements', { skip: !cli && 'TALLYVALE_CLI is not set' }, () => {
  test('the plain statement reconciles in the page and on the command line', async () => {
    await sameVerdict('plain.pdf', forgedStatementPdf(), { reconciled: true });
  });

  test('a row no reader can see is not counted', async () => {
    for (const way of kHiddenWays) {
      await sameVerdict(`hidden-${way}.pdf`, forgedStatementPdf({ rows: rowsWith(2, way) }), { reconciled: false });
    }
  });

  test('a row drawn by any operator is read, so leaving it out of the closing balance shows', async () => {
    const withoutRow = 100000 + kRows[0].cents + kRows[2].cents + kRows[3].cents;
    for (const way of kOperatorWays) {
      await sameVerdict(`drawn-${way}.pdf`, forgedStatementPdf({ rows: rowsWith(1, way) }), { reconciled: true });
      await sameVerdict(
        `left-out-${way}.pdf`,
        forgedStatementPdf({ rows: rowsWith(1, way), closing: withoutRow, totals: false }),
        { reconciled: false },
      );
    }
  });

  test('a row is read whatever its description says', async () => {
    const withoutRow = 100000 + kRows[0].cents + kRows[1].cents + kRows[3].cents;
    for (const description of ['Transfer 4/12 page 2', 'Member FDIC insured deposit', 'Net change adjustment']) {
      const rows = rowsWith(2, 'plain', { description });
      await sameVerdict(`words-${description.length}.pdf`, forgedStatementPdf({ rows }), { reconciled: true });
      await sameVerdict(
        `words-left-out-${description.length}.pdf`,
        forgedStatementPdf({ rows, closing: withoutRow, totals: false }),
        { reconciled: false },
      );
    }
  });

  test('a statement without rows is never reconciled on one printed value, nor exported', async () => {
    const summary = tinyPdf([
      [
        line(50, 750, 'Statement Period: 01/01/2026 - 01/31/2026'),
        line(50, 700, 'Opening balance $2,410.55'),
        line(300, 700, 'Closing balance $4,755.46'),
        line(50, 650, 'Posted On'),
        line(150, 650, 'Particulars'),
        line(50, 636, 'Jan 5'),
        line(150, 636, 'Square'),
        line(400, 636, '2,344.91 +'),
      ].join('\n'),
    ]);
    const shown = await sameVerdict('no-rows.pdf', summary, { reconciled: false });
    assert.equal(shown.buttonsEnabled, false);
  });
});
