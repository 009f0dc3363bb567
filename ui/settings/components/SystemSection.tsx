// System: the default WSL distribution (where WSL has one) and the three switches.

import { useEffect, useState } from 'react';
import type { StoreApi } from 'zustand/vanilla';
import { invoke } from '../../ipc';
import { useSlice } from '../../base/components/useSlice';
import type { SettingsState } from '../model/settingsStore';
import { distroOptions } from '../model/distroOptions';
import { Block, Toggle } from './Block';

export function SystemSection({ settings }: { settings: StoreApi<SettingsState> }) {
  const [distros, setDistros] = useState<string[]>([]);
  const stored = useSlice(settings, (s) => s.defaultDistro);
  const metrics = useSlice(settings, (s) => s.showSystemMetrics);
  const telemetry = useSlice(settings, (s) => s.telemetryEnabled);
  const confirmPaste = useSlice(settings, (s) => s.confirmImagePaste);
  useEffect(() => {
    let live = true;
    invoke<unknown>('wsl_list').then(
      (list) => live && setDistros(Array.isArray(list) ? list.filter((d): d is string => typeof d === 'string') : []),
      () => live && setDistros([]),
    );
    return () => { live = false; };
  }, []);
  const s = settings.getState;
  return (
    <div className="zarn-settings-system">
      {distros.length > 0 && <Block label="WSL" hint={<>Which distro new WSL terminals open by default. Detected from <code>wsl -l</code>; pick a specific one or let it auto-use the first.</>}>
        <select aria-label="Default WSL distro" value={stored} onChange={(e) => s().setDefaultDistro(e.target.value)}>
          {distroOptions(distros, stored).map((o) => <option key={o.value} value={o.value}>{o.label}</option>)}
        </select>
      </Block>}
      <Block label="Status bar" hint="The CPU / GPU / RAM read-out in the bottom-right corner.">
        <Toggle on={metrics} label="Show CPU / GPU / RAM metrics" onToggle={() => s().setShowSystemMetrics(!s().showSystemMetrics)} />
      </Block>
      <Block label="Privacy" hint="Anonymous usage stats: app launches, version, OS, and which pane types get opened. A random install id — never terminal contents, file paths, or your account.">
        <Toggle on={telemetry} label="Share anonymous usage stats" onToggle={() => s().setTelemetryEnabled(!s().telemetryEnabled)} />
      </Block>
      <Block label="Image paste" hint="Ctrl+V with an image on the clipboard saves a PNG and types its path into the terminal for the agent to read. On: a preview card (thumbnail + the exact path) asks first — Enter sends, Esc cancels and deletes the PNG. Off: the path is typed immediately.">
        <Toggle on={confirmPaste} label="Confirm image pastes with a preview" onToggle={() => s().setConfirmImagePaste(!s().confirmImagePaste)} />
      </Block>
      <Block label="Backdrop" hint="Set a video wallpaper and/or a theme-tinted animation behind the panes (they can stack) from the 🖌 button at the right of the status bar. Ctrl+Shift+M cycles backdrop presets; CRT scanlines toggle lives there too.">
        <div className="zarn-settings-hint">The backdrop renders behind the panes; opaque terminals cover most of it, so it shows through the gaps and translucent chrome.</div>
      </Block>
    </div>
  );
}
