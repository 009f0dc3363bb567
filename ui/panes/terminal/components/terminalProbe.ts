// What the page's terminal registry offers of one pane: its widget's focus,
// selection and buffer, and for the window tests and the benchmark how many
// bytes of output arrived, the moments the next output arrives and is
// parsed, and a recording of the bytes handed to the widget.

import type { Terminal } from '@xterm/xterm';
import type { RegisteredTerminal } from '../../../base/model/terminalRegistry';
import { bufferText } from './terminalWidget';

export class OutputProbe {
  #arrived = 0;
  #recording: Uint8Array[] | null = null;
  #parsedWaiters: (() => void)[] = [];
  #arrivalWaiters: ((at: number) => void)[] = [];

  // A session message reached the page.
  arrived(data: Uint8Array): void {
    this.#arrived += data.length;
    if (this.#arrivalWaiters.length === 0) return;
    const waiting = this.#arrivalWaiters;
    const at = performance.now();
    this.#arrivalWaiters = [];
    waiting.forEach((resolve) => resolve(at));
  }

  // Bytes are handed to the widget to parse (kept as they are: nothing
  // writes into them after).
  handedOver(data: Uint8Array): void {
    this.#recording?.push(data);
  }

  // The widget parsed what it was handed.
  parsed(): void {
    if (this.#parsedWaiters.length === 0) return;
    const waiting = this.#parsedWaiters;
    this.#parsedWaiters = [];
    waiting.forEach((resolve) => resolve());
  }

  // The registry's entry for the pane; `pending` counts the output not parsed yet.
  entry(term: Terminal, pending: () => number): RegisteredTerminal {
    return {
      focus: () => term.focus(),
      getSelection: () => term.getSelection(),
      bracketedPaste: () => term.modes.bracketedPasteMode,
      bufferText: () => bufferText(term),
      outputLength: () => this.#arrived,
      pendingLength: pending,
      input: (data) => term.input(data),
      notice: (text) => term.write(`\r\n\x1b[31m${text.replace(/[\x00-\x1f\x7f]/g, ' ')}\x1b[0m\r\n`),
      nextOutputArrived: () => new Promise<number>((resolve) => void this.#arrivalWaiters.push(resolve)),
      nextOutputParsed: () => new Promise<void>((resolve) => void this.#parsedWaiters.push(resolve)),
      record: () => void (this.#recording = []),
      recorded: () => this.#recording ?? [],
    };
  }
}
