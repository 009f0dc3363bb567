// Stored bookmarks of an older version, and the load-time repair.

import type { StoredState } from '../../base/model/persisted';

export const repairBookmarks = <S extends { folders?: unknown }>(state: S): S =>
  Array.isArray(state.folders) ? state : { ...state, folders: [] };

export const migrateBookmarks = (state: StoredState): StoredState => repairBookmarks(state ?? {});
