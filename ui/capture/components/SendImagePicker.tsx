// Where a capture goes: one row per live terminal of the active workspace;
// choosing one types the capture's quoted path at its prompt.

import { useSlice } from '../../base/components/useSlice';
import { useProgram } from '../../state/programContext';
import { paneTitle } from '../../workspace/model/paneLook';
import type { Capture } from '../model/captureStore';
import { liveTerminalPanes } from '../model/typePath';
import { shellProgram } from '../../workspace/model/localShells';

const shortPath = (path: string): string => (path.length > 48 ? `…${path.slice(-47)}` : path);

export function SendImagePicker({ capture }: { capture: Capture }) {
  const { workspaceStore, captureStore, capture: { sendCaptureToPane } } = useProgram();
  // Read again whenever the workspaces change, so a pane that starts or ends
  // meanwhile shows up or goes.
  useSlice(workspaceStore, (s) => s.workspaces);
  const panes = liveTerminalPanes(workspaceStore);
  return (
    <div className="zarn-capture-card zarn-send-picker" role="dialog" aria-label="Send image to a terminal">
      <img className="zarn-capture-preview" src={capture.data_url} alt="capture preview" draggable={false} />
      <div className="zarn-capture-heading">SEND IMAGE TO…</div>
      <div className="zarn-capture-meta">
        <span>{`${capture.width}×${capture.height}`}</span>
        <span className="zarn-capture-path" title={capture.path}>{shortPath(capture.path)}</span>
      </div>
      {panes.length === 0
        ? <p className="zarn-capture-empty">No open terminal panes. Open a terminal, then capture again.</p>
        : (
          <div className="zarn-capture-rows">
            {panes.map((b) => {
              const origin = shellProgram(b.shell);
              return (
                <button type="button" key={b.id} className="zarn-capture-row" data-block-id={b.id}
                  onClick={() => sendCaptureToPane(capture, b.id)}>
                  <span className="zarn-capture-dot" aria-hidden="true" />
                  <span className="zarn-capture-row-text">
                    <span className="zarn-capture-row-title">{paneTitle(b)}</span>
                    <span className="zarn-capture-row-sub">{b.cwd ? `${origin} · ${b.cwd}` : origin}</span>
                  </span>
                </button>
              );
            })}
          </div>
        )}
      <div className="zarn-modal-actions">
        <button type="button" onClick={() => captureStore.getState().close()}>Cancel · Esc</button>
      </div>
    </div>
  );
}
