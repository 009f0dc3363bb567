// What the pane frames and the layout renderer act on, handed down by the
// workspace area: the workspace store, the WSL distributions and the
// default one, the bookmark store and the backdrop settings the media bar
// reads. Tests give their own.

import { createContext, useContext } from 'react';
import type { StoreApi } from 'zustand/vanilla';
import type { BookmarkState } from '../../bookmarks/model/bookmarks';
import type { WallpaperState } from '../../theme/model/wallpaper';
import type { WorkspaceState } from '../model/workspaceStore';

export interface WorkspaceEnv {
  workspaces: StoreApi<WorkspaceState>;
  bookmarks: StoreApi<BookmarkState> | null;
  wallpaper: StoreApi<WallpaperState> | null;
  defaultDistro(): string;
  distros?(): readonly string[];
}

export const WorkspaceEnvContext = createContext<WorkspaceEnv | null>(null);

export function useWorkspaceEnv(): WorkspaceEnv {
  const env = useContext(WorkspaceEnvContext);
  if (!env) throw new Error('pane frames need a WorkspaceEnvContext');
  return env;
}
