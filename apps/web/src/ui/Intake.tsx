// The empty workbench: pick or drop statements, or try a bundled sample.
import type { DragEvent, KeyboardEvent } from 'react';

import { kSamples } from '../samples.js';
import * as texts from '../texts.js';
import { useDispatch, useWorkbenchContext, useWorkbenchState } from './context.js';

export function Intake() {
  const { engineReady, dragging } = useWorkbenchState();
  const dispatch = useDispatch();
  const { workbench, openChooser } = useWorkbenchContext();

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      openChooser();
    }
  };
  const onDragOver = (event: DragEvent) => {
    event.preventDefault();
    if (!dragging) dispatch({ type: 'dragging', dragging: true });
  };
  const onDragLeave = (event: DragEvent) => {
    // Moving over a child fires a leave for the parent: only leaving the area counts.
    if (event.currentTarget.contains(event.relatedTarget as Node | null)) return;
    dispatch({ type: 'dragging', dragging: false });
  };
  const onDrop = (event: DragEvent) => {
    event.preventDefault();
    dispatch({ type: 'dragging', dragging: false });
    void workbench.intakeFiles(Array.from(event.dataTransfer.files));
  };

  return (
    <section id="ingest-panel" className="card intake">
      <h1 className="intake-heading">{texts.kIntakeHeading}</h1>
      <p className="intake-sentence">{texts.kIntakeSentence}</p>
      <button
        type="button"
        className="button button-primary"
        disabled={!engineReady}
        onClick={openChooser}
      >
        {texts.kSelectPdfs}
      </button>
      <div
        className={`dropzone ${dragging ? 'dropzone-active' : ''}`}
        role="button"
        tabIndex={0}
        aria-label={texts.kDropTitle}
        data-testid="dropzone"
        onClick={openChooser}
        onKeyDown={onKeyDown}
        onDragOver={onDragOver}
        onDragEnter={onDragOver}
        onDragLeave={onDragLeave}
        onDrop={onDrop}
      >
        <svg className="dropzone-icon" viewBox="0 0 24 24" aria-hidden="true">
          <path
            d="M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8zm0 0v5h5M12 18v-6m-3 3 3-3 3 3"
            fill="none"
            stroke="currentColor"
            strokeWidth="1.6"
            strokeLinecap="round"
            strokeLinejoin="round"
          />
        </svg>
        <div className="dropzone-title">{texts.kDropTitle}</div>
        <div className="dropzone-subtitle">{texts.kDropSubtitle}</div>
      </div>
      <h2 className="samples-heading">{texts.kSamplesHeading}</h2>
      <div className="samples">
        {kSamples.map((sample) => (
          <button
            key={sample.id}
            type="button"
            className={`sample ${sample.discrepancy ? 'sample-discrepancy' : ''}`}
            data-sample={sample.id}
            disabled={!engineReady}
            onClick={() => void workbench.loadSample(sample)}
          >
            <span className="sample-title">{sample.title}</span>
            <span className="sample-caption">{sample.caption}</span>
          </button>
        ))}
      </div>
    </section>
  );
}
