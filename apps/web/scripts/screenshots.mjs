// Screenshots of the Workbench's main screens at the two sizes every screen is checked at:
// intake, the tampered statement after the jump to its mismatching row, and a merge.
// Usage: node scripts/screenshots.mjs [OUT_DIR]   (after npm run build)
import { mkdirSync } from 'node:fs';

import { launchChromium, serveDist } from '../tests/browser/serve.mjs';

const outDir = process.argv[2] ?? 'screenshots';
mkdirSync(outDir, { recursive: true });

const { server, url } = await serveDist();
const browser = await launchChromium();
try {
  for (const [width, height] of [
    [1380, 900],
    [1024, 700],
  ]) {
    const page = await browser.newPage({ viewport: { width, height } });
    const shot = (name) => page.screenshot({ path: `${outDir}/${name}-${width}x${height}.png` });
    const sample = async (id) => {
      await page.click(`button[data-sample="${id}"]`);
      await page.waitForSelector('#ledger-panel');
      await page.waitForSelector('.loading-region:empty', { state: 'attached' });
    };
    await page.goto(url);
    await page.waitForSelector('button[data-sample="chase"]:not([disabled])');
    await shot('intake');
    await sample('tampered');
    await page.click('#recon-card button:has-text("Jump to Row")');
    await page.waitForTimeout(800);
    await shot('tampered-jump');
    await page.click('#file-bar button:has-text("Clear")');
    await sample('merge');
    await shot('merge');
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
}
console.log(`screenshots in ${outDir}`);
