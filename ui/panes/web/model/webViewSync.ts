// Keeps one web pane's native view on its placeholder: created by the first
// pass in which the pane can be measured and is not hidden, then moved,
// sized, shown and hidden with `web_bounds` only when the rounded rectangle
// or the visibility changed, at most once per animation frame. Hiding or
// obstructing the pane tears the passes down and hides the view (a zero
// `web_bounds`); the view is never closed here.

export interface PaneRect { left: number; top: number; width: number; height: number }
export interface Geometry { x: number; y: number; width: number; height: number }

export interface WebViewSyncDeps {
  id: string;
  invoke(cmd: string, args: Record<string, unknown>): Promise<unknown>;
  measure(): PaneRect | null;
  documentHidden(): boolean;
  requestFrame(run: () => void): number;
  cancelFrame(handle: number): void;
  log(message: string): void;
}

export interface PaneVisibility { hidden: boolean; obstructed: boolean }

// The native view sits 6 px in from each side and 6 px above the bottom,
// inside the placeholder's frame.
export const geometryOf = (r: PaneRect): Geometry =>
  ({ x: r.left + 6, y: r.top, width: Math.max(1, r.width - 12), height: Math.max(1, r.height - 6) });

export const isUsable = (g: Geometry, documentHidden: boolean): boolean => g.width > 2 && g.height > 2 && !documentHidden;

export const boundsKey = (g: Geometry, visible: boolean): string =>
  [g.x, g.y, g.width, g.height].map((v) => Math.round(v)).join(',') + `,${visible}`;

const errorOf = (e: unknown): string => (typeof e === 'string' ? e : e instanceof Error ? e.message : String(e));

export class WebViewSync {
  created = false;
  lastUrl: string;
  private lastKey = '';
  // The key of the last answered `web_bounds` that showed the view.
  private shownKey = '';
  private frame: number | null = null;
  private state: PaneVisibility = { hidden: true, obstructed: false };
  private disposed = false;
  // Counts teardowns: a poll answered after one belongs to passes that ended.
  private round = 0;

  constructor(private readonly deps: WebViewSyncDeps, url: string) {
    this.lastUrl = url;
  }

  // A new hidden/obstructed state: the old passes end (the view hides),
  // then passes start again for the new state.
  setVisibility(next: PaneVisibility): void {
    if (next.hidden === this.state.hidden && next.obstructed === this.state.obstructed) return;
    this.teardown();
    this.state = { ...next };
    this.request();
  }

  request(): void {
    if (this.disposed || this.frame !== null) return;
    this.frame = this.deps.requestFrame(() => {
      this.frame = null;
      this.pass();
    });
  }

  private pass(): void {
    if (this.disposed) return;
    const rect = this.deps.measure();
    if (!rect) return;
    const g = geometryOf(rect);
    const usable = isUsable(g, this.deps.documentHidden());
    if (!this.created) {
      if (!usable || this.state.hidden) return;
      this.created = true;
      this.deps.invoke('web_ensure', { id: this.deps.id, url: this.lastUrl, ...g }).then(() => {
        this.lastKey = '';
        this.request();
      }, (e) => {
        this.created = false;
        this.deps.log(`web pane: ${errorOf(e)}`);
      });
      return;
    }
    const visible = usable && !this.state.obstructed && !this.state.hidden;
    const key = boundsKey(g, visible);
    if (key === this.lastKey) return;
    this.lastKey = key;
    this.deps.invoke('web_bounds', { id: this.deps.id, ...g, visible }).then((answer) => {
      if (answer !== false || this.disposed) {
        if (this.lastKey === key) this.shownKey = visible ? key : '';
        return;
      }
      this.created = false;
      this.lastKey = '';
      this.request();
    }, (e) => this.deps.log(`web pane: ${errorOf(e)}`));
  }

  private teardown(): void {
    this.round += 1;
    if (this.frame !== null) this.deps.cancelFrame(this.frame);
    this.frame = null;
    this.shownKey = '';
    if (!this.created) return;
    this.lastKey = '';
    this.deps.invoke('web_bounds', { id: this.deps.id, x: 0, y: 0, width: 0, height: 0, visible: false })
      .catch((e) => this.deps.log(`web pane: ${errorOf(e)}`));
  }

  // The view is on screen where the placeholder is now: the program
  // confirmed it shown there and no move is waiting.
  get shown(): boolean {
    return this.created && this.frame === null && this.shownKey !== '' && this.shownKey === this.lastKey;
  }

  // Resolves true once the view has been shown for two frames in a row (so
  // it is painted, for a capture of the screen), false when that does not
  // happen within `frames` frames: a view just uncovered (a menu that
  // closed) needs a moment before the screen shows the page again.
  whenShown(frames = 90): Promise<boolean> {
    return new Promise((resolve) => {
      let left = frames;
      let steady = 0;
      const step = () => {
        if (this.disposed) return resolve(false);
        steady = this.shown ? steady + 1 : 0;
        if (steady > 2) return resolve(true);
        if ((left -= 1) <= 0) return resolve(false);
        this.deps.requestFrame(step);
      };
      this.deps.requestFrame(step);
    });
  }

  // The block's address changed (the bar, another part, or a poll).
  urlChanged(url: string): void {
    if (this.created && url !== this.lastUrl) {
      this.deps.invoke('web_navigate', { id: this.deps.id, url }).catch((e) => this.deps.log(`web pane: ${errorOf(e)}`));
    }
    this.lastUrl = url;
  }

  // One poll of the page's address: a new one is answered, else null. An
  // answer that comes after polling stopped (the view hid, the pane
  // unmounted) is dropped whole, so the next poll reports it again.
  async poll(): Promise<string | null> {
    if (!this.created || this.deps.documentHidden()) return null;
    const round = this.round;
    let answer: unknown;
    try {
      answer = await this.deps.invoke('web_url', { id: this.deps.id });
    } catch {
      return null;
    }
    if (this.disposed || round !== this.round || typeof answer !== 'string' || answer === '' || answer === 'about:blank' || answer === this.lastUrl) return null;
    this.lastUrl = answer;
    return answer;
  }

  // Back, forward and reload, only once the view exists.
  command(cmd: 'web_back' | 'web_forward' | 'web_reload'): void {
    if (!this.created) return;
    this.deps.invoke(cmd, { id: this.deps.id }).catch((e) => this.deps.log(`web pane: ${errorOf(e)}`));
  }

  dispose(): void {
    if (this.disposed) return;
    this.teardown();
    this.disposed = true;
  }
}
