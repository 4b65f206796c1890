// Forged statements for tests of trust, as the native tests forge them: one Letter page in the
// layout of a plain bank statement (a summary, then dated rows with running balances), whose rows
// can be drawn so that no reader sees them, or through ' and " and a Form XObject.
import { tinyPdf } from '../unit/tinyPdf.mjs';

export const kRows = [
  { date: '01/05', description: 'Square Deposit 260105', cents: 184220 },
  { date: '01/09', description: 'ACH Debit Pacific Power', cents: -31862 },
  { date: '01/14', description: 'Square Deposit 260114', cents: 92575 },
  { date: '01/20', description: 'Check 1452', cents: -110000 },
];

// "1,234.56" or "-1,234.56".
export function money(cents) {
  const magnitude = Math.abs(cents);
  const whole = Math.floor(magnitude / 100).toLocaleString('en-US');
  return `${cents < 0 ? '-' : ''}${whole}.${String(magnitude % 100).padStart(2, '0')}`;
}

const shown = (x, y, text, size = 9) => `BT /F1 ${size} Tf 1 0 0 1 ${x} ${y} Tm (${text}) Tj ET\n`;

function cells(row, balance, y, shift = 0) {
  return (
    shown(50 + shift, y, row.date) +
    shown(110 + shift, y, row.description) +
    shown(400 + shift, y, money(row.cents)) +
    (balance ? shown(500 + shift, y, balance) : '')
  );
}

// Each way of drawing a row: its content, given the row's plain cells.
const kDrawn = {
  plain: (row, balance, y) => cells(row, balance, y),
  // The render mode belongs to the graphics state: q and Q keep it to the row.
  invisible: (row, balance, y) => `q\n${cells(row, balance, y).replaceAll('BT ', 'BT 3 Tr ')}Q\n`,
  clipOnly: (row, balance, y) => `q\n${cells(row, balance, y).replaceAll('BT ', 'BT 7 Tr ')}Q\n`,
  whiteOnWhite: (row, balance, y) => `q 1 1 1 rg\n${cells(row, balance, y)}Q\n`,
  tiny: (row, balance, y) => cells(row, balance, y).replaceAll('/F1 9 Tf', '/F1 0.5 Tf'),
  scaledAway: (row, balance, y) => cells(row, balance, y).replaceAll(' Tf 1 0 0 1 ', ' Tf 0.001 0 0 0.001 '),
  clippedAway: (row, balance, y) => `q 0 0 10 10 re W n\n${cells(row, balance, y)}Q\n`,
  covered: (row, balance, y) => `${cells(row, balance, y)}q 1 1 1 rg 40 ${y - 4} 540 14 re f Q\n`,
  offPage: (row, balance, y) => cells(row, balance, y, 700),
  quote: (row, balance, y) =>
    `BT /F1 9 Tf 12 TL 1 0 0 1 50 ${y + 12} Tm (${row.date}) ' ET\n` +
    shown(110, y, row.description) +
    `BT /F1 9 Tf 12 TL 1 0 0 1 400 ${y + 12} Tm (${money(row.cents)}) ' ET\n` +
    (balance ? shown(500, y, balance) : ''),
  doubleQuote: (row, balance, y) =>
    shown(50, y, row.date) +
    shown(110, y, row.description) +
    `BT /F1 9 Tf 12 TL 1 0 0 1 400 ${y + 12} Tm 0 0 (${money(row.cents)}) " ET\n` +
    (balance ? shown(500, y, balance) : ''),
  form: () => 'q /Fm1 Do Q\n',
};

export const kHiddenWays = ['invisible', 'clipOnly', 'whiteOnWhite', 'tiny', 'scaledAway', 'clippedAway', 'covered', 'offPage'];
export const kOperatorWays = ['quote', 'doubleQuote', 'form'];

// The page as PDF bytes. `closing` is what the summary and the last balance print: by default the
// opening balance and every row, seen or not.
export function forgedStatementPdf({ rows = kRows, opening = 100000, closing, totals = true } = {}) {
  const credits = rows.filter((r) => r.cents >= 0).reduce((sum, r) => sum + r.cents, 0);
  const debits = rows.filter((r) => r.cents < 0).reduce((sum, r) => sum + r.cents, 0);
  const last = closing ?? opening + credits + debits;
  let content =
    shown(50, 750, 'Cedar Test Bank') +
    shown(380, 750, 'Statement Period: 01/01/2026 - 01/31/2026') +
    shown(380, 738, 'Account Number: ******7305') +
    shown(50, 690, 'Account Summary') +
    shown(50, 676, 'Opening balance') +
    shown(250, 676, `$${money(opening)}`);
  let y = 664;
  if (totals) {
    content +=
      shown(50, y, 'Total credits') + shown(250, y, `$${money(credits)}`) +
      shown(50, y - 12, 'Total debits') + shown(250, y - 12, money(debits));
    y -= 24;
  }
  content += shown(50, y, 'Closing balance') + shown(250, y, `$${money(last)}`);
  y = 600;
  content += shown(50, y, 'Account Activity');
  y -= 16;
  content += shown(50, y, 'Date') + shown(110, y, 'Description') + shown(400, y, 'Amount') + shown(500, y, 'Balance');
  y -= 14;
  content += shown(110, y, 'Opening balance') + shown(500, y, money(opening));
  y -= 14;
  let form = '';
  let balance = opening;
  rows.forEach((row, index) => {
    balance = index === rows.length - 1 ? last : balance + row.cents;
    const way = row.drawn ?? 'plain';
    if (way === 'form') form += cells(row, money(balance), y);
    content += kDrawn[way](row, money(balance), y);
    y -= 14;
  });
  content += shown(110, y, 'Closing balance') + shown(500, y, money(last));
  return tinyPdf([content], form ? { forms: [{ bbox: [0, 0, 612, 792], content: form }] } : {});
}

// The rows with row `index` drawn in the given way.
export function rowsWith(index, way, change = {}) {
  return kRows.map((row, i) => (i === index ? { ...row, drawn: way, ...change } : row));
}
