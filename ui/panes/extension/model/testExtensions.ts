// A listed extension record with the members a test does not care about filled in.

import type { ExtensionInfo } from './types';

export function listed(partial: Partial<ExtensionInfo> & { id: string }): ExtensionInfo {
  return {
    name: partial.id, version: '1.0.0', entry: 'index.html', description: null, author: null, icon: null,
    surfaces: [], permissions: [], engine: 'iframe', panel: { width: null, height: null, resizable: null },
    minZarnVersion: null, dir: `/ext/${partial.id}`, slug: partial.id, source: 'user', entryPath: '', iconPath: null,
    valid: true, error: null, ...partial,
  };
}
