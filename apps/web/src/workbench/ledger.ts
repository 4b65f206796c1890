// Which ledger rows show under the active filter tab and search, and the tabs' counts.
import type { RowDiscrepancy, StatementResult, Transaction } from '../records.js';
import type { LedgerFilter } from './state.js';

export function discrepanciesByRow(statement: StatementResult): Map<number, RowDiscrepancy> {
  const byRow = new Map<number, RowDiscrepancy>();
  for (const row of statement.reconciliation.discrepancyRows) {
    if (!byRow.has(row.rowIndex)) byRow.set(row.rowIndex, row);
  }
  return byRow;
}

export interface TabCounts {
  all: number;
  discrepancies: number;
  credits: number;
  debits: number;
}

export function tabCounts(
  transactions: readonly Transaction[],
  discrepancies: ReadonlyMap<number, RowDiscrepancy>,
): TabCounts {
  let credits = 0;
  for (const row of transactions) if (row.amountCents >= 0) credits++;
  let inRange = 0;
  for (const index of discrepancies.keys()) if (index < transactions.length) inRange++;
  return {
    all: transactions.length,
    discrepancies: inRange,
    credits,
    debits: transactions.length - credits,
  };
}

// The search looks at date, payee, description, section and FITID only.
export function matchesSearch(row: Transaction, query: string): boolean {
  if (query === '') return true;
  const haystack = `${row.date} ${row.payee} ${row.description} ${row.section} ${row.fitid}`;
  return haystack.toLowerCase().includes(query);
}

// Indexes of the rows to show, in statement order.
export function visibleRows(
  transactions: readonly Transaction[],
  discrepancies: ReadonlyMap<number, RowDiscrepancy>,
  filter: LedgerFilter,
  search: string,
): number[] {
  const query = search.trim().toLowerCase();
  const rows: number[] = [];
  transactions.forEach((row, index) => {
    const inTab =
      filter === 'all' ||
      (filter === 'credits' && row.amountCents >= 0) ||
      (filter === 'debits' && row.amountCents < 0) ||
      (filter === 'discrepancies' && discrepancies.has(index));
    if (inTab && matchesSearch(row, query)) rows.push(index);
  });
  return rows;
}
