// The user's corrections as pure functions of the statement: a row edit, a sign flip, a header
// balance. Each returns a new statement with only the touched parts copied; the engine then
// re-reconciles it. A row keeps where it was printed through its edits; a balance typed in is
// the user's, no longer the printed one, and loses its source.
import { isCalendarDate, parseMoneyEntry, plainAmount } from '../money.js';
import type {
  Direction,
  PrintedSource,
  RowDiscrepancy,
  StatementResult,
  Transaction,
} from '../records.js';
import { kEmptyDescription, kInvalidAmount, kInvalidDate } from '../texts.js';
import type { BalanceEdit, BalanceField, RowEdit } from './state.js';

const directionOf = (cents: number): Direction => (cents >= 0 ? 'credit' : 'debit');

function replaceRow(
  statement: StatementResult,
  rowIndex: number,
  change: (row: Transaction) => Transaction,
): StatementResult {
  const transactions = statement.transactions.slice();
  transactions[rowIndex] = change(transactions[rowIndex]);
  return { ...statement, transactions };
}

export function rowEditOf(statement: StatementResult, rowIndex: number): RowEdit {
  const row = statement.transactions[rowIndex];
  return {
    rowIndex,
    date: row.date,
    description: row.description,
    amount: plainAmount(row.amountCents),
  };
}

// The three checks in their order; the first that fails gives the message.
export function applyRowEdit(
  statement: StatementResult,
  edit: RowEdit,
): { statement: StatementResult } | { error: string } {
  const cents = parseMoneyEntry(edit.amount);
  if (cents === null) return { error: kInvalidAmount };
  const date = edit.date.trim();
  if (!isCalendarDate(date)) return { error: kInvalidDate };
  const description = edit.description.trim();
  if (description === '') return { error: kEmptyDescription };
  return {
    statement: replaceRow(statement, edit.rowIndex, (row) => ({
      ...row,
      date,
      description,
      amountCents: cents,
      direction: directionOf(cents),
      edited: true,
    })),
  };
}

export function flipSign(statement: StatementResult, rowIndex: number): StatementResult {
  return replaceRow(statement, rowIndex, (row) => {
    const cents = row.amountCents === 0 ? 0 : -row.amountCents;
    return { ...row, amountCents: cents, direction: directionOf(cents), edited: true };
  });
}

// The text a balance input opens with: the plain amount, or nothing when the statement has no
// such balance (a stand-in value would be committed by a mere click away).
export function balanceInputText(statement: StatementResult, field: BalanceField): string {
  const cents =
    field === 'beginning'
      ? statement.metadata.beginningBalanceCents
      : statement.metadata.endingBalanceCents;
  return cents === null ? '' : plainAmount(cents);
}

// The statement with the typed balance, or null when there is nothing to commit: the text was
// left as it opened, left empty, or is not an amount.
export function applyBalanceEdit(
  statement: StatementResult,
  edit: BalanceEdit,
): StatementResult | null {
  if (edit.text.trim() === '' || edit.text === edit.initial) return null;
  const cents = parseMoneyEntry(edit.text);
  if (cents === null) return null;
  const beginning = edit.field === 'beginning';
  const key = beginning ? 'beginningBalanceCents' : 'endingBalanceCents';
  const metadata = { ...statement.metadata };
  // The same value typed again is still the printed one.
  if (metadata[key] !== cents) {
    delete metadata[beginning ? 'beginningBalanceSource' : 'endingBalanceSource'];
  }
  metadata[key] = cents;
  return { ...statement, metadata };
}

function sameSource(a: PrintedSource, b: PrintedSource): boolean {
  return (
    a.page === b.page &&
    a.line.every((value, index) => value === b.line[index]) &&
    a.amount.every((value, index) => value === b.amount[index])
  );
}

// Field by field; a row's printed source (an object the engine sends anew) by its values.
function sameFields<T extends object>(a: T, b: T): boolean {
  const left = a as Record<string, unknown>;
  const right = b as Record<string, unknown>;
  for (const key of Object.keys(left)) {
    if (left[key] === right[key]) continue;
    if (key !== 'source' || !left[key] || !right[key]) return false;
    if (!sameSource(left[key] as PrintedSource, right[key] as PrintedSource)) return false;
  }
  return Object.keys(left).length === Object.keys(right).length;
}

// Keeps the previous objects of rows (and discrepancy rows) that did not change, so that the
// ledger re-renders only the rows an edit touched.
export function shareUnchanged(
  previous: StatementResult,
  next: StatementResult,
): StatementResult {
  const transactions = next.transactions.map((row, index) => {
    const old = previous.transactions[index];
    return old && sameFields(old, row) ? old : row;
  });
  const oldDiscrepancies = new Map<number, RowDiscrepancy>(
    previous.reconciliation.discrepancyRows.map((row) => [row.rowIndex, row]),
  );
  const discrepancyRows = next.reconciliation.discrepancyRows.map((row) => {
    const old = oldDiscrepancies.get(row.rowIndex);
    return old && sameFields(old, row) ? old : row;
  });
  return {
    ...next,
    transactions,
    reconciliation: { ...next.reconciliation, discrepancyRows },
  };
}
