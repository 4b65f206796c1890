// The Workbench's desktop mode in Chromium, with the desktop's command channel played by this
// test: each command is answered in Node, reading and writing through tallyvale-cli, and every
// call is recorded. The real window runs the same page in desktop/tests/webdriver_test.mjs.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchChromium, serveDist } from './serve.mjs';

const samplesDir = fileURLToPath(new URL('../../public/samples/', import.meta.url));
const cli = process.env.TALLYVALE_CLI;

let server;
let baseUrl;
let browser;
let scratch;

before(async () => {
  ({ server, url: baseUrl } = await serveDist());
  browser = await launchChromium();
  scratch = mkdtempSync(path.join(tmpdir(), 'tallyvale-desktop-mode-'));
});

after(async () => {
  await browser?.close();
  server?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

const kRuntimeInfo = {
  appName: 'Tallyvale',
  version: '0.1.0',
  engineVersion: 'statement-core/0.1.0 (Native Desktop)',
  os: 'linux',
  arch: 'x86_64',
  ocrEngine: 'Local Tesseract TSV (Configurable Path)',
};

const kIdleStatus = {
  running: false,
  inboxDir: null,
  outputDir: null,
  exportFormats: ['qbo', 'xlsx'],
  lastRunUnix: null,
  totalRuns: 0,
  lastReport: null,
  lastError: null,
};

const parseSpans = (spans, fileName) =>
  JSON.parse(execFileSync(cli, ['parse-spans', '-', '--file-name', fileName], { input: JSON.stringify(spans) }));

// The desktop's commands as tallyvale-cli carries them out. `answers` gives the dialogs'
// replies in order.
function desktop(answers = {}) {
  const calls = [];
  const handlers = {
    desktop_runtime_info: () => kRuntimeInfo,
    get_watch_folder_status: () => kIdleStatus,
    pick_pdf_file: () => answers.pdf.shift() ?? null,
    pick_save_path: () => answers.save.shift() ?? null,
    native_parse_and_reconcile: ({ spans, filePath, fileName, forceOcr }) => {
      if (spans) return { statement: parseSpans(spans, fileName), extractionEngine: 'native_core', usedOcr: false, spanCount: spans.length, durationMs: 7 };
      const extraction = JSON.parse(execFileSync(cli, ['spans', filePath, ...(forceOcr ? ['--ocr'] : [])]));
      return {
        statement: parseSpans(extraction.spans, fileName),
        extractionEngine: extraction.engine,
        usedOcr: extraction.usedOcr,
        spanCount: extraction.spans.length,
        durationMs: 12,
      };
    },
    native_ocr_pdf_spans: ({ pdfBytesBase64 }) => {
      const file = path.join(scratch, 'ocr-input.pdf');
      execFileSync('sh', ['-c', `base64 -d > "${file}"`], { input: pdfBytesBase64 });
      return JSON.parse(execFileSync(cli, ['spans', file, '--ocr']));
    },
    native_save_export: ({ statementJson, format, outputPath }) =>
      JSON.parse(execFileSync(cli, ['export', '-', '--format', format, '-o', outputPath], { input: statementJson })),
  };
  return {
    calls,
    async handle(command, args) {
      calls.push([command, args]);
      const handler = handlers[command];
      if (!handler) return { error: `Unrecognised command '${command}'` };
      try {
        return { value: await handler(args) };
      } catch (error) {
        return { error: error.message };
      }
    },
  };
}

async function openDesktopWorkbench(fake) {
  const page = await browser.newPage({ viewport: { width: 1380, height: 900 }, acceptDownloads: true });
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.exposeFunction('desktopCommand', (command, args) => fake.handle(command, args));
  await page.addInitScript(() => {
    window.tallyvaleDesktop = {
      invoke: async (command, args) => {
        const reply = await window.desktopCommand(command, args);
        if ('error' in reply) throw new Error(reply.error);
        return reply.value;
      },
    };
  });
  await page.goto(baseUrl);
  await page.waitForSelector('#desktop-bar');
  await page.waitForSelector('button[data-sample="chase"]:not([disabled])', { timeout: 30000 });
  page.problems = problems;
  return page;
}

async function close(page) {
  assert.deepEqual(page.problems, []);
  await page.close();
}

describe('desktop mode', { skip: !cli && 'TALLYVALE_CLI is not set' }, () => {
  test('the tools bar, and native open by path with its engine label', async () => {
    const fake = desktop({ pdf: [`${samplesDir}chase-business-3p.pdf`] });
    const page = await openDesktopWorkbench(fake);
    assert.equal(await page.textContent('[data-testid="engine-pill"]'), kRuntimeInfo.engineVersion);
    const bar = await page.textContent('#desktop-bar');
    assert.ok(bar.startsWith('DESKTOP NATIVElinux/x86_64 · OCR: Local Tesseract TSV (Configurable Path)'), bar);
    assert.equal(
      await page.getAttribute('#desktop-bar button:has-text("Offline OCR Scanned PDF…")', 'title'),
      'Force 100% local on-device OCR on scanned image-only bank statements',
    );
    assert.equal(await page.isChecked('#desktop-bar input[type="checkbox"]'), true);

    await page.click('#desktop-bar button:has-text("Open Disk PDF (Native)")');
    await page.waitForSelector('#ledger-panel');
    assert.match(await page.textContent('#file-bar .chip-muted'), /^3p · 44 txns · 10 noise lines filtered · 12 ms · Native \(pdf_vector\)$/);
    // The page holds no copy of a file the desktop read by path.
    await page.locator('#ledger-table tr[data-row="0"] .description').click();
    assert.match(await page.textContent('[data-testid="source-view"]'), /holds no copy to show/);
    const parse = fake.calls.find(([command]) => command === 'native_parse_and_reconcile')[1];
    assert.deepEqual(parse, {
      spans: null,
      filePath: `${samplesDir}chase-business-3p.pdf`,
      fileName: 'chase-business-3p.pdf',
      forceOcr: false,
      tesseractPath: null,
    });
    await close(page);
  });

  test('a dropped image-only PDF is read by the desktop OCR', async () => {
    const fake = desktop();
    const page = await openDesktopWorkbench(fake);
    const name = 'scanned-chase-image.pdf';
    const bytes = [...readFileSync(`${samplesDir}${name}`)];
    const dataTransfer = await page.evaluateHandle(([bytes, name]) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(bytes)], name, { type: 'application/pdf' }));
      return transfer;
    }, [bytes, name]);
    await page.dispatchEvent('[data-testid="dropzone"]', 'drop', { dataTransfer });
    await page.waitForSelector('#ledger-panel', { timeout: 120000 });
    assert.match(await page.textContent('#file-bar .chip-muted'), / · Offline OCR \(tesseract_tsv\)$/);
    assert.equal(await page.locator('#ledger-table tr[data-row]').count(), 10);
    await close(page);
  });

  test('direct disk save asks where, writes the export and names the saved file', async () => {
    const target = path.join(scratch, 'January books.qbo');
    const fake = desktop({ save: [target] });
    const page = await openDesktopWorkbench(fake);
    await page.click('button[data-sample="chase"]');
    await page.waitForSelector('#ledger-panel');
    await page.click('#export-bar button[data-format="qbo"]');
    await page.waitForSelector('[data-testid="receipt"]');
    const ask = fake.calls.find(([command]) => command === 'pick_save_path')[1];
    assert.deepEqual(ask, { defaultFilename: 'chase-business-3p.qbo', extension: 'qbo' });
    const written = readFileSync(target);
    const sha = execFileSync('sha256sum', [target]).toString().slice(0, 12);
    const receipt = await page.textContent('[data-testid="receipt"]');
    assert.ok(receipt.startsWith('Exported January books.qbo · 44/44 rows ('), receipt);
    assert.ok(receipt.endsWith(`Saved to ${target} · SHA-256 ${sha}…`), receipt);
    assert.ok(written.length > 0);

    // Unticked, exports download as in a browser.
    await page.uncheck('#desktop-bar input[type="checkbox"]');
    const [download] = await Promise.all([
      page.waitForEvent('download'),
      page.click('#export-bar button[data-format="csv"]'),
    ]);
    assert.equal(download.suggestedFilename(), 'chase-business-3p.csv');
    assert.equal(fake.calls.filter(([command]) => command === 'pick_save_path').length, 1);
    await close(page);
  });

  test('the Watch Folder panel refuses blank folders without asking the desktop', async () => {
    const fake = desktop();
    const page = await openDesktopWorkbench(fake);
    await page.click('#desktop-bar button:has-text("Watch Folder")');
    await page.click('[data-testid="watch-process-once"]');
    assert.equal(
      await page.textContent('#watch-folder-panel [role="alert"] .banner-text'),
      'Select both an Inbox PDF folder and an Output folder first.',
    );
    assert.equal(fake.calls.some(([command]) => command === 'watch_folder_process_once'), false);
    // The last ticked format stays ticked.
    await page.uncheck('#watch-folder-panel input[data-format="qbo"]');
    await page.click('#watch-folder-panel input[data-format="xlsx"]');
    assert.equal(await page.isChecked('#watch-folder-panel input[data-format="xlsx"]'), true);
    await close(page);
  });
});
