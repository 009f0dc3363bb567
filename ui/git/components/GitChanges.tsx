// The "CHANGES" section: one row per status entry with its tick, glyph,
// path (a click toggles its diff), label and discard control.

import type { StoreApi } from 'zustand/vanilla';
import { useSlice } from '../../base/components/useSlice';
import { glyphOf, labelOf } from '../model/changeRows';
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
        : files!.map((e) => <ChangeRow key={e.path} panel={panel} entry={e} ticked={selected.has(e.path)} />)}
    </>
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
