// The backdrop settings: the cycle key, which image and video are shown,
// session-only local files, and stored values the page could not use.

import { describe, expect, it, vi } from 'vitest';
import { memoryStorage } from '../../base/model/storage';
import { animationId, createWallpaperStore, cycleBackdrop, effectiveImage, effectiveVideo, WALLPAPER_DEFAULTS } from './wallpaper';

const store = (stored?: object) => {
  const storage = memoryStorage(stored ? { 'zarnholt-wallpaper': JSON.stringify(stored) } : {});
  const revoke = vi.fn();
  return { s: createWallpaperStore({ revokeObjectUrl: revoke }, { storage }), storage, revoke };
};

describe('the backdrop cycle', () => {
  it.each([
    [false, false, false, true, 'off → animation'],
    [false, true, true, false, '→ video'],
    [true, false, true, true, '→ video + animation'],
    [true, true, false, false, '→ off'],
  ])('video %s, animation %s → video %s, animation %s (%s)', (video, animation, nextVideo, nextAnimation) => {
    expect(cycleBackdrop({ videoOn: video, animationOn: animation })).toEqual({ videoOn: nextVideo, animationOn: nextAnimation });
  });

  it('four presses return to the start, and the image layer stays as it was throughout', () => {
    const { s } = store();
    const start = { videoOn: s.getState().videoOn, animationOn: s.getState().animationOn };
    const images: boolean[] = [];
    for (let i = 0; i < 4; i += 1) {
      s.getState().cycle();
      images.push(s.getState().imageOn);
    }
    expect({ videoOn: s.getState().videoOn, animationOn: s.getState().animationOn }).toEqual(start);
    expect(images).toEqual([true, true, true, true]);
  });
});

describe('what is shown', () => {
  it.each([
    [{ imageObjectUrl: 'blob:1', imageUrl: 'https://x/y.png' }, 'blob:1'],
    [{ imageObjectUrl: null, imageUrl: ' https://x/y.png ' }, 'https://x/y.png'],
    [{ imageObjectUrl: null, imageUrl: '  ' }, '/default.png'],
  ])('image of %j', (s, src) => {
    expect(effectiveImage(s, '/default.png')).toBe(src);
  });

  it.each([
    [{ objectUrl: 'blob:v', url: 'https://x/v.mp4' }, 'blob:v'],
    [{ objectUrl: null, url: 'https://x/v.mp4' }, 'https://x/v.mp4'],
    [{ objectUrl: null, url: '' }, null],
  ])('video of %j', (s, src) => {
    expect(effectiveVideo(s)).toBe(src);
  });

  it.each([['rain', 'rain'], ['gone', 'aurora'], ['', 'aurora']])('animation %j → %s', (id, shown) => {
    expect(animationId(id)).toBe(shown);
  });
});

describe('local files', () => {
  it('a new local image releases the previous address, turns the layer on, and nothing of it is stored', () => {
    const { s, storage, revoke } = store();
    s.getState().update({ imageOn: false });
    s.getState().setLocalImage('blob:a', 'a.png');
    s.getState().setLocalImage('blob:b', 'b.png');
    expect(revoke.mock.calls).toEqual([['blob:a']]);
    expect(s.getState()).toMatchObject({ imageOn: true, imageObjectUrl: 'blob:b', imageFileName: 'b.png' });
    s.getState().setLocalVideo('blob:v', 'v.mp4');
    const stored = storage.getItem('zarnholt-wallpaper')!;
    expect(stored).not.toMatch(/blob:|\.png|v\.mp4/);
    expect(Object.keys(JSON.parse(stored).state)).toEqual(Object.keys(WALLPAPER_DEFAULTS));
  });

  it('after a restart the layers fall back to the typed address', () => {
    const { s } = store({ state: { ...WALLPAPER_DEFAULTS, url: 'https://x/v.mp4', objectUrl: 'blob:stale', fileName: 'old.mp4' }, version: 4 });
    expect([s.getState().objectUrl, s.getState().fileName, effectiveVideo(s.getState())]).toEqual([null, null, 'https://x/v.mp4']);
  });
});

describe('stored values the page could not use', () => {
  it.each([
    ['an opacity that is text', { paneOpacity: '0.5"; background: red' }, { paneOpacity: 0.15 }],
    ['an opacity above 1', { videoOpacity: 7 }, { videoOpacity: 1 }],
    ['an unknown fit', { imageFit: 'stretch' }, { imageFit: 'cover' }],
    ['an unknown border effect', { borderFx: 'disco' }, { borderFx: 'off' }],
    ['a switch that is not a bool', { scanlines: 'yes' }, { scanlines: false }],
  ])('%s falls back', (_what, stored, expected) => {
    const { s } = store({ state: { ...WALLPAPER_DEFAULTS, ...stored }, version: 4 });
    expect(s.getState()).toMatchObject(expected);
  });
});
