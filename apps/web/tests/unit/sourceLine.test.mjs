// Finding a ledger row's line again among its page's spans.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { sourceLine } from '../../.core-build/pdf/sourceLine.js';

const span = (text, x, y, height = 8) => ({ page: 1, x, y, width: text.length * 4, height, text });

const page = [
  span('09/10', 40, 300),
  span('Orig CO Name:Portland General', 80, 300),
  span('-196.37', 400, 300),
  span('12,023.12', 480, 300),
  span('09/10', 40, 320),
  span('Refund', 80, 320),
  span('1,349.00', 400, 320),
  span('09/14', 40, 340),
  span('Card Purchase', 80, 340),
];

test('the line is the dated span on the baseline that shows the amount', () => {
  const cases = [
    [{ rawDate: '09/10', amountCents: -19637 }, { top: 292, bottom: 302 }],
    [{ rawDate: '09/10', amountCents: 134900 }, { top: 312, bottom: 322 }],
    // One span with the date and no amount in sight: still that line.
    [{ rawDate: '09/14', amountCents: 500 }, { top: 332, bottom: 342 }],
    // Two dated lines and neither shows the amount: no guess.
    [{ rawDate: '09/10', amountCents: 1 }, null],
    [{ rawDate: '10/01', amountCents: -19637 }, null],
    [{ rawDate: '  ', amountCents: -19637 }, null],
  ];
  for (const [row, expected] of cases) {
    assert.deepEqual(sourceLine(page, row), expected, JSON.stringify(row));
  }
});
