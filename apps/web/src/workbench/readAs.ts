// Read as…: the user's reading choices for a statement that needs review, what the page holds to
// read its file again, and when the page offers it. Pure.
import type { PageSpan, ReadingChoices, StatementResult } from '../records.js';
import { kChosenReadingPrefix } from '../texts.js';

export const kDetectAll: ReadingChoices = { locale: null, statementType: null, profile: null };

// What the statement on screen was read from, so that it can be read again: the spans of its one
// file (the page's own, or the desktop's OCR words), or a file the desktop read by its path.
export type HeldReading =
  | {
      kind: 'spans';
      fileName: string;
      spans: PageSpan[];
      ocrEngine: string | null;
      // Pieces of text no reader can see, left out of the spans.
      hiddenPieces: number;
    }
  | { kind: 'path'; filePath: string; fileName: string; forceOcr: boolean };

export function anyChoice(choices: ReadingChoices): boolean {
  return choices.locale !== null || choices.statementType !== null || choices.profile !== null;
}

// The chosen members only, as the engine and the desktop take them: a reading that chooses
// nothing sends nothing new.
export function chosenMembers(choices: ReadingChoices): Partial<ReadingChoices> {
  const chosen: Partial<ReadingChoices> = {};
  if (choices.locale !== null) chosen.locale = choices.locale;
  if (choices.statementType !== null) chosen.statementType = choices.statementType;
  if (choices.profile !== null) chosen.profile = choices.profile;
  return chosen;
}

// The engine's warning that says how the statement was read as chosen, if it was.
export function chosenReading(statement: StatementResult): string | null {
  return statement.warnings.find((warning) => warning.startsWith(kChosenReadingPrefix)) ?? null;
}

// Offered while the statement on screen needs review, and kept for one read as chosen so that
// the user can change the choices again; never for a merge of several files.
export function offersReadAs(state: {
  statement: StatementResult | null;
  held: HeldReading | null;
  merged: boolean;
}): boolean {
  const { statement, held } = state;
  if (!statement || !held || state.merged) return false;
  return !statement.reconciliation.reconciled || chosenReading(statement) !== null;
}
