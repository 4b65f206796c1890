// The Workbench's flows against a fake engine and PDF library: intake, engine load and retry,
// samples, edits and their re-reconcile, exports. Late answers must never replace a newer
// statement.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { createWorkbench, isPdfFile, previewLine } from '../../.core-build/workbench/effects.js';
import { initialState } from '../../.core-build/workbench/state.js';
import { createStore } from '../../.core-build/workbench/store.js';
import { deferred, fakeServices, file, settle, statement } from './fixtures.mjs';

const kNoPdfFiles = 'Please select one or more .pdf bank statement files.';
const kEngineInitializing = 'WASM engine is still initializing — please retry in a moment.';
const kWorkbookPreview = '2 worksheets (Transactions + live-formula Reconciliation)';

function setup(options) {
  const fakes = fakeServices(options);
  const store = createStore(initialState(true));
  const workbench = createWorkbench(store, fakes.services);
  return { ...fakes, store, workbench, state: () => store.getState() };
}

// Engine loaded and one statement of ten rows on screen.
async function withStatement(options = {}) {
  const fileName = 'march.pdf';
  const t = setup({ ...options, parse: { [fileName]: JSON.stringify(statement({ count: 10, fileName })), ...options.parse } });
  assert.equal(await t.workbench.startEngine(), true);
  await t.workbench.intakeFiles([file(fileName)]);
  assert.ok(t.state().statement, 'the statement is on screen');
  return t;
}

describe('isPdfFile', () => {
  const cases = [
    { name: 'march.pdf', type: 'application/pdf', expected: true },
    { name: 'MARCH.PDF', type: '', expected: true },
    { name: 'statement', type: 'application/pdf', expected: true },
    { name: 'scan.png', type: 'image/png', expected: false },
    { name: 'march.pdf.png', type: 'image/png', expected: false },
    { name: 'pdf', type: '', expected: false },
  ];
  for (const { name, type, expected } of cases) {
    test(`${name} (${type || 'no type'}): ${expected}`, () => {
      assert.equal(isPdfFile({ name, type }), expected);
    });
  }
});

describe('intake', () => {
  test('files that are not PDFs are refused', async () => {
    const t = setup();
    await t.workbench.startEngine();
    await t.workbench.intakeFiles([file('scan.png', 'image/png'), file('notes.txt', 'text/plain')]);
    assert.equal(t.state().error, kNoPdfFiles);
    assert.equal(t.calls.parse.length, 0);
    assert.equal(t.state().statement, null);
    assert.equal(t.state().loading, null);
  });

  test('text the page reading left out as hidden is named in the statement warnings', async () => {
    const t = await withStatement({ hidden: { 'march.pdf': 3 } });
    assert.ok(
      t.state().statement.warnings.includes(
        'This PDF holds text that cannot be seen on the page (3 pieces hidden, covered, clipped, ' +
          'too small or off the page); it was left out of the reading.',
      ),
      JSON.stringify(t.state().statement.warnings),
    );
    const plain = await withStatement();
    assert.ok(!plain.state().statement.warnings.some((w) => w.startsWith('This PDF holds text')));
  });

  test('only the PDFs of a mixed selection are parsed', async () => {
    const t = setup();
    await t.workbench.startEngine();
    await t.workbench.intakeFiles([file('scan.png', 'image/png'), file('MARCH.PDF', '')]);
    assert.deepEqual(t.calls.parse.map((call) => call.fileName), ['MARCH.PDF']);
    assert.equal(t.state().statement.metadata.fileName, 'MARCH.PDF');
    assert.equal(t.state().merged, false);
    assert.equal(t.state().error, null);
  });

  test('the engine gets the spans the PDF library read', async () => {
    const spans = [
      { page: 1, x: 50, y: 60, width: 100, height: 10, text: 'Statement Period' },
      { page: 2, x: 72, y: 92, width: 40, height: 12, text: '03/02 Coffee -4.50' },
    ];
    const t = setup({ spans: { 'march.pdf': spans } });
    await t.workbench.startEngine();
    await t.workbench.intakeFiles([file('march.pdf')]);
    assert.deepEqual(t.calls.parse, [{ spans, fileName: 'march.pdf' }]);
    assert.ok(t.state().parseDurationMs >= 1);
    assert.equal(t.state().loading, null);
  });

  test('the loading text names the file while it is parsed', async () => {
    const parsed = deferred();
    const t = setup({ parse: { 'march.pdf': parsed.promise } });
    await t.workbench.startEngine();
    const intake = t.workbench.intakeFiles([file('march.pdf')]);
    await settle();
    assert.equal(t.state().loading, 'Parsing march.pdf locally in the in-page WebAssembly engine…');
    parsed.resolve(JSON.stringify(statement()));
    await intake;
    assert.equal(t.state().loading, null);
  });

  test('a statement that only the careful reading reads says so beside its facts', async () => {
    const t = await withStatement({ careful: ['april.pdf'] });
    assert.equal(t.state().engineLabel, null, 'the standard reading names no engine');
    await t.workbench.intakeFiles([file('april.pdf')]);
    assert.equal(t.state().engineLabel, 'Careful layout reading (pdf_text_layout)');
  });

  test('a PDF without text glyphs is reported by name', async () => {
    const t = setup({ spans: { 'x.pdf': [] } });
    await t.workbench.startEngine();
    await t.workbench.intakeFiles([file('x.pdf')]);
    assert.equal(
      t.state().error,
      'Could not parse PDF locally: x.pdf contains 0 text glyphs (image-only scanned PDF). ' +
        'Use the Tallyvale Desktop App for 100% offline on-device OCR.',
    );
    assert.equal(t.calls.parse.length, 0);
    assert.equal(t.state().loading, null);
    assert.equal(t.state().statement, null);
  });

  test('an engine failure is reported and keeps the previous statement', async () => {
    const t = await withStatement();
    const shown = t.state().statement;
    t.services.engine.readStatementSpans = async () => {
      throw new Error('unsupported layout');
    };
    await t.workbench.intakeFiles([file('april.pdf')]);
    assert.equal(t.state().error, 'Could not parse PDF locally: unsupported layout');
    assert.equal(t.state().statement, shown);
    assert.equal(t.state().loading, null);
  });

  test('two files are merged, in the order given', async () => {
    const january = statement({ fileName: 'month-01.pdf', count: 2 });
    const february = statement({ fileName: 'month-02.pdf', count: 3 });
    const merged = statement({ fileName: 'month-01.pdf + month-02.pdf', count: 5 });
    const continuityChecks = [
      {
        fromFile: 'month-01.pdf',
        toFile: 'month-02.pdf',
        prevEndingCents: 94000,
        nextBeginningCents: 94000,
        gapCents: 0,
        continuous: true,
      },
    ];
    const duplicateHints = [{ hash: 'h', transactionIds: ['t1', 't3'], date: '2026-03-01', amountCents: -2000, description: 'Row 1' }];
    const merges = [];
    const loadingSeen = [];
    const t = setup({
      parse: { 'month-01.pdf': JSON.stringify(january), 'month-02.pdf': JSON.stringify(february) },
      engine: {
        mergeStatementsJson: async (json) => {
          merges.push(JSON.parse(json));
          loadingSeen.push(t.state().loading);
          return JSON.stringify({ merged, sourceCount: 2, continuityChecks, duplicateHints, allContinuous: true });
        },
      },
    });
    await t.workbench.startEngine();
    await t.workbench.intakeFiles([file('month-01.pdf'), file('month-02.pdf')]);
    assert.deepEqual(merges, [[january, february]]);
    assert.deepEqual(loadingSeen, ['Parsing & merging 2 PDF statements locally…']);
    assert.deepEqual(t.state().statement, merged);
    assert.equal(t.state().merged, true);
    assert.deepEqual(t.state().continuityChecks, continuityChecks);
    assert.deepEqual(t.state().duplicateHints, duplicateHints);
    assert.equal(t.state().loading, null);
  });

  test('an intake that ends after a newer one does not replace it', async () => {
    const older = deferred();
    const t = setup({
      parse: {
        'old.pdf': older.promise,
        'new.pdf': JSON.stringify(statement({ fileName: 'new.pdf' })),
      },
    });
    await t.workbench.startEngine();
    const first = t.workbench.intakeFiles([file('old.pdf')]);
    await settle();
    assert.equal(t.calls.parse.length, 1, 'the older intake is waiting on the engine');
    await t.workbench.intakeFiles([file('new.pdf')]);
    assert.equal(t.state().statement.metadata.fileName, 'new.pdf');

    older.resolve(JSON.stringify(statement({ fileName: 'old.pdf' })));
    await first;
    assert.equal(t.state().statement.metadata.fileName, 'new.pdf');
    assert.equal(t.state().loading, null);
  });

  test('a failure of an older intake is not shown', async () => {
    const older = deferred();
    const t = setup({ parse: { 'old.pdf': older.promise } });
    await t.workbench.startEngine();
    const first = t.workbench.intakeFiles([file('old.pdf')]);
    await settle();
    await t.workbench.intakeFiles([file('new.pdf')]);
    older.reject(new Error('late failure'));
    await first;
    assert.equal(t.state().error, null);
    assert.equal(t.state().statement.metadata.fileName, 'new.pdf');
  });

  test('an intake that ends after Clear is dropped', async () => {
    const parsed = deferred();
    const t = setup({ parse: { 'march.pdf': parsed.promise } });
    await t.workbench.startEngine();
    const intake = t.workbench.intakeFiles([file('march.pdf')]);
    await settle();
    t.workbench.clear();
    parsed.resolve(JSON.stringify(statement()));
    await intake;
    assert.equal(t.state().statement, null);
    assert.equal(t.state().loading, null);
  });

  test('a new intake closes an open row edit without saving it', async () => {
    const t = await withStatement();
    t.store.dispatch({ type: 'rowEditStarted', rowIndex: 7 });
    t.store.dispatch({ type: 'rowEditChanged', field: 'amount', value: '999.99' });
    assert.equal(t.state().rowEdit.rowIndex, 7);
    const parsed = deferred();
    t.services.engine.readStatementSpans = async () => ({ statement: await parsed.promise });
    const intake = t.workbench.intakeFiles([file('april.pdf')]);
    await settle();
    assert.equal(t.state().rowEdit, null);
    assert.equal(t.calls.reconcile.length, 0);
    assert.equal(t.state().statement.transactions[7].amountCents, -8000);
    parsed.resolve(JSON.stringify(statement({ fileName: 'april.pdf' })));
    await intake;
    assert.equal(t.state().rowEdit, null);
  });
});

describe('engine load', () => {
  test('an intake before the engine is ready is refused', async () => {
    const t = setup();
    await t.workbench.intakeFiles([file('march.pdf')]);
    assert.equal(t.state().error, kEngineInitializing);
    assert.equal(t.calls.parse.length, 0);
    assert.equal(t.calls.version, 0, 'no second load is started while the first runs');
    assert.equal(t.state().loading, null);
  });

  test('after a failed load, an intake tries once more and reports a second failure', async () => {
    let attempts = 0;
    const t = setup({
      engine: {
        engineVersion: async () => {
          attempts++;
          throw new Error(`no wasm (${attempts})`);
        },
      },
    });
    assert.equal(await t.workbench.startEngine(), false);
    assert.equal(t.state().error, 'The in-page WebAssembly engine failed to load: no wasm (1)');
    assert.equal(t.state().engineLoadFailure, 'no wasm (1)');

    await t.workbench.intakeFiles([file('march.pdf')]);
    assert.equal(attempts, 2);
    assert.equal(t.state().error, 'The in-page WebAssembly engine failed to load: no wasm (2)');
    assert.equal(t.state().engineReady, false);
    assert.equal(t.calls.parse.length, 0);
    assert.equal(t.state().loading, null);

    // Each later intake tries again, once.
    await t.workbench.intakeFiles([file('march.pdf')]);
    assert.equal(attempts, 3);
  });

  test('after a failed load, an intake whose retry succeeds goes on', async () => {
    let attempts = 0;
    const t = setup({
      engine: {
        engineVersion: async () => {
          attempts++;
          if (attempts === 1) throw new Error('network hiccup');
          return 'statement-core/0.1.0 (test)';
        },
      },
    });
    await t.workbench.startEngine();
    await t.workbench.intakeFiles([file('march.pdf')]);
    assert.equal(attempts, 2);
    assert.equal(t.state().engineReady, true);
    assert.equal(t.state().engineVersion, 'statement-core/0.1.0 (test)');
    assert.equal(t.state().error, null);
    assert.equal(t.state().statement.metadata.fileName, 'march.pdf');
  });

  test('a PDF library that fails to start is a failed load too', async () => {
    const t = setup();
    const working = t.services.pdfText;
    let attempts = 0;
    t.services.pdfText = async () => {
      if (++attempts === 1) throw new Error('worker blocked');
      return working();
    };
    assert.equal(await t.workbench.startEngine(), false);
    assert.equal(t.state().error, 'The in-page WebAssembly engine failed to load: worker blocked');
    await t.workbench.intakeFiles([file('march.pdf')]);
    assert.equal(t.state().engineReady, true);
    assert.ok(t.state().statement);
  });
});

describe('samples', () => {
  const sample = (files) => ({ id: 's', title: 'Test Sample', caption: '', files });

  test('a sample that fails to load is reported and the loading text goes', async () => {
    const t = setup();
    await t.workbench.startEngine();
    t.services.fetchBytes = async () => ({ status: 404, bytes: null });
    await t.workbench.loadSample(sample(['x.pdf']));
    assert.equal(
      t.state().error,
      'Unable to load sample PDF (Sample ./samples/x.pdf failed to load (HTTP 404)). ' +
        'If offline, drag-and-drop a local PDF file directly.',
    );
    assert.equal(t.state().loading, null);
    assert.equal(t.calls.parse.length, 0);
  });

  test('a fetch that throws is reported the same way', async () => {
    const t = setup();
    await t.workbench.startEngine();
    t.services.fetchBytes = async () => {
      throw new Error('Failed to fetch');
    };
    await t.workbench.loadSample(sample(['x.pdf']));
    assert.equal(
      t.state().error,
      'Unable to load sample PDF (Failed to fetch). If offline, drag-and-drop a local PDF file directly.',
    );
    assert.equal(t.state().loading, null);
  });

  test('a sample of two files fetches both beside the page and merges them', async () => {
    const t = setup({
      engine: {
        mergeStatementsJson: async () =>
          JSON.stringify({ merged: statement({ count: 4 }), sourceCount: 2, continuityChecks: [], duplicateHints: [], allContinuous: true }),
      },
    });
    const paths = [];
    const fetchBytes = t.services.fetchBytes;
    t.services.fetchBytes = (path) => {
      paths.push(path);
      return fetchBytes(path);
    };
    await t.workbench.startEngine();
    await t.workbench.loadSample(sample(['month-01.pdf', 'month-02.pdf']));
    assert.deepEqual(paths, ['./samples/month-01.pdf', './samples/month-02.pdf']);
    assert.deepEqual(t.calls.parse.map((call) => call.fileName), ['month-01.pdf', 'month-02.pdf']);
    assert.equal(t.state().merged, true);
    assert.equal(t.state().loading, null);
  });

  test('a sample before the engine is ready leaves no loading text behind', async () => {
    const t = setup();
    await t.workbench.loadSample(sample(['x.pdf']));
    assert.equal(t.state().error, kEngineInitializing);
    assert.equal(t.state().loading, null);
  });
});

// Races and failures around intake that once lost the user's newer choice or said nothing.
describe('intake races and unreadable files', () => {
  const slowSample = async () => {
    const t = setup();
    await t.workbench.startEngine();
    const fetched = deferred();
    t.services.fetchBytes = () => fetched.promise;
    const loading = t.workbench.loadSample({ id: 's', title: 'Slow', caption: '', files: ['sample.pdf'] });
    await settle();
    const arrive = async () => {
      fetched.resolve({ status: 200, bytes: new TextEncoder().encode('sample.pdf') });
      await loading;
    };
    return { t, arrive };
  };

  test('a sample still being fetched does not replace a file dropped after it', async () => {
    const { t, arrive } = await slowSample();
    await t.workbench.intakeFiles([file('dropped.pdf')]);
    await arrive();
    assert.equal(t.state().statement.metadata.fileName, 'dropped.pdf');
  });

  test('Clear while a sample is being fetched drops the sample', async () => {
    const { t, arrive } = await slowSample();
    t.workbench.clear();
    await arrive();
    assert.equal(t.state().statement, null);
  });

  test('a file that cannot be read is reported', async () => {
    const t = setup();
    await t.workbench.startEngine();
    const unreadable = {
      name: 'gone.pdf',
      type: 'application/pdf',
      arrayBuffer: async () => {
        throw new Error('The file could not be read');
      },
    };
    await t.workbench.intakeFiles([unreadable]);
    assert.match(t.state().error ?? '', /could not be read/);
  });
});

describe('edits', () => {
  test('a refused row edit shows the message and calls no engine', async () => {
    const t = await withStatement();
    t.store.dispatch({ type: 'rowEditStarted', rowIndex: 2 });
    t.store.dispatch({ type: 'rowEditChanged', field: 'date', value: '2026-02-31' });
    assert.equal(t.workbench.saveRowEdit(), undefined);
    assert.equal(t.state().editError, 'Date must be YYYY-MM-DD');
    assert.equal(t.state().rowEdit.rowIndex, 2, 'the row stays open for a fix');
    assert.equal(t.calls.reconcile.length, 0);
  });

  test('a saved row edit is shown at once and reconciled', async () => {
    const reconciled = deferred();
    const t = await withStatement();
    t.services.engine.reconcileStatementJson = (json) => {
      t.calls.reconcile.push(JSON.parse(json));
      return reconciled.promise;
    };
    t.store.dispatch({ type: 'rowEditStarted', rowIndex: 2 });
    t.store.dispatch({ type: 'rowEditChanged', field: 'description', value: '  Rent  ' });
    const saving = t.workbench.saveRowEdit();
    assert.equal(t.state().rowEdit, null);
    assert.equal(t.state().statement.transactions[2].description, 'Rent');
    assert.equal(t.state().unsavedEdits, true);
    assert.deepEqual(t.calls.reconcile, [t.state().statement]);

    const result = structuredClone(t.state().statement);
    result.reconciliation.statusMessage = 'reconciled';
    reconciled.resolve(JSON.stringify(result));
    await saving;
    assert.equal(t.state().statement.reconciliation.statusMessage, 'reconciled');
    assert.equal(t.state().pendingRevision, null);
  });

  test('of two quick edits, only the second reconcile result is kept', async () => {
    const answers = [];
    const t = await withStatement();
    t.services.engine.reconcileStatementJson = () => {
      const answer = deferred();
      answers.push(answer);
      return answer.promise;
    };
    const first = t.workbench.flipRow(1);
    const firstStatement = t.state().statement;
    const second = t.workbench.flipRow(3);
    const secondStatement = t.state().statement;

    const tagged = (s, tag) => JSON.stringify({ ...s, warnings: [tag] });
    answers[0].resolve(tagged(firstStatement, 'first'));
    await first;
    assert.deepEqual(t.state().statement.warnings, [], 'the first result is dropped');
    assert.notEqual(t.state().pendingRevision, null);

    answers[1].resolve(tagged(secondStatement, 'second'));
    await second;
    assert.deepEqual(t.state().statement.warnings, ['second']);
    assert.equal(t.state().statement.transactions[1].amountCents, 2000);
    assert.equal(t.state().statement.transactions[3].amountCents, 4000);
    assert.equal(t.state().pendingRevision, null);
  });

  test('a failed reconcile shows the error and keeps exports closed', async () => {
    const t = await withStatement();
    t.services.engine.reconcileStatementJson = async () => {
      throw new Error('bad statement');
    };
    await t.workbench.flipRow(0);
    assert.equal(t.state().error, 'Could not re-reconcile the statement: bad statement');
    await t.workbench.exportAs('csv');
    assert.equal(t.calls.exportText.length, 0);
  });

  test('a balance edit commits only when asked and changed', async () => {
    const t = await withStatement();
    t.store.dispatch({ type: 'balanceEditStarted', field: 'ending' });
    t.store.dispatch({ type: 'balanceEditChanged', text: '1,000.00' });
    assert.equal(t.workbench.closeBalanceEdit(false), undefined);
    assert.equal(t.state().balanceEdit, null);
    assert.equal(t.calls.reconcile.length, 0);

    t.store.dispatch({ type: 'balanceEditStarted', field: 'ending' });
    assert.equal(t.workbench.closeBalanceEdit(true), undefined, 'left as it opened');
    assert.equal(t.calls.reconcile.length, 0);

    t.store.dispatch({ type: 'balanceEditStarted', field: 'ending' });
    t.store.dispatch({ type: 'balanceEditChanged', text: '1,000.00' });
    await t.workbench.closeBalanceEdit(true);
    assert.equal(t.calls.reconcile.length, 1);
    assert.equal(t.state().statement.metadata.endingBalanceCents, 100000);
    assert.equal(t.state().balanceEdit, null);
  });
});

describe('exports', () => {
  test('a text export downloads the UTF-8 bytes and gives a receipt', async () => {
    const firstLine = `Date,Description,Amount,Payee,Memo,Reference,Check Number,Running Balance,Section`;
    const content = `\uFEFF${firstLine}\r\n2026-03-01,Café crème,-4.50\r\n`;
    const t = await withStatement({
      engine: {
        exportStatementText: async (json, format) => {
          t.calls.exportText.push({ statement: JSON.parse(json), format });
          return JSON.stringify({ content, filename: 'march-2026.csv', mimeType: 'text/csv', exportedCount: 10, totalCount: 10 });
        },
      },
    });
    await t.workbench.exportAs('csv');
    assert.equal(t.calls.exportText.length, 1);
    assert.equal(t.calls.exportText[0].format, 'csv');
    assert.deepEqual(t.calls.exportText[0].statement, t.state().statement);

    const expectedBytes = new TextEncoder().encode(content);
    assert.equal(t.downloads.length, 1);
    assert.deepEqual(t.downloads[0], { bytes: expectedBytes, filename: 'march-2026.csv', mimeType: 'text/csv' });
    assert.deepEqual([...t.downloads[0].bytes.slice(0, 3)], [0xef, 0xbb, 0xbf], 'the byte-order mark is kept in the file');
    assert.deepEqual(t.state().receipt, {
      filename: 'march-2026.csv',
      exportedCount: 10,
      totalCount: 10,
      byteSize: expectedBytes.length,
      preview: firstLine.slice(0, 72),
    });
    assert.equal(t.state().exporting, null);
  });

  test('a workbook export downloads the engine bytes', async () => {
    const bytes = new Uint8Array([0x50, 0x4b, 3, 4, 9, 9, 9]);
    const t = await withStatement({
      engine: {
        exportStatementXlsx: async () => ({
          bytes,
          filename: 'march-2026.xlsx',
          mimeType: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet',
          exportedCount: 10,
          totalCount: 10,
        }),
      },
    });
    await t.workbench.exportAs('xlsx');
    assert.equal(t.downloads.length, 1);
    assert.equal(t.downloads[0].bytes, bytes);
    assert.equal(t.downloads[0].filename, 'march-2026.xlsx');
    assert.deepEqual(t.state().receipt, {
      filename: 'march-2026.xlsx',
      exportedCount: 10,
      totalCount: 10,
      byteSize: 7,
      preview: kWorkbookPreview,
    });
  });

  test('a failed export shows the error and gives no receipt', async () => {
    const t = await withStatement({
      engine: {
        exportStatementText: async () => {
          throw new Error('unknown format');
        },
      },
    });
    await t.workbench.exportAs('qbo');
    assert.equal(t.state().error, 'Export failed: unknown format');
    assert.equal(t.state().receipt, null);
    assert.equal(t.state().exporting, null);
    assert.equal(t.downloads.length, 0);
  });

  test('nothing is exported while a row edit is open', async () => {
    const t = await withStatement();
    t.store.dispatch({ type: 'rowEditStarted', rowIndex: 0 });
    await t.workbench.exportAs('csv');
    await t.workbench.exportAs('xlsx');
    assert.equal(t.calls.exportText.length + t.calls.exportXlsx.length, 0);
    assert.equal(t.state().exporting, null);
    assert.equal(t.downloads.length, 0);
    assert.equal(t.state().rowEdit.rowIndex, 0);
  });

  test('nothing is exported while a re-reconcile is pending or another export runs', async () => {
    const reconciled = deferred();
    const exported = deferred();
    const t = await withStatement({
      engine: {
        exportStatementText: (json, format) => {
          t.calls.exportText.push({ format });
          return exported.promise;
        },
      },
    });
    t.services.engine.reconcileStatementJson = () => reconciled.promise;
    const flipping = t.workbench.flipRow(0);
    await t.workbench.exportAs('csv');
    assert.equal(t.calls.exportText.length, 0);
    reconciled.resolve(JSON.stringify(t.state().statement));
    await flipping;

    const running = t.workbench.exportAs('csv');
    await t.workbench.exportAs('iif');
    assert.deepEqual(t.calls.exportText, [{ format: 'csv' }]);
    exported.resolve(JSON.stringify({ content: 'x', filename: 'a.csv', mimeType: 'text/csv', exportedCount: 1, totalCount: 1 }));
    await running;
    assert.equal(t.state().receipt.filename, 'a.csv');
  });

  test('an export that ends after a newer edit gives no receipt', async () => {
    const exported = deferred();
    const t = await withStatement({ engine: { exportStatementText: () => exported.promise } });
    const running = t.workbench.exportAs('csv');
    await t.workbench.flipRow(4);
    exported.resolve(JSON.stringify({ content: 'x', filename: 'a.csv', mimeType: 'text/csv', exportedCount: 1, totalCount: 1 }));
    await running;
    assert.equal(t.state().receipt, null);
    assert.equal(t.state().exporting, null);
    assert.equal(t.state().unsavedEdits, true);
  });
});

describe('exporting a statement that does not reconcile', () => {
  const textExport = (t) => async (json, format) => {
    t.calls.exportText.push({ statement: JSON.parse(json), format });
    return JSON.stringify({ content: 'x', filename: `march.${format}`, mimeType: 'text/plain', exportedCount: 10, totalCount: 10 });
  };
  async function unreconciled() {
    const s = statement({ count: 10, fileName: 'march.pdf' });
    Object.assign(s.reconciliation, { reconciled: false, discrepancyCents: 4250 });
    const t = await withStatement({ parse: { 'march.pdf': JSON.stringify(s) } });
    t.services.engine.exportStatementText = textExport(t);
    return t;
  }

  test('asks first: no exports nothing, yes runs the export that waited', async () => {
    const t = await unreconciled();
    await t.workbench.exportAs('qbo');
    assert.equal(t.state().exportQuestion, 'qbo');
    assert.equal(t.calls.exportText.length, 0);
    await t.workbench.answerExport(false);
    assert.equal(t.state().exportQuestion, null);
    assert.equal(t.calls.exportText.length + t.downloads.length, 0);

    await t.workbench.exportAs('csv');
    await t.workbench.answerExport(true);
    assert.deepEqual(t.calls.exportText.map((call) => call.format), ['csv']);
    assert.equal(t.state().receipt.filename, 'march.csv');
  });

  test('once per revision: further exports go ahead, an edit asks again', async () => {
    const t = await unreconciled();
    await t.workbench.exportAs('csv');
    await t.workbench.answerExport(true);
    await t.workbench.exportAs('iif');
    assert.equal(t.state().exportQuestion, null);
    assert.equal(t.calls.exportText.length, 2);

    await t.workbench.flipRow(0);
    await t.workbench.exportAs('iif');
    assert.equal(t.state().exportQuestion, 'iif');
    assert.equal(t.calls.exportText.length, 2);
  });

  test('a reconciled statement is exported without a question', async () => {
    const t = await withStatement();
    t.services.engine.exportStatementText = textExport(t);
    await t.workbench.exportAs('csv');
    assert.equal(t.state().exportQuestion, null);
    assert.equal(t.calls.exportText.length, 1);
  });

  test('a statement without rows is not exported, nor asked about', async () => {
    const s = statement({ count: 0, fileName: 'march.pdf' });
    s.reconciliation.reconciled = false;
    const t = await withStatement({ parse: { 'march.pdf': JSON.stringify(s) } });
    await t.workbench.exportAs('csv');
    assert.equal(t.state().exportQuestion, null);
    assert.equal(t.calls.exportText.length, 0);
  });
});

// The desktop's commands that start-up uses. `launch` is native_launch_file's answer (an Error
// rejects it); `parse` answers native_parse_and_reconcile.
function desktopServices({ launch, parse, info = true }) {
  const calls = [];
  const native = {
    desktopRuntimeInfo: async () => {
      calls.push(['desktopRuntimeInfo']);
      if (!info) throw new Error('Unrecognised command');
      return { appName: 'Tallyvale', version: '0.1.0', engineVersion: 'x', os: 'linux', arch: 'x86_64', ocrEngine: 'y' };
    },
    launchFile: async () => {
      calls.push(['launchFile']);
      if (launch instanceof Error) throw launch;
      return launch;
    },
    parseAndReconcile: async (args) => {
      calls.push(['parseAndReconcile', args]);
      return parse(args);
    },
  };
  const t = setup();
  t.services.native = native;
  return { ...t, desktopCalls: calls };
}

describe('a file given at launch', () => {
  const launch = { filePath: '/home/a/March statement.pdf', fileName: 'March statement.pdf' };

  test('opens through the native parse as if picked in the dialog', async () => {
    const t = desktopServices({
      launch,
      parse: ({ fileName }) => ({
        statement: statement({ count: 4, fileName }),
        extractionEngine: 'pdf_vector',
        usedOcr: false,
        spanCount: 40,
        durationMs: 9,
      }),
    });
    await t.workbench.startDesktop();
    assert.deepEqual(t.desktopCalls.at(-1), [
      'parseAndReconcile',
      { spans: null, filePath: launch.filePath, fileName: launch.fileName, forceOcr: false, tesseractPath: null },
    ]);
    assert.equal(t.state().statement.metadata.fileName, 'March statement.pdf');
    assert.equal(t.state().statement.transactions.length, 4);
    assert.equal(t.state().engineLabel, 'Native (pdf_vector)');
    assert.equal(t.state().error, null);
    assert.equal(t.state().loading, null);
  });

  test('a file that cannot be read shows the error banner', async () => {
    const t = desktopServices({
      launch,
      parse: () => {
        throw new Error(`Failed to load PDF '${launch.filePath}': No such file or directory`);
      },
    });
    await t.workbench.startDesktop();
    assert.equal(
      t.state().error,
      `Native desktop PDF parse failed: Failed to load PDF '${launch.filePath}': No such file or directory`,
    );
    assert.equal(t.state().statement, null);
    assert.equal(t.state().loading, null);
  });

  test('an empty file name still names the intake', async () => {
    const t = desktopServices({
      launch: { filePath: '/home/a/', fileName: '' },
      parse: () => new Promise(() => {}),
    });
    void t.workbench.startDesktop();
    await settle();
    assert.equal(t.desktopCalls.at(-1)[1].fileName, 'statement.pdf');
    assert.match(t.state().loading, /statement\.pdf/);
  });

  const quiet = [
    { name: 'no file given', options: { launch: null } },
    { name: 'a shell without the command', options: { launch: new Error("Unrecognised command 'native_launch_file'") } },
    { name: 'a browser, where the runtime information fails', options: { launch, info: false } },
  ];
  for (const { name, options } of quiet) {
    test(`${name}: nothing opens and nothing is reported`, async () => {
      const t = desktopServices({ ...options, parse: () => assert.fail('nothing is parsed') });
      await t.workbench.startDesktop();
      assert.equal(t.desktopCalls.some(([command]) => command === 'parseAndReconcile'), false);
      assert.equal(t.desktopCalls.some(([command]) => command === 'launchFile'), options.info !== false);
      assert.equal(t.state().error, null);
      assert.equal(t.state().statement, null);
      assert.equal(t.state().loading, null);
    });
  }
});

describe('Read as…', () => {
  const spans = [{ page: 1, x: 50, y: 60, width: 100, height: 10, text: '31.03.2026 Café 1.234,56' }];
  const chosen = (fileName, warning) => JSON.stringify({ ...statement({ count: 2, fileName }), warnings: [warning] });

  // A statement that needs review on screen in a browser, read from `spans`.
  async function browserStatement(options = {}) {
    const t = setup({ spans: { 'march.pdf': spans }, ...options });
    await t.workbench.startEngine();
    await t.workbench.intakeFiles([file('march.pdf')]);
    return t;
  }

  test('reads the spans it holds again in the engine, with the chosen members only', async () => {
    const t = await browserStatement();
    let extractions = 0;
    const pdfText = t.services.pdfText;
    t.services.pdfText = async () => {
      extractions++;
      return pdfText();
    };
    await t.workbench.flipRow(0);
    const sources = t.state().sources;
    t.services.engine.readStatementSpans = async (spansJson, fileName, choicesJson) => {
      t.calls.parse.push({ spans: JSON.parse(spansJson), fileName, choices: JSON.parse(choicesJson) });
      return { statement: chosen(fileName, 'Read as chosen: locale day-first-comma; profile wise.'), careful: true };
    };
    t.store.dispatch({ type: 'readAsChanged', choices: { locale: 'day-first-comma', profile: 'wise' } });
    await t.workbench.readAgain();
    assert.deepEqual(t.calls.parse.at(-1), {
      spans,
      fileName: 'march.pdf',
      choices: { locale: 'day-first-comma', profile: 'wise' },
    });
    assert.equal(extractions, 0, 'the PDF is not read again');
    assert.equal(t.state().statement.transactions.length, 2);
    assert.deepEqual(t.state().statement.warnings, ['Read as chosen: locale day-first-comma; profile wise.']);
    assert.equal(t.state().engineLabel, 'Careful layout reading (pdf_text_layout)');
    assert.equal(t.state().unsavedEdits, false, 'the edit went with the statement it was made on');
    assert.deepEqual(t.state().undo, []);
    assert.equal(t.state().sources, sources);
    assert.deepEqual(t.state().readAs, { locale: 'day-first-comma', statementType: null, profile: 'wise' });
    assert.equal(t.state().loading, null);
  });

  test('with every choice back at detect, the engine is called as for a first reading', async () => {
    const t = await browserStatement();
    await t.workbench.readAgain();
    assert.deepEqual(t.calls.parse, [
      { spans, fileName: 'march.pdf' },
      { spans, fileName: 'march.pdf' },
    ]);
  });

  test('the loading text names the file, and a failure keeps the statement on screen', async () => {
    const answer = deferred();
    const t = await browserStatement();
    const shown = t.state().statement;
    t.services.engine.readStatementSpans = () => answer.promise;
    t.store.dispatch({ type: 'readAsChanged', choices: { statementType: 'card' } });
    const reading = t.workbench.readAgain();
    await settle();
    assert.equal(t.state().loading, 'Reading march.pdf again as chosen…');
    answer.reject(new Error("Invalid profile 'x': expected one of chase"));
    await reading;
    assert.equal(t.state().error, "Could not parse PDF locally: Invalid profile 'x': expected one of chase");
    assert.equal(t.state().statement, shown);
    assert.equal(t.state().loading, null);
  });

  test('a file dropped while the reading runs wins over it', async () => {
    const answer = deferred();
    const t = await browserStatement({ parse: { 'april.pdf': JSON.stringify(statement({ fileName: 'april.pdf' })) } });
    const read = t.services.engine.readStatementSpans;
    t.services.engine.readStatementSpans = (json, name, ...rest) =>
      rest.length > 0 ? answer.promise : read(json, name);
    t.store.dispatch({ type: 'readAsChanged', choices: { locale: 'india' } });
    const reading = t.workbench.readAgain();
    await t.workbench.intakeFiles([file('april.pdf')]);
    answer.resolve({ statement: chosen('march.pdf', 'Read as chosen: locale india.'), careful: false });
    await reading;
    assert.equal(t.state().statement.metadata.fileName, 'april.pdf');
    assert.deepEqual(t.state().readAs, { locale: null, statementType: null, profile: null });
  });

  test('a merge holds no file: there is nothing to read again', async () => {
    const merged = statement({ fileName: 'month-01.pdf + month-02.pdf' });
    const t = setup({
      engine: {
        mergeStatementsJson: async () =>
          JSON.stringify({ merged, sourceCount: 2, continuityChecks: [], duplicateHints: [], allContinuous: true }),
      },
    });
    await t.workbench.startEngine();
    await t.workbench.intakeFiles([file('month-01.pdf'), file('month-02.pdf')]);
    assert.equal(t.state().held, null);
    await t.workbench.readAgain();
    assert.equal(t.calls.parse.length, 2);
    assert.equal(t.state().statement.metadata.fileName, 'month-01.pdf + month-02.pdf');
  });

  const nativeReply = ({ fileName }) => ({
    statement: statement({ count: 3, fileName }),
    extractionEngine: 'pdf_vector',
    usedOcr: false,
    spanCount: 1,
    durationMs: 4,
  });

  test("desktop: the page's spans go to the native parse again, with the choices", async () => {
    const t = desktopServices({ launch: null, parse: nativeReply });
    await t.workbench.startDesktop();
    await t.workbench.startEngine();
    await t.workbench.intakeFiles([file('march.pdf')]);
    t.store.dispatch({ type: 'readAsChanged', choices: { statementType: 'card', profile: 'amex' } });
    await t.workbench.readAgain();
    const [first, second] = t.desktopCalls.filter(([command]) => command === 'parseAndReconcile');
    const pageSpans = first[1].spans;
    assert.deepEqual(second[1], {
      spans: pageSpans,
      filePath: null,
      fileName: 'march.pdf',
      forceOcr: false,
      tesseractPath: null,
      statementType: 'card',
      profile: 'amex',
    });
    assert.equal(t.calls.parse.length, 0, 'the in-page engine reads nothing');
  });

  test('desktop: a file read by its path is read by its path again', async () => {
    const launch = { filePath: '/home/a/scan.pdf', fileName: 'scan.pdf' };
    const t = desktopServices({ launch, parse: nativeReply });
    await t.workbench.startDesktop();
    t.store.dispatch({ type: 'readAsChanged', choices: { locale: 'day-first-dot' } });
    const reading = t.workbench.readAgain();
    assert.equal(t.state().loading, 'Reading scan.pdf again as chosen…');
    await reading;
    assert.deepEqual(t.desktopCalls.at(-1), [
      'parseAndReconcile',
      { spans: null, filePath: '/home/a/scan.pdf', fileName: 'scan.pdf', forceOcr: false, tesseractPath: null, locale: 'day-first-dot' },
    ]);
    assert.deepEqual(t.state().held, { kind: 'path', filePath: '/home/a/scan.pdf', fileName: 'scan.pdf', forceOcr: false });
    assert.deepEqual(t.state().readAs, { locale: 'day-first-dot', statementType: null, profile: null });
    assert.equal(t.state().engineLabel, 'Native (pdf_vector)');
  });
});

describe('previewLine', () => {
  const long = 'A'.repeat(80);
  const cases = [
    { content: 'Date,Amount\n2026-03-01,1.00', expected: 'Date,Amount' },
    { content: 'Date,Amount\r\n2026-03-01,1.00', expected: 'Date,Amount' },
    { content: '\uFEFFDate,Amount\n', expected: 'Date,Amount' },
    { content: 'Date\uFEFF,Amount', expected: 'Date\uFEFF,Amount' },
    { content: long, expected: 'A'.repeat(72) },
    { content: `\uFEFF${long}`, expected: 'A'.repeat(72) },
    { content: '', expected: '' },
    { content: '\n!Header', expected: '' },
    { content: 'OFXHEADER:100', expected: 'OFXHEADER:100' },
  ];
  for (const { content, expected } of cases) {
    test(JSON.stringify(content.slice(0, 24)), () => {
      assert.equal(previewLine(content), expected);
    });
  }
});
