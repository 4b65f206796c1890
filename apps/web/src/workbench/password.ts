// Password-protected PDFs: how the page's PDF library and the desktop say that a file needs a
// password, or another one. Pure. The password itself never enters the state: the field holds
// it until it is given, and the reading that needs it holds it until that reading ends.
import { kNativePasswordIncorrect, kNativePasswordRequired } from '../texts.js';

export type PasswordProblem = 'required' | 'incorrect';

// pdf.js rejects a document with a PasswordException: code 1 (NEED_PASSWORD) when none was
// given, 2 (INCORRECT_PASSWORD) when the one given does not open it.
export function pdfPasswordProblem(error: unknown): PasswordProblem | null {
  if (typeof error !== 'object' || error === null) return null;
  const { name, code } = error as { name?: unknown; code?: unknown };
  if (name !== 'PasswordException') return null;
  if (code === 1) return 'required';
  if (code === 2) return 'incorrect';
  return null;
}

// The desktop's message ends with the reason its acquisition gives, whatever came before it.
export function nativePasswordProblem(error: unknown): PasswordProblem | null {
  const message = error instanceof Error ? error.message : String(error);
  if (message.endsWith(kNativePasswordRequired)) return 'required';
  if (message.endsWith(kNativePasswordIncorrect)) return 'incorrect';
  return null;
}

// A file of the reading under way that cannot be read without its password.
export class PasswordNeeded extends Error {
  constructor(
    readonly fileName: string,
    readonly problem: PasswordProblem,
  ) {
    super(`${fileName} is password-protected`);
    this.name = 'PasswordNeeded';
  }
}
