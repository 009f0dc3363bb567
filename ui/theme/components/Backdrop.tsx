// The backdrop behind everything (loaded on demand): the image, video and
// animation layers from the bottom up, each loaded when first shown. It
// ignores the mouse and draws nothing while all three layers are off. The
// image address only ever reaches the page as an element attribute.

import { lazy, Suspense, useRef } from 'react';
import type { StoreApi } from 'zustand/vanilla';
import { useSlice } from '../../base/components/useSlice';
import { animationId, anyLayerOn, effectiveImage, type WallpaperState } from '../model/wallpaper';
import { drawnFrostPlace } from '../model/stillFrost';
import type { PlaybackClockStore } from '../../panes/media/model/playbackClock';
import defaultWallpaper from '../assets/wallpaper-default.png';
import { useStillFrost } from './stillFrost';
import { useDrawnInSoftware } from './softwareDrawing';

const VideoLayer = lazy(() => import('./VideoLayer'));
const AnimationLayer = lazy(() => import('./AnimationLayer'));
const DrawnFrost = lazy(() => import('./DrawnFrost'));

export const DEFAULT_WALLPAPER: string = defaultWallpaper;

function ImageLayer({ store }: { store: StoreApi<WallpaperState> }) {
  const src = useSlice(store, (s) => effectiveImage(s, DEFAULT_WALLPAPER));
  const opacity = useSlice(store, (s) => s.imageOpacity);
  const fit = useSlice(store, (s) => s.imageFit);
  const image = useRef<HTMLImageElement>(null);
  useStillFrost(image, src, fit, opacity);
  return <img ref={image} className="zarn-backdrop-image" src={src} alt="" draggable={false} style={{ opacity, objectFit: fit }} />;
}

export default function Backdrop({ store, clock }: { store: StoreApi<WallpaperState>; clock: PlaybackClockStore }) {
  const imageOn = useSlice(store, (s) => s.imageOn);
  const videoOn = useSlice(store, (s) => s.videoOn);
  const animationOn = useSlice(store, (s) => s.animationOn);
  const frostedPanes = useSlice(store, (s) => s.frostedPanes);
  const animation = useSlice(store, (s) => animationId(s.animatedId));
  const frost = drawnFrostPlace({ frostedPanes, imageOn, videoOn, animationOn }, animation, !useDrawnInSoftware());
  if (!anyLayerOn({ imageOn, videoOn, animationOn })) return null;
  return (
    <div className="zarn-backdrop" aria-hidden="true">
      {imageOn && <ImageLayer store={store} />}
      <Suspense fallback={null}>
        {videoOn && <VideoLayer store={store} clock={clock} />}
        {frost === 'under' && <DrawnFrost />}
        {animationOn && <AnimationLayer store={store} />}
        {frost === 'over' && <DrawnFrost />}
      </Suspense>
    </div>
  );
}
