// The fixed bar: brand, engine version, outbound traffic and the network state.
import * as texts from '../texts.js';
import { useWorkbenchState } from './context.js';

export function TopBar() {
  const { engineReady, engineVersion, outboundBytes, online } = useWorkbenchState();
  return (
    <header id="topbar" className="topbar">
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
          {engineReady ? engineVersion : texts.kEngineLoading}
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
