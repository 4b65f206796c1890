// The password field of a password-protected PDF: shown while the reading waits for it. What is
// typed stays in this field alone until it is given to that reading; it is never put in the
// page's state, a message or storage.
import { useEffect, useRef, useState } from 'react';
import type { FormEvent } from 'react';

import * as texts from '../texts.js';
import { useWorkbenchContext, useWorkbenchState } from './context.js';

export function PasswordPrompt() {
  const { passwordRequest } = useWorkbenchState();
  const { workbench } = useWorkbenchContext();
  const [password, setPassword] = useState('');
  const field = useRef<HTMLInputElement>(null);

  // Each request starts empty and with the field focused: a wrong password is typed again.
  useEffect(() => {
    setPassword('');
    field.current?.focus();
  }, [passwordRequest]);

  if (!passwordRequest) return null;
  const { fileName, incorrect } = passwordRequest;
  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    if (password === '') return;
    const given = password;
    setPassword('');
    void workbench.submitPassword(given);
  };

  return (
    <form
      className="card password-prompt"
      aria-labelledby="pdf-password-sentence"
      data-testid="password-prompt"
      onSubmit={onSubmit}
    >
      <p id="pdf-password-sentence" className="password-sentence">
        {texts.passwordNeeded(fileName)}
      </p>
      <div className="password-row">
        <div className="choice-field password-field">
          <label htmlFor="pdf-password">{texts.passwordLabel(fileName)}</label>
          <input
            ref={field}
            id="pdf-password"
            className="choice-select"
            type="password"
            autoComplete="off"
            spellCheck={false}
            value={password}
            aria-invalid={incorrect}
            aria-describedby={incorrect ? 'pdf-password-incorrect' : undefined}
            onChange={(event) => setPassword(event.target.value)}
          />
        </div>
        <button type="submit" className="button button-primary" disabled={password === ''}>
          {texts.kOpenWithPassword}
        </button>
        <button type="button" className="button" onClick={() => workbench.cancelPassword()}>
          {texts.kCancel}
        </button>
      </div>
      {incorrect && (
        <p id="pdf-password-incorrect" className="password-incorrect tone-red" role="alert">
          {texts.kPasswordIncorrect}
        </p>
      )}
    </form>
  );
}
