// How a terminal hands over an image pasted into it: the capture flow
// registers the handler (confirm first, or type at once) when it loads.

import type { Capture } from './captureStore';
import { hostLog } from '../../base/model/host';

let handler: ((shot: Capture, blockId: string) => void) | null = null;

export const setPasteImageHandler = (next: ((shot: Capture, blockId: string) => void) | null): void => { handler = next; };

export function pasteImageIntoTerminal(shot: Capture, blockId: string): void {
  if (handler) handler(shot, blockId);
  else hostLog.warn('no handler for a pasted image yet');
}
