// Smooth scrolling animates each scroll over several frames, and while output
// streams every one of those frames redraws the whole widget: the widget then
// parses far less per second. So it is off while output streams and comes
// back once the output has been quiet for a moment, for the wheel. It comes
// back in a frame, after the widget's own frame work queued before it (the
// scroll area's sync after a resize): on a loaded page the quiet timer can
// fire before that frame, and a sync with smooth scrolling on animates the
// view away from its rows, which then shows blank.

export const SMOOTH_SCROLL_MS = 80;
export const STREAM_QUIET_MS = 250;

export interface ScrollTimers {
  now(): number;
  after(ms: number, run: () => void): () => void; // returns the cancel
  // Runs `run` in the next animation frame; returns the cancel.
  frame(run: () => void): () => void;
}

export class ScrollWhileStreaming {
  #streaming = false;
  #lastOutput = 0;
  #cancel: (() => void) | null = null;

  constructor(
    private readonly setSmoothScroll: (ms: number) => void,
    private readonly timers: ScrollTimers,
  ) {}

  get streaming(): boolean {
    return this.#streaming;
  }

  onOutput(): void {
    this.#lastOutput = this.timers.now();
    if (this.#streaming) return;
    this.#streaming = true;
    this.setSmoothScroll(0);
    this.#wait(STREAM_QUIET_MS);
  }

  dispose(): void {
    this.#cancel?.();
    this.#cancel = null;
  }

  #wait(ms: number): void {
    this.#cancel = this.timers.after(ms, () => {
      this.#cancel = null;
      const quiet = this.timers.now() - this.#lastOutput;
      if (quiet < STREAM_QUIET_MS) {
        this.#wait(STREAM_QUIET_MS - quiet);
        return;
      }
      this.#cancel = this.timers.frame(() => {
        this.#cancel = null;
        // Output (or a fit) since the timer: wait for quiet again.
        if (this.timers.now() - this.#lastOutput < STREAM_QUIET_MS) {
          this.#wait(STREAM_QUIET_MS - (this.timers.now() - this.#lastOutput));
          return;
        }
        this.#streaming = false;
        this.setSmoothScroll(SMOOTH_SCROLL_MS);
      });
    });
  }
}
