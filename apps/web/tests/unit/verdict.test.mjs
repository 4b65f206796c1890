// The engine's verdict as the page shows it: green only for a reconciled statement, NEEDS REVIEW
// when the arithmetic agrees and the engine still did not reconcile, and the export note, the
// question and the receipt that follow from it.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  badgeText,
  exportNote,
  exportQuestion,
  receiptTail,
  reconciliationTone,
  verdictOf,
} from '../../.core-build/workbench/verdict.js';
import { discrepancy, statement } from './fixtures.mjs';

// A statement of `count` rows whose reconciliation has the given members.
function withReconciliation(members, count = 12) {
  const s = statement({ count });
  Object.assign(s.reconciliation, members);
  return s;
}

const cases = [
  {
    name: 'reconciled',
    reconciliation: { reconciled: true },
    verdict: 'reconciled',
    tone: 'green',
    badge: 'RECONCILED · $0.00',
    note: { tone: 'green', text: '12 rows ready for export', blocked: false },
    tail: ' — Complete dataset exported locally.',
  },
  {
    name: 'a variance',
    reconciliation: { reconciled: false, discrepancyCents: 4250 },
    verdict: 'discrepancy',
    tone: 'red',
    badge: 'DISCREPANCY · +$42.50',
    note: { tone: 'amber', text: 'Not reconciled: 12 rows, variance $42.50', blocked: false },
    question: 'This statement does not reconcile (DISCREPANCY $42.50). Export anyway?',
    tail: ' — exported with a variance of $42.50.',
  },
  {
    name: 'a negative variance',
    reconciliation: { reconciled: false, discrepancyCents: -123456 },
    verdict: 'discrepancy',
    tone: 'red',
    badge: 'DISCREPANCY · -$1,234.56',
    note: { tone: 'amber', text: 'Not reconciled: 12 rows, variance -$1,234.56', blocked: false },
    tail: ' — exported with a variance of -$1,234.56.',
  },
  {
    name: 'balances that agree with a running balance that does not',
    reconciliation: { reconciled: false, discrepancyRows: [discrepancy(3)] },
    verdict: 'discrepancy',
    tone: 'red',
    badge: 'DISCREPANCY · $0.00',
    note: { tone: 'amber', text: 'Not reconciled: 12 rows (DISCREPANCY · $0.00)', blocked: false },
    tail: ' — exported unreconciled (DISCREPANCY · $0.00).',
  },
  {
    name: 'arithmetic that agrees on a statement the engine did not reconcile',
    reconciliation: { reconciled: false, statusMessage: 'Both balances were read from one printed value.' },
    verdict: 'needsReview',
    tone: 'amber',
    badge: 'NEEDS REVIEW',
    note: { tone: 'amber', text: 'Not reconciled: 12 rows (NEEDS REVIEW)', blocked: false },
    question: 'This statement does not reconcile (NEEDS REVIEW). Export anyway?',
    tail: ' — exported unreconciled (NEEDS REVIEW).',
  },
  {
    name: 'a missing balance',
    reconciliation: { reconciled: false, hasStatementBalances: false, discrepancyCents: 0 },
    verdict: 'balancesNeeded',
    tone: 'amber',
    badge: 'BALANCES NEEDED',
    note: { tone: 'amber', text: 'Not reconciled: 12 rows (BALANCES NEEDED)', blocked: false },
    tail: ' — exported unreconciled (BALANCES NEEDED).',
  },
  {
    name: 'one row that does not reconcile',
    count: 1,
    reconciliation: { reconciled: false, discrepancyCents: 1 },
    verdict: 'discrepancy',
    tone: 'red',
    badge: 'DISCREPANCY · +$0.01',
    note: { tone: 'amber', text: 'Not reconciled: 1 row, variance $0.01', blocked: false },
    tail: ' — exported with a variance of $0.01.',
  },
  {
    name: 'no rows read',
    count: 0,
    reconciliation: { reconciled: false, statusMessage: 'No transaction rows were read from this statement.' },
    verdict: 'needsReview',
    tone: 'amber',
    badge: 'NEEDS REVIEW',
    note: { tone: 'amber', text: 'Nothing to export: no transaction rows were read from this statement.', blocked: true },
  },
  {
    name: 'a month without activity',
    count: 0,
    reconciliation: { reconciled: true },
    verdict: 'reconciled',
    tone: 'green',
    badge: 'RECONCILED · $0.00',
    note: { tone: 'amber', text: 'Nothing to export: the statement lists no transactions for its period.', blocked: true },
  },
];

describe('the verdict on screen', () => {
  for (const { name, count, reconciliation, verdict, tone, badge, note, question, tail } of cases) {
    test(name, () => {
      const s = withReconciliation(reconciliation, count);
      assert.equal(verdictOf(s.reconciliation), verdict);
      assert.equal(reconciliationTone(s.reconciliation), tone);
      assert.equal(badgeText(s.reconciliation), badge);
      assert.deepEqual(exportNote(s), note);
      if (question) assert.equal(exportQuestion(s.reconciliation), question);
      if (tail) assert.equal(receiptTail(s.reconciliation), tail);
    });
  }

  test('balances that agree are never green without the engine’s verdict', () => {
    const s = withReconciliation({ reconciled: false, discrepancyCents: 0, discrepancyRows: [] });
    assert.notEqual(reconciliationTone(s.reconciliation), 'green');
    assert.notEqual(exportNote(s).tone, 'green');
  });
});
