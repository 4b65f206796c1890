// The Workbench's state transitions. What matters most: a late engine answer (an older intake,
// an older revision) never replaces what is on screen, and open editors are dropped, never
// committed, when the statement under them goes.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { anyChoice, chosenMembers, chosenReading, offersReadAs } from '../../.core-build/workbench/readAs.js';
import { canExport, exportNeedsConfirmation, reducer } from '../../.core-build/workbench/reducer.js';
import { initialState } from '../../.core-build/workbench/state.js';
import { discrepancy, statement } from './fixtures.mjs';

const run = (state, ...actions) => actions.reduce(reducer, state);

const resultOf = (s, extra = {}) => ({
  statement: s,
  merged: false,
  continuityChecks: [],
  duplicateHints: [],
  parseDurationMs: 12,
  engineLabel: null,
  ...extra,
});

// Engine ready, one statement of ten rows on screen.
function loaded(s = statement({ count: 10 })) {
  let state = run(initialState(true), { type: 'engineLoaded', version: 'v1' }, {
    type: 'intakeStarted',
    loading: 'Parsing…',
  });
  state = run(state, { type: 'intakeSucceeded', intake: state.intake, result: resultOf(s) });
  return state;
}

const edited = (state) => {
  const next = structuredClone(state.statement);
  next.transactions[0].description = `edited at ${state.revision}`;
  return next;
};

describe('intake', () => {
  test('a result shows the statement and ends the loading', () => {
    let state = run(initialState(true), { type: 'engineLoaded', version: 'v1' }, {
      type: 'intakeStarted',
      loading: 'Parsing a.pdf…',
    });
    assert.equal(state.loading, 'Parsing a.pdf…');
    const s = statement();
    const checks = [{ fromFile: 'a', toFile: 'b', prevEndingCents: 1, nextBeginningCents: 1, gapCents: 0, continuous: true }];
    const before = state.revision;
    state = run(state, {
      type: 'intakeSucceeded',
      intake: state.intake,
      result: resultOf(s, { merged: true, continuityChecks: checks, parseDurationMs: 40 }),
    });
    assert.equal(state.statement, s);
    assert.equal(state.revision, before + 1);
    assert.equal(state.loading, null);
    assert.equal(state.merged, true);
    assert.equal(state.continuityChecks, checks);
    assert.equal(state.parseDurationMs, 40);
  });

  test('a result of an older intake is ignored', () => {
    let state = loaded();
    const old = state.intake;
    state = run(state, { type: 'intakeStarted', loading: 'first' }, { type: 'intakeStarted', loading: 'second' });
    const shown = state;
    const late = statement({ fileName: 'late.pdf' });
    assert.equal(run(shown, { type: 'intakeSucceeded', intake: shown.intake - 1, result: resultOf(late) }), shown);
    assert.equal(run(shown, { type: 'intakeSucceeded', intake: old, result: resultOf(late) }), shown);
    assert.equal(run(shown, { type: 'intakeFailed', intake: shown.intake - 1, error: 'boom' }), shown);
  });

  test('a failure of the current intake keeps the statement and shows the error', () => {
    let state = loaded();
    const s = state.statement;
    state = run(state, { type: 'intakeStarted', loading: 'Parsing…' });
    state = run(state, { type: 'intakeFailed', intake: state.intake, error: 'Could not parse' });
    assert.equal(state.error, 'Could not parse');
    assert.equal(state.loading, null);
    assert.equal(state.statement, s);
  });

  test('Clear drops a late intake result', () => {
    let state = loaded();
    state = run(state, { type: 'intakeStarted', loading: 'Parsing…' });
    const started = state.intake;
    state = run(state, { type: 'cleared' });
    assert.equal(state.statement, null);
    assert.equal(state.loading, null);
    const after = run(state, { type: 'intakeSucceeded', intake: started, result: resultOf(statement()) });
    assert.equal(after, state);
    assert.equal(run(state, { type: 'intakeFailed', intake: started, error: 'x' }), state);
  });

  test('a new intake resets the tab, the highlight, the receipt and the error', () => {
    let state = run(
      loaded(),
      { type: 'filter', filter: 'debits' },
      { type: 'jump', rowIndex: 4 },
      { type: 'filter', filter: 'credits' },
      { type: 'error', text: 'old' },
      { type: 'exportStarted', format: 'csv' },
    );
    state = run(state, {
      type: 'exported',
      revision: state.revision,
      receipt: { filename: 'a.csv', exportedCount: 1, totalCount: 1, byteSize: 1, preview: '' },
    });
    state = run(state, { type: 'intakeStarted', loading: 'Parsing…' });
    assert.equal(state.filter, 'all');
    assert.equal(state.highlightedRow, null);
    assert.equal(state.receipt, null);
    assert.equal(state.error, null);
  });

  test('a new intake and Clear close the editors without committing', () => {
    for (const close of [{ type: 'intakeStarted', loading: 'Parsing…' }, { type: 'cleared' }]) {
      for (const open of [
        [{ type: 'rowEditStarted', rowIndex: 7 }, { type: 'rowEditChanged', field: 'amount', value: '1' }],
        [{ type: 'balanceEditStarted', field: 'ending' }, { type: 'balanceEditChanged', text: '5' }],
      ]) {
        const editing = run(loaded(), ...open, { type: 'rowEditRefused', message: 'bad' });
        assert.ok(editing.rowEdit !== null || editing.balanceEdit !== null);
        const state = run(editing, close);
        assert.equal(state.rowEdit, null, close.type);
        assert.equal(state.balanceEdit, null, close.type);
        assert.equal(state.editError, null, close.type);
        assert.equal(state.unsavedEdits, false, close.type);
        assert.equal(state.pendingRevision, null, close.type);
        if (close.type === 'intakeStarted') {
          assert.equal(state.statement, editing.statement, 'the statement on screen is untouched');
          assert.equal(state.revision, editing.revision);
        }
      }
    }
  });

  test('Clear empties the statement and everything that came with it', () => {
    let state = loaded(statement({ count: 3 }));
    state = run(
      state,
      { type: 'intakeStarted', loading: 'x' },
      {
        type: 'intakeSucceeded',
        intake: state.intake + 1,
        result: resultOf(statement(), { merged: true, continuityChecks: [{}], duplicateHints: [{}] }),
      },
      { type: 'search', text: 'rent' },
      { type: 'filter', filter: 'debits' },
      { type: 'statementEdited', statement: statement() },
    );
    const before = state;
    state = run(state, { type: 'cleared' });
    assert.equal(state.statement, null);
    assert.equal(state.revision, before.revision + 1);
    assert.equal(state.intake, before.intake + 1);
    assert.equal(state.merged, false);
    assert.deepEqual(state.continuityChecks, []);
    assert.deepEqual(state.duplicateHints, []);
    assert.equal(state.search, '');
    assert.equal(state.filter, 'all');
    assert.equal(state.pendingRevision, null);
    assert.equal(state.unsavedEdits, false);
    assert.equal(canExport(state), false);
  });
});

describe('re-reconcile after an edit', () => {
  test('a sign flipped while another row is being edited keeps that edit open', () => {
    let state = run(loaded(), { type: 'rowEditStarted', rowIndex: 1 });
    state = run(state, { type: 'rowEditChanged', field: 'amount', value: '12.00' });
    state = run(state, { type: 'statementEdited', statement: edited(state) });
    assert.equal(state.rowEdit?.rowIndex, 1);
    assert.equal(state.rowEdit?.amount, '12.00');
  });

  test('an edit shows at once and waits for its reconcile', () => {
    let state = loaded();
    const next = edited(state);
    const revision = state.revision;
    state = run(
      state,
      { type: 'rowEditStarted', rowIndex: 0 },
      { type: 'statementEdited', statement: next, rowSaved: true },
    );
    assert.equal(state.statement, next);
    assert.equal(state.revision, revision + 1);
    assert.equal(state.pendingRevision, revision + 1);
    assert.equal(state.rowEdit, null);
    assert.equal(state.unsavedEdits, true);
    assert.equal(canExport(state), false);

    const reconciled = structuredClone(next);
    reconciled.reconciliation.reconciled = true;
    state = run(state, { type: 'reconciled', revision: state.revision, statement: reconciled });
    assert.deepEqual(state.statement, reconciled);
    assert.equal(state.pendingRevision, null);
    assert.equal(state.unsavedEdits, true);
    assert.equal(canExport(state), true);
  });

  test('a second edit before the first reconcile returned: only the second result applies', () => {
    let state = loaded();
    const first = edited(state);
    state = run(state, { type: 'statementEdited', statement: first });
    const firstRevision = state.revision;
    const second = edited(state);
    state = run(state, { type: 'statementEdited', statement: second });
    const secondRevision = state.revision;
    assert.notEqual(firstRevision, secondRevision);

    const stale = run(state, { type: 'reconciled', revision: firstRevision, statement: first });
    assert.equal(stale, state, 'the first result is dropped');
    assert.equal(stale.statement, second);
    assert.equal(canExport(stale), false, 'the second edit is still being reconciled');

    state = run(stale, { type: 'reconciled', revision: secondRevision, statement: structuredClone(second) });
    assert.equal(state.statement.transactions[0].description, second.transactions[0].description);
    assert.equal(state.pendingRevision, null);
    assert.equal(canExport(state), true);
  });

  test('a reconcile result keeps the unchanged row objects', () => {
    let state = loaded(statement({ count: 3, discrepancyRows: [discrepancy(2)] }));
    const next = structuredClone(state.statement);
    next.transactions[1].amountCents = 1;
    state = run(state, { type: 'statementEdited', statement: next });
    const shown = state.statement;
    state = run(state, { type: 'reconciled', revision: state.revision, statement: structuredClone(next) });
    assert.equal(state.statement.transactions[0], shown.transactions[0]);
    assert.equal(state.statement.transactions[1], shown.transactions[1]);
    assert.equal(state.statement.reconciliation.discrepancyRows[0], shown.reconciliation.discrepancyRows[0]);
  });

  test('a reconcile result after Clear or a new statement is dropped', () => {
    let state = loaded();
    state = run(state, { type: 'statementEdited', statement: edited(state) });
    const revision = state.revision;
    const cleared = run(state, { type: 'cleared' });
    assert.equal(run(cleared, { type: 'reconciled', revision, statement: statement() }), cleared);

    const replaced = run(state, { type: 'intakeStarted', loading: 'x' });
    const fresh = statement({ fileName: 'fresh.pdf' });
    const shown = run(replaced, { type: 'intakeSucceeded', intake: replaced.intake, result: resultOf(fresh) });
    const after = run(shown, { type: 'reconciled', revision, statement: statement() });
    assert.equal(after.statement, fresh);
    assert.equal(after, shown);
  });

  test('a failed reconcile shows the error and keeps exports closed', () => {
    let state = loaded();
    state = run(state, { type: 'statementEdited', statement: edited(state) });
    const pending = state.pendingRevision;
    state = run(state, { type: 'reconcileFailed', revision: state.revision, error: 'engine fault' });
    assert.equal(state.error, 'engine fault');
    assert.equal(state.pendingRevision, pending);
    assert.equal(canExport(state), false);

    // The next edit reconciles again and opens them.
    state = run(state, { type: 'statementEdited', statement: edited(state) });
    state = run(state, { type: 'reconciled', revision: state.revision, statement: state.statement });
    assert.equal(canExport(state), true);
  });

  test('a failure of an older revision is ignored', () => {
    let state = loaded();
    state = run(state, { type: 'statementEdited', statement: edited(state) });
    const old = state.revision;
    state = run(state, { type: 'statementEdited', statement: edited(state) });
    assert.equal(run(state, { type: 'reconcileFailed', revision: old, error: 'x' }), state);
  });

  test('an edit without a statement is ignored', () => {
    const state = initialState(true);
    assert.equal(run(state, { type: 'statementEdited', statement: statement() }), state);
  });
});

describe('row and balance editors', () => {
  test('a row edit opens with the row, and only for an existing row', () => {
    const state = run(loaded(), { type: 'rowEditStarted', rowIndex: 7 });
    assert.deepEqual(state.rowEdit, {
      rowIndex: 7,
      date: '2026-03-01',
      description: 'Row 7',
      amount: '-80.00',
    });
    assert.equal(run(loaded(), { type: 'rowEditStarted', rowIndex: 10 }).rowEdit, null);
    assert.equal(run(initialState(true), { type: 'rowEditStarted', rowIndex: 0 }).rowEdit, null);
  });

  test('starting the row already open keeps what was typed', () => {
    const state = run(
      loaded(),
      { type: 'rowEditStarted', rowIndex: 7 },
      { type: 'rowEditChanged', field: 'description', value: 'typed' },
      { type: 'rowEditStarted', rowIndex: 7 },
    );
    assert.equal(state.rowEdit.description, 'typed');
  });

  test('a row edit and a balance edit are never open together', () => {
    let state = run(loaded(), { type: 'rowEditStarted', rowIndex: 2 }, { type: 'balanceEditStarted', field: 'beginning' });
    assert.equal(state.rowEdit, null);
    assert.deepEqual(state.balanceEdit, { field: 'beginning', initial: '1000.00', text: '1000.00' });
    state = run(state, { type: 'rowEditStarted', rowIndex: 2 });
    assert.equal(state.balanceEdit, null);
    assert.equal(state.rowEdit.rowIndex, 2);
  });

  test('a refusal message needs an open row edit, and cancelling removes it', () => {
    assert.equal(run(loaded(), { type: 'rowEditRefused', message: 'bad' }).editError, null);
    let state = run(loaded(), { type: 'rowEditStarted', rowIndex: 1 }, { type: 'rowEditRefused', message: 'bad' });
    assert.equal(state.editError, 'bad');
    state = run(state, { type: 'rowEditCancelled' });
    assert.equal(state.rowEdit, null);
    assert.equal(state.editError, null);
  });
});

describe('jump', () => {
  test('shows every row, clears the search and highlights the row', () => {
    let state = run(loaded(), { type: 'filter', filter: 'credits' }, { type: 'search', text: 'rent' });
    const before = state.jumpRequest;
    state = run(state, { type: 'jump', rowIndex: 6 });
    assert.equal(state.filter, 'all');
    assert.equal(state.search, '');
    assert.equal(state.highlightedRow, 6);
    assert.notEqual(state.jumpRequest, before);
  });

  test('shows the row in the source view', () => {
    const state = run(loaded(), { type: 'sourceShown', target: { kind: 'balance', field: 'ending' } }, { type: 'jump', rowIndex: 6 });
    assert.deepEqual(state.sourceTarget, { kind: 'row', rowIndex: 6 });
  });

  test('a jump to the same row asks to scroll again', () => {
    const once = run(loaded(), { type: 'jump', rowIndex: 6 });
    const twice = run(once, { type: 'jump', rowIndex: 6 });
    assert.notEqual(twice.jumpRequest, once.jumpRequest);
    assert.notEqual(twice, once);
  });
});

describe('canExport', () => {
  const cases = [
    { name: 'a settled statement', change: [], expected: true },
    { name: 'a row edit is open', change: [{ type: 'rowEditStarted', rowIndex: 0 }], expected: false },
    { name: 'a balance edit is open', change: [{ type: 'balanceEditStarted', field: 'ending' }], expected: false },
    { name: 'an export is running', change: [{ type: 'exportStarted', format: 'qbo' }], expected: false },
    { name: 'the statement was cleared', change: [{ type: 'cleared' }], expected: false },
    { name: 'the engine failed', change: [{ type: 'engineFailed', reason: 'x' }], expected: false },
    {
      name: 'the row edit was cancelled',
      change: [{ type: 'rowEditStarted', rowIndex: 0 }, { type: 'rowEditCancelled' }],
      expected: true,
    },
    {
      name: 'the balance edit was closed',
      change: [{ type: 'balanceEditStarted', field: 'ending' }, { type: 'balanceEditClosed' }],
      expected: true,
    },
  ];
  for (const { name, change, expected } of cases) {
    test(`${expected ? 'open' : 'closed'} when ${name}`, () => {
      assert.equal(canExport(run(loaded(), ...change)), expected);
    });
  }

  test('closed while a re-reconcile is pending', () => {
    const state = loaded();
    assert.equal(canExport(run(state, { type: 'statementEdited', statement: edited(state) })), false);
  });

  test('closed before the engine is ready, even with a statement', () => {
    let state = run(initialState(true), { type: 'intakeStarted', loading: 'x' });
    state = run(state, { type: 'intakeSucceeded', intake: state.intake, result: resultOf(statement()) });
    assert.ok(state.statement);
    assert.equal(canExport(state), false);
    assert.equal(canExport(run(state, { type: 'engineLoaded', version: 'v' })), true);
  });

  test('closed for a statement without rows, reconciled or not', () => {
    for (const reconciled of [true, false]) {
      const empty = statement({ count: 0 });
      empty.reconciliation.reconciled = reconciled;
      assert.equal(canExport(loaded(empty)), false);
    }
  });

  test('closed without a statement', () => {
    assert.equal(canExport(run(initialState(true), { type: 'engineLoaded', version: 'v' })), false);
  });
});

describe('exports and unsaved edits', () => {
  const receipt = { filename: 'x.csv', exportedCount: 10, totalCount: 10, byteSize: 99, preview: 'Date' };

  test('an export of the statement on screen gives a receipt and clears unsaved edits', () => {
    let state = loaded();
    state = run(state, { type: 'statementEdited', statement: edited(state) });
    state = run(state, { type: 'reconciled', revision: state.revision, statement: state.statement });
    assert.equal(state.unsavedEdits, true);
    state = run(state, { type: 'exportStarted', format: 'csv' });
    assert.equal(state.exporting, 'csv');
    state = run(state, { type: 'exported', revision: state.revision, receipt });
    assert.equal(state.exporting, null);
    assert.equal(state.receipt, receipt);
    assert.equal(state.unsavedEdits, false);
  });

  test('an export of an older revision gives no receipt and keeps unsaved edits', () => {
    let state = run(loaded(), { type: 'exportStarted', format: 'csv' });
    const exportedRevision = state.revision;
    state = run(state, { type: 'statementEdited', statement: edited(state) });
    state = run(state, { type: 'exported', revision: exportedRevision, receipt });
    assert.equal(state.exporting, null);
    assert.equal(state.receipt, null);
    assert.equal(state.unsavedEdits, true);
  });

  test('an export that ends after Clear gives no receipt', () => {
    let state = run(loaded(), { type: 'exportStarted', format: 'qbo' });
    const revision = state.revision;
    state = run(state, { type: 'cleared' }, { type: 'exported', revision, receipt });
    assert.equal(state.receipt, null);
    assert.equal(state.exporting, null);
  });

  test('an edit removes the receipt of the previous export', () => {
    let state = run(loaded(), { type: 'exportStarted', format: 'csv' });
    state = run(state, { type: 'exported', revision: state.revision, receipt });
    state = run(state, { type: 'statementEdited', statement: edited(state) });
    assert.equal(state.receipt, null);
  });

  test('a failed export shows the error and opens exports again', () => {
    let state = run(loaded(), { type: 'exportStarted', format: 'xlsx' });
    state = run(state, { type: 'exportFailed', error: 'Export failed: disk' });
    assert.equal(state.exporting, null);
    assert.equal(state.error, 'Export failed: disk');
    assert.equal(canExport(state), true);
  });

  test('unsaved edits are cleared by a new statement and by Clear', () => {
    let state = loaded();
    state = run(state, { type: 'statementEdited', statement: edited(state) });
    assert.equal(state.unsavedEdits, true);
    assert.equal(run(state, { type: 'cleared' }).unsavedEdits, false);

    const started = run(state, { type: 'intakeStarted', loading: 'x' });
    assert.equal(
      run(started, { type: 'intakeSucceeded', intake: started.intake, result: resultOf(statement()) }).unsavedEdits,
      false,
    );
    // A failed intake leaves the edited statement on screen, still unsaved.
    assert.equal(run(started, { type: 'intakeFailed', intake: started.intake, error: 'x' }).unsavedEdits, true);
  });
});

describe('Read as…', () => {
  const detect = { locale: null, statementType: null, profile: null };
  const held = { kind: 'spans', fileName: 'march.pdf', spans: [], ocrEngine: null };
  const needsReview = () => statement({ discrepancyRows: [discrepancy(2)] });
  const chosenWarning = 'Read as chosen: locale india.';

  test('a first reading holds its file, with every choice at detect and the form closed', () => {
    const state = loaded();
    assert.equal(state.held, null, 'a result without a held file holds none');
    const next = run(state, { type: 'intakeStarted', loading: 'x' });
    const read = run(next, { type: 'intakeSucceeded', intake: next.intake, result: resultOf(needsReview(), { held }) });
    assert.equal(read.held, held);
    assert.deepEqual(read.readAs, detect);
    assert.equal(read.readAsOpen, false);
  });

  test('the form opens only with a held file, and its choices change one at a time', () => {
    assert.equal(run(loaded(), { type: 'readAsToggled' }).readAsOpen, false);
    let state = run(initialState(true), { type: 'intakeStarted', loading: 'x' });
    state = run(state, { type: 'intakeSucceeded', intake: state.intake, result: resultOf(needsReview(), { held }) });
    state = run(state, { type: 'readAsToggled' }, { type: 'readAsChanged', choices: { locale: 'india' } });
    assert.equal(state.readAsOpen, true);
    state = run(state, { type: 'readAsChanged', choices: { profile: 'amex' } }, { type: 'readAsChanged', choices: { locale: null } });
    assert.deepEqual(state.readAs, { locale: null, statementType: null, profile: 'amex' });
    assert.equal(run(state, { type: 'readAsToggled', open: false }).readAsOpen, false);
  });

  test('a reading as chosen replaces the statement and its edits, and keeps the form open', () => {
    let state = run(initialState(true), { type: 'intakeStarted', loading: 'x' });
    state = run(state, { type: 'intakeSucceeded', intake: state.intake, result: resultOf(needsReview(), { held }) });
    state = run(state, { type: 'statementEdited', statement: edited(state) });
    assert.equal(state.unsavedEdits, true);
    const choices = { locale: 'india', statementType: 'card', profile: null };
    state = run(state, { type: 'intakeStarted', loading: 'Reading march.pdf again as chosen…' });
    const again = { ...statement(), warnings: [chosenWarning] };
    state = run(state, { type: 'intakeSucceeded', intake: state.intake, result: resultOf(again, { held, choices }) });
    assert.equal(state.statement, again);
    assert.equal(state.unsavedEdits, false);
    assert.deepEqual(state.undo, []);
    assert.deepEqual(state.readAs, choices);
    assert.equal(state.readAsOpen, true);
    assert.equal(offersReadAs(state), true, 'kept for a statement read as chosen, even reconciled');
  });

  test('Clear drops the held file and the choices', () => {
    let state = run(initialState(true), { type: 'intakeStarted', loading: 'x' });
    const choices = { locale: 'us', statementType: null, profile: null };
    state = run(state, { type: 'intakeSucceeded', intake: state.intake, result: resultOf(needsReview(), { held, choices }) });
    state = run(state, { type: 'cleared' });
    assert.equal(state.held, null);
    assert.deepEqual(state.readAs, detect);
    assert.equal(state.readAsOpen, false);
  });

  const offers = [
    { name: 'a statement that needs review', state: { statement: needsReview(), held, merged: false }, expected: true },
    { name: 'balances missing', state: { statement: statement({ beginning: null, discrepancyRows: [discrepancy(0)] }), held, merged: false }, expected: true },
    { name: 'a reconciled statement', state: { statement: statement(), held, merged: false }, expected: false },
    { name: 'a reconciled statement read as chosen', state: { statement: { ...statement(), warnings: ['x', chosenWarning] }, held, merged: false }, expected: true },
    { name: 'nothing held', state: { statement: needsReview(), held: null, merged: false }, expected: false },
    { name: 'a merge', state: { statement: needsReview(), held, merged: true }, expected: false },
    { name: 'no statement', state: { statement: null, held, merged: false }, expected: false },
  ];
  for (const { name, state, expected } of offers) {
    test(`offered: ${name} → ${expected}`, () => {
      assert.equal(offersReadAs(state), expected);
    });
  }

  test('only chosen members are sent, and the chosen reading is found among the warnings', () => {
    assert.deepEqual(chosenMembers(detect), {});
    assert.equal(anyChoice(detect), false);
    const some = { locale: null, statementType: 'card', profile: 'wise' };
    assert.deepEqual(chosenMembers(some), { statementType: 'card', profile: 'wise' });
    assert.equal(anyChoice(some), true);
    assert.equal(chosenReading({ ...statement(), warnings: ['No rows.', chosenWarning] }), chosenWarning);
    assert.equal(chosenReading({ ...statement(), warnings: ['Read as chosen'] }), null);
  });
});

describe('engine load', () => {
  test('loaded, failed, retrying', () => {
    let state = run(initialState(false), { type: 'engineFailed', reason: 'no wasm' });
    assert.equal(state.engineReady, false);
    assert.equal(state.engineLoadFailure, 'no wasm');
    state = run(state, { type: 'engineRetrying' });
    assert.equal(state.engineLoadFailure, null);
    state = run(state, { type: 'engineLoaded', version: 'statement-core/0.1.0' });
    assert.equal(state.engineReady, true);
    assert.equal(state.engineVersion, 'statement-core/0.1.0');
    assert.equal(state.engineLoadFailure, null);
  });
});

// A statement that does not reconcile is exported after the user's yes, asked once a revision.
describe('the question before an unreconciled export', () => {
  const unreconciled = () => {
    const s = statement({ count: 4 });
    Object.assign(s.reconciliation, { reconciled: false, discrepancyCents: 4250 });
    return s;
  };

  test('is asked only of a statement the engine did not reconcile', () => {
    assert.equal(exportNeedsConfirmation(loaded()), false);
    assert.equal(exportNeedsConfirmation(loaded(unreconciled())), true);
  });

  test('a yes holds for the revision on screen; no leaves it to be asked again', () => {
    let state = run(loaded(unreconciled()), { type: 'exportConfirmAsked', format: 'qbo' });
    assert.equal(state.exportQuestion, 'qbo');
    const refused = run(state, { type: 'exportConfirmAnswered', confirmed: false });
    assert.equal(refused.exportQuestion, null);
    assert.equal(exportNeedsConfirmation(refused), true);

    state = run(state, { type: 'exportConfirmAnswered', confirmed: true });
    assert.equal(state.exportQuestion, null);
    assert.equal(exportNeedsConfirmation(state), false);
    assert.equal(canExport(state), true);
  });

  test('an edit, an undo, a new statement or Clear ask again and close an open question', () => {
    let confirmed = run(loaded(unreconciled()), { type: 'exportConfirmAsked', format: 'csv' }, { type: 'exportConfirmAnswered', confirmed: true });
    confirmed = run(confirmed, { type: 'exportConfirmAsked', format: 'csv' });
    const changes = [
      [{ type: 'statementEdited', statement: edited(confirmed) }],
      [{ type: 'statementEdited', statement: edited(confirmed) }, { type: 'historyStep', back: true }],
      [{ type: 'intakeStarted', loading: 'x' }, { type: 'intakeSucceeded', intake: confirmed.intake + 1, result: resultOf(unreconciled()) }],
      [{ type: 'cleared' }],
    ];
    for (const change of changes) {
      const state = run(confirmed, ...change);
      assert.equal(state.exportQuestion, null, change.map((action) => action.type).join(', '));
      if (state.statement) assert.equal(exportNeedsConfirmation(state), true, change[0].type);
    }
  });

  test('no answer without a question', () => {
    const state = loaded(unreconciled());
    assert.equal(run(state, { type: 'exportConfirmAnswered', confirmed: true }), state);
  });
});
