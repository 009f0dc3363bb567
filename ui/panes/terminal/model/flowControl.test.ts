import { describe, expect, it, vi } from 'vitest';
import { FlowControl, PAUSE_ABOVE, RESUME_BELOW, WIDGET_LIMIT } from './flowControl';
import { QUIET_MS, StatusDetector } from './statusDetector';

const bytes = (text: string) => new TextEncoder().encode(text);
const run = (length: number, char = 'x') => new Uint8Array(length).fill(char.charCodeAt(0));

// A widget that draws when told to: each write waits in a queue.
function slowWidget() {
  const pending: (() => void)[] = [];
  const log: string[] = [];
  const handed: Uint8Array[] = [];
  const flow = new FlowControl({
    write: (data, drawn) => {
      handed.push(data);
      pending.push(drawn);
    },
    pause: () => void log.push('pause'),
    resume: () => void log.push('resume'),
  });
  const drawNext = () => pending.shift()?.();
  const inWidget = () => handed.slice(handed.length - pending.length).reduce((n, t) => n + t.length, 0);
  return { flow, log, pending, handed, drawNext, inWidget };
}

describe('FlowControl', () => {
  it('pauses once for a burst past the limit and resumes only once the backlog is below the resume mark', () => {
    const { flow, log, pending, drawNext } = slowWidget();
    const piece = RESUME_BELOW / 4;
    const pieces = Math.ceil((PAUSE_ABOVE + 1) / piece) + 2;
    for (let i = 0; i < pieces; i++) flow.push(run(piece));
    expect(log).toEqual(['pause']);
    expect(flow.queued).toBe(pieces * piece);
    // Drawing down to exactly the resume mark: not yet below it.
    while (flow.queued > RESUME_BELOW) drawNext();
    expect(flow.queued).toBe(RESUME_BELOW);
    expect(log).toEqual(['pause']);
    flow.push(bytes('y'));
    drawNext();
    expect(log).toEqual(['pause', 'resume']);
    expect(flow.paused).toBe(false);
    expect(pending).toHaveLength(4);
  });

  it('stays running while the backlog is at most the pause limit', () => {
    const { flow, log } = slowWidget();
    flow.push(run(PAUSE_ABOVE));
    expect(log).toEqual([]);
    flow.push(bytes('x'));
    expect(log).toEqual(['pause']);
  });

  it('resumes a session it paused when the pane goes away, and ignores later output and draws', () => {
    const { flow, log, drawNext } = slowWidget();
    flow.push(run(PAUSE_ABOVE + 1));
    flow.dispose();
    expect(log).toEqual(['pause', 'resume']);
    flow.push(bytes('late'));
    drawNext();
    flow.dispose();
    expect(log).toEqual(['pause', 'resume']);
  });

  it('holds back what the widget would refuse and hands it on in order as the widget catches up', () => {
    const { flow, handed, drawNext, inWidget } = slowWidget();
    const pieces = Array.from({ length: 12 }, (_, i) => run(WIDGET_LIMIT / 4, String.fromCharCode(97 + i)));
    pieces.forEach((p) => flow.push(p));
    expect(inWidget()).toBe(WIDGET_LIMIT);
    while (handed.length < pieces.length || inWidget() > 0) {
      expect(inWidget()).toBeLessThanOrEqual(WIDGET_LIMIT);
      drawNext();
    }
    expect(handed).toHaveLength(pieces.length);
    handed.forEach((data, i) => expect(data, `piece ${i}`).toBe(pieces[i]));
    expect(flow.queued).toBe(0);
    expect(flow.paused).toBe(false);
  });

  it('leaves a session it never paused alone on unmount', () => {
    const { flow, log } = slowWidget();
    flow.push(bytes('short'));
    flow.dispose();
    expect(log).toEqual([]);
  });
});

describe('StatusDetector', () => {
  it('goes thinking on output, awaiting after a quiet question, thinking on a key, idle at a shell prompt', () => {
    vi.useFakeTimers();
    try {
      const published: string[] = [];
      const detector = new StatusDetector(undefined, (s) => void published.push(s));
      detector.onOutput(bytes('Delete the branch? (y/n) '));
      expect(published).toEqual(['thinking']);
      vi.advanceTimersByTime(QUIET_MS - 1);
      expect(published).toEqual(['thinking']);
      vi.advanceTimersByTime(1);
      expect(published).toEqual(['thinking', 'awaiting']);
      detector.onInput();
      expect(published).toEqual(['thinking', 'awaiting', 'thinking']);
      // Only the last 4,000 bytes count: the question scrolls out.
      detector.onOutput(bytes(`${'.'.repeat(4000)}\nme@host:~$ `));
      vi.advanceTimersByTime(QUIET_MS);
      expect(published).toEqual(['thinking', 'awaiting', 'thinking', 'idle']);
      detector.onInput();
      detector.stop();
      detector.onOutput(bytes('more'));
      vi.advanceTimersByTime(QUIET_MS);
      expect(published).toHaveLength(4);
    } finally {
      vi.useRealTimers();
    }
  });
});
