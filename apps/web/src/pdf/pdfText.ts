// Page spans of a PDF through pdf.js, in one worker shared by every document. Character maps
// and standard fonts are served beside the page, so no request leaves the page's origin.
import * as pdfjs from 'pdfjs-dist/legacy/build/pdf.mjs';

import type { PageSpan } from '../records.js';
import { spansOfPage } from './spanRules.js';

export interface PdfText {
  pageSpans(bytes: Uint8Array): Promise<PageSpan[]>;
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

  const pageSpans = async (bytes: Uint8Array): Promise<PageSpan[]> => {
    // pdf.js may take over (detach) the buffer it is given: the caller keeps its bytes.
    const task = pdfjs.getDocument({
      data: bytes.slice(),
      worker,
      useSystemFonts: true,
      isEvalSupported: false,
      cMapUrl,
      cMapPacked: true,
      standardFontDataUrl,
    });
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

  return { pageSpans };
}
