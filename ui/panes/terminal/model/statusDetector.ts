// A terminal pane's status from its output: output means the program works
// ("thinking"); 700 ms of quiet means it waits for the user ("awaiting") or
// is simply done ("idle"). Only the last 4,000 characters are kept.

import { isAwaitingPrompt } from './promptDetection';
import { realTimers, type Timers } from '../../../base/model/timers';

export type TerminalStatus = 'thinking' | 'awaiting' | 'idle';

export const QUIET_MS = 700;
export const OUTPUT_TAIL_CHARS = 4000;

export class StatusDetector {
  #status: string;
  #tail = '';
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

  onOutput(text: string): void {
    if (this.#stopped) return;
    // A long text alone is cut, not joined first: joining would copy all of
    // a flood's message just to keep its end.
    this.#tail = text.length >= OUTPUT_TAIL_CHARS
      ? text.slice(-OUTPUT_TAIL_CHARS)
      : (this.#tail + text).slice(-OUTPUT_TAIL_CHARS);
    this.#set('thinking');
    if (this.#quiet !== null) this.timers.clearTimeout(this.#quiet);
    this.#quiet = this.timers.setTimeout(() => {
      this.#quiet = null;
      this.#set(isAwaitingPrompt(this.#tail) ? 'awaiting' : 'idle');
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
