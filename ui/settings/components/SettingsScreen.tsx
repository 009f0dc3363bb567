// The settings screen: a modal over the whole window with the section list
// on the left and the chosen section on the right. It opens at the
// requested section and follows new requests while open; Escape, "×" or a
// press on the backdrop closes it.

import { useEffect, useState } from 'react';
import type { StoreApi } from 'zustand/vanilla';
import { getVersion } from '../../ipc';
import { useOverlay } from '../../base/components/useOverlay';
import type { SettingsSection } from '../../base/model/settingsRequest';
import type { SettingsState } from '../model/settingsStore';
import type { ThemeState } from '../../theme/model/themeStore';
import type { ShortcutState } from '../../theme/model/shortcuts';
import type { FlagStore } from '../../base/model/uiFlags';
import type { ToastStore } from '../../base/model/toasts';
import type { ZoomState } from '../../chrome/model/zoomStore';
import { SETTINGS_SECTIONS, sectionFor, sectionLabel } from '../model/sections';
import { AppearanceSection, type ThemeEditorComponent } from './AppearanceSection';
import { ShortcutsSection } from './ShortcutsSection';
import { HarnessesSection } from './HarnessesSection';
import { ApiKeysSection } from './ApiKeysSection';
import { SystemSection } from './SystemSection';
import { AboutSection } from './AboutSection';
import './settings.css';

export interface SettingsStores {
  settings: StoreApi<SettingsState>;
  theme: StoreApi<ThemeState>;
  shortcuts: StoreApi<ShortcutState>;
  zoom: StoreApi<ZoomState>;
  // Whether a shortcut is being recorded, so that no shortcut acts meanwhile.
  flags: FlagStore;
  // Where the sections report copies and installs.
  toasts: ToastStore;
  // Before "Update & restart": the question about unsaved edits, and the
  // pending writes.
  mayRestart?(): boolean;
  beforeRestart?(): void;
}

export interface SettingsScreenProps {
  request: SettingsSection | null;
  stores: SettingsStores;
  // Opens a sign-in terminal for an agent (the harness section).
  onSignIn(agentId: string, name: string): void;
  themeEditor: ThemeEditorComponent;
  onClose(): void;
}

export function SettingsScreen({ request, stores, onSignIn, themeEditor, onClose }: SettingsScreenProps) {
  useOverlay(true);
  const [section, setSection] = useState<SettingsSection>(() => sectionFor(request));
  const [version, setVersion] = useState('');
  const [nested, setNested] = useState(false);
  useEffect(() => setSection(sectionFor(request)), [request]);
  useEffect(() => {
    let live = true;
    getVersion().then((v) => live && setVersion(String(v)), () => {});
    return () => { live = false; };
  }, []);
  useEffect(() => {
    // A dialog opened from a section (the theme editor) takes Escape itself.
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape' || nested || e.defaultPrevented) return;
      e.preventDefault();
      onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onClose, nested]);

  return <SettingsView section={section} onSection={setSection} version={version} onNested={setNested}
    stores={stores} onSignIn={onSignIn} themeEditor={themeEditor} onClose={onClose} />;
}

export interface SettingsViewProps extends Omit<SettingsScreenProps, 'request'> {
  section: SettingsSection;
  onSection(section: SettingsSection): void;
  version: string;
  // A dialog opened from a section (the theme editor) is open or closed.
  onNested(open: boolean): void;
}

// What the screen draws, without what it registers or asks for.
export function SettingsView({ section, onSection, version, onNested, stores, onSignIn, themeEditor, onClose }: SettingsViewProps) {
  return (
    <div className="zarn-settings-backdrop" onMouseDown={(e) => { if (e.target === e.currentTarget) onClose(); }}>
      <div className="zarn-settings" role="dialog" aria-modal="true" aria-label="Settings">
        <nav className="zarn-settings-nav">
          <div className="zarn-settings-kicker">◆ SETTINGS</div>
          {SETTINGS_SECTIONS.map((s) => (
            <button type="button" key={s.id} className={s.id === section ? 'is-current' : ''}
              aria-current={s.id === section ? 'page' : undefined} onClick={() => onSection(s.id)}>{s.label}</button>
          ))}
          <div className="zarn-settings-version">{version ? `v${version}` : ''}</div>
        </nav>
        <section className="zarn-settings-body" data-section={section}>
          <header className="zarn-settings-head">
            <h2>{sectionLabel(section).toUpperCase()}</h2>
            <button type="button" className="zarn-settings-close" title="Close (Esc)" aria-label="Close settings" onClick={onClose}>×</button>
          </header>
          <div className="zarn-settings-content">
            {section === 'appearance' && <AppearanceSection theme={stores.theme} zoom={stores.zoom} onNested={onNested} ThemeEditor={themeEditor} />}
            {section === 'shortcuts' && <ShortcutsSection shortcuts={stores.shortcuts} flags={stores.flags} />}
            {section === 'harnesses' && <HarnessesSection onSignIn={(id, name) => { onSignIn(id, name); onClose(); }} pushToast={stores.toasts.getState().push} />}
            {section === 'apikeys' && <ApiKeysSection settings={stores.settings} />}
            {section === 'system' && <SystemSection settings={stores.settings} />}
            {section === 'about' && <AboutSection version={version} settings={stores.settings} pushToast={stores.toasts.getState().push} onClose={onClose}
              mayRestart={stores.mayRestart} beforeRestart={stores.beforeRestart} />}
          </div>
        </section>
      </div>
    </div>
  );
}

export default SettingsScreen;
