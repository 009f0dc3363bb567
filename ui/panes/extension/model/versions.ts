// Version order for the catalog's "update" state: each "."-separated part
// counts by its leading decimal number, so "3-beta" counts as 3 and a
// missing part as 0.

import type { CatalogEntry, ExtensionInfo, InstallState } from './types';

function partValue(part: string | undefined): number {
  const digits = /^\d+/.exec(part ?? '');
  return digits ? Number(digits[0]) : 0;
}

export function compareVersions(a: string, b: string): -1 | 0 | 1 {
  const left = String(a ?? '').split('.');
  const right = String(b ?? '').split('.');
  for (let i = 0; i < Math.max(left.length, right.length); i += 1) {
    const x = partValue(left[i]);
    const y = partValue(right[i]);
    if (x !== y) return x > y ? 1 : -1;
  }
  return 0;
}

// Any listed extension with the id counts, valid or not, sample or not.
export function installState(entry: Pick<CatalogEntry, 'id' | 'version'>, listed: readonly ExtensionInfo[]): InstallState {
  const found = listed.find((e) => e.id === entry.id);
  if (!found) return 'install';
  return compareVersions(entry.version, found.version) > 0 ? 'update' : 'installed';
}
