// The object URLs of picked local files (videos, backdrop images). One lives
// as long as anything still shows it: a pane's stored block in any
// workspace, or the backdrop. A pane unmounting (a switch to desktop mode or
// the VR view) or the backdrop letting go is not enough; the URL is revoked
// only once no holder names it. URLs not made by this page (stored before a
// restart) are never live.

import type { StoreApi } from 'zustand/vanilla';
import type { Workspace } from '../../../workspace/model/types';

export interface ObjectUrlKeeper {
  // Makes a URL for the file; the caller hands it to a holder right away.
  make(file: Blob): string;
  has(url: string): boolean;
  // The URL may have lost its last holder: checked once the current change
  // is done, so a URL moving from one holder to another stays.
  release(url?: string): void;
  // Names the URLs the holders show; without one nothing is ever revoked.
  watch(shown: () => Iterable<string | null | undefined>): void;
}

export interface ObjectUrlDeps {
  create(file: Blob): string;
  revoke(url: string): void;
  later(run: () => void): void;
}

export function createObjectUrlKeeper(deps: ObjectUrlDeps): ObjectUrlKeeper {
  const made = new Set<string>();
  let shown: (() => Iterable<string | null | undefined>) | null = null;
  let queued = false;
  const sweep = () => {
    queued = false;
    if (!shown) return;
    const used = new Set(shown());
    for (const url of made) {
      if (used.has(url)) continue;
      made.delete(url);
      deps.revoke(url);
    }
  };
  return {
    make(file) {
      const url = deps.create(file);
      made.add(url);
      return url;
    },
    has: (url) => made.has(url),
    release() {
      if (queued || made.size === 0) return;
      queued = true;
      deps.later(sweep);
    },
    watch(next) {
      shown = next;
    },
  };
}

// What the workspaces' media panes and the backdrop show.
export function objectUrlsShown(
  workspaces: readonly Workspace[],
  backdrop: { objectUrl: string | null; imageObjectUrl: string | null },
): string[] {
  const urls = [backdrop.objectUrl, backdrop.imageObjectUrl].filter((u): u is string => !!u);
  for (const ws of workspaces) {
    for (const block of Object.values(ws.blocks)) if (block.kind === 'media' && block.src) urls.push(block.src);
  }
  return urls;
}

// Keeps the keeper's URLs for as long as these stores show them.
export function keepObjectUrlsShownBy(
  keeper: ObjectUrlKeeper,
  workspaces: StoreApi<{ workspaces: Workspace[] }>,
  backdrop: StoreApi<{ objectUrl: string | null; imageObjectUrl: string | null }>,
): void {
  keeper.watch(() => objectUrlsShown(workspaces.getState().workspaces, backdrop.getState()));
  workspaces.subscribe((s, old) => { if (s.workspaces !== old.workspaces) keeper.release(); });
  backdrop.subscribe((s, old) => { if (s.objectUrl !== old.objectUrl || s.imageObjectUrl !== old.imageObjectUrl) keeper.release(); });
}
