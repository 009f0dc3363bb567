// Files dropped from the desktop onto a terminal pane are typed into it as
// one line of quoted paths followed by a blank. A name holding a control
// character (a newline would submit the line at once) is refused whole.

import { hasControlCharacters, shellPathText } from '../../base/model/shellPathText';

export type DropText = { text: string } | { refused: string };

export function dropText(paths: readonly string[], wsl: boolean): DropText {
  const bad = paths.find(hasControlCharacters);
  if (bad !== undefined) return { refused: 'A dropped file name holds a control character; nothing was typed' };
  return { text: `${paths.map((p) => shellPathText(p, wsl)).join(' ')} ` };
}

// Physical pointer pixels from the window → page coordinates.
export const toPagePoint = (p: { x: number; y: number }, devicePixelRatio: number) => {
  const r = devicePixelRatio > 0 ? devicePixelRatio : 1;
  return { x: p.x / r, y: p.y / r };
};
