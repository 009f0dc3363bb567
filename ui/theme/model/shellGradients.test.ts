// Where the shell's linear gradient runs: through the window's centre, its
// ends on the lines through the farthest corners, as CSS draws it; a line
// too short or too long shifts every colour of the picture.

import { describe, expect, it } from 'vitest';
import { sweepLine } from './shellGradients';

describe('the linear gradient\'s line', () => {
  it.each([
    [0, 200, 100, { x0: 100, y0: 100, x1: 100, y1: 0 }],
    [90, 200, 100, { x0: 0, y0: 50, x1: 200, y1: 50 }],
    [180, 200, 100, { x0: 100, y0: 0, x1: 100, y1: 100 }],
    [45, 100, 100, { x0: 0, y0: 100, x1: 100, y1: 0 }],
  ])('at %i° over %i×%i runs corner to corner', (angle, width, height, line) => {
    const got = sweepLine(angle, width, height);
    for (const key of ['x0', 'y0', 'x1', 'y1'] as const) expect(got[key]).toBeCloseTo(line[key], 6);
  });

  it.each([[155, 1280, 800], [155, 800, 1280], [200, 1920, 1080], [300, 640, 480]])(
    'at %i° over %i×%i starts at the last corner behind it and ends at the first ahead', (angle, width, height) => {
      const { x0, y0, x1, y1 } = sweepLine(angle, width, height);
      const [dx, dy] = [x1 - x0, y1 - y0];
      const along = (x: number, y: number) => ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy);
      const corners = [[0, 0], [width, 0], [0, height], [width, height]].map(([x, y]) => along(x!, y!));
      expect(Math.min(...corners)).toBeCloseTo(0, 9);
      expect(Math.max(...corners)).toBeCloseTo(1, 9);
      expect([(x0 + x1) / 2, (y0 + y1) / 2]).toEqual([width / 2, height / 2]);
    });
});
