// The yes-or-no before a pasted image's path is typed into a terminal: it
// shows exactly what will be typed, and where.

import { useEffect } from 'react';
import { useOverlay } from '../../base/components/useOverlay';
import { useSlice } from '../../base/components/useSlice';
import { useProgram } from '../../state/programContext';
import { paneTitle } from '../../workspace/model/paneLook';
import { workspaceOfBlock } from '../../workspace/model/workspaceStore';
import type { PendingPaste } from '../model/captureStore';
import { typedPathText } from '../model/typePath';
import './capture.css';

export function PasteImageDialog() {
  const pending = useSlice(useProgram().pasteImageStore, (s) => s.pending);
  return pending ? <PasteImageCard pending={pending} key={pending.shot.path} /> : null;
}

function PasteImageCard({ pending }: { pending: PendingPaste }) {
  useOverlay(true);
  const { shot, blockId } = pending;
  const { workspaceStore, pasteImageStore, terminals, capture: { cancelPastedImage, typePastedImage, typingDeps } } = useProgram();
  const target = useSlice(workspaceStore, (s) => workspaceOfBlock(s.workspaces, blockId)?.blocks[blockId]);
  const typed = typedPathText(target, shot.path, typingDeps.programOf?.(blockId));

  const cancel = () => {
    cancelPastedImage(shot);
    pasteImageStore.getState().close();
    requestAnimationFrame(() => void terminals.focus(blockId));
  };
  const send = () => {
    if (!target) return;
    pasteImageStore.getState().close();
    terminals.focus(blockId);
    typePastedImage(shot, blockId);
  };

  useEffect(() => {
    terminals.focus(blockId);
  }, [blockId]);
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (document.getElementById('zarn-error-overlay')) return;
      if (e.key !== 'Escape' && e.key !== 'Enter') return;
      e.preventDefault();
      e.stopPropagation();
      if (e.key === 'Escape') cancel();
      else send();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  });

  return (
    <div className="zarn-modal-backdrop zarn-paste-image" onMouseDown={(e) => { if (e.target === e.currentTarget) cancel(); }}>
      <div className="zarn-modal zarn-capture-card" role="dialog" aria-modal="true" aria-label="Paste image">
        <div className="zarn-modal-kicker">📎 PASTE IMAGE → THIS TERMINAL</div>
        <img className="zarn-paste-preview" src={shot.data_url} alt="pasted image preview" draggable={false} />
        <div className="zarn-capture-meta"><span>{`${shot.width} × ${shot.height}`}</span></div>
        <div className="zarn-paste-target">
          <span className="zarn-paste-label">SENDS INTO</span>
          <span className="zarn-paste-pane">{target ? paneTitle(target) : '(pane closed)'}</span>
        </div>
        <code className="zarn-paste-typed" title="Exactly what will be typed at the prompt">{typed}</code>
        <div className="zarn-modal-actions">
          <button type="button" onClick={cancel}>Cancel <span className="zarn-hint">esc</span></button>
          <button type="button" className="zarn-primary" disabled={!target} onClick={send}>SEND ⏎</button>
        </div>
      </div>
    </div>
  );
}
