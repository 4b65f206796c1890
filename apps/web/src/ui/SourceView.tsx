// The PDF page a ledger row was read from, drawn by pdf.js from the bytes the page holds, with
// the row's line outlined: one click from a suspicious row to the paper.
import { useEffect, useRef, useState } from 'react';

import { sourceLine } from '../pdf/sourceLine.js';
import type { LineBand } from '../pdf/sourceLine.js';
import type { StatementResult } from '../records.js';
import * as texts from '../texts.js';
import { pdfPasswordProblem } from '../workbench/password.js';
import { useDispatch, useWorkbenchContext } from './context.js';

const kViewWidth = 360;

export function SourceView(props: {
  statement: StatementResult;
  sources: Record<string, Uint8Array>;
  rowIndex: number;
}) {
  const { pdfText } = useWorkbenchContext();
  const dispatch = useDispatch();
  const canvas = useRef<HTMLCanvasElement>(null);
  const view = useRef<HTMLElement>(null);
  const [outline, setOutline] = useState<{ band: LineBand | null; scale: number } | null>(null);
  const [failure, setFailure] = useState<string | null>(null);

  const row = props.statement.transactions[props.rowIndex];
  const file = row?.sourceFile ?? props.statement.metadata.fileName;
  const bytes = row ? props.sources[file] : undefined;

  useEffect(() => {
    if (!row || !bytes || !canvas.current) return;
    let current = true;
    setOutline(null);
    setFailure(null);
    pdfText()
      .then((pdf) => pdf.renderPage(bytes, row.page, canvas.current!, kViewWidth))
      .then((page) => {
        if (!current) return;
        const band = sourceLine(page.spans, row);
        setOutline({ band, scale: page.scale });
        // Where the view scrolls (a short window, or the floating panel), bring the line in.
        if (band && view.current) {
          view.current.scrollTop = Math.max(0, band.top * page.scale - view.current.clientHeight / 3);
        }
      })
      .catch((error: unknown) => {
        if (!current) return;
        // A password-protected file: its password went with the reading.
        if (pdfPasswordProblem(error)) setFailure(texts.kSourceLocked);
        else setFailure(texts.kSourceFailedPrefix + (error instanceof Error ? error.message : String(error)));
      });
    return () => {
      current = false;
    };
  }, [bytes, row?.page, row?.rawDate, row?.amountCents]); // eslint-disable-line react-hooks/exhaustive-deps

  if (!row) return null;
  return (
    <aside ref={view} className="source-view" aria-label={texts.kSourceHeading} data-testid="source-view">
      <div className="source-head">
        <strong>{texts.kSourceHeading}</strong>
        <span className="source-caption">
          {texts.sourceCaption(file, row.page, props.rowIndex + 1)}
        </span>
        <button
          type="button"
          className="button button-small button-quiet"
          onClick={() => dispatch({ type: 'sourceShown', rowIndex: null })}
        >
          {texts.kCloseSource}
        </button>
      </div>
      {!bytes ? (
        <p className="source-note">{texts.kSourceNotHeld}</p>
      ) : (
        <div className="source-page">
          <canvas ref={canvas} />
          {outline?.band && (
            <div
              className="source-line"
              data-testid="source-line"
              style={{
                top: outline.band.top * outline.scale - 3,
                height: (outline.band.bottom - outline.band.top) * outline.scale + 6,
              }}
            />
          )}
        </div>
      )}
      {outline && !outline.band && <p className="source-note">{texts.kSourceLineNotFound}</p>}
      {failure && <p className="source-note tone-red">{failure}</p>}
    </aside>
  );
}
