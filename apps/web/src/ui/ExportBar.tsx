// The five export buttons, the rows-ready note and the receipt of the last export.
import type { StatementResult } from '../records.js';
import * as texts from '../texts.js';
import { canExport } from '../workbench/reducer.js';
import { useWorkbenchContext, useWorkbenchState } from './context.js';

export function ExportBar({ statement }: { statement: StatementResult }) {
  const state = useWorkbenchState();
  const { workbench } = useWorkbenchContext();
  const enabled = canExport(state);
  const { receipt } = state;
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
              onClick={() => void workbench.exportAs(format)}
            >
              {label}
            </button>
          ))}
        </div>
        <span className="export-note tone-green">{texts.rowsReady(statement.transactions.length)}</span>
      </section>
      {receipt && (
        <section className="card receipt" role="status" data-testid="receipt">
          <div>
            <strong>Exported {receipt.filename}</strong> · {receipt.exportedCount}/{receipt.totalCount}{' '}
            rows ({(receipt.byteSize / 1024).toFixed(1)} KB){texts.kDatasetComplete}
          </div>
          <div className="receipt-preview money">{receipt.preview}</div>
        </section>
      )}
    </>
  );
}
