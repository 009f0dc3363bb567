// The debugger pane's behaviour without its view: finding the adapter,
// launching under it, the protocol events, stepping, breakpoints, the call
// stack, variables and the console. The pane owns one controller per mount
// and shows its store.

import { createStore, type StoreApi } from 'zustand/vanilla';
import { DapClient, type DapBus, type DapHandlers } from './dapClient';
import { appendLines, type ConsoleKind, type ConsoleLine } from './debugConsole';
import {
  initializeArguments, launchArguments, nameOfProgram, programFolder, toggleBreakpoint, type AdapterInfo, type Breakpoints,
} from './launch';

export type DebugStatus = 'idle' | 'starting' | 'running' | 'stopped' | 'terminated' | 'error';

export interface StackFrame { id: number; name: string; line: number; source?: { path?: string; name?: string } }
export interface Variable { name: string; value: string; variablesReference: number }
export interface Scope { name: string; variablesReference: number; expensive?: boolean; variables: Variable[] }

export interface DebugState {
  adapter: AdapterInfo | null;
  adapterSearched: boolean;
  status: DebugStatus;
  threadId: number | null;
  source: { path: string; content: string } | null;
  location: { path: string; line: number } | null;
  frames: StackFrame[];
  scopes: Scope[];
  // Children of expanded variables, by their reference.
  children: Record<number, Variable[]>;
  expanded: number[];
  console: ConsoleLine[];
}

export interface FileContent { text: string; binary: boolean; too_large: boolean }

export interface DebugDeps {
  bus: DapBus;
  readFile(path: string): Promise<FileContent>;
  toast(message: string, kind: 'error' | 'info'): void;
  breakpoints(): Breakpoints;
  setBreakpoints(table: Breakpoints): void;
  nextFrame(run: () => void): void;
}

export interface LaunchRequest { program: string; args: string; cwd?: string }

const initialState = (): DebugState => ({
  adapter: null, adapterSearched: false, status: 'idle', threadId: null, source: null, location: null,
  frames: [], scopes: [], children: {}, expanded: [], console: [],
});

const textOf = (e: unknown) => (e instanceof Error ? e.message : typeof e === 'string' ? e : String(e));
const fileName = (path: string) => nameOfProgram(path);

interface DapBody { body?: Record<string, unknown> }

export class DebugController {
  readonly store: StoreApi<DebugState> = createStore<DebugState>()(initialState);
  #deps: DebugDeps;
  #client: DapClient | null = null;
  #queued: ConsoleLine[] = [];
  #flushing = false;
  #lineId = 1;

  constructor(deps: DebugDeps) {
    this.#deps = deps;
  }

  #set(patch: Partial<DebugState>): void {
    this.store.setState(patch);
  }

  get #state(): DebugState {
    return this.store.getState();
  }

  log(text: string, kind: ConsoleKind): void {
    this.#queued.push({ id: this.#lineId++, text, kind });
    if (this.#flushing) return;
    this.#flushing = true;
    this.#deps.nextFrame(() => {
      this.#flushing = false;
      const added = this.#queued;
      this.#queued = [];
      this.#set({ console: appendLines(this.#state.console, added) });
    });
  }

  async findAdapter(): Promise<void> {
    let adapter: AdapterInfo | null = null;
    try {
      adapter = (await this.#deps.bus.invoke<AdapterInfo | null>('dap_find_adapter')) ?? null;
    } catch {
      adapter = null;
    }
    this.#set({ adapter, adapterSearched: true });
  }

  async launch(request: LaunchRequest): Promise<void> {
    const adapter = this.#state.adapter;
    if (!adapter) return void this.#deps.toast('No debug adapter found — see setup hint', 'error');
    const program = request.program.trim();
    if (!program) return void this.#deps.toast('Pick an executable to debug first', 'error');

    this.#client?.stop();
    this.#queued = [];
    this.#set({ frames: [], scopes: [], children: {}, expanded: [], location: null, console: [], threadId: null, status: 'starting' });
    const cwd = request.cwd || programFolder(program);
    const client = new DapClient(this.#deps.bus);
    this.#client = client;
    const mine = () => this.#client === client;
    const handlers: DapHandlers = {
      onEvent: (event, body) => {
        if (mine()) void this.#onEvent(client, event, (body ?? {}) as Record<string, unknown>);
      },
      onStderr: (text) => {
        if (mine()) this.log(text.replace(/\s+$/, ''), 'err');
      },
      onExit: () => {
        if (!mine()) return;
        this.#set({ status: 'terminated', location: null, threadId: null });
      },
    };
    try {
      await client.start(adapter.command, adapter.args ?? [], cwd, handlers, adapter.transport);
      await client.request('initialize', initializeArguments(adapter));
    } catch (e) {
      if (!mine()) return;
      this.log(`Could not start adapter: ${textOf(e)}`, 'err');
      this.#set({ status: 'error' });
      return;
    }
    if (!mine()) return;
    this.log(`Launching ${nameOfProgram(program)} via ${adapter.kind}…`, 'info');
    client.request('launch', launchArguments(adapter, program, request.args, cwd)).catch((e) => {
      if (!mine()) return;
      this.log(`launch failed: ${textOf(e)}`, 'err');
      this.#set({ status: 'error' });
    });
  }

  stop(): void {
    this.#client?.stop();
    this.#client = null;
    this.#set({ status: 'idle', location: null, threadId: null });
  }

  dispose(): void {
    this.#client?.stop();
    this.#client = null;
  }

  async step(command: 'continue' | 'pause' | 'next' | 'stepIn' | 'stepOut'): Promise<void> {
    const client = this.#client;
    const threadId = this.#state.threadId;
    if (!client?.running || threadId === null) return;
    if (command === 'continue') this.#set({ location: null });
    try {
      await client.request(command, { threadId });
    } catch (e) {
      if (this.#client === client) this.log(textOf(e), 'err');
    }
  }

  async toggleBreakpoint(path: string, line: number): Promise<void> {
    const table = toggleBreakpoint(this.#deps.breakpoints(), path, line);
    this.#deps.setBreakpoints(table);
    const client = this.#client;
    if (client?.running) await this.#sendBreakpoints(client, path, table[path] ?? []);
  }

  async openSource(path: string): Promise<void> {
    try {
      const file = await this.#deps.readFile(path);
      const content = file.too_large ? '// File too large to show.' : file.binary ? '// Binary file.' : file.text;
      this.#set({ source: { path, content } });
    } catch (e) {
      this.#deps.toast(`Couldn't open ${fileName(path)}: ${textOf(e)}`, 'error');
    }
  }

  async selectFrame(frame: StackFrame): Promise<void> {
    const client = this.#client;
    if (!client) return;
    const path = frame.source?.path;
    if (path) {
      if (this.#state.source?.path !== path) await this.openSource(path);
      this.#set({ location: { path, line: frame.line } });
    }
    await this.#loadScopes(client, frame.id);
  }

  async toggleVariable(reference: number): Promise<void> {
    const { expanded, children } = this.#state;
    if (expanded.includes(reference)) return void this.#set({ expanded: expanded.filter((r) => r !== reference) });
    this.#set({ expanded: [...expanded, reference] });
    const client = this.#client;
    if (children[reference] || !client?.running) return;
    const variables = await this.#variables(client, reference);
    if (this.#client === client) this.#set({ children: { ...this.#state.children, [reference]: variables } });
  }

  async #onEvent(client: DapClient, event: string, body: Record<string, unknown>): Promise<void> {
    switch (event) {
      case 'initialized': {
        for (const [path, lines] of Object.entries(this.#deps.breakpoints())) await this.#sendBreakpoints(client, path, lines);
        await client.request('configurationDone').catch(() => {});
        // A stop may already have come in.
        if (this.#client === client && this.#state.status === 'starting') this.#set({ status: 'running' });
        return;
      }
      case 'stopped': {
        const threadId = typeof body.threadId === 'number' ? body.threadId : this.#state.threadId ?? 1;
        this.#set({ threadId, status: 'stopped' });
        if (typeof body.reason === 'string' && body.reason) this.log(`Stopped: ${body.reason}`, 'info');
        return this.#showStack(client, threadId);
      }
      case 'continued':
        this.#set({ status: 'running', location: null });
        return;
      case 'output': {
        const text = typeof body.output === 'string' ? body.output.replace(/\r?\n$/, '') : '';
        this.log(text, body.category === 'stderr' ? 'err' : 'out');
        return;
      }
      case 'terminated':
      case 'exited':
        this.#set({ status: 'terminated', location: null, threadId: null });
        this.log('Debuggee terminated.', 'info');
        // The protocol's end of a session: the adapter is told to let go,
        // then the session ends, so no adapter outlives its program.
        if (event === 'terminated') {
          await client.request('disconnect', { terminateDebuggee: true }).catch(() => {});
          if (this.#client === client) {
            client.stop();
            this.#client = null;
          }
        }
        return;
    }
  }

  async #sendBreakpoints(client: DapClient, path: string, lines: number[]): Promise<void> {
    try {
      await client.request('setBreakpoints', { source: { path, name: fileName(path) }, breakpoints: lines.map((line) => ({ line })) });
    } catch (e) {
      this.log(`setBreakpoints failed: ${textOf(e)}`, 'err');
    }
  }

  async #showStack(client: DapClient, threadId: number): Promise<void> {
    let frames: StackFrame[];
    try {
      const answer = (await client.request('stackTrace', { threadId, startFrame: 0, levels: 20 })) as DapBody;
      frames = Array.isArray(answer.body?.stackFrames) ? (answer.body.stackFrames as StackFrame[]) : [];
    } catch (e) {
      if (this.#client === client) this.log(`stackTrace failed: ${textOf(e)}`, 'err');
      return;
    }
    if (this.#client !== client) return;
    this.#set({ frames, children: {}, expanded: [] });
    const top = frames[0];
    if (!top) return;
    const path = top.source?.path;
    if (path) {
      if (this.#state.source?.path !== path) await this.openSource(path);
      this.#set({ location: { path, line: top.line } });
    }
    await this.#loadScopes(client, top.id);
  }

  async #loadScopes(client: DapClient, frameId: number): Promise<void> {
    let scopes: Omit<Scope, 'variables'>[];
    try {
      const answer = (await client.request('scopes', { frameId })) as DapBody;
      scopes = Array.isArray(answer.body?.scopes) ? (answer.body.scopes as Scope[]) : [];
    } catch (e) {
      if (this.#client === client) this.log(`scopes failed: ${textOf(e)}`, 'err');
      return;
    }
    const filled = await Promise.all(scopes.map(async (scope) => ({
      ...scope,
      variables: scope.expensive || !scope.variablesReference ? [] : await this.#variables(client, scope.variablesReference),
    })));
    if (this.#client === client) this.#set({ scopes: filled });
  }

  async #variables(client: DapClient, variablesReference: number): Promise<Variable[]> {
    try {
      const answer = (await client.request('variables', { variablesReference })) as DapBody;
      return Array.isArray(answer.body?.variables) ? (answer.body.variables as Variable[]) : [];
    } catch {
      return [];
    }
  }
}
