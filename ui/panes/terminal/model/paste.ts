// Every paste into a terminal goes through here: the keys, the pane menu, the
// middle button, a pasted image's path and dropped files. A program that
// asked for bracketed paste gets the text between the paste markers, so a
// shell holds a pasted line until Enter and an agent sees one paste; an end
// marker inside the text would end the paste early and run the rest as typed
// keys, so it is taken out. A program that did not ask gets the text alone.

import type { TerminalRegistry } from '../../../base/model/terminalRegistry';
import { pasteText } from '../../../base/model/shellQuoting';
import type { SessionTyping } from './startQueue';

export const PASTE_START = '\x1b[200~';
export const PASTE_END = '\x1b[201~';

function withoutEndMarkers(text: string): string {
  let rest = text;
  // Taking one out can join its neighbours into another.
  while (rest.includes(PASTE_END)) rest = rest.split(PASTE_END).join('');
  return rest;
}

export function pasteData(text: string, bracketed: boolean): string {
  const lines = pasteText(text);
  return bracketed ? `${PASTE_START}${withoutEndMarkers(lines)}${PASTE_END}` : lines;
}

export interface PasteDeps {
  typing: Pick<SessionTyping, 'typeIntoSession'>;
  terminals: Pick<TerminalRegistry, 'terminalOf'>;
}

// Pastes `text` into the session `ptyId` of the pane `blockId`, as its
// program asked for; settles once written, or with the reason it was not.
export function pasteIntoPane(deps: PasteDeps, blockId: string, ptyId: string, text: string): Promise<void> {
  const bracketed = deps.terminals.terminalOf(blockId)?.bracketedPaste() ?? false;
  return deps.typing.typeIntoSession(ptyId, pasteData(text, bracketed));
}
