// The ledger: filter tabs with counts, search, and the table of rows. Past a few hundred rows
// only the rows near the viewport are rendered; below that every row is in the page, so that the
// browser's find-in-page sees them all.
import { useWindowVirtualizer } from '@tanstack/react-virtual';
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { KeyboardEvent } from 'react';

import type { RowDiscrepancy, StatementResult } from '../records.js';
import * as texts from '../texts.js';
import { discrepanciesByRow, tabCounts, visibleRows } from '../workbench/ledger.js';
import type { LedgerFilter, RowEdit } from '../workbench/state.js';
import { Banner } from './Banners.js';
import { useDispatch, useWorkbenchContext, useWorkbenchState } from './context.js';
import { LedgerRow } from './LedgerRow.js';
import { SourceView } from './SourceView.js';
import type { RowActions } from './LedgerRow.js';

export const kVirtualizeAbove = 400;
const kEstimatedRowHeight = 64;
const kJumpDelayMs = 30;

interface BodyProps {
  statement: StatementResult;
  rows: number[];
  discrepancies: Map<number, RowDiscrepancy>;
  rowEdit: RowEdit | null;
  highlightedRow: number | null;
  sourceRow: number | null;
  jumpRequest: number;
  showRunning: boolean;
  columns: number;
  actions: RowActions;
}

function rowProps(props: BodyProps, index: number) {
  return {
    row: props.statement.transactions[index],
    index,
    discrepancy: props.discrepancies.get(index),
    edit: props.rowEdit?.rowIndex === index ? props.rowEdit : null,
    highlighted: props.highlightedRow === index,
    selected: props.sourceRow === index,
    showRunning: props.showRunning,
    actions: props.actions,
  };
}

const renderedRow = (index: number) =>
  document.querySelector<HTMLElement>(`#ledger-table tr[data-row="${index}"]`);

function centerRow(element: HTMLElement) {
  element.scrollIntoView({ behavior: 'smooth', block: 'center' });
}

// Runs `scroll` a moment after each jump, once the ledger shows every row again.
function useJump(props: BodyProps, scroll: (rowIndex: number) => void) {
  const { jumpRequest, highlightedRow } = props;
  const scrollRef = useRef(scroll);
  scrollRef.current = scroll;
  useEffect(() => {
    if (jumpRequest === 0 || highlightedRow === null) return;
    const timer = setTimeout(() => scrollRef.current(highlightedRow), kJumpDelayMs);
    return () => clearTimeout(timer);
  }, [jumpRequest]); // eslint-disable-line react-hooks/exhaustive-deps
}

function PlainBody(props: BodyProps) {
  useJump(props, (rowIndex) => {
    const element = renderedRow(rowIndex);
    if (element) centerRow(element);
  });
  return (
    <tbody>
      {props.rows.map((index) => (
        <LedgerRow key={index} {...rowProps(props, index)} />
      ))}
    </tbody>
  );
}

function VirtualBody(props: BodyProps) {
  const bodyRef = useRef<HTMLTableSectionElement>(null);
  const [scrollMargin, setScrollMargin] = useState(0);
  // Banners and the receipt above the table move it: its page offset is read after each render.
  useLayoutEffect(() => {
    const top = bodyRef.current ? bodyRef.current.getBoundingClientRect().top + window.scrollY : 0;
    if (Math.abs(top - scrollMargin) > 1) setScrollMargin(top);
  });
  const virtualizer = useWindowVirtualizer({
    count: props.rows.length,
    estimateSize: () => kEstimatedRowHeight,
    overscan: 12,
    scrollMargin,
  });
  useJump(props, (rowIndex) => {
    const element = renderedRow(rowIndex);
    if (element) {
      centerRow(element);
      return;
    }
    const position = props.rows.indexOf(rowIndex);
    const target = position < 0 ? undefined : virtualizer.getOffsetForIndex(position, 'center');
    if (!target) return;
    window.scrollTo({ top: target[0], behavior: 'smooth' });
    // Row heights far away are estimates: centre again once the row is measured.
    window.addEventListener(
      'scrollend',
      () => {
        const landed = renderedRow(rowIndex);
        if (landed) centerRow(landed);
      },
      { once: true },
    );
  });

  const items = virtualizer.getVirtualItems();
  const before = items.length > 0 ? items[0].start - scrollMargin : 0;
  const after = items.length > 0 ? virtualizer.getTotalSize() - items[items.length - 1].end : 0;
  return (
    <tbody ref={bodyRef}>
      {before > 0 && (
        <tr className="spacer" aria-hidden="true" style={{ height: before }}>
          <td colSpan={props.columns} />
        </tr>
      )}
      {items.map((item) => (
        <LedgerRow
          key={props.rows[item.index]}
          {...rowProps(props, props.rows[item.index])}
          measureRef={virtualizer.measureElement}
          position={item.index}
        />
      ))}
      {after > 0 && (
        <tr className="spacer" aria-hidden="true" style={{ height: after }}>
          <td colSpan={props.columns} />
        </tr>
      )}
    </tbody>
  );
}

const kTabs: { filter: LedgerFilter; label: (count: number) => string }[] = [
  { filter: 'all', label: (n) => `All (${n})` },
  { filter: 'discrepancies', label: (n) => `Discrepancies (${n})` },
  { filter: 'credits', label: (n) => `Credits (${n})` },
  { filter: 'debits', label: (n) => `Debits (${n})` },
];

function FilterTabs(props: { counts: Record<LedgerFilter, number>; active: LedgerFilter }) {
  const dispatch = useDispatch();
  const select = (filter: LedgerFilter) => dispatch({ type: 'filter', filter });
  // Arrow keys move between tabs, as in every tab list.
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const step = event.key === 'ArrowRight' ? 1 : event.key === 'ArrowLeft' ? -1 : 0;
    if (step === 0) return;
    event.preventDefault();
    const at = kTabs.findIndex((tab) => tab.filter === props.active);
    const next = kTabs[(at + step + kTabs.length) % kTabs.length];
    select(next.filter);
    event.currentTarget.querySelector<HTMLElement>(`[data-filter="${next.filter}"]`)?.focus();
  };
  return (
    <div className="tabs" role="tablist" aria-label="Ledger filter" onKeyDown={onKeyDown}>
      {kTabs.map(({ filter, label }) => {
        const selected = filter === props.active;
        const alert = filter === 'discrepancies' && props.counts.discrepancies > 0;
        return (
          <button
            key={filter}
            type="button"
            role="tab"
            aria-selected={selected}
            aria-controls="ledger-table"
            tabIndex={selected ? 0 : -1}
            data-filter={filter}
            className={`tab ${selected ? 'tab-selected' : ''} ${alert ? 'tab-alert' : ''}`}
            onClick={() => select(filter)}
          >
            {label(props.counts[filter])}
          </button>
        );
      })}
    </div>
  );
}

export function Ledger({ statement }: { statement: StatementResult }) {
  const state = useWorkbenchState();
  const dispatch = useDispatch();
  const { workbench } = useWorkbenchContext();
  const { transactions, reconciliation } = statement;

  const discrepancies = useMemo(() => discrepanciesByRow(statement), [reconciliation]); // eslint-disable-line react-hooks/exhaustive-deps
  const counts = useMemo(() => tabCounts(transactions, discrepancies), [transactions, discrepancies]);
  const rows = useMemo(
    () => visibleRows(transactions, discrepancies, state.filter, state.search),
    [transactions, discrepancies, state.filter, state.search],
  );
  const actions = useMemo<RowActions>(
    () => ({
      startEdit: (rowIndex) => dispatch({ type: 'rowEditStarted', rowIndex }),
      change: (field, value) => dispatch({ type: 'rowEditChanged', field, value }),
      save: () => void workbench.saveRowEdit(),
      cancel: () => dispatch({ type: 'rowEditCancelled' }),
      flip: (rowIndex) => void workbench.flipRow(rowIndex),
      show: (rowIndex) => dispatch({ type: 'sourceShown', target: { kind: 'row', rowIndex } }),
    }),
    [dispatch, workbench],
  );

  const showRunning = reconciliation.hasRunningBalance;
  const columns = showRunning ? 7 : 6;
  const bodyProps: BodyProps = {
    statement,
    rows,
    discrepancies,
    rowEdit: state.rowEdit,
    highlightedRow: state.highlightedRow,
    sourceRow: state.sourceTarget?.kind === 'row' ? state.sourceTarget.rowIndex : null,
    jumpRequest: state.jumpRequest,
    showRunning,
    columns,
    actions,
  };

  return (
    <section id="ledger-panel" className="card ledger">
      <div className="ledger-tools">
        <FilterTabs counts={counts} active={state.filter} />
        <span className="ledger-hint">{texts.kLedgerHint}</span>
        <span className="history-buttons">
          <button
            type="button"
            className="button button-small"
            title={texts.kUndoTip}
            aria-keyshortcuts="Control+Z"
            disabled={state.undo.length === 0}
            onClick={() => void workbench.undo()}
          >
            {texts.kUndo}
          </button>
          <button
            type="button"
            className="button button-small"
            title={texts.kRedoTip}
            aria-keyshortcuts="Control+Shift+Z"
            disabled={state.redo.length === 0}
            onClick={() => void workbench.redo()}
          >
            {texts.kRedo}
          </button>
        </span>
        <input
          type="search"
          className="search"
          placeholder={texts.kSearchPlaceholder}
          aria-label={texts.kSearchPlaceholder}
          value={state.search}
          onChange={(event) => dispatch({ type: 'search', text: event.target.value })}
        />
      </div>
      {state.editError && (
        <Banner
          kind="error"
          text={state.editError}
          onDismiss={() => dispatch({ type: 'editErrorDismissed' })}
        />
      )}
      <div className={`ledger-body ${state.sourceTarget !== null ? 'with-source' : ''}`}>
      <table id="ledger-table" className="ledger-table">
        <thead>
          <tr>
            <th scope="col" className="col-index">{texts.kColumns.index}</th>
            <th scope="col" className="col-date">{texts.kColumns.date}</th>
            <th scope="col" className="col-description">{texts.kColumns.description}</th>
            <th scope="col" className="col-type">{texts.kColumns.type}</th>
            <th scope="col" className="col-amount">{texts.kColumns.amount}</th>
            {showRunning && <th scope="col" className="col-running">{texts.kColumns.running}</th>}
            <th scope="col" className="col-edit">{texts.kColumns.edit}</th>
          </tr>
        </thead>
        {rows.length === 0 ? (
          <tbody>
            <tr>
              <td colSpan={columns} className="no-rows">
                {texts.kNoMatchingRows}
              </td>
            </tr>
          </tbody>
        ) : rows.length > kVirtualizeAbove ? (
          <VirtualBody {...bodyProps} />
        ) : (
          <PlainBody {...bodyProps} />
        )}
      </table>
      {state.sourceTarget !== null && (
        <SourceView statement={statement} sources={state.sources} target={state.sourceTarget} />
      )}
      </div>
    </section>
  );
}
