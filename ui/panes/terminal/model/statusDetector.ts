// A terminal pane's status from its output: output means the program works
// ("thinking"); 700 ms of quiet means it waits for the user ("awaiting") or
// is simply done ("idle"). Only the last 4,000 bytes are kept, and read as
// text only when the output has gone quiet.

import { isAwaitingPrompt } from './promptDetection';
import { realTimers, type Timers } from '../../../base/model/timers';

export type TerminalStatus = 'thinking' | 'awaiting' | 'idle';

export const QUIET_MS = 700;
export const OUTPUT_TAIL_BYTES = 4000;

const utf8 = new (globalThis as unknown as { TextDecoder: new () => { decode(data: Uint8Array): string } }).TextDecoder();

export class StatusDetector {
  #status: string;
  #tail: Uint8Array = new Uint8Array(0);
  #quiet: unknown = null;
  #stopped = false;

  constructor(
    initial: string | undefined,
    private readonly publish: (status: TerminalStatus) => void,
    private readonly timers: Timers = realTimers,
  ) {
    this.#status = initial ?? 'idle';
  }

  get status(): string {
    return this.#status;
  }

  onOutput(data: Uint8Array): void {
    if (this.#stopped) return;
    this.#tail = keepTail(this.#tail, data);
    this.#set('thinking');
    if (this.#quiet !== null) this.timers.clearTimeout(this.#quiet);
    this.#quiet = this.timers.setTimeout(() => {
      this.#quiet = null;
      this.#set(isAwaitingPrompt(utf8.decode(this.#tail)) ? 'awaiting' : 'idle');
    }, QUIET_MS);
  }

  // The user answered: the program has work again.
  onInput(): void {
    if (this.#status === 'awaiting') this.#set('thinking');
  }

  stop(): void {
    this.#stopped = true;
    if (this.#quiet !== null) this.timers.clearTimeout(this.#quiet);
    this.#quiet = null;
  }

  #set(status: TerminalStatus): void {
    if (this.#stopped || status === this.#status) return;
    this.#status = status;
    this.publish(status);
  }
}

// The newest OUTPUT_TAIL_BYTES of `tail` followed by `data`, copied: a long
// message alone is cut, not joined first.
function keepTail(tail: Uint8Array, data: Uint8Array): Uint8Array {
  if (data.length >= OUTPUT_TAIL_BYTES) return data.slice(data.length - OUTPUT_TAIL_BYTES);
  const kept = Math.min(tail.length, OUTPUT_TAIL_BYTES - data.length);
  const joined = new Uint8Array(kept + data.length);
  joined.set(tail.subarray(tail.length - kept));
  joined.set(data, kept);
  return joined;
}
