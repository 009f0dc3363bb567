// What a web pane, or the main view for an extension's download, says about
// a download the native side ended: the file it saved, or why it saved
// nothing. A download the user said no to is not reported at all.

export interface DownloadOutcome {
  name: string;
  path: string | null;
  error: string | null;
}

// The event the native side reports a pane's downloads with (its view is
// labelled "web-<pane id>").
export const downloadEvent = (paneId: string): string => `web-${paneId}:download`;

// The event the main view's downloads (an extension's) are reported with.
export const MAIN_VIEW_DOWNLOAD_EVENT = 'main-view:download';

export function isDownloadOutcome(value: unknown): value is DownloadOutcome {
  if (!value || typeof value !== 'object') return false;
  const v = value as Record<string, unknown>;
  return typeof v.name === 'string' && (v.path === null || typeof v.path === 'string')
    && (v.error === null || typeof v.error === 'string');
}

export function downloadNote(outcome: DownloadOutcome): string {
  if (outcome.path) return `Saved “${outcome.name}” to ${outcome.path}`;
  return `“${outcome.name}” was not saved: ${outcome.error || 'the download failed'}`;
}
