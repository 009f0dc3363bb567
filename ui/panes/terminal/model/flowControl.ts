// Keeps a terminal widget's backlog bounded: the session is paused once more
// than PAUSE_ABOVE characters wait to be drawn and resumed from the widget's
// write callback once fewer than RESUME_BELOW do. Both are several of the
// native side's messages (up to 512 KiB each), so the widget still has
// plenty to parse while the resume makes its way to the session and its
// output back. A pane that goes away while it holds the session paused
// resumes it, so a session is never left stuck.
//
// Output can still outrun the pause (what was on its way when it was asked
// for). The widget drops writes outright past its own limit, so beyond
// WIDGET_LIMIT characters the text waits here and is handed on, in order,
// as the widget catches up.

export const PAUSE_ABOVE = 2_000_000;
export const RESUME_BELOW = 524_288;
export const WIDGET_LIMIT = 4_000_000;

export interface FlowTarget {
  // Hands text to the widget; `drawn` runs once the widget has parsed it.
  write(text: string, drawn: () => void): void;
  pause(): void;
  resume(): void;
}

export class FlowControl {
  #queued = 0;
  #inWidget = 0;
  #waiting: string[] = [];
  #paused = false;
  #disposed = false;

  constructor(private readonly target: FlowTarget) {}

  get queued(): number {
    return this.#queued;
  }

  get paused(): boolean {
    return this.#paused;
  }

  push(text: string): void {
    if (this.#disposed) return;
    this.#queued += text.length;
    if (!this.#paused && this.#queued > PAUSE_ABOVE) {
      this.#paused = true;
      this.target.pause();
    }
    if (this.#waiting.length > 0 || this.#inWidget + text.length > WIDGET_LIMIT && this.#inWidget > 0) {
      this.#waiting.push(text);
      return;
    }
    this.#hand(text);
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

  #hand(text: string): void {
    const length = text.length;
    this.#inWidget += length;
    this.target.write(text, () => {
      this.#queued -= length;
      this.#inWidget -= length;
      if (this.#disposed) return;
      while (this.#waiting.length > 0 && (this.#inWidget === 0 || this.#inWidget + this.#waiting[0]!.length <= WIDGET_LIMIT)) {
        this.#hand(this.#waiting.shift()!);
      }
      if (this.#paused && this.#queued < RESUME_BELOW) {
        this.#paused = false;
        this.target.resume();
      }
    });
  }
}
