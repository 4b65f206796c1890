// The Workbench's state transitions, pure: state + action -> state.
import { balanceInputText, rowEditOf, shareUnchanged } from './edits.js';
import { anyChoice, kDetectAll } from './readAs.js';
import type { StatementResult } from '../records.js';
import { kNoStatement } from './state.js';
import { isWatchAction, watchReducer } from './watchFolder.js';
import type { Action, WorkbenchState } from './state.js';

// Edits kept for undo; older ones are forgotten.
export const kHistoryLimit = 200;

// The statement replaced by an edit or a step through the history: it waits for its
// re-reconcile, and the receipt no longer speaks of it.
function replaced(state: WorkbenchState, statement: StatementResult) {
  return {
    statement,
    revision: state.revision + 1,
    pendingRevision: state.revision + 1,
    unsavedEdits: true,
    receipt: null,
    exportQuestion: null,
  };
}

// Whatever is being typed is dropped, never committed, when the statement under it goes.
const closedEditors = {
  rowEdit: null,
  editError: null,
  balanceEdit: null,
  exportQuestion: null,
} as const;

export function reducer(state: WorkbenchState, action: Action): WorkbenchState {
  if (isWatchAction(action)) {
    const watch = watchReducer(state.watch, action);
    return watch === state.watch ? state : { ...state, watch };
  }
  switch (action.type) {
    case 'runtimeInfo':
      return { ...state, runtimeInfo: action.info };
    case 'directDiskSave':
      return { ...state, directDiskSave: action.on };
    case 'engineLoaded':
      return {
        ...state,
        engineReady: true,
        engineVersion: action.version,
        engineLoadFailure: null,
      };
    case 'engineFailed':
      return { ...state, engineReady: false, engineLoadFailure: action.reason };
    case 'engineRetrying':
      return { ...state, engineLoadFailure: null };
    case 'online':
      return { ...state, online: action.online };
    case 'outboundBytes':
      return { ...state, outboundBytes: action.bytes };
    case 'error':
      return { ...state, error: action.text };
    case 'loading':
      return { ...state, loading: action.text };
    case 'dragging':
      return { ...state, dragging: action.dragging };

    case 'intakeStarted':
      return {
        ...state,
        ...closedEditors,
        intake: state.intake + 1,
        passwordRequest: null,
        loading: action.loading,
        error: null,
        receipt: null,
        highlightedRow: null,
        filter: 'all',
      };
    case 'intakeSucceeded': {
      if (action.intake !== state.intake) return state;
      const { result } = action;
      return {
        ...state,
        ...closedEditors,
        statement: result.statement,
        undo: [],
        redo: [],
        shownIntake: action.intake,
        revision: state.revision + 1,
        pendingRevision: null,
        unsavedEdits: false,
        merged: result.merged,
        continuityChecks: result.continuityChecks,
        duplicateHints: result.duplicateHints,
        parseDurationMs: result.parseDurationMs,
        engineLabel: result.engineLabel,
        sources: result.sources,
        sourceTarget: null,
        search: '',
        loading: null,
        passwordRequest: null,
        held: result.held ?? null,
        readAs: result.choices ?? kDetectAll,
        // A statement read as chosen keeps the choices in view, to change them again.
        readAsOpen: anyChoice(result.choices ?? kDetectAll),
      };
    }
    case 'intakeFailed':
      if (action.intake !== state.intake) return state;
      return { ...state, loading: null, passwordRequest: null, error: action.error };
    case 'passwordRequested':
      if (action.intake !== state.intake) return state;
      return {
        ...state,
        loading: null,
        passwordRequest: {
          intake: action.intake,
          fileName: action.fileName,
          incorrect: action.incorrect,
        },
      };
    case 'passwordSubmitted':
      if (!state.passwordRequest) return state;
      return { ...state, passwordRequest: null, loading: action.loading };
    case 'passwordCancelled':
      return state.passwordRequest ? { ...state, passwordRequest: null, loading: null } : state;
    case 'cleared':
      return {
        ...state,
        ...kNoStatement,
        intake: state.intake + 1,
        revision: state.revision + 1,
        passwordRequest: null,
        loading: null,
      };

    case 'filter':
      return { ...state, filter: action.filter };
    case 'search':
      return { ...state, search: action.text };
    case 'jump':
      // The row must be findable: every tab and the search are reset.
      return {
        ...state,
        filter: 'all',
        search: '',
        highlightedRow: action.rowIndex,
        sourceTarget: { kind: 'row', rowIndex: action.rowIndex },
        jumpRequest: state.jumpRequest + 1,
      };
    case 'sourceShown':
      return { ...state, sourceTarget: action.target };

    case 'rowEditStarted': {
      const { statement } = state;
      if (!statement || !statement.transactions[action.rowIndex]) return state;
      if (state.rowEdit?.rowIndex === action.rowIndex) return state;
      return {
        ...state,
        balanceEdit: null,
        editError: null,
        rowEdit: rowEditOf(statement, action.rowIndex),
      };
    }
    case 'rowEditChanged':
      if (!state.rowEdit) return state;
      return { ...state, rowEdit: { ...state.rowEdit, [action.field]: action.value } };
    case 'rowEditCancelled':
      return { ...state, rowEdit: null, editError: null };
    case 'rowEditRefused':
      return state.rowEdit ? { ...state, editError: action.message } : state;
    case 'editErrorDismissed':
      return { ...state, editError: null };

    case 'balanceEditStarted': {
      if (!state.statement) return state;
      const text = balanceInputText(state.statement, action.field);
      return {
        ...state,
        rowEdit: null,
        editError: null,
        balanceEdit: { field: action.field, initial: text, text },
      };
    }
    case 'balanceEditChanged':
      if (!state.balanceEdit) return state;
      return { ...state, balanceEdit: { ...state.balanceEdit, text: action.text } };
    case 'balanceEditClosed':
      return { ...state, balanceEdit: null };

    case 'statementEdited':
      if (!state.statement) return state;
      return {
        ...state,
        // A sign flipped or a balance typed meanwhile leaves another row's open edit as it is.
        ...(action.rowSaved ? { rowEdit: null, editError: null } : {}),
        ...replaced(state, action.statement),
        undo: [...state.undo, state.statement].slice(-kHistoryLimit),
        redo: [],
      };
    case 'historyStep': {
      const from = action.back ? state.undo : state.redo;
      const to = action.back ? state.redo : state.undo;
      const target = from[from.length - 1];
      if (!state.statement || !target) return state;
      const moved = { [action.back ? 'undo' : 'redo']: from.slice(0, -1) };
      const kept = { [action.back ? 'redo' : 'undo']: [...to, state.statement] };
      return { ...state, ...closedEditors, ...replaced(state, target), ...moved, ...kept };
    }
    case 'reconciled':
      if (action.revision !== state.revision || !state.statement) return state;
      return {
        ...state,
        statement: shareUnchanged(state.statement, action.statement),
        pendingRevision: null,
        receipt: null,
      };
    case 'reconcileFailed':
      // The totals on screen are stale: exports stay closed until an edit reconciles again.
      if (action.revision !== state.revision) return state;
      return { ...state, error: action.error };

    case 'exportConfirmAsked':
      return state.statement ? { ...state, exportQuestion: action.format } : state;
    case 'exportConfirmAnswered':
      if (state.exportQuestion === null) return state;
      return {
        ...state,
        exportQuestion: null,
        exportConfirmedRevision: action.confirmed ? state.revision : state.exportConfirmedRevision,
      };
    case 'exportStarted':
      return { ...state, exporting: action.format, error: null };
    case 'exported':
      // A receipt speaks of the statement it was made from; a newer one gets none.
      if (action.revision !== state.revision) return { ...state, exporting: null };
      return { ...state, exporting: null, receipt: action.receipt, unsavedEdits: false };
    case 'exportCancelled':
      return { ...state, exporting: null };
    case 'exportFailed':
      return { ...state, exporting: null, error: action.error };

    case 'readAsToggled':
      if (!state.held) return state;
      return { ...state, readAsOpen: action.open ?? !state.readAsOpen };
    case 'readAsChanged':
      return { ...state, readAs: { ...state.readAs, ...action.choices } };
  }
}

// Exports capture the statement on screen, so they wait until it is settled; a statement
// without rows has nothing to export.
export function canExport(state: WorkbenchState): boolean {
  return (
    state.engineReady &&
    state.statement !== null &&
    state.statement.transactions.length > 0 &&
    state.rowEdit === null &&
    state.balanceEdit === null &&
    state.pendingRevision === null &&
    state.exporting === null
  );
}

// The engine's verdict alone decides: a statement that does not reconcile is exported only once
// the user confirmed it for the revision on screen.
export function exportNeedsConfirmation(state: WorkbenchState): boolean {
  return (
    state.statement !== null &&
    !state.statement.reconciliation.reconciled &&
    state.exportConfirmedRevision !== state.revision
  );
}
