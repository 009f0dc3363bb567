// What the terminal widget's parser does beyond the standard: programs may
// not erase the saved lines (CSI 3 J), the shell reports its folder (OSC 7)
// and programs may put text on the clipboard (OSC 52, writes only).

import { base64Bytes, strictUtf8 } from '../../../base/model/bytes';

export const CLIPBOARD_TEXT_LIMIT = 1024 * 1024;

// The slice of the widget's parser the hooks use (the same in the browser
// widget and the headless one).
export interface ParserLike {
  registerCsiHandler(id: { final: string }, handler: (params: (number | number[])[]) => boolean): { dispose(): void };
  registerOscHandler(ident: number, handler: (data: string) => boolean): { dispose(): void };
}

export interface ParserHookActions {
  folderChanged(path: string): void;
  copyToClipboard(text: string): void;
}

// The folder an OSC 7 payload names, or null when it names none.
export function osc7Folder(payload: string): string | null {
  const match = /^file:\/\/[^/]*(\/.+)$/.exec(payload);
  if (!match) return null;
  let path: string;
  try {
    path = decodeURIComponent(match[1]!);
  } catch {
    return null;
  }
  if (/^\/[A-Za-z]:/.test(path)) return path.slice(1).replace(/\//g, '\\');
  return path;
}

// The text an OSC 52 payload writes to the clipboard, or null for a read
// request, an empty, oversized or undecodable one.
export function osc52Text(payload: string): string | null {
  const separator = payload.indexOf(';');
  if (separator < 0) return null;
  const data = payload.slice(separator + 1);
  if (data === '?' || data.length > Math.ceil(CLIPBOARD_TEXT_LIMIT / 3) * 4) return null;
  try {
    const bytes = base64Bytes(data);
    if (bytes.length > CLIPBOARD_TEXT_LIMIT) return null;
    const text = strictUtf8(bytes);
    return text === '' ? null : text;
  } catch {
    return null;
  }
}

const firstParam = (params: (number | number[])[]): number | undefined => {
  const first = params[0];
  return Array.isArray(first) ? first[0] : first;
};

export function installParserHooks(parser: ParserLike, actions: ParserHookActions): () => void {
  const hooks = [
    // Returning true ends the sequence here; every other erase goes on.
    parser.registerCsiHandler({ final: 'J' }, (params) => firstParam(params) === 3),
    parser.registerOscHandler(7, (payload) => {
      const folder = osc7Folder(payload);
      if (folder !== null) actions.folderChanged(folder);
      return false;
    }),
    parser.registerOscHandler(52, (payload) => {
      const text = osc52Text(payload);
      if (text !== null) actions.copyToClipboard(text);
      return true;
    }),
  ];
  return () => hooks.forEach((hook) => hook.dispose());
}
