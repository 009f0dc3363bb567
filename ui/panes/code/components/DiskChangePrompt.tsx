// The question before a save over a file that another program changed or
// deleted since the tab read it. A modal over the window; Escape or a click
// on the backdrop keeps editing, which changes nothing.

import { useOverlay } from '../../../base/components/useOverlay';
import type { ConflictChoice, DiskConflict } from './codeActions';

interface Props {
  conflict: DiskConflict;
  name: string;
  onChoose(choice: ConflictChoice): void;
}

export function DiskChangePrompt({ conflict, name, onChoose }: Props) {
  useOverlay(true);
  const keep = () => onChoose('keep');
  const changed = conflict === 'changed';
  return (
    <div className="zarn-modal-backdrop zarn-disk-prompt" onMouseDown={(e) => { if (e.target === e.currentTarget) keep(); }}>
      <div className="zarn-modal" role="dialog" aria-label={changed ? 'File changed on disk' : 'File deleted on disk'}
        onKeyDown={(e) => { if (e.key === 'Escape') { e.stopPropagation(); keep(); } }}>
        <div className="zarn-modal-kicker">{changed ? 'FILE CHANGED ON DISK' : 'FILE DELETED ON DISK'}</div>
        {changed ? (
          <>
            <p>{name} was changed on disk by another program since it was opened here.</p>
            <p>Overwrite replaces the file with your text. Reload replaces your text with the file&apos;s: your unsaved edits are lost.</p>
          </>
        ) : <p>{name} was deleted on disk since it was opened here. Save it again to create it with your text?</p>}
        <div className="zarn-modal-actions">
          <button type="button" autoFocus onClick={keep}>Keep editing</button>
          {changed && <button type="button" className="zarn-danger" onClick={() => onChoose('reload')}>Reload (lose my edits)</button>}
          <button type="button" className="zarn-primary" onClick={() => onChoose('overwrite')}>{changed ? 'Overwrite' : 'Save again'}</button>
        </div>
      </div>
    </div>
  );
}
