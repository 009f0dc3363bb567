// The "CHANGES" section: one row per status entry with its tick, glyph,
// path (a click toggles its diff), label and discard control. Only the rows
// in view of the panel's body are drawn (see ../model/rowWindow); the
// selection and the open diff live in the panel's store, so rows that
// scroll away and back keep them.

import { useLayoutEffect, useRef, useState } from 'react';
import type { StoreApi } from 'zustand/vanilla';
import { useSlice } from '../../base/components/useSlice';
import { glyphOf, labelOf } from '../model/changeRows';
import { rowWindow } from '../model/rowWindow';
import type { GitPanelState } from '../model/gitPanel';
import type { GitStatusEntry } from '../model/gitTypes';

type Panel = StoreApi<GitPanelState>;

export function GitChanges({ panel }: { panel: Panel }) {
  const files = useSlice(panel, (s) => s.status?.files ?? null);
  const selected = useSlice(panel, (s) => s.selected);
  const notice = useSlice(panel, (s) => s.notice);
  const count = files?.length ?? 0;
  const all = count > 0 && files!.every((e) => selected.has(e.path));
  return (
    <>
      <div className="zarn-git-section">
        CHANGES{count > 0 && ` (${count})`}
        <label className="zarn-git-select-all">
          <input type="checkbox" checked={all} onChange={(e) => panel.getState().selectAll(e.target.checked)} />select all
        </label>
      </div>
      {notice && <div className="zarn-git-notice">{notice}</div>}
      {count === 0
        ? <div className="zarn-git-empty">Working tree clean.</div>
        : <ChangeList panel={panel} files={files!} selected={selected} />}
    </>
  );
}

// A row's height before one has been measured.
const FIRST_ROW_PX = 22;

function ChangeList({ panel, files, selected }: { panel: Panel; files: readonly GitStatusEntry[]; selected: ReadonlySet<string> }) {
  const list = useRef<HTMLDivElement>(null);
  const diffPath = useSlice(panel, (s) => s.diffPath);
  const [view, setView] = useState({ top: 0, height: window.innerHeight });
  const [rowHeight, setRowHeight] = useState(FIRST_ROW_PX);
  const [openExtra, setOpenExtra] = useState(0);
  const found = diffPath === null ? -1 : files.findIndex((e) => e.path === diffPath);
  const openIndex = found < 0 ? null : found;

  // The part of the list in view of the scrolling body, on each scroll and resize.
  useLayoutEffect(() => {
    const el = list.current;
    const scroller = el?.closest<HTMLElement>('.zarn-git-body');
    if (!el || !scroller) return undefined;
    const update = () => {
      const top = scroller.getBoundingClientRect().top - el.getBoundingClientRect().top;
      // Without layout (no size yet) a window's height of rows is drawn.
      const height = scroller.clientHeight || window.innerHeight;
      setView((v) => (v.top === top && v.height === height ? v : { top, height }));
    };
    update();
    scroller.addEventListener('scroll', update, { passive: true });
    const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(update) : null;
    observer?.observe(scroller);
    return () => {
      scroller.removeEventListener('scroll', update);
      observer?.disconnect();
    };
  }, []);

  // The drawn rows' real heights: a plain row's, and how much the open diff adds.
  useLayoutEffect(() => {
    const el = list.current;
    if (!el) return;
    const groups = el.querySelectorAll<HTMLElement>(':scope > .zarn-git-row-group');
    const plain = [...groups].find((g) => g.dataset.path !== diffPath);
    if (plain && plain.offsetHeight > 0 && plain.offsetHeight !== rowHeight) setRowHeight(plain.offsetHeight);
    const open = [...groups].find((g) => g.dataset.path === diffPath);
    const extra = open && open.offsetHeight > 0 ? Math.max(0, open.offsetHeight - rowHeight) : openExtra;
    if (extra !== openExtra) setOpenExtra(extra);
  });

  const win = rowWindow({ count: files.length, rowHeight, openIndex, openExtra }, view.top, view.height);
  return (
    <div ref={list} className="zarn-git-rows">
      <div style={{ height: win.before }} />
      {files.slice(win.first, win.end).map((e) => <ChangeRow key={e.path} panel={panel} entry={e} ticked={selected.has(e.path)} />)}
      <div style={{ height: win.after }} />
    </div>
  );
}

function ChangeRow({ panel, entry, ticked }: { panel: Panel; entry: GitStatusEntry; ticked: boolean }) {
  const open = useSlice(panel, (s) => s.diffPath === entry.path);
  const pending = useSlice(panel, (s) => s.pendingDiscard === entry.path);
  const busy = useSlice(panel, (s) => s.busy);
  const glyph = glyphOf(entry);
  const label = labelOf(entry);
  const state = () => panel.getState();
  return (
    <div className="zarn-git-row-group" data-path={entry.path}>
      <div className="zarn-git-row">
        <input type="checkbox" checked={ticked} aria-label={`Select ${entry.path}`} onChange={() => state().toggleSelected(entry.path)} />
        <span className={`zarn-git-glyph is-${glyph.tone}`} title={glyph.title}>{glyph.glyph}</span>
        <button type="button" className="zarn-git-path" title="Toggle diff" onClick={() => void state().toggleDiff(entry.path)}>
          {entry.path}
        </button>
        <span className={`zarn-git-label is-${label === 'staged' ? 'staged' : 'other'}`}>{label}</span>
        {pending
          ? (
            <>
              <button type="button" className="zarn-git-confirm" disabled={busy} onClick={() => void state().confirmDiscard()}>confirm</button>
              <button type="button" className="zarn-git-cancel" onClick={() => state().cancelDiscard()}>cancel</button>
            </>
          )
          : (
            <button type="button" className="zarn-git-discard" title="Discard changes (destructive)" disabled={busy}
              onClick={() => state().askDiscard(entry.path)}>⌫</button>
          )}
      </div>
      {open && <DiffView panel={panel} />}
    </div>
  );
}

const lineClass = (line: string): string => {
  if (line.startsWith('+') && !line.startsWith('+++')) return 'is-added';
  if (line.startsWith('-') && !line.startsWith('---')) return 'is-removed';
  if (line.startsWith('@@')) return 'is-hunk';
  return 'is-context';
};

function DiffView({ panel }: { panel: Panel }) {
  const text = useSlice(panel, (s) => s.diffText);
  return (
    <pre className="zarn-git-diff">
      {text.split('\n').map((line, i) => <div key={i} className={lineClass(line)}>{line === '' ? '\u00a0' : line}</div>)}
    </pre>
  );
}
