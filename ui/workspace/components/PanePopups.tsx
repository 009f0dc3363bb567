// The popups a pane header opens: the quick bookmark ("★ BOOKMARK"), the
// pill colour ("PILL COLOR") and the task-queue enlistment ("⛓ PULL FROM"),
// with the pane colour and agent pickers. Each counts as an open overlay.

import { useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { createPortal } from 'react-dom';
import { useOverlay } from '../../base/components/useOverlay';
import { dangerousLine, quickBookmark, type QuickResult } from '../../bookmarks/model/bookmarkForm';
import { agentBypassFlag, hasAgent } from '../../base/model/agentClis';
import { AgentChips, ColorPicker } from '../../base/components/PaneChips';
import { ORIGIN_TAGS } from '../model/paneLook';
import { bookmarkPopupPlace, pillPopupPlace, type RectLike } from '../../base/model/popupPlacement';
import type { EnlistEntry } from '../model/enlist';
import type { Block } from '../model/types';
import { useClampedPlace, useDismiss } from '../../base/components/Menu';
import { shellProgram } from '../model/localShells';

const windowSize = () => ({ width: window.innerWidth, height: window.innerHeight });

export interface BookmarkPopupProps {
  block: Block;
  header: RectLike;
  onDone(result: QuickResult): void;
  onCancel(): void;
}

export function BookmarkPopup({ block, header, onDone, onCancel }: BookmarkPopupProps) {
  const ref = useRef<HTMLDivElement>(null);
  useOverlay(true);
  const [name, setName] = useState(block.title);
  const [agent, setAgent] = useState(block.agent && block.agent !== '' ? block.agent : 'none');
  const [dangerous, setDangerous] = useState(!!block.dangerous);
  const [color, setColor] = useState<string | undefined>(block.color);
  const [place, setPlace] = useState({ left: header.right - 288, top: header.bottom + 4 });
  useLayoutEffect(() => {
    const measure = () => setPlace(bookmarkPopupPlace(header, { width: 288, height: ref.current?.offsetHeight ?? 0 }, windowSize()));
    measure();
    window.addEventListener('resize', measure);
    return () => window.removeEventListener('resize', measure);
  }, [header]);
  useDismiss(ref, onCancel);
  const save = () => {
    if (!name.trim()) return;
    onDone(quickBookmark(block, { name, agent, dangerous, ...(color ? { color } : {}) }));
  };
  const onKey = (e: KeyboardEvent) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      save();
    }
  };
  const flag = agentBypassFlag(agent);
  const where = `${ORIGIN_TAGS.local.label} · ${shellProgram(block.shell)}`;
  return createPortal(
    <div ref={ref} className="zarn-popup zarn-bookmark-popup" style={{ left: place.left, top: place.top, width: 288 }}
      role="dialog" aria-label="Bookmark" onKeyDown={onKey}>
      <div className="zarn-popup-title">★ BOOKMARK</div>
      <input className="zarn-input" placeholder="Name…" value={name} autoFocus onChange={(e) => setName(e.target.value)} />
      <div className="zarn-popup-label">AGENT</div>
      <AgentChips value={agent} onPick={setAgent} />
      {hasAgent(agent) && (
        <>
          <button type="button" className={`zarn-toggle${dangerous ? ' is-on' : ''}`} title={flag || 'no bypass flag for this agent'}
            aria-pressed={dangerous} onClick={() => setDangerous((d) => !d)}>⚠ DANGEROUS MODE</button>
          {dangerous && <div className="zarn-popup-line">{dangerousLine(agent, true)}</div>}
        </>
      )}
      <div className="zarn-popup-label">COLOR</div>
      <ColorPicker value={color} onPick={setColor} />
      <div className="zarn-popup-line">{where}</div>
      <div className="zarn-popup-line">{block.cwd ? block.cwd : <em>no cwd known — Enter opens full dialog</em>}</div>
      <div className="zarn-popup-actions">
        <button type="button" onClick={onCancel}>Cancel</button>
        <button type="button" className="zarn-primary" disabled={!name.trim()} onClick={save}>Save</button>
      </div>
    </div>,
    document.body,
  );
}

export function PillColorPopup({ x, y, value, onPick, onClose }: {
  x: number; y: number; value: string | undefined; onPick(color: string | undefined): void; onClose(): void;
}) {
  const ref = useRef<HTMLDivElement>(null);
  useOverlay(true);
  useDismiss(ref, onClose);
  const place = pillPopupPlace(x, y, windowSize());
  return createPortal(
    <div ref={ref} className="zarn-popup zarn-pill-popup" style={{ ...place, width: 248 }} role="dialog" aria-label="Pill color"
      onContextMenu={(e) => { e.preventDefault(); onClose(); }}>
      <div className="zarn-popup-title">PILL COLOR</div>
      <ColorPicker value={value} onPick={(c) => { onPick(c); onClose(); }} />
    </div>,
    document.body,
  );
}

export function EnlistPopup({ x, y, entries, onPick, onClose }: {
  x: number; y: number; entries: EnlistEntry[]; onPick(entry: EnlistEntry): void; onClose(): void;
}) {
  const left = Math.min(x, window.innerWidth - 236);
  const { ref, place } = useClampedPlace(left, y, 228);
  useOverlay(true);
  useDismiss(ref, onClose);
  const [fleet, ...queues] = entries;
  const row = (entry: EnlistEntry, key: string, hint?: string) => (
    <button key={key} type="button" role="menuitemcheckbox" aria-checked={entry.ticked} className="zarn-menu-item"
      onClick={() => { onClose(); onPick(entry); }}>
      <span className="zarn-menu-check" aria-hidden="true">{entry.ticked ? '✓' : ''}</span>
      <span className="zarn-menu-label">{entry.label}</span>
      {hint && <span className="zarn-menu-hint">{hint}</span>}
    </button>
  );
  return createPortal(
    <div ref={ref} className="zarn-menu zarn-enlist-popup" role="menu" aria-label="Pull from"
      style={{ left: place.left, top: place.top, minWidth: 228 }}>
      <div className="zarn-popup-title">⛓ PULL FROM</div>
      {fleet && row(fleet, 'fleet', fleet.kind === 'fleet' ? fleet.hint : undefined)}
      {queues.length > 0 && <div className="zarn-menu-divider" />}
      {queues.map((entry) => row(entry, entry.kind === 'queue' ? entry.queueId : 'x'))}
    </div>,
    document.body,
  );
}
