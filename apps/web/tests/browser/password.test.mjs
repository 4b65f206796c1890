// A password-protected statement in the Workbench, in Debian's Chromium: the page's PDF library
// says it needs a password, the page asks for it, a wrong one is refused with a message, the
// right one reads the statement, and the password is kept nowhere in the page.
// With TALLYVALE_SCREENSHOTS=DIR the password field is photographed at 1380x900 and 1024x700.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchChromium, serveDist } from './serve.mjs';

const samplesDir = fileURLToPath(new URL('../../public/samples/', import.meta.url));
const screenshots = process.env.TALLYVALE_SCREENSHOTS;
const kUserPassword = 'Cedar Hollow 7305';
const kOwnerPassword = 'bank-owner-7305';

let server;
let baseUrl;
let browser;
let scratch;
let locked;

before(async () => {
  ({ server, url: baseUrl } = await serveDist());
  browser = await launchChromium();
  // The sample encrypted (AES-256) with a user password, as banks send statements.
  scratch = mkdtempSync(path.join(tmpdir(), 'tallyvale-password-'));
  const out = path.join(scratch, 'month-01.pdf');
  execFileSync('qpdf', ['--encrypt', kUserPassword, kOwnerPassword, '256', '--',
    `${samplesDir}month-01.pdf`, out]);
  locked = readFileSync(out);
});

after(async () => {
  await browser?.close();
  server?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

async function openWorkbench(width, height) {
  const context = await browser.newContext({ viewport: { width, height } });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (/Content Security Policy/i.test(message.text())) problems.push(message.text());
  });
  await page.goto(baseUrl);
  await page.waitForSelector('button[data-sample="chase"]:not([disabled])', { timeout: 30000 });
  page.problems = problems;
  return page;
}

async function dropLocked(page) {
  const dataTransfer = await page.evaluateHandle((bytes) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], 'month-01.pdf', { type: 'application/pdf' }));
    return transfer;
  }, [...locked]);
  await page.dispatchEvent('[data-testid="dropzone"]', 'drop', { dataTransfer });
}

async function photograph(page, name) {
  if (!screenshots) return;
  mkdirSync(screenshots, { recursive: true });
  await page.screenshot({ path: path.join(screenshots, name) });
}

// Everything the page keeps where a script or a later visit could find it.
const kept = (page) =>
  page.evaluate(() =>
    JSON.stringify({ local: { ...localStorage }, session: { ...sessionStorage } }) +
    document.documentElement.outerHTML,
  );

describe('a password-protected PDF', () => {
  for (const [width, height] of [[1380, 900], [1024, 700]]) {
    test(`asks for its password, refuses a wrong one, reads with the right one (${width}x${height})`, async () => {
      const page = await openWorkbench(width, height);
      await dropLocked(page);

      const field = page.getByLabel('Password for month-01.pdf');
      await field.waitFor({ timeout: 30000 });
      assert.equal(await field.getAttribute('type'), 'password');
      assert.ok(await field.evaluate((element) => element === document.activeElement), 'focused');
      assert.match(
        await page.textContent('[data-testid="password-prompt"]'),
        /month-01\.pdf is password-protected\. Enter its password to read it/,
      );
      assert.equal(await page.locator('.banner-error').count(), 0);
      await photograph(page, `password-${width}x${height}.png`);

      await field.fill('cedar hollow 7305');
      await field.press('Enter');
      const refusal = page.getByRole('alert').filter({ hasText: 'That password does not open the file' });
      await refusal.waitFor({ timeout: 30000 });
      assert.equal(await field.inputValue(), '', 'the wrong password is gone from the field');
      assert.equal(await field.getAttribute('aria-invalid'), 'true');
      await photograph(page, `password-wrong-${width}x${height}.png`);

      await field.fill(kUserPassword);
      await field.press('Enter');
      await page.waitForSelector('#ledger-panel', { timeout: 30000 });
      assert.equal(await page.textContent('[data-testid="recon-badge"]'), 'RECONCILED · $0.00');
      assert.equal(await page.locator('#ledger-table tbody tr[data-row]').count(), 14);
      assert.equal(await page.locator('[data-testid="password-prompt"]').count(), 0);
      for (const password of [kUserPassword, 'cedar hollow 7305']) {
        assert.equal((await kept(page)).includes(password), false);
      }
      assert.deepEqual(page.problems, []);
      await page.context().close();
    });
  }

  test('Cancel puts the field away and leaves the page as it was', async () => {
    const page = await openWorkbench(1380, 900);
    await dropLocked(page);
    await page.getByLabel('Password for month-01.pdf').waitFor({ timeout: 30000 });
    await page.getByRole('button', { name: 'Cancel' }).click();
    assert.equal(await page.locator('[data-testid="password-prompt"]').count(), 0);
    assert.equal(await page.locator('.banner-error').count(), 0);
    assert.ok(await page.isVisible('[data-testid="dropzone"]'));
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });
});
