// React bindings of the stores: components subscribe to the slice they show.

import { useStore } from 'zustand';
import type { StoreApi } from 'zustand/vanilla';

export function useSlice<S, T>(store: StoreApi<S>, selector: (state: S) => T): T {
  return useStore(store, selector);
}
