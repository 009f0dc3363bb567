// The command palette: a search field over every action and pane of the
// active workspace, and the broadcast mode that types one command into
// every WSL pane. Arrow keys move the selection, Enter runs it, Escape
// closes (or goes back from a mode to the list), wherever the focus is in
// the panel: each mode's body takes the focus a click leaves there.

import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { useOverlay } from '../../base/components/useOverlay';
import { clampSelection, filterItems, wslPanes, type PaletteContext, type PaletteItem, type PaletteMode } from '../model/paletteItems';
import './palette.css';

export interface CommandPaletteProps {
  context: PaletteContext;
  items: PaletteItem[];
  // Writes to a terminal session; failures are the caller's to ignore.
  write(ptyId: string, data: string): void;
  // The fleet mode's body, where the fleet exists in this build.
  fleetMode?: (back: () => void, close: () => void) => React.ReactNode;
  onClose(): void;
}

function ListMode({ items, onRun, onClose }: { items: PaletteItem[]; onRun(item: PaletteItem): void; onClose(): void }) {
  const [query, setQuery] = useState('');
  const [selected, setSelected] = useState(0);
  const shown = useMemo(() => filterItems(items, query), [items, query]);
  const index = clampSelection(selected, shown.length);
  const list = useRef<HTMLUListElement>(null);
  useEffect(() => {
    list.current?.querySelector<HTMLElement>(`[data-index="${index}"]`)?.scrollIntoView?.({ block: 'nearest' });
  }, [index]);
  const onKey = (e: KeyboardEvent) => {
    if (e.key === 'ArrowDown') setSelected(clampSelection(index + 1, shown.length));
    else if (e.key === 'ArrowUp') setSelected(clampSelection(index - 1, shown.length));
    else if (e.key === 'Enter') { const item = shown[index]; if (item) onRun(item); }
    else if (e.key === 'Escape') onClose();
    else return;
    e.preventDefault();
    e.stopPropagation();
  };
  return (
    <div className="zarn-palette-body" tabIndex={-1} onKeyDown={onKey}>
      <div className="zarn-palette-search">
        <span aria-hidden="true">⌕</span>
        <input autoFocus type="text" aria-label="Search commands and panes" placeholder="Search commands & panes…" value={query}
          onChange={(e) => { setQuery(e.target.value); setSelected(0); }} />
        <kbd>ESC</kbd>
      </div>
      <ul className="zarn-palette-list" ref={list} role="listbox" aria-label="Commands">
        {shown.length === 0 && <li className="zarn-palette-empty">no matches</li>}
        {shown.map((item, i) => (
          <li key={item.id} data-index={i} data-item={item.id} role="option" aria-selected={i === index}
            className={`zarn-palette-item${i === index ? ' is-selected' : ''}`}
            onMouseEnter={() => setSelected(i)} onClick={() => onRun(item)}>
            <span className="zarn-palette-dot" style={{ background: item.dot }} />
            <span className="zarn-palette-label">{item.label}</span>
            {item.hint && <span className="zarn-palette-hint">{item.hint}</span>}
          </li>
        ))}
      </ul>
    </div>
  );
}

function BroadcastMode({ context, write, back, close }: {
  context: PaletteContext; write: CommandPaletteProps['write']; back(): void; close(): void;
}) {
  const [command, setCommand] = useState('');
  const n = wslPanes(context.workspace).length;
  const onKey = (e: KeyboardEvent) => {
    if (e.key === 'Escape') back();
    else if (e.key === 'Enter') {
      const line = command.trim();
      if (!line) return;
      for (const pane of wslPanes(context.workspace)) if (pane.ptyId) write(pane.ptyId, `${line}\n`);
      close();
    } else return;
    e.preventDefault();
    e.stopPropagation();
  };
  return (
    <div className="zarn-palette-mode zarn-palette-body" tabIndex={-1} onKeyDown={onKey}>
      <h2>⇉ BROADCAST TO {n} WSL PANE{n === 1 ? '' : 'S'}</h2>
      <input autoFocus type="text" aria-label="Command for every WSL pane" placeholder="command to run in every WSL pane…"
        value={command} onChange={(e) => setCommand(e.target.value)} />
      <p className="zarn-palette-keys">↵ RUN · ESC BACK</p>
    </div>
  );
}

export function CommandPalette({ context, items, write, fleetMode, onClose }: CommandPaletteProps) {
  const [mode, setMode] = useState<PaletteMode>('list');
  useOverlay(true);
  const run = (item: PaletteItem) => {
    if (item.run.kind === 'mode') {
      setMode(item.run.mode);
      return;
    }
    onClose();
    item.run.action();
  };
  const back = () => setMode('list');
  return (
    <div className="zarn-palette-backdrop" onMouseDown={(e) => { if (e.target === e.currentTarget) onClose(); }}>
      <div className="zarn-palette" role="dialog" aria-label="Command palette">
        {mode === 'list' && <ListMode items={items} onRun={run} onClose={onClose} />}
        {mode === 'broadcast' && <BroadcastMode context={context} write={write} back={back} close={onClose} />}
        {mode === 'fleet' && fleetMode?.(back, onClose)}
      </div>
    </div>
  );
}
