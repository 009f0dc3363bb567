// A web pane's native view in step with its placeholder, driven by fake
// animation frames and a recording `invoke`: what goes to the program, in
// which order, for the situations a user meets.

import { describe, expect, it } from 'vitest';
import { geometryOf, WebViewSync, type PaneRect } from './webViewSync';

type Answer = unknown | ((args: Record<string, unknown>) => unknown);

function harness(answers: Record<string, Answer> = {}) {
  const calls: [string, Record<string, unknown>][] = [];
  const frames: (() => void)[] = [];
  const logs: string[] = [];
  let rect: PaneRect | null = { left: 100, top: 40, width: 612, height: 406 };
  let hidden = false;
  const sync = new WebViewSync({
    id: 'w1',
    invoke: (cmd, args) => {
      calls.push([cmd, args]);
      const a = answers[cmd];
      const value = typeof a === 'function' ? (a as (x: Record<string, unknown>) => unknown)(args) : a;
      return value instanceof Error ? Promise.reject(value.message) : Promise.resolve(value ?? null);
    },
    measure: () => rect,
    documentHidden: () => hidden,
    requestFrame: (run) => frames.push(run),
    cancelFrame: (handle) => { frames[handle - 1] = () => {}; },
    log: (m) => logs.push(m),
  }, 'http://127.0.0.1:9/a');
  // Runs the frames due, then lets the answers come in, until quiet.
  const settle = async () => {
    for (let i = 0; i < 10; i += 1) {
      const due = frames.splice(0);
      due.forEach((run) => run());
      await new Promise((r) => setTimeout(r, 0));
      if (frames.length === 0) return;
    }
  };
  const names = () => calls.map(([cmd, args]) => (cmd === 'web_bounds' ? `bounds ${args.visible}${args.width === 0 ? ' zero' : ''}` : cmd));
  return {
    sync, calls, logs, settle, names,
    setRect: (r: PaneRect | null) => { rect = r; },
    setDocumentHidden: (h: boolean) => { hidden = h; },
    reset: () => calls.splice(0),
  };
}

describe('WebViewSync', () => {
  it('the view sits 6 px inside the placeholder', () => {
    expect(geometryOf({ left: 100, top: 40, width: 612, height: 406 })).toEqual({ x: 106, y: 40, width: 600, height: 400 });
    expect(geometryOf({ left: 0, top: 0, width: 5, height: 2 })).toEqual({ x: 6, y: 0, width: 1, height: 1 });
  });

  it('created under a modal: ensure, bounds hidden, then shown once the modal closes', async () => {
    const h = harness();
    h.sync.setVisibility({ hidden: false, obstructed: true });
    await h.settle();
    expect(h.names()).toEqual(['web_ensure', 'bounds false']);
    expect(h.calls[0]![1]).toEqual({ id: 'w1', url: 'http://127.0.0.1:9/a', x: 106, y: 40, width: 600, height: 400 });
    h.reset();
    h.sync.setVisibility({ hidden: false, obstructed: false });
    await h.settle();
    expect(h.names()).toEqual(['bounds false zero', 'bounds true']);
  });

  it('a workspace switch hides with a zero rectangle; back again shows without a new ensure', async () => {
    const h = harness();
    h.sync.setVisibility({ hidden: false, obstructed: false });
    await h.settle();
    h.reset();
    h.sync.setVisibility({ hidden: true, obstructed: false });
    await h.settle();
    expect(h.names()).toEqual(['bounds false zero', 'bounds false']);
    h.reset();
    h.sync.setVisibility({ hidden: false, obstructed: false });
    await h.settle();
    expect(h.names()).toEqual(['bounds false zero', 'bounds true']);
  });

  it('a hidden pane is never created', async () => {
    const h = harness();
    h.sync.setVisibility({ hidden: true, obstructed: false });
    h.sync.request();
    await h.settle();
    expect(h.names()).toEqual([]);
  });

  it('many requests in one frame make one pass; an unchanged rounded rectangle sends nothing', async () => {
    const h = harness();
    h.sync.setVisibility({ hidden: false, obstructed: false });
    await h.settle();
    h.reset();
    for (let i = 0; i < 5; i += 1) h.sync.request();
    h.setRect({ left: 100.2, top: 40.3, width: 612.1, height: 406 });
    await h.settle();
    expect(h.names()).toEqual([]);
    h.setRect({ left: 200, top: 40, width: 612, height: 406 });
    h.sync.request();
    h.sync.request();
    await h.settle();
    expect(h.names()).toEqual(['bounds true']);
    expect(h.calls[0]![1]).toMatchObject({ x: 206, y: 40, width: 600, height: 400 });
  });

  it('a false answer means the view is gone: the next pass creates it again', async () => {
    let first = true;
    const h = harness({ web_bounds: () => { const gone = first; first = false; return gone ? false : true; } });
    h.sync.setVisibility({ hidden: false, obstructed: false });
    await h.settle();
    expect(h.names()).toEqual(['web_ensure', 'bounds true', 'web_ensure', 'bounds true']);
  });

  it('a failed ensure is logged and retried by the next pass', async () => {
    let fail = true;
    const h = harness({ web_ensure: () => (fail ? new Error('no window') : null) });
    h.sync.setVisibility({ hidden: false, obstructed: false });
    await h.settle();
    expect(h.logs).toEqual(['web pane: no window']);
    expect(h.sync.created).toBe(false);
    fail = false;
    h.sync.request();
    await h.settle();
    expect(h.names()).toEqual(['web_ensure', 'web_ensure', 'bounds true']);
  });

  it('a placeholder too small or a hidden document creates nothing yet', async () => {
    const h = harness();
    h.setRect({ left: 0, top: 0, width: 14, height: 100 });
    h.sync.setVisibility({ hidden: false, obstructed: false });
    await h.settle();
    h.setRect({ left: 0, top: 0, width: 600, height: 400 });
    h.setDocumentHidden(true);
    h.sync.request();
    await h.settle();
    expect(h.names()).toEqual([]);
  });

  it('address changes navigate once the view exists, and not for what a poll read', async () => {
    const h = harness({ web_url: 'http://127.0.0.1:9/b' });
    h.sync.urlChanged('http://127.0.0.1:9/early');
    h.sync.setVisibility({ hidden: false, obstructed: false });
    await h.settle();
    expect(h.calls[0]).toEqual(['web_ensure', expect.objectContaining({ url: 'http://127.0.0.1:9/early' })]);
    h.reset();
    expect(await h.sync.poll()).toBe('http://127.0.0.1:9/b');
    h.sync.urlChanged('http://127.0.0.1:9/b');
    expect(await h.sync.poll()).toBeNull();
    h.sync.urlChanged('https://example.org/');
    expect(h.names()).toEqual(['web_url', 'web_url', 'web_navigate']);
  });

  it('a poll answered after the view hid is dropped whole: the next poll reports the address', async () => {
    let answer!: (url: string) => void;
    const h = harness({ web_url: () => new Promise((resolve) => { answer = resolve; }) });
    h.sync.setVisibility({ hidden: false, obstructed: false });
    await h.settle();
    const late = h.sync.poll();
    await Promise.resolve();
    h.sync.setVisibility({ hidden: false, obstructed: true });
    answer('http://127.0.0.1:9/moved');
    expect(await late).toBeNull();
    expect(h.sync.lastUrl).toBe('http://127.0.0.1:9/a');
    h.sync.setVisibility({ hidden: false, obstructed: false });
    await h.settle();
    const again = h.sync.poll();
    await Promise.resolve();
    answer('http://127.0.0.1:9/moved');
    expect(await again).toBe('http://127.0.0.1:9/moved');
  });

  it.each([[''], ['about:blank'], [42]])('a poll answer %j is ignored', async (answer) => {
    const h = harness({ web_url: answer });
    h.sync.setVisibility({ hidden: false, obstructed: false });
    await h.settle();
    expect(await h.sync.poll()).toBeNull();
    expect(h.sync.lastUrl).toBe('http://127.0.0.1:9/a');
  });

  it('unmounting hides the view and stops the passes; it never closes it', async () => {
    const h = harness();
    h.sync.setVisibility({ hidden: false, obstructed: false });
    await h.settle();
    h.reset();
    h.sync.request();
    h.sync.dispose();
    await h.settle();
    expect(h.names()).toEqual(['bounds false zero']);
  });

  describe('waiting for the view to be on screen before a capture', () => {
    // Runs frames one at a time until `done` settles; answers the frame count.
    const framesUntil = async (h: ReturnType<typeof harness>, done: Promise<boolean>, onFrame?: (n: number) => void) => {
      let settled: boolean | null = null;
      void done.then((v) => { settled = v; });
      for (let n = 1; n <= 200; n += 1) {
        onFrame?.(n);
        await h.settle();
        if (settled !== null) return { shown: settled, frames: n };
      }
      throw new Error('never settled');
    };

    it('a pane on screen is ready after a few frames', async () => {
      const h = harness();
      h.sync.setVisibility({ hidden: false, obstructed: false });
      await h.settle();
      expect(await framesUntil(h, h.sync.whenShown())).toEqual({ shown: true, frames: 1 });
    });

    it('a pane uncovered meanwhile (the menu that asked closed) waits for its shown bounds', async () => {
      const h = harness();
      h.sync.setVisibility({ hidden: false, obstructed: true });
      await h.settle();
      const wait = h.sync.whenShown();
      const result = await framesUntil(h, wait, (n) => {
        if (n === 5) h.sync.setVisibility({ hidden: false, obstructed: false });
      });
      expect(result).toEqual({ shown: true, frames: expect.any(Number) });
      expect(result.frames).toBeGreaterThanOrEqual(5);
      expect(h.names().at(-1)).toBe('bounds true');
    });

    it('a pane that stays covered is never ready', async () => {
      const h = harness();
      h.sync.setVisibility({ hidden: false, obstructed: true });
      await h.settle();
      expect((await framesUntil(h, h.sync.whenShown(20))).shown).toBe(false);
    });
  });
});
