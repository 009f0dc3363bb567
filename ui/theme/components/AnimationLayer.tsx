// The animation layer of the backdrop: one full-window element with the
// chosen animation's class, drawn in the theme's accents (backdrop.css).
// Without a GPU its animations are paced (pacedAnimation).

import { useEffect, useRef } from 'react';
import type { StoreApi } from 'zustand/vanilla';
import { useSlice } from '../../base/components/useSlice';
import { animationId, type WallpaperState } from '../model/wallpaper';
import { animationsIn, paceAnimations } from './pacedAnimation';
import { useDrawnInSoftware } from '../../base/components/useDrawnInSoftware';
import './backdrop.css';

export default function AnimationLayer({ store }: { store: StoreApi<WallpaperState> }) {
  const id = useSlice(store, (s) => animationId(s.animatedId));
  const opacity = useSlice(store, (s) => s.animationOpacity);
  const layer = useRef<HTMLDivElement>(null);
  const software = useDrawnInSoftware();
  useEffect(() => {
    const element = layer.current;
    return software && element ? paceAnimations(() => animationsIn(element)) : undefined;
  }, [software, id]);
  return (
    <div ref={layer} className={`zarn-backdrop-anim zarn-anim-${id}${software ? ' is-paced' : ''}`} data-animation={id} style={{ opacity }}>
      {id === 'ripple' && <><span className="zarn-ripple-ring" /><span className="zarn-ripple-ring is-late" /></>}
    </div>
  );
}
