// The bundled sample statements the intake panel offers, served from ./samples/ beside the page.
import type { Sample } from './workbench/effects.js';

export const kSamples: readonly Sample[] = [
  {
    id: 'chase',
    title: 'Chase Business (3 Pages · 44 Txns)',
    caption: 'Sectioned Deposits / Withdrawals / Checks',
    files: ['chase-business-3p.pdf'],
  },
  {
    id: 'tampered',
    title: 'Tampered Discrepancy ($42.50 Variance)',
    caption: 'Triggers red discrepancy alert · Pinpoints Row #7 for inline fix',
    files: ['tampered-discrepancy.pdf'],
    discrepancy: true,
  },
  {
    id: 'bofa',
    title: 'Bank of America Cross-Year (Dec–Jan)',
    caption: 'Dec 2026 → Jan 2027 year inference + multi-line merchant notes',
    files: ['bofa-crossyear-dec-jan.pdf'],
  },
  {
    id: 'wellsfargo',
    title: 'Wells Fargo Dual-Column + Running Bal',
    caption: 'Separate Deposits / Withdrawals X-axis projection + balance check',
    files: ['wells-fargo-dualcol.pdf'],
  },
  {
    id: 'mercury',
    title: 'Mercury Startup Checking (2 Pages)',
    caption: 'Signed single-column SaaS / AWS / Payroll statement',
    files: ['mercury-startup-checking.pdf'],
  },
  {
    id: 'merge',
    title: 'Merge 2 Months (Jan + Feb Continuity)',
    caption: 'Batch merge month-01.pdf + month-02.pdf · Checks Ending == Next Beginning',
    files: ['month-01.pdf', 'month-02.pdf'],
  },
];
