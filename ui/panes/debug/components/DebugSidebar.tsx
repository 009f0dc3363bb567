// The debugger's right column: the call stack (a frame opens its file and
// loads its scopes) and the variables of each scope, expandable.

import type { DebugController, DebugState, Variable } from '../model/debugController';

interface Props { state: DebugState; controller: DebugController }

function VariableRows({ variables, depth, state, controller }: { variables: Variable[]; depth: number } & Props) {
  return (
    <>
      {variables.map((v, i) => {
        const open = v.variablesReference > 0 && state.expanded.includes(v.variablesReference);
        const children = state.children[v.variablesReference];
        return (
          <div key={`${v.name}-${i}`}>
            <div className="zarn-debug-var" style={{ paddingLeft: 6 + depth * 12 }} data-name={v.name}
              onClick={() => v.variablesReference > 0 && void controller.toggleVariable(v.variablesReference)}>
              <span className="zarn-debug-var-mark">{v.variablesReference > 0 ? (open ? '▾' : '▸') : ''}</span>
              <span className="zarn-debug-var-name">{v.name}</span>
              <span className="zarn-debug-var-colon">:</span>
              <span className="zarn-debug-var-value">{v.value}</span>
            </div>
            {open && children && <VariableRows variables={children} depth={depth + 1} state={state} controller={controller} />}
          </div>
        );
      })}
    </>
  );
}

export function DebugSidebar({ state, controller }: Props) {
  return (
    <aside className="zarn-debug-side">
      <div className="zarn-debug-heading">CALL STACK</div>
      <div className="zarn-debug-frames">
        {state.frames.length === 0 ? <div className="zarn-debug-none">not paused</div> : state.frames.map((f) => (
          <button type="button" key={f.id} className="zarn-debug-frame" onClick={() => void controller.selectFrame(f)}>
            <span>{f.name}</span>
            {f.source && <span className="zarn-debug-frame-at">{f.source.name ?? f.source.path}:{f.line}</span>}
          </button>
        ))}
      </div>
      <div className="zarn-debug-heading">VARIABLES</div>
      <div className="zarn-debug-vars">
        {state.scopes.length === 0 ? <div className="zarn-debug-none">not paused</div> : state.scopes.map((s) => (
          <div key={`${s.name}-${s.variablesReference}`}>
            <div className="zarn-debug-scope">{s.name}</div>
            <VariableRows variables={s.variables} depth={0} state={state} controller={controller} />
          </div>
        ))}
      </div>
    </aside>
  );
}
