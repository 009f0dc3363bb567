// What the interface does when the page's storage refuses a write (usually
// because it is full): one error notification per key until a write of that
// key succeeds again, and a record callers can ask before they report
// something as saved.

import { pushToast } from './toasts';

const failing = new Set<string>();

const LABELS: Record<string, string> = {
  'zarnholt-settings': 'settings',
  'zarnholt-workspaces': 'workspaces',
  'zarnholt-saved-workspaces': 'the workspace library',
  'zarnholt-bookmarks': 'bookmarks',
};

export function reasonText(error: unknown): string {
  // By name: the refusal is a DOMException, an Error in the web engine but
  // not in every DOM.
  if ((error as { name?: unknown } | null)?.name === 'QuotaExceededError') return 'storage is full';
  if (error instanceof Error) return error.message || error.name;
  return String(error);
}

export function reportWriteFailure(key: string, error: unknown): void {
  if (failing.has(key)) return;
  failing.add(key);
  pushToast(`Could not save ${LABELS[key] ?? key}: ${reasonText(error)} (kept until the program closes)`, 'error', 5000);
}

export function reportWriteSuccess(key: string): void {
  failing.delete(key);
}

export const isWriteFailing = (key: string): boolean => failing.has(key);

export function resetWriteFailures(): void {
  failing.clear();
}
