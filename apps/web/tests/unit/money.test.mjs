// Amount display and entry, and date checks: integer cents in, exact text out, and entry that
// refuses anything that is not an exact amount.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  formatMoney,
  isCalendarDate,
  parseMoneyEntry,
  plainAmount,
} from '../../.core-build/money.js';

describe('formatMoney', () => {
  const cases = [
    { cents: 0, expected: '$0.00', signed: '$0.00' },
    { cents: -0, expected: '$0.00', signed: '$0.00' },
    { cents: 5, expected: '$0.05', signed: '+$0.05' },
    { cents: -5, expected: '-$0.05', signed: '-$0.05' },
    { cents: 100, expected: '$1.00', signed: '+$1.00' },
    { cents: 99999, expected: '$999.99', signed: '+$999.99' },
    { cents: 100000, expected: '$1,000.00', signed: '+$1,000.00' },
    { cents: -123456, expected: '-$1,234.56', signed: '-$1,234.56' },
    { cents: 123456789, expected: '$1,234,567.89', signed: '+$1,234,567.89' },
    { cents: -100000000, expected: '-$1,000,000.00', signed: '-$1,000,000.00' },
    {
      cents: Number.MAX_SAFE_INTEGER,
      expected: '$90,071,992,547,409.91',
      signed: '+$90,071,992,547,409.91',
    },
    {
      cents: -Number.MAX_SAFE_INTEGER,
      expected: '-$90,071,992,547,409.91',
      signed: '-$90,071,992,547,409.91',
    },
  ];
  for (const { cents, expected, signed } of cases) {
    test(`${Object.is(cents, -0) ? '-0' : cents} cents`, () => {
      assert.equal(formatMoney(cents), expected);
      assert.equal(formatMoney(cents, true), signed);
    });
  }

  test('every large amount near the safe limit is exact', () => {
    // Dollars come from a division: the cents next to a dollar boundary must not round up.
    const exact = (cents) => {
      const big = BigInt(cents);
      const dollars = (big / 100n).toString().replace(/\B(?=(\d{3})+(?!\d))/g, ',');
      return `$${dollars}.${(big % 100n).toString().padStart(2, '0')}`;
    };
    for (let cents = Number.MAX_SAFE_INTEGER - 2000; cents <= Number.MAX_SAFE_INTEGER; cents++) {
      assert.equal(formatMoney(cents), exact(cents));
    }
  });
});

describe('plainAmount', () => {
  const cases = [
    { cents: -123456, expected: '-1234.56' },
    { cents: 5, expected: '0.05' },
    { cents: -5, expected: '-0.05' },
    { cents: 0, expected: '0.00' },
    { cents: -0, expected: '0.00' },
    { cents: 50000, expected: '500.00' },
    { cents: Number.MAX_SAFE_INTEGER, expected: '90071992547409.91' },
  ];
  for (const { cents, expected } of cases) {
    test(`${Object.is(cents, -0) ? '-0' : cents} -> ${expected}`, () => {
      assert.equal(plainAmount(cents), expected);
    });
  }

  test('reads back to the same cents', () => {
    for (const cents of [0, 1, -1, 10, -99, 162_50, -162_50, 123_456_789, -Number.MAX_SAFE_INTEGER]) {
      assert.equal(parseMoneyEntry(plainAmount(cents)), cents);
    }
  });
});

describe('parseMoneyEntry', () => {
  const amounts = [
    { text: '500', expected: 50000 },
    { text: '500.00', expected: 50000 },
    { text: '-162.50', expected: -16250 },
    { text: '4.5', expected: 450 },
    { text: '+4.5', expected: 450 },
    { text: '-3', expected: -300 },
    { text: '0.05', expected: 5 },
    { text: '$1,250.00', expected: 125000 },
    { text: '(1,250.00)', expected: -125000 },
    { text: '($1,250.00)', expected: -125000 },
    { text: '-$1,250.00', expected: -125000 },
    { text: '$-1,250.00', expected: -125000 },
    { text: '  12.34  ', expected: 1234 },
    { text: '- 12.34', expected: -1234 },
    { text: '1 234.5', expected: 123450 },
    { text: '\t$ 7\n', expected: 700 },
    { text: '1,2,3', expected: 12300 },
    { text: '$$5', expected: 500 },
    { text: '007.10', expected: 710 },
    { text: '0', expected: 0 },
    { text: '90071992547409.91', expected: Number.MAX_SAFE_INTEGER },
    { text: '-90071992547409.91', expected: -Number.MAX_SAFE_INTEGER },
  ];
  for (const { text, expected } of amounts) {
    test(`${JSON.stringify(text)} -> ${expected}`, () => {
      assert.equal(parseMoneyEntry(text), expected);
    });
  }

  const refused = [
    '',
    '   ',
    '$',
    ',',
    '()',
    '-',
    '+',
    '12.345',
    '1.',
    '.5',
    '1.2.3',
    'abc',
    '12a',
    '1e3',
    '0x10',
    '(5',
    '5)',
    '(-5)',
    '--5',
    '+-5',
    '5-',
    'Infinity',
    'NaN',
    '90071992547409.92',
    '-90071992547409.92',
    '100000000000000000000',
  ];
  for (const text of refused) {
    test(`${JSON.stringify(text)} is not an amount`, () => {
      assert.equal(parseMoneyEntry(text), null);
    });
  }

  test('a negative zero is plain zero', () => {
    for (const text of ['-0', '-0.00', '(0)', '-$0.0']) {
      const cents = parseMoneyEntry(text);
      assert.ok(Object.is(cents, 0), `${text} gave ${Object.is(cents, -0) ? '-0' : cents}`);
    }
  });
});

describe('isCalendarDate', () => {
  const cases = [
    { text: '2024-02-29', expected: true },
    { text: '2000-02-29', expected: true },
    { text: '2023-02-29', expected: false },
    { text: '1900-02-29', expected: false },
    { text: '2100-02-29', expected: false },
    { text: '2026-02-28', expected: true },
    { text: '2026-02-31', expected: false },
    { text: '2026-04-31', expected: false },
    { text: '2026-04-30', expected: true },
    { text: '2026-12-31', expected: true },
    { text: '2026-01-31', expected: true },
    { text: '2026-00-10', expected: false },
    { text: '2026-13-01', expected: false },
    { text: '2026-01-00', expected: false },
    { text: '2026-01-32', expected: false },
    { text: '2024-1-5', expected: false },
    { text: '2024-01-5', expected: false },
    { text: '24-01-05', expected: false },
    { text: '2024/01/05', expected: false },
    { text: '01/05/2024', expected: false },
    { text: ' 2024-01-05', expected: false },
    { text: '2024-01-05 ', expected: false },
    { text: '2024-01-05T00:00', expected: false },
    { text: '', expected: false },
  ];
  for (const { text, expected } of cases) {
    test(`${JSON.stringify(text)} -> ${expected}`, () => {
      assert.equal(isCalendarDate(text), expected);
    });
  }
});
