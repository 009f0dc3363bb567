import { describe, expect, it } from 'vitest';
import {
  ECHO_WAIT_MS, MIN_SLICE, OutputScheduler, RECENT_INPUT_MS, SLICE, SLICES_IN_WIDGET, START_RATE,
  type FrameClock, type PaneOutput, type TypingShare,
} from './outputScheduler';

// A frame clock the test advances by hand.
function fakeClock() {
  let now = 0;
  let waiting: (() => void)[] = [];
  const clock: FrameClock = { now: () => now, nextFrame: (run) => void waiting.push(run) };
  return {
    clock,
    advance: (ms: number) => void (now += ms),
    frame(ms = 16) {
      now += ms;
      const runs = waiting;
      waiting = [];
      runs.forEach((run) => run());
    },
    framesAsked: () => waiting.length,
  };
}

const bytes = (text: string) => new TextEncoder().encode(text);

// A widget that parses when told to (or at once), and records what it got.
function fakeWidget(log: string[], name: string, parseAtOnce = false) {
  const unparsed: (() => void)[] = [];
  const slices: Uint8Array[] = [];
  return {
    slices,
    unparsed,
    text() {
      const decoder = new TextDecoder();
      return slices.map((slice) => decoder.decode(slice, { stream: true })).join('') + decoder.decode();
    },
    parseAll() {
      while (unparsed.length > 0) unparsed.shift()!();
    },
    write(data: Uint8Array, parsed: () => void) {
      slices.push(data);
      log.push(name);
      if (parseAtOnce) parsed();
      else unparsed.push(parsed);
    },
  };
}

type Widget = ReturnType<typeof fakeWidget>;

const SHARE: TypingShare = { everyFrames: 3, parseMs: 5, afterEcho: false };

function setup(names: string[], parseAtOnce = false, share = SHARE) {
  const frames = fakeClock();
  const scheduler = new OutputScheduler(frames.clock, share);
  const log: string[] = [];
  const widgets: Record<string, Widget> = {};
  const panes: Record<string, PaneOutput> = {};
  for (const name of names) {
    widgets[name] = fakeWidget(log, name, parseAtOnce);
    panes[name] = scheduler.add(widgets[name]);
  }
  const parseAll = () => Object.values(widgets).forEach((w) => w.parseAll());
  return { frames, scheduler, log, widgets, panes, parseAll };
}

const floodText = (chars: number, mark = 'y') => `${mark}\n`.repeat(Math.ceil(chars / 2)).slice(0, chars);
const flood = (chars: number, mark = 'y') => bytes(floodText(chars, mark));
const handedIn = (w: Widget, from: number) => w.slices.slice(from).reduce((n, s) => n + s.length, 0);

describe('OutputScheduler', () => {
  it('serves a pane with recent input first and at once, while three others flood past the budget', () => {
    const { frames, log, widgets, panes, parseAll } = setup(['a', 'b', 'c', 'typing']);
    for (const name of ['a', 'b', 'c']) panes[name]!.push(flood(4_000_000));
    panes.typing!.noteInput();
    frames.frame();
    parseAll();
    frames.frame(); // the others have used this frame's budget
    log.length = 0;

    panes.typing!.push(bytes('x'));
    expect(log).toEqual(['typing']);
    expect(widgets.typing!.text()).toBe('x');

    parseAll();
    log.length = 0;
    panes.typing!.push(bytes('y'));
    frames.frame();
    expect(log[0]).toBe('typing');
  });

  it('while a pane types, one other pane per few frames gets a few milliseconds of parsing; idle, they parse at their own pace with no frame', () => {
    const { frames, scheduler, widgets, panes, parseAll } = setup(['a', 'b', 'c', 'typing']);
    panes.typing!.noteInput();
    for (const name of ['a', 'b', 'c']) panes[name]!.push(flood(8_000_000));
    frames.frame();
    parseAll();
    const handed = () => ['a', 'b', 'c'].map((name) => handedIn(widgets[name]!, 0));
    const perFrame: number[][] = [];
    for (let frame = 0; frame < 4 * SHARE.everyFrames; frame++) {
      const before = handed();
      frames.frame(5); // quick frames, so the parse rate the budget is made of stays near its start
      const budget = Math.max(scheduler.rate * SHARE.parseMs, MIN_SLICE);
      parseAll(); // parsing what was handed lets the budget, not the widget, be the limit
      perFrame.push(handed().map((n, i) => n - before[i]!));
      const served = perFrame.at(-1)!.filter((n) => n > 0);
      expect(served.length, `panes served in frame ${frame}`).toBeLessThanOrEqual(1);
      for (const n of served) expect(n).toBeLessThanOrEqual(Math.ceil(budget));
    }
    const servingFrames = perFrame.filter((counts) => counts.some((n) => n > 0)).length;
    expect(servingFrames).toBe(4);

    frames.advance(RECENT_INPUT_MS);
    frames.frame();
    for (let i = 0; i < 200; i++) parseAll(); // no frame comes: idle, only the widgets' pace counts
    expect(handed()).toEqual([8_000_000, 8_000_000, 8_000_000]);
  });

  it('never lets a flooding pane starve while another types and floods too: the others take turns and all their text arrives in order', () => {
    const { frames, log, widgets, panes, parseAll } = setup(['a', 'b', 'c', 'typing']);
    const sources: Record<string, string> = {};
    panes.typing!.noteInput();
    for (const name of ['a', 'b', 'c']) {
      sources[name] = floodText(2_000_000, name);
      panes[name]!.push(bytes(sources[name]!));
    }
    const turns: string[] = [];
    for (let frame = 0; frame < 2_000 && ['a', 'b', 'c'].some((name) => panes[name]!.waiting > 0); frame++) {
      frames.advance(RECENT_INPUT_MS / 4);
      panes.typing!.noteInput();
      panes.typing!.push(flood(200_000, 't')); // the typing pane floods too
      log.length = 0;
      frames.frame();
      turns.push(...log.filter((name) => name !== 'typing'));
      parseAll();
    }
    expect(turns.slice(0, 6)).toEqual(['a', 'b', 'c', 'a', 'b', 'c']);
    for (const name of ['a', 'b', 'c']) expect(widgets[name]!.text()).toBe(sources[name]);
  });

  // Pane a's messages: one cut into slices, one empty, a 4-byte character
  // in one that a slice may cut (the widget's decoder joins it).
  const messages = () => [flood(SLICE * 3 + 17, 'p'), bytes('short'), bytes(''), bytes(`emoji ${'😀'.repeat(SLICE / 4)}`), flood(5, 'q')];

  it('while nobody types, hands each message whole, as the same bytes, and calls each one\'s callback once it is parsed', () => {
    const { frames, widgets, panes, parseAll } = setup(['a']);
    const parsed: number[] = [];
    const sent = messages();
    sent.forEach((data, i) => panes.a!.push(data, () => void parsed.push(i)));
    expect(widgets.a!.unparsed.length).toBeLessThanOrEqual(SLICES_IN_WIDGET);
    for (let i = 0; i < 20 && (panes.a!.waiting > 0 || widgets.a!.unparsed.length > 0); i++) {
      parseAll();
      frames.frame();
    }
    expect(widgets.a!.slices).toHaveLength(sent.length);
    sent.forEach((data, i) => expect(widgets.a!.slices[i], `message ${i}`).toBe(data));
    expect(parsed).toEqual([0, 1, 2, 3, 4]);
  });

  it('while someone types, hands every byte once and in order, in slices that are views of the messages, each message\'s callback after its last slice', () => {
    const { frames, widgets, panes, parseAll } = setup(['a', 'b', 'typing']);
    const parsed: string[] = [];
    const sent = messages();
    panes.typing!.noteInput();
    sent.forEach((data, i) => panes.a!.push(data, () => void parsed.push(`a${i}`)));
    panes.b!.push(flood(SLICE * 5, 'b'), () => void parsed.push('b0'));
    for (let i = 0; i < 2_000 && (panes.a!.waiting > 0 || panes.b!.waiting > 0 || widgets.a!.unparsed.length > 0); i++) {
      if (i % 10 === 0) panes.typing!.noteInput();
      parseAll();
      frames.frame();
    }
    parseAll();
    expect(widgets.a!.text()).toBe(new TextDecoder().decode(Buffer.concat(sent)));
    expect(parsed.filter((p) => p.startsWith('a'))).toEqual(['a0', 'a1', 'a2', 'a3', 'a4']);
    expect(parsed).toContain('b0');
    expect(widgets.a!.slices.length).toBeGreaterThan(sent.length);
    for (const slice of widgets.a!.slices) {
      expect(slice.length).toBeLessThanOrEqual(SLICE);
      expect(sent.some((data) => data.buffer === slice.buffer), 'a view, not a copy').toBe(true);
    }
  });

  it('keeps at most two messages in a widget and asks for no frame once all is handed', () => {
    const { frames, widgets, panes } = setup(['a']);
    for (let i = 0; i < 10; i++) panes.a!.push(flood(SLICE));
    expect(widgets.a!.unparsed).toHaveLength(SLICES_IN_WIDGET);
    widgets.a!.unparsed.shift()!();
    expect(widgets.a!.unparsed).toHaveLength(SLICES_IN_WIDGET);
    for (let i = 0; i < 20; i++) {
      widgets.a!.parseAll();
      frames.frame();
    }
    expect(panes.a!.waiting).toBe(0);
    frames.frame();
    expect(frames.framesAsked()).toBe(0);
  });

  it('a pane that goes away is dropped with what it had waiting', () => {
    const { frames, widgets, panes, parseAll } = setup(['a', 'b']);
    panes.a!.push(flood(SLICE * 10));
    panes.b!.push(flood(SLICE * 10));
    panes.a!.dispose();
    const handedBefore = widgets.a!.slices.length;
    for (let i = 0; i < 20; i++) {
      parseAll();
      frames.frame();
    }
    expect(widgets.a!.slices.length).toBe(handedBefore);
    panes.a!.push(bytes('later'));
    expect(widgets.a!.slices.length).toBe(handedBefore);
    expect(handedIn(widgets.b!, 0)).toBe(SLICE * 10);
  });

  it('learns the widgets\' parse rate from the time they were busy', () => {
    const { frames, scheduler, widgets, panes } = setup(['a']);
    for (let i = 0; i < 40; i++) panes.a!.push(flood(SLICE / 8));
    for (let i = 0; i < 40; i++) {
      frames.advance(4); // 32,768 bytes in 4 ms: 8,192 per ms
      widgets.a!.unparsed.shift()?.();
      if (i % 4 === 3) frames.frame(0);
    }
    expect(scheduler.rate).toBeGreaterThan(START_RATE * 1.5);
  });
});

describe('OutputScheduler, the others\' turn after a typed key\'s echo', () => {
  const AFTER_ECHO: TypingShare = { everyFrames: 1, parseMs: 5, afterEcho: true };
  const others = ['a', 'b', 'c'];

  // Three panes flooding and one typed into, each frame 5 ms; answers in
  // which frames (counted from the key) some other pane was handed output.
  function typeOneKey(keyEchoes: { afterMs: number } | null, frameCount: number) {
    const { frames, log, panes, parseAll } = setup([...others, 'typing'], false, AFTER_ECHO);
    panes.typing!.noteInput();
    for (const name of others) panes[name]!.push(flood(4_000_000, name));
    frames.frame(5);
    parseAll();
    log.length = 0;
    const served: number[] = [];
    for (let frame = 1; frame <= frameCount; frame++) {
      if (keyEchoes && frame * 5 === keyEchoes.afterMs) {
        panes.typing!.push(bytes('x')); // handed at once, parsed below
        parseAll();
      }
      frames.frame(5);
      if (log.some((name) => name !== 'typing')) served.push(frame);
      log.length = 0;
      parseAll();
    }
    return served;
  }

  it.each([
    { what: 'waits while the echo is on its way, then comes a frame after the one that draws it', echo: { afterMs: 20 }, served: [5] },
    // The key came 5 ms before frame 1.
    { what: 'comes for a key that echoes nothing once the echo is overdue', echo: null, served: [ECHO_WAIT_MS / 5 - 1] },
    { what: 'comes once per key, not again until the next key', echo: { afterMs: 10 }, served: [3] },
  ])('$what', ({ echo, served }) => {
    expect(typeOneKey(echo, 40)).toEqual(served);
  });

  it('lets every flooding pane progress, by turns, while keys echo, and hands all of their text in order', () => {
    const { frames, widgets, panes, parseAll } = setup([...others, 'typing'], false, AFTER_ECHO);
    const sources = Object.fromEntries(others.map((name) => [name, floodText(4_000_000, name)]));
    panes.typing!.noteInput();
    for (const name of others) panes[name]!.push(bytes(sources[name]!));
    const turns: string[] = [];
    for (let key = 0; key < 2_000 && others.some((name) => panes[name]!.waiting > 0); key++) {
      panes.typing!.noteInput();
      frames.frame(5);
      panes.typing!.push(bytes('k'));
      for (let frame = 0; frame < 4; frame++) {
        const before = others.map((name) => widgets[name]!.slices.length);
        parseAll();
        frames.frame(5);
        // A turn's budget can take more than one frame's look to hand out.
        others.forEach((name, i) => widgets[name]!.slices.length > before[i]! && turns.at(-1) !== name && turns.push(name));
      }
    }
    parseAll();
    expect(turns.slice(0, 6)).toEqual(['a', 'b', 'c', 'a', 'b', 'c']);
    for (const name of others) expect(widgets[name]!.text()).toBe(sources[name]);
  });
});
