// The engine's records as the page sees them (the JSON forms the WebAssembly boundary returns).
// Money is integer cents; dates are "YYYY-MM-DD" texts.

export interface PageSpan {
  page: number;
  x: number;
  y: number;
  width: number;
  height: number;
  text: string;
}

export type Direction = 'credit' | 'debit';

// A box on a page in PDF points: [left, top, right, bottom], y from the top edge as the spans
// are measured.
export type SourceBox = [number, number, number, number];

// Where a figure was printed: its page (from 1), the box of its printed line and the box of the
// amount it was read from.
export interface PrintedSource {
  page: number;
  line: SourceBox;
  amount: SourceBox;
}

// A balance worked out from other printed figures (a summary's terms, a running balance), with
// how, in a short phrase, and the figures it came from.
export interface DerivedSource {
  derived: string;
  from: PrintedSource[];
}

export type BalanceSource = PrintedSource | DerivedSource;

export function isDerivedSource(source: BalanceSource): source is DerivedSource {
  return 'derived' in source;
}

export type PrintedTotalKind = 'credits' | 'debits' | 'count';

// A total the statement prints about its own rows: cents, or a number of rows for `count`.
export interface PrintedTotal {
  kind: PrintedTotalKind;
  value: number;
  label: string;
  source: PrintedSource;
}

// What the reading found besides rows and balances, which the engine's verdict weighs.
export interface ReadingEvidence {
  tableFound: boolean;
  printedTotals: PrintedTotal[];
}

export interface Transaction {
  id: string;
  page: number;
  lineIndex: number;
  date: string;
  rawDate: string;
  payee: string;
  description: string;
  section: string;
  checkNumber: string | null;
  reference: string | null;
  amountCents: number;
  direction: Direction;
  runningBalanceCents: number | null;
  fitid: string;
  sourceFile: string | null;
  edited: boolean;
  // Where the row was printed; absent for a row typed in, and from engines that do not say.
  source?: PrintedSource;
}

export type StatementType = 'bank' | 'card';

// How dates and amounts are printed: month first with a decimal point (us), day first with a
// decimal point or comma, or India's day-first dates with lakh grouping.
export type ReadingLocale = 'us' | 'day-first-dot' | 'day-first-comma' | 'india';

// How the user says a statement is to be read when detection guessed wrong; null means detect.
// The engine and the desktop take the chosen ones as members of the same names.
export interface ReadingChoices {
  locale: ReadingLocale | null;
  statementType: StatementType | null;
  // A bank profile id ("chase", "bank_of_america", ...).
  profile: string | null;
}

export interface StatementMetadata {
  fileName: string;
  bankProfile: string;
  bankName: string;
  accountLabel: string;
  accountLast4: string;
  currency: string;
  // Present only on a card's statement; a bank account's has no such member.
  statementType?: StatementType;
  periodStart: string | null;
  periodEnd: string | null;
  beginningBalanceCents: number | null;
  endingBalanceCents: number | null;
  pageCount: number;
  filteredNoiseLines: number;
  // Where each balance was printed or how it was derived; absent for a balance typed in.
  beginningBalanceSource?: BalanceSource;
  endingBalanceSource?: BalanceSource;
  evidence?: ReadingEvidence;
}

export interface RowDiscrepancy {
  transactionId: string;
  rowIndex: number;
  page: number;
  lineIndex: number;
  expectedBalanceCents: number;
  actualBalanceCents: number;
  deltaCents: number;
  message: string;
}

export interface ReconciliationSummary {
  beginningBalanceCents: number;
  totalCreditsCents: number;
  totalDebitsCents: number;
  netChangeCents: number;
  computedEndingBalanceCents: number;
  statementEndingBalanceCents: number;
  discrepancyCents: number;
  hasStatementBalances: boolean;
  hasRunningBalance: boolean;
  // The engine's one verdict: balances that agree may still leave a statement unreconciled
  // (no rows read, printed totals that differ), which statusMessage then says.
  reconciled: boolean;
  discrepancyRows: RowDiscrepancy[];
  statusMessage: string;
}

export interface StatementResult {
  metadata: StatementMetadata;
  transactions: Transaction[];
  reconciliation: ReconciliationSummary;
  warnings: string[];
}

export interface ContinuityCheck {
  fromFile: string;
  toFile: string;
  prevEndingCents: number;
  nextBeginningCents: number;
  gapCents: number;
  continuous: boolean;
}

export interface DuplicateHint {
  hash: string;
  transactionIds: string[];
  date: string;
  amountCents: number;
  description: string;
}

export interface MergeResult {
  merged: StatementResult;
  sourceCount: number;
  continuityChecks: ContinuityCheck[];
  duplicateHints: DuplicateHint[];
  allContinuous: boolean;
}

export interface ExportResult {
  content: string;
  filename: string;
  mimeType: string;
  exportedCount: number;
  totalCount: number;
}

export type ExportFormat = 'qbo' | 'iif' | 'xero' | 'xlsx' | 'csv';
