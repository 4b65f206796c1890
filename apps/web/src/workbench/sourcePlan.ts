// What the source view draws for a ledger row or a balance: which file, which pages, and the
// boxes to outline on each, as the engine recorded them. A row the engine recorded no box for
// is found again on its page by its texts (pdf/sourceLine.ts). Pure.
import { isDerivedSource } from '../records.js';
import type { PrintedSource, SourceBox, StatementResult } from '../records.js';
import * as texts from '../texts.js';
import type { BalanceField, SourceTarget } from './state.js';

export interface Outline {
  box: SourceBox;
  // The printed line, or the amount read from it.
  role: 'line' | 'amount';
}

export interface SourcePage {
  page: number;
  outlines: Outline[];
  // No box recorded: the line that shows this date and amount is looked for on the page.
  match: { rawDate: string; amountCents: number } | null;
}

export interface SourcePlan {
  file: string;
  caption: string;
  pages: SourcePage[];
  // How a derived balance was worked out.
  derivation: string | null;
  // Said instead of, or besides, the drawing.
  note: string | null;
}

const outlinesOf = (source: PrintedSource): Outline[] => [
  { box: source.line, role: 'line' },
  { box: source.amount, role: 'amount' },
];

// The figures' pages in the order they are first named, each with all of its outlines.
function pagesOf(sources: readonly PrintedSource[]): SourcePage[] {
  const pages: SourcePage[] = [];
  for (const source of sources) {
    let page = pages.find((candidate) => candidate.page === source.page);
    if (!page) {
      page = { page: source.page, outlines: [], match: null };
      pages.push(page);
    }
    page.outlines.push(...outlinesOf(source));
  }
  return pages;
}

// A merge's balances come from its first file (beginning) and its last (ending).
function balanceFile(statement: StatementResult, field: BalanceField): string {
  const rows = statement.transactions;
  const row = field === 'beginning' ? rows[0] : rows[rows.length - 1];
  return row?.sourceFile ?? statement.metadata.fileName;
}

function rowPlan(statement: StatementResult, rowIndex: number): SourcePlan | null {
  const row = statement.transactions[rowIndex];
  if (!row) return null;
  const file = row.sourceFile ?? statement.metadata.fileName;
  const page: SourcePage = row.source
    ? { page: row.source.page, outlines: outlinesOf(row.source), match: null }
    : { page: row.page, outlines: [], match: { rawDate: row.rawDate, amountCents: row.amountCents } };
  return {
    file,
    caption: texts.sourceCaption(file, page.page, rowIndex + 1),
    pages: [page],
    derivation: null,
    note: null,
  };
}

function balancePlan(statement: StatementResult, field: BalanceField): SourcePlan {
  const file = balanceFile(statement, field);
  const label = field === 'beginning' ? texts.kBeginningBalance : texts.kStatementEnding;
  const { metadata } = statement;
  const source = field === 'beginning' ? metadata.beginningBalanceSource : metadata.endingBalanceSource;
  if (!source) {
    return { file, caption: texts.derivedSourceCaption(label, file), pages: [], derivation: null, note: texts.kBalanceTypedIn };
  }
  if (!isDerivedSource(source)) {
    return {
      file,
      caption: texts.balanceSourceCaption(label, file, source.page),
      pages: pagesOf([source]),
      derivation: null,
      note: null,
    };
  }
  return {
    file,
    caption: texts.derivedSourceCaption(label, file),
    pages: pagesOf(source.from),
    derivation: source.derived,
    note: source.from.length === 0 ? texts.kDerivedFromNothing : null,
  };
}

export function sourcePlan(statement: StatementResult, target: SourceTarget): SourcePlan | null {
  return target.kind === 'row'
    ? rowPlan(statement, target.rowIndex)
    : balancePlan(statement, target.field);
}
