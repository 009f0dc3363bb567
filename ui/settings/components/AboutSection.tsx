// About: the version, updates, the welcome card again, the community link
// and the diagnostics for a bug report.

import { useState } from 'react';
import type { StoreApi } from 'zustand/vanilla';
import { checkForUpdate, errorText, invoke, relaunch } from '../../ipc';
import type { PushToast } from '../../base/model/toasts';
import type { SettingsState } from '../model/settingsStore';
import { COMMUNITY_INVITE_URL, MAKER_SITE_URL } from '../model/addresses';
import { openAddress } from '../model/openAddress';
import type { UpdateCheckDeps } from '../model/updateCheck';
import { Block } from './Block';
import { UpdatesBlock } from './UpdatesBlock';


const openWindow = (url: string) => void window.open(url, '_blank', 'noopener');

async function copyDiagnostics(): Promise<void> {
  const text = await invoke<string>('copy_diagnostics');
  await invoke('clipboard_write_text', { text: String(text) });
}

export function AboutSection({ version, settings, pushToast, onClose, mayRestart, beforeRestart }: {
  version: string; settings: StoreApi<SettingsState>; pushToast: PushToast; onClose(): void;
  mayRestart?(): boolean; beforeRestart?(): void;
}) {
  const [programUpdates] = useState<UpdateCheckDeps>(() => ({ check: checkForUpdate, restart: relaunch, mayRestart, beforeRestart }));
  const [copying, setCopying] = useState(false);
  const copy = async () => {
    setCopying(true);
    try {
      await copyDiagnostics();
      pushToast('Diagnostics copied to clipboard', 'success');
    } catch (e) {
      pushToast(`Couldn't copy diagnostics: ${errorText(e)}`, 'error', 4000);
    } finally {
      setCopying(false);
    }
  };
  const report = async () => {
    await copyDiagnostics().catch(() => {});
    await openAddress(invoke, MAKER_SITE_URL, openWindow);
  };
  return (
    <div className="zarn-settings-about">
      <div className="zarn-about-title">ZARN</div>
      <p className="zarn-settings-intro">The cockpit for agentic development — multiplex your terminals, drive your agents, never alt-tab again.</p>
      <div className="zarn-about-version">Version {version}</div>
      <UpdatesBlock deps={programUpdates} />
      <Block label="Onboarding" hint="Re-open the first-run welcome card.">
        <button type="button" onClick={() => { settings.getState().showWelcome(); onClose(); }}>Show welcome again</button>
      </Block>
      <Block label="Community" hint="Questions, feedback, and other agentic-dev folks — come say hi.">
        <button type="button" onClick={() => void openAddress(invoke, COMMUNITY_INVITE_URL, openWindow)}>Join our Discord ↗</button>
      </Block>
      <Block label="Bug report" hint="Diagnostics include version, process stats, and the recent log tail. No PII.">
        <div className="zarn-settings-buttons">
          <button type="button" disabled={copying} onClick={() => void copy()}>{copying ? 'Copying…' : 'Copy diagnostics'}</button>
          <button type="button" onClick={() => void report()}>Report an issue ↗</button>
        </div>
      </Block>
    </div>
  );
}
