// The engine's verdict on the statement on screen, as the page shows it: the badge and its tone,
// the note beside the export buttons, the question before exporting and the receipt's last
// words. `reconciled` is decided by the engine alone; the page only tells why it is not. Pure.
import { formatMoney } from '../money.js';
import type { ReconciliationSummary, StatementResult } from '../records.js';
import * as texts from '../texts.js';

export type Tone = 'green' | 'red' | 'amber';

// Not reconciled: the balances disagree (or a running balance does), a balance is missing, or
// the arithmetic agrees and something else keeps the statement from reconciling.
export type Verdict = 'reconciled' | 'discrepancy' | 'balancesNeeded' | 'needsReview';

export function verdictOf(reconciliation: ReconciliationSummary): Verdict {
  if (reconciliation.reconciled) return 'reconciled';
  if (!reconciliation.hasStatementBalances) return 'balancesNeeded';
  const agrees =
    reconciliation.discrepancyCents === 0 && reconciliation.discrepancyRows.length === 0;
  return agrees ? 'needsReview' : 'discrepancy';
}

const kTones: Record<Verdict, Tone> = {
  reconciled: 'green',
  discrepancy: 'red',
  balancesNeeded: 'amber',
  needsReview: 'amber',
};

// Green only for a statement the engine reconciled.
export function reconciliationTone(reconciliation: ReconciliationSummary): Tone {
  return kTones[verdictOf(reconciliation)];
}

export function badgeText(reconciliation: ReconciliationSummary): string {
  switch (verdictOf(reconciliation)) {
    case 'reconciled':
      return texts.kReconciledBadge;
    case 'discrepancy':
      return texts.kDiscrepancyBadge + formatMoney(reconciliation.discrepancyCents, true);
    case 'balancesNeeded':
      return texts.kBalancesNeeded;
    case 'needsReview':
      return texts.kNeedsReviewBadge;
  }
}

export interface ExportNote {
  tone: Tone;
  text: string;
  // Nothing can be exported: the buttons are disabled and the note says why.
  blocked: boolean;
}

// The note beside the export buttons. A variance is named when there is one; otherwise the
// badge says what keeps the statement from reconciling.
export function exportNote(statement: StatementResult): ExportNote {
  const { reconciliation } = statement;
  const count = statement.transactions.length;
  if (count === 0) {
    const text = reconciliation.reconciled
      ? texts.kNothingToExportEmptyPeriod
      : texts.kNothingToExport;
    return { tone: 'amber', text, blocked: true };
  }
  if (reconciliation.reconciled) {
    return { tone: 'green', text: texts.rowsReady(count), blocked: false };
  }
  const text =
    reconciliation.discrepancyCents !== 0
      ? texts.notReconciledNote(count, formatMoney(reconciliation.discrepancyCents))
      : texts.notReconciledStatusNote(count, badgeText(reconciliation));
  return { tone: 'amber', text, blocked: false };
}

// Asked before the first export of a revision that does not reconcile.
// A discrepancy is named as the engine's status names it ("DISCREPANCY $42.50").
export function exportQuestion(reconciliation: ReconciliationSummary): string {
  const named =
    verdictOf(reconciliation) === 'discrepancy'
      ? texts.kDiscrepancyStatus + formatMoney(reconciliation.discrepancyCents)
      : badgeText(reconciliation);
  return texts.exportAnywayQuestion(named);
}

// How the receipt ends: the statement exported was complete and reconciled, or how it was not.
export function receiptTail(reconciliation: ReconciliationSummary): string {
  if (reconciliation.reconciled) return texts.kDatasetComplete;
  return reconciliation.discrepancyCents !== 0
    ? texts.exportedWithVariance(formatMoney(reconciliation.discrepancyCents))
    : texts.exportedUnreconciled(badgeText(reconciliation));
}
