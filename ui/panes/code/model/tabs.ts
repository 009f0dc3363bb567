// The open files of a code pane, in opening order, and which one becomes
// current when one closes.

// What the file held when the tab read or last wrote it, as the native side
// stamps it: a save brings it back so that a file changed since is not
// written over unasked.
export interface DiskStamp { size: number; mtime: string; hash: string }

export interface EditorTab {
  path: string;
  name: string;
  language: string;
  // The text the tab was first loaded with (the model's start value).
  content: string;
  // Binary and too-large files show a notice instead of their text.
  readOnly: boolean;
  // Only the file's first lines, shown read-only while the rest is read.
  partial?: boolean;
  // The file's bytes are not all UTF-8: shown with replacement characters,
  // read-only, since writing that text back would destroy the bytes.
  notUtf8?: boolean;
  stamp?: DiskStamp | null;
}

// The tab now at the closed tab's place, else the one before it, else none.
export function currentAfterClose(tabs: readonly EditorTab[], closed: string, current: string | null): string | null {
  const index = tabs.findIndex((t) => t.path === closed);
  if (index < 0 || current !== closed) return current;
  const rest = tabs.filter((t) => t.path !== closed);
  return (rest[index] ?? rest[index - 1])?.path ?? null;
}
