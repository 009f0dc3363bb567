// One output budget per frame for every terminal pane of the page, so a key's
// echo is never stuck behind other panes' floods:
//
// - while nobody types, each message goes to its widget whole, as it came;
// - while someone types, output reaches the widgets in slices (views of the
//   messages, not copies), at most two in a widget at once (the second
//   keeps its parser busy while the first finishes, and no slice is so big
//   that it holds the page up);
// - the panes with input in the last second are served first and at once;
// - while some pane had input, the others get output only every few frames,
//   one of them per such frame, by turns, with a few milliseconds of parsing
//   (measured as the widgets' parse rate) for each frame it waited. A widget
//   that is handed output redraws in the next frame, and a frame that redraws
//   several flooding widgets can take tens of milliseconds; so most frames
//   redraw only what was typed, and a key that comes meanwhile waits for at
//   most one flooding pane's redraw. Every waiting pane still gets its turn,
//   so none starves;
// - such a turn comes after a typed key's echo has been parsed (or has not
//   come within ECHO_WAIT_MS), a frame later, so the flooding pane's parse
//   and redraw fall into the pause before the next key instead of in front
//   of this key's echo; each key opens one turn at most.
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
  // Hands bytes to the widget; `parsed` runs once it has parsed all of them.
  write(data: Uint8Array, parsed: () => void): void;
}

export interface PaneOutput {
  // Queues bytes for the widget; `parsed` runs once the widget has parsed them.
  push(data: Uint8Array, parsed?: () => void): void;
  // The pane just had input (a key, a paste): serve it first for a while.
  noteInput(): void;
  // Bytes queued here, not yet handed to the widget.
  readonly waiting: number;
  dispose(): void;
}

export const RECENT_INPUT_MS = 1000;

// How the others are served while someone types.
export interface TypingShare {
  everyFrames: number; // one frame in this many hands output to one of them
  parseMs: number; // that pane's parse time on its turn
  afterEcho: boolean; // that turn waits for a typed key's echo (see above)
}
export const TYPING_SHARE: TypingShare = { everyFrames: 16, parseMs: 5, afterEcho: true };
// A key whose echo has not been parsed within this long opens the others'
// turn anyway (a key that echoes nothing).
export const ECHO_WAIT_MS = 50;
// Bytes per slice while someone types: writes much smaller than this cost
// the widget throughput, much larger ones hold the page up when a key comes.
export const SLICE = 262_144;
export const MIN_SLICE = 2_048; // the least a waiting pane gets on its turn
export const SLICES_IN_WIDGET = 2;
export const START_RATE = 4_000; // bytes parsed per millisecond until measured
const RATE_SAMPLE_BYTES = 65_536; // enough parsing to update the rate from
const RATE_WEIGHT = 0.3;

interface Chunk {
  data: Uint8Array;
  offset: number;
  parsed?: () => void;
}

class Pane implements PaneOutput {
  chunks: Chunk[] = [];
  waiting = 0;
  inWidget = 0; // slices handed and not parsed yet
  lastInput = Number.NEGATIVE_INFINITY;
  disposed = false;

  constructor(private readonly scheduler: OutputScheduler, readonly widget: OutputWidget) {}

  push(data: Uint8Array, parsed?: () => void): void {
    if (this.disposed) return;
    this.chunks.push({ data, offset: 0, parsed });
    this.waiting += data.length;
    this.scheduler.pump();
  }

  noteInput(): void {
    this.lastInput = this.scheduler.clock.now();
    this.scheduler.awaitEcho(this.lastInput);
  }

  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    this.chunks = [];
    this.waiting = 0;
    this.scheduler.remove(this);
  }

  // The front message whole (`limit` null), or up to `limit` bytes off the
  // front of the queue as views of the messages, with the callbacks of the
  // messages it finishes. The widget's decoder joins a character cut
  // between two pieces.
  take(limit: number | null): { pieces: Uint8Array[]; parsed: (() => void)[] } {
    const pieces: Uint8Array[] = [];
    const parsed: (() => void)[] = [];
    let left = limit ?? Number.POSITIVE_INFINITY;
    while (this.chunks.length > 0 && left > 0) {
      const chunk = this.chunks[0]!;
      const rest = chunk.data.length - chunk.offset;
      if (rest > left) {
        pieces.push(chunk.data.subarray(chunk.offset, chunk.offset + left));
        this.waiting -= left;
        chunk.offset += left;
        break;
      }
      pieces.push(chunk.offset === 0 ? chunk.data : chunk.data.subarray(chunk.offset));
      this.waiting -= rest;
      left -= rest;
      this.chunks.shift();
      if (chunk.parsed) parsed.push(chunk.parsed);
      if (limit === null) break;
    }
    return { pieces, parsed };
  }
}

export class OutputScheduler {
  #panes: Pane[] = [];
  #frames = 0; // frames since another pane was last served while someone typed
  #served: Pane | null = null; // the other pane whose turn this frame is, while someone types
  #lastServed: Pane | null = null;
  #left = 0; // of #served's budget
  #frameRequested = false;
  #rate = START_RATE;
  #inWidget = 0; // slices of all panes in their widgets
  #busySince = 0;
  #busyMs = 0;
  #parsedBytes = 0;
  #pumping = false;
  #frameNumber = 0;
  #echoAwaitedSince: number | null = null; // a typed key's echo is not parsed yet
  #turnFrom = Number.POSITIVE_INFINITY; // the frame from which the others' turn may come

  // `share` is fixed in use; the benchmark changes it to compare.
  constructor(readonly clock: FrameClock, public share: TypingShare = TYPING_SHARE) {}

  add(widget: OutputWidget): PaneOutput {
    const pane = new Pane(this, widget);
    this.#panes.push(pane);
    return pane;
  }

  // Bytes per millisecond the widgets parse, as last measured.
  get rate(): number {
    return this.#rate;
  }

  remove(pane: Pane): void {
    this.#panes = this.#panes.filter((p) => p !== pane);
    if (this.#served === pane) this.#served = null;
    if (this.#lastServed === pane) this.#lastServed = null;
  }

  // A key was typed at `at`: the others' next turn waits for its echo.
  awaitEcho(at: number): void {
    this.#echoAwaitedSince = at;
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
    const someoneTypes = this.#panes.some((p) => this.#typing(p, now));
    let handed = true;
    while (handed) {
      handed = false;
      // Typing panes first, the latest input first.
      const order = [...this.#panes].sort((a, b) => Number(this.#typing(b, now)) - Number(this.#typing(a, now)) || b.lastInput - a.lastInput);
      for (const pane of order) {
        if (pane.waiting === 0 || pane.inWidget >= SLICES_IN_WIDGET) continue;
        let size: number | null = someoneTypes ? SLICE : null;
        if (someoneTypes && !this.#typing(pane, now)) {
          if (pane !== this.#served) continue;
          size = Math.min(this.#left, SLICE);
          if (size <= 0) continue;
        }
        this.#hand(pane, size);
        handed = true;
      }
    }
  }

  #typing(pane: Pane, now: number): boolean {
    return now - pane.lastInput < RECENT_INPUT_MS;
  }

  // One slice, or one whole message (`size` null), into the pane's widget:
  // a slice of several messages goes as one write per message.
  #hand(pane: Pane, size: number | null): void {
    const { pieces, parsed } = pane.take(size);
    const length = pieces.reduce((sum, piece) => sum + piece.length, 0);
    const echo = this.#echoAwaitedSince !== null && pane.lastInput >= this.#echoAwaitedSince;
    if (pane === this.#served) this.#left -= length;
    pane.inWidget += 1;
    if (this.#inWidget++ === 0) this.#busySince = this.clock.now();
    const done = () => {
      pane.inWidget -= 1;
      this.#parsedBytes += length;
      if (--this.#inWidget === 0) this.#busyMs += this.clock.now() - this.#busySince;
      if (echo && this.#echoAwaitedSince !== null) this.#echoCame();
      for (const finished of parsed) finished();
      if (!pane.disposed) this.pump();
    };
    const last = pieces.length - 1;
    pieces.forEach((piece, i) => pane.widget.write(piece, i === last ? done : () => {}));
  }

  #requestFrame(): void {
    if (this.#frameRequested) return;
    this.#frameRequested = true;
    this.clock.nextFrame(() => {
      this.#frameRequested = false;
      this.#frame();
    });
  }

  // The others' turn may come from the frame after the one that draws the
  // echo; for an overdue echo, at once.
  #echoCame(from = this.#frameNumber + 2): void {
    this.#echoAwaitedSince = null;
    this.#turnFrom = from;
  }

  #turnAllowed(now: number): boolean {
    if (!this.share.afterEcho) return true;
    if (this.#echoAwaitedSince !== null && now - this.#echoAwaitedSince >= ECHO_WAIT_MS) this.#echoCame(this.#frameNumber);
    return this.#frameNumber >= this.#turnFrom;
  }

  #frame(): void {
    const now = this.clock.now();
    this.#measure(now);
    this.#served = null;
    this.#left = 0;
    this.#frames += 1;
    this.#frameNumber += 1;
    if (this.#frames >= this.share.everyFrames && this.#turnAllowed(now)) {
      const next = this.#nextOther(now);
      if (next) {
        this.#served = next;
        this.#lastServed = next;
        this.#left = Math.max(Math.round(this.#rate * this.share.parseMs), MIN_SLICE);
        this.#frames = 0;
        this.#turnFrom = Number.POSITIVE_INFINITY; // the next turn waits for the next key's echo
      }
    }
    this.pump();
  }

  // The waiting pane without recent input after the one served last, in the
  // order the panes were added.
  #nextOther(now: number): Pane | null {
    const start = this.#lastServed ? this.#panes.indexOf(this.#lastServed) + 1 : 0;
    for (let i = 0; i < this.#panes.length; i++) {
      const pane = this.#panes[(start + i) % this.#panes.length]!;
      if (pane.waiting > 0 && !this.#typing(pane, now)) return pane;
    }
    return null;
  }

  // The rate from the parsing since the last update: bytes over the time
  // some widget had output to parse.
  #measure(now: number): void {
    let busy = this.#busyMs;
    if (this.#inWidget > 0) busy += now - this.#busySince;
    if (this.#parsedBytes < RATE_SAMPLE_BYTES) return;
    const sample = this.#parsedBytes / Math.max(busy, 1);
    this.#rate = this.#rate * (1 - RATE_WEIGHT) + sample * RATE_WEIGHT;
    this.#parsedBytes = 0;
    this.#busyMs = 0;
    if (this.#inWidget > 0) this.#busySince = now;
  }
}
