// Which ledger rows show under a filter tab and a search, and the tabs' counts.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  discrepanciesByRow,
  tabCounts,
  visibleRows,
} from '../../.core-build/workbench/ledger.js';
import { discrepancy, row, statement } from './fixtures.mjs';

// Rows chosen so that every searchable and unsearchable field holds a distinct word.
const ledger = statement({
  rows: [
    row(0, { amountCents: 250000, payee: 'Acme Payroll', description: 'Salary March', section: 'Deposits', fitid: 'F-A1' }),
    row(1, { amountCents: -16250, payee: 'City Power', description: 'Electric bill', section: 'Withdrawals', fitid: 'F-B2', checkNumber: '1042', reference: 'REF778' }),
    row(2, { amountCents: 0, payee: 'Bank', description: 'Fee reversal', section: 'Other', fitid: 'F-C3', date: '2026-03-17', rawDate: 'Mar 17' }),
    row(3, { amountCents: -4250, payee: 'Corner Cafe', description: 'Coffee', section: 'Card Purchases', fitid: 'F-D4' }),
    row(4, { amountCents: 1, payee: 'Interest', description: 'Monthly interest', section: 'Deposits', fitid: 'F-E5', date: '2026-03-31' }),
  ],
  discrepancyRows: [discrepancy(1), discrepancy(3), discrepancy(3, { deltaCents: 1 })],
});
const rows = ledger.transactions;
const byRow = discrepanciesByRow(ledger);

describe('visibleRows', () => {
  const tabs = [
    { filter: 'all', expected: [0, 1, 2, 3, 4] },
    { filter: 'credits', expected: [0, 2, 4] },
    { filter: 'debits', expected: [1, 3] },
    { filter: 'discrepancies', expected: [1, 3] },
  ];
  for (const { filter, expected } of tabs) {
    test(`the ${filter} tab`, () => {
      assert.deepEqual(visibleRows(rows, byRow, filter, ''), expected);
    });
  }

  const searches = [
    { search: 'acme', expected: [0], why: 'payee' },
    { search: 'ELECTRIC', expected: [1], why: 'description, any case' },
    { search: '  coffee  ', expected: [3], why: 'trimmed' },
    { search: 'card purch', expected: [3], why: 'section' },
    { search: 'f-c3', expected: [2], why: 'FITID' },
    { search: '2026-03-17', expected: [2], why: 'date' },
    { search: '03-31', expected: [4], why: 'part of a date' },
    { search: 'deposits', expected: [0, 4], why: 'several rows' },
    { search: '   ', expected: [0, 1, 2, 3, 4], why: 'blank search shows all' },
    { search: '1042', expected: [], why: 'check number is not searched' },
    { search: 'ref778', expected: [], why: 'reference is not searched' },
    { search: 'mar 17', expected: [], why: 'the raw date is not searched' },
    { search: '162.50', expected: [], why: 'the amount is not searched' },
    { search: '16250', expected: [], why: 'the amount in cents is not searched' },
    { search: 'nothing like this', expected: [], why: 'no match' },
  ];
  for (const { search, expected, why } of searches) {
    test(`search ${JSON.stringify(search)}: ${why}`, () => {
      assert.deepEqual(visibleRows(rows, byRow, 'all', search), expected);
    });
  }

  test('tab and search together', () => {
    assert.deepEqual(visibleRows(rows, byRow, 'credits', 'deposits'), [0, 4]);
    assert.deepEqual(visibleRows(rows, byRow, 'debits', 'deposits'), []);
    assert.deepEqual(visibleRows(rows, byRow, 'discrepancies', 'coffee'), [3]);
    assert.deepEqual(visibleRows(rows, byRow, 'discrepancies', 'acme'), []);
  });

  test('the discrepancies tab goes by the discrepancy rows\u2019 row index', () => {
    const moved = discrepanciesByRow(statement({ rows, discrepancyRows: [discrepancy(4, { lineIndex: 0, page: 2 })] }));
    assert.deepEqual(visibleRows(rows, moved, 'discrepancies', ''), [4]);
    assert.deepEqual(visibleRows(rows, new Map(), 'discrepancies', ''), []);
  });
});

describe('discrepanciesByRow', () => {
  test('one entry a row, the first reported', () => {
    assert.deepEqual([...byRow.keys()], [1, 3]);
    assert.equal(byRow.get(3), ledger.reconciliation.discrepancyRows[1]);
  });
});

describe('tabCounts', () => {
  test('counts every tab; zero counts as a credit', () => {
    assert.deepEqual(tabCounts(rows, byRow), { all: 5, discrepancies: 2, credits: 3, debits: 2 });
  });

  test('discrepancies beyond the rows are not counted', () => {
    const outside = discrepanciesByRow(statement({ rows, discrepancyRows: [discrepancy(2), discrepancy(9)] }));
    assert.equal(tabCounts(rows, outside).discrepancies, 1);
  });

  test('an empty ledger', () => {
    assert.deepEqual(tabCounts([], new Map()), { all: 0, discrepancies: 0, credits: 0, debits: 0 });
  });

  test('the counts agree with the rows each tab shows', () => {
    const counts = tabCounts(rows, byRow);
    for (const filter of ['all', 'credits', 'debits', 'discrepancies']) {
      assert.equal(visibleRows(rows, byRow, filter, '').length, counts[filter], filter);
    }
  });
});
