// What the extensions menu and the catalog browser show: the listed
// extensions a user picks from (samples left out), the search, the update
// count, sizes and permission tooltips.

import { installState } from './versions';
import type { CatalogEntry, ExtensionInfo } from './types';

// Sample extensions ("com.example.*") ship for developers; the menus and the
// Installed tab leave them out, but a pane that names one still shows it.
export const isSample = (id: string): boolean => id.startsWith('com.example.');

export const pickable = (list: readonly ExtensionInfo[]): ExtensionInfo[] => list.filter((e) => e.valid && !isSample(e.id));

export function matchesSearch(item: { name?: string | null; description?: string | null; id: string }, query: string): boolean {
  const q = query.trim().toLowerCase();
  if (!q) return true;
  return [item.name, item.description, item.id].some((text) => typeof text === 'string' && text.toLowerCase().includes(q));
}

export const updatable = (catalog: readonly CatalogEntry[], listed: readonly ExtensionInfo[]): CatalogEntry[] =>
  catalog.filter((entry) => installState(entry, listed) === 'update');

export function sizeText(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${Math.round(bytes / 1024)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

const PERMISSION_TOOLTIPS: Readonly<Record<string, string>> = {
  downloads: 'Can save / export files to your downloads',
  clipboard: 'Can read and write your clipboard',
  notifications: 'Can show desktop notifications',
  embeds: 'Can embed third-party sites with sound (e.g. a YouTube player) — runs with a real origin instead of the fully opaque sandbox',
};

export const permissionTooltip = (permission: string): string =>
  PERMISSION_TOOLTIPS[permission] ?? `Requests the “${permission}” capability`;

export const SANDBOXED_TOOLTIP = 'Runs fully sandboxed — no extra capabilities';

// The catalog document's entries. Anything that is not an entry with text
// id, name, version and url is left out, so one bad entry cannot break the
// browser; optional members of the wrong type are dropped.
export function catalogEntries(document: unknown): CatalogEntry[] {
  const list = document && typeof document === 'object' ? (document as { extensions?: unknown }).extensions : undefined;
  if (!Array.isArray(list)) return [];
  const out: CatalogEntry[] = [];
  for (const raw of list) {
    if (!raw || typeof raw !== 'object') continue;
    const r = raw as Record<string, unknown>;
    const text = (k: string) => (typeof r[k] === 'string' ? (r[k] as string) : undefined);
    const id = text('id'), name = text('name'), version = text('version'), url = text('url');
    if (!id || name === undefined || version === undefined || url === undefined) continue;
    const entry: CatalogEntry = { id, name, version, url };
    for (const k of ['author', 'description', 'iconUrl', 'sha256'] as const) {
      const v = text(k);
      if (v !== undefined) entry[k] = v;
    }
    if (typeof r.size === 'number' && Number.isFinite(r.size) && r.size >= 0) entry.size = r.size;
    if (Array.isArray(r.permissions)) entry.permissions = r.permissions.filter((p): p is string => typeof p === 'string');
    out.push(entry);
  }
  return out;
}
