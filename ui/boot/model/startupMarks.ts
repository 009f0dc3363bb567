// The page's stages of a start, each told to the native side once; it
// prints them only when its environment asks (the cold-start benchmark).
// A "painted" stage is told after the frame that shows it: the second
// animation frame's callback runs once the first frame has been drawn.

// "screens-prefetched": the first-opened screens' chunks have all loaded
// after the start (boot/components/prefetchScreens), the start's last work.
export type PageStage = 'page-entry' | 'page-render' | 'main-view-commit' | 'main-view-painted' | 'screens-prefetched';

export interface StartupMarks {
  mark(stage: PageStage): void;
  markAfterPaint(stage: PageStage): void;
}

export function createStartupMarks(send: (stage: PageStage) => void, frame: (run: () => void) => void): StartupMarks {
  const told = new Set<PageStage>();
  const mark = (stage: PageStage) => {
    if (told.has(stage)) return;
    told.add(stage);
    send(stage);
  };
  return {
    mark,
    markAfterPaint: (stage) => {
      if (told.has(stage)) return;
      frame(() => frame(() => mark(stage)));
    },
  };
}
