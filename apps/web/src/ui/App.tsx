// The page: top bar, banners, then the intake panel or the workspace of the statement on screen.
import { useEffect, useRef } from 'react';
import type { ChangeEvent } from 'react';

import type { Workbench } from '../workbench/effects.js';
import type { Store } from '../workbench/store.js';
import { Banners } from './Banners.js';
import type { PdfText } from '../pdf/pdfText.js';
import type { WatchFolderFlows } from '../workbench/watchFolder.js';
import { useWorkbenchContext, useWorkbenchState, WorkbenchContext } from './context.js';
import { DesktopBar } from './DesktopBar.js';
import { ExportBar } from './ExportBar.js';
import { FileBar } from './FileBar.js';
import { Intake } from './Intake.js';
import { Ledger } from './Ledger.js';
import { PasswordPrompt } from './PasswordPrompt.js';
import { ReconCard } from './ReconCard.js';
import { TopBar } from './TopBar.js';
import { WatchFolderPanel } from './WatchFolderPanel.js';

function Workspace() {
  const { statement, unsavedEdits, shownIntake } = useWorkbenchState();

  // A new statement, or Clear, starts at the top of the page.
  const empty = statement === null;
  useEffect(() => {
    if (window.scrollY > 0) window.scrollTo({ top: 0 });
  }, [shownIntake, empty]);

  // The statement on screen is the only copy of the user's corrections: leaving asks first.
  useEffect(() => {
    if (!unsavedEdits) return;
    const ask = (event: BeforeUnloadEvent) => {
      event.preventDefault();
      event.returnValue = '';
    };
    window.addEventListener('beforeunload', ask);
    return () => window.removeEventListener('beforeunload', ask);
  }, [unsavedEdits]);

  // Ctrl+Z and Ctrl+Shift+Z (or Ctrl+Y) step through the edits, except inside a text field,
  // where they undo typing as usual.
  const { workbench } = useWorkbenchContext();
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey) || event.altKey) return;
      const target = event.target as HTMLElement | null;
      if (target?.closest('input, textarea, [contenteditable="true"]')) return;
      const key = event.key.toLowerCase();
      if (key !== 'z' && key !== 'y') return;
      event.preventDefault();
      void (key === 'y' || event.shiftKey ? workbench.redo() : workbench.undo());
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [workbench]);

  if (!statement) return <Intake />;
  return (
    <>
      <FileBar statement={statement} />
      <ReconCard statement={statement} />
      <ExportBar statement={statement} />
      <Ledger statement={statement} />
    </>
  );
}

// Desktop mode: the tools bar, the Watch Folder panel under it, and the watcher's status
// followed every 3 seconds for the life of the page, whether the panel is open or not.
function Desktop() {
  const { runtimeInfo, watch } = useWorkbenchState();
  const { store, watchFolder } = useWorkbenchContext();
  useEffect(() => {
    if (runtimeInfo && watchFolder) return watchFolder.startStatusRefresh();
  }, [runtimeInfo, watchFolder]);
  if (!runtimeInfo || !watchFolder) return null;
  return (
    <>
      <DesktopBar
        watchOpen={watch.open}
        watchRunning={watch.status?.running === true}
        onToggleWatch={() => store.dispatch({ type: 'watchToggled' })}
      />
      <WatchFolderPanel
        state={watch}
        os={runtimeInfo.os}
        dispatch={store.dispatch}
        flows={watchFolder}
      />
    </>
  );
}

export function App(props: {
  store: Store;
  workbench: Workbench;
  watchFolder: WatchFolderFlows | null;
  pdfText(): Promise<PdfText>;
}) {
  const { workbench } = props;
  const chooser = useRef<HTMLInputElement>(null);
  const context = useRef({
    ...props,
    openChooser: () => chooser.current?.click(),
  }).current;

  const onChosen = (event: ChangeEvent<HTMLInputElement>) => {
    const files = Array.from(event.target.files ?? []);
    // Reset, so that choosing the same file again is a new change.
    event.target.value = '';
    if (files.length > 0) void workbench.intakeFiles(files);
  };

  return (
    <WorkbenchContext.Provider value={context}>
      <TopBar />
      <main className="workspace">
        <Desktop />
        <Banners />
        <PasswordPrompt />
        <Workspace />
      </main>
      <input
        ref={chooser}
        type="file"
        accept="application/pdf,.pdf"
        multiple
        hidden
        data-testid="file-chooser"
        onChange={onChosen}
      />
    </WorkbenchContext.Provider>
  );
}
