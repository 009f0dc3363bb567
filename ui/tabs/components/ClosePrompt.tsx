// "CLOSE WORKSPACE": asks whether to save to the library before closing one
// workspace (with its name editable) or all the others. A modal over the
// whole window; a click on the backdrop cancels.

import { useState } from 'react';
import { useOverlay } from '../../base/components/useOverlay';
import { bulkPromptText, singlePromptText } from '../model/tabs';

export type ClosePromptRequest =
  | { kind: 'single'; workspaceId: string; name: string; panes: number }
  | { kind: 'bulk'; keepId: string; unsaved: number };

export interface ClosePromptProps {
  request: ClosePromptRequest;
  onSaveAndClose(name: string): void;
  onDontSave(): void;
  onCancel(): void;
}

export function ClosePrompt({ request, onSaveAndClose, onDontSave, onCancel }: ClosePromptProps) {
  useOverlay(true);
  const [name, setName] = useState(request.kind === 'single' ? request.name : '');
  const single = request.kind === 'single';
  const confirm = () => {
    if (single && !name.trim()) return;
    onSaveAndClose(name);
  };
  return (
    <div className="zarn-modal-backdrop zarn-close-prompt" onMouseDown={(e) => { if (e.target === e.currentTarget) onCancel(); }}>
      <div className="zarn-modal" role="dialog" aria-label="Close workspace"
        onKeyDown={(e) => { if (e.key === 'Escape') { e.stopPropagation(); onCancel(); } }}>
        <div className="zarn-modal-kicker">CLOSE WORKSPACE</div>
        {single ? (
          <>
            <p>{singlePromptText(request.panes)}</p>
            <label className="zarn-field"><span>Name</span>
              <input className="zarn-input" placeholder="Workspace name" value={name} autoFocus onChange={(e) => setName(e.target.value)}
                onKeyDown={(e) => { if (e.key === 'Enter') { e.preventDefault(); confirm(); } }} />
            </label>
          </>
        ) : <p>{bulkPromptText(request.unsaved)}</p>}
        <div className="zarn-modal-actions">
          <button type="button" onClick={onCancel}>Cancel</button>
          <button type="button" onClick={onDontSave}>Don't Save</button>
          <button type="button" className="zarn-primary" disabled={single && !name.trim()} onClick={confirm}>
            {single ? 'Save & Close' : 'Save All & Close'}
          </button>
        </div>
      </div>
    </div>
  );
}
