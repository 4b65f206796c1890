// The Workbench page in headless Chromium: a click on the Chase sample to its rendered ledger,
// an edit on a 12,000-row merged statement to the repainted badge, and the page's sizes.
// Usage: node bench/workbench_bench.mjs MAKE_STATEMENT_PDF   (after the page is built)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { gzipSync } from 'node:zlib';

import { distDir, launchChromium, serveDist } from '../apps/web/tests/browser/serve.mjs';

const makeStatementPdf = process.argv[2];
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(0)} ms`;

// Milliseconds from the click on `selector` until `done()` holds in the page and a frame has
// been painted after it.
function timeInPage(page, selector, done) {
  return page.evaluate(
    ([selector, done]) =>
      new Promise((resolve) => {
        const finished = new Function(`return (${done})();`);
        const start = performance.now();
        const observer = new MutationObserver(() => {
          if (!finished()) return;
          observer.disconnect();
          requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start)));
        });
        observer.observe(document.body, { childList: true, subtree: true, characterData: true });
        document.querySelector(selector).click();
      }),
    [selector, done.toString()],
  );
}

const chaseShown = () =>
  document.querySelectorAll('#ledger-table tr[data-row]').length === 44 &&
  document.querySelector('#file-bar .file-name')?.textContent === 'chase-business-3p.pdf';

async function openPage(browser, url) {
  const page = await browser.newPage({ viewport: { width: 1380, height: 900 } });
  await page.goto(url);
  await page.waitForSelector('button[data-sample="chase"]:not([disabled])', { timeout: 60000 });
  return page;
}

async function clickToLedger(browser, url) {
  const first = [];
  for (let run = 0; run < 5; run++) {
    const page = await openPage(browser, url);
    first.push(await timeInPage(page, 'button[data-sample="chase"]', chaseShown));
    await page.close();
  }
  const page = await openPage(browser, url);
  const warm = [];
  for (let run = 0; run < 11; run++) {
    const clear = page.locator('#file-bar button:has-text("Clear")');
    if (await clear.count()) await clear.click();
    warm.push(await timeInPage(page, 'button[data-sample="chase"]', chaseShown));
  }
  await page.close();
  console.log(
    `click on the Chase sample to rendered ledger: first click after load ${ms(median(first))}, ` +
      `later clicks ${ms(median(warm))} (medians of 5 and 11; goal under 200 ms)`,
  );
}

async function editOnTwelveThousandRows(browser, url) {
  const folder = mkdtempSync(path.join(tmpdir(), 'tallyvale-bench-'));
  try {
    const files = [];
    for (let month = 1; month <= 12; month++) {
      const file = path.join(folder, `month-${String(month).padStart(2, '0')}.pdf`);
      execFileSync(makeStatementPdf, ['text', file, '25', '40']);
      files.push(file);
    }
    const page = await openPage(browser, url);
    const [chooser] = await Promise.all([
      page.waitForEvent('filechooser'),
      page.click('#ingest-panel .button-primary'),
    ]);
    const started = Date.now();
    await chooser.setFiles(files);
    await page.waitForSelector('#ledger-table tr[data-row]', { timeout: 300000 });
    const intake = Date.now() - started;
    const rows = await page.textContent('#file-bar .chip-muted');
    // Balances make the badge follow every edit.
    for (const [field, value] of [
      ['beginning', '0'],
      ['ending', '1'],
    ]) {
      await page.click(`[data-balance="${field}"]`);
      await page.fill('#recon-card input', value);
      await page.press('#recon-card input', 'Enter');
      await page.waitForSelector('#recon-card[aria-busy="false"]');
    }
    const edits = [];
    for (let run = 0; run < 9; run++) {
      const before = await page.textContent('[data-testid="recon-badge"]');
      edits.push(
        await timeInPage(
          page,
          '#ledger-table tr[data-row="2"] .type-badge',
          new Function(
            `return () => document.querySelector('[data-testid="recon-badge"]').textContent !== ${JSON.stringify(before)};`,
          )(),
        ),
      );
    }
    await page.close();
    console.log(`12 merged statements (${rows.split(' · ').slice(0, 2).join(' · ')}): intake ${ms(intake)}`);
    console.log(
      `edit on the 12,000-row statement to repainted badge: ${ms(median(edits))} ` +
        '(median of 9; goal under 100 ms)',
    );
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

function sizes() {
  const files = (folder) => readdirSync(path.join(distDir, folder)).map((name) => path.join(folder, name));
  const gzipped = (names) =>
    names.reduce((total, name) => total + gzipSync(readFileSync(path.join(distDir, name)), { level: 9 }).length, 0);
  const raw = (names) => names.reduce((total, name) => total + statSync(path.join(distDir, name)).size, 0);
  const kb = (bytes) => `${(bytes / 1024).toFixed(0)} KB`;
  const groups = {
    'page script and style sheet': files('assets'),
    'PDF library worker': ['pdfjs/pdf.worker.min.mjs'],
    'engine JavaScript': ['engine/statement-core.js'],
    'engine WebAssembly': ['engine/statement-core.wasm'],
  };
  for (const [label, names] of Object.entries(groups)) {
    console.log(`${label}: ${kb(gzipped(names))} gzipped (${kb(raw(names))})`);
  }
}

const { server, url } = await serveDist();
const browser = await launchChromium();
try {
  await clickToLedger(browser, url);
  if (makeStatementPdf) await editOnTwelveThousandRows(browser, url);
  sizes();
} finally {
  await browser.close();
  server.close();
}
