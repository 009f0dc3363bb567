// Start-up stages: each told once, and a painted stage only after the frame
// that shows it has been drawn.

import { describe, expect, it } from 'vitest';
import { createStartupMarks, type PageStage } from './startupMarks';

function setUp() {
  const sent: PageStage[] = [];
  let frames: (() => void)[] = [];
  const marks = createStartupMarks((stage) => sent.push(stage), (run) => void frames.push(run));
  const drawFrame = () => {
    const due = frames;
    frames = [];
    due.forEach((run) => run());
  };
  return { sent, marks, drawFrame };
}

describe('start-up marks', () => {
  it('tells each stage once', () => {
    const { sent, marks } = setUp();
    marks.mark('page-entry');
    marks.mark('page-render');
    marks.mark('page-entry');
    expect(sent).toEqual(['page-entry', 'page-render']);
  });

  it('tells a painted stage after the next frame is drawn, and only once', () => {
    const { sent, marks, drawFrame } = setUp();
    marks.markAfterPaint('main-view-painted');
    marks.markAfterPaint('main-view-painted');
    drawFrame();
    expect(sent).toEqual([]);
    drawFrame();
    expect(sent).toEqual(['main-view-painted']);
    marks.markAfterPaint('main-view-painted');
    drawFrame();
    drawFrame();
    expect(sent).toEqual(['main-view-painted']);
  });
});
