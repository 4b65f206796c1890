// The engine's verdict on screen, the question before exporting a statement that does not
// reconcile, and the source view drawn from the boxes the engine recorded, in Chromium.
// Statements the engine of this build does not give (NEEDS REVIEW, no rows, recorded boxes)
// come through the desktop's command channel, played here: the page's own spans are read by
// the engine in Node and the statement is then shaped as the test needs.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { binaryModuleLoader, createStatementEngine } from '../../.core-build/engine/engine.js';
import { launchChromium, serveDist } from './serve.mjs';

const samplesDir = fileURLToPath(new URL('../../public/samples/', import.meta.url));
const engineDir = process.env.TALLYVALE_ENGINE_DIR
  ? pathToFileURL(`${process.env.TALLYVALE_ENGINE_DIR}/`)
  : new URL('../../public/engine/', import.meta.url);
// Where to save screenshots of what these tests show, at two window sizes; none when unset.
const shotsDir = process.env.TALLYVALE_SHOTS_DIR;

const kAmber = 'rgb(154, 103, 0)';
const kGreen = 'rgb(26, 127, 55)';

let server;
let baseUrl;
let browser;
let engine;

before(async () => {
  ({ server, url: baseUrl } = await serveDist());
  browser = await launchChromium();
  const factory = (await import(new URL('statement-core.js', engineDir).href)).default;
  const wasmBinary = await readFile(new URL('statement-core.wasm', engineDir));
  engine = createStatementEngine(binaryModuleLoader(factory, wasmBinary));
  if (shotsDir) mkdirSync(shotsDir, { recursive: true });
});

after(async () => {
  await browser?.close();
  server?.close();
});

async function shoot(page, name) {
  if (!shotsDir) return;
  const size = page.viewportSize();
  for (const [width, height] of [[1380, 900], [1024, 700]]) {
    await page.setViewportSize({ width, height });
    await page.waitForTimeout(300);
    await page.screenshot({ path: `${shotsDir}/${name}-${width}x${height}.png` });
  }
  await page.setViewportSize(size);
}

// A page with its problems recorded; with `shape`, in desktop mode, where the desktop's parse
// answers with the engine's statement of the page's spans as `shape(statement, spans)` makes it.
async function openPage(shape) {
  const context = await browser.newContext({ viewport: { width: 1380, height: 900 }, acceptDownloads: true });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.downloads = [];
  page.on('download', (download) => page.downloads.push(download));
  if (shape) {
    await page.exposeFunction('desktopCommand', async (command, args) => {
      if (command === 'desktop_runtime_info') {
        return { value: { appName: 'Tallyvale', version: '0.1.0', engineVersion: 'statement-core/0.1.0 (Native Desktop)', os: 'linux', arch: 'x86_64', ocrEngine: 'Local Tesseract TSV' } };
      }
      if (command === 'get_watch_folder_status') {
        return { value: { running: false, inboxDir: null, outputDir: null, exportFormats: ['qbo'], lastRunUnix: null, totalRuns: 0, lastReport: null, lastError: null } };
      }
      if (command === 'native_parse_and_reconcile') {
        const reading = await engine.readStatementSpans(JSON.stringify(args.spans), args.fileName);
        const statement = shape(JSON.parse(reading.statement), args.spans);
        return { value: { statement, extractionEngine: 'native_core', usedOcr: false, spanCount: args.spans.length, durationMs: 7 } };
      }
      return { error: `Unrecognised command '${command}'` };
    });
    await page.addInitScript(() => {
      window.tallyvaleDesktop = {
        invoke: async (command, args) => {
          const reply = await window.desktopCommand(command, args);
          if ('error' in reply) throw new Error(reply.error);
          return reply.value;
        },
      };
    });
  }
  await page.goto(baseUrl);
  await page.waitForSelector('button[data-sample="chase"]:not([disabled])', { timeout: 30000 });
  page.problems = problems;
  return page;
}

async function closePage(page) {
  assert.deepEqual(page.problems, []);
  await page.context().close();
}

async function loadSample(page, id) {
  await page.click(`button[data-sample="${id}"]`);
  await page.waitForSelector('#ledger-panel', { timeout: 30000 });
  await page.waitForSelector('.loading-region:empty', { state: 'attached' });
}

async function dropSample(page, name) {
  const bytes = [...readFileSync(`${samplesDir}${name}`)];
  const dataTransfer = await page.evaluateHandle(([bytes, name]) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], name, { type: 'application/pdf' }));
    return transfer;
  }, [bytes, name]);
  await page.dispatchEvent('[data-testid="dropzone"]', 'drop', { dataTransfer });
  await page.waitForSelector('#ledger-panel', { timeout: 30000 });
}

const text = (page, selector) => page.textContent(selector);
const color = (page, selector) => page.$eval(selector, (element) => getComputedStyle(element).color);
const exportButton = (page, format) => page.locator(`#export-bar button[data-format="${format}"]`);
const dialog = (page) => page.locator('[data-testid="export-confirm"]');

// Where a figure was printed, as the engine records it: the line and the amount boxes of the
// span on `page` that reads `amount`, in the span's own points.
function printedAt(spans, page, amount, nth = 0) {
  const span = spans.filter((s) => s.page === page && s.text === amount)[nth];
  assert.ok(span, `${amount} on page ${page}`);
  const box = (s) => [s.x, s.y - s.height, s.x + s.width, s.y + s.height * 0.25];
  const line = spans.filter((s) => s.page === page && Math.abs(s.y - span.y) <= 2.5).map(box);
  return {
    page,
    line: [Math.min(...line.map((b) => b[0])), Math.min(...line.map((b) => b[1])),
      Math.max(...line.map((b) => b[2])), Math.max(...line.map((b) => b[3]))],
    amount: box(span),
  };
}

// The box drawn over the page, in PDF points of the page drawn beside it.
async function drawnBox(page, selector, nth = 0) {
  const element = page.locator(selector).nth(nth);
  const canvas = element.locator('xpath=../canvas');
  const [box, sheet] = [await element.boundingBox(), await canvas.boundingBox()];
  const scale = sheet.width / 612;
  const pad = 2;
  return [(box.x - sheet.x + pad) / scale, (box.y - sheet.y + pad) / scale,
    (box.x + box.width - sheet.x - pad) / scale, (box.y + box.height - sheet.y - pad) / scale];
}

function assertNear(actual, expected, message) {
  actual.forEach((value, index) => assert.ok(Math.abs(value - expected[index]) < 1, `${message}: ${actual} vs ${expected}`));
}

describe('exports follow the verdict', () => {
  test('a discrepancy: an amber note, a question before the first export, the variance in the receipt', async () => {
    const page = await openPage();
    await loadSample(page, 'tampered');
    const rows = await page.locator('#ledger-table tbody tr[data-row]').count();
    assert.equal(await text(page, '[data-testid="export-note"]'), `Not reconciled: ${rows} rows, variance $42.50`);
    assert.equal(await color(page, '[data-testid="export-note"]'), kAmber);
    assert.equal(await exportButton(page, 'qbo').isEnabled(), true, 'the data stays exportable');
    await shoot(page, 'export-note-amber');

    // No: nothing is exported, and the focus is back on the button that asked.
    await exportButton(page, 'qbo').click();
    await dialog(page).waitFor();
    assert.equal(await dialog(page).getAttribute('aria-labelledby'), 'export-confirm-title');
    assert.equal(await text(page, '#export-confirm-question'), 'This statement does not reconcile (DISCREPANCY $42.50). Export anyway?');
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Cancel');
    await shoot(page, 'export-confirm');
    await dialog(page).locator('button:has-text("Cancel")').click();
    await dialog(page).waitFor({ state: 'detached' });
    assert.equal(await page.evaluate(() => document.activeElement.dataset.format), 'qbo');
    // Escape answers no too.
    await exportButton(page, 'xero').click();
    await dialog(page).waitFor();
    await page.keyboard.press('Escape');
    await dialog(page).waitFor({ state: 'detached' });
    assert.equal(page.downloads.length, 0);
    assert.equal(await page.locator('[data-testid="receipt"]').count(), 0);

    // Yes: the export that waited, then no question for this revision.
    await exportButton(page, 'csv').click();
    const downloaded = page.waitForEvent('download');
    await dialog(page).locator('button:has-text("Export anyway")').click();
    assert.equal((await downloaded).suggestedFilename(), 'tampered-discrepancy.csv');
    const receipt = await text(page, '[data-testid="receipt"]');
    assert.ok(receipt.includes(' KB) — exported with a variance of $42.50.'), receipt);
    await exportButton(page, 'iif').click();
    await page.waitForFunction(() => document.querySelector('[data-testid="receipt"] strong')?.textContent.endsWith('.iif'));
    assert.equal(await dialog(page).count(), 0);
    assert.equal(page.downloads.length, 2);
    await closePage(page);
  });

  test('a reconciled statement keeps its texts and exports without a question', async () => {
    const page = await openPage();
    await loadSample(page, 'chase');
    assert.equal(await text(page, '[data-testid="export-note"]'), '44 rows ready for export');
    assert.equal(await color(page, '[data-testid="export-note"]'), kGreen);
    const downloaded = page.waitForEvent('download');
    await exportButton(page, 'csv').click();
    await downloaded;
    assert.equal(await dialog(page).count(), 0);
    const receipt = await text(page, '[data-testid="receipt"]');
    assert.ok(receipt.endsWith(' KB) — Complete dataset exported locally.' + (await text(page, '.receipt-preview'))), receipt);
    await closePage(page);
  });

  test('balances that agree on a statement the engine did not reconcile need review', async () => {
    const why = 'Printed total credits $100.00 differ from the $37,363.93 the rows add up to.';
    const page = await openPage((statement) => {
      assert.equal(statement.reconciliation.discrepancyCents, 0);
      Object.assign(statement.reconciliation, { reconciled: false, statusMessage: why });
      return statement;
    });
    await dropSample(page, 'chase-business-3p.pdf');
    assert.equal(await text(page, '[data-testid="recon-badge"]'), 'NEEDS REVIEW');
    assert.equal(await color(page, '[data-testid="recon-badge"]'), kAmber);
    assert.equal(await text(page, '#recon-card .recon-status'), why);
    assert.equal(await page.locator('#recon-card button:has-text("Read as…")').count(), 1);
    assert.equal(await text(page, '[data-testid="export-note"]'), 'Not reconciled: 44 rows (NEEDS REVIEW)');
    await exportButton(page, 'qbo').click();
    assert.equal(await text(page, '#export-confirm-question'), 'This statement does not reconcile (NEEDS REVIEW). Export anyway?');
    await dialog(page).locator('button:has-text("Cancel")').click();
    await closePage(page);
  });

  test('a statement without rows cannot be exported, and says why', async () => {
    const page = await openPage((statement) => {
      statement.transactions = [];
      Object.assign(statement.reconciliation, {
        reconciled: false,
        discrepancyRows: [],
        statusMessage: 'No transaction rows were read from this statement.',
      });
      return statement;
    });
    await dropSample(page, 'month-01.pdf');
    assert.equal(await text(page, '[data-testid="export-note"]'), 'Nothing to export: no transaction rows were read from this statement.');
    for (const format of ['qbo', 'iif', 'xero', 'xlsx', 'csv']) {
      assert.equal(await exportButton(page, format).isDisabled(), true, format);
    }
    assert.equal(await exportButton(page, 'qbo').getAttribute('aria-describedby'), 'export-note');
    await closePage(page);
  });
});

describe('the source view draws what the engine recorded', () => {
  test('a row outlines its recorded line and amount; a row without falls back to its texts', async () => {
    let recorded;
    let beginning;
    const page = await openPage((statement, spans) => {
      // Only the rows and the balance this test names keep a recorded source.
      for (const row of statement.transactions) delete row.source;
      delete statement.metadata.endingBalanceSource;
      // The second of the two rows printed on 09/15.
      const index = statement.transactions.findIndex((row) => row.amountCents === -160421);
      recorded = printedAt(spans, 1, '-1,604.21');
      statement.transactions[index].source = recorded;
      beginning = printedAt(spans, 1, '$6,215.40');
      statement.metadata.beginningBalanceSource = beginning;
      return statement;
    });
    await dropSample(page, 'tampered-discrepancy.pdf');
    const sourced = await page.locator('#ledger-table tr[data-row]', { hasText: '-$1,604.21' }).getAttribute('data-row');
    await page.locator(`#ledger-table tr[data-row="${sourced}"] .description`).click();
    await page.waitForSelector('[data-testid="source-line"][data-source="recorded"]');
    assertNear(await drawnBox(page, '[data-testid="source-line"]'), recorded.line, 'the line');
    assertNear(await drawnBox(page, '[data-testid="source-amount"]'), recorded.amount, 'the amount');

    await page.locator('#ledger-table tr[data-row="0"] .description').click();
    await page.waitForSelector('[data-testid="source-line"][data-source="matched"]');
    assert.equal(await page.locator('[data-testid="source-amount"]').count(), 0);

    // The printed beginning balance, from the reconciliation card.
    assert.equal(await page.locator('[data-balance-source="ending"]').count(), 0, 'no source, no link');
    await page.click('[data-balance-source="beginning"]');
    assert.equal(await text(page, '[data-testid="source-view"] .source-caption'), 'Beginning Balance · tampered-discrepancy.pdf · page 1');
    await page.waitForSelector('[data-testid="source-amount"]');
    assertNear(await drawnBox(page, '[data-testid="source-amount"]'), beginning.amount, 'the balance');
    await shoot(page, 'source-printed-balance');

    // Typed anew, the balance is the user's: its link goes.
    await page.click('[data-balance="beginning"]');
    await page.locator('#recon-card input').fill('6000');
    await page.locator('#recon-card input').press('Enter');
    await page.waitForSelector('[data-balance="beginning"]:has-text("$6,000.00")');
    assert.equal(await page.locator('[data-balance-source="beginning"]').count(), 0);
    assert.equal(await text(page, '[data-testid="source-view"] .source-note'), 'This balance was typed in: it has no printed source.');
    await closePage(page);
  });

  test('a derived balance says how, and outlines its figures on their pages', async () => {
    let from;
    const how = 'beginning balance plus the total deposits, less the total checks and electronic withdrawals';
    const page = await openPage((statement, spans) => {
      from = [printedAt(spans, 1, '$24,918.40'), printedAt(spans, 1, '$37,363.93'),
        printedAt(spans, 2, '$5,959.65'), printedAt(spans, 3, '$39,634.57')];
      statement.metadata.endingBalanceSource = { derived: how, from };
      return statement;
    });
    await dropSample(page, 'chase-business-3p.pdf');
    assert.equal(await text(page, '[data-balance-source="ending"]'), 'Derived');
    await page.click('[data-balance-source="ending"]');
    assert.equal(await text(page, '[data-testid="source-derivation"]'), `Derived: ${how}`);
    assert.equal(await text(page, '[data-testid="source-view"] .source-caption'), 'Statement Ending · chase-business-3p.pdf');
    assert.deepEqual(await page.locator('[data-testid="source-view"] .source-page-label').allTextContents(), ['Page 1', 'Page 2', 'Page 3']);
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="source-amount"]').length === 4);
    const pages = [1, 1, 2, 3];
    for (let index = 0; index < 4; index++) {
      const amount = page.locator('[data-testid="source-amount"]').nth(index);
      assert.equal(await amount.evaluate((element) => element.parentElement.dataset.page), String(pages[index]));
      assertNear(await drawnBox(page, '[data-testid="source-amount"]', index), from[index].amount, `figure ${index + 1}`);
    }
    await shoot(page, 'source-derived-balance');
    await closePage(page);
  });
});
