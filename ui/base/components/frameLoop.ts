// A draw loop on the page's animation frames that runs only while the page
// is shown: a hidden page asks for no frame at all (the web engine may still
// run a requested callback for a page that is minimised or on another
// desktop), and the loop picks up again when the page is shown.

export interface FramePage {
  requestFrame(run: (now: number) => void): number;
  cancelFrame(handle: number): void;
  isHidden(): boolean;
  // Calls `run` on each change of the page's visibility; returns the remover.
  onVisibility(run: () => void): () => void;
}

export const realFramePage = (): FramePage => ({
  requestFrame: (run) => requestAnimationFrame(run),
  cancelFrame: (handle) => cancelAnimationFrame(handle),
  isHidden: () => document.hidden,
  onVisibility: (run) => {
    document.addEventListener('visibilitychange', run);
    return () => document.removeEventListener('visibilitychange', run);
  },
});

// Calls `draw` on every animation frame while the page is shown, from now
// until the returned stop is called.
export function startFrameLoop(draw: (now: number) => void, page: FramePage = realFramePage()): () => void {
  let frame: number | null = null;
  let stopped = false;
  const tick = (now: number) => {
    frame = null;
    if (stopped || page.isHidden()) return;
    draw(now);
    if (!stopped && frame === null) frame = page.requestFrame(tick);
  };
  const resume = () => {
    if (!stopped && frame === null && !page.isHidden()) frame = page.requestFrame(tick);
  };
  const removeListener = page.onVisibility(() => {
    if (page.isHidden()) {
      if (frame !== null) page.cancelFrame(frame);
      frame = null;
    } else resume();
  });
  resume();
  return () => {
    stopped = true;
    if (frame !== null) page.cancelFrame(frame);
    frame = null;
    removeListener();
  };
}
