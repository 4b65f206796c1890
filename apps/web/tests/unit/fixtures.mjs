// Small builders shared by the unit tests: a statement with a handful of rows, a controllable
// promise, and fake services for the Workbench's effects.

export function row(index, fields = {}) {
  const amountCents = fields.amountCents ?? -(index + 1) * 1000;
  return {
    id: `t${index}`,
    page: 1,
    lineIndex: index,
    date: '2026-03-01',
    rawDate: '03/01',
    payee: `Payee ${index}`,
    description: `Row ${index}`,
    section: 'Withdrawals',
    checkNumber: null,
    reference: null,
    amountCents,
    direction: amountCents >= 0 ? 'credit' : 'debit',
    runningBalanceCents: null,
    fitid: `FIT${index}`,
    sourceFile: null,
    edited: false,
    ...fields,
  };
}

export function discrepancy(rowIndex, fields = {}) {
  return {
    transactionId: `t${rowIndex}`,
    rowIndex,
    page: 1,
    lineIndex: rowIndex,
    expectedBalanceCents: 10000,
    actualBalanceCents: 5750,
    deltaCents: -4250,
    message: 'Running balance differs',
    ...fields,
  };
}

// A statement of the given rows (or `count` default rows), with optional balances and
// discrepancy rows.
export function statement({
  rows,
  count = 3,
  beginning = 100000,
  ending = 94000,
  discrepancyRows = [],
  fileName = 'march.pdf',
} = {}) {
  const transactions = rows ?? Array.from({ length: count }, (_, index) => row(index));
  return {
    metadata: {
      fileName,
      bankProfile: 'universal_adaptive',
      bankName: 'Test Bank',
      accountLabel: 'Checking',
      accountLast4: '1234',
      currency: 'USD',
      periodStart: '2026-03-01',
      periodEnd: '2026-03-31',
      beginningBalanceCents: beginning,
      endingBalanceCents: ending,
      pageCount: 1,
      filteredNoiseLines: 0,
    },
    transactions,
    reconciliation: {
      beginningBalanceCents: beginning ?? 0,
      totalCreditsCents: 0,
      totalDebitsCents: 0,
      netChangeCents: 0,
      computedEndingBalanceCents: ending ?? 0,
      statementEndingBalanceCents: ending ?? 0,
      discrepancyCents: 0,
      hasStatementBalances: beginning !== null && ending !== null,
      hasRunningBalance: false,
      reconciled: discrepancyRows.length === 0,
      discrepancyRows,
      statusMessage: '',
    },
    warnings: [],
  };
}

export function deferred() {
  let resolve;
  let reject;
  const promise = new Promise((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

// Lets every already-settled promise chain run to its end.
export const settle = () => new Promise((resolve) => setImmediate(resolve));

// A file as the intake receives it; its bytes are its name, so the fake PDF library can tell
// files apart.
export function file(name, type = name.toLowerCase().endsWith('.pdf') ? 'application/pdf' : '') {
  const bytes = new TextEncoder().encode(name);
  return { name, type, arrayBuffer: async () => bytes.buffer.slice(0) };
}

// Engine and services that record their calls. `parse` maps a file name to the statement JSON
// the engine returns for it (or to a promise of it); `spans` maps a file name to its spans;
// `hidden` maps a file name to the pieces of hidden text its page reading left out; `careful`
// names the files the engine's careful reading gives.
export function fakeServices({ parse = {}, spans = {}, hidden = {}, engine = {}, careful = [] } = {}) {
  const calls = { parse: [], merge: [], reconcile: [], exportText: [], exportXlsx: [], version: 0 };
  const downloads = [];
  const fakeEngine = {
    engineVersion: async () => {
      calls.version++;
      return 'statement-core/0.1.0 (test)';
    },
    // Choices are recorded only when the caller gave them, as the third argument.
    readStatementSpans: async (spansJson, fileName, ...choices) => {
      const call = { spans: JSON.parse(spansJson), fileName };
      if (choices.length > 0) call.choices = JSON.parse(choices[0]);
      calls.parse.push(call);
      const json = await (parse[fileName] ?? JSON.stringify(statement({ fileName })));
      return { statement: json, careful: careful.includes(fileName) };
    },
    reconcileStatementJson: async (json) => {
      calls.reconcile.push(JSON.parse(json));
      return json;
    },
    mergeStatementsJson: async (json) => {
      calls.merge.push(JSON.parse(json));
      throw new Error('no merge configured');
    },
    exportStatementText: async (json, format) => {
      calls.exportText.push({ statement: JSON.parse(json), format });
      throw new Error('no text export configured');
    },
    exportStatementXlsx: async (json) => {
      calls.exportXlsx.push(JSON.parse(json));
      throw new Error('no workbook export configured');
    },
    ...engine,
  };
  let clock = 1000;
  const services = {
    engine: fakeEngine,
    pdfText: async () => ({
      pageText: async (bytes) => {
        const name = new TextDecoder().decode(bytes);
        return {
          spans: spans[name] ?? [{ page: 1, x: 50, y: 60, width: 40, height: 10, text: name }],
          hiddenPieces: hidden[name] ?? 0,
        };
      },
    }),
    fetchBytes: async (path) => ({ status: 200, bytes: new TextEncoder().encode(path.split('/').pop()) }),
    download: (bytes, filename, mimeType) => downloads.push({ bytes, filename, mimeType }),
    now: () => (clock += 5),
  };
  return { services, calls, downloads };
}
