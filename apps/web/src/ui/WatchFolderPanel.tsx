// The desktop app's Watch Folder: inbox and output folders, formats, how to read the statements,
// one sweep or continuous watching, and the last run's manifest file by file.
import type { ManifestEntry, WatchFolderRunResult } from '../native/commands.js';
import { entrySummary, kWatchFormats, kWatchTexts as texts } from '../workbench/watchFolder.js';
import type { WatchAction, WatchFolderFlows, WatchState } from '../workbench/watchFolder.js';
import { Banner } from './Banners.js';
import { ReadingChoiceFields } from './ReadingChoiceFields.js';
import './watchFolder.css';

export interface WatchFolderPanelProps {
  state: WatchState;
  // The desktop's operating system as the shell names it; macOS needs no Tesseract path.
  os: string;
  dispatch(action: WatchAction): void;
  flows: WatchFolderFlows;
}

function FolderField(props: {
  id: string;
  label: string;
  placeholder: string;
  value: string;
  onChange(value: string): void;
  onBrowse(): void;
}) {
  return (
    <div className="watch-field">
      <label htmlFor={props.id}>{props.label}</label>
      <div className="watch-field-row">
        <input
          id={props.id}
          className="watch-input"
          type="text"
          spellCheck={false}
          autoComplete="off"
          placeholder={props.placeholder}
          value={props.value}
          onChange={(event) => props.onChange(event.target.value)}
        />
        <button
          type="button"
          className="button"
          aria-label={`${texts.browse} ${props.label}`}
          onClick={props.onBrowse}
        >
          {texts.browse}
        </button>
      </div>
    </div>
  );
}

const kEntryTone = { reconciled: 'tone-green', needs_review: 'tone-red', error: 'tone-red' } as const;

function EntryItem({ entry }: { entry: ManifestEntry }) {
  return (
    <li className={`watch-entry ${kEntryTone[entry.status]}`} data-status={entry.status}>
      <strong>{entry.fileName}</strong>
      {entrySummary(entry)}{' '}
      <span className="watch-entry-message">{entry.message}</span>
    </li>
  );
}

function Report({ report }: { report: WatchFolderRunResult }) {
  return (
    <div className="watch-report" data-testid="watch-report">
      <div className="watch-report-line">{texts.reportLine(report)}</div>
      <ul className="watch-entries">
        {report.manifest.entries.map((entry, index) => (
          <EntryItem key={`${index}:${entry.sourcePath}`} entry={entry} />
        ))}
      </ul>
    </div>
  );
}

export function WatchFolderPanel({ state, os, dispatch, flows }: WatchFolderPanelProps) {
  // Kept in the page while closed, so that the toggle's aria-controls names an element.
  if (!state.open) return <section id="watch-folder-panel" hidden />;

  const running = state.status?.running === true;
  const processing = state.task === 'process';
  return (
    <section id="watch-folder-panel" className="card watch-panel" aria-labelledby="watch-heading">
      <h2 id="watch-heading" className="watch-heading">
        {texts.heading}
      </h2>
      <p className="watch-sentence">
        {texts.sentenceStart}
        <code>{texts.manifestFile}</code>
        {texts.sentenceMiddle}
        <code>{texts.needsReview}</code>
        {texts.sentenceEnd}
      </p>

      <div className="watch-folders">
        <FolderField
          id="watch-inbox"
          label={texts.inboxLabel}
          placeholder={texts.inboxPlaceholder}
          value={state.inbox}
          onChange={(value) => dispatch({ type: 'watchField', field: 'inbox', value })}
          onBrowse={() => void flows.browse('inbox')}
        />
        <FolderField
          id="watch-output"
          label={texts.outputLabel}
          placeholder={texts.outputPlaceholder}
          value={state.output}
          onChange={(value) => dispatch({ type: 'watchField', field: 'output', value })}
          onBrowse={() => void flows.browse('output')}
        />
      </div>

      <fieldset className="watch-formats">
        <legend>{texts.formatsLegend}</legend>
        {kWatchFormats.map(({ format, label }) => (
          <label key={format} className="watch-format">
            <input
              type="checkbox"
              data-format={format}
              checked={state.formats.includes(format)}
              onChange={() => dispatch({ type: 'watchFormatToggled', format })}
            />
            {label}
          </label>
        ))}
      </fieldset>

      <fieldset className="watch-choices">
        <legend>{texts.choicesLegend}</legend>
        <ReadingChoiceFields
          idPrefix="watch-choice"
          choices={state.choices}
          onChange={(choices) => dispatch({ type: 'watchChoices', choices })}
        />
      </fieldset>

      {os !== 'macos' && (
        <div className="watch-field watch-tesseract">
          <label htmlFor="watch-tesseract">{texts.tesseractLabel}</label>
          <input
            id="watch-tesseract"
            className="watch-input"
            type="text"
            spellCheck={false}
            autoComplete="off"
            placeholder={texts.tesseractPlaceholder}
            value={state.tesseractPath}
            onChange={(event) =>
              dispatch({ type: 'watchField', field: 'tesseractPath', value: event.target.value })
            }
          />
        </div>
      )}

      <div className="watch-actions">
        <button
          type="button"
          className="button button-primary"
          data-testid="watch-process-once"
          disabled={state.busy}
          aria-busy={processing}
          onClick={() => void flows.processOnce()}
        >
          {processing ? texts.processing : texts.processOnce}
        </button>
        <button
          type="button"
          className={`button ${running ? 'button-danger-quiet' : ''}`}
          data-testid="watch-toggle"
          disabled={state.busy}
          aria-busy={state.task === 'start' || state.task === 'stop'}
          onClick={() => void flows.toggleWatching()}
        >
          {running ? texts.stopWatching : texts.startWatching}
        </button>
        <span className="watch-running tone-green" role="status">
          {running && texts.watching(state.status?.totalRuns ?? 0)}
        </span>
      </div>

      {state.error && (
        <Banner
          kind="error"
          text={state.error}
          onDismiss={() => dispatch({ type: 'watchErrorDismissed' })}
        />
      )}

      {state.report && <Report report={state.report} />}
    </section>
  );
}
