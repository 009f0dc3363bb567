// Shortcuts: every action by group with its effective combination, the
// conflicts, recording a new combination and resetting overrides.

import { useEffect, useState } from 'react';
import type { StoreApi } from 'zustand/vanilla';
import { useSlice } from '../../base/components/useSlice';
import type { FlagStore } from '../../base/model/uiFlags';
import {
  SHORTCUT_ACTIONS, comboText, effectiveCombo, isMacPlatform, shortcutAction, shortcutConflicts, type ShortcutId, type ShortcutState,
} from '../../theme/model/shortcuts';
import { recordKey } from '../model/shortcutRecording';

const GROUPS = ['Global', 'Terminal', 'Editor'] as const;

// While `id` is set, the next key press anywhere goes to the recording: it
// is caught before every other handler.
function useRecording(id: ShortcutId | null, shortcuts: StoreApi<ShortcutState>, flags: FlagStore, stop: () => void) {
  useEffect(() => {
    if (!id) return undefined;
    flags.getState().setRecordingShortcut(true);
    const onKey = (e: KeyboardEvent) => {
      e.preventDefault();
      e.stopImmediatePropagation();
      const recorded = recordKey(e);
      if (recorded.kind === 'ignore') return;
      if (recorded.kind === 'store') shortcuts.getState().setBinding(id, recorded.combo);
      stop();
    };
    window.addEventListener('keydown', onKey, true);
    return () => {
      window.removeEventListener('keydown', onKey, true);
      flags.getState().setRecordingShortcut(false);
    };
  }, [id, shortcuts, flags, stop]);
}

export function ShortcutsSection({ shortcuts, flags }: { shortcuts: StoreApi<ShortcutState>; flags: FlagStore }) {
  const overrides = useSlice(shortcuts, (s) => s.overrides);
  const [recording, setRecording] = useState<ShortcutId | null>(null);
  const [stop] = useState(() => () => setRecording(null));
  useRecording(recording, shortcuts, flags, stop);
  const mac = isMacPlatform();
  const conflicts = shortcutConflicts(overrides, mac);
  const anyOverride = Object.keys(overrides).length > 0;
  return (
    <div className="zarn-settings-shortcuts">
      <div className="zarn-settings-intro-row">
        <p className="zarn-settings-intro">Click a shortcut to record a new key combination. Changes apply immediately and persist on this machine.</p>
        <button type="button" disabled={!anyOverride} onClick={() => shortcuts.getState().resetAll()}>Reset all</button>
      </div>
      {GROUPS.map((group) => (
        <div key={group} className="zarn-settings-block">
          <div className="zarn-settings-block-label">{group.toUpperCase()}</div>
          {SHORTCUT_ACTIONS.filter((a) => a.group === group).map((action) => {
            const clashes = conflicts.get(action.id);
            const isRecording = recording === action.id;
            return (
              <div key={action.id} className="zarn-shortcut-row" data-action={action.id}>
                <div className="zarn-shortcut-text">
                  <div>{action.label}</div>
                  {action.hint && <div className="zarn-settings-hint">{action.hint}</div>}
                  {clashes && (
                    <div className="zarn-shortcut-conflict">⚠ conflicts with {clashes.map((c) => shortcutAction(c).label).join(', ')}</div>
                  )}
                </div>
                <button type="button" className={`zarn-shortcut-combo${isRecording ? ' is-recording' : ''}`}
                  title="Click, then press the new key combination" aria-label={`Shortcut for ${action.label}`}
                  onClick={() => setRecording(isRecording ? null : action.id)}>
                  {isRecording ? 'Press keys…' : comboText(effectiveCombo(action.id, overrides), mac)}
                </button>
                <button type="button" className="zarn-shortcut-reset" title="Reset to default" aria-label={`Reset ${action.label}`}
                  style={{ visibility: overrides[action.id] ? 'visible' : 'hidden' }}
                  onClick={() => shortcuts.getState().resetBinding(action.id)}>↺</button>
              </div>
            );
          })}
        </div>
      ))}
    </div>
  );
}
