// Makes a pane active and focuses its terminal, trying again every 100 ms
// (at most 20 times) while the terminal is not mounted yet. A new request
// cancels the one still trying.

export const FOCUS_RETRY_MS = 100;
export const FOCUS_RETRIES = 20;

export interface PaneFocusDeps {
  setActivePane(blockId: string): void;
  // Focuses the pane's terminal; false while its terminal is not mounted.
  focusTerminal(blockId: string): boolean;
  timers: { setTimeout(run: () => void, ms: number): unknown; clearTimeout(handle: unknown): void };
}

export function createPaneFocuser(deps: PaneFocusDeps): (blockId: string) => void {
  let pending: unknown = null;
  return (blockId) => {
    if (pending !== null) deps.timers.clearTimeout(pending);
    pending = null;
    deps.setActivePane(blockId);
    let tries = 0;
    const attempt = () => {
      pending = null;
      if (deps.focusTerminal(blockId) || tries >= FOCUS_RETRIES) return;
      tries += 1;
      pending = deps.timers.setTimeout(attempt, FOCUS_RETRY_MS);
    };
    attempt();
  };
}
