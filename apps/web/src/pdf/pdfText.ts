// Page spans of a PDF through pdf.js, in one worker shared by every document. Character maps
// and standard fonts are served beside the page, so no request leaves the page's origin.
import * as pdfjs from 'pdfjs-dist/legacy/build/pdf.mjs';

import type { PageSpan } from '../records.js';
import { kFontIdentity, Op, type FontFacts, type OperatorListLike } from './opList.js';
import { spansOfPage } from './spanRules.js';
import { needsBidi, textItemsOf, type TextItem } from './textItems.js';
import { hiddenTextOf } from './visibleText.js';

export interface RenderedPage {
  spans: PageSpan[];
  // CSS pixels per PDF point of the drawing.
  scale: number;
  pageCount: number;
}

// The reading of a whole document: what can be seen, and how many pieces of text could not be
// and were left out (the statement's warning words them with hiddenTextWarning).
export interface PageText {
  spans: PageSpan[];
  hiddenPieces: number;
}

export interface PdfText {
  // A password-protected file opens with `password`; without the right one pdf.js rejects with
  // its PasswordException (workbench/password.ts).
  pageText(bytes: Uint8Array, password?: string): Promise<PageText>;
  // The spans of pageText alone.
  pageSpans(bytes: Uint8Array, password?: string): Promise<PageSpan[]>;
  // Draws one page into the canvas at the given CSS width and returns its spans.
  renderPage(bytes: Uint8Array, page: number, canvas: HTMLCanvasElement, width: number): Promise<RenderedPage>;
}

const kUnknownFont: FontFacts = { fontMatrix: kFontIdentity, vertical: false, isType3Font: false, bbox: null };

// The fonts an operator list names, once the library has handed them to the page.
async function fontsOf(page: pdfjs.PDFPageProxy, list: OperatorListLike): Promise<(name: string) => FontFacts> {
  const names = new Set<string>();
  for (let i = 0; i < list.fnArray.length; i++) {
    const args = list.argsArray[i] as unknown[] | null;
    if (list.fnArray[i] === Op.setFont && typeof args?.[0] === 'string') names.add(args[0]);
    if (list.fnArray[i] === Op.setGState && Array.isArray(args?.[0])) {
      for (const entry of args[0] as unknown[]) {
        if (Array.isArray(entry) && entry[0] === 'Font' && Array.isArray(entry[1]) && typeof entry[1][0] === 'string') {
          names.add(entry[1][0]);
        }
      }
    }
  }
  const facts = new Map<string, FontFacts>();
  await Promise.all(
    [...names].map(
      (name) =>
        new Promise<void>((resolve) => {
          page.commonObjs.get(name, (font: unknown) => {
            const f = font as Partial<FontFacts> | null;
            facts.set(
              name,
              f && typeof f === 'object'
                ? {
                    fontMatrix: Array.isArray(f.fontMatrix) ? f.fontMatrix : kFontIdentity,
                    vertical: !!f.vertical,
                    isType3Font: !!f.isType3Font,
                    bbox: Array.isArray(f.bbox) ? f.bbox : null,
                  }
                : kUnknownFont,
            );
            resolve();
          });
        }),
    ),
  );
  return (name) => facts.get(name) ?? kUnknownFont;
}

// Right-to-left items take their order from getTextContent, whose bidi step is not exported:
// the item at the same place with the same letters.
async function reorderRightToLeft(page: pdfjs.PDFPageProxy, items: TextItem[]): Promise<void> {
  if (!items.some((item) => needsBidi(item.str))) return;
  const letters = (text: string) => [...text.replace(/\s/g, '')].sort().join('');
  const place = (transform: readonly number[]) => `${transform[4].toFixed(1)},${transform[5].toFixed(1)}`;
  const library = new Map<string, string>();
  for (const item of (await page.getTextContent()).items) {
    if ('str' in item && needsBidi(item.str)) library.set(`${place(item.transform)}|${letters(item.str)}`, item.str);
  }
  for (const item of items) {
    if (needsBidi(item.str)) item.str = library.get(`${place(item.transform)}|${letters(item.str)}`) ?? item.str;
  }
}

// The text items of one page that a reader can see, and the pieces left out. One pass of the
// library over the page (its operator list) gives both.
export async function visibleTextOf(page: pdfjs.PDFPageProxy): Promise<{ items: TextItem[]; hiddenPieces: number }> {
  const list = await page.getOperatorList({ annotationMode: pdfjs.AnnotationMode.DISABLE });
  const fonts = await fontsOf(page, list);
  const { hidden, pieces } = hiddenTextOf(list, fonts, page.view);
  const items = textItemsOf(list, { fonts, view: page.view, normalize: pdfjs.normalizeUnicode, hidden });
  await reorderRightToLeft(page, items);
  return { items, hiddenPieces: pieces };
}

// Where the files that `vite build` copies from pdfjs-dist live, relative to the page.
const kWorkerPath = 'pdfjs/pdf.worker.min.mjs';
const kCMapPath = 'pdfjs/cmaps/';
const kStandardFontPath = 'pdfjs/standard_fonts/';

// The worker runs from an in-memory copy of its script when that can be fetched: a worker
// started from a blob address works under every scheme the page may be served from. Otherwise
// it starts from the script's own address.
async function startWorker(baseUrl: string): Promise<pdfjs.PDFWorker> {
  const scriptUrl = new URL(kWorkerPath, baseUrl).href;
  let source = scriptUrl;
  try {
    const response = await fetch(scriptUrl);
    if (response.ok) {
      const blob = new Blob([await response.text()], { type: 'text/javascript' });
      source = URL.createObjectURL(blob);
    }
  } catch {
    // the script's own address is the fallback
  }
  const port = new Worker(source, { type: 'module' });
  return pdfjs.PDFWorker.create({ port });
}

export async function preparePdfText(baseUrl: string): Promise<PdfText> {
  const worker = await startWorker(baseUrl);
  const cMapUrl = new URL(kCMapPath, baseUrl).href;
  const standardFontDataUrl = new URL(kStandardFontPath, baseUrl).href;

  // pdf.js may take over (detach) the buffer it is given: the caller keeps its bytes.
  const open = (bytes: Uint8Array, password?: string) =>
    pdfjs.getDocument({
      data: bytes.slice(),
      ...(password === undefined ? {} : { password }),
      worker,
      useSystemFonts: true,
      isEvalSupported: false,
      cMapUrl,
      cMapPacked: true,
      standardFontDataUrl,
    });

  const pageText = async (bytes: Uint8Array, password?: string): Promise<PageText> => {
    const task = open(bytes, password);
    try {
      const document = await task.promise;
      const spans: PageSpan[] = [];
      let hiddenPieces = 0;
      for (let number = 1; number <= document.numPages; number++) {
        const page = await document.getPage(number);
        try {
          const { height } = page.getViewport({ scale: 1 });
          const seen = await visibleTextOf(page);
          spans.push(...spansOfPage(seen.items, number, height));
          hiddenPieces += seen.hiddenPieces;
        } finally {
          page.cleanup();
        }
      }
      return { spans, hiddenPieces };
    } finally {
      await task.destroy();
    }
  };
  const pageSpans = async (bytes: Uint8Array, password?: string) => (await pageText(bytes, password)).spans;

  // The source view shows one file at a time: its document stays open until another is shown.
  let shown: { bytes: Uint8Array; task: pdfjs.PDFDocumentLoadingTask } | null = null;
  let drawing: pdfjs.RenderTask | null = null;

  const renderPage = async (
    bytes: Uint8Array,
    number: number,
    canvas: HTMLCanvasElement,
    width: number,
  ): Promise<RenderedPage> => {
    if (shown?.bytes !== bytes) {
      const previous = shown;
      shown = { bytes, task: open(bytes) };
      if (previous) void previous.task.destroy();
    }
    const document = await shown.task.promise;
    const page = await document.getPage(Math.min(Math.max(1, number), document.numPages));
    try {
      const { height } = page.getViewport({ scale: 1 });
      const scale = width / page.getViewport({ scale: 1 }).width;
      const viewport = page.getViewport({ scale: scale * devicePixelRatio });
      canvas.width = Math.floor(viewport.width);
      canvas.height = Math.floor(viewport.height);
      canvas.style.width = `${width}px`;
      canvas.style.height = `${Math.floor(viewport.height / devicePixelRatio)}px`;
      drawing?.cancel();
      drawing = page.render({ canvas, viewport });
      const seen = await visibleTextOf(page);
      try {
        await drawing.promise;
      } catch (error) {
        // A newer drawing took the canvas over.
        if ((error as Error)?.name !== 'RenderingCancelledException') throw error;
      }
      return { spans: spansOfPage(seen.items, number, height), scale, pageCount: document.numPages };
    } finally {
      page.cleanup();
    }
  };

  return { pageText, pageSpans, renderPage };
}
