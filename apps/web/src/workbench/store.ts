// A minimal store around the reducer: effects read the latest state and dispatch; React
// subscribes through useSyncExternalStore.
import { reducer } from './reducer.js';
import type { Action, WorkbenchState } from './state.js';

export interface Store {
  getState(): WorkbenchState;
  dispatch(action: Action): void;
  subscribe(listener: () => void): () => void;
}

export function createStore(initial: WorkbenchState): Store {
  let state = initial;
  const listeners = new Set<() => void>();
  return {
    getState: () => state,
    dispatch(action) {
      const next = reducer(state, action);
      if (next === state) return;
      state = next;
      for (const listener of listeners) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
