// The open files of a code pane, in opening order, and which one becomes
// current when one closes.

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
}

// The tab now at the closed tab's place, else the one before it, else none.
export function currentAfterClose(tabs: readonly EditorTab[], closed: string, current: string | null): string | null {
  const index = tabs.findIndex((t) => t.path === closed);
  if (index < 0 || current !== closed) return current;
  const rest = tabs.filter((t) => t.path !== closed);
  return (rest[index] ?? rest[index - 1])?.path ?? null;
}
