// One workspace tab: colour, origin dot, name (renamed in place on a double
// click), pane count, unsaved dot, save button, close button and the
// awaiting badge. The badge reads the program's pane status store itself,
// so status changes re-render only the tab whose count changes.

import { memo, useEffect, useRef, useState, type CSSProperties } from 'react';
import { useSlice } from '../../base/components/useSlice';
import { useProgram } from '../../state/programContext';
import { awaitingCount, paneCount, tabOrigin } from '../../workspace/model/paneAggregates';
import { ORIGIN_TAGS } from '../../workspace/model/paneLook';
import { hasUnsavedChanges } from '../../workspace/model/snapshot';
import type { Workspace } from '../../workspace/model/types';
import type { LibraryStateOfWorkspace } from '../../library/model/library';
import { awaitingTooltip } from '../model/tabs';

export function AwaitingBadge({ workspace }: { workspace: Workspace }) {
  const count = useSlice(useProgram().paneStatus, (s) => awaitingCount(workspace, s.byId));
  if (count <= 0) return null;
  return <span className="zarn-awaiting-badge" title={awaitingTooltip(count)}>{count}</span>;
}

export function OriginDot({ workspace, isActive, activeBlockId }: { workspace: Workspace; isActive: boolean; activeBlockId: string | null }) {
  const tag = ORIGIN_TAGS[tabOrigin(workspace, isActive, activeBlockId)];
  return <span className="zarn-origin-dot" title={tag.label} style={{ background: tag.color }} />;
}

function tabStyle(color: string | undefined, active: boolean): CSSProperties | undefined {
  if (!color) return undefined;
  if (active) return { borderColor: color, color, background: `${color}1a`, boxShadow: `0 0 12px ${color}99` };
  return { borderColor: `${color}73` };
}

export interface TabProps {
  workspace: Workspace;
  active: boolean;
  activeBlockId: string | null;
  libraryState: LibraryStateOfWorkspace;
  closable: boolean;
  renaming: boolean;
  onActivate(id: string): void;
  onRenameStart(id: string): void;
  onRename(id: string, name: string | null): void;
  onSave(id: string): void;
  onClose(id: string): void;
  onMenu(id: string, x: number, y: number): void;
}

function RenameField({ initial, onDone }: { initial: string; onDone(name: string | null): void }) {
  const [value, setValue] = useState(initial);
  const done = useRef(false);
  const finish = (name: string | null) => {
    if (done.current) return;
    done.current = true;
    onDone(name);
  };
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => { input.current?.select(); }, []);
  return (
    <input ref={input} className="zarn-tab-rename" value={value} autoFocus aria-label="Workspace name"
      onChange={(e) => setValue(e.target.value)}
      onBlur={() => finish(value)}
      onKeyDown={(e) => {
        if (e.key === 'Enter') finish(value);
        else if (e.key === 'Escape') finish(null);
      }} />
  );
}

export const Tab = memo(function Tab(props: TabProps) {
  const { workspace: ws, active, activeBlockId, libraryState, closable, renaming } = props;
  const tooltip = ws.project ? `${ws.project.root} · double-click to rename` : 'Double-click to rename';
  return (
    <div className={`zarn-tab${active ? ' is-active' : ''}${ws.color ? ' has-color' : ''}`} data-workspace-id={ws.id}
      style={tabStyle(ws.color, active)} role="tab" aria-selected={active}
      onContextMenu={(e) => { e.preventDefault(); props.onMenu(ws.id, e.clientX, e.clientY); }}>
      {ws.color && <span className="zarn-tab-bar" style={{ background: ws.color }} />}
      <OriginDot workspace={ws} isActive={active} activeBlockId={activeBlockId} />
      {renaming
        ? <RenameField initial={ws.name} onDone={(name) => props.onRename(ws.id, name)} />
        : (
          <button type="button" className="zarn-tab-name" title={tooltip}
            onClick={() => props.onActivate(ws.id)} onDoubleClick={() => props.onRenameStart(ws.id)}>
            {ws.project ? '▣ ' : ''}{ws.name}
          </button>
        )}
      <span className="zarn-tab-count">{paneCount(ws)}</span>
      {hasUnsavedChanges(ws) && <span className="zarn-unsaved-dot" title="Unsaved changes since last snapshot" />}
      {libraryState !== 'saved' && !renaming && (
        <button type="button" className={`zarn-tab-save is-${libraryState}`}
          title={libraryState === 'unsaved' ? 'Not saved — click to save to library' : 'Unsaved changes — click to save'}
          onClick={() => props.onSave(ws.id)}>
          <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true" fill="none" stroke="currentColor">
            <path d="M0.5 0.5h7l2 2v7h-9z M2.5 0.5v3h4v-3 M2.5 9.5v-3h5v3" />
          </svg>
        </button>
      )}
      {closable && <button type="button" className="zarn-tab-close" title="Close workspace" onClick={() => props.onClose(ws.id)}>×</button>}
      <AwaitingBadge workspace={ws} />
    </div>
  );
});
