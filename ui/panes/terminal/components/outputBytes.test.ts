// Output bytes on their way into a real widget, as the pane joins them:
// flow control, then the page's output scheduler, then the widget, which
// decodes UTF-8 itself. A character cut between two messages (where the
// page's byte stream happens to end a piece) shows whole, at every offset,
// whether nobody types (each message handed whole) or someone does
// (messages sliced).

import { describe, expect, it } from 'vitest';
import { openedWidget } from '../../../test-support/openedWidget';
import { FlowControl } from '../model/flowControl';
import { OutputScheduler, type FrameClock } from '../model/outputScheduler';

const encoder = new TextEncoder();

function paneOutput(typing: boolean) {
  const widget = openedWidget();
  let now = 0;
  const frames: (() => void)[] = [];
  const clock: FrameClock = { now: () => now, nextFrame: (run) => void frames.push(run) };
  const scheduler = new OutputScheduler(clock);
  const output = scheduler.add({ write: (data, parsed) => widget.term.write(data, parsed) });
  const flow = new FlowControl({ write: (data, drawn) => output.push(data, drawn), pause() {}, resume() {} });
  if (typing) output.noteInput();
  // Parses what was handed, frame by frame, until nothing waits.
  const drain = async () => {
    for (let i = 0; i < 100 && (flow.queued > 0 || frames.length > 0); i++) {
      await new Promise((resolve) => setTimeout(resolve, 0));
      now += 16;
      frames.splice(0).forEach((run) => run());
    }
  };
  const line = () => widget.term.buffer.active.getLine(0)?.translateToString(true) ?? '';
  return { flow, drain, line, dispose: () => { output.dispose(); widget.dispose(); } };
}

const characters = [
  { name: 'four bytes', char: '😀' },
  { name: 'three bytes', char: '→' },
  { name: 'two bytes', char: 'é' },
];

describe('output bytes into the widget', () => {
  for (const typing of [false, true]) {
    for (const { name, char } of characters) {
      const length = encoder.encode(char).length;
      it.each(Array.from({ length: length - 1 }, (_, i) => i + 1))(
        `a character of ${name} cut after byte %i shows whole${typing ? ', someone typing' : ''}`,
        async (cut) => {
          const pane = paneOutput(typing);
          const bytes = encoder.encode(`a${char}b`);
          pane.flow.push(bytes.slice(0, 1 + cut));
          pane.flow.push(bytes.slice(1 + cut));
          await pane.drain();
          expect(pane.line()).toBe(`a${char}b`);
          pane.dispose();
        },
      );
    }
  }

  it('shows every byte of many small messages in order, each cut at its own place', async () => {
    const pane = paneOutput(false);
    const text = Array.from({ length: 6 }, (_, i) => `${i}😀é→`).join('');
    const bytes = encoder.encode(text);
    for (let at = 0; at < bytes.length; at += 3) pane.flow.push(bytes.slice(at, at + 3));
    await pane.drain();
    expect(pane.line()).toBe(text);
    pane.dispose();
  });
});
