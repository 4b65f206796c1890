// What the source view draws: the boxes the engine recorded for a row or a balance, on their
// pages; a row without one is looked for by its texts.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { sourcePlan } from '../../.core-build/workbench/sourcePlan.js';
import { row, statement } from './fixtures.mjs';

const source = (page, top) => ({ page, line: [40, top, 560, top + 10], amount: [480, top, 540, top + 10] });
const outlines = (s) => [{ box: s.line, role: 'line' }, { box: s.amount, role: 'amount' }];

function sourced() {
  const s = statement({ rows: [row(0, { page: 2, source: source(2, 200) }), row(1, { page: 3, rawDate: '03/04', amountCents: -123456 })] });
  s.metadata.beginningBalanceSource = source(1, 100);
  s.metadata.endingBalanceSource = {
    derived: 'the last running balance',
    from: [source(3, 500), source(1, 90), source(3, 520)],
  };
  return s;
}

describe('sourcePlan', () => {
  test('a row with a recorded box outlines its line and amount on its page', () => {
    assert.deepEqual(sourcePlan(sourced(), { kind: 'row', rowIndex: 0 }), {
      file: 'march.pdf',
      caption: 'Row #1 · march.pdf · page 2',
      pages: [{ page: 2, outlines: outlines(source(2, 200)), match: null }],
      derivation: null,
      note: null,
    });
  });

  test('a row without one is looked for by its date and amount on its page', () => {
    const plan = sourcePlan(sourced(), { kind: 'row', rowIndex: 1 });
    assert.deepEqual(plan.pages, [{ page: 3, outlines: [], match: { rawDate: '03/04', amountCents: -123456 } }]);
  });

  test('a row of a merge is drawn from its own file; a row that is gone has no plan', () => {
    const s = sourced();
    s.transactions[0].sourceFile = 'feb.pdf';
    assert.equal(sourcePlan(s, { kind: 'row', rowIndex: 0 }).file, 'feb.pdf');
    assert.equal(sourcePlan(s, { kind: 'row', rowIndex: 9 }), null);
  });

  test('a printed balance outlines where it was printed', () => {
    const plan = sourcePlan(sourced(), { kind: 'balance', field: 'beginning' });
    assert.equal(plan.caption, 'Beginning Balance · march.pdf · page 1');
    assert.deepEqual(plan.pages, [{ page: 1, outlines: outlines(source(1, 100)), match: null }]);
    assert.equal(plan.derivation, null);
  });

  test('a derived balance says how, and outlines its figures on their pages in order', () => {
    const plan = sourcePlan(sourced(), { kind: 'balance', field: 'ending' });
    assert.equal(plan.caption, 'Statement Ending · march.pdf');
    assert.equal(plan.derivation, 'the last running balance');
    assert.deepEqual(plan.pages, [
      { page: 3, outlines: [...outlines(source(3, 500)), ...outlines(source(3, 520))], match: null },
      { page: 1, outlines: outlines(source(1, 90)), match: null },
    ]);
  });

  test('a merge’s balances are drawn from its first and last files', () => {
    const s = sourced();
    s.transactions[0].sourceFile = 'jan.pdf';
    s.transactions[1].sourceFile = 'feb.pdf';
    assert.equal(sourcePlan(s, { kind: 'balance', field: 'beginning' }).file, 'jan.pdf');
    assert.equal(sourcePlan(s, { kind: 'balance', field: 'ending' }).file, 'feb.pdf');
  });

  test('a balance typed in has nothing to draw and says so', () => {
    const s = sourced();
    delete s.metadata.beginningBalanceSource;
    const plan = sourcePlan(s, { kind: 'balance', field: 'beginning' });
    assert.deepEqual(plan.pages, []);
    assert.equal(plan.note, 'This balance was typed in: it has no printed source.');
  });
});
