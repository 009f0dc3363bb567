// Addresses of an extension's files on the "zarnext" scheme, which the
// native side serves from the extension's own folder.

import type { ExtensionInfo } from './types';

const PREFIX = 'zarnext://localhost/';

// Backslashes become "/" and every segment is encoded on its own.
function encodePath(path: string): string {
  return path.replace(/\\/g, '/').split('/').map(encodeURIComponent).join('/');
}

// "" when the extension names no entry page. The version in the query makes
// a reinstalled version a new address, so the frame loads afresh.
export function entryAddress(info: Pick<ExtensionInfo, 'id' | 'entry' | 'version'>): string {
  if (!info.entry) return '';
  return `${PREFIX}${encodeURIComponent(info.id)}/${encodePath(info.entry)}?v=${encodeURIComponent(info.version || '0')}`;
}

// Only an icon the native side found on disk has an address.
export function iconAddress(info: Pick<ExtensionInfo, 'id' | 'icon' | 'iconPath'>): string | null {
  if (!info.icon || !info.iconPath) return null;
  return `${PREFIX}${encodeURIComponent(info.id)}/${encodePath(info.icon)}`;
}
