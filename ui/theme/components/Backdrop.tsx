// The backdrop behind everything (loaded on demand): the image, video and
// animation layers from the bottom up, each loaded when first shown. It
// ignores the mouse and draws nothing while all three layers are off,
// except, when the page draws in software, the picture of the shell's
// gradients (BackdropPicture), which then takes in the image too. The
// image address only ever reaches the page as an element attribute.

import { lazy, Suspense, useMemo, useRef, type RefObject } from 'react';
import type { StoreApi } from 'zustand/vanilla';
import { useSlice } from '../../base/components/useSlice';
import { animationId, anyLayerOn, effectiveImage, type WallpaperState } from '../model/wallpaper';
import { drawnFrostPlace } from '../model/stillFrost';
import { shellLayers } from '../model/shellGradients';
import type { Theme } from '../model/themes';
import type { PlaybackClockStore } from '../../panes/media/model/playbackClock';
import defaultWallpaper from '../assets/wallpaper-default.png';
import { useStillFrost } from './stillFrost';
import { useDrawnInSoftware } from '../../base/components/useDrawnInSoftware';
import { BackdropPicture } from './BackdropPicture';

const VideoLayer = lazy(() => import('./VideoLayer'));
const AnimationLayer = lazy(() => import('./AnimationLayer'));
const DrawnFrost = lazy(() => import('./DrawnFrost'));

export const DEFAULT_WALLPAPER: string = defaultWallpaper;

function useImage(store: StoreApi<WallpaperState>) {
  const src = useSlice(store, (s) => effectiveImage(s, DEFAULT_WALLPAPER));
  const opacity = useSlice(store, (s) => s.imageOpacity);
  const fit = useSlice(store, (s) => s.imageFit);
  return { src, opacity, fit };
}

function ImageLayer({ image, source }: { image: RefObject<HTMLImageElement | null>; source: ReturnType<typeof useImage> }) {
  const { src, fit, opacity } = source;
  useStillFrost(image, src, fit, opacity);
  return <img ref={image} className="zarn-backdrop-image" src={src} alt="" draggable={false} style={{ opacity, objectFit: fit }} />;
}

export default function Backdrop({ store, clock, theme }: { store: StoreApi<WallpaperState>; clock: PlaybackClockStore; theme: Theme }) {
  const imageOn = useSlice(store, (s) => s.imageOn);
  const videoOn = useSlice(store, (s) => s.videoOn);
  const animationOn = useSlice(store, (s) => s.animationOn);
  const frostedPanes = useSlice(store, (s) => s.frostedPanes);
  const animation = useSlice(store, (s) => animationId(s.animatedId));
  const source = useImage(store);
  const image = useRef<HTMLImageElement>(null);
  const software = useDrawnInSoftware();
  const layers = useMemo(() => shellLayers(theme.vars), [theme.vars]);
  const frost = drawnFrostPlace({ frostedPanes, imageOn, videoOn, animationOn }, animation, !software);
  if (!software && !anyLayerOn({ imageOn, videoOn, animationOn })) return null;
  return (
    <div className="zarn-backdrop" aria-hidden="true">
      {software && <BackdropPicture layers={layers} image={imageOn ? { ref: image, ...source } : null} />}
      {imageOn && <ImageLayer image={image} source={source} />}
      <Suspense fallback={null}>
        {videoOn && <VideoLayer store={store} clock={clock} />}
        {frost === 'under' && <DrawnFrost />}
        {animationOn && <AnimationLayer store={store} />}
        {frost === 'over' && <DrawnFrost />}
      </Suspense>
    </div>
  );
}
