// The desktop app's Watch Folder as seen from the page: the panel's state and its pure reducer,
// and the flows that pick folders, run a sweep, start or stop the watcher and poll its status.
import type {
  ManifestEntry,
  NativeCommands,
  WatchFolderConfig,
  WatchFolderRunResult,
  WatchFolderStatus,
} from '../native/commands.js';
import type { ExportFormat, ReadingChoices } from '../records.js';
import { chosenMembers, kDetectAll } from './readAs.js';

export const kWatchTexts = {
  heading: 'Watch Folder — Automated Local Batch Reconciliation',
  sentenceStart: 'Drops reconciled ($0.00 diff) statements directly to disk + ',
  manifestFile: 'reconciliation-manifest.json',
  sentenceMiddle: '. Unbalanced PDFs are held as ',
  needsReview: 'needs_review',
  sentenceEnd: ' (never silently exported).',
  inboxLabel: 'Inbox Folder (PDF Statements)',
  inboxPlaceholder: '/path/to/statements/inbox',
  outputLabel: 'Output Folder (Exports + Audit Manifest)',
  outputPlaceholder: '/path/to/statements/reconciled-out',
  browse: 'Browse…',
  inboxDialogTitle: 'Select Bank Statements Inbox Folder',
  outputDialogTitle: 'Select Output Folder',
  formatsLegend: 'Auto-Export Formats:',
  choicesLegend: 'Read Statements As:',
  tesseractLabel: 'Tesseract Path (optional):',
  tesseractPlaceholder: 'C:\\Program Files\\Tesseract-OCR\\tesseract.exe',
  processOnce: 'Process Inbox Once',
  processing: 'Processing…',
  startWatching: 'Start Continuous Watch',
  stopWatching: 'Stop Auto-Watching',
  watching: (totalRuns: number) => `Watching active · ${totalRuns} sweep(s) completed`,
  foldersMissing: 'Select both an Inbox PDF folder and an Output folder first.',
  reportLine: (report: WatchFolderRunResult) =>
    `Manifest: ${report.manifestPath} · Total: ${report.manifest.totalFiles} · ` +
    `Reconciled: ${report.manifest.reconciledCount} · ` +
    `Needs Review: ${report.manifest.needsReviewCount}`,
} as const;

// The check boxes in display order.
export const kWatchFormats: readonly { format: ExportFormat; label: string }[] = [
  { format: 'qbo', label: 'QuickBooks (.qbo)' },
  { format: 'xlsx', label: 'Audit Excel (.xlsx)' },
  { format: 'xero', label: 'Xero (.csv)' },
  { format: 'iif', label: 'QB Desktop (.iif)' },
  { format: 'csv', label: 'Standard (.csv)' },
];

export const kWatchPollIntervalMs = 2500;
export const kWatchStatusRefreshMs = 3000;

export type WatchField = 'inbox' | 'output' | 'tesseractPath';
export type WatchTask = 'process' | 'start' | 'stop';

export interface WatchState {
  open: boolean;
  inbox: string;
  output: string;
  tesseractPath: string;
  formats: ExportFormat[];
  // How to read every statement of the inbox; detect unless chosen.
  choices: ReadingChoices;
  // The watcher's last status, from a refresh or from Start/Stop.
  status: WatchFolderStatus | null;
  // The run on screen: Process Inbox Once's reply or the watcher's newer lastReport.
  report: WatchFolderRunResult | null;
  busy: boolean;
  // What keeps the panel busy, so that only its own button says so.
  task: WatchTask | null;
  error: string | null;
  // The watcher's lastError as last seen, shown or not: only a different one is shown again.
  seenError: string | null;
  // Bumped whenever a task starts or ends: a status asked for under an older generation may
  // predate the task's effect and is dropped.
  generation: number;
}

export function initialWatchState(): WatchState {
  return {
    open: false,
    inbox: '',
    output: '',
    tesseractPath: '',
    formats: ['qbo', 'xlsx'],
    choices: kDetectAll,
    status: null,
    report: null,
    busy: false,
    task: null,
    error: null,
    seenError: null,
    generation: 0,
  };
}

export type WatchAction =
  | { type: 'watchToggled'; open?: boolean }
  | { type: 'watchField'; field: WatchField; value: string }
  | { type: 'watchFormatToggled'; format: ExportFormat }
  | { type: 'watchChoices'; choices: Partial<ReadingChoices> }
  | { type: 'watchBusy'; task: WatchTask | null }
  // Process Inbox Once's reply.
  | { type: 'watchReport'; report: WatchFolderRunResult }
  // Start's or Stop's reply.
  | { type: 'watchStatus'; status: WatchFolderStatus }
  // A status refresh's reply, with the generation its request was sent under.
  | { type: 'watchRefreshed'; status: WatchFolderStatus; generation: number }
  | { type: 'watchError'; error: string }
  | { type: 'watchErrorDismissed' };

// Lets the page's reducer hand the panel's actions over.
export function isWatchAction(action: { type: string }): action is WatchAction {
  return action.type.startsWith('watch');
}

// Ticking appends, so the list keeps tick order; the last ticked box cannot be unticked.
export function toggleFormat(formats: ExportFormat[], format: ExportFormat): ExportFormat[] {
  if (!formats.includes(format)) return [...formats, format];
  if (formats.length === 1) return formats;
  return formats.filter((each) => each !== format);
}

export function watchConfig(state: WatchState): WatchFolderConfig {
  const tesseractPath = state.tesseractPath.trim();
  return {
    inboxDir: state.inbox.trim(),
    outputDir: state.output.trim(),
    exportFormats: [...state.formats],
    tesseractPath: tesseractPath === '' ? null : tesseractPath,
    pollIntervalMs: kWatchPollIntervalMs,
    ...chosenMembers(state.choices),
  };
}

export function foldersChosen(state: WatchState): boolean {
  return state.inbox.trim() !== '' && state.output.trim() !== '';
}

// The report to show: the candidate only when it was generated later than the one on screen.
export function newerReport(
  shown: WatchFolderRunResult | null,
  candidate: WatchFolderRunResult | null,
): WatchFolderRunResult | null {
  if (!candidate) return shown;
  if (!shown) return candidate;
  return candidate.manifest.generatedAtUnix > shown.manifest.generatedAtUnix ? candidate : shown;
}

// The part of a report line after the file name: " (RECONCILED · 12 txns · OCR:tesseract)".
export function entrySummary(entry: ManifestEntry): string {
  const ocr = entry.usedOcr ? ` · OCR:${entry.extractionEngine}` : '';
  return ` (${entry.status.toUpperCase()} · ${entry.transactionCount} txns${ocr})`;
}

// A status from the watcher: its lastReport when newer, its lastError when it changed.
function withStatus(state: WatchState, status: WatchFolderStatus): WatchState {
  const lastError = status.lastError;
  let error = state.error;
  if (lastError !== state.seenError) {
    if (lastError !== null) error = lastError;
    // The watcher recovered: its old error leaves the screen too.
    else if (state.error === state.seenError) error = null;
  }
  return {
    ...state,
    status,
    report: newerReport(state.report, status.lastReport),
    error,
    seenError: lastError,
  };
}

// Replies are JSON from the shell: equal text means nothing new.
function sameStatus(a: WatchFolderStatus | null, b: WatchFolderStatus): boolean {
  return a !== null && JSON.stringify(a) === JSON.stringify(b);
}

export function watchReducer(state: WatchState, action: WatchAction): WatchState {
  switch (action.type) {
    case 'watchToggled':
      return { ...state, open: action.open ?? !state.open };
    case 'watchField':
      return { ...state, [action.field]: action.value };
    case 'watchFormatToggled': {
      const formats = toggleFormat(state.formats, action.format);
      return formats === state.formats ? state : { ...state, formats };
    }
    case 'watchChoices':
      return { ...state, choices: { ...state.choices, ...action.choices } };
    case 'watchBusy':
      return {
        ...state,
        busy: action.task !== null,
        task: action.task,
        // A new task starts without the last one's error.
        error: action.task !== null ? null : state.error,
        generation: state.generation + 1,
      };
    case 'watchReport':
      return { ...state, report: action.report };
    case 'watchStatus':
      return withStatus(state, action.status);
    case 'watchRefreshed':
      if (state.busy || action.generation !== state.generation) return state;
      if (sameStatus(state.status, action.status)) return state;
      return withStatus(state, action.status);
    case 'watchError':
      return { ...state, error: action.error };
    case 'watchErrorDismissed':
      return { ...state, error: null };
  }
}

export interface WatchFolderDeps {
  getState(): WatchState;
  dispatch(action: WatchAction): void;
  commands: NativeCommands;
  setInterval?: (callback: () => void, ms: number) => unknown;
  clearInterval?: (handle: unknown) => void;
}

export interface WatchFolderFlows {
  browse(field: 'inbox' | 'output'): Promise<void>;
  processOnce(): Promise<void>;
  toggleWatching(): Promise<void>;
  // Polls the watcher's status now and every 3 seconds; returns the function that stops it.
  startStatusRefresh(): () => void;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

export function createWatchFolder(deps: WatchFolderDeps): WatchFolderFlows {
  const { getState, dispatch, commands } = deps;
  const schedule = deps.setInterval ?? ((callback, ms) => globalThis.setInterval(callback, ms));
  const unschedule =
    deps.clearInterval ??
    ((handle) => globalThis.clearInterval(handle as ReturnType<typeof globalThis.setInterval>));

  async function browse(field: 'inbox' | 'output'): Promise<void> {
    const title = field === 'inbox' ? kWatchTexts.inboxDialogTitle : kWatchTexts.outputDialogTitle;
    try {
      const path = await commands.pickDirectory(title);
      if (path) dispatch({ type: 'watchField', field, value: path });
    } catch (error) {
      dispatch({ type: 'watchError', error: messageOf(error) });
    }
  }

  // Runs one task with the panel busy; its failure becomes the panel error.
  async function runTask(task: WatchTask, work: () => Promise<void>): Promise<void> {
    dispatch({ type: 'watchBusy', task });
    try {
      await work();
    } catch (error) {
      dispatch({ type: 'watchError', error: messageOf(error) });
    } finally {
      dispatch({ type: 'watchBusy', task: null });
    }
  }

  // The blank-folder check shared by Process Inbox Once and Start.
  function configOrRefuse(): WatchFolderConfig | null {
    const state = getState();
    if (foldersChosen(state)) return watchConfig(state);
    dispatch({ type: 'watchError', error: kWatchTexts.foldersMissing });
    return null;
  }

  async function processOnce(): Promise<void> {
    if (getState().busy) return;
    const config = configOrRefuse();
    if (!config) return;
    await runTask('process', async () => {
      const report = await commands.watchFolderProcessOnce(config);
      dispatch({ type: 'watchReport', report });
    });
  }

  async function toggleWatching(): Promise<void> {
    const state = getState();
    if (state.busy) return;
    if (state.status?.running) {
      await runTask('stop', async () => {
        dispatch({ type: 'watchStatus', status: await commands.stopWatchFolder() });
      });
      return;
    }
    const config = configOrRefuse();
    if (!config) return;
    await runTask('start', async () => {
      dispatch({ type: 'watchStatus', status: await commands.startWatchFolder(config) });
    });
  }

  function startStatusRefresh(): () => void {
    let stopped = false;
    // One request at a time: the shell answers commands in turn, so a slow one would only
    // queue more behind it.
    let inFlight = false;
    const refresh = async () => {
      if (stopped || inFlight) return;
      inFlight = true;
      const generation = getState().generation;
      try {
        const status = await commands.getWatchFolderStatus();
        if (!stopped) dispatch({ type: 'watchRefreshed', status, generation });
      } catch {
        // the next refresh asks again; the panel's own tasks report their failures
      } finally {
        inFlight = false;
      }
    };
    void refresh();
    const handle = schedule(() => void refresh(), kWatchStatusRefreshMs);
    return () => {
      stopped = true;
      unschedule(handle);
    };
  }

  return { browse, processOnce, toggleWatching, startStatusRefresh };
}
