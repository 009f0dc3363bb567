// In the test-mode program only (where the window tests' hook exists), the
// window tests read what a terminal pane shows: its buffer as text and how
// many characters of output it has taken in.

import { terminalOf } from './terminalRegistry';

export interface TerminalTestReader {
  text(blockId: string): string | null;
  outputLength(blockId: string): number | null;
}

declare global {
  interface Window {
    __zarnTestTerminals?: TerminalTestReader;
  }
}

export function exposeTerminalsToTests(): boolean {
  if (typeof window === 'undefined' || !window.__zarnTest) return false;
  window.__zarnTestTerminals = Object.freeze({
    text: (blockId: string) => terminalOf(blockId)?.bufferText() ?? null,
    outputLength: (blockId: string) => terminalOf(blockId)?.outputLength() ?? null,
  });
  return true;
}
