import { describe, expect, it } from 'vitest';
import { embedBox, isLiveSource, videoTitleFromUrl } from './mediaSource';

describe('media sources', () => {
  it.each([
    ['no source', undefined, false],
    ['a URL', 'http://127.0.0.1:9/clip.webm', true],
    ['an object URL this page made', 'blob:zarn-app://localhost/mine', true],
    ['an object URL from before a restart', 'blob:zarn-app://localhost/stale', false],
  ])('%s is playable: %s', (_what, src, live) => {
    expect(isLiveSource(src, new Set(['blob:zarn-app://localhost/mine']))).toBe(live);
  });

  it.each([['https://www.example.org/v.mp4', 'www.example.org'], ['not a url', 'video']])('title of %s', (text, title) => {
    expect(videoTitleFromUrl(text)).toBe(title);
  });

  it.each([
    ['contain, wide pane', 1600, 600, 'contain', { width: 1066.67, height: 600 }],
    ['contain, tall pane', 800, 900, 'contain', { width: 800, height: 450 }],
    ['cover, wide pane', 1600, 600, 'cover', { width: 1600, height: 900 }],
    ['cover, tall pane', 800, 900, 'cover', { width: 1600, height: 900 }],
    ['fill', 800, 900, 'fill', { width: 800, height: 900 }],
  ] as const)('%s', (_what, w, h, fit, box) => {
    const got = embedBox(w, h, fit);
    expect(got.width).toBeCloseTo(box.width, 1);
    expect(got.height).toBeCloseTo(box.height, 1);
  });
});
