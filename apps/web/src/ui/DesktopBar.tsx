// Desktop mode's tools: native open, forced OCR, direct disk save and the Watch Folder toggle.
import * as texts from '../texts.js';
import { useDispatch, useWorkbenchContext, useWorkbenchState } from './context.js';

export function DesktopBar(props: { watchRunning: boolean; watchOpen: boolean; onToggleWatch(): void }) {
  const { runtimeInfo, directDiskSave } = useWorkbenchState();
  const dispatch = useDispatch();
  const { workbench } = useWorkbenchContext();
  if (!runtimeInfo) return null;
  return (
    <section id="desktop-bar" className="card desktop-bar">
      <span className="badge badge-dark">{texts.kDesktopBadge}</span>
      <span className="desktop-platform">
        {texts.desktopPlatform(runtimeInfo.os, runtimeInfo.arch, runtimeInfo.ocrEngine)}
      </span>
      <span className="desktop-actions">
        <button type="button" className="button" onClick={() => void workbench.nativeOpen(false)}>
          {texts.kOpenNative}
        </button>
        <button
          type="button"
          className="button"
          title={texts.kOpenOcrTip}
          onClick={() => void workbench.nativeOpen(true)}
        >
          {texts.kOpenOcr}
        </button>
        <label className="checkbox">
          <input
            type="checkbox"
            checked={directDiskSave}
            onChange={(event) => dispatch({ type: 'directDiskSave', on: event.target.checked })}
          />
          {texts.kDirectDiskSave}
        </label>
        <button
          type="button"
          className={`button ${props.watchRunning ? 'button-accent' : ''}`}
          aria-expanded={props.watchOpen}
          aria-controls="watch-folder-panel"
          onClick={props.onToggleWatch}
        >
          {props.watchRunning ? texts.kWatchFolderActive : texts.kWatchFolderToggle}
        </button>
      </span>
    </section>
  );
}
