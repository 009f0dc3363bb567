// Keeps a terminal widget's backlog bounded: the session is paused once more
// than 100,000 characters wait to be drawn and resumed from the widget's
// write callback once fewer than 10,000 do. A pane that goes away while it
// holds the session paused resumes it, so a session is never left stuck.

export const PAUSE_ABOVE = 100_000;
export const RESUME_BELOW = 10_000;

export interface FlowTarget {
  // Hands text to the widget; `drawn` runs once the widget has parsed it.
  write(text: string, drawn: () => void): void;
  pause(): void;
  resume(): void;
}

export class FlowControl {
  #queued = 0;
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
    const length = text.length;
    this.#queued += length;
    if (!this.#paused && this.#queued > PAUSE_ABOVE) {
      this.#paused = true;
      this.target.pause();
    }
    this.target.write(text, () => {
      this.#queued -= length;
      if (this.#paused && !this.#disposed && this.#queued < RESUME_BELOW) {
        this.#paused = false;
        this.target.resume();
      }
    });
  }

  dispose(): void {
    if (this.#disposed) return;
    this.#disposed = true;
    if (this.#paused) {
      this.#paused = false;
      this.target.resume();
    }
  }
}
