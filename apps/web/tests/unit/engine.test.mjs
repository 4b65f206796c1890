// The WebAssembly engine through its JavaScript wrapper, in Node: every entry, its failures,
// and the load life cycle. Run by `make test` after the WebAssembly build.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

import {
  binaryModuleLoader,
  createStatementEngine,
} from '../../.core-build/engine/engine.js';

// make test points at its own build; by default the engine beside the page.
const engineDir = process.env.TALLYVALE_ENGINE_DIR
  ? pathToFileURL(`${process.env.TALLYVALE_ENGINE_DIR}/`)
  : new URL('../../public/engine/', import.meta.url);
const factory = (await import(new URL('statement-core.js', engineDir).href)).default;
const wasmBinary = await readFile(new URL('statement-core.wasm', engineDir));
const engine = createStatementEngine(binaryModuleLoader(factory, wasmBinary));

const span = (y, x, text) => ({ page: 1, x, y, width: text.length * 5, height: 10, text });

test('engine_version names the core and the browser build', async () => {
  assert.match(await engine.engineVersion(), /^statement-core\/0\.1\.0 \(.+\)$/);
});

test('parse_statement_spans of an empty list gives the empty statement', async () => {
  const statement = JSON.parse(await engine.parseStatementSpans('[]', 'x.pdf'));
  assert.equal(statement.metadata.fileName, 'x.pdf');
  assert.equal(statement.metadata.bankProfile, 'universal_adaptive');
  assert.deepEqual(statement.transactions, []);
  assert.equal(statement.warnings.length, 2);
  assert.equal(statement.reconciliation.reconciled, false);
});

test('parse_statement_spans reads positioned spans', async () => {
  const spans = [span(60, 50, 'Statement Period: 11/01/2026 through 11/30/2026')];
  const statement = JSON.parse(await engine.parseStatementSpans(JSON.stringify(spans), 'a.pdf'));
  assert.equal(statement.metadata.fileName, 'a.pdf');
});

test('read_statement_spans runs the careful reading only where the standard one fails', async () => {
  const lines = [
    'Previous Balance $10.00',
    'New Balance $35.00',
    'Date Description Amount',
    '01/03 HARDWARE STORE 25.00',
  ];
  const spans = lines.map((text, i) => span(60 + i * 12, 34, text));
  const careful = await engine.readStatementSpans(JSON.stringify(spans), 'c.pdf');
  assert.equal(careful.careful, true);
  const statement = JSON.parse(careful.statement);
  assert.equal(statement.reconciliation.reconciled, true);
  assert.deepEqual(statement.transactions.map((t) => t.amountCents), [2500]);

  const standard = await engine.readStatementSpans('[]', 'x.pdf');
  assert.equal(standard.careful, false);
  assert.equal(standard.statement, await engine.parseStatementSpans('[]', 'x.pdf'));
  await assert.rejects(engine.readStatementSpans('[{"page":"1"}]', 'x.pdf'), {
    message: 'Invalid PageSpan JSON: [0].page: expected an integer, found string',
  });
});

test('read_statement_spans takes the reading choices as a third argument, as JSON', async () => {
  const lines = ['Previous Balance $10.00', 'New Balance $35.00', 'Date Description Amount',
    '01/03 HARDWARE STORE 25.00'];
  const spans = JSON.stringify(lines.map((text, i) => span(60 + i * 12, 34, text)));
  const detected = JSON.parse((await engine.readStatementSpans(spans, 'c.pdf')).statement);
  assert.equal(detected.warnings.some((warning) => warning.startsWith('Read as chosen')), false);

  const card = await engine.readStatementSpans(spans, 'c.pdf', '{"statementType":"card","locale":null}');
  assert.equal(card.careful, true);
  const statement = JSON.parse(card.statement);
  assert.equal(statement.warnings.at(-1), 'Read as chosen: statement type card.');
  assert.equal(statement.metadata.statementType, 'card');
  // Choices that detect everything read as two arguments do.
  assert.deepEqual(await engine.readStatementSpans(spans, 'c.pdf', '{}'), await engine.readStatementSpans(spans, 'c.pdf'));

  const failures = [
    ['{"locale":"fr"}', "Invalid locale 'fr': expected us, day-first-dot, day-first-comma or india"],
    ['{"account":0}', 'account must be a number from 1 or null'],
    ['{"profile":7}', 'profile must be a string or null'],
    ['["us"]', 'reading choices must be a JSON object'],
    ['', /^Invalid reading choices JSON: .+/],
    ['{"locale":"us",}', /^Invalid reading choices JSON: .+/],
  ];
  for (const [choices, message] of failures) {
    await assert.rejects(engine.readStatementSpans(spans, 'c.pdf', choices), { name: 'Error', message }, choices);
  }
});

test('reconcile_statement_json makes directions follow signs and assigns new FITIDs', async () => {
  const statement = JSON.parse(await engine.parseStatementSpans('[]', 'x.pdf'));
  statement.metadata.beginningBalanceCents = 10000;
  statement.metadata.endingBalanceCents = 5500;
  statement.transactions = [
    {
      id: 'tx-0001', page: 1, lineIndex: 3, date: '2026-01-05', rawDate: '01/05',
      payee: 'AWS', description: 'Amazon Web Services!', section: 'Transactions',
      checkNumber: null, reference: null, amountCents: 4500, direction: 'credit',
      runningBalanceCents: null, fitid: 'TVOLD', sourceFile: 'x.pdf', edited: false,
    },
  ];
  const credit = JSON.parse(await engine.reconcileStatementJson(JSON.stringify(statement)));
  statement.transactions[0].amountCents = -4500; // the user flips the amount
  const debit = JSON.parse(await engine.reconcileStatementJson(JSON.stringify(statement)));
  assert.equal(debit.transactions[0].direction, 'debit');
  assert.equal(debit.transactions[0].fitid, 'TVCD1280AB73675305C8F6');
  assert.notEqual(debit.transactions[0].fitid, credit.transactions[0].fitid);
  assert.equal(debit.reconciliation.reconciled, true);
});

test('merge_statements_json merges zero, one and two statements', async () => {
  const empty = JSON.parse(await engine.mergeStatementsJson('[]'));
  assert.deepEqual(empty.merged.transactions, []);
  const one = JSON.parse(await engine.parseStatementSpans('[]', 'a.pdf'));
  const two = JSON.parse(await engine.parseStatementSpans('[]', 'b.pdf'));
  const single = JSON.parse(await engine.mergeStatementsJson(JSON.stringify([one])));
  assert.deepEqual(single.continuityChecks, []);
  const both = JSON.parse(await engine.mergeStatementsJson(JSON.stringify([one, two])));
  assert.equal(both.continuityChecks.length, 1);
  await assert.rejects(engine.mergeStatementsJson('{}'), {
    message: 'Invalid StatementResult[] JSON: document: expected an array, found object',
  });
});

test('a card statement stays a card through reconcile and merge; a bank statement has no type', async () => {
  const bank = JSON.parse(await engine.parseStatementSpans('[]', 'a.pdf'));
  assert.equal('statementType' in bank.metadata, false);
  const card = { ...bank, metadata: { ...bank.metadata, statementType: 'card' } };
  const reconciled = JSON.parse(await engine.reconcileStatementJson(JSON.stringify(card)));
  assert.equal(reconciled.metadata.statementType, 'card');
  const later = { ...card, metadata: { ...card.metadata, fileName: 'b.pdf' } };
  const merged = JSON.parse(await engine.mergeStatementsJson(JSON.stringify([card, later])));
  assert.equal(merged.merged.metadata.statementType, 'card');
  await assert.rejects(
    engine.reconcileStatementJson(
      JSON.stringify({ ...bank, metadata: { ...bank.metadata, statementType: 'loan' } }),
    ),
    { message: /metadata\.statementType: unknown statement type 'loan'/ },
  );
});

test('failures raise Errors with the engine messages', async () => {
  await assert.rejects(engine.parseStatementSpans('[{"page":"1"}]', 'x.pdf'), {
    name: 'Error',
    message: 'Invalid PageSpan JSON: [0].page: expected an integer, found string',
  });
  await assert.rejects(engine.reconcileStatementJson('{}'), {
    message: 'Invalid StatementResult JSON: metadata: required key is missing',
  });
});

test('concurrent callers share one load and a failed load is retried', async () => {
  let loads = 0;
  const flaky = createStatementEngine(async () => {
    loads += 1;
    if (loads === 1) throw new Error('network down');
    return factory({ wasmBinary });
  });
  await assert.rejects(flaky.engineVersion(), { message: 'network down' });
  const versions = await Promise.all([flaky.engineVersion(), flaky.engineVersion()]);
  assert.equal(versions[0], versions[1]);
  assert.equal(loads, 2);
});

const fixture = await readFile(
  new URL('../../../../cli/tests/data/export-statement.json', import.meta.url), 'utf8');

test('export_statement_text renders every text format and refuses the others', async () => {
  for (const format of ['qbo', 'iif', 'csv', 'standard_csv', 'xero', 'xero_csv']) {
    const result = JSON.parse(await engine.exportStatementText(fixture, format));
    assert.ok(result.content.length > 0, format);
    assert.equal(result.exportedCount, result.totalCount);
  }
  await assert.rejects(engine.exportStatementText(fixture, 'pdf'), {
    message: "Unsupported text export format 'pdf'",
  });
  await assert.rejects(engine.exportStatementText('{', 'qbo'), (error) =>
    error.message.startsWith('Invalid StatementResult JSON: '));
});

test('export_statement_xlsx returns the workbook bytes', async () => {
  const workbook = await engine.exportStatementXlsx(fixture);
  assert.ok(workbook.bytes instanceof Uint8Array);
  assert.deepEqual(Array.from(workbook.bytes.slice(0, 4)), [0x50, 0x4b, 0x03, 0x04]);
  assert.match(workbook.filename, /-audit\.xlsx$/);
  await assert.rejects(engine.exportStatementXlsx('[]'), (error) =>
    error.message.startsWith('Invalid StatementResult JSON: '));
});

// The page and the desktop must hand the user the same files: every export of the browser
// build equals the native command-line tool's, byte for byte.
test('exports are byte-identical to the native build', { skip: !process.env.TALLYVALE_CLI }, async () => {
  const { execFileSync } = await import('node:child_process');
  const native = (format) =>
    execFileSync(process.env.TALLYVALE_CLI, ['export', '-', '--format', format], { input: fixture });
  for (const format of ['qbo', 'iif', 'csv', 'xero']) {
    const result = JSON.parse(await engine.exportStatementText(fixture, format));
    assert.ok(Buffer.from(result.content, 'utf8').equals(native(format)), format);
  }
  const workbook = await engine.exportStatementXlsx(fixture);
  assert.ok(Buffer.from(workbook.bytes).equals(native('xlsx')), 'xlsx');
});
