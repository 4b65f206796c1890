// How one text item that the PDF library reports becomes a PageSpan: the item's transform gives
// the baseline position, y is turned to count from the top edge, and missing sizes are
// estimated so that line assembly still sees a usable box.
import type { PageSpan } from '../records.js';

export interface TextItemLike {
  str: string;
  transform: readonly number[];
  width: number;
  height: number;
}

const round2 = (value: number) => Math.round(value * 100) / 100;
const usable = (value: unknown): value is number =>
  typeof value === 'number' && Number.isFinite(value);

export function spanFromTextItem(
  item: TextItemLike,
  page: number,
  pageHeight: number,
): PageSpan | null {
  const text = item.str;
  if (text.trim() === '') return null;
  const x = usable(item.transform[4]) ? item.transform[4] : 0;
  const baseline = usable(item.transform[5]) ? item.transform[5] : 0;
  let height = 10;
  if (usable(item.height) && item.height !== 0) height = Math.abs(item.height);
  else if (usable(item.transform[3]) && item.transform[3] !== 0) height = Math.abs(item.transform[3]);
  const width =
    usable(item.width) && item.width !== 0 ? item.width : [...text].length * height * 0.5;
  return {
    page,
    x: round2(x),
    y: round2(pageHeight - baseline),
    width: round2(Math.max(0, width)),
    height: round2(height),
    text,
  };
}

// Items of a page, in the library's order; items without text (marked-content markers) are
// passed over.
export function spansOfPage(items: readonly unknown[], page: number, pageHeight: number): PageSpan[] {
  const spans: PageSpan[] = [];
  for (const item of items) {
    if (typeof item !== 'object' || item === null || typeof (item as TextItemLike).str !== 'string') {
      continue;
    }
    const span = spanFromTextItem(item as TextItemLike, page, pageHeight);
    if (span) spans.push(span);
  }
  return spans;
}
