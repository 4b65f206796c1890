// The error banner (until dismissed or replaced) and the progress banner.
import * as texts from '../texts.js';
import { useDispatch, useWorkbenchState } from './context.js';

export function Banner(props: { kind: 'error' | 'info'; text: string; onDismiss?: () => void }) {
  return (
    <div
      className={`banner banner-${props.kind}`}
      role={props.kind === 'error' ? 'alert' : 'status'}
      aria-live={props.kind === 'error' ? 'assertive' : 'polite'}
    >
      <span className="banner-text">{props.text}</span>
      {props.onDismiss && (
        <button type="button" className="button button-quiet" onClick={props.onDismiss}>
          {texts.kDismiss}
        </button>
      )}
    </div>
  );
}

export function Banners() {
  const { error, loading } = useWorkbenchState();
  const dispatch = useDispatch();
  return (
    <>
      {error && (
        <Banner kind="error" text={error} onDismiss={() => dispatch({ type: 'error', text: null })} />
      )}
      {/* Always in the page, so that screen readers announce each new notice. */}
      <div className="loading-region" role="status" aria-live="polite">
        {loading && (
          <div className="banner banner-info">
            <span className="spinner" aria-hidden="true" />
            <span className="banner-text">{loading}</span>
          </div>
        )}
      </div>
    </>
  );
}
