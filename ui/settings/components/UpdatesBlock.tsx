// The about section's "Updates" block: a check on demand, the offer with
// "Update & restart", and the download's progress until the restart.

import { useState } from 'react';
import { useSlice } from '../../base/components/useSlice';
import { createUpdateCheck, type UpdateCheckDeps } from '../model/updateCheck';
import { Block } from './Block';

export function UpdatesBlock({ deps }: { deps: UpdateCheckDeps }) {
  const [controller] = useState(() => createUpdateCheck(deps));
  const { store } = controller;
  const phase = useSlice(store, (s) => s.phase);
  const update = useSlice(store, (s) => s.update);
  const percent = useSlice(store, (s) => s.percent);
  const error = useSlice(store, (s) => s.error);
  const working = phase === 'downloading' || phase === 'installing';

  return (
    <Block label="Updates" hint="Check the release feed for a newer signed build.">
      {phase === 'available' && update && (
        <div className="zarn-update-offer">
          <div>
            <span>Zarn {update.version} is available</span>{' '}
            <span className="zarn-update-current">(you have {update.currentVersion})</span>
          </div>
          <div className="zarn-settings-buttons">
            <button type="button" onClick={() => void controller.install()}>Update &amp; restart</button>
          </div>
        </div>
      )}
      {working && (
        <div className="zarn-update-progress">
          <div className="zarn-update-bar" role="progressbar" aria-label="Update download"
            aria-valuemin={0} aria-valuemax={100} aria-valuenow={Math.round(percent)}>
            <span style={{ width: `${percent}%` }} />
          </div>
          <div className="zarn-update-status" role="status">
            {phase === 'installing' ? 'Installing — Zarn will restart…' : `Downloading… ${Math.round(percent)}%`}
          </div>
        </div>
      )}
      {(phase === 'idle' || phase === 'checking' || phase === 'upToDate' || phase === 'error') && (
        <div className="zarn-settings-buttons">
          <button type="button" disabled={phase === 'checking'} onClick={() => void controller.check()}>
            {phase === 'checking' ? 'Checking…' : 'Check for updates'}
          </button>
          {phase === 'upToDate' && <span className="zarn-update-latest" role="status">You're on the latest version.</span>}
        </div>
      )}
      {phase === 'error' && error && <div className="zarn-update-error" role="alert">{error}</div>}
    </Block>
  );
}
