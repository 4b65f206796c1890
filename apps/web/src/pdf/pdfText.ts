// Page spans of a PDF through pdf.js, in one worker shared by every document. Character maps
// and standard fonts are served beside the page, so no request leaves the page's origin.
import * as pdfjs from 'pdfjs-dist/legacy/build/pdf.mjs';

import type { PageSpan } from '../records.js';
import { spansOfPage } from './spanRules.js';

export interface RenderedPage {
  spans: PageSpan[];
  // CSS pixels per PDF point of the drawing.
  scale: number;
  pageCount: number;
}

export interface PdfText {
  // A password-protected file opens with `password`; without the right one pdf.js rejects with
  // its PasswordException (workbench/password.ts).
  pageSpans(bytes: Uint8Array, password?: string): Promise<PageSpan[]>;
  // Draws one page into the canvas at the given CSS width and returns its spans.
  renderPage(bytes: Uint8Array, page: number, canvas: HTMLCanvasElement, width: number): Promise<RenderedPage>;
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

  const pageSpans = async (bytes: Uint8Array, password?: string): Promise<PageSpan[]> => {
    const task = open(bytes, password);
    try {
      const document = await task.promise;
      const spans: PageSpan[] = [];
      for (let number = 1; number <= document.numPages; number++) {
        const page = await document.getPage(number);
        try {
          const { height } = page.getViewport({ scale: 1 });
          const content = await page.getTextContent();
          spans.push(...spansOfPage(content.items, number, height));
        } finally {
          page.cleanup();
        }
      }
      return spans;
    } finally {
      await task.destroy();
    }
  };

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
      const content = await page.getTextContent();
      try {
        await drawing.promise;
      } catch (error) {
        // A newer drawing took the canvas over.
        if ((error as Error)?.name !== 'RenderingCancelledException') throw error;
      }
      return { spans: spansOfPage(content.items, number, height), scale, pageCount: document.numPages };
    } finally {
      page.cleanup();
    }
  };

  return { pageSpans, renderPage };
}
