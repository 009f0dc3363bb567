// API keys: one card per model provider. Each edit goes to the keyring at
// once; "✓ ON FILE" shows what reading the keyring back found.

import { useState } from 'react';
import type { StoreApi } from 'zustand/vanilla';
import { invoke } from '../../ipc';
import { useSlice } from '../../base/components/useSlice';
import type { SettingsState } from '../model/settingsStore';
import { MODEL_PROVIDERS, type ModelProvider } from '../../base/model/agentClis';
import { openAddress } from '../model/openAddress';

const openWindow = (url: string) => void window.open(url, '_blank', 'noopener');

function ProviderCard({ provider, settings }: { provider: ModelProvider; settings: StoreApi<SettingsState> }) {
  const key = useSlice(settings, (s) => s.providerKeys[provider.id] ?? '');
  const onFile = useSlice(settings, (s) => s.keysOnFile[provider.id] === true);
  const customUrl = useSlice(settings, (s) => s.providerCustomUrl);
  const [shown, setShown] = useState(false);
  const setKey = (value: string) => void settings.getState().setProviderKey(provider.id, value);
  return (
    <div className="zarn-provider-card" data-provider={provider.id}>
      <div className="zarn-provider-head">
        <span className="zarn-provider-label">{provider.label}</span>
        {onFile && <span className="zarn-provider-onfile" title="A key is saved for this provider">✓ ON FILE</span>}
        {provider.docs && (
          <button type="button" className="zarn-link" onClick={() => void openAddress(invoke, provider.docs, openWindow)}>get a key ↗</button>
        )}
      </div>
      {provider.needsBaseUrl && (
        <input type="text" className="zarn-provider-url" aria-label={`${provider.label} endpoint URL`} spellCheck={false}
          placeholder="https://…/anthropic  (endpoint URL)" value={customUrl}
          onChange={(e) => settings.getState().setProviderCustomUrl(e.target.value)} />
      )}
      <div className="zarn-provider-key">
        <input type={shown ? 'text' : 'password'} aria-label={`${provider.label} API key`} autoComplete="off" spellCheck={false}
          placeholder={provider.keyHint ? `${provider.keyHint}…` : 'API key…'} value={key} onChange={(e) => setKey(e.target.value)} />
        <button type="button" title={shown ? 'Hide key' : 'Show key'} onClick={() => setShown((s) => !s)}>{shown ? '◎' : '○'}</button>
        <button type="button" title="Clear key" aria-label={`Clear ${provider.label} key`} disabled={key === ''} onClick={() => setKey('')}>×</button>
      </div>
    </div>
  );
}

export function ApiKeysSection({ settings }: { settings: StoreApi<SettingsState> }) {
  const keyStore = useSlice(settings, (s) => s.keyStore);
  return (
    <div className="zarn-settings-apikeys">
      <p className="zarn-settings-intro">Keys for redirecting an override-capable agent (today: Claude Code) to an alternate model backend. Enter a key once here and it's on file for every launch — pick the provider from the launch dialog's Model dropdown. Stored locally on this machine.</p>
      {keyStore === 'kernel-keyring' && (
        <p className="zarn-settings-warning" role="note">No desktop keyring (Secret Service) answers, so keys are kept in the kernel keyring for this login only: they will not survive a reboot.</p>
      )}
      {MODEL_PROVIDERS.map((p) => <ProviderCard key={p.id} provider={p} settings={settings} />)}
    </div>
  );
}
