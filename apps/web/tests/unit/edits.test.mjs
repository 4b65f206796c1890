// The user's corrections as pure functions: row edits, sign flips, header balances, and the
// sharing of unchanged rows after a re-reconcile.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  applyBalanceEdit,
  applyRowEdit,
  balanceInputText,
  flipSign,
  rowEditOf,
  shareUnchanged,
} from '../../.core-build/workbench/edits.js';
import { discrepancy, row, statement } from './fixtures.mjs';

const kInvalidAmount = 'Enter a valid amount like -162.50 or 500.00';
const kInvalidDate = 'Date must be YYYY-MM-DD';
const kEmptyDescription = 'Description cannot be empty';

describe('applyRowEdit', () => {
  const valid = { rowIndex: 1, date: '2026-03-15', description: 'Coffee', amount: '-4.50' };

  const refusals = [
    { name: 'amount that is not an amount', edit: { amount: '12.345' }, error: kInvalidAmount },
    { name: 'empty amount', edit: { amount: '  ' }, error: kInvalidAmount },
    { name: 'date in another form', edit: { date: '03/15/2026' }, error: kInvalidDate },
    { name: 'date that is no calendar day', edit: { date: '2026-02-31' }, error: kInvalidDate },
    { name: 'empty date', edit: { date: '' }, error: kInvalidDate },
    { name: 'blank description', edit: { description: ' \t ' }, error: kEmptyDescription },
    {
      name: 'bad amount and bad date: the amount is named',
      edit: { amount: 'x', date: 'y', description: '' },
      error: kInvalidAmount,
    },
    {
      name: 'bad date and empty description: the date is named',
      edit: { date: '2026-13-01', description: '' },
      error: kInvalidDate,
    },
  ];
  for (const { name, edit, error } of refusals) {
    test(`refuses ${name}`, () => {
      const before = statement();
      const snapshot = structuredClone(before);
      assert.deepEqual(applyRowEdit(before, { ...valid, ...edit }), { error });
      assert.deepEqual(before, snapshot, 'the statement is left as it was');
    });
  }

  test('trims the date and description and marks the row edited', () => {
    const before = statement();
    const outcome = applyRowEdit(before, {
      ...valid,
      date: ' 2026-03-15 ',
      description: '  Coffee beans ',
      amount: '$1,204.50',
    });
    assert.ok('statement' in outcome);
    assert.deepEqual(outcome.statement.transactions[1], {
      ...before.transactions[1],
      date: '2026-03-15',
      description: 'Coffee beans',
      amountCents: 120450,
      direction: 'credit',
      edited: true,
    });
  });

  test('the direction follows the sign; zero is a credit', () => {
    const cases = [
      { amount: '-4.50', cents: -450, direction: 'debit' },
      { amount: '(4.50)', cents: -450, direction: 'debit' },
      { amount: '4.50', cents: 450, direction: 'credit' },
      { amount: '0', cents: 0, direction: 'credit' },
      { amount: '-0.00', cents: 0, direction: 'credit' },
    ];
    for (const { amount, cents, direction } of cases) {
      const { statement: next } = applyRowEdit(statement(), { ...valid, amount });
      assert.ok(Object.is(next.transactions[1].amountCents, cents), amount);
      assert.equal(next.transactions[1].direction, direction, amount);
    }
  });

  test('only the edited row is a new object; the input is not changed', () => {
    const before = statement({ count: 4 });
    const snapshot = structuredClone(before);
    const { statement: next } = applyRowEdit(before, valid);
    assert.notEqual(next, before);
    assert.notEqual(next.transactions, before.transactions);
    next.transactions.forEach((txn, index) => {
      if (index === 1) assert.notEqual(txn, before.transactions[1]);
      else assert.equal(txn, before.transactions[index], `row ${index} is the same object`);
    });
    assert.equal(next.metadata, before.metadata);
    assert.equal(next.reconciliation, before.reconciliation);
    assert.deepEqual(before, snapshot);
  });

  test('a row edit opens with the row as it is', () => {
    const before = statement({ rows: [row(0, { amountCents: -16250, date: '2026-03-02' })] });
    assert.deepEqual(rowEditOf(before, 0), {
      rowIndex: 0,
      date: '2026-03-02',
      description: 'Row 0',
      amount: '-162.50',
    });
    // Saving it untouched keeps the values.
    const { statement: next } = applyRowEdit(before, rowEditOf(before, 0));
    assert.equal(next.transactions[0].amountCents, -16250);
  });
});

describe('flipSign', () => {
  const cases = [
    { cents: -16250, flipped: 16250, direction: 'credit' },
    { cents: 50000, flipped: -50000, direction: 'debit' },
    { cents: 0, flipped: 0, direction: 'credit' },
  ];
  for (const { cents, flipped, direction } of cases) {
    test(`${cents} becomes ${flipped}, ${direction}, edited`, () => {
      const before = statement({ rows: [row(0), row(1, { amountCents: cents }), row(2)] });
      const next = flipSign(before, 1);
      const txn = next.transactions[1];
      assert.ok(Object.is(txn.amountCents, flipped), `got ${txn.amountCents}`);
      assert.equal(txn.direction, direction);
      assert.equal(txn.edited, true);
      assert.equal(before.transactions[1].amountCents, cents, 'the input is not changed');
      assert.equal(next.transactions[0], before.transactions[0]);
      assert.equal(next.transactions[2], before.transactions[2]);
    });
  }
});

describe('balanceInputText', () => {
  test('the plain amount of the balance', () => {
    const s = statement({ beginning: -123456, ending: 5 });
    assert.equal(balanceInputText(s, 'beginning'), '-1234.56');
    assert.equal(balanceInputText(s, 'ending'), '0.05');
  });

  test('empty when the statement has no such balance', () => {
    const s = statement({ beginning: null, ending: 0 });
    assert.equal(balanceInputText(s, 'beginning'), '');
    assert.equal(balanceInputText(s, 'ending'), '0.00');
  });
});

describe('applyBalanceEdit', () => {
  const nothingToCommit = [
    { name: 'text left as it opened', edit: { initial: '1000.00', text: '1000.00' } },
    { name: 'empty text', edit: { initial: '1000.00', text: '' } },
    { name: 'blank text', edit: { initial: '1000.00', text: '   ' } },
    { name: 'not an amount', edit: { initial: '1000.00', text: '10.001' } },
    { name: 'a missing balance left empty', edit: { initial: '', text: '' } },
  ];
  for (const { name, edit } of nothingToCommit) {
    for (const field of ['beginning', 'ending']) {
      test(`${field}: ${name} commits nothing`, () => {
        assert.equal(applyBalanceEdit(statement(), { field, ...edit }), null);
      });
    }
  }

  test('sets the beginning or the ending balance, nothing else', () => {
    const before = statement({ beginning: 100000, ending: 94000 });
    const beginning = applyBalanceEdit(before, {
      field: 'beginning',
      initial: '1000.00',
      text: '($1,500.25)',
    });
    assert.equal(beginning.metadata.beginningBalanceCents, -150025);
    assert.equal(beginning.metadata.endingBalanceCents, 94000);
    assert.equal(beginning.transactions, before.transactions);

    const ending = applyBalanceEdit(before, { field: 'ending', initial: '940.00', text: '0' });
    assert.equal(ending.metadata.endingBalanceCents, 0);
    assert.equal(ending.metadata.beginningBalanceCents, 100000);

    assert.equal(before.metadata.beginningBalanceCents, 100000, 'the input is not changed');
    assert.equal(before.metadata.endingBalanceCents, 94000);
  });

  test('a missing balance can be given', () => {
    const before = statement({ beginning: null });
    const next = applyBalanceEdit(before, { field: 'beginning', initial: '', text: '250' });
    assert.equal(next.metadata.beginningBalanceCents, 25000);
  });
});

describe('a card statement', () => {
  // Every edit copies the metadata it does not touch, so the engine re-reconciles a card.
  test('keeps its type through row edits, sign flips, balance edits and re-reconciles', () => {
    const card = statement();
    card.metadata.statementType = 'card';
    const edited = applyRowEdit(card, { ...rowEditOf(card, 0), amount: '-12.00' }).statement;
    const flipped = flipSign(card, 1);
    const balanced = applyBalanceEdit(card, { field: 'ending', initial: '940.00', text: '-5' });
    const shared = shareUnchanged(card, structuredClone(card));
    for (const next of [edited, flipped, balanced, shared]) {
      assert.equal(next.metadata.statementType, 'card');
    }
  });
});

describe('shareUnchanged', () => {
  test('unchanged rows keep their previous objects, changed rows are the new ones', () => {
    const previous = statement({
      count: 4,
      discrepancyRows: [discrepancy(1), discrepancy(3)],
    });
    // What comes back from the engine is a fresh parse: equal values, new objects.
    const next = structuredClone(previous);
    next.transactions[2].runningBalanceCents = 4200;
    next.reconciliation.discrepancyRows[1].deltaCents = -100;

    const shared = shareUnchanged(previous, next);
    assert.equal(shared.transactions[0], previous.transactions[0]);
    assert.equal(shared.transactions[1], previous.transactions[1]);
    assert.equal(shared.transactions[2], next.transactions[2]);
    assert.equal(shared.transactions[3], previous.transactions[3]);
    assert.equal(shared.reconciliation.discrepancyRows[0], previous.reconciliation.discrepancyRows[0]);
    assert.equal(shared.reconciliation.discrepancyRows[1], next.reconciliation.discrepancyRows[1]);
    // Everything else is the new statement's.
    assert.deepEqual(shared, next);
    assert.equal(shared.metadata, next.metadata);
  });

  test('discrepancy rows are matched by their row index, not their position', () => {
    const previous = statement({ count: 4, discrepancyRows: [discrepancy(1), discrepancy(3)] });
    const next = structuredClone(previous);
    next.reconciliation.discrepancyRows = [structuredClone(discrepancy(3))];
    const shared = shareUnchanged(previous, next);
    assert.equal(shared.reconciliation.discrepancyRows.length, 1);
    assert.equal(shared.reconciliation.discrepancyRows[0], previous.reconciliation.discrepancyRows[1]);
  });

  test('a row that gained or lost a field is the new object', () => {
    const previous = statement({ count: 2 });
    const next = structuredClone(previous);
    next.transactions[0].extra = 1;
    delete next.transactions[1].reference;
    const shared = shareUnchanged(previous, next);
    assert.equal(shared.transactions[0], next.transactions[0]);
    assert.equal(shared.transactions[1], next.transactions[1]);
  });

  test('rows beyond the previous statement are the new ones', () => {
    const previous = statement({ count: 1 });
    const next = statement({ count: 3 });
    const shared = shareUnchanged(previous, next);
    assert.equal(shared.transactions.length, 3);
    assert.equal(shared.transactions[0], previous.transactions[0]);
    assert.equal(shared.transactions[2], next.transactions[2]);
  });
});

// Where the engine read each figure: a row keeps its printed line through its edits; a balance
// the user types is theirs and loses the printed one.
describe('printed sources', () => {
  const source = (page, top) => ({ page, line: [40, top, 560, top + 10], amount: [480, top, 540, top + 10] });
  const derived = { derived: 'beginning balance plus the summary’s terms', from: [source(1, 120), source(2, 300)] };

  function sourced() {
    const s = statement({ rows: [row(0, { source: source(1, 200) }), row(1, { source: source(1, 214) }), row(2)] });
    s.metadata.beginningBalanceSource = source(1, 100);
    s.metadata.endingBalanceSource = derived;
    return s;
  }

  test('a row keeps its source through a field edit and a sign flip', () => {
    const before = sourced();
    const edited = applyRowEdit(before, { ...rowEditOf(before, 0), amount: '-99.00', description: 'Fixed' });
    assert.deepEqual(edited.statement.transactions[0].source, source(1, 200));
    assert.deepEqual(flipSign(before, 1).transactions[1].source, source(1, 214));
    assert.equal('source' in flipSign(before, 2).transactions[2], false, 'a row without one gains none');
  });

  const balanceCases = [
    { name: 'a printed beginning typed anew', field: 'beginning', text: '900', removed: 'beginningBalanceSource', kept: 'endingBalanceSource' },
    { name: 'a derived ending typed anew', field: 'ending', text: '(5.00)', removed: 'endingBalanceSource', kept: 'beginningBalanceSource' },
  ];
  for (const { name, field, text, removed, kept } of balanceCases) {
    test(`${name} loses its source; the other balance keeps its own`, () => {
      const before = sourced();
      const next = applyBalanceEdit(before, { field, initial: balanceInputText(before, field), text });
      assert.equal(removed in next.metadata, false);
      assert.deepEqual(next.metadata[kept], before.metadata[kept]);
      assert.ok(removed in before.metadata, 'the input is not changed');
    });
  }

  test('the printed value typed again in another form keeps its source', () => {
    const before = sourced();
    const next = applyBalanceEdit(before, { field: 'beginning', initial: '1000.00', text: '$1,000' });
    assert.deepEqual(next.metadata.beginningBalanceSource, source(1, 100));
  });

  test('rows whose source came back equal from the engine are shared; a moved box is not', () => {
    const previous = sourced();
    const next = structuredClone(previous);
    next.transactions[1].source.amount[0] = 470;
    const shared = shareUnchanged(previous, next);
    assert.equal(shared.transactions[0], previous.transactions[0]);
    assert.equal(shared.transactions[1], next.transactions[1]);
    assert.equal(shared.transactions[2], previous.transactions[2]);
  });

  test('a row that lost its source is the new object', () => {
    const previous = sourced();
    const next = structuredClone(previous);
    delete next.transactions[0].source;
    assert.equal(shareUnchanged(previous, next).transactions[0], next.transactions[0]);
  });
});
