// Short notifications ("toasts"): every part of the interface reports the
// outcome of a user action here, in the one store the program's root makes
// for the page. Each entry removes itself after its duration. Not persisted.

import { createStore } from 'zustand/vanilla';
import { realTimers, type Timers } from './timers';

export type ToastKind = 'info' | 'success' | 'error';
export interface Toast { id: number; message: string; kind: ToastKind }

export interface ToastState {
  toasts: Toast[];
  push(message: string, kind?: ToastKind, duration?: number): number;
  dismiss(id: number): void;
}

export const DEFAULT_TOAST_MS = 1600;

export function createToastStore(timers: Timers = realTimers) {
  let next = 1;
  return createStore<ToastState>()((set) => ({
    toasts: [],
    push(message, kind = 'info', duration = DEFAULT_TOAST_MS) {
      const id = next++;
      set((s) => ({ toasts: [...s.toasts, { id, message, kind }] }));
      timers.setTimeout(() => set((s) => ({ toasts: s.toasts.filter((t) => t.id !== id) })), duration);
      return id;
    },
    dismiss: (id) => set((s) => ({ toasts: s.toasts.filter((t) => t.id !== id) })),
  }));
}

export type ToastStore = ReturnType<typeof createToastStore>;
// How a model reports an outcome: the page's toast store's push, handed in.
export type PushToast = ToastState['push'];
