// Appearance: the text size, the single-hue themes, the theme cards and the
// custom theme presets (made and edited in the custom theme editor).

import { useState, type ComponentType } from 'react';
import type { StoreApi } from 'zustand/vanilla';
import { useSlice } from '../../base/components/useSlice';
import type { ZoomState } from '../../chrome/model/zoomStore';
import { openEditor, type EditorSession } from '../../theme/model/themeEditor';
import { resolveTheme, type ThemeState } from '../../theme/model/themeStore';
import { BUILTIN_THEMES, type Theme } from '../../theme/model/themes';

const rgb = (channels: string) => `rgb(${channels.trim().split(/\s+/).join(', ')})`;

function Swatches({ theme, count = 6 }: { theme: Theme; count?: number }) {
  const colours = [rgb(theme.vars['accent-cyan']), rgb(theme.vars['accent-magenta']), theme.term.red, theme.term.green,
    theme.term.yellow, theme.term.blue].slice(0, count);
  return <span className="zarn-swatches">{colours.map((c, i) => <span key={i} style={{ background: c }} />)}</span>;
}

function ThemeCard({ theme, selected, onPick, onEdit, onDelete }: {
  theme: Theme; selected: boolean; onPick(): void; onEdit?(): void; onDelete?(): void;
}) {
  const t = theme.term;
  return (
    <div className={`zarn-theme-card${selected ? ' is-selected' : ''}`} data-theme-id={theme.id}>
      <button type="button" className="zarn-theme-pick" aria-pressed={selected} aria-label={`Theme ${theme.label}`} onClick={onPick}>
        <span className="zarn-theme-preview" style={{ background: rgb(theme.vars['ink-900']) }}>
          <span><span style={{ color: t.green }}>~/zarn</span> <span style={{ color: t.cyan }}>❯</span> <span style={{ color: t.foreground }}>npm run dev</span></span>
          <span><span style={{ color: t.magenta }}>const</span> <span style={{ color: t.blue }}>aria</span> <span style={{ color: t.foreground }}>=</span> <span style={{ color: t.yellow }}>42</span><span style={{ color: t.red }}>;</span></span>
        </span>
        <span className="zarn-theme-label">{theme.label}{selected && <span className="zarn-check"> ✓</span>}</span>
        <Swatches theme={theme} />
      </button>
      {theme.custom && (
        <span className="zarn-theme-card-tools">
          <button type="button" title="Edit preset" aria-label={`Edit preset ${theme.label}`} onClick={onEdit}>✎</button>
          <button type="button" title="Delete preset" aria-label={`Delete preset ${theme.label}`} onClick={onDelete}>×</button>
        </span>
      )}
    </div>
  );
}

// The custom theme editor, handed in by the caller (it belongs to the theme feature).
export type ThemeEditorComponent = ComponentType<{ session: EditorSession; onClose(): void }>;

export function AppearanceSection({ theme, zoom, onNested, ThemeEditor }: {
  theme: StoreApi<ThemeState>; zoom: StoreApi<ZoomState>; onNested(open: boolean): void; ThemeEditor: ThemeEditorComponent;
}) {
  const themeId = useSlice(theme, (s) => s.themeId);
  const customThemes = useSlice(theme, (s) => s.customThemes);
  const zoomValue = useSlice(zoom, (s) => s.zoom);
  const [editor, setEditor] = useState<EditorSession | null>(null);
  const mono = BUILTIN_THEMES.filter((t) => t.mono);
  const others = BUILTIN_THEMES.filter((t) => !t.mono);
  const selectedMono = mono.find((t) => t.id === themeId);
  const edit = (existing: Theme | null) => {
    setEditor(openEditor(() => theme.getState(), existing, resolveTheme(theme.getState().themeId, theme.getState().customThemes)));
    onNested(true);
  };
  const closeEditor = () => {
    setEditor(null);
    onNested(false);
  };
  return (
    <div className="zarn-settings-appearance">
      <p className="zarn-settings-intro">Sets the UI accents, fonts, and the terminal's 16-colour ANSI palette. Create your own preset with custom colours &amp; font.</p>
      <div className="zarn-settings-row">
        <div>
          <div className="zarn-settings-row-label">Text size</div>
          <div className="zarn-settings-hint">Magnifies everything — UI &amp; terminals. Shortcut: Ctrl{'\u00a0'}+ / − / 0</div>
        </div>
        <div className="zarn-zoom-controls">
          <button type="button" title="Smaller (Ctrl −)" onClick={() => zoom.getState().zoomOut()}>−</button>
          <span className="zarn-zoom-value">{Math.round(zoomValue * 100)}%</span>
          <button type="button" title="Larger (Ctrl +)" onClick={() => zoom.getState().zoomIn()}>+</button>
          <button type="button" title="Reset to 100% (Ctrl 0)" onClick={() => zoom.getState().reset()}>RESET</button>
        </div>
      </div>
      <div className="zarn-settings-row">
        <div className="zarn-settings-row-label">MONOCHROMATIC</div>
        <div className="zarn-mono-pick">
          <select aria-label="Single-hue themes" value={selectedMono?.id ?? ''} onChange={(e) => { if (e.target.value) theme.getState().setTheme(e.target.value); }}>
            <option value="">Single-hue themes…</option>
            {mono.map((t) => <option key={t.id} value={t.id}>{t.label}</option>)}
          </select>
          {selectedMono && <><Swatches theme={selectedMono} count={4} /><span className="zarn-check">✓</span></>}
        </div>
      </div>
      <div className="zarn-theme-grid">
        {[...others, ...customThemes].map((t) => (
          <ThemeCard key={t.id} theme={t} selected={t.id === themeId} onPick={() => theme.getState().setTheme(t.id)}
            onEdit={() => edit(t)} onDelete={() => theme.getState().removeCustomTheme(t.id)} />
        ))}
        <button type="button" className="zarn-theme-card zarn-theme-new" onClick={() => edit(null)}>
          <span className="zarn-theme-new-plus">＋</span><span>Custom theme</span>
        </button>
      </div>
      {editor && <ThemeEditor session={editor} onClose={closeEditor} />}
    </div>
  );
}
