// The store and the flows, handed to every region through one React context.
import { createContext, useContext, useSyncExternalStore } from 'react';

import type { PdfText } from '../pdf/pdfText.js';
import type { Workbench } from '../workbench/effects.js';
import type { WatchFolderFlows } from '../workbench/watchFolder.js';
import type { Action, WorkbenchState } from '../workbench/state.js';
import type { Store } from '../workbench/store.js';

export interface WorkbenchContextValue {
  store: Store;
  workbench: Workbench;
  // Desktop mode's Watch Folder; null in a browser.
  watchFolder: WatchFolderFlows | null;
  // The PDF library, for the source view's drawings.
  pdfText(): Promise<PdfText>;
  openChooser(): void;
}

export const WorkbenchContext = createContext<WorkbenchContextValue | null>(null);

export function useWorkbenchContext(): WorkbenchContextValue {
  const value = useContext(WorkbenchContext);
  if (!value) throw new Error('WorkbenchContext is missing');
  return value;
}

export function useWorkbenchState(): WorkbenchState {
  const { store } = useWorkbenchContext();
  return useSyncExternalStore(store.subscribe, store.getState);
}

export function useDispatch(): (action: Action) => void {
  return useWorkbenchContext().store.dispatch;
}
