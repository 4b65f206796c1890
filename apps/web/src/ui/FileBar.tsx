// What is on screen: the file, its bank, account, period and parse facts, and the intake
// shortcuts.
import { kSamples } from '../samples.js';
import type { StatementResult } from '../records.js';
import * as texts from '../texts.js';
import { useWorkbenchContext, useWorkbenchState } from './context.js';

function factsChip(
  statement: StatementResult,
  durationMs: number | null,
  engineLabel: string | null,
): string {
  const { metadata } = statement;
  let text = `${metadata.pageCount}p · ${statement.transactions.length} txns`;
  if (metadata.filteredNoiseLines > 0) text += ` · ${metadata.filteredNoiseLines} noise lines filtered`;
  if (durationMs !== null) text += ` · ${durationMs} ms`;
  if (engineLabel) text += ` · ${engineLabel}`;
  return text;
}

export function FileBar({ statement }: { statement: StatementResult }) {
  const { engineReady, parseDurationMs, engineLabel } = useWorkbenchState();
  const { workbench, openChooser } = useWorkbenchContext();
  const { metadata } = statement;
  return (
    <section id="file-bar" className="card file-bar">
      <div className="file-facts">
        <span className="file-name" title={metadata.fileName}>
          {metadata.fileName}
        </span>
        <span className="chip">{metadata.bankName}</span>
        <span className="chip">
          {metadata.accountLabel} · ****{metadata.accountLast4}
        </span>
        {metadata.periodStart && metadata.periodEnd && (
          <span className="chip">
            {metadata.periodStart} → {metadata.periodEnd}
          </span>
        )}
        <span className="chip chip-muted">{factsChip(statement, parseDurationMs, engineLabel)}</span>
      </div>
      <div className="file-actions">
        <button type="button" className="button" disabled={!engineReady} onClick={openChooser}>
          {texts.kOpenOrMerge}
        </button>
        <button
          type="button"
          className="button"
          disabled={!engineReady}
          onClick={() => void workbench.loadSample(kSamples[0])}
        >
          {texts.kChaseShortcut}
        </button>
        <button
          type="button"
          className="button button-danger-quiet"
          disabled={!engineReady}
          onClick={() => void workbench.loadSample(kSamples[1])}
        >
          {texts.kTamperedShortcut}
        </button>
        <button type="button" className="button button-quiet" onClick={workbench.clear}>
          {texts.kClear}
        </button>
      </div>
    </section>
  );
}
