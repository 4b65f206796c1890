// One ledger row, read-only or in edit mode. Rows are memoised: after a re-reconcile only the
// rows whose record changed render again.
import { memo } from 'react';
import type { ChangeEvent, KeyboardEvent, Ref } from 'react';

import { formatMoney } from '../money.js';
import type { RowDiscrepancy, Transaction } from '../records.js';
import * as texts from '../texts.js';
import type { RowEdit } from '../workbench/state.js';

export interface RowActions {
  startEdit(rowIndex: number): void;
  change(field: 'date' | 'description' | 'amount', value: string): void;
  save(): void;
  cancel(): void;
  flip(rowIndex: number): void;
  // Shows the row's line in the source view.
  show(rowIndex: number): void;
}

interface Props {
  row: Transaction;
  index: number;
  discrepancy: RowDiscrepancy | undefined;
  edit: RowEdit | null;
  highlighted: boolean;
  selected: boolean;
  showRunning: boolean;
  actions: RowActions;
  // Set by the virtual list, which measures each rendered row.
  measureRef?: Ref<HTMLTableRowElement>;
  position?: number;
}

function Tags({ row, discrepancy }: { row: Transaction; discrepancy: RowDiscrepancy | undefined }) {
  return (
    <div className="tags">
      <span className="tag">{row.section}</span>
      <span className="tag">p.{row.page}</span>
      {row.checkNumber && <span className="tag">Chk #{row.checkNumber}</span>}
      {row.reference && <span className="tag">Ref {row.reference}</span>}
      {row.edited && <span className="tag tag-accent">{texts.kEditedTag}</span>}
      {discrepancy && (
        <span className="tag tag-red">
          Balance Mismatch ({formatMoney(discrepancy.deltaCents, true)})
        </span>
      )}
    </div>
  );
}

export const LedgerRow = memo(function LedgerRow(props: Props) {
  const { row, index, discrepancy, edit, highlighted, selected, showRunning, actions } = props;
  const credit = row.amountCents >= 0;
  const className = [
    'ledger-row',
    discrepancy ? 'row-discrepancy' : '',
    row.edited ? 'row-edited' : '',
    highlighted ? 'row-highlighted' : '',
    selected ? 'row-selected' : '',
    edit ? 'row-editing' : '',
  ].join(' ');
  const startEdit = () => actions.startEdit(index);
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      actions.save();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      actions.cancel();
    }
  };

  const inputProps = (field: 'date' | 'description' | 'amount') => ({
    className: 'cell-input',
    'aria-label': texts.kColumns[field],
    value: edit?.[field] ?? '',
    onChange: (event: ChangeEvent<HTMLInputElement>) => actions.change(field, event.target.value),
    onKeyDown,
  });

  return (
    <tr
      className={className}
      data-row={index}
      data-index={props.position}
      ref={props.measureRef}
      data-highlighted={highlighted || undefined}
      onClick={(event) => {
        if (!(event.target as HTMLElement).closest('button, input')) actions.show(index);
      }}
    >
      <td className="col-index">{index + 1}</td>
      <td className="col-date money" onDoubleClick={startEdit}>
        {edit ? <input {...inputProps('date')} /> : row.date}
      </td>
      <td className="col-description" onDoubleClick={startEdit}>
        {edit ? (
          <input {...inputProps('description')} />
        ) : (
          <>
            <div className="description">{row.description}</div>
            <Tags row={row} discrepancy={discrepancy} />
            {discrepancy && <div className="row-message">{discrepancy.message}</div>}
          </>
        )}
      </td>
      <td className="col-type">
        <button
          type="button"
          className={`type-badge ${credit ? 'type-credit' : 'type-debit'}`}
          title={texts.kFlipTip}
          onClick={() => actions.flip(index)}
        >
          {credit ? 'CR +' : 'DR −'}
        </button>
      </td>
      <td
        className={`col-amount money ${credit ? 'tone-green' : 'tone-red'}`}
        onDoubleClick={startEdit}
      >
        {edit ? (
          <input {...inputProps('amount')} className="cell-input money" inputMode="decimal" autoFocus />
        ) : (
          formatMoney(row.amountCents, true)
        )}
      </td>
      {showRunning && (
        <td className="col-running money">
          {row.runningBalanceCents === null ? '—' : formatMoney(row.runningBalanceCents)}
        </td>
      )}
      <td className="col-edit">
        {edit ? (
          <span className="row-buttons">
            <button type="button" className="button button-primary button-small" onClick={actions.save}>
              {texts.kSave}
            </button>
            <button type="button" className="button button-small" onClick={actions.cancel}>
              {texts.kCancel}
            </button>
          </span>
        ) : (
          <button type="button" className="button button-small" onClick={startEdit}>
            {texts.kEdit}
          </button>
        )}
      </td>
    </tr>
  );
});
