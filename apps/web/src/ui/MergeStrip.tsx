// After a merge: whether each statement's ending meets the next one's beginning, and how many
// transactions look like the same one seen in two files.
import { formatMoney } from '../money.js';
import * as texts from '../texts.js';
import { useWorkbenchState } from './context.js';

export function MergeStrip() {
  const { merged, continuityChecks, duplicateHints } = useWorkbenchState();
  if (!merged || (continuityChecks.length === 0 && duplicateHints.length === 0)) return null;
  return (
    <div className="merge-strip" data-testid="merge-strip">
      {continuityChecks.map((check, index) => (
        <div key={index} className={`merge-line ${check.continuous ? 'tone-green' : 'tone-red'}`}>
          {check.continuous ? '✓' : '⚠'} {check.fromFile} ({formatMoney(check.prevEndingCents)}) →{' '}
          {check.toFile} ({formatMoney(check.nextBeginningCents)}):{' '}
          <strong>
            {check.continuous ? texts.kContinuous : texts.kGap + formatMoney(check.gapCents, true)}
          </strong>
        </div>
      ))}
      {duplicateHints.length > 0 && (
        <div className="merge-line tone-amber">{texts.duplicateWarning(duplicateHints.length)}</div>
      )}
    </div>
  );
}
