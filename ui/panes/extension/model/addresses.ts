// Addresses of an extension's files on the "zarnext" scheme, which the
// native side serves from the extension's own folder:
// "zarnext://<host>/<id>/<path>". The host is the extension's own, so each
// extension's pages have an origin of their own, and the native side serves
// an id only under its own host.

import type { ExtensionInfo } from './types';

// The engine lower-cases a host to form the origin, so an upper-case letter
// is written "%XX" ("com.x.A" never shares the origin of "com.x.a"), and the
// id "localhost" is written "%6Cocalhost": "zarnext://localhost" is the
// address all extensions once shared, and its storage is nobody's.
export function pageHost(id: string): string {
  if (id === 'localhost') return '%6Cocalhost';
  return id.replace(/[A-Z]/g, (c) => `%${c.charCodeAt(0).toString(16).toUpperCase()}`);
}

function extensionBase(id: string): string {
  return `zarnext://${pageHost(id)}/${encodeURIComponent(id)}/`;
}

// Backslashes become "/" and every segment is encoded on its own.
function encodePath(path: string): string {
  return path.replace(/\\/g, '/').split('/').map(encodeURIComponent).join('/');
}

// "" when the extension names no entry page. The version in the query makes
// a reinstalled version a new address, so the frame loads afresh.
export function entryAddress(info: Pick<ExtensionInfo, 'id' | 'entry' | 'version'>): string {
  if (!info.entry) return '';
  return `${extensionBase(info.id)}${encodePath(info.entry)}?v=${encodeURIComponent(info.version || '0')}`;
}

// Only an icon the native side found on disk has an address.
export function iconAddress(info: Pick<ExtensionInfo, 'id' | 'icon' | 'iconPath'>): string | null {
  if (!info.icon || !info.iconPath) return null;
  return `${extensionBase(info.id)}${encodePath(info.icon)}`;
}
