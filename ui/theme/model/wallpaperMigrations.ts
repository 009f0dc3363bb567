// The stored wallpaper of an older version.

import type { StoredState } from '../../base/model/persisted';

export function migrateWallpaper(state: StoredState, version: number): StoredState {
  let s: StoredState = { ...state };
  if (version < 2) {
    const opacity = typeof s.opacity === 'number' ? s.opacity : 0.6;
    s = {
      ...s,
      videoOn: s.mode === 'video',
      animationOn: s.mode === 'animated',
      scanlines: false,
      videoOpacity: opacity,
      animationOpacity: opacity,
    };
    delete s.mode;
    delete s.opacity;
  }
  if (version < 3) s = { ...s, imageOn: true, imageUrl: '', imageOpacity: 1, imageFit: 'cover' };
  if (version < 4) s = { ...s, borderFx: 'off', borderFxSpectrum: false };
  return s;
}
