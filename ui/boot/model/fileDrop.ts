// Files dropped from the desktop onto a terminal pane are pasted into it as
// one line of paths, quoted for the program the session runs, followed by a
// blank. A name holding a control character (a newline would submit the line
// at once) is refused whole.

import { hasControlCharacters, shellPathText } from '../../base/model/shellPathText';

export type DropText = { text: string } | { refused: string };

export function dropText(paths: readonly string[], program: string | undefined, wsl: boolean): DropText {
  const bad = paths.find(hasControlCharacters);
  if (bad !== undefined) return { refused: 'A dropped file name holds a control character; nothing was typed' };
  return { text: `${paths.map((p) => shellPathText(p, program, wsl)).join(' ')} ` };
}

const reasonOf = (e: unknown): string =>
  (typeof e === 'string' ? e : e instanceof Error ? e.message : '') || 'the terminal refused it';

// Pastes the dropped paths into the pane's session; answers the error to
// show, or null once they were written.
export function pasteDrop(
  paths: readonly string[], target: { program: string | undefined; wsl: boolean; paste(text: string): Promise<void> },
): Promise<string | null> {
  const typed = dropText(paths, target.program, target.wsl);
  if ('refused' in typed) return Promise.resolve(typed.refused);
  return target.paste(typed.text).then(() => null, (e: unknown) => `Dropped files not typed: ${reasonOf(e)}`);
}

// Physical pointer pixels from the window → page coordinates.
export const toPagePoint = (p: { x: number; y: number }, devicePixelRatio: number) => {
  const r = devicePixelRatio > 0 ? devicePixelRatio : 1;
  return { x: p.x / r, y: p.y / r };
};
