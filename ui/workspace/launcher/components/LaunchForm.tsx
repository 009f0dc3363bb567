// The form between picking an agent and starting it: the folder, the model
// backend (host agents only), override mode, and the line it will run.

import { useState } from 'react';
import { open } from '../../../ipc';
import { useSlice } from '../../../base/components/useSlice';
import type { SettingsSection } from '../../../base/model/settingsRequest';
import type { StoreApi } from 'zustand/vanilla';
import {
  agentBypassFlag, agentCommand, agentName, modelProvider, providersFor, type HarnessInfo, type ProviderSettings,
} from '../../../base/model/agentClis';
import type { LauncherPick } from '../../model/launcherPick';
import { agentLaunchPick, isWslMode, launchBlocked } from '../model/launchRules';

export interface LaunchFormProps {
  harness: HarnessInfo;
  paneCwd?: string;
  paneDistro?: string;
  defaultDistro: string;
  settings: StoreApi<ProviderSettings>;
  windowsHost: boolean;
  openSettings(section: SettingsSection): void;
  onBack(): void;
  onPick(pick: LauncherPick): void;
  onDismiss(): void;
}

export function LaunchForm({
  harness, paneCwd, paneDistro, defaultDistro, settings, windowsHost, openSettings, onBack, onPick, onDismiss,
}: LaunchFormProps) {
  const [folder, setFolder] = useState(paneCwd ?? '');
  const [provider, setProvider] = useState('');
  const [dangerous, setDangerous] = useState(false);
  const providerKeys = useSlice(settings, (s) => s.providerKeys);
  const providerCustomUrl = useSlice(settings, (s) => s.providerCustomUrl);
  const agent = harness.id;
  const wsl = isWslMode(harness, folder);
  const providers = providersFor(agent);
  const chosen = wsl ? undefined : modelProvider(provider);
  const choice = { harness, folder, dangerous, provider: chosen ? provider : '' };
  const ctx = { paneDistro, defaultDistro, settings: { providerKeys, providerCustomUrl }, windowsHost };

  const pickFolder = () => {
    open({ directory: true, ...(folder ? { defaultPath: folder } : {}) }).then(
      (path) => { if (typeof path === 'string' && path) setFolder(path); },
      (e) => console.warn('folder dialog failed', e),
    );
  };
  const openApiKeys = () => {
    onDismiss();
    openSettings('apikeys');
  };
  const flag = agentBypassFlag(agent);
  const runs = dangerous && flag ? `${agentCommand(agent)} ${flag}` : agentCommand(agent);
  const wslOnlyNote = 'Model override works only for agents on this machine, not inside WSL, for now';

  return (
    <div className="zarn-launch-form">
      <div className="zarn-popup-title">✦ LAUNCH {(agentName(agent) || agent).toUpperCase()}{wsl ? ' · WSL' : ''}</div>
      <div className="zarn-launch-folder">
        <button type="button" className="zarn-launch-button" onClick={pickFolder}>📁 Folder…</button>
        <span className="zarn-launch-folder-text" title={folder}>
          {folder ? <>{folder}{folder === paneCwd && <span className="zarn-launch-same">{'  (same as current)'}</span>}</> : <em>home directory</em>}
        </span>
        {folder && <button type="button" className="zarn-launch-clear" onClick={() => setFolder('')}>clear</button>}
      </div>
      {providers.length > 0 && (
        <>
          <label className="zarn-popup-label" htmlFor="zarn-launch-model">MODEL</label>
          <select id="zarn-launch-model" className="zarn-input" value={wsl ? '' : provider} disabled={wsl}
            title={wsl ? wslOnlyNote : 'Redirect this agent to an alternate model backend'} onChange={(e) => setProvider(e.target.value)}>
            <option value="">Default (subscription)</option>
            {providers.map((p) => <option key={p.id} value={p.id}>{p.label}</option>)}
          </select>
          {wsl && <div className="zarn-popup-line">{wslOnlyNote}.</div>}
          {chosen && ((providerKeys[chosen.id] ?? '').trim()
            ? <div className="zarn-popup-line zarn-launch-key-ok">✓ {chosen.shortLabel} key on file</div>
            : <button type="button" className="zarn-launch-key-missing" onClick={openApiKeys}>
              No {chosen.shortLabel} key — add it in Settings → API Keys
            </button>)}
        </>
      )}
      <button type="button" className={`zarn-toggle${dangerous ? ' is-on' : ''}`} aria-pressed={dangerous}
        onClick={() => setDangerous((d) => !d)}>⚠ Override mode (bypass permissions)</button>
      <div className="zarn-popup-line zarn-launch-runs">runs: {runs}</div>
      <div className="zarn-popup-actions">
        <button type="button" onClick={onBack}>Back</button>
        <button type="button" className="zarn-primary" disabled={launchBlocked(choice, ctx)}
          onClick={() => onPick(agentLaunchPick(choice, ctx))}>Launch →</button>
      </div>
    </div>
  );
}
