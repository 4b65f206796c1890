// The live reconciliation: badge and status, the jump to the first mismatching row, Read as…
// for a statement that needs review, and the equation with its two editable balances.
import type { KeyboardEvent } from 'react';

import { formatMoney } from '../money.js';
import { isDerivedSource } from '../records.js';
import type { BalanceSource, StatementResult } from '../records.js';
import * as texts from '../texts.js';
import type { BalanceField } from '../workbench/state.js';
import { badgeText, reconciliationTone } from '../workbench/verdict.js';
import type { Tone } from '../workbench/verdict.js';
import { useDispatch, useWorkbenchContext, useWorkbenchState } from './context.js';
import { MergeStrip } from './MergeStrip.js';
import { ReadAs } from './ReadAs.js';

// Opens the source view on where the balance was printed, or on the figures it came from.
function BalanceSourceButton(props: { field: BalanceField; source: BalanceSource }) {
  const { sourceTarget } = useWorkbenchState();
  const dispatch = useDispatch();
  const derived = isDerivedSource(props.source);
  const shown = sourceTarget?.kind === 'balance' && sourceTarget.field === props.field;
  return (
    <button
      type="button"
      className="balance-source"
      title={derived ? texts.kDerivedSourceTip : texts.kBalanceSourceTip}
      aria-pressed={shown}
      data-balance-source={props.field}
      onClick={() =>
        dispatch({ type: 'sourceShown', target: shown ? null : { kind: 'balance', field: props.field } })
      }
    >
      {isDerivedSource(props.source)
        ? texts.kDerivedSourceButton
        : texts.balanceSourceButton(props.source.page)}
    </button>
  );
}

function BalanceCell(props: {
  field: BalanceField;
  label: string;
  tip: string;
  cents: number;
  source: BalanceSource | undefined;
}) {
  const { balanceEdit } = useWorkbenchState();
  const dispatch = useDispatch();
  const { workbench } = useWorkbenchContext();
  const editing = balanceEdit?.field === props.field;

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      void workbench.closeBalanceEdit(true);
    } else if (event.key === 'Escape') {
      event.preventDefault();
      void workbench.closeBalanceEdit(false);
    }
  };

  return (
    <div className="equation-cell">
      <div className="equation-label">
        {props.label}{' '}
        <span className="edit-mark" title={texts.kEditMarkTip}>
          {texts.kEditMark}
        </span>
      </div>
      {editing ? (
        <input
          className="balance-input money"
          aria-label={props.label}
          autoFocus
          inputMode="decimal"
          value={balanceEdit.text}
          onChange={(event) => dispatch({ type: 'balanceEditChanged', text: event.target.value })}
          onKeyDown={onKeyDown}
          onBlur={() => void workbench.closeBalanceEdit(true)}
        />
      ) : (
        <button
          type="button"
          className="equation-value money balance-value"
          title={props.tip}
          data-balance={props.field}
          onClick={() => dispatch({ type: 'balanceEditStarted', field: props.field })}
        >
          {formatMoney(props.cents)}
        </button>
      )}
      {props.source && <BalanceSourceButton field={props.field} source={props.source} />}
    </div>
  );
}

function Cell(props: { label: string; value: string; tone?: Tone; testId?: string }) {
  return (
    <div className="equation-cell">
      <div className="equation-label">{props.label}</div>
      <div
        className={`equation-value money ${props.tone ? `tone-${props.tone}` : ''}`}
        data-testid={props.testId}
      >
        {props.value}
      </div>
    </div>
  );
}

export function ReconCard({ statement }: { statement: StatementResult }) {
  const { pendingRevision } = useWorkbenchState();
  const dispatch = useDispatch();
  const { reconciliation } = statement;
  const tone = reconciliationTone(reconciliation);
  const first = reconciliation.discrepancyRows[0];
  const showJump = !reconciliation.reconciled && first !== undefined;

  return (
    <section
      id="recon-card"
      className={`card recon recon-${tone}`}
      aria-busy={pendingRevision !== null}
    >
      <div className="recon-head">
        <span className={`badge badge-${tone}`} data-testid="recon-badge">
          {badgeText(reconciliation)}
        </span>
        <span className="recon-status">{reconciliation.statusMessage}</span>
        {showJump && (
          <span className="recon-actions">
            <button
              type="button"
              className="button button-danger"
              onClick={() => dispatch({ type: 'jump', rowIndex: first.rowIndex })}
            >
              {texts.jumpToRow(first.rowIndex + 1, first.page)}
            </button>
            <button
              type="button"
              className="button button-danger-quiet"
              onClick={() => dispatch({ type: 'filter', filter: 'discrepancies' })}
            >
              {texts.filterDiscrepancies(reconciliation.discrepancyRows.length)}
            </button>
          </span>
        )}
      </div>
      <ReadAs statement={statement} />
      <div className="equation">
        <BalanceCell
          field="beginning"
          label={texts.kBeginningBalance}
          tip={texts.kEditBeginningTip}
          cents={reconciliation.beginningBalanceCents}
          source={statement.metadata.beginningBalanceSource}
        />
        <Cell label={texts.kTotalCredits} value={formatMoney(reconciliation.totalCreditsCents, true)} />
        <Cell label={texts.kTotalDebits} value={formatMoney(-reconciliation.totalDebitsCents)} />
        <Cell
          label={texts.kComputedEnding}
          value={formatMoney(reconciliation.computedEndingBalanceCents)}
        />
        <BalanceCell
          field="ending"
          label={texts.kStatementEnding}
          tip={texts.kEditEndingTip}
          cents={reconciliation.statementEndingBalanceCents}
          source={statement.metadata.endingBalanceSource}
        />
        <Cell
          label={texts.kVariance}
          value={formatMoney(reconciliation.discrepancyCents, true)}
          tone={tone}
          testId="variance"
        />
      </div>
      <MergeStrip />
    </section>
  );
}
