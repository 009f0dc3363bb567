// Open tabs follow their files on disk: the native side watches the files
// the tabs show and says when one changed; a tab without unsaved edits then
// takes the new text, one with edits keeps them (its save will ask). Reads
// of one path never overlap: a change told during a read reads once more.

import type { CodeSessions } from './codeSessions';
import type { DiskStamp } from './tabs';

// `notUtf8`: the text was decoded with replacement characters, so the tab
// that takes it becomes read-only (and editable again when it is UTF-8 once more).
export interface DiskText { text: string; stamp: DiskStamp; notUtf8: boolean }

export interface DiskFollowDeps {
  sessions: CodeSessions;
  // The file now; none when it cannot be read or is no text for a tab.
  read(path: string): Promise<DiskText | null>;
  // Puts the text into the tab (its editor model, or its start text).
  apply(blockId: string, path: string, disk: DiskText): void;
  watch(paths: string[]): void;
  onChanged(handler: (path: string) => void): void;
}

export const sameStamp = (a: DiskStamp | null | undefined, b: DiskStamp) => !!a && a.size === b.size && a.hash === b.hash;

export function followDisk({ sessions, read, apply, watch, onChanged }: DiskFollowDeps): void {
  let watched: string | null = null;
  const syncWatched = () => {
    // A tab showing only its first lines is still being read.
    const paths = [...new Set(sessions.openTabs().filter(({ tab }) => !tab.partial).map(({ tab }) => tab.path))].sort();
    const key = paths.join('\n');
    if (key === watched) return;
    watched = key;
    watch(paths);
  };
  sessions.store.subscribe(syncWatched);
  syncWatched();

  const reading = new Set<string>();
  const toldAgain = new Set<string>();
  const follow = async (path: string) => {
    if (reading.has(path)) return void toldAgain.add(path);
    reading.add(path);
    try {
      do {
        toldAgain.delete(path);
        const disk = await read(path);
        if (!disk) continue;
        // Asked after the read: an edit typed meanwhile keeps the tab as it is.
        // A binary or too-large file's notice stays; a not-UTF-8 tab follows.
        for (const { blockId, tab } of sessions.openTabs()) {
          if (tab.path !== path || (tab.readOnly && !tab.notUtf8) || tab.partial || sessions.isUnsaved(blockId, path)) continue;
          if (sameStamp(tab.stamp, disk.stamp)) continue;
          apply(blockId, path, disk);
        }
      } while (toldAgain.has(path));
    } finally {
      reading.delete(path);
    }
  };
  onChanged((path) => void follow(path));
}
