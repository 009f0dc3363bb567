// One output budget per frame for every terminal pane of the page, so a key's
// echo is never stuck behind other panes' floods:
//
// - text reaches a widget in slices, at most two in it at once (the second
//   keeps its parser busy while the first finishes, and no slice is so big
//   that it holds the page up);
// - while some pane had input in the last second, the others share a budget
//   of a few milliseconds of parsing per frame, measured as the widgets'
//   parse rate; the panes with recent input are served first and always;
// - every pane with text waiting gets at least one small slice per frame, and
//   the panes take turns at the head of the order, so none starves.
//
// With nobody typing there is no budget: the widgets parse at their own
// speed. (A budget per frame then would tie the rate to the frame rate, and
// a page that draws few frames under load would starve its own widgets.)

export interface FrameClock {
  now(): number;
  // Runs `run` once, at the page's next frame.
  nextFrame(run: () => void): void;
}

export interface OutputWidget {
  // Hands text to the widget; `parsed` runs once it has parsed all of it.
  write(text: string, parsed: () => void): void;
}

export interface PaneOutput {
  // Queues text for the widget; `parsed` runs once the widget has parsed it.
  push(text: string, parsed?: () => void): void;
  // The pane just had input (a key, a paste): serve it first for a while.
  noteInput(): void;
  // Characters queued here, not yet handed to the widget.
  readonly waiting: number;
  dispose(): void;
}

export const RECENT_INPUT_MS = 1000;
export const TYPING_FRAME_MS = 5; // parse time per frame for the others while someone types
// Characters per slice: writes much smaller than this cost the widget
// throughput, much larger ones hold the page up when a key comes.
export const SLICE = 262_144;
export const MIN_SLICE = 2_048; // the least a waiting pane gets per frame
export const SLICES_IN_WIDGET = 2;
export const START_RATE = 4_000; // characters parsed per millisecond until measured
const RATE_SAMPLE_CHARS = 65_536; // enough parsing to update the rate from
const RATE_WEIGHT = 0.3;

interface Chunk {
  text: string;
  offset: number;
  parsed?: () => void;
}

class Pane implements PaneOutput {
  chunks: Chunk[] = [];
  waiting = 0;
  inWidget = 0; // slices handed and not parsed yet
  lastInput = Number.NEGATIVE_INFINITY;
  servedInFrame = false;
  disposed = false;

  constructor(private readonly scheduler: OutputScheduler, readonly widget: OutputWidget) {}

  push(text: string, parsed?: () => void): void {
    if (this.disposed) return;
    this.chunks.push({ text, offset: 0, parsed });
    this.waiting += text.length;
    this.scheduler.pump();
  }

  noteInput(): void {
    this.lastInput = this.scheduler.clock.now();
  }

  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    this.chunks = [];
    this.waiting = 0;
    this.scheduler.remove(this);
  }

  // Up to `limit` characters off the front of the queue (never half of a
  // surrogate pair), with the callbacks of the chunks it finishes.
  take(limit: number): { text: string; parsed: (() => void)[] } {
    const pieces: string[] = [];
    const parsed: (() => void)[] = [];
    let left = limit;
    while (this.chunks.length > 0) {
      const chunk = this.chunks[0]!;
      const rest = chunk.text.length - chunk.offset;
      if (rest > left) {
        let end = chunk.offset + left;
        if (end > chunk.offset + 1 && isHighSurrogate(chunk.text.charCodeAt(end - 1))) end -= 1;
        if (end > chunk.offset) {
          pieces.push(chunk.text.slice(chunk.offset, end));
          this.waiting -= end - chunk.offset;
          chunk.offset = end;
        }
        break;
      }
      pieces.push(chunk.offset === 0 ? chunk.text : chunk.text.slice(chunk.offset));
      this.waiting -= rest;
      left -= rest;
      this.chunks.shift();
      if (chunk.parsed) parsed.push(chunk.parsed);
    }
    return { text: pieces.join(''), parsed };
  }
}

const isHighSurrogate = (code: number) => code >= 0xd800 && code <= 0xdbff;

export class OutputScheduler {
  #panes: Pane[] = [];
  #turn = 0; // which of the other panes heads the order this frame
  #left = 0; // of this frame's budget
  #frameRequested = false;
  #rate = START_RATE;
  #inWidget = 0; // slices of all panes in their widgets
  #busySince = 0;
  #busyMs = 0;
  #parsedChars = 0;
  #pumping = false;

  constructor(readonly clock: FrameClock) {
    this.#left = this.#budget();
  }

  add(widget: OutputWidget): PaneOutput {
    const pane = new Pane(this, widget);
    this.#panes.push(pane);
    return pane;
  }

  // Characters per millisecond the widgets parse, as last measured.
  get rate(): number {
    return this.#rate;
  }

  remove(pane: Pane): void {
    this.#panes = this.#panes.filter((p) => p !== pane);
  }

  // Hands out what the budget allows now; asks for a frame for the rest.
  pump(): void {
    if (this.#pumping) return; // a widget that parsed at once calls back in here
    this.#pumping = true;
    try {
      this.#handOut();
    } finally {
      this.#pumping = false;
    }
    if (this.#panes.some((p) => p.waiting > 0)) this.#requestFrame();
  }

  #handOut(): void {
    const now = this.clock.now();
    let handed = true;
    while (handed) {
      handed = false;
      const order = this.#order(now);
      const others = order.filter((p) => !this.#typing(p, now) && p.waiting > 0 && p.inWidget < SLICES_IN_WIDGET).length;
      for (const pane of order) {
        if (pane.waiting === 0 || pane.inWidget >= SLICES_IN_WIDGET) continue;
        let share: number;
        if (this.#typing(pane, now)) share = Math.max(this.#left, SLICE);
        else if (!pane.servedInFrame) share = Math.max(Math.ceil(this.#left / Math.max(others, 1)), MIN_SLICE);
        else share = Math.ceil(this.#left / Math.max(others, 1));
        const size = Math.min(share, SLICE);
        if (size <= 0) continue;
        this.#hand(pane, size);
        handed = true;
      }
    }
  }

  // Panes with recent input first, the latest input first; then the others,
  // from this frame's turn on.
  #order(now: number): Pane[] {
    const typing = this.#panes.filter((p) => this.#typing(p, now)).sort((a, b) => b.lastInput - a.lastInput);
    const others = this.#panes.filter((p) => !this.#typing(p, now));
    const start = others.length > 0 ? this.#turn % others.length : 0;
    return [...typing, ...others.slice(start), ...others.slice(0, start)];
  }

  #typing(pane: Pane, now: number): boolean {
    return now - pane.lastInput < RECENT_INPUT_MS;
  }

  #hand(pane: Pane, size: number): void {
    const { text, parsed } = pane.take(size);
    pane.servedInFrame = true;
    this.#left -= text.length;
    pane.inWidget += 1;
    if (this.#inWidget++ === 0) this.#busySince = this.clock.now();
    pane.widget.write(text, () => {
      pane.inWidget -= 1;
      this.#parsedChars += text.length;
      if (--this.#inWidget === 0) this.#busyMs += this.clock.now() - this.#busySince;
      for (const done of parsed) done();
      if (!pane.disposed) this.pump();
    });
  }

  #requestFrame(): void {
    if (this.#frameRequested) return;
    this.#frameRequested = true;
    this.clock.nextFrame(() => {
      this.#frameRequested = false;
      this.#frame();
    });
  }

  #frame(): void {
    const now = this.clock.now();
    this.#measure(now);
    this.#left = this.#budget();
    this.#turn += 1;
    for (const pane of this.#panes) pane.servedInFrame = false;
    this.pump();
  }

  // The rate from the parsing since the last update: characters over the
  // time some widget had text to parse.
  #measure(now: number): void {
    let busy = this.#busyMs;
    if (this.#inWidget > 0) busy += now - this.#busySince;
    if (this.#parsedChars < RATE_SAMPLE_CHARS) return;
    const sample = this.#parsedChars / Math.max(busy, 1);
    this.#rate = this.#rate * (1 - RATE_WEIGHT) + sample * RATE_WEIGHT;
    this.#parsedChars = 0;
    this.#busyMs = 0;
    if (this.#inWidget > 0) this.#busySince = now;
  }

  #budget(): number {
    const now = this.clock.now();
    const someoneTypes = this.#panes.some((p) => this.#typing(p, now));
    return someoneTypes ? Math.round(this.#rate * TYPING_FRAME_MS) : Number.POSITIVE_INFINITY;
  }
}
