// The custom theme editor ("◆ CUSTOM THEME"), opened from the appearance
// settings. Every change is saved at once so the whole interface previews
// it; cancelling a newly made theme removes it and restores the theme that
// was selected before.

import { useState } from 'react';
import { useOverlay } from '../../base/components/useOverlay';
import { channelsToHex, hexToChannels, pickerHex } from '../model/colors';
import {
  CHROME_FIELDS, MONO_FONT_SUGGESTIONS, TERMINAL_FIELDS, UI_FONT_SUGGESTIONS, withFont, type EditorSession,
} from '../model/themeEditor';
import type { Theme } from '../model/themes';

export interface CustomThemeEditorProps {
  // Opened by the caller (openEditor) when the user asks for the editor:
  // a new theme is saved and selected at that moment.
  session: EditorSession;
  onClose(): void;
}

export function CustomThemeEditor({ session, onClose }: CustomThemeEditorProps) {
  useOverlay(true);
  const [theme, setTheme] = useState<Theme>(() => session.theme());
  const edit = (change: (t: Theme) => Theme) => {
    session.edit(change);
    setTheme(session.theme());
  };
  const cancel = () => {
    session.cancel();
    onClose();
  };
  const save = () => {
    session.finish();
    onClose();
  };
  return (
    <div className="zarn-modal-backdrop zarn-theme-editor-backdrop" onMouseDown={(e) => { if (e.target === e.currentTarget) cancel(); }}>
      <div className="zarn-modal zarn-theme-editor" role="dialog" aria-label="Custom theme" style={{ width: 560 }}>
        <div className="zarn-popup-title">◆ CUSTOM THEME
          <button type="button" className="zarn-panel-close" title="Close" onClick={cancel}>×</button>
        </div>
        <label className="zarn-field"><span>NAME</span>
          <input className="zarn-input" value={theme.label} onChange={(e) => edit((t) => ({ ...t, label: e.target.value }))} /></label>
        <label className="zarn-field"><span>Terminal / mono font</span>
          <input className="zarn-input" list="zarn-mono-fonts" placeholder="theme default" value={theme.font?.mono ?? ''}
            onChange={(e) => edit((t) => withFont(t, 'mono', e.target.value))} /></label>
        <datalist id="zarn-mono-fonts">{MONO_FONT_SUGGESTIONS.map((f) => <option key={f} value={f} />)}</datalist>
        <label className="zarn-field"><span>UI font</span>
          <input className="zarn-input" list="zarn-ui-fonts" placeholder="theme default" value={theme.font?.ui ?? ''}
            onChange={(e) => edit((t) => withFont(t, 'ui', e.target.value))} /></label>
        <datalist id="zarn-ui-fonts">{UI_FONT_SUGGESTIONS.map((f) => <option key={f} value={f} />)}</datalist>
        <div className="zarn-popup-label">CHROME</div>
        <div className="zarn-color-grid">
          {CHROME_FIELDS.map((field) => (
            <label key={field.name} className="zarn-color-field">
              <input type="color" aria-label={field.label} value={channelsToHex(theme.vars[field.name])}
                onChange={(e) => edit((t) => ({ ...t, vars: { ...t.vars, [field.name]: hexToChannels(e.target.value) } }))} />
              <span>{field.label}</span>
            </label>
          ))}
        </div>
        <div className="zarn-popup-label">TERMINAL · 16-COLOUR ANSI</div>
        <div className="zarn-color-grid">
          {TERMINAL_FIELDS.map((field) => (
            <label key={field.name} className="zarn-color-field">
              <input type="color" aria-label={field.label} value={pickerHex(theme.term[field.name])}
                onChange={(e) => edit((t) => ({ ...t, term: { ...t.term, [field.name]: e.target.value } }))} />
              <span>{field.label}</span>
            </label>
          ))}
        </div>
        <div className="zarn-modal-actions">
          <button type="button" onClick={cancel}>Cancel</button>
          <button type="button" className="zarn-primary" onClick={save}>Save preset</button>
        </div>
      </div>
    </div>
  );
}
