// VR mode (kept in memory): whether it is on, the last headset status the
// native side reported, and whether the view shows the star map ("ambient")
// or one pane warped to. The page's root makes one for the program.

import { createStore, type StoreApi } from 'zustand/vanilla';

export interface VrStatus {
  runtime_installed: boolean;
  runtime_name: string | null;
  runtime_path: string | null;
  runtime_running: boolean;
  loader_ok: boolean;
  headset_live: boolean;
  system_name: string | null;
  last_probe_ms: number | null;
  probe_error: string | null;
}

export type VrView = 'ambient' | 'warped';

export interface VrState {
  enabled: boolean;
  status: VrStatus | null;
  view: VrView;
  focusedBlockId: string | null;
  setStatus(status: VrStatus | null): void;
  enable(): void;
  disable(): void;
  toggle(): void;
  warpTo(blockId: string): void;
  returnToOrbit(): void;
}

const orbit = { view: 'ambient' as const, focusedBlockId: null };

export type VrStore = StoreApi<VrState>;

export const createVrStore = (): VrStore => createStore<VrState>()((set) => ({
  enabled: false,
  status: null,
  view: 'ambient',
  focusedBlockId: null,
  setStatus: (status) => set({ status }),
  enable: () => set({ enabled: true, ...orbit }),
  disable: () => set({ enabled: false, ...orbit }),
  toggle: () => set((s) => ({ enabled: !s.enabled, ...orbit })),
  warpTo: (focusedBlockId) => set({ view: 'warped', focusedBlockId }),
  returnToOrbit: () => set(orbit),
}));

const bool = (v: unknown) => v === true;
const textOrNull = (v: unknown) => (typeof v === 'string' ? v : null);

// A status record from the native side or an event; null when it is not one.
export function readVrStatus(value: unknown): VrStatus | null {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const v = value as Record<string, unknown>;
  const probe = typeof v.last_probe_ms === 'number' && Number.isFinite(v.last_probe_ms) ? v.last_probe_ms : null;
  return {
    runtime_installed: bool(v.runtime_installed), runtime_name: textOrNull(v.runtime_name), runtime_path: textOrNull(v.runtime_path),
    runtime_running: bool(v.runtime_running), loader_ok: bool(v.loader_ok), headset_live: bool(v.headset_live),
    system_name: textOrNull(v.system_name), last_probe_ms: probe, probe_error: textOrNull(v.probe_error),
  };
}

// The first `vr_status` answer is taken unless the status held meanwhile
// (from an event) has a probe time and the answer's is missing or not newer.
export function takesInitialAnswer(held: VrStatus | null, answer: VrStatus): boolean {
  if (held?.last_probe_ms == null) return true;
  return answer.last_probe_ms !== null && answer.last_probe_ms > held.last_probe_ms;
}

// The status panel asks for attention while no headset is live or the loader is missing.
export const needsAttention = (s: VrStatus | null): boolean => !s?.headset_live || s.loader_ok === false;

export const VR_STATUS_EVENT = 'vr:status';
