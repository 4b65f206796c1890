// The Workbench as a person uses it: the built page served from 127.0.0.1 under the desktop
// app's security policy, driven in Debian's Chromium. Exports are compared byte for byte with
// tallyvale-cli run on the same PDF.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchChromium, serveDist } from './serve.mjs';

const samplesDir = fileURLToPath(new URL('../../public/samples/', import.meta.url));
const fontFixtures = fileURLToPath(new URL('../../../../acquisition/tests/fixtures/', import.meta.url));
const cli = process.env.TALLYVALE_CLI;

let server;
let baseUrl;
let browser;
const outsideRequests = [];

before(async () => {
  ({ server, url: baseUrl } = await serveDist());
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  server?.close();
});

// A fresh page at the Workbench, with the engine ready. Page errors and policy violations fail
// the test that made them.
async function openWorkbench({ width = 1380, height = 900 } = {}) {
  const context = await browser.newContext({ viewport: { width, height }, acceptDownloads: true });
  const page = await context.newPage();
  const problems = [];
  // Intercepting file choosers is switched on asynchronously: switch it on before any action.
  page.on('filechooser', () => {});
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (/Content Security Policy/i.test(message.text())) problems.push(message.text());
  });
  page.on('request', (request) => {
    const url = request.url();
    if (!url.startsWith(baseUrl) && !/^(blob|data):/.test(url)) outsideRequests.push(url);
  });
  await page.goto(baseUrl);
  await page.waitForSelector('button[data-sample="chase"]:not([disabled])', { timeout: 30000 });
  page.problems = problems;
  return page;
}

async function closeWorkbench(page) {
  assert.deepEqual(page.problems, []);
  await page.context().close();
}

const badge = (page) => page.textContent('[data-testid="recon-badge"]');
const ledgerRows = (page) => page.locator('#ledger-table tbody tr[data-row]');
const row = (page, number) => page.locator(`#ledger-table tr[data-row="${number - 1}"]`);

async function loadSample(page, id) {
  await page.click(`button[data-sample="${id}"]`);
  await page.waitForSelector('#ledger-panel', { timeout: 30000 });
  await page.waitForSelector('.loading-region:empty', { state: 'attached' });
}

// Drops files on the drop area as the browser would: a DataTransfer with File objects.
async function dropFiles(page, files) {
  const payload = await Promise.all(
    files.map(async ({ name, type, path }) => ({
      name,
      type,
      bytes: [...(await readFile(path ?? `${samplesDir}${name}`))],
    })),
  );
  const dataTransfer = await page.evaluateHandle((items) => {
    const transfer = new DataTransfer();
    for (const { name, type, bytes } of items) {
      transfer.items.add(new File([new Uint8Array(bytes)], name, { type }));
    }
    return transfer;
  }, payload);
  await page.dispatchEvent('[data-testid="dropzone"]', 'drop', { dataTransfer });
}

async function editRow(page, number, fields) {
  await row(page, number).locator('.col-edit button').click();
  for (const [label, value] of Object.entries(fields)) {
    await row(page, number).getByLabel(label, { exact: true }).fill(value);
  }
  await row(page, number).getByLabel('Amount', { exact: true }).press('Enter');
}

// The statement tallyvale-cli reads from the same PDF, and its exports.
function cliStatement(fileName) {
  const extraction = JSON.parse(execFileSync(cli, ['spans', `${samplesDir}${fileName}`]));
  return execFileSync(cli, ['parse-spans', '-', '--file-name', fileName], {
    input: JSON.stringify(extraction.spans),
  });
}
const cliExport = (statement, format) =>
  execFileSync(cli, ['export', '-', '--format', format], { input: statement });

// A statement that does not reconcile is exported once the question is answered yes.
async function download(page, format, { confirm = false } = {}) {
  const downloaded = page.waitForEvent('download');
  await page.click(`#export-bar button[data-format="${format}"]`);
  if (confirm) await page.click('[data-testid="export-confirm"] button:has-text("Export anyway")');
  const file = await downloaded;
  return { name: file.suggestedFilename(), bytes: await readFile(await file.path()) };
}

describe('intake', () => {
  test('every sample loads; Chase shows 44 reconciled rows', async () => {
    const page = await openWorkbench();
    assert.match(await page.textContent('[data-testid="engine-pill"]'), /^statement-core\/0\.1\.0 \(/);
    assert.equal(await page.title(), 'Tallyvale — 100% Offline Bank Statement Reconciliation Workbench');
    const expected = {
      chase: 'RECONCILED · $0.00',
      tampered: 'DISCREPANCY · +$42.50',
      bofa: 'RECONCILED · $0.00',
      wellsfargo: 'RECONCILED · $0.00',
      mercury: 'RECONCILED · $0.00',
      merge: 'RECONCILED · $0.00',
    };
    for (const [id, text] of Object.entries(expected)) {
      await page.click('#file-bar button:has-text("Clear")').catch(() => {});
      await loadSample(page, id);
      assert.equal(await badge(page), text, id);
      assert.ok((await ledgerRows(page).count()) > 0, id);
    }
    await page.click('#file-bar button:has-text("Chase 44-row")');
    await page.waitForSelector('#file-bar .file-name:has-text("chase-business-3p.pdf")');
    assert.equal(await ledgerRows(page).count(), 44);
    assert.equal(await badge(page), 'RECONCILED · $0.00');
    assert.match(await page.textContent('#file-bar'), /3p · 44 txns/);
    await closeWorkbench(page);
  });

  test('a PNG dropped with a PDF parses only the PDF; only non-PDFs are refused', async () => {
    const page = await openWorkbench();
    await dropFiles(page, [{ name: 'notes.png', type: 'image/png', path: `${samplesDir}month-01.pdf` }]);
    assert.equal(
      await page.textContent('[role="alert"] .banner-text'),
      'Please select one or more .pdf bank statement files.',
    );
    await dropFiles(page, [
      { name: 'notes.png', type: 'image/png', path: `${samplesDir}month-01.pdf` },
      { name: 'month-02.pdf', type: 'application/pdf' },
    ]);
    await page.waitForSelector('#ledger-panel');
    assert.equal(await page.textContent('#file-bar .file-name'), 'month-02.pdf');
    assert.equal(await page.locator('[data-testid="merge-strip"]').count(), 0);
    await closeWorkbench(page);
  });

  test('the scanned sample has no text glyphs in the browser', async () => {
    const page = await openWorkbench();
    await dropFiles(page, [{ name: 'scanned-chase-image.pdf', type: 'application/pdf' }]);
    await page.waitForSelector('[role="alert"]');
    assert.equal(
      await page.textContent('[role="alert"] .banner-text'),
      'Could not parse PDF locally: scanned-chase-image.pdf contains 0 text glyphs ' +
        '(image-only scanned PDF). Use the Tallyvale Desktop App for 100% offline on-device OCR.',
    );
    assert.equal(await page.locator('#ingest-panel').count(), 1);
    await closeWorkbench(page);
  });

  test('the merge strip shows continuity, and goes when one file is dropped after', async () => {
    const page = await openWorkbench();
    await loadSample(page, 'merge');
    const strip = await page.textContent('[data-testid="merge-strip"]');
    assert.match(strip, /^✓ month-01\.pdf \(\$[\d,]+\.\d\d\) → month-02\.pdf \(\$[\d,]+\.\d\d\): Continuous \(\$0\.00 gap\)/);
    const [chooser] = await Promise.all([
      page.waitForEvent('filechooser'),
      page.click('#file-bar button:has-text("Open / Merge PDFs…")'),
    ]);
    await chooser.setFiles(`${samplesDir}month-01.pdf`);
    await page.waitForSelector('#file-bar .file-name:has-text("month-01.pdf")');
    assert.equal(await page.locator('[data-testid="merge-strip"]').count(), 0);
    await closeWorkbench(page);
  });

  test('a statement printed by Chromium in composite fonts reads as text', async () => {
    const page = await openWorkbench();
    const name = 'first-community-chromium.pdf';
    await dropFiles(page, [{ name, type: 'application/pdf', path: `${fontFixtures}${name}` }]);
    await page.waitForSelector('#ledger-panel');
    assert.equal(await badge(page), 'RECONCILED · $0.00');
    assert.equal(await ledgerRows(page).count(), 15);
    assert.match(await page.textContent('#ledger-table'), /Lumière/);
    await closeWorkbench(page);
  });

  test('the network pill follows the browser going offline and back', async () => {
    const page = await openWorkbench();
    const pill = () => page.textContent('[data-testid="network-pill"]');
    assert.equal(await pill(), 'Turn off Wi-Fi to verify 100% local processing');
    await page.context().setOffline(true);
    await page.waitForFunction(() => !navigator.onLine);
    assert.equal(await pill(), 'OFFLINE VERIFIED · Wi-Fi Off, 100% Local WASM');
    // The samples come from the page's server, which the browser no longer reaches; a dropped
    // file is read as before.
    await page.click('button[data-sample="wellsfargo"]');
    await page.waitForSelector('[role="alert"]');
    assert.match(
      await page.textContent('[role="alert"] .banner-text'),
      /^Unable to load sample PDF \(.+\)\. If offline, drag-and-drop a local PDF file directly\.$/,
    );
    await dropFiles(page, [{ name: 'wells-fargo-dualcol.pdf', type: 'application/pdf' }]);
    await page.waitForSelector('#ledger-panel');
    assert.equal(await badge(page), 'RECONCILED · $0.00');
    await page.context().setOffline(false);
    await page.waitForFunction(() => navigator.onLine);
    assert.equal(await pill(), 'Turn off Wi-Fi to verify 100% local processing');
    assert.equal(await page.textContent('[data-testid="traffic-pill"]'), 'Outbound Network Traffic: 0 B');
    await closeWorkbench(page);
  });

  test('the drop area opens the chooser from the keyboard', async () => {
    for (const key of ['Enter', ' ']) {
      const page = await openWorkbench();
      await page.focus('[data-testid="dropzone"]');
      const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.keyboard.press(key)]);
      assert.equal(chooser.isMultiple(), true, key);
      await closeWorkbench(page);
    }
  });
});

describe('reconciliation and editing', () => {
  test('the tampered sample: jump from the credits filter, then fix row 7', async () => {
    const page = await openWorkbench();
    await loadSample(page, 'tampered');
    const jump = page.locator('#recon-card button:has-text("Jump to Row #7")');
    assert.equal(await jump.textContent(), 'Jump to Row #7 (Page 1)');
    assert.equal(await page.textContent('#recon-card .recon-actions button >> nth=1'), 'Filter Discrepancies (1)');
    await page.click('[role="tab"][data-filter="credits"]');
    assert.equal(await row(page, 7).count(), 0);
    await page.fill('input[type="search"]', 'stripe');
    await jump.click();
    assert.equal(await page.getAttribute('[role="tab"][data-filter="all"]', 'aria-selected'), 'true');
    assert.equal(await page.inputValue('input[type="search"]'), '');
    await page.waitForSelector('#ledger-table tr[data-row="6"].row-highlighted');
    const outline = await row(page, 7).evaluate((element) => getComputedStyle(element).outlineStyle);
    assert.equal(outline, 'solid');
    // The row is scrolled into view, near the middle.
    await page.waitForFunction(() => {
      const box = document.querySelector('tr[data-row="6"]').getBoundingClientRect();
      return Math.abs(box.top + box.height / 2 - innerHeight / 2) < innerHeight / 4;
    });

    // The source view shows the row's page with its line outlined, at the row's height.
    assert.equal(
      await page.textContent('[data-testid="source-view"] .source-caption'),
      'Row #7 · tampered-discrepancy.pdf · page 1',
    );
    const line = await page.waitForSelector('[data-testid="source-line"]');
    const lineBox = await line.boundingBox();
    const pageBox = await (await page.$('[data-testid="source-view"] canvas')).boundingBox();
    const relative = (lineBox.y - pageBox.y) / pageBox.height;
    assert.ok(relative > 0.3 && relative < 0.8, `line at ${relative} of the page`);
    await row(page, 1).locator('.description').click();
    await page.waitForSelector('[data-testid="source-view"] .source-caption:has-text("Row #1 ·")');

    await editRow(page, 7, { Amount: '-238.87' });
    await page.waitForFunction(
      () => document.querySelector('[data-testid="recon-badge"]').textContent === 'RECONCILED · $0.00',
    );
    assert.match(await row(page, 7).textContent(), /Edited/);
    assert.equal(
      await page.$eval('[data-testid="variance"]', (element) => getComputedStyle(element).color),
      'rgb(26, 127, 55)',
    );
    await closeWorkbench(page);
  });

  test('Ctrl+Z undoes the fix and Ctrl+Shift+Z makes it again', async () => {
    const page = await openWorkbench();
    await loadSample(page, 'tampered');
    const undo = page.locator('#ledger-panel button:has-text("Undo")');
    assert.equal(await undo.isDisabled(), true);
    await editRow(page, 7, { Amount: '-238.87' });
    const badgeIs = (text) =>
      page.waitForFunction((text) => document.querySelector('[data-testid="recon-badge"]').textContent === text, text);
    await badgeIs('RECONCILED · $0.00');
    await page.locator('#ledger-panel .ledger-hint').click();
    await page.keyboard.press('Control+z');
    await badgeIs('DISCREPANCY · +$42.50');
    assert.equal(await row(page, 7).locator('.col-amount').textContent(), '-$196.37');
    await page.keyboard.press('Control+Shift+z');
    await badgeIs('RECONCILED · $0.00');
    await page.click('#ledger-panel button:has-text("Undo")');
    await badgeIs('DISCREPANCY · +$42.50');
    await closeWorkbench(page);
  });

  test('amount and date entry: accepted forms, refusals and their messages', async () => {
    const page = await openWorkbench();
    await loadSample(page, 'chase');
    await editRow(page, 2, { Amount: '(1,250.00)' });
    await page.waitForSelector('#ledger-table tr[data-row="1"] .tag-accent');
    assert.equal(await row(page, 2).locator('.col-amount').textContent(), '-$1,250.00');
    assert.equal(await row(page, 2).locator('.type-badge').textContent(), 'DR −');

    const refusals = [
      [{ Amount: '12.345' }, 'Enter a valid amount like -162.50 or 500.00'],
      [{ Amount: '10.00', Date: '2024-1-5' }, 'Date must be YYYY-MM-DD'],
      [{ Amount: '10.00', Date: '2026-02-31' }, 'Date must be YYYY-MM-DD'],
      [{ Amount: '10.00', Date: '2026-11-03', 'Description & Audit Metadata': '   ' }, 'Description cannot be empty'],
    ];
    for (const [fields, message] of refusals) {
      await editRow(page, 3, fields);
      assert.equal(await page.textContent('#ledger-panel [role="alert"] .banner-text'), message);
      assert.equal(await row(page, 3).locator('input').count(), 3, 'the row stays in edit mode');
      await row(page, 3).getByLabel('Amount', { exact: true }).press('Escape');
    }
    await closeWorkbench(page);
  });

  test('balances: Enter commits, leaving unchanged or Escape does not', async () => {
    const page = await openWorkbench();
    await loadSample(page, 'tampered');
    const ending = page.locator('[data-balance="ending"]');
    await ending.click();
    await page.locator('#recon-card input').blur();
    assert.equal(await badge(page), 'DISCREPANCY · +$42.50');
    await ending.click();
    await page.locator('#recon-card input').fill('1');
    await page.locator('#recon-card input').press('Escape');
    assert.equal(await badge(page), 'DISCREPANCY · +$42.50');
    await ending.click();
    await page.locator('#recon-card input').fill('$11,927.15');
    await page.locator('#recon-card input').press('Enter');
    // The printed running balance of row 7 still disagrees.
    await page.waitForSelector('[data-balance="ending"]:has-text("$11,927.15")');
    assert.equal(await badge(page), 'DISCREPANCY · $0.00');
    await closeWorkbench(page);
  });

  test('editing a row then leaving the page asks first', async () => {
    const page = await openWorkbench();
    await loadSample(page, 'chase');
    await row(page, 1).locator('.type-badge').click();
    await page.waitForSelector('#ledger-table tr[data-row="0"] .tag-accent');
    const dialog = page.waitForEvent('dialog');
    await page.close({ runBeforeUnload: true });
    assert.equal((await dialog).type(), 'beforeunload');
    await (await dialog).accept();
  });
});

describe('Read as…', () => {
  test('a statement that needs review is read again as chosen, and says so', async () => {
    const page = await openWorkbench();
    await loadSample(page, 'chase');
    assert.equal(await page.locator('[data-testid="read-as"]').count(), 0, 'a reconciled statement');

    await page.click('#file-bar button:has-text("$42.50 Discrepancy")');
    await page.waitForSelector('#file-bar .file-name:has-text("tampered-discrepancy.pdf")');
    assert.equal(await badge(page), 'DISCREPANCY · +$42.50');
    const toggle = page.locator('#recon-card button:has-text("Read as…")');
    assert.equal(await toggle.getAttribute('aria-expanded'), 'false');
    await row(page, 1).locator('.type-badge').click();
    await page.waitForSelector('#ledger-table tr[data-row="0"] .tag-accent');
    await toggle.click();
    assert.equal(
      await page.textContent('#read-as-form [role="note"]'),
      'Reading again replaces the statement on screen: your edits to it are lost.',
    );
    for (const id of ['read-as-locale', 'read-as-type', 'read-as-profile']) {
      assert.equal(await page.inputValue(`#${id}`), '', `${id} starts at Detect`);
    }
    assert.deepEqual(
      await page.locator('#read-as-locale option').allTextContents(),
      ['Detect', 'US · 03/31/2026 · 1,234.56', 'Day first · 31/03/2026 · 1,234.56',
        'Day first, decimal comma · 31.03.2026 · 1.234,56', 'India · 31/03/2026 · 1,23,456.78'],
    );
    await page.getByLabel('Statement type').selectOption({ label: 'Credit card' });
    await page.click('#read-as-form button:has-text("Read again")');

    await page.waitForSelector('[data-testid="read-as-chosen"]');
    assert.equal(await page.textContent('[data-testid="read-as-chosen"]'), 'Read as chosen: statement type card.');
    // A card's amount owed is a negative balance: the same altered row now tips the other way.
    assert.equal(await badge(page), 'DISCREPANCY · -$42.50');
    assert.match(await page.textContent('#file-bar .chip-muted'), /Careful layout reading \(pdf_text_layout\)$/);
    assert.equal(await row(page, 1).locator('.tag-accent').count(), 0, 'the edit is gone');
    assert.equal(await page.inputValue('#read-as-type'), 'card');

    // Back to Detect: the first reading again, without the warning.
    await page.selectOption('#read-as-type', '');
    await page.click('#read-as-form button:has-text("Read again")');
    await page.waitForFunction(() => document.querySelector('[data-testid="read-as-chosen"]') === null);
    assert.equal(await badge(page), 'DISCREPANCY · +$42.50');
    await closeWorkbench(page);
  });
});

describe('long statements', () => {
  // The tampered statement merged with ten copies of the Chase one: 455 rows, the first
  // mismatch on row 7.
  const files = [
    'tampered-discrepancy.pdf',
    ...Array.from({ length: 10 }, () => 'chase-business-3p.pdf'),
  ].map((name) => ({ name, type: 'application/pdf' }));

  test('only rows near the viewport are rendered, and the jump reaches one that is not', async () => {
    const page = await openWorkbench();
    await dropFiles(page, files);
    await page.waitForSelector('#ledger-table tr[data-row]', { timeout: 60000 });
    assert.match(await page.textContent('#file-bar .chip-muted'), / 455 txns/);
    const rendered = await ledgerRows(page).count();
    assert.ok(rendered > 0 && rendered < 100, `${rendered} rows rendered`);
    assert.equal(await page.locator('#ledger-table thead th').count(), 7);

    // Row heights are measured as rows render, so the page grows on the way down.
    await page.waitForFunction(() => {
      window.scrollTo(0, document.body.scrollHeight);
      return document.querySelector('#ledger-table tr[data-row="454"]') !== null;
    }, null, { polling: 100 });
    assert.equal(await row(page, 7).count(), 0);
    await page.click('[role="tab"][data-filter="debits"]');
    await page.locator('#recon-card button:has-text("Jump to Row #7")').click();
    await page.waitForSelector('#ledger-table tr[data-row="6"].row-highlighted');
    await page.waitForFunction(() => {
      const box = document.querySelector('tr[data-row="6"]').getBoundingClientRect();
      return Math.abs(box.top + box.height / 2 - innerHeight / 2) < innerHeight / 4;
    });

    // An edit far down the ledger re-reconciles like any other.
    await editRow(page, 7, { Amount: '-238.87' });
    await page.waitForSelector('#ledger-table tr[data-row="6"] .tag-accent');
    assert.doesNotMatch(await row(page, 7).textContent(), /Balance Mismatch/);
    await closeWorkbench(page);
  });
});

describe('exports', { skip: !cli && 'TALLYVALE_CLI is not set' }, () => {
  test('each export downloads the same bytes as tallyvale-cli export', async () => {
    const page = await openWorkbench();
    await loadSample(page, 'chase');
    const statement = cliStatement('chase-business-3p.pdf');
    const names = { qbo: 'chase-business-3p.qbo', iif: 'chase-business-3p.iif',
      xero: 'chase-business-3p-xero.csv', xlsx: 'chase-business-3p-audit.xlsx',
      csv: 'chase-business-3p.csv' };
    for (const format of ['qbo', 'iif', 'xero', 'xlsx', 'csv']) {
      const file = await download(page, format);
      assert.equal(file.name, names[format]);
      assert.ok(file.bytes.equals(cliExport(statement, format)), `${format} differs from the CLI's`);
      const receipt = await page.textContent('[data-testid="receipt"]');
      assert.ok(receipt.startsWith(`Exported ${names[format]} · 44/44 rows (`), receipt);
      assert.ok(receipt.includes(' KB) — Complete dataset exported locally.'), receipt);
    }
    assert.match(await page.textContent('[data-testid="receipt"]'), /Exported .* · 44\/44 rows \([\d.]+ KB\)/);
    await closeWorkbench(page);
  });

  test('the page reads every text sample as tallyvale-cli does', async () => {
    const page = await openWorkbench();
    const files = ['chase-business-3p.pdf', 'tampered-discrepancy.pdf', 'bofa-crossyear-dec-jan.pdf',
      'wells-fargo-dualcol.pdf', 'mercury-startup-checking.pdf', 'month-01.pdf', 'month-02.pdf'];
    for (const name of files) {
      await dropFiles(page, [{ name, type: 'application/pdf' }]);
      await page.waitForSelector(`#file-bar .file-name:has-text("${name}")`);
      const file = await download(page, 'xlsx', { confirm: name === 'tampered-discrepancy.pdf' });
      assert.ok(file.bytes.equals(cliExport(cliStatement(name), 'xlsx')), `${name} reads differently`);
      await page.click('#file-bar button:has-text("Clear")');
    }
    await closeWorkbench(page);
  });
});

test('no request left 127.0.0.1', () => {
  assert.deepEqual(outsideRequests, []);
});
