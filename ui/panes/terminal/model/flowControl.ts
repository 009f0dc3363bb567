// Keeps a terminal widget's backlog bounded: the session is paused once more
// than PAUSE_ABOVE bytes wait to be parsed and resumed from the widget's
// write callback once fewer than RESUME_BELOW do. The resume has to reach
// the session and its output come back (a round trip, then the native side's
// batch window) while the widget parses what is left: at a lower mark a
// fast widget ran dry on every resume, so RESUME_BELOW is several of the
// native side's messages (up to 512 KiB each). A pane that goes away while
// it holds the session paused resumes it, so a session is never left stuck.
//
// Output can still outrun the pause (what was on its way when it was asked
// for). The widget drops writes outright past its own limit, so beyond
// WIDGET_LIMIT bytes the output waits here and is handed on, in order,
// as the widget catches up.

export const PAUSE_ABOVE = 4_000_000;
export const RESUME_BELOW = 2_000_000;
export const WIDGET_LIMIT = 4_000_000;

export interface FlowLimits {
  pauseAbove: number;
  resumeBelow: number;
  widgetLimit: number;
}
export const FLOW_LIMITS: FlowLimits = { pauseAbove: PAUSE_ABOVE, resumeBelow: RESUME_BELOW, widgetLimit: WIDGET_LIMIT };

export interface FlowTarget {
  // Hands bytes to the widget; `drawn` runs once the widget has parsed them.
  write(data: Uint8Array, drawn: () => void): void;
  pause(): void;
  resume(): void;
}

export class FlowControl {
  #queued = 0;
  #inWidget = 0;
  #waiting: Uint8Array[] = [];
  #paused = false;
  #disposed = false;

  constructor(private readonly target: FlowTarget, private readonly limits: FlowLimits = FLOW_LIMITS) {}

  get queued(): number {
    return this.#queued;
  }

  get paused(): boolean {
    return this.#paused;
  }

  push(data: Uint8Array): void {
    if (this.#disposed) return;
    this.#queued += data.length;
    if (!this.#paused && this.#queued > this.limits.pauseAbove) {
      this.#paused = true;
      this.target.pause();
    }
    if (this.#waiting.length > 0 || this.#inWidget + data.length > this.limits.widgetLimit && this.#inWidget > 0) {
      this.#waiting.push(data);
      return;
    }
    this.#hand(data);
  }

  dispose(): void {
    if (this.#disposed) return;
    this.#disposed = true;
    this.#waiting = [];
    if (this.#paused) {
      this.#paused = false;
      this.target.resume();
    }
  }

  #hand(data: Uint8Array): void {
    const length = data.length;
    this.#inWidget += length;
    this.target.write(data, () => {
      this.#queued -= length;
      this.#inWidget -= length;
      if (this.#disposed) return;
      while (this.#waiting.length > 0 && (this.#inWidget === 0 || this.#inWidget + this.#waiting[0]!.length <= this.limits.widgetLimit)) {
        this.#hand(this.#waiting.shift()!);
      }
      if (this.#paused && this.#queued < this.limits.resumeBelow) {
        this.#paused = false;
        this.target.resume();
      }
    });
  }
}
