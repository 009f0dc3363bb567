// One debug session as the debugger pane speaks it: the adapter started
// through the native bridge, requests numbered from 1 and matched to their
// responses, protocol events handed to the pane, and the session's end.

export interface DapBus {
  invoke<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T>;
  listen<T = unknown>(event: string, handler: (e: { payload: T }) => void): Promise<() => void>;
}

export interface DapHandlers {
  onEvent(event: string, body: unknown): void;
  onStderr(text: string): void;
  onExit(): void;
}

export interface DapResponse {
  seq?: number;
  type: 'response';
  request_seq: number;
  success: boolean;
  command: string;
  message?: string;
  body?: unknown;
}

interface Pending { resolve(r: DapResponse): void; reject(e: Error): void }

const errorText = (e: unknown) => (typeof e === 'string' ? e : e instanceof Error ? e.message : String(e));

export class DapClient {
  #bus: DapBus;
  #id: string | null = null;
  #seq = 1;
  #pending = new Map<number, Pending>();
  #unlisten: (() => void)[] = [];
  #handlers: DapHandlers | null = null;
  // Raised by each stop, so a start still waiting for its adapter knows
  // it was let go.
  #stops = 0;

  constructor(bus: DapBus) {
    this.#bus = bus;
  }

  get running(): boolean {
    return this.#id !== null;
  }

  get sessionId(): string | null {
    return this.#id;
  }

  async start(command: string, args: string[], cwd: string | null, handlers: DapHandlers, transport?: string): Promise<void> {
    const stops = this.#stops;
    const id = await this.#bus.invoke<string>('dap_start', { command, args, cwd: cwd ?? null, transport: transport ?? 'stdio' });
    // Stopped while the adapter was starting: it is ended here, since no
    // one else knows its session.
    if (this.#stops !== stops) {
      this.#bus.invoke('dap_stop', { id }).catch(() => {});
      throw new Error('debug session stopped while starting');
    }
    this.#id = id;
    this.#handlers = handlers;
    const listeners = await Promise.all([
      this.#bus.listen(`debug:${id}:message`, (e) => this.#onMessage(id, e.payload)),
      this.#bus.listen<string>(`debug:${id}:stderr`, (e) => {
        if (this.#id === id) handlers.onStderr(String(e.payload ?? ''));
      }),
      this.#bus.listen(`debug:${id}:exit`, () => this.#onExit(id)),
    ]);
    // Stopped (or the adapter gone) while the listeners were being set up.
    if (this.#id !== id) {
      for (const off of listeners) off();
      return;
    }
    this.#unlisten = listeners;
  }

  request(command: string, args?: unknown): Promise<DapResponse> {
    const id = this.#id;
    if (id === null) return Promise.reject(new Error('no debug session'));
    const seq = this.#seq++;
    const message: Record<string, unknown> = { seq, type: 'request', command };
    if (args !== undefined) message.arguments = args;
    return new Promise<DapResponse>((resolve, reject) => {
      this.#pending.set(seq, { resolve, reject });
      this.#bus.invoke('dap_send', { id, message }).catch((e) => {
        if (this.#pending.delete(seq)) reject(new Error(errorText(e)));
      });
    });
  }

  // Pending requests are left unsettled: their callers belong to a session
  // the pane has already let go.
  stop(): void {
    this.#stops++;
    const id = this.#id;
    this.#detach();
    this.#pending.clear();
    if (id !== null) this.#bus.invoke('dap_stop', { id }).catch(() => {});
  }

  #detach(): void {
    for (const off of this.#unlisten) off();
    this.#unlisten = [];
    this.#id = null;
  }

  #onMessage(id: string, message: unknown): void {
    if (this.#id !== id || !message || typeof message !== 'object') return;
    const m = message as Record<string, unknown>;
    if (m.type === 'response' && typeof m.request_seq === 'number') {
      const pending = this.#pending.get(m.request_seq);
      if (!pending) return;
      this.#pending.delete(m.request_seq);
      if (m.success === false) {
        const text = typeof m.message === 'string' && m.message ? m.message : `${String(m.command)} failed`;
        pending.reject(new Error(text));
      } else {
        pending.resolve(m as unknown as DapResponse);
      }
      return;
    }
    if (m.type === 'event' && typeof m.event === 'string') this.#handlers?.onEvent(m.event, m.body);
  }

  #onExit(id: string): void {
    if (this.#id !== id) return;
    this.#handlers?.onExit();
    this.#detach();
    const pending = [...this.#pending.values()];
    this.#pending.clear();
    for (const p of pending) p.reject(new Error('debug adapter exited'));
  }
}
