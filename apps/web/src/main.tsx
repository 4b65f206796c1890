// Start-up: the store, the in-page engine and PDF library, the network watchers, the page.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';

import { browserModuleLoader, createStatementEngine } from './engine/engine.js';
import { desktopChannel, nativeCommands } from './native/commands.js';
import { watchOutboundBytes } from './outbound.js';
import { preparePdfText } from './pdf/pdfText.js';
import { warmUpPdf } from './pdf/warmUpPdf.js';
import type { PdfText } from './pdf/pdfText.js';
import './styles.css';
import { App } from './ui/App.js';
import { createWorkbench } from './workbench/effects.js';
import { createWatchFolder } from './workbench/watchFolder.js';
import { initialState } from './workbench/state.js';
import { createStore } from './workbench/store.js';

const base = document.baseURI;

// One preparation shared by every caller; a failed one is tried again by the next.
function sharedPdfText(): () => Promise<PdfText> {
  let pending: Promise<PdfText> | null = null;
  return () => {
    pending ??= preparePdfText(base).catch((error: unknown) => {
      pending = null;
      throw error;
    });
    return pending;
  };
}

// The object address lives one second: long enough for the browser to take the download.
function download(bytes: Uint8Array, filename: string, mimeType: string) {
  const url = URL.createObjectURL(new Blob([bytes as BlobPart], { type: mimeType }));
  const link = document.createElement('a');
  link.href = url;
  link.download = filename;
  link.rel = 'noopener';
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

async function fetchBytes(path: string) {
  const response = await fetch(new URL(path, base));
  if (!response.ok) return { status: response.status, bytes: null };
  return { status: response.status, bytes: new Uint8Array(await response.arrayBuffer()) };
}

const channel = desktopChannel();
const native = channel ? nativeCommands(channel) : null;
const store = createStore(initialState(navigator.onLine));
const pdfText = sharedPdfText();
const workbench = createWorkbench(store, {
  engine: createStatementEngine(browserModuleLoader(new URL('engine/', base).href)),
  pdfText,
  fetchBytes,
  download,
  now: () => performance.now(),
  warmUpPdf,
  native,
});
const watchFolder = native
  ? createWatchFolder({ getState: () => store.getState().watch, dispatch: store.dispatch, commands: native })
  : null;

window.addEventListener('online', () => store.dispatch({ type: 'online', online: true }));
window.addEventListener('offline', () => store.dispatch({ type: 'online', online: false }));
watchOutboundBytes((bytes) => store.dispatch({ type: 'outboundBytes', bytes }));
void workbench.startDesktop();
void workbench.startEngine();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App store={store} workbench={workbench} watchFolder={watchFolder} pdfText={pdfText} />
  </StrictMode>,
);
