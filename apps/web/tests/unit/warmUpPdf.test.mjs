// The start-up PDF must be one that pdf.js reads into the spans the engine expects; it is read
// here with the same library and span rules as in the page.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { getDocument } from 'pdfjs-dist/legacy/build/pdf.mjs';

import { spansOfPage } from '../../.core-build/pdf/spanRules.js';
import { warmUpPdf } from '../../.core-build/pdf/warmUpPdf.js';

test('the start-up PDF reads as five lines of text, top to bottom', async () => {
  const task = getDocument({ data: warmUpPdf(), isEvalSupported: false, verbosity: 0 });
  try {
    const document = await task.promise;
    assert.equal(document.numPages, 1);
    const page = await document.getPage(1);
    const { height } = page.getViewport({ scale: 1 });
    const spans = spansOfPage((await page.getTextContent()).items, 1, height);
    assert.deepEqual(
      spans.map((span) => [span.text, span.x, span.y]),
      [
        ['Statement Period: 01/01/2026 through 01/31/2026', 72, 72],
        ['Beginning Balance $1,000.00', 72, 86],
        ['01/05 Deposit 250.00 1,250.00', 72, 100],
        ['01/09 Card Purchase -50.00 1,200.00', 72, 114],
        ['Ending Balance $1,200.00', 72, 128],
      ],
    );
    assert.ok(spans.every((span) => span.width > 0 && span.height === 10));
  } finally {
    await task.destroy();
  }
});
