// The Watch Folder panel's core and flows against fake desktop commands and fake timers: the
// format rule, the config, Process Inbox Once, Start/Stop, Browse, and the status refresh that
// must neither bring back an older report or a dismissed error nor undo a task's result.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  createWatchFolder,
  entrySummary,
  initialWatchState,
  isWatchAction,
  newerReport,
  toggleFormat,
  watchConfig,
  watchReducer,
} from '../../.core-build/workbench/watchFolder.js';
import { deferred, settle } from './fixtures.mjs';

const kFoldersMissing = 'Select both an Inbox PDF folder and an Output folder first.';

function entry(fields = {}) {
  return {
    fileName: 'march.pdf',
    sourcePath: '/in/march.pdf',
    sourceSha256: 'ab'.repeat(32),
    processedAtUnix: 100,
    extractionEngine: 'qpdf',
    usedOcr: false,
    bankProfile: 'chase',
    transactionCount: 12,
    beginningBalanceCents: 100000,
    computedEndingBalanceCents: 120000,
    statementEndingBalanceCents: 120000,
    discrepancyCents: 0,
    status: 'reconciled',
    exportedFiles: ['/out/march.qbo'],
    message: 'Reconciled to the cent',
    ...fields,
  };
}

function report(generatedAtUnix, entries = [entry()]) {
  return {
    manifestPath: '/out/reconciliation-manifest.json',
    manifest: {
      schemaVersion: 1,
      generatedAtUnix,
      inboxDir: '/in',
      outputDir: '/out',
      totalFiles: entries.length,
      reconciledCount: entries.filter((each) => each.status === 'reconciled').length,
      needsReviewCount: entries.filter((each) => each.status === 'needs_review').length,
      errorCount: entries.filter((each) => each.status === 'error').length,
      entries,
    },
  };
}

function status(fields = {}) {
  return {
    running: false,
    inboxDir: null,
    outputDir: null,
    exportFormats: [],
    lastRunUnix: null,
    totalRuns: 0,
    lastReport: null,
    lastError: null,
    ...fields,
  };
}

// Commands that record their calls; `replies` maps a command to a function giving its answer.
function fakeCommands(replies = {}) {
  const calls = [];
  const answer = (name, fallback) => async (...args) => {
    calls.push({ name, args });
    return replies[name] ? replies[name](...args) : fallback(...args);
  };
  const commands = {
    pickDirectory: answer('pickDirectory', () => null),
    watchFolderProcessOnce: answer('watchFolderProcessOnce', () => report(100)),
    startWatchFolder: answer('startWatchFolder', () => status({ running: true })),
    stopWatchFolder: answer('stopWatchFolder', () => status({ running: false })),
    getWatchFolderStatus: answer('getWatchFolderStatus', () => status()),
  };
  return { commands, calls, named: (name) => calls.filter((call) => call.name === name) };
}

function fakeTimers() {
  const timers = new Map();
  let next = 1;
  return {
    setInterval(callback, ms) {
      timers.set(next, { callback, ms });
      return next++;
    },
    clearInterval(handle) {
      timers.delete(handle);
    },
    intervals: () => [...timers.values()].map((timer) => timer.ms),
    tick() {
      for (const timer of timers.values()) timer.callback();
    },
  };
}

const kFolders = { inbox: '/in', output: '/out' };

function setup({ state = {}, replies = {} } = {}) {
  let current = { ...initialWatchState(), ...state };
  const fakes = fakeCommands(replies);
  const timers = fakeTimers();
  const flows = createWatchFolder({
    getState: () => current,
    dispatch: (action) => {
      current = watchReducer(current, action);
    },
    commands: fakes.commands,
    setInterval: timers.setInterval,
    clearInterval: timers.clearInterval,
  });
  const dispatch = (action) => {
    current = watchReducer(current, action);
  };
  return { ...fakes, timers, flows, dispatch, state: () => current };
}

describe('initial state', () => {
  test('closed, blank folders, QBO and XLSX ticked, idle', () => {
    const state = initialWatchState();
    assert.equal(state.open, false);
    assert.equal(state.inbox, '');
    assert.equal(state.output, '');
    assert.equal(state.tesseractPath, '');
    assert.deepEqual(state.formats, ['qbo', 'xlsx']);
    assert.equal(state.status, null);
    assert.equal(state.report, null);
    assert.equal(state.busy, false);
    assert.equal(state.error, null);
  });
});

describe('toggleFormat', () => {
  const cases = [
    { name: 'ticking appends', formats: ['qbo', 'xlsx'], format: 'csv', expected: ['qbo', 'xlsx', 'csv'] },
    { name: 'tick order, not display order', formats: ['xlsx'], format: 'qbo', expected: ['xlsx', 'qbo'] },
    { name: 'unticking removes', formats: ['qbo', 'xlsx', 'iif'], format: 'xlsx', expected: ['qbo', 'iif'] },
    { name: 'the last box stays ticked', formats: ['xero'], format: 'xero', expected: ['xero'] },
  ];
  for (const { name, formats, format, expected } of cases) {
    test(name, () => {
      const before = [...formats];
      assert.deepEqual(toggleFormat(formats, format), expected);
      assert.deepEqual(formats, before, 'the list given is not changed');
    });
  }

  test('a refused untick returns the same list and the reducer the same state', () => {
    const formats = ['csv'];
    assert.equal(toggleFormat(formats, 'csv'), formats);
    const state = { ...initialWatchState(), formats };
    assert.equal(watchReducer(state, { type: 'watchFormatToggled', format: 'csv' }), state);
  });

  test('a run of clicks never leaves fewer than one box and keeps tick order', () => {
    const clicks = [
      { format: 'qbo', expected: ['xlsx'] },
      { format: 'xlsx', expected: ['xlsx'] },
      { format: 'csv', expected: ['xlsx', 'csv'] },
      { format: 'qbo', expected: ['xlsx', 'csv', 'qbo'] },
      { format: 'xlsx', expected: ['csv', 'qbo'] },
      { format: 'csv', expected: ['qbo'] },
      { format: 'qbo', expected: ['qbo'] },
    ];
    let state = initialWatchState();
    for (const [index, { format, expected }] of clicks.entries()) {
      state = watchReducer(state, { type: 'watchFormatToggled', format });
      assert.deepEqual(state.formats, expected, `click ${index + 1}`);
    }
  });
});

describe('watchConfig', () => {
  const cases = [
    {
      name: 'folders are trimmed, a blank Tesseract path is null',
      state: { inbox: '  /in ', output: '\t/out\n', tesseractPath: '   ' },
      expected: { inboxDir: '/in', outputDir: '/out', tesseractPath: null },
    },
    {
      name: 'an empty Tesseract path is null',
      state: { inbox: '/in', output: '/out', tesseractPath: '' },
      expected: { inboxDir: '/in', outputDir: '/out', tesseractPath: null },
    },
    {
      name: 'a Tesseract path is trimmed, inner spaces kept',
      state: { inbox: '/in', output: '/out', tesseractPath: ' C:\\Program Files\\Tesseract-OCR\\tesseract.exe ' },
      expected: {
        inboxDir: '/in',
        outputDir: '/out',
        tesseractPath: 'C:\\Program Files\\Tesseract-OCR\\tesseract.exe',
      },
    },
    {
      name: 'reading choices are sent only when chosen',
      state: { inbox: '/in', output: '/out', choices: { locale: 'india', statementType: null, profile: 'amex' } },
      expected: { inboxDir: '/in', outputDir: '/out', tesseractPath: null, locale: 'india', profile: 'amex' },
    },
  ];
  for (const { name, state, expected } of cases) {
    test(name, () => {
      const config = watchConfig({ ...initialWatchState(), formats: ['iif', 'qbo'], ...state });
      assert.deepEqual(config, { ...expected, exportFormats: ['iif', 'qbo'], pollIntervalMs: 2500 });
    });
  }
});

describe('reducer', () => {
  test('reading choices start at detect and change one at a time', () => {
    const start = initialWatchState();
    assert.deepEqual(start.choices, { locale: null, statementType: null, profile: null });
    const card = watchReducer(start, { type: 'watchChoices', choices: { statementType: 'card' } });
    const both = watchReducer(card, { type: 'watchChoices', choices: { locale: 'day-first-comma' } });
    assert.deepEqual(both.choices, { locale: 'day-first-comma', statementType: 'card', profile: null });
    const back = watchReducer(both, { type: 'watchChoices', choices: { statementType: null } });
    assert.deepEqual(back.choices, { locale: 'day-first-comma', statementType: null, profile: null });
  });

  test('the panel opens and closes', () => {
    const opened = watchReducer(initialWatchState(), { type: 'watchToggled' });
    assert.equal(opened.open, true);
    assert.equal(watchReducer(opened, { type: 'watchToggled' }).open, false);
    assert.equal(watchReducer(opened, { type: 'watchToggled', open: true }).open, true);
  });

  test('fields keep what is typed, untrimmed', () => {
    let state = initialWatchState();
    state = watchReducer(state, { type: 'watchField', field: 'inbox', value: ' /in ' });
    state = watchReducer(state, { type: 'watchField', field: 'tesseractPath', value: '/usr/bin/tesseract' });
    assert.equal(state.inbox, ' /in ');
    assert.equal(state.output, '');
    assert.equal(state.tesseractPath, '/usr/bin/tesseract');
  });

  test("the panel's actions are told apart from the page's", () => {
    assert.equal(isWatchAction({ type: 'watchToggled' }), true);
    assert.equal(isWatchAction({ type: 'exportStarted' }), false);
  });

  test('an error shows until dismissed', () => {
    let state = watchReducer(initialWatchState(), { type: 'watchError', error: 'Disk full' });
    assert.equal(state.error, 'Disk full');
    state = watchReducer(state, { type: 'watchErrorDismissed' });
    assert.equal(state.error, null);
  });
});

describe('entrySummary', () => {
  const cases = [
    { fields: {}, expected: ' (RECONCILED · 12 txns)' },
    { fields: { status: 'needs_review', transactionCount: 3 }, expected: ' (NEEDS_REVIEW · 3 txns)' },
    { fields: { status: 'error', transactionCount: 0 }, expected: ' (ERROR · 0 txns)' },
    {
      fields: { usedOcr: true, extractionEngine: 'tesseract 5.3' },
      expected: ' (RECONCILED · 12 txns · OCR:tesseract 5.3)',
    },
    // the engine is named only when OCR ran
    { fields: { usedOcr: false, extractionEngine: 'tesseract' }, expected: ' (RECONCILED · 12 txns)' },
  ];
  for (const { fields, expected } of cases) {
    test(expected, () => assert.equal(entrySummary(entry(fields)), expected));
  }
});

describe('Process Inbox Once', () => {
  const blanks = [
    { inbox: '', output: '/out' },
    { inbox: '/in', output: '' },
    { inbox: '   ', output: '/out' },
    { inbox: '/in', output: ' \t ' },
    { inbox: '', output: '' },
  ];
  for (const folders of blanks) {
    test(`refused without calling the desktop: ${JSON.stringify(folders)}`, async () => {
      const t = setup({ state: folders });
      await t.flows.processOnce();
      assert.equal(t.state().error, kFoldersMissing);
      assert.equal(t.state().busy, false);
      assert.deepEqual(t.calls, []);
    });
  }

  test('the reply becomes the report; an old error goes', async () => {
    const reply = report(500);
    const t = setup({
      state: { inbox: ' /in ', output: '/out ', formats: ['xero'], error: 'old', report: report(900) },
      replies: { watchFolderProcessOnce: () => reply },
    });
    await t.flows.processOnce();
    assert.deepEqual(t.named('watchFolderProcessOnce')[0].args, [
      { inboxDir: '/in', outputDir: '/out', exportFormats: ['xero'], tesseractPath: null, pollIntervalMs: 2500 },
    ]);
    assert.equal(t.state().report, reply, 'a report asked for replaces the one on screen, whatever its time');
    assert.equal(t.state().error, null);
    assert.equal(t.state().busy, false);
  });

  test('a failure shows its message and keeps the report', async () => {
    const shown = report(100);
    const t = setup({
      state: { ...kFolders, report: shown },
      replies: {
        watchFolderProcessOnce: () => {
          throw new Error("Failed to read folder '/in': permission denied");
        },
      },
    });
    await t.flows.processOnce();
    assert.equal(t.state().error, "Failed to read folder '/in': permission denied");
    assert.equal(t.state().report, shown);
    assert.equal(t.state().busy, false);
  });

  test('busy while it runs; a second click then does nothing', async () => {
    const reply = deferred();
    const t = setup({ state: kFolders, replies: { watchFolderProcessOnce: () => reply.promise } });
    const running = t.flows.processOnce();
    await settle();
    assert.equal(t.state().busy, true);
    assert.equal(t.state().task, 'process');
    await t.flows.processOnce();
    await t.flows.toggleWatching();
    assert.equal(t.calls.length, 1);
    reply.resolve(report(100));
    await running;
    assert.equal(t.state().busy, false);
    assert.equal(t.state().task, null);
  });
});

describe('Start / Stop', () => {
  test('start sends the config and keeps the status and its report', async () => {
    const started = status({ running: true, totalRuns: 1, lastReport: report(300) });
    const t = setup({
      state: { ...kFolders, tesseractPath: '/opt/tesseract', error: 'old' },
      replies: { startWatchFolder: () => started },
    });
    await t.flows.toggleWatching();
    assert.deepEqual(t.named('startWatchFolder')[0].args, [
      {
        inboxDir: '/in',
        outputDir: '/out',
        exportFormats: ['qbo', 'xlsx'],
        tesseractPath: '/opt/tesseract',
        pollIntervalMs: 2500,
      },
    ]);
    assert.equal(t.state().status, started);
    assert.equal(t.state().report, started.lastReport);
    assert.equal(t.state().error, null);
    assert.equal(t.state().busy, false);
  });

  test('start without a report keeps the one on screen', async () => {
    const shown = report(100);
    const t = setup({ state: { ...kFolders, report: shown } });
    await t.flows.toggleWatching();
    assert.equal(t.state().status.running, true);
    assert.equal(t.state().report, shown);
  });

  test('start with blank folders is refused without calling the desktop', async () => {
    const t = setup({ state: { inbox: '/in', output: '  ' } });
    await t.flows.toggleWatching();
    assert.equal(t.state().error, kFoldersMissing);
    assert.deepEqual(t.calls, []);
  });

  test('stop when running stores the reply, whatever the folders say', async () => {
    const stopped = status({ running: false, totalRuns: 4 });
    const t = setup({
      state: { status: status({ running: true }) },
      replies: { stopWatchFolder: () => stopped },
    });
    await t.flows.toggleWatching();
    assert.deepEqual(t.calls.map((call) => call.name), ['stopWatchFolder']);
    assert.equal(t.state().status, stopped);
    assert.equal(t.state().busy, false);
  });

  const failures = [
    { name: 'start', state: kFolders, command: 'startWatchFolder' },
    { name: 'stop', state: { status: status({ running: true }) }, command: 'stopWatchFolder' },
  ];
  for (const { name, state, command } of failures) {
    test(`a failed ${name} shows its message and keeps the status`, async () => {
      const t = setup({
        state,
        replies: {
          [command]: () => {
            throw new Error(`Could not ${name} the watcher: busy`);
          },
        },
      });
      const before = t.state().status;
      await t.flows.toggleWatching();
      assert.equal(t.state().error, `Could not ${name} the watcher: busy`);
      assert.equal(t.state().status, before);
      assert.equal(t.state().busy, false);
    });
  }
});

describe('Browse', () => {
  const cases = [
    { field: 'inbox', title: 'Select Bank Statements Inbox Folder' },
    { field: 'output', title: 'Select Output Folder' },
  ];
  for (const { field, title } of cases) {
    test(`${field}: the chosen folder replaces the text`, async () => {
      const t = setup({ state: { [field]: '/old' }, replies: { pickDirectory: () => '/chosen' } });
      await t.flows.browse(field);
      assert.deepEqual(t.named('pickDirectory')[0].args, [title]);
      assert.equal(t.state()[field], '/chosen');
    });

    test(`${field}: a cancelled dialog leaves the text`, async () => {
      const t = setup({ state: { [field]: '/old' } });
      await t.flows.browse(field);
      assert.equal(t.state()[field], '/old');
      assert.equal(t.state().error, null);
    });
  }

  test('a failed dialog shows its message', async () => {
    const t = setup({
      replies: {
        pickDirectory: () => {
          throw new Error('No display');
        },
      },
    });
    await t.flows.browse('inbox');
    assert.equal(t.state().error, 'No display');
    assert.equal(t.state().inbox, '');
  });
});

describe('status refresh', () => {
  // Replies to getWatchFolderStatus, one per call, from a list the test fills as it goes.
  function refreshing(state = {}) {
    const replies = [];
    const t = setup({
      state,
      replies: {
        getWatchFolderStatus: () => {
          const next = replies.shift();
          if (!next) throw new Error('no reply queued');
          return next();
        },
      },
    });
    const answer = async (reply) => {
      replies.push(typeof reply === 'function' ? reply : () => reply);
      t.timers.tick();
      await settle();
    };
    return { ...t, answer };
  }

  test('asks at once and every 3 seconds until stopped', async () => {
    const t = setup();
    const stop = t.flows.startStatusRefresh();
    await settle();
    assert.equal(t.named('getWatchFolderStatus').length, 1);
    assert.deepEqual(t.timers.intervals(), [3000]);
    t.timers.tick();
    await settle();
    t.timers.tick();
    await settle();
    assert.equal(t.named('getWatchFolderStatus').length, 3);
    stop();
    assert.deepEqual(t.timers.intervals(), []);
  });

  test('runs whether the panel is open or not', async () => {
    const t = setup({ replies: { getWatchFolderStatus: () => status({ running: true, totalRuns: 2 }) } });
    t.flows.startStatusRefresh();
    await settle();
    assert.equal(t.state().open, false);
    assert.equal(t.state().status.totalRuns, 2);
  });

  test('a reply after stop is dropped', async () => {
    const reply = deferred();
    const t = setup({ replies: { getWatchFolderStatus: () => reply.promise } });
    const stop = t.flows.startStatusRefresh();
    stop();
    reply.resolve(status({ running: true }));
    await settle();
    assert.equal(t.state().status, null);
  });

  test('one request at a time: ticks while one is unanswered ask nothing', async () => {
    const reply = deferred();
    const t = setup({ replies: { getWatchFolderStatus: () => reply.promise } });
    t.flows.startStatusRefresh();
    t.timers.tick();
    t.timers.tick();
    await settle();
    assert.equal(t.named('getWatchFolderStatus').length, 1);
    reply.resolve(status());
    await settle();
    t.timers.tick();
    await settle();
    assert.equal(t.named('getWatchFolderStatus').length, 2);
  });

  test('failures are ignored and the next tick asks again', async () => {
    const t = refreshing({ error: null });
    t.flows.startStatusRefresh(); // the first request finds no reply queued and fails
    await settle();
    assert.equal(t.state().error, null);
    assert.equal(t.state().status, null);
    await t.answer(status({ running: true, totalRuns: 7 }));
    assert.equal(t.state().status.totalRuns, 7);
    await t.answer(() => Promise.reject(new Error('channel closed')));
    assert.equal(t.state().status.totalRuns, 7);
    assert.equal(t.state().error, null);
  });

  test('an unchanged status leaves the state as it was', async () => {
    const t = refreshing();
    t.flows.startStatusRefresh();
    await settle();
    await t.answer(status({ running: true, totalRuns: 1, lastReport: report(100) }));
    const before = t.state();
    await t.answer(status({ running: true, totalRuns: 1, lastReport: report(100) }));
    assert.equal(t.state(), before);
  });

  describe('the watcher report replaces the one on screen only when newer', () => {
    const cases = [
      { name: 'nothing on screen', shown: null, last: 100, expected: 'last' },
      { name: 'older', shown: 200, last: 100, expected: 'shown' },
      { name: 'same time', shown: 200, last: 200, expected: 'shown' },
      { name: 'newer', shown: 200, last: 201, expected: 'last' },
      { name: 'no last report', shown: 200, last: null, expected: 'shown' },
    ];
    for (const { name, shown, last, expected } of cases) {
      test(name, async () => {
        const shownReport = shown === null ? null : report(shown);
        const lastReport = last === null ? null : report(last);
        assert.equal(newerReport(shownReport, lastReport), expected === 'last' ? lastReport : shownReport);

        const t = refreshing({ report: shownReport });
        t.flows.startStatusRefresh();
        await settle();
        await t.answer(status({ running: true, lastReport }));
        assert.equal(t.state().report, expected === 'last' ? lastReport : shownReport);
      });
    }
  });

  test("Process Inbox Once's report survives the watcher's older one", async () => {
    const t = refreshing(kFolders);
    t.flows.startStatusRefresh();
    await settle();
    const watcherRun = report(100, [entry({ fileName: 'january.pdf' })]);
    await t.answer(status({ running: true, totalRuns: 1, lastReport: watcherRun }));
    assert.equal(t.state().report, watcherRun);

    const manualRun = report(150, [entry({ fileName: 'february.pdf' })]);
    t.commands.watchFolderProcessOnce = async () => manualRun;
    await t.flows.processOnce();
    assert.equal(t.state().report, manualRun);

    await t.answer(status({ running: true, totalRuns: 2, lastReport: watcherRun, lastRunUnix: 101 }));
    assert.equal(t.state().report, manualRun, 'the older watcher run does not come back');
    assert.equal(t.state().status.totalRuns, 2, 'the rest of the status is taken');

    const laterRun = report(160, [entry({ fileName: 'march.pdf' })]);
    await t.answer(status({ running: true, totalRuns: 3, lastReport: laterRun }));
    assert.equal(t.state().report, laterRun);
  });

  test('a lastError shows once; dismissed, it stays away until it changes', async () => {
    const t = refreshing();
    t.flows.startStatusRefresh();
    await settle();
    const missing = 'Inbox folder is missing: /in';
    const readOnly = 'Output folder is read-only: /out';
    // Each refresh's lastError, the panel error it leaves, and whether the user then dismisses it.
    const steps = [
      { lastError: missing, expected: missing, dismiss: true },
      { lastError: missing, expected: null },
      { lastError: missing, expected: null },
      { lastError: readOnly, expected: readOnly, dismiss: true },
      { lastError: readOnly, expected: null },
      // the watcher recovered, then failed again the first way: that is a change
      { lastError: null, expected: null },
      { lastError: missing, expected: missing },
      // a different error replaces the one still on screen
      { lastError: readOnly, expected: readOnly },
    ];
    for (const [index, { lastError, expected, dismiss }] of steps.entries()) {
      await t.answer(status({ running: true, totalRuns: index + 1, lastError }));
      assert.equal(t.state().error, expected, `step ${index}`);
      if (dismiss) t.dispatch({ type: 'watchErrorDismissed' });
    }
  });

  test('the error of a recovered watcher leaves; the panel’s own error stays', async () => {
    const t = refreshing(kFolders);
    t.flows.startStatusRefresh();
    await settle();
    await t.answer(status({ running: true, lastError: 'Inbox folder is missing: /in' }));
    assert.equal(t.state().error, 'Inbox folder is missing: /in');
    await t.answer(status({ running: true, totalRuns: 1, lastError: null }));
    assert.equal(t.state().error, null);

    t.commands.watchFolderProcessOnce = async () => {
      throw new Error('Output folder is read-only: /out');
    };
    await t.flows.processOnce();
    await t.answer(status({ running: true, totalRuns: 2, lastError: null }));
    assert.equal(t.state().error, 'Output folder is read-only: /out');
  });

  describe('a refresh does not undo a task', () => {
    const tasks = [
      {
        name: 'start',
        state: kFolders,
        run: (t) => t.flows.toggleWatching(),
        check: (state) => assert.equal(state.status.running, true),
      },
      {
        name: 'stop',
        state: { status: status({ running: true, totalRuns: 3 }) },
        run: (t) => t.flows.toggleWatching(),
        check: (state) => assert.equal(state.status.running, false),
      },
      {
        name: 'process once',
        state: kFolders,
        run: (t) => t.flows.processOnce(),
        check: (state) => assert.equal(state.report.manifest.generatedAtUnix, 100),
      },
    ];
    // The refresh's reply: what the watcher said before the task took effect.
    const stale = (name) =>
      name === 'stop'
        ? status({ running: true, totalRuns: 3, lastError: 'stale' })
        : status({ running: false, lastReport: report(50), lastError: 'stale' });

    const commandOf = { start: 'startWatchFolder', stop: 'stopWatchFolder', 'process once': 'watchFolderProcessOnce' };
    const orders = [
      { askedDuring: false, answeredDuring: false },
      { askedDuring: false, answeredDuring: true },
      { askedDuring: true, answeredDuring: true },
      { askedDuring: true, answeredDuring: false },
    ];
    for (const { name, state, run, check } of tasks) {
      for (const { askedDuring, answeredDuring } of orders) {
        const asked = askedDuring ? 'while it runs' : 'before it';
        const answered = answeredDuring ? 'while it runs' : 'after it';
        test(`${name}: a status asked for ${asked} and answered ${answered} is dropped`, async () => {
          const statusReply = deferred();
          const taskReply = deferred();
          const t = setup({
            state,
            replies: {
              getWatchFolderStatus: () => statusReply.promise,
              startWatchFolder: () => taskReply.promise.then(() => status({ running: true })),
              stopWatchFolder: () => taskReply.promise.then(() => status({ running: false })),
              watchFolderProcessOnce: () => taskReply.promise.then(() => report(100)),
            },
          });
          if (!askedDuring) t.flows.startStatusRefresh();
          const running = run(t);
          await settle();
          if (askedDuring) t.flows.startStatusRefresh();
          await settle();
          assert.equal(t.named(commandOf[name]).length, 1);
          assert.equal(t.named('getWatchFolderStatus').length, 1);
          if (answeredDuring) {
            statusReply.resolve(stale(name));
            await settle();
          }
          taskReply.resolve();
          await running;
          if (!answeredDuring) {
            statusReply.resolve(stale(name));
            await settle();
          }
          check(t.state());
          assert.equal(t.state().error, null, 'nothing of the stale status was taken');
        });
      }
    }

    test('the first refresh after the task is taken', async () => {
      const t = setup({
        state: kFolders,
        replies: { getWatchFolderStatus: () => status({ running: true, totalRuns: 5 }) },
      });
      await t.flows.toggleWatching();
      t.flows.startStatusRefresh();
      await settle();
      assert.equal(t.state().status.totalRuns, 5);
    });
  });
});
