// Display and entry of amounts. Money is integer cents; display never goes through floating
// point division, and entry refuses anything that is not exactly representable.

function groupThousands(digits: string): string {
  return digits.replace(/\B(?=(\d{3})+(?!\d))/g, ',');
}

// "-$1,234.56"; with `signed`, positive amounts carry "+". Zero never carries a sign.
export function formatMoney(cents: number, signed = false): string {
  const magnitude = Math.abs(cents);
  const dollars = groupThousands(String(Math.floor(magnitude / 100)));
  const rest = String(magnitude % 100).padStart(2, '0');
  const sign = cents < 0 ? '-' : signed && cents > 0 ? '+' : '';
  return `${sign}$${dollars}.${rest}`;
}

// The form an edit field starts with: "-1234.56".
export function plainAmount(cents: number): string {
  const magnitude = Math.abs(cents);
  const rest = String(magnitude % 100).padStart(2, '0');
  return `${cents < 0 ? '-' : ''}${Math.floor(magnitude / 100)}.${rest}`;
}

const kMaxCents = BigInt(Number.MAX_SAFE_INTEGER);

// Typed text to cents, or null when it is not an amount. "$1,250.00", "(1,250.00)", "-3",
// "+4.5" are amounts; "12.345", "1.2.3", "" are not.
export function parseMoneyEntry(text: string): number | null {
  let rest = text.replace(/[$,\s]/g, '');
  let negative = false;
  if (rest.length >= 2 && rest.startsWith('(') && rest.endsWith(')')) {
    negative = true;
    rest = rest.slice(1, -1);
  } else if (rest.startsWith('-')) {
    negative = true;
    rest = rest.slice(1);
  }
  if (rest.startsWith('+')) rest = rest.slice(1);
  const match = /^(\d+)(?:\.(\d{1,2}))?$/.exec(rest);
  if (!match) return null;
  const cents = BigInt(match[1]) * 100n + BigInt((match[2] ?? '').padEnd(2, '0'));
  if (cents > kMaxCents) return null;
  const value = Number(cents);
  return negative && value !== 0 ? -value : value;
}

// "YYYY-MM-DD" that names a real calendar day (2024-02-29 yes, 2026-02-31 no).
export function isCalendarDate(text: string): boolean {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (!match) return false;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  const leap = (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
  const daysInMonth = [31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][month - 1];
  return day <= daysInMonth;
}
