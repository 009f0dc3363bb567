// The live status of each pane (block id → status record), written by the
// terminal panes and cleared when a pane leaves the model. Not persisted;
// the page's root makes one for the program.

import { createStore, type StoreApi } from 'zustand/vanilla';

export type PaneStatus = 'thinking' | 'awaiting' | 'speaking' | 'done' | 'idle' | 'error';

export interface PaneStatusRecord {
  status?: PaneStatus | string;
  statusSince?: number;
  tokens?: number;
  tokenLimit?: number;
  agentModel?: string;
}

export interface PaneStatusState {
  byId: Record<string, PaneStatusRecord>;
  setStatus(id: string, partial: PaneStatusRecord): void;
  clear(id: string): void;
  clearAll(): void;
}

const MEMBERS = ['status', 'statusSince', 'tokens', 'tokenLimit', 'agentModel'] as const;

export type PaneStatusStore = StoreApi<PaneStatusState>;

export const createPaneStatusStore = (): PaneStatusStore => createStore<PaneStatusState>()((set, get) => ({
  byId: {},
  setStatus(id, partial) {
    // A write that changes none of the five members (a missing record counts
    // as all of them unset) leaves the store, and so every subscriber, alone.
    const current = get().byId[id] ?? {};
    const next = { ...current, ...partial };
    if (MEMBERS.every((m) => next[m] === current[m])) return;
    set((s) => ({ byId: { ...s.byId, [id]: next } }));
  },
  clear(id) {
    if (!(id in get().byId)) return;
    set((s) => {
      const { [id]: _gone, ...rest } = s.byId;
      return { byId: rest };
    });
  },
  clearAll: () => set({ byId: {} }),
}));

export function statusOf(byId: Record<string, PaneStatusRecord>, id: string, fallback?: string): string {
  return byId[id]?.status ?? fallback ?? 'idle';
}
