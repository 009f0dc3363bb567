// What the pane frames and the layout renderer act on, handed down by the
// main view: the workspace store, the WSL distributions and the default
// one, the bookmark store, the backdrop settings the media bar reads, the
// typing into sessions and the task queue's memberships. Tests give their own.

import { createContext, useContext } from 'react';
import type { StoreApi } from 'zustand/vanilla';
import type { BookmarkState } from '../../bookmarks/model/bookmarks';
import type { WallpaperState } from '../../theme/model/wallpaper';
import type { WorkspaceState } from '../model/workspaceStore';
import type { TaskMembership } from '../model/enlist';
import type { SessionTyping } from '../../panes/terminal/model/startQueue';

export interface WorkspaceEnv {
  workspaces: StoreApi<WorkspaceState>;
  bookmarks: StoreApi<BookmarkState> | null;
  wallpaper: StoreApi<WallpaperState> | null;
  defaultDistro(): string;
  distros?(): readonly string[];
  typing: SessionTyping;
  membership?: TaskMembership | null;
}

export const WorkspaceEnvContext = createContext<WorkspaceEnv | null>(null);

export function useWorkspaceEnv(): WorkspaceEnv {
  const env = useContext(WorkspaceEnvContext);
  if (!env) throw new Error('pane frames need a WorkspaceEnvContext');
  return env;
}
