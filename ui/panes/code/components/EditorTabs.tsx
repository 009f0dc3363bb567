// The tab strip of a code pane: one tab per open file, a dot on its close
// control while the file has unsaved changes ("×" on hover).

import type { EditorTab } from '../model/tabs';

interface Props {
  tabs: readonly EditorTab[];
  current: string | null;
  unsaved: readonly string[];
  onSelect(path: string): void;
  onClose(path: string): void;
}

export function EditorTabs({ tabs, current, unsaved, onSelect, onClose }: Props) {
  if (tabs.length === 0) return <div className="zarn-code-tabs is-empty">NO FILE OPEN</div>;
  return (
    <div className="zarn-code-tabs" role="tablist">
      {tabs.map((t) => {
        const dirty = unsaved.includes(t.path);
        return (
          <div key={t.path} role="tab" aria-selected={t.path === current} title={t.path} data-path={t.path}
            className={`zarn-code-tab${t.path === current ? ' is-current' : ''}${dirty ? ' is-unsaved' : ''}`}
            onClick={() => onSelect(t.path)}>
            <span className="zarn-code-tab-name">{t.name}</span>
            <button type="button" className="zarn-code-tab-close" title="Close" aria-label={`Close ${t.name}`}
              onClick={(e) => {
                e.stopPropagation();
                onClose(t.path);
              }}>
              <span className="if-unsaved">●</span><span className="if-saved">×</span>
            </button>
          </div>
        );
      })}
    </div>
  );
}
