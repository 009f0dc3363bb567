// Marquee selection over a full-screen capture's preview; the crop is cut
// from the full-resolution file by the native side.

import { useRef, useState } from 'react';
import { errorText, invoke } from '../../ipc';
import { isCapture, type Capture } from '../model/captureStore';
import { useProgram } from '../../state/programContext';
import { cropOf, marqueeBox, type Drag } from '../model/marquee';

export function RegionSelector({ capture }: { capture: Capture }) {
  const { captureStore, pushToast } = useProgram();
  const image = useRef<HTMLImageElement>(null);
  const [drag, setDrag] = useState<Drag | null>(null);
  const [cropping, setCropping] = useState(false);

  const finish = (d: Drag) => {
    const r = image.current?.getBoundingClientRect();
    if (!r) return;
    const crop = cropOf(d, { left: r.left, top: r.top, width: r.width, height: r.height }, capture);
    if (!crop) return;
    setCropping(true);
    // Escape or Cancel while the crop is cut ends this selection: its answer,
    // whatever it is, must not open the picker or close a later capture.
    const stillSelecting = () => captureStore.getState().selecting === capture;
    invoke<Capture>('screenshot_crop', { path: capture.path, ...crop }).then((shot) => {
      if (!isCapture(shot)) throw new Error('the crop answered no image');
      if (!stillSelecting()) return void invoke('capture_discard', { path: shot.path }).catch(() => {});
      captureStore.getState().pick(shot);
    }).catch((e) => {
      if (!stillSelecting()) return;
      pushToast(`Crop failed: ${errorText(e)}`, 'error');
      captureStore.getState().close();
    });
  };

  const onDown = (e: React.MouseEvent) => {
    if (e.button !== 0 || cropping) return;
    e.preventDefault();
    const start = { x0: e.clientX, y0: e.clientY, x1: e.clientX, y1: e.clientY };
    setDrag(start);
    let last = start;
    const onMove = (m: MouseEvent) => {
      last = { ...last, x1: m.clientX, y1: m.clientY };
      setDrag(last);
    };
    const onUp = (u: MouseEvent) => {
      window.removeEventListener('mousemove', onMove);
      window.removeEventListener('mouseup', onUp);
      last = { ...last, x1: u.clientX, y1: u.clientY };
      setDrag(null);
      finish(last);
    };
    window.addEventListener('mousemove', onMove);
    window.addEventListener('mouseup', onUp);
  };

  const box = drag ? marqueeBox(drag) : null;
  return (
    <div className="zarn-region-selector" onMouseDown={onDown}>
      <div className="zarn-capture-pill">DRAG TO SELECT · ESC TO CANCEL</div>
      <img ref={image} className="zarn-region-image" src={capture.data_url} alt="screen capture" draggable={false} />
      {box && <div className="zarn-marquee" style={{ left: box.left, top: box.top, width: box.width, height: box.height }} />}
      <button type="button" className="zarn-capture-cancel" onMouseDown={(e) => e.stopPropagation()}
        onClick={() => captureStore.getState().close()}>Cancel</button>
    </div>
  );
}
