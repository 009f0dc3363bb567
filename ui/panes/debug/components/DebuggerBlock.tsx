// The debugger pane: pick a program, open its sources, set breakpoints in
// the margin, launch it under the found debug adapter, then step and read
// the call stack, variables and the debug console.

import { useEffect, useMemo, useRef, useState } from 'react';
import { invoke, listen, open } from '../../../ipc';
import { useSlice } from '../../../base/components/useSlice';
import { useProgram } from '../../../state/programContext';
import type { PaneBodyProps } from '../../../workspace/components/paneSlots';
import { useWorkspaceEnv } from '../../../workspace/components/workspaceContext';
import { isWindowsHost } from '../../../workspace/launcher/model/launchRules';
import { executableDialog } from '../../../workspace/launcher/model/optionPicks';
import { statusLook } from '../../../workspace/model/paneLook';
import { DebugController, type DebugStatus, type FileContent } from '../model/debugController';
import { breakpointsOf } from '../model/launch';
import { DebugSidebar } from './DebugSidebar';
import { SourceView } from './SourceView';
import './debug.css';

// The pane statuses the debugger's states are drawn in.
const STATUS_LOOK: Record<DebugStatus, string> = {
  running: 'thinking', stopped: 'awaiting', starting: 'speaking', error: 'error', terminated: 'done', idle: 'idle',
};

export const NO_ADAPTER_HINT = 'No DAP adapter found. Install lldb-dap (LLVM) or CodeLLDB and put it on PATH, '
  + 'or set ZARN_DAP_ADAPTER to its full path. See docs/debugger.md.';

const asText = (v: unknown) => (typeof v === 'string' ? v : '');

export default function DebuggerBlock({ block }: PaneBodyProps) {
  const { workspaces } = useWorkspaceEnv();
  const { pushToast } = useProgram();
  const blockRef = useRef(block);
  blockRef.current = block;
  const controller = useMemo(() => new DebugController({
    bus: { invoke: (cmd, args) => invoke(cmd as never, args), listen: (event, handler) => listen(event, handler) },
    readFile: (path) => invoke<FileContent>('editor_read_file', { path }),
    toast: (message, kind) => void pushToast(message, kind),
    breakpoints: () => breakpointsOf(blockRef.current.breakpoints),
    setBreakpoints: (table) => workspaces.getState().updateBlock(blockRef.current.id, { breakpoints: table }),
    nextFrame: (run) => void requestAnimationFrame(run),
  }), [workspaces]);
  const state = useSlice(controller.store, (s) => s);
  const [program, setProgram] = useState(asText(block.program));
  const [args, setArgs] = useState(asText(block.args));

  useEffect(() => {
    void controller.findAdapter();
    return () => controller.dispose();
  }, [controller]);

  // The fields reach the block half a second after the last change.
  useEffect(() => {
    if (program === asText(blockRef.current.program) && args === asText(blockRef.current.args)) return;
    const timer = setTimeout(() => workspaces.getState().updateBlock(blockRef.current.id, { program, args }), 500);
    return () => clearTimeout(timer);
  }, [program, args, workspaces]);

  const breakpoints = breakpointsOf(block.breakpoints);
  const sessionActive = !['idle', 'terminated', 'error'].includes(state.status);
  const noAdapter = state.adapterSearched && !state.adapter;
  const look = statusLook(STATUS_LOOK[state.status]);
  const stopped = state.status === 'stopped';

  const pickProgram = () => {
    open({ ...executableDialog(isWindowsHost()), title: 'Choose the executable to debug' }).then((chosen) => {
      if (typeof chosen === 'string' && chosen) setProgram(chosen);
    }, () => {});
  };
  const pickSource = () => {
    open({ multiple: false }).then((chosen) => {
      if (typeof chosen === 'string' && chosen) void controller.openSource(chosen);
    }, () => {});
  };
  const launch = () => void controller.launch({ program, args, cwd: block.cwd });

  return (
    <div className="zarn-debug-pane" data-block-id={block.id} data-status={state.status}>
      <div className="zarn-debug-tools">
        <button type="button" title="Choose the executable to debug" onClick={pickProgram}>▸ Exe…</button>
        <input className="zarn-debug-program" placeholder="path to the program" value={program} spellCheck={false}
          onChange={(e) => setProgram(e.target.value)} />
        <input className="zarn-debug-args" placeholder="args" value={args} spellCheck={false} onChange={(e) => setArgs(e.target.value)} />
        {sessionActive
          ? <button type="button" className="is-stop" title="Stop debugging" onClick={() => controller.stop()}>■ Stop</button>
          : <button type="button" className="is-go" title="Launch under the debugger" disabled={!state.adapter || !program.trim()}
              onClick={launch}>▶ Debug</button>}
      </div>
      <div className="zarn-debug-controls">
        <button type="button" title="Continue (F5)" disabled={!stopped} onClick={() => void controller.step('continue')}>▶</button>
        <button type="button" title="Pause" disabled={state.status !== 'running'} onClick={() => void controller.step('pause')}>⏸</button>
        <button type="button" title="Step over (F10)" disabled={!stopped} onClick={() => void controller.step('next')}>⤼</button>
        <button type="button" title="Step into (F11)" disabled={!stopped} onClick={() => void controller.step('stepIn')}>⤳</button>
        <button type="button" title="Step out" disabled={!stopped} onClick={() => void controller.step('stepOut')}>⤴</button>
        <span className={`zarn-debug-status${look.pulse ? ' is-pulsing' : ''}`} data-status={state.status}>
          <span className="zarn-status-dot" style={{ background: look.color }} />{state.status.toUpperCase()}
        </span>
        <span className="zarn-debug-spacer" />
        <button type="button" title="Open a source file to set breakpoints before launch" onClick={pickSource}>＋ source</button>
      </div>
      {noAdapter && <div className="zarn-debug-hint" role="note">{NO_ADAPTER_HINT}</div>}
      <div className="zarn-debug-main">
        <div className="zarn-debug-editor">
          {state.source
            ? <SourceView path={state.source.path} content={state.source.content} breakpoints={breakpoints[state.source.path] ?? []}
                currentLine={state.location?.path === state.source.path ? state.location.line : null}
                onToggle={(line) => void controller.toggleBreakpoint(state.source!.path, line)} />
            : (
              <div className="zarn-debug-empty">
                <div className="zarn-debug-empty-title">NATIVE DEBUGGER</div>
                <div>Pick a program, open its source, click the gutter to set breakpoints, then ▶ Debug.</div>
                {state.adapter && <div className="zarn-debug-adapter">adapter: {state.adapter.kind} · {state.adapter.source}</div>}
              </div>
            )}
        </div>
        <DebugSidebar state={state} controller={controller} />
      </div>
      <DebugConsole lines={state.console} />
    </div>
  );
}

function DebugConsole({ lines }: { lines: { id: number; text: string; kind: string }[] }) {
  const body = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const el = body.current;
    if (el) el.scrollTop = el.scrollHeight;
  }, [lines]);
  return (
    <div className="zarn-debug-console">
      <div className="zarn-debug-heading">DEBUG CONSOLE</div>
      <div ref={body} className="zarn-debug-console-body">
        {lines.length === 0
          ? <div className="zarn-debug-none">output appears here</div>
          : lines.map((l) => <div key={l.id} className={`zarn-debug-line-${l.kind}`}>{l.text}</div>)}
      </div>
    </div>
  );
}
