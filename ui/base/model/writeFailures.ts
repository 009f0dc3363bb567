// What the interface does when the page's storage refuses a write (usually
// because it is full): one error notification per key until a write of that
// key succeeds again, and a record callers can ask before they report
// something as saved.

import type { PushToast } from './toasts';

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

export interface WriteFailures {
  reportWriteFailure(key: string, error: unknown): void;
  reportWriteSuccess(key: string): void;
  isWriteFailing(key: string): boolean;
}

export function createWriteFailures(pushToast: PushToast): WriteFailures {
  const failing = new Set<string>();
  return {
    reportWriteFailure(key, error) {
      if (failing.has(key)) return;
      failing.add(key);
      pushToast(`Could not save ${LABELS[key] ?? key}: ${reasonText(error)} (kept until the program closes)`, 'error', 5000);
    },
    reportWriteSuccess: (key) => void failing.delete(key),
    isWriteFailing: (key) => failing.has(key),
  };
}
