// The capture flow's layer over everything: the region selector while a
// screen capture is being cut, the picker while a capture waits for its
// terminal. Escape anywhere closes it.

import { useEffect } from 'react';
import { useSlice } from '../../base/components/useSlice';
import { useProgram } from '../../state/programContext';
import { RegionSelector } from './RegionSelector';
import { SendImagePicker } from './SendImagePicker';
import './capture.css';

export function CaptureOverlay() {
  const { captureStore } = useProgram();
  const selecting = useSlice(captureStore, (s) => s.selecting);
  const picking = useSlice(captureStore, (s) => s.picking);
  const open = selecting !== null || picking !== null;
  useEffect(() => {
    if (!open) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      e.stopPropagation();
      captureStore.getState().close();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [open, captureStore]);
  if (!open) return null;
  return (
    <div className="zarn-capture-layer" data-testid="capture-overlay">
      {selecting ? <RegionSelector capture={selecting} key={selecting.path} /> : <SendImagePicker capture={picking!} />}
    </div>
  );
}
