// The wizard's second page: the working folder and how many terminals the
// grid holds.

import { gridRows, gridShape } from '../../workspace/model/layout';
import { PANE_COUNTS, paneWord, type LaunchConfig } from '../model/wizardRules';
import type { WizardEnv } from './wizardEnv';
import { SetupLists } from './StartStep';

// A small drawing of the grid a count makes, row by row.
export function GridGlyph({ count }: { count: number }) {
  return (
    <span className="zarn-wizard-grid" aria-hidden="true">
      {gridRows(count).map((width, r) => (
        <span key={r} className="zarn-wizard-grid-row">
          {Array.from({ length: width }, (_, c) => <span key={c} className="zarn-wizard-grid-cell" />)}
        </span>
      ))}
    </span>
  );
}

export interface LayoutStepProps {
  env: WizardEnv;
  folder: string;
  n: number;
  onFolder(folder: string): void;
  onCount(n: number): void;
  onLaunch(config: LaunchConfig): void;
  onSavePreset(): void;
  onBack(): void;
  onNext(): void;
  onPlain(): void;
}

export function LayoutStep({ env, folder, n, onFolder, onCount, onLaunch, onSavePreset, onBack, onNext, onPlain }: LayoutStepProps) {
  const shape = gridShape(n);
  const browse = () => {
    env.pickFolder(folder).then((picked) => { if (picked) onFolder(picked); }, () => {});
  };
  return (
    <div className="zarn-wizard-body">
      <h2 className="zarn-wizard-title">Set up your workspace</h2>
      <p>Pick a working folder and how many terminals to open.</p>
      <section className="zarn-wizard-section">
        <h2>WORKING FOLDER</h2>
        <div className="zarn-wizard-folder">
          <input type="text" aria-label="Working folder" placeholder="default (home directory)" value={folder}
            onChange={(e) => onFolder(e.target.value)} />
          <button type="button" onClick={browse}>📁 Browse…</button>
          <button type="button" className="zarn-wizard-link" onClick={() => onFolder('')}>clear</button>
        </div>
        <p className="zarn-wizard-tip">tip: panes open here — cd ../other-project inside any pane to move</p>
      </section>
      <section className="zarn-wizard-section">
        <h2>HOW MANY TERMINALS?</h2>
        <div className="zarn-wizard-counts">
          {PANE_COUNTS.map((count) => {
            const s = gridShape(count);
            return (
              <button key={count} type="button" className={`zarn-wizard-count${count === n ? ' is-picked' : ''}`}
                aria-pressed={count === n} title={`${count} terminals · ${s.rows}×${s.cols} grid`} onClick={() => onCount(count)}>
                <GridGlyph count={count} />
                <span>{count}</span>
              </button>
            );
          })}
        </div>
        <p className="zarn-wizard-shape">{n} {paneWord(n, 'terminal', 'terminals')} · {shape.rows}×{shape.cols} grid</p>
      </section>
      <SetupLists env={env} onLaunch={onLaunch} compact />
      <button type="button" className="zarn-wizard-link" onClick={onSavePreset}>+ save current</button>
      <footer className="zarn-wizard-buttons">
        <button type="button" onClick={onBack}>← Back</button>
        <button type="button" onClick={onPlain}>Open without AI</button>
        <button type="button" className="zarn-primary" onClick={onNext}>Next: Add AI agents →</button>
      </footer>
    </div>
  );
}
