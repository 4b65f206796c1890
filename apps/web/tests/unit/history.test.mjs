// Undo and redo through the real WebAssembly engine: each step is re-reconciled, and the
// statement comes back exactly, byte for byte in its JSON form.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { binaryModuleLoader, createStatementEngine } from '../../.core-build/engine/engine.js';
import { createWorkbench } from '../../.core-build/workbench/effects.js';
import { initialState } from '../../.core-build/workbench/state.js';
import { createStore } from '../../.core-build/workbench/store.js';

const engineDir = process.env.TALLYVALE_ENGINE_DIR
  ? pathToFileURL(`${process.env.TALLYVALE_ENGINE_DIR}/`)
  : new URL('../../public/engine/', import.meta.url);
const factory = (await import(new URL('statement-core.js', engineDir).href)).default;
const engine = createStatementEngine(
  binaryModuleLoader(factory, await readFile(new URL('statement-core.wasm', engineDir))),
);
const fixture = await readFile(
  new URL('../../../../cli/tests/data/export-statement.json', import.meta.url),
  'utf8',
);

test('undo and redo step back and forth through an edit, a flip and a balance', async () => {
  const store = createStore(initialState(true));
  const workbench = createWorkbench(store, { engine, now: () => 0 });
  const json = () => JSON.stringify(store.getState().statement);
  const loaded = JSON.parse(await engine.reconcileStatementJson(fixture));
  store.dispatch({ type: 'intakeStarted', loading: '' });
  store.dispatch({
    type: 'intakeSucceeded',
    intake: store.getState().intake,
    result: { statement: loaded, merged: false, continuityChecks: [], duplicateHints: [], parseDurationMs: 1, engineLabel: null },
  });

  const steps = [json()];
  store.dispatch({ type: 'rowEditStarted', rowIndex: 0 });
  store.dispatch({ type: 'rowEditChanged', field: 'amount', value: '(1,250.00)' });
  await workbench.saveRowEdit();
  steps.push(json());
  await workbench.flipRow(1);
  steps.push(json());
  store.dispatch({ type: 'balanceEditStarted', field: 'ending' });
  store.dispatch({ type: 'balanceEditChanged', text: '123.45' });
  await workbench.closeBalanceEdit(true);
  steps.push(json());
  assert.equal(new Set(steps).size, 4);
  assert.equal(store.getState().pendingRevision, null);

  for (let at = steps.length - 2; at >= 0; at--) {
    await workbench.undo();
    assert.equal(json(), steps[at], `undo to step ${at}`);
  }
  assert.equal(workbench.undo(), undefined, 'nothing left to undo');
  for (let at = 1; at < steps.length; at++) {
    await workbench.redo();
    assert.equal(json(), steps[at], `redo to step ${at}`);
  }
  assert.equal(store.getState().pendingRevision, null);

  // A new edit after undoing forgets what was undone.
  await workbench.undo();
  await workbench.flipRow(2);
  assert.deepEqual(store.getState().redo, []);
  assert.equal(store.getState().undo.length, 3);
});

test('a new intake and Clear empty the history', () => {
  const store = createStore(initialState(true));
  const statement = JSON.parse(fixture);
  store.dispatch({ type: 'intakeStarted', loading: '' });
  store.dispatch({
    type: 'intakeSucceeded',
    intake: store.getState().intake,
    result: { statement, merged: false, continuityChecks: [], duplicateHints: [], parseDurationMs: 1, engineLabel: null },
  });
  store.dispatch({ type: 'statementEdited', statement: structuredClone(statement) });
  assert.equal(store.getState().undo.length, 1);
  store.dispatch({ type: 'cleared' });
  assert.deepEqual([store.getState().undo, store.getState().redo], [[], []]);
});
