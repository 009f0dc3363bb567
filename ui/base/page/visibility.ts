// The page's visibility, for the timers and polls that rest while nobody
// can see the window.

export const pageHidden = (): boolean => typeof document !== 'undefined' && document.hidden;

export interface Visibility {
  hidden(): boolean;
  // Calls the listener each time the page shows again; returns the way to stop.
  onVisible(listener: () => void): () => void;
}

export const pageVisibility: Visibility = {
  hidden: pageHidden,
  onVisible(listener) {
    if (typeof document === 'undefined') return () => {};
    const handler = () => { if (!document.hidden) listener(); };
    document.addEventListener('visibilitychange', handler);
    return () => document.removeEventListener('visibilitychange', handler);
  },
};
