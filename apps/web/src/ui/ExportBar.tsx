// The five export buttons, the note beside them, the question before exporting a statement
// that does not reconcile, and the receipt of the last export.
import type { StatementResult } from '../records.js';
import * as texts from '../texts.js';
import { canExport } from '../workbench/reducer.js';
import { exportNote, exportQuestion, receiptTail } from '../workbench/verdict.js';
import { useWorkbenchContext, useWorkbenchState } from './context.js';
import { ExportConfirm } from './ExportConfirm.js';

export function ExportBar({ statement }: { statement: StatementResult }) {
  const state = useWorkbenchState();
  const { workbench } = useWorkbenchContext();
  const enabled = canExport(state);
  const note = exportNote(statement);
  const { receipt } = state;
  const { reconciled } = statement.reconciliation;
  return (
    <>
      <section id="export-bar" className="card export-bar">
        <div className="export-buttons">
          {texts.kExportButtons.map(({ format, label }, index) => (
            <button
              key={format}
              type="button"
              className={`button ${index === 0 ? 'button-primary' : ''}`}
              data-format={format}
              disabled={!enabled}
              aria-busy={state.exporting === format}
              aria-describedby="export-note"
              onClick={() => void workbench.exportAs(format)}
            >
              {label}
            </button>
          ))}
        </div>
        <span
          id="export-note"
          className={`export-note tone-${note.tone}`}
          data-testid="export-note"
        >
          {note.text}
        </span>
      </section>
      {state.exportQuestion !== null && (
        <ExportConfirm question={exportQuestion(statement.reconciliation)} />
      )}
      {/* Receipts go with edits, so the statement on screen is the one exported. */}
      {receipt && (
        <section
          className={`card receipt ${reconciled ? '' : 'receipt-amber'}`}
          role="status"
          data-testid="receipt"
        >
          <div>
            <strong>Exported {receipt.filename}</strong> · {receipt.exportedCount}/{receipt.totalCount}{' '}
            rows ({(receipt.byteSize / 1024).toFixed(1)} KB){receiptTail(statement.reconciliation)}
          </div>
          <div className="receipt-preview money">{receipt.preview}</div>
        </section>
      )}
    </>
  );
}
