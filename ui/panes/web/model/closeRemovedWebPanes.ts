// Native web views live as long as their pane exists in some workspace:
// whenever the workspace list changes, every web pane id that was there
// before and is gone now has its view closed. Moving a pane or switching
// workspaces closes nothing.

import type { Workspace } from '../../../workspace/model/types';

export const webPaneIds = (workspaces: readonly Workspace[]): Set<string> =>
  new Set(workspaces.flatMap((w) => Object.values(w.blocks).filter((b) => b.kind === 'web').map((b) => b.id)));

export function removedWebPanes(before: ReadonlySet<string>, now: ReadonlySet<string>): string[] {
  return [...before].filter((id) => !now.has(id));
}
