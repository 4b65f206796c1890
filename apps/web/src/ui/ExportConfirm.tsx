// The question before exporting a statement that does not reconcile: a modal dialog, so that
// the page behind it is inert and Escape answers no.
import { useLayoutEffect, useRef } from 'react';

import * as texts from '../texts.js';
import { useWorkbenchContext } from './context.js';

export function ExportConfirm({ question }: { question: string }) {
  const { workbench } = useWorkbenchContext();
  const dialog = useRef<HTMLDialogElement>(null);
  const cancel = useRef<HTMLButtonElement>(null);

  // Closed before it leaves the page, so that the browser gives the focus back to the button
  // that asked.
  useLayoutEffect(() => {
    const element = dialog.current;
    if (!element) return;
    if (!element.open) element.showModal();
    cancel.current?.focus();
    return () => element.close();
  }, []);

  return (
    <dialog
      ref={dialog}
      className="confirm-dialog"
      aria-labelledby="export-confirm-title"
      aria-describedby="export-confirm-question"
      data-testid="export-confirm"
      onCancel={(event) => {
        event.preventDefault();
        void workbench.answerExport(false);
      }}
    >
      <h2 id="export-confirm-title" className="confirm-title">
        {texts.kExportConfirmTitle}
      </h2>
      <p id="export-confirm-question" className="confirm-question">
        {question}
      </p>
      <p className="confirm-hint">{texts.kExportConfirmHint}</p>
      <div className="confirm-buttons">
        <button
          ref={cancel}
          type="button"
          className="button"
          onClick={() => void workbench.answerExport(false)}
        >
          {texts.kCancel}
        </button>
        <button
          type="button"
          className="button button-primary"
          onClick={() => void workbench.answerExport(true)}
        >
          {texts.kExportAnyway}
        </button>
      </div>
    </dialog>
  );
}
