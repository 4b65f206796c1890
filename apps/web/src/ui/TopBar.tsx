// The fixed bar: brand, engine version, outbound traffic and the network state.
import { useLayoutEffect, useRef } from 'react';

import * as texts from '../texts.js';
import { useWorkbenchState } from './context.js';

export function TopBar() {
  const { engineReady, engineVersion, outboundBytes, online, runtimeInfo } = useWorkbenchState();
  // The desktop names its native engine; a browser the in-page one once it is loaded.
  const engineText = runtimeInfo
    ? runtimeInfo.engineVersion
    : engineReady
      ? engineVersion
      : texts.kEngineLoading;
  const bar = useRef<HTMLElement>(null);
  // The ledger's sticky column headers sit right under the bar, whatever its height.
  useLayoutEffect(() => {
    const element = bar.current;
    if (!element) return;
    const observer = new ResizeObserver(() => {
      document.documentElement.style.setProperty('--topbar-height', `${element.offsetHeight}px`);
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  return (
    <header id="topbar" className="topbar" ref={bar}>
      <div className="brand">
        <div className="brand-mark" aria-hidden="true">
          {texts.kBrandMark}
        </div>
        <div>
          <div className="brand-title">{texts.kBrandTitle}</div>
          <div className="brand-subtitle">{texts.kBrandSubtitle}</div>
        </div>
      </div>
      <div className="pills">
        <span className="pill pill-engine" data-testid="engine-pill">
          {engineText}
        </span>
        <span className={`pill ${outboundBytes > 0 ? 'pill-red' : ''}`} data-testid="traffic-pill">
          {texts.outboundTraffic(outboundBytes)}
        </span>
        <span className={`pill ${online ? '' : 'pill-green'}`} data-testid="network-pill">
          {online ? texts.kOnlineHint : texts.kOfflineVerified}
        </span>
      </div>
    </header>
  );
}
