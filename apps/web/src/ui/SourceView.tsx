// The PDF pages a ledger row or a balance was read from, drawn by pdf.js from the bytes the page
// holds, with the boxes the engine recorded outlined: one click from a suspicious figure to the
// paper. A row without a recorded box is found again on its page by its texts.
import { useEffect, useRef, useState } from 'react';

import { sourceLine } from '../pdf/sourceLine.js';
import type { LineBand } from '../pdf/sourceLine.js';
import type { PdfText, RenderedPage } from '../pdf/pdfText.js';
import type { StatementResult } from '../records.js';
import * as texts from '../texts.js';
import { pdfPasswordProblem } from '../workbench/password.js';
import { sourcePlan } from '../workbench/sourcePlan.js';
import type { Outline, SourcePage } from '../workbench/sourcePlan.js';
import type { SourceTarget } from '../workbench/state.js';
import { useDispatch, useWorkbenchContext } from './context.js';

const kViewWidth = 360;
// Room around an outlined box, in CSS pixels, so that the outline does not cover the glyphs.
const kPad = 2;

// pdf.js draws one page at a time for the view (a new drawing cancels the one under way), so
// the pages of a derived balance are drawn in turn.
let drawing: Promise<unknown> = Promise.resolve();
function drawInTurn(draw: () => Promise<RenderedPage>): Promise<RenderedPage> {
  const turn = drawing.then(draw, draw);
  drawing = turn.catch(() => undefined);
  return turn;
}

function failureText(error: unknown): string {
  // A password-protected file: its password went with the reading.
  if (pdfPasswordProblem(error)) return texts.kSourceLocked;
  return texts.kSourceFailedPrefix + (error instanceof Error ? error.message : String(error));
}

interface Drawn {
  scale: number;
  // The matched line of a row without a recorded box, or null when none was found.
  band: LineBand | null;
}

function PageDrawing(props: {
  bytes: Uint8Array;
  plan: SourcePage;
  pdfText(): Promise<PdfText>;
  // Called once drawn with the top of the first figure, in CSS pixels from the page's top.
  onDrawn?(top: number, element: HTMLElement): void;
}) {
  const { bytes, plan } = props;
  const canvas = useRef<HTMLCanvasElement>(null);
  const frame = useRef<HTMLDivElement>(null);
  const [drawn, setDrawn] = useState<Drawn | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const onDrawn = useRef(props.onDrawn);
  onDrawn.current = props.onDrawn;
  const planKey = JSON.stringify(plan);

  useEffect(() => {
    let current = true;
    setDrawn(null);
    setFailure(null);
    drawInTurn(async () => {
      const pdf = await props.pdfText();
      if (!current || !canvas.current) throw new Error('gone');
      return pdf.renderPage(bytes, plan.page, canvas.current, kViewWidth);
    })
      .then((page) => {
        if (!current) return;
        const band = plan.match ? sourceLine(page.spans, plan.match) : null;
        setDrawn({ scale: page.scale, band });
        const top = plan.outlines.length > 0 ? Math.min(...plan.outlines.map((o) => o.box[1])) : band?.top;
        if (top !== undefined && frame.current) onDrawn.current?.(top * page.scale, frame.current);
      })
      .catch((error: unknown) => {
        if (current) setFailure(failureText(error));
      });
    return () => {
      current = false;
    };
  }, [bytes, planKey]); // eslint-disable-line react-hooks/exhaustive-deps

  const boxStyle = ({ box }: Outline, scale: number) => ({
    left: box[0] * scale - kPad,
    top: box[1] * scale - kPad,
    width: (box[2] - box[0]) * scale + 2 * kPad,
    height: (box[3] - box[1]) * scale + 2 * kPad,
  });

  return (
    <>
      <div ref={frame} className="source-page" data-page={plan.page}>
        <canvas ref={canvas} />
        {drawn &&
          plan.outlines.map((outline, index) => (
            <div
              key={index}
              className={`source-box source-box-${outline.role}`}
              data-testid={outline.role === 'line' ? 'source-line' : 'source-amount'}
              data-source="recorded"
              style={boxStyle(outline, drawn.scale)}
            />
          ))}
        {drawn?.band && (
          <div
            className="source-line"
            data-testid="source-line"
            data-source="matched"
            style={{
              top: drawn.band.top * drawn.scale - 3,
              height: (drawn.band.bottom - drawn.band.top) * drawn.scale + 6,
            }}
          />
        )}
      </div>
      {drawn && plan.match && !drawn.band && (
        <p className="source-note">{texts.kSourceLineNotFound}</p>
      )}
      {failure && <p className="source-note tone-red">{failure}</p>}
    </>
  );
}

export function SourceView(props: {
  statement: StatementResult;
  sources: Record<string, Uint8Array>;
  target: SourceTarget;
}) {
  const { pdfText } = useWorkbenchContext();
  const dispatch = useDispatch();
  const view = useRef<HTMLElement>(null);

  const plan = sourcePlan(props.statement, props.target);
  const bytes = plan ? props.sources[plan.file] : undefined;

  // Where the view scrolls (a short window, or the floating panel), bring the first figure in.
  const scrollTo = (top: number, page: HTMLElement) => {
    if (!view.current) return;
    view.current.scrollTop = Math.max(0, page.offsetTop + top - view.current.clientHeight / 3);
  };

  if (!plan) return null;
  return (
    <aside ref={view} className="source-view" aria-label={texts.kSourceHeading} data-testid="source-view">
      <div className="source-head">
        <strong>{texts.kSourceHeading}</strong>
        <span className="source-caption">{plan.caption}</span>
        <button
          type="button"
          className="button button-small button-quiet"
          onClick={() => dispatch({ type: 'sourceShown', target: null })}
        >
          {texts.kCloseSource}
        </button>
      </div>
      {plan.derivation !== null && (
        <p className="source-derivation" data-testid="source-derivation">
          {texts.derivedFrom(plan.derivation)}
        </p>
      )}
      {plan.note && <p className="source-note">{plan.note}</p>}
      {plan.pages.length > 0 && !bytes && <p className="source-note">{texts.kSourceNotHeld}</p>}
      {bytes &&
        plan.pages.map((page, index) => (
          <section key={`${plan.file}:${page.page}`} className="source-page-group">
            {plan.pages.length > 1 && (
              <div className="source-page-label">{texts.sourcePageLabel(page.page)}</div>
            )}
            <PageDrawing
              bytes={bytes}
              plan={page}
              pdfText={pdfText}
              onDrawn={index === 0 ? scrollTo : undefined}
            />
          </section>
        ))}
    </aside>
  );
}
