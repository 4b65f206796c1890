// Password-protected PDFs in the Workbench: how a needed password is recognised, the state's
// password request, and the flows that ask for it, read the file again with it and keep it
// nowhere once the reading is done.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { createWorkbench } from '../../.core-build/workbench/effects.js';
import { nativePasswordProblem, pdfPasswordProblem } from '../../.core-build/workbench/password.js';
import { reducer } from '../../.core-build/workbench/reducer.js';
import { initialState } from '../../.core-build/workbench/state.js';
import { createStore } from '../../.core-build/workbench/store.js';
import { fakeServices, file, settle, statement } from './fixtures.mjs';

const kRequired = 'the file is password-protected and no password was given';
const kIncorrect = 'the password given does not open the file';

// What pdf.js rejects a document with (its PasswordException, as the worker hands it over).
function passwordException(code) {
  const error = new Error(code === 1 ? 'No password given' : 'Incorrect Password');
  error.name = 'PasswordException';
  error.code = code;
  return error;
}

describe('a needed password is recognised', () => {
  test('from pdf.js', () => {
    const cases = [
      { error: passwordException(1), expected: 'required' },
      { error: passwordException(2), expected: 'incorrect' },
      { error: Object.assign(new Error('x'), { name: 'PasswordException', code: 3 }), expected: null },
      { error: Object.assign(new Error('Invalid PDF structure.'), { name: 'InvalidPDFException' }), expected: null },
      { error: 'No password given', expected: null },
      { error: null, expected: null },
    ];
    for (const { error, expected } of cases) assert.equal(pdfPasswordProblem(error), expected, String(error));
  });

  test("from the desktop's message, whatever comes before its reason", () => {
    const cases = [
      { message: `Failed to load PDF '/a/b.pdf': ${kRequired}`, expected: 'required' },
      { message: `Failed to load PDF '/a/b.pdf': ${kIncorrect}`, expected: 'incorrect' },
      { message: `Failed to load PDF '/a/b.pdf': invalid password`, expected: null },
      { message: `Failed to load PDF '/a/b.pdf': ${kRequired} (page 2)`, expected: null },
    ];
    for (const { message, expected } of cases) {
      assert.equal(nativePasswordProblem(new Error(message)), expected, message);
    }
  });
});

describe('the password request in the state', () => {
  const asked = (state, intake = state.intake) =>
    reducer(state, { type: 'passwordRequested', intake, fileName: 'locked.pdf', incorrect: false });

  test('is for the latest intake only, and ends with it', () => {
    let state = reducer(initialState(true), { type: 'intakeStarted', loading: 'Parsing…' });
    assert.equal(asked(state, state.intake - 1), state, 'an older intake asks for nothing');
    state = asked(state);
    assert.deepEqual(state.passwordRequest, { intake: state.intake, fileName: 'locked.pdf', incorrect: false });
    assert.equal(state.loading, null);

    const ends = [
      { type: 'intakeStarted', loading: 'Parsing other.pdf…' },
      { type: 'cleared' },
      { type: 'intakeFailed', intake: state.intake, error: 'x' },
      { type: 'passwordCancelled' },
      { type: 'passwordSubmitted', loading: 'Reading locked.pdf with its password…' },
    ];
    for (const action of ends) assert.equal(reducer(state, action).passwordRequest, null, action.type);
    assert.equal(
      reducer(state, { type: 'passwordSubmitted', loading: 'Reading…' }).loading,
      'Reading…',
    );
  });

  test('without a request, submitting or cancelling changes nothing', () => {
    const state = initialState(true);
    assert.equal(reducer(state, { type: 'passwordSubmitted', loading: 'x' }), state);
    assert.equal(reducer(state, { type: 'passwordCancelled' }), state);
  });
});

// The fake PDF library opens a locked file only with its password; `calls` records each
// reading's file and password.
function setup({ locked = {}, native = null } = {}) {
  const fakes = fakeServices();
  const calls = [];
  fakes.services.pdfText = async () => ({
    pageText: async (bytes, password) => {
      const name = new TextDecoder().decode(bytes);
      calls.push({ name, password });
      if (name in locked && password !== locked[name]) throw passwordException(password === undefined ? 1 : 2);
      return { spans: [{ page: 1, x: 50, y: 60, width: 40, height: 10, text: name }], hiddenPieces: 0 };
    },
  });
  fakes.services.native = native;
  const store = createStore(initialState(true));
  const workbench = createWorkbench(store, fakes.services);
  return { ...fakes, pdfCalls: calls, store, workbench, state: () => store.getState() };
}

// Nothing the page keeps, its statement and sources included, holds the password.
function assertKeptNowhere(state, password) {
  const kept = JSON.stringify(state, (key, value) =>
    value instanceof Uint8Array ? new TextDecoder().decode(value) : value,
  );
  assert.equal(kept.includes(password), false);
}

describe('a password-protected file dropped on the page', () => {
  test('asks for its password, says when it is wrong, and reads with the right one', async () => {
    const t = setup({ locked: { 'locked.pdf': 's3cret' } });
    await t.workbench.startEngine();
    await t.workbench.intakeFiles([file('locked.pdf')]);
    assert.deepEqual(t.state().passwordRequest, { intake: t.state().intake, fileName: 'locked.pdf', incorrect: false });
    assert.equal(t.state().error, null);
    assert.equal(t.state().loading, null);
    assert.equal(t.calls.parse.length, 0);

    await t.workbench.submitPassword('');
    assert.equal(t.pdfCalls.length, 1, 'an empty password is no answer');

    await t.workbench.submitPassword('S3cret');
    assert.equal(t.state().passwordRequest.incorrect, true);
    assert.equal(t.state().statement, null);

    await t.workbench.submitPassword('s3cret');
    assert.deepEqual(t.pdfCalls.map((call) => call.password), [undefined, 'S3cret', 's3cret']);
    assert.equal(t.state().passwordRequest, null);
    assert.equal(t.state().statement.metadata.fileName, 'locked.pdf');
    assert.deepEqual(t.calls.parse.map((call) => call.fileName), ['locked.pdf']);
    assert.equal(t.state().error, null);
    assert.equal(t.state().loading, null);
    assertKeptNowhere(t.state(), 's3cret');
    assertKeptNowhere(t.state(), 'S3cret');
  });

  test('each locked file of a batch gets its own password, the others none', async () => {
    const t = setup({ locked: { 'a.pdf': 'alpha', 'c.pdf': 'gamma' } });
    t.services.engine.mergeStatementsJson = async (json) =>
      JSON.stringify({ merged: JSON.parse(json)[0], continuityChecks: [], duplicateHints: [] });
    await t.workbench.startEngine();
    await t.workbench.intakeFiles([file('a.pdf'), file('b.pdf'), file('c.pdf')]);
    assert.equal(t.state().passwordRequest.fileName, 'a.pdf');
    await t.workbench.submitPassword('alpha');
    assert.equal(t.state().passwordRequest.fileName, 'c.pdf');
    assert.equal(t.state().passwordRequest.incorrect, false);
    await t.workbench.submitPassword('gamma');
    assert.equal(t.state().merged, true);
    const last = t.pdfCalls.slice(-3).map(({ name, password }) => [name, password]);
    assert.deepEqual(last, [['a.pdf', 'alpha'], ['b.pdf', undefined], ['c.pdf', 'gamma']]);
  });

  test('Cancel puts the request away and a late password reads nothing', async () => {
    const t = setup({ locked: { 'locked.pdf': 's3cret' } });
    await t.workbench.startEngine();
    await t.workbench.intakeFiles([file('locked.pdf')]);
    t.workbench.cancelPassword();
    assert.equal(t.state().passwordRequest, null);
    assert.equal(t.state().error, null);
    await t.workbench.submitPassword('s3cret');
    assert.equal(t.pdfCalls.length, 1);
    assert.equal(t.state().statement, null);
  });

  test('a newer intake wins over the one that waits for a password', async () => {
    const t = setup({ locked: { 'locked.pdf': 's3cret' } });
    await t.workbench.startEngine();
    await t.workbench.intakeFiles([file('locked.pdf')]);
    await t.workbench.intakeFiles([file('plain.pdf')]);
    assert.equal(t.state().passwordRequest, null);
    assert.equal(t.state().statement.metadata.fileName, 'plain.pdf');
    await t.workbench.submitPassword('s3cret');
    assert.equal(t.state().statement.metadata.fileName, 'plain.pdf');
    assert.equal(t.pdfCalls.length, 2);
  });
});

describe('a password-protected file the desktop reads by its path', () => {
  function desktop(password) {
    const calls = [];
    const native = {
      desktopRuntimeInfo: async () => ({ appName: 'Tallyvale', version: '0.1.0', engineVersion: 'x', os: 'linux', arch: 'x86_64', ocrEngine: 'y' }),
      launchFile: async () => ({ filePath: '/home/a/locked.pdf', fileName: 'locked.pdf' }),
      parseAndReconcile: async (args) => {
        calls.push(args);
        if (args.password !== password) {
          throw new Error(`Failed to load PDF '/home/a/locked.pdf': ${args.password === undefined ? kRequired : kIncorrect}`);
        }
        return { statement: statement({ fileName: args.fileName }), extractionEngine: 'pdf_vector', usedOcr: false, spanCount: 9, durationMs: 3 };
      },
    };
    return { ...setup({ native }), nativeCalls: calls };
  }

  test('asks, says when the password is wrong, and reads with the right one', async () => {
    const t = desktop('open sesame');
    await t.workbench.startDesktop();
    assert.deepEqual(t.state().passwordRequest, { intake: t.state().intake, fileName: 'locked.pdf', incorrect: false });
    assert.equal(t.state().error, null);
    await t.workbench.submitPassword('open');
    assert.equal(t.state().passwordRequest.incorrect, true);
    await t.workbench.submitPassword('open sesame');
    await settle();
    assert.deepEqual(t.nativeCalls.map((call) => call.password), [undefined, 'open', 'open sesame']);
    assert.equal(t.nativeCalls.at(-1).filePath, '/home/a/locked.pdf');
    assert.equal(t.state().statement.metadata.fileName, 'locked.pdf');
    assert.equal(t.state().passwordRequest, null);
    assertKeptNowhere(t.state(), 'open sesame');
  });
});
