// Where a ledger row stands on its PDF page, found again among the page's spans: the span that
// starts with the row's printed date, on the same baseline as a span that shows its amount.
// The engine keeps no positions in its records, so the row's own texts lead back to the line.
import type { PageSpan } from '../records.js';

export interface LineBand {
  top: number; // PDF points from the top edge of the page
  bottom: number;
}

const kSameBaseline = 2.5;

// "1,234.56" and "1234.56" of the row's amount, whatever sign or currency mark surrounds it.
function amountTexts(cents: number): string[] {
  const magnitude = Math.abs(cents);
  const plain = `${Math.floor(magnitude / 100)}.${String(magnitude % 100).padStart(2, '0')}`;
  const grouped = plain.replace(/\B(?=(\d{3})+(?!\d))/g, ',');
  return plain === grouped ? [plain] : [plain, grouped];
}

export function sourceLine(
  spans: readonly PageSpan[],
  row: { rawDate: string; amountCents: number },
): LineBand | null {
  const date = row.rawDate.trim();
  if (date === '') return null;
  const amounts = amountTexts(row.amountCents);
  const band = (baseline: PageSpan): LineBand => {
    const line = spans.filter((span) => Math.abs(span.y - baseline.y) <= kSameBaseline);
    const height = Math.max(...line.map((span) => span.height));
    return { top: baseline.y - height, bottom: baseline.y + height * 0.25 };
  };
  const dated = spans.filter((span) => span.text.trim().startsWith(date));
  const withAmount = dated.find((candidate) =>
    spans.some(
      (span) =>
        Math.abs(span.y - candidate.y) <= kSameBaseline &&
        amounts.some((amount) => span.text.includes(amount)),
    ),
  );
  const found = withAmount ?? (dated.length === 1 ? dated[0] : undefined);
  return found ? band(found) : null;
}
