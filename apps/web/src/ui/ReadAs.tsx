// Read as…: for a statement that needs review, the user says how its file is to be read (the
// form of its dates and amounts, its type, its bank) and the page reads it again. The engine's
// warning that names the choices is shown while the statement read with them is on screen.
import type { FormEvent } from 'react';

import type { StatementResult } from '../records.js';
import * as texts from '../texts.js';
import { chosenReading, offersReadAs } from '../workbench/readAs.js';
import { useDispatch, useWorkbenchContext, useWorkbenchState } from './context.js';
import { ReadingChoiceFields } from './ReadingChoiceFields.js';

export function ReadAs({ statement }: { statement: StatementResult }) {
  const state = useWorkbenchState();
  const dispatch = useDispatch();
  const { workbench } = useWorkbenchContext();
  const chosen = chosenReading(statement);
  const offered = offersReadAs(state);
  if (!offered && chosen === null) return null;

  const busy = state.loading !== null;
  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    void workbench.readAgain();
  };

  return (
    <div className="read-as" data-testid="read-as">
      <div className="read-as-head">
        {offered && (
          <button
            type="button"
            className="button"
            aria-expanded={state.readAsOpen}
            aria-controls="read-as-form"
            title={texts.kReadAsTip}
            onClick={() => dispatch({ type: 'readAsToggled' })}
          >
            {texts.kReadAs}
          </button>
        )}
        {chosen !== null && (
          <span className="read-as-chosen" data-testid="read-as-chosen">
            {chosen}
          </span>
        )}
      </div>
      {offered && state.readAsOpen && (
        <form id="read-as-form" className="read-as-form" aria-label={texts.kReadAs} onSubmit={onSubmit}>
          <ReadingChoiceFields
            idPrefix="read-as"
            choices={state.readAs}
            disabled={busy}
            onChange={(choices) => dispatch({ type: 'readAsChanged', choices })}
          />
          <button type="submit" className="button button-primary" disabled={busy}>
            {texts.kReadAgain}
          </button>
          {state.unsavedEdits && (
            <span className="read-as-warning tone-amber" role="note">
              {texts.kReadAgainLosesEdits}
            </span>
          )}
        </form>
      )}
    </div>
  );
}
