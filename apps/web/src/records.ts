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
