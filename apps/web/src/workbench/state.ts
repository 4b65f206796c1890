// The Workbench's one state record and the actions that change it. The reducer is pure; the
// effects (effects.ts) call the engine and dispatch what came back.
import type { DesktopRuntimeInfo } from '../native/commands.js';
import { kDetectAll } from './readAs.js';
import type { HeldReading } from './readAs.js';
import { initialWatchState } from './watchFolder.js';
import type { WatchAction, WatchState } from './watchFolder.js';
import type {
  ContinuityCheck,
  DuplicateHint,
  ExportFormat,
  ReadingChoices,
  StatementResult,
} from '../records.js';

export type LedgerFilter = 'all' | 'discrepancies' | 'credits' | 'debits';
export type BalanceField = 'beginning' | 'ending';

// What the source view shows: a ledger row's printed line, or where a balance was printed (or
// the figures it was derived from).
export type SourceTarget =
  | { kind: 'row'; rowIndex: number }
  | { kind: 'balance'; field: BalanceField };

export interface ExportReceipt {
  filename: string;
  exportedCount: number;
  totalCount: number;
  byteSize: number;
  preview: string;
}

export interface RowEdit {
  rowIndex: number;
  date: string;
  description: string;
  amount: string;
}

export interface BalanceEdit {
  field: BalanceField;
  initial: string; // the text the input opened with; leaving it unchanged cancels
  text: string;
}

export interface WorkbenchState {
  // The desktop app's answer at load; its presence means desktop mode.
  runtimeInfo: DesktopRuntimeInfo | null;
  // Desktop mode: exports go through a save dialog straight to disk instead of a download.
  directDiskSave: boolean;
  // Desktop mode: the Watch Folder panel and the watcher's last status.
  watch: WatchState;
  engineReady: boolean;
  engineVersion: string;
  engineLoadFailure: string | null;
  online: boolean;
  outboundBytes: number;

  statement: StatementResult | null;
  // Bumped whenever the statement on screen is replaced or edited: an engine result started
  // from an older revision is dropped, never put back on screen.
  revision: number;
  // Bumped by every intake and by Clear: only the latest intake's result is applied.
  intake: number;
  // The intake whose statement is on screen: a new one starts at the top of the page.
  shownIntake: number;
  // The revision whose re-reconcile is still running, if any.
  pendingRevision: number | null;
  // Rows or balances edited since the statement arrived or was last exported.
  unsavedEdits: boolean;
  // The statements before each edit (newest last), and those undone since.
  undo: StatementResult[];
  redo: StatementResult[];

  merged: boolean;
  continuityChecks: ContinuityCheck[];
  duplicateHints: DuplicateHint[];
  parseDurationMs: number | null;
  engineLabel: string | null;

  // The PDFs of the statement on screen by file name, for the source view (none when the
  // desktop read a file by path), and what the view shows.
  sources: Record<string, Uint8Array>;
  sourceTarget: SourceTarget | null;
  filter: LedgerFilter;
  search: string;
  highlightedRow: number | null;
  // Changes on every jump so that the ledger scrolls again to the same row.
  jumpRequest: number;
  rowEdit: RowEdit | null;
  editError: string | null;
  balanceEdit: BalanceEdit | null;

  // What the statement on screen was read from, for Read as… (none for a merge).
  held: HeldReading | null;
  // The choices in the Read as… form: those the statement on screen was read with, until the
  // user changes them.
  readAs: ReadingChoices;
  readAsOpen: boolean;

  receipt: ExportReceipt | null;
  exporting: ExportFormat | null;
  // The export that waits for the user to confirm exporting a statement that does not
  // reconcile, and the revision they last confirmed for: it is not asked again.
  exportQuestion: ExportFormat | null;
  exportConfirmedRevision: number | null;
  // A file of the latest intake that waits for its password; never the password itself.
  passwordRequest: PasswordRequest | null;
  error: string | null;
  loading: string | null;
  dragging: boolean;
}

// The workspace without a statement: how the page starts, and what Clear returns to.
export const kNoStatement = {
  statement: null,
  pendingRevision: null,
  unsavedEdits: false,
  undo: [],
  redo: [],
  merged: false,
  continuityChecks: [],
  duplicateHints: [],
  parseDurationMs: null,
  engineLabel: null,
  sources: {},
  sourceTarget: null,
  filter: 'all',
  search: '',
  highlightedRow: null,
  rowEdit: null,
  editError: null,
  balanceEdit: null,
  held: null,
  readAs: kDetectAll,
  readAsOpen: false,
  receipt: null,
  exportQuestion: null,
} as const satisfies Partial<WorkbenchState>;

export function initialState(online: boolean): WorkbenchState {
  return {
    ...kNoStatement,
    runtimeInfo: null,
    directDiskSave: true,
    watch: initialWatchState(),
    engineReady: false,
    engineVersion: '',
    engineLoadFailure: null,
    online,
    outboundBytes: 0,
    revision: 0,
    intake: 0,
    shownIntake: 0,
    jumpRequest: 0,
    exporting: null,
    exportConfirmedRevision: null,
    passwordRequest: null,
    error: null,
    loading: null,
    dragging: false,
  };
}

export interface PasswordRequest {
  intake: number;
  fileName: string;
  // The password last given did not open the file.
  incorrect: boolean;
}

export interface IntakeResult {
  statement: StatementResult;
  merged: boolean;
  continuityChecks: ContinuityCheck[];
  duplicateHints: DuplicateHint[];
  parseDurationMs: number;
  engineLabel: string | null;
  sources: Record<string, Uint8Array>;
  // What the statement was read from and with which choices; absent: nothing held, detected.
  held?: HeldReading | null;
  choices?: ReadingChoices;
}

export type Action =
  | WatchAction
  | { type: 'runtimeInfo'; info: DesktopRuntimeInfo }
  | { type: 'directDiskSave'; on: boolean }
  | { type: 'engineLoaded'; version: string }
  | { type: 'engineFailed'; reason: string }
  | { type: 'engineRetrying' }
  | { type: 'online'; online: boolean }
  | { type: 'outboundBytes'; bytes: number }
  | { type: 'error'; text: string | null }
  | { type: 'loading'; text: string | null }
  | { type: 'dragging'; dragging: boolean }
  | { type: 'intakeStarted'; loading: string }
  | { type: 'intakeSucceeded'; intake: number; result: IntakeResult }
  | { type: 'intakeFailed'; intake: number; error: string }
  // The intake's reading waits for a file's password, or for another one.
  | { type: 'passwordRequested'; intake: number; fileName: string; incorrect: boolean }
  // The password was given (the reading goes on with it) or the request was put away.
  | { type: 'passwordSubmitted'; loading: string }
  | { type: 'passwordCancelled' }
  | { type: 'cleared' }
  | { type: 'filter'; filter: LedgerFilter }
  | { type: 'search'; text: string }
  | { type: 'jump'; rowIndex: number }
  | { type: 'sourceShown'; target: SourceTarget | null }
  | { type: 'rowEditStarted'; rowIndex: number }
  | { type: 'rowEditChanged'; field: 'date' | 'description' | 'amount'; value: string }
  | { type: 'rowEditCancelled' }
  | { type: 'rowEditRefused'; message: string }
  | { type: 'editErrorDismissed' }
  | { type: 'balanceEditStarted'; field: BalanceField }
  | { type: 'balanceEditChanged'; text: string }
  | { type: 'balanceEditClosed' }
  // The statement with the user's change applied, before the engine re-reconciles it;
  // `rowSaved` when the change is the open row edit's.
  | { type: 'statementEdited'; statement: StatementResult; rowSaved?: boolean }
  // One step back (undo) or forward (redo) through the edits.
  | { type: 'historyStep'; back: boolean }
  | { type: 'reconciled'; revision: number; statement: StatementResult }
  | { type: 'reconcileFailed'; revision: number; error: string }
  // An export of a statement that does not reconcile waits for the user's answer.
  | { type: 'exportConfirmAsked'; format: ExportFormat }
  | { type: 'exportConfirmAnswered'; confirmed: boolean }
  | { type: 'exportStarted'; format: ExportFormat }
  | { type: 'exported'; revision: number; receipt: ExportReceipt }
  | { type: 'exportCancelled' }
  | { type: 'exportFailed'; error: string }
  | { type: 'readAsToggled'; open?: boolean }
  | { type: 'readAsChanged'; choices: Partial<ReadingChoices> };
